/*
 * Runs the life of a stock window. Load takes the lowest free slot, sizes and places the form,
 * reads the shared options when it is the run's first window, and leaves the first drawing to the
 * refresh countdown. Rfsh0 sets the scroll range and draws the rows when a redraw is due, and
 * DoExit gives the slot back and stores the top entry. Commands start with CmdCheck, which raises
 * a user error before anything changes, and end with CmdEnd. Windows share StockWindowsState and
 * the table row of their slot, and each selects entries through its own bit in every entry's
 * SelectMask.
 */
#include "program/stock/stock_window.h"

#include <algorithm>

#include "platform/numbers.h"
#include "program/core/binding/engine_binding.h"
#include "program/core/pictures/anim_pools.h"
#include "program/core/pictures/canvas.h"
#include "program/core/pictures/canvas_buffers.h"
#include "program/core/settings/settings.h"
#include "program/core/windows/window_placement.h"
#include "program/core/state/program_state.h"
#include "program/core/startup/service_window.h"
#include "program/core/texts/lang_texts.h"
#include "program/core/texts/localize.h"
#include "program/core/texts/number_text.h"
#include "program/core/windows/mouse_tracking.h"
#include "program/core/windows/progress.h"
#include "program/stock_data/stock_loading.h"
#include "program/stock_data/stock_state.h"
#include "program/stock/stock_drawing.h"
#include "program/stock/stock_layout.h"
#include "program/stock/stock_options.h"
#include "program/stock/tool_tip.h"
#include "program/stock/window_support.h"
#include "program/core/pictures/picture_cache.h"

