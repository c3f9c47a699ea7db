/*
 * Manages the numbered canvas slots, each an off-screen picture with a mask, and the
 * current-canvas record that drawing reads. UseCanvas and SelectCanvas create a slot on demand,
 * and selecting saves the previous slot's positions back before copying the new slot's handles,
 * size and positions into the current record. RebuildCanvas enlarges the current canvas when the
 * next drawing would not fit and keeps what was drawn. FreeCanvas deletes a slot's pictures and
 * clears the current record if it pointed there.
 */
#include "program/core/pictures/canvas.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "program/core/pictures/canvas_copy.h"
#include "program/core/pictures/canvas_hooks.h"
#include "program/core/state/program_state.h"
#include "program/core/pictures/pictures_part.h"

namespace yov {
namespace {

// Used as the unit when the shared PictureHeight is not positive; the default canvas is 8 units by
// 1, so 464 by 58 with this unit.
constexpr int32_t kDefaultUnit = 58;
constexpr int32_t kSiteCanvas = 29001;
constexpr int32_t kSiteRebuilt = 29002;
constexpr int32_t kSiteKeepContent = 12002;
constexpr int32_t kSiteFillAbove = 18002;
constexpr int32_t kStepBeforeRebuild = 10001;
constexpr int32_t kStepAfterRebuild = 10002;

Canvas* slots() { return program().pictures->canvases.get(); }

void makeCanvas(Canvas& c, uint32_t colour, int32_t width, int32_t height, uint8_t mode) {
    MaskedPicture made;
    CreateCanvasDC(width, height, made, 32, -1, 0, kSiteCanvas);
    c = Canvas{};
    c.picture = made.picture;
    c.mask = made.mask;
    c.colour = colour;
    c.width = width;
    c.height = height;
    // A new canvas starts with fillPosition 0 and secondPosition at its full height.
    c.secondPosition = height;
    c.inUse = 1;
    c.mode = mode;
}

// Deletes a canvas picture made aside unless it was taken over.
class PendingPicture {
public:
    explicit PendingPicture(MaskedPicture& p) : p_(p) {}
    ~PendingPicture() {
        if (!taken_) DeleteCanvasDC(p_);
    }
    PendingPicture(const PendingPicture&) = delete;
    PendingPicture& operator=(const PendingPicture&) = delete;
    void take() { taken_ = true; }

private:
    MaskedPicture& p_;
    bool taken_ = false;
};

}  // namespace

Canvas& canvasSlot(int slot) {
    // Slots outside 0..kCanvasSlots-1 throw rather than index past the array.
    if (slot < 0 || slot >= kCanvasSlots) throw std::out_of_range("canvas slot " + std::to_string(slot));
    return slots()[static_cast<size_t>(slot)];
}

CurrentCanvas& currentCanvas() { return *program().pictures->currentCanvas; }

int32_t canvasUnit() {
    const int32_t unit = programState().Shared.PictureHeight;
    return unit > 0 ? unit : kDefaultUnit;
}

void UseCanvas(int slot, uint32_t colour, int32_t width, int32_t height, uint8_t mode) {
    Canvas& c = canvasSlot(slot);
    if (width == 0) width = 8 * canvasUnit();
    if (height == 0) height = canvasUnit();
    // A canvas already at least this large is reused with its content and positions, and only its
    // colour and mode change; otherwise it is freed and made afresh.
    if (c.inUse && c.width >= width && c.height >= height) {
        c.colour = colour;
        c.mode = mode;
    } else {
        FreeCanvas(slot);
        makeCanvas(c, colour, width, height, mode);
    }
    SelectCanvas(slot);
}

uint32_t SelectCanvas(int slot) {
    Canvas& c = canvasSlot(slot);
    if (!c.inUse) {
        makeCanvas(c, 0, 8 * canvasUnit(), canvasUnit(), 0);
    }
    CurrentCanvas& cur = currentCanvas();
    // Positions are written back only when the current slot is not 0; reselecting the same slot
    // saves and then reloads them unchanged.
    if (cur.slot != 0) {
        Canvas& previous = canvasSlot(cur.slot);
        previous.fillPosition = cur.fillPosition;
        previous.secondPosition = cur.secondPosition;
    }
    cur.slot = static_cast<uint8_t>(slot);
    cur.pictureDc = c.picture.dc;
    cur.maskDc = c.mask.dc;
    cur.pictureBits = c.picture.bits;
    cur.maskBits = c.mask.bits;
    cur.width = c.width;
    cur.height = c.height;
    cur.mode = c.mode;
    cur.fillPosition = c.fillPosition;
    cur.secondPosition = c.secondPosition;
    cur.colour = c.colour;
    // The canvas colour also becomes the shared transparent colour.
    programState().Shared.TransparentColor = static_cast<int32_t>(c.colour);
    return c.colour;
}

void FreeCanvas(int slot) {
    Canvas& c = canvasSlot(slot);
    if (!c.inUse) return;
    DeleteMemoryDC(c.picture);
    DeleteMemoryDC(c.mask);
    c = Canvas{};
    // Clears the current record so that nothing goes on using the deleted DCs.
    if (currentCanvas().slot == slot) currentCanvas() = CurrentCanvas{};
}

void RebuildCanvas(int32_t neededWidth, int32_t neededHeight) {
    CurrentCanvas& cur = currentCanvas();
    Canvas& c = canvasSlot(cur.slot);
    if (!c.inUse) return;
    const int32_t fill = cur.fillPosition;
    if (fill + neededWidth <= c.width && neededHeight <= c.height) return;
    drawingStep(kStepBeforeRebuild);

    const int32_t oldHeight = c.height;
    const int32_t newHeight = std::max(neededHeight, oldHeight);
    int32_t newWidth = c.width;
    if (fill + neededWidth > c.width) {
        const int32_t n = neededWidth;
        // Example with fill 300: n 200 gives width 700, n 600 gives 1400, and n 1200 gives 1500.
        newWidth = n < 500 ? 2 * n + fill : n < 1000 ? n + fill + 500 : n + fill;
    }
    MaskedPicture made;
    CreateCanvasDC(newWidth, newHeight, made, 32, -1, 0, kSiteRebuilt);
    PendingPicture pending(made);
    if (fill > 0) {
        // Only the filled strip 0..fill is copied, to the bottom of the new canvas, and the rows
        // added above it take the canvas colour.
        CopyRectEx(made.picture.dc.Value(), made.mask.dc.Value(), 0, newHeight - oldHeight, fill, oldHeight,
                   c.picture.dc.Value(), c.mask.dc.Value(), 0, 0, 1, 1, 0, 0, kSiteKeepContent);
        if (newHeight > oldHeight) {
            FillRectColor(made.picture.dc, made.mask.dc, 0, 0, fill, newHeight - oldHeight, c.colour, plat::BLACKNESS,
                          kSiteFillAbove);
        }
    }
    // The old DCs go only after the copy; until take(), the guard deletes the new picture if any
    // call throws.
    DeleteMemoryDC(c.picture);
    DeleteMemoryDC(c.mask);
    // SelectCanvas later writes cur's positions into c and reloads them, so the fill position
    // survives and cur gets the new handles and size.
    c.picture = made.picture;
    c.mask = made.mask;
    c.width = newWidth;
    c.height = newHeight;
    pending.take();
    // Selected before the step, so that the step never sees the deleted DCs as current.
    SelectCanvas(cur.slot);
    drawingStep(kStepAfterRebuild);
}

}  // namespace yov
