/*
 * Converts fixed twip sizes into pixels and lays out each stock row. StockRowGeometry takes the
 * picture height and the information column width. It returns rectangles for the category, name,
 * size, description, way and dot labels stacked on the left, and for the picture box and its frame
 * to their right. RowsThatFit and BoxWidthFor work out how many rows and how wide a box the
 * window's inner area allows. PlaceStockRows records the created cell count and subclasses each
 * row's box window with the window's slot and cell number.
 */
#include "program/stock/stock_layout.h"

#include <algorithm>

#include "program/core/state/program_state.h"
#include "program/stock/stock_rows_view.h"
#include "program/core/binding/engine_binding.h"
#include "program/stock/stock_window.h"
#include "program/stock/stock_windows_state.h"

namespace yov {

namespace {

constexpr int32_t kLabelTw = 195;
constexpr int32_t kStatusBarTw = 285;
constexpr int32_t kScrollBarTw = 255;
// The controls whose size the window's design fixes.
constexpr int32_t kDescWidth = 30;
constexpr int32_t kWayWidth = 22;
constexpr int32_t kDotSize = 11;

// A twips-per-pixel value of 0 is treated as 1; at 15 twips per pixel, the label's 195 twips give
// 13 pixels.
int32_t twipsDown(int32_t twips) { return twips / std::max(programState().machine.TwipsPerPixelY, 1); }
int32_t twipsAcross(int32_t twips) { return twips / std::max(programState().machine.TwipsPerPixelX, 1); }

}  // namespace

int32_t LabelHeightPx() { return twipsDown(kLabelTw); }
int32_t StatusBarHeightPx() { return twipsDown(kStatusBarTw); }
int32_t StockScrollBarWidthPx() { return twipsAcross(kScrollBarTw); }

StockRowGeometry::StockRowGeometry(int32_t height, int32_t infoWidth)
    : pictureHeight(height), labelHeight(LabelHeightPx()), stkPicX(infoWidth) {
    rowHeight = StockRowHeight(pictureHeight);
    // The picture height is split into four label lines, with 5 pixels added when four labels
    // don't fit. Height 60 with labels of 13: 56 is not above 60, so the step is (60 - 4) / 4 =
    // 14. Height 50: the step is (50 + 5 - 4) / 4 = 12.
    const int32_t e = 4 * labelHeight + 4 > pictureHeight ? 5 : 0;
    lineStep = (pictureHeight + e - 4) / 4;
}

// Rows count from 1; the first row's top is 5 pixels down, and each later row is rowHeight lower.
int32_t StockRowGeometry::top(int32_t row) const { return 5 + (row - 1) * rowHeight; }

RowRect StockRowGeometry::category(int32_t row) const { return {0, top(row), stkPicX - 5, labelHeight + 4}; }
RowRect StockRowGeometry::name(int32_t row) const { return {0, top(row) + lineStep + 4, stkPicX - 5, labelHeight}; }
RowRect StockRowGeometry::size(int32_t row) const { return {0, top(row) + 2 * lineStep + 4, stkPicX - 5, labelHeight}; }
RowRect StockRowGeometry::description(int32_t row) const {
    // The description, way and dot share the fourth line, side by side at fixed x positions.
    return {2, top(row) + 3 * lineStep + 4, kDescWidth, labelHeight};
}
RowRect StockRowGeometry::way(int32_t row) const { return {36, top(row) + 3 * lineStep + 4, kWayWidth, labelHeight}; }
RowRect StockRowGeometry::dot(int32_t row) const { return {60, top(row) + 3 * lineStep + 4, kDotSize, kDotSize}; }
RowRect StockRowGeometry::box(int32_t row, int32_t boxWidth) const {
    return {stkPicX, top(row), boxWidth, pictureHeight};
}
RowRect StockRowGeometry::frame(int32_t row, int32_t boxWidth) const {
    // The frame reaches 2 pixels beyond the box on every side.
    return {stkPicX - 2, top(row) - 2, boxWidth + 4, pictureHeight + 4};
}

int32_t RowsThatFit(int32_t innerHeight, int32_t rowHeight) {
    if (rowHeight < 1 || innerHeight < 0) return 0;
    // A row height below 1 or a negative inner height gives no rows; otherwise the count is capped
    // at kMaxCells.
    return std::min(innerHeight / rowHeight, kMaxCells);
}

int32_t BoxWidthFor(int32_t innerWidth, int32_t scrollBarWidth, int32_t stkPicX) {
    // The window's minimum size keeps this above 0; a window made smaller still gets none.
    return std::max(innerWidth - scrollBarWidth - stkPicX - 2, 0);
}

void PlaceStockRows(StockWindow& w) {
    StockRowsView* rows = w.view().rowsView();
    for (int32_t i = 1; i <= w.CellCount; ++i) {
        // CreatedCells only grows, so a window with fewer cells keeps the larger count.
        w.CreatedCells = std::max(w.CreatedCells, i);
        if (rows == nullptr) continue;
        const uintptr_t box = rows->boxWindow(i);
        if (box != 0)
            lv::StartSubclass(static_cast<LvWindow>(box), 0, static_cast<uint8_t>(w.Slot), static_cast<int16_t>(i));
    }
}

}  // namespace yov