namespace yov {

namespace {

// The RunFlags bit that makes CmdCheck's kNotRunning check fail.
constexpr uint8_t kShowRunning = 0x01;
// Entries whose FileIndex is this value or higher have no picture file.
constexpr int16_t kNoPictureFile = 32765;
// Call-site tags passed on to FreeStockCell.
constexpr int32_t kFreedOnExit = 15004;
constexpr int32_t kFreedOnLayout = 15006;
constexpr uint8_t kOpeningTicks = 1;
constexpr uint32_t kCanvasBackground = 0x00FFFFFF;
constexpr uint8_t kCanvasMode = 24;
// The least picture height a row is built for.
constexpr int32_t kMinRowPicture = 58;

WindowSlot& tableRow(int slot) { return programState().WindowTable[static_cast<size_t>(slot)]; }

uint8_t countdown(int slot) { return serviceState().RefreshCountdown[static_cast<size_t>(slot)]; }

// The registry name of a slot's stored top entry: slot 3 gives "P3".
std::u16string positionName(int slot) { return u"P" + decimal(slot); }

const StockEntry* entryAt(int32_t i) {
    const ProgramState& st = programState();
    if (i < 1 || i > st.Shared.StockCount || !st.Arrays.Stock.has(i)) return nullptr;
    return &st.Arrays.Stock[i];
}

// The name of entry i split at its first "~" (an entry past the list: both empty).
void splitName(int32_t i, std::u16string& base, std::u16string& version) { base = GetStockBoxWord(i, version); }

// The widest picture an entry was drawn with so far, at the stock's picture height.
int32_t widestKnownPicture(int32_t pictureHeight) {
    const ProgramState& st = programState();
    // Stops at the array's upper bound when the array holds fewer entries than StockCount.
    const int32_t count = std::min(st.Shared.StockCount, st.Arrays.Stock.upperBound());
    int32_t widest = 0;
    for (int32_t i = 1; i <= count; ++i) {
        const StockEntry& e = st.Arrays.Stock[i];
        int64_t w = e.Width;
        // Only pictures taller than pictureHeight are scaled, keeping their aspect: 200 wide by
        // 120 high at height 60 counts as 100. The product is taken in 64 bits.
        if (e.Height > pictureHeight && pictureHeight > 0) w = w * pictureHeight / e.Height;
        widest = std::max<int32_t>(widest, static_cast<int32_t>(w));
    }
    return widest;
}

// The stock window opened last of those still open besides `self`.
const StockWindow* lastOpenedBefore(const StockWindow& self) {
    const StockWindow* last = nullptr;
    for (const StockWindow* w : stockWindows().Windows) {
        // The latest by OpenedAt, a counter that rises with every Load; windows with Slot 0 are
        // skipped.
        if (w != nullptr && w != &self && w->Slot != 0 && (last == nullptr || w->OpenedAt > last->OpenedAt)) last = w;
    }
    return last;
}

}  // namespace

// Example: a picture height of 40 gives 58 + 5 = 63, and a height of 80 gives 85.
int32_t StockRowHeight(int32_t pictureHeight) { return std::max(pictureHeight, kMinRowPicture) + 5; }

int32_t RowWidthFor(int32_t pictureWidth) {
    // The info column, the picture, the scroll bar and 2 more pixels.
    return stockWindows().Options.InfoColumnWidth + pictureWidth + StockScrollBarWidthPx() + 2;
}

// Every change made by the scroll helper schedules a redraw.
StockWindow::StockWindow(StockWindowView& view) : view_(view), scroll_(view.scrollBar(), [this] { requestRedraw(); }) {}

StockWindow::~StockWindow() {
    StockWindowsState& sw = stockWindows();
    // Clears every pointer to this window in the shared list, so that no pointer is left to a
    // destroyed window.
    for (StockWindow*& w : sw.Windows) {
        if (w == this) w = nullptr;
    }
}

void StockWindow::requestRedraw() {
    // A window without a slot, not loaded yet or already closed, asks for nothing.
    if (Slot >= 1 && Slot <= kStockSlots) SetRefreshCountdown(Slot, kRedrawTicks);
}

bool StockWindow::Load() {
    StockWindowsState& sw = stockWindows();
    ProgramState& st = programState();
    ServiceState& service = serviceState();
    CellCount = 0;
    CreatedCells = 0;
    StatusBarLayoutShown = 0;
    StatusBarState = 0;
    // Counted first, so that the count is 1 for the run's first window in the checks below.
    ++sw.StockWindowCount;

    int n = 1;
    while (n <= kStockSlots && tableRow(n).inUse != 0) ++n;
    if (n > kStockSlots) {
        // All ten are open: this one is not counted and goes at once.
        --sw.StockWindowCount;
        view_.unloadForm();
        return false;
    }
    service.HighestStockSlot = static_cast<uint8_t>(std::max<int>(service.HighestStockSlot, n));
    Slot = static_cast<int16_t>(n);
    // The window of slot n selects through entry n - 1 of BitValue.
    SelectionBit = static_cast<int16_t>(programState().tables.BitValue[static_cast<size_t>(n - 1)]);
    sw.Windows[static_cast<size_t>(n)] = this;
    DeSel();
    // Keeps Rfsh0 from drawing until DrawState is set to 0 further down.
    DrawState = -1;
    ActiveCell = 1;

    LoadStock(0);
    LocalizeForm(view_.form());

    const int32_t h = st.Shared.PictureHeight;
    // The first window of a run sizes itself by the information column it will show, not by
    // none: read ahead of the other options, which need the window's menus.
    if (sw.StockWindowCount == 1) ReadInfoColumnWidth();
    const int32_t stkPicX = sw.Options.InfoColumnWidth;
    const int32_t bar = StockScrollBarWidthPx();
    const HFrm* hfrm = serviceWindowIfLoaded();
    const int32_t frameWidth = hfrm != nullptr ? hfrm->FrameWidthPx : 0;
    const int32_t frameHeight = hfrm != nullptr ? hfrm->FrameMenuHeightPx : 0;
    const int32_t screenHeight = screenSizePx().height();
    const auto slotByte = static_cast<uint8_t>(n);
    const bool placed = HasStoredPlace(slotByte);
    // Wide enough for the widest picture known so far (pictures built by any window).
    const int32_t width = std::max(5 * h + stkPicX, RowWidthFor(widestKnownPicture(h)));
    const int32_t minHeight = std::max(h, kMinRowPicture) + 10 + frameHeight;
    OpenForm(slotByte, view_.form(), width, screenHeight - h - 5, bar + stkPicX + 50 + frameWidth, minHeight);
    // OpenedAt orders the windows for lastOpenedBefore.
    OpenedAt = ++sw.OpenCount;
    // Without a place of its own a window opens where it can be seen as a new one, and widens
    // to the pictures its first drawing builds.
    WidenToPictures = !placed;
    if (!placed) {
        if (const StockWindow* before = lastOpenedBefore(*this))
            CascadeForm(view_.form(), before->view_.form(), slotByte, minHeight);
    }

    // The picture cache and the rest of the options are shared, and only the run's first window
    // reads them, after its form and menus exist.
    if (sw.StockWindowCount == 1) {
        OpenPictureCache();
        ReadStockOptions();
    }
    for (size_t i = 1; i < Cells.size(); ++i) {
        Cells[i].PictureName.clear();
        Cells[i].CaptionName.clear();
        Cells[i].CaptionSelected = 255;
        Cells[i].TypeIndex = 255;
    }
    // The width of " : " in the category font, rounded half to even and clamped into int32.
    ColonWidth = plat::clampToInt32(plat::roundHalfEven(view_.categoryTextWidth(u" : ")));

    int32_t position = sw.RequestedTop;
    // A top requested from elsewhere is used once and then cleared; otherwise the top stored for
    // this slot is used.
    if (position != 0) {
        sw.RequestedTop = 0;
    } else {
        position = GetRegNumber(positionName(n), 1, st.road.InstanceLetter);
    }
    // Before the first layout the window has no rows; the layout brings the position within
    // the list again once it knows how many rows it shows.
    position = std::min<int64_t>(position, static_cast<int64_t>(st.Shared.StockCount) - CellCount + 1);
    position = std::max(position, 1);
    DrawState = 0;
    scroll_.ScrollMax = 0;
    SetVscrValue(position);

    lv::StartSubclass(static_cast<LvWindow>(view_.statusBarWindow()), 0, static_cast<uint8_t>(n), 0);
    // The first drawing comes from the refresh countdown one tick later, not from Load.
    SetRefreshCountdown(n, kOpeningTicks);
    view_.setCaption(stockState().StockName);
    UseCanvas(1, kCanvasBackground, 4 * view_.innerWidth(), h, kCanvasMode);
    return true;
}

void StockWindow::VScr_Change() {
    VscrChange();
    requestRedraw();
}

void StockWindow::CmdBeg() {
    // Hides any tip, marks this slot as the one running a command, and clears the pending update
    // and the command mark.
    HideTip();
    serviceState().CommandRunning = static_cast<uint8_t>(Slot);
    stockWindows().PendingStockUpdate = 0;
    stockWindows().CommandMark = 0;
}

void StockWindow::CmdCheck(uint32_t word) {
    namespace c = cmd_check;
    // Each set bit of word adds one check, read against SelFirst, SelLast and SelCount as the last
    // SelLimits left them. The first check that fails raises a user error with its text key, so
    // the later checks and the progress setup do not run. Example: kSingle with entries 4 to 6
    // selected fails with "SEL1".
    CmdBeg();
    StockWindowsState& sw = stockWindows();
    const ProgramState& st = programState();
    const int32_t count = st.Shared.StockCount;
    if ((word & c::kNotRunning) != 0 && (st.run.RunFlags & kShowRunning) != 0) RaiseUserError(u"NRUN");
    if ((word & c::kSelection) != 0 && sw.SelFirst == 0) RaiseUserError(u"NOSP");
    if ((word & c::kSingle) != 0 && sw.SelFirst != sw.SelLast) RaiseUserError(u"SEL1");
    // With nothing selected SelFirst is 0, which also fails this check.
    if ((word & c::kNotFirst) != 0 && sw.SelFirst <= 1) RaiseUserError(u"NOF");
    if ((word & c::kNotLast) != 0 && sw.SelLast >= count) RaiseUserError(u"NOL");
    if ((word & c::kPictureFile) != 0) {
        const StockEntry* e = entryAt(sw.SelFirst);
        if (e == nullptr || e->FileIndex >= kNoPictureFile) RaiseUserError(u"NPIC");
    }
    if ((word & c::kSameVersion) != 0) {
        // Compares the first selected entry with the entry after it; kLeftSide also needs the
        // first base name to equal the second one plus "L".
        splitName(sw.SelFirst, sw.CheckBase[0], sw.CheckVersion[0]);
        splitName(sw.SelFirst + 1, sw.CheckBase[1], sw.CheckVersion[1]);
        if (sw.CheckVersion[0] != sw.CheckVersion[1]) RaiseUserError(u"DIVE");
        if ((word & c::kLeftSide) != 0 && sw.CheckBase[0] != sw.CheckBase[1] + u"L") RaiseUserError(u"NLEF");
    }
    if ((word & c::kProgress) != 0) {
        // The low 15 bits of word pick the menu text used as the progress title.
        const std::u16string title = GetMenuKeyText(0x8000, static_cast<int32_t>(word & 0x7FFF));
        // The progress total is the selection count when the command works on a selection, and
        // every entry otherwise.
        const int32_t total = (word & c::kSelection) != 0 && sw.SelCount != 0 ? sw.SelCount : count;
        progressDisplay().SetProgressText(title, u"", total);
    }
    stockState().StockProgress = 0;
}

void StockWindow::CmdEnd(uint8_t bits) {
    ServiceState& service = serviceState();
    // Takes the command for this slot if none was marked. With kRedrawNow, it draws at once if a
    // redraw is still pending for this slot.
    if (service.CommandRunning == 0) service.CommandRunning = static_cast<uint8_t>(Slot);
    UpdateStockScrolls(bits);
    if ((bits & stock_update::kRedrawNow) != 0 && Slot >= 1 && countdown(Slot) != 0) Rfsh0();
}

void StockWindow::StartCmd() {
    const ProgramState& st = programState();
    // ActiveEntry is the top entry plus the active row minus 1.
    ActiveEntry = scroll_.TopEntry + ActiveCell - 1;
    CategoryRow = 0;
    const int32_t categories = st.Shared.CategoryCount;
    if (categories > 0) {
        // The closing category after the last one ends the search at the latest.
        const SharedArray<CategoryEntry>& cats = st.Arrays.Categories;
        // Stops at the first category whose FirstEntry is not below ActiveEntry, or at the first
        // missing one, or past the closing one.
        while (CategoryRow <= categories && cats.has(CategoryRow) && cats[CategoryRow].FirstEntry < ActiveEntry)
            ++CategoryRow;
    }
}

void StockWindow::DeSel() {
    ProgramState& st = programState();
    // Clears only this window's bit, so other windows keep their selections in each entry.
    const auto keep = static_cast<uint16_t>(~static_cast<uint16_t>(SelectionBit));
    for (int32_t i = 1; i <= st.Shared.StockCount && st.Arrays.Stock.has(i); ++i) st.Arrays.Stock[i].SelectMask &= keep;
}

void StockWindow::SelLimits(uint16_t mask, int32_t& count) {
    StockWindowsState& sw = stockWindows();
    const ProgramState& st = programState();
    // Scans every entry once for any bit of mask. With none selected, SelFirst is 0, SelLast is -1
    // and the count is 0. Example: entries 3, 4 and 9 selected give 3, 9 and 3.
    sw.SelFirst = 0;
    sw.SelLast = -1;
    sw.SelCount = 0;
    for (int32_t i = 1; i <= st.Shared.StockCount && st.Arrays.Stock.has(i); ++i) {
        if ((st.Arrays.Stock[i].SelectMask & mask) == 0) continue;
        if (sw.SelFirst == 0) sw.SelFirst = i;
        sw.SelLast = i;
        ++sw.SelCount;
    }
    count = sw.SelCount;
}

void StockWindow::Form_Activate() {
    stockWindows().ActiveStockSlot = Slot;
    // LastStockSlot outlives deactivation, which clears only ActiveStockSlot.
    stockWindows().LastStockSlot = static_cast<uint8_t>(Slot);
}

void StockWindow::Form_Deactivate() { stockWindows().ActiveStockSlot = 0; }

void StockWindow::DoExit(int16_t& cancel) {
    // A window that never took a slot, or has closed already, has nothing to give back.
    if (Slot < 1 || Slot > kStockSlots) return;
    WindowSlot& row = tableRow(Slot);
    if (row.inUse == 0) return;
    StockWindowsState& sw = stockWindows();
    // Marks the row free before UnloadWindow is called; a cancel marks it in use (-1) again and
    // leaves the window open.
    row.inUse = 0;
    sw.LastStockSlot = 0;
    sw.ActiveStockSlot = 0;
    UnloadWindow(cancel, 0);
    if (cancel != 0) {
        tableRow(Slot).inUse = -1;
        return;
    }
    view_.hideForm();
    // CloseForm finds the window by its slot to store its placement.
    tableRow(Slot).inUse = -1;
    CloseForm(static_cast<uint8_t>(Slot));
    --sw.StockWindowCount;
    ServiceState& service = serviceState();
    while (service.HighestStockSlot > 0 && tableRow(service.HighestStockSlot).inUse == 0) --service.HighestStockSlot;
    // Stored under "P" plus the slot, where Load reads it back for the next window that opens in
    // this slot.
    SaveRegNumber(positionName(Slot), scroll_.TopEntry, programState().road.InstanceLetter);
    freeCells(1, kFreedOnExit);
    SetRefreshCountdown(Slot, 0);
    sw.Windows[static_cast<size_t>(Slot)] = nullptr;
    // With Slot at 0, a second DoExit, requestRedraw and Rfsh0 all do nothing.
    Slot = 0;
    view_.unloadForm();
}

void StockWindow::freeCells(int32_t from, int32_t callSite) {
    // Frees the cells from `from`, but at least from 1, through kMaxCells, tagging each with
    // callSite.
    for (int32_t i = std::max(from, 1); i <= kMaxCells; ++i) FreeStockCell(Cells[static_cast<size_t>(i)], callSite);
}

void StockWindow::Rfsh0() {
    // Draws only when idle, with DrawState 0, and sets DrawState to -1 while drawing so that a
    // nested call returns at once.
    if (DrawState != 0 || Slot < 1) return;
    // Records whether Layout ran since the last drawing, then clears that flag.
    LayoutWasDirty = LayoutDirty;
    LayoutDirty = 0;
    HideTip();
    DrawState = -1;
    const int32_t count = programState().Shared.StockCount;
    if (CellCount < count) {
        // With more entries than rows, the scroll range runs from 1 to count - rows + 1, and a
        // page is rows - 1 but at least 1. Example: 100 entries and 10 rows give a maximum of 91
        // and a page of 9.
        scroll_.StepLimit = CellCount < 2 ? 1 : CellCount - 1;
        SetVscrMax(count - CellCount + 1);
        view_.setScrollEnabled(true);
    } else {
        view_.setScrollEnabled(false);
        SetVscrMax(1);
        scroll_.StepLimit = 1;
    }
    view_.setScrollPage(scroll_.StepLimit);
    stockWindows().LastTop[static_cast<size_t>(Slot)] = scroll_.TopEntry;
    SetRefreshCountdown(Slot, 0);
    DrawStockCells(*this);
    view_.paintRows();
    LastBoxWidth = BoxWidth;
    // Cleared again after the drawing, which also drops any redraw asked for while drawing.
    SetRefreshCountdown(Slot, 0);
    DrawState = 0;
    if (WidenToPictures && CellCount > 0) widenToPictures();
}

// Once, after the first drawing of a window that opened at its default size: the pictures it
// built are known now, and the window widens so that the widest of them shows whole.
void StockWindow::widenToPictures() {
    // Cleared first, so the widening runs only once for this window.
    WidenToPictures = false;
    int32_t widest = 0;
    for (int32_t i = 1; i <= CellCount && i <= kMaxCells; ++i)
        widest = std::max(widest, Cells[static_cast<size_t>(i)].FitWidth);
    // Grows the inner width by the amount the widest fitted picture exceeds BoxWidth: a box of 300
    // and a widest picture of 360 widen it by 60.
    if (widest > BoxWidth)
        WidenFormWithinScreen(view_.form(), static_cast<uint8_t>(Slot), view_.innerWidth() + widest - BoxWidth);
}

void StockWindow::InvalS() {
    // Clears the picture names of the rows in use and asks for this window's own redraw.
    for (int32_t i = 1; i <= CellCount && i <= kMaxCells; ++i) Cells[static_cast<size_t>(i)].PictureName.clear();
    AddStockFlags(stock_update::kRedrawOwn);
}

void StockWindow::Layout(int32_t innerHeight) {
    if (Slot < 1) return;
    // Fits as many rows as innerHeight holds at the stock's row height and places them. It then
    // clears and frees every cell beyond them and ends as a command that redraws this window.
    // Mouse tracking and the hovered row are reset because the rows may have moved.
    LayoutDirty = -1;
    const StockOptions& o = stockWindows().Options;
    const int32_t rowHeight = StockRowHeight(programState().Shared.PictureHeight);
    CellCount = RowsThatFit(innerHeight, rowHeight);
    BoxWidth = BoxWidthFor(view_.innerWidth(), StockScrollBarWidthPx(), o.InfoColumnWidth);
    PlaceStockRows(*this);
    for (int32_t i = CellCount + 1; i <= kMaxCells; ++i) {
        StockCell& c = Cells[static_cast<size_t>(i)];
        c.PictureName.clear();
        c.CaptionName.clear();
        c.CaptionSelected = 0;
    }
    freeCells(CellCount + 1, kFreedOnLayout);
    CmdEnd(stock_update::kRedrawOwn);
    mouseTracking().TrackedId = 0;
    Input.MouseCell = 0;
}

}  // namespace yov
