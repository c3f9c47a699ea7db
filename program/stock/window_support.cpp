/*
 * Helpers shared by the stock windows and their commands. They collect and carry out the update
 * bits a command leaves, fan actions out to every open stock window, split command ids into id and
 * item index, and handle form keys such as Ctrl+F4 and Alt+F4. They also raise user errors, fetch
 * menu key texts and captions, find a status-bar panel from x, and split an entry's name at its
 * "~". UpdateStockScrolls is the end point of a command: it merges the pending bits, acts on each
 * bit, and clears both the running-command slot and the pending bits.
 */
#include "program/stock/window_support.h"

#include <QWidget>

#include <algorithm>
#include <array>

#include "platform/text.h"
#include "program/core/binding/engine_binding.h"
#include "program/core/binding/engine_text.h"
#include "program/core/state/program_state.h"
#include "program/core/startup/service_window.h"
#include "program/core/texts/lang_texts.h"
#include "program/core/texts/program_error.h"
#include "program/core/windows/context_help.h"
#include "program/core/windows/modal.h"
#include "program/core/windows/progress.h"
#include "program/stock/stock_window.h"
#include "program/stock/stock_windows_state.h"
#include "program/stock/tool_tip.h"

namespace yov {

namespace {

// The buffer passed to GetMenuKey is one char longer than this, so a terminating zero always fits.
constexpr int32_t kMenuKeyBuffer = 10;  // a text key has at most 10 characters
constexpr int32_t kCtrlTab = 521;
constexpr int32_t kCtrlF4 = 627;
constexpr int32_t kAltF4 = 1139;

struct IdRange {
    int32_t first;
    int32_t indexBits;
};
// From the first id of each range on, so many low bits carry the item index.
constexpr IdRange kIdRanges[] = {{9216, 10}, {5632, 8}, {5376, 6}, {5120, 4}};

// The core's highest slot can exceed the ten stock slots, so it is clamped to kStockSlots.
int highestStockSlot() { return std::min<int>(serviceState().HighestStockSlot, kStockSlots); }

bool stockSlotInUse(int slot) { return programState().WindowTable[static_cast<size_t>(slot)].inUse != 0; }

void unloadForm(QWidget* form) {
    if (form == nullptr) return;
    // A window shown modally belongs to whoever showed it (the run-time dialog's window is
    // kept for the next dialog): closing it ends the showing, its owner releases it.
    if (form->close() && !form->testAttribute(Qt::WA_DeleteOnClose) && !form->isModal()) form->deleteLater();
}

}  // namespace

// ORs the bits into the pending set that UpdateStockScrolls merges, and returns the bits so a call
// can sit inside an expression.
uint8_t AddStockFlags(uint8_t bits) {
    stockWindows().PendingStockUpdate |= bits;
    return bits;
}

void MarkStockWindows() {
    // Only the table's in-use column is checked, so a slot without a StockWindow object still gets
    // its countdown.
    for (int s = 1; s <= highestStockSlot(); ++s) {
        if (stockSlotInUse(s)) SetRefreshCountdown(s, kRedrawTicks);
    }
}

void InvalidateAllStock() {
    // Each window drops its row pictures, and the redraw bit asks the command's own window to be
    // redrawn once the command ends.
    ForEachStockWindow([](int, StockWindow& w) { w.InvalS(); });
    AddStockFlags(stock_update::kRedrawOwn);
}

void ForEachStockWindow(const std::function<void(int slot, StockWindow& window)>& action) {
    for (int s = 1; s <= highestStockSlot(); ++s) {
        // A slot marked in use but with no logic registered is skipped.
        StockWindow* w = stockSlotInUse(s) ? StockWindowAt(s) : nullptr;
        if (w != nullptr) action(s, *w);
    }
}

// flags is both input and output: on return it also holds the pending bits. The tip and the
// progress display are closed first. Each bit then sets redraw countdowns or scroll ranges.
// CommandRunning and the pending bits are cleared last, so the next command starts from nothing.
void UpdateStockScrolls(uint8_t& flags) {
    HideTip();
    progressDisplay().RefreshProgressWindow();
    progressDisplay().EndProgress();
    StockWindowsState& sw = stockWindows();
    ServiceState& service = serviceState();
    flags |= sw.PendingStockUpdate;
    if ((flags & stock_update::kUnsortTexts) != 0) InvalidateLangTexts();
    // kRedrawOwn applies only when the running command belongs to a stock slot (1..10).
    if ((flags & stock_update::kRedrawOwn) != 0 && service.CommandRunning != 0 && service.CommandRunning <= kStockSlots)
        SetRefreshCountdown(service.CommandRunning, kRedrawTicks);
    if ((flags & stock_update::kRedrawAll) != 0) MarkStockWindows();
    if ((flags & stock_update::kScrollRanges) != 0) {
        const int32_t count = programState().Shared.StockCount;
        // Example: 100 entries and 20 rows give a maximum of 81. The slot's last top is clamped to
        // at least 1 and at most that maximum. A window already at that position, or an empty
        // stock, only gets a redraw countdown; otherwise the scroll position is moved.
        ForEachStockWindow([&](int s, StockWindow& w) {
            // The last position that still fills the window, as the window's refresh sets it.
            w.SetVscrMax(count - w.PicCnt() + 1);
            const int32_t m = std::max(w.VscrMax(), 1);
            const int32_t v = std::min(sw.LastTop[static_cast<size_t>(s)], m);
            if (count == 0 || w.VscrValue() == v)
                SetRefreshCountdown(s, kRedrawTicks);
            else
                w.SetVscrValue(v);
        });
    }
    service.CommandRunning = 0;
    sw.PendingStockUpdate = 0;
}

// Both are in/out: on a match id loses its low bits and index receives them; on no match both keep
// what they held.
void SplitCmdId(int32_t& id, int32_t& index) {
    for (const IdRange& r : kIdRanges) {
        if (id < r.first) continue;
        const int32_t mask = (1 << r.indexBits) - 1;
        index = id & mask;
        id &= ~mask;
        return;
    }
}

bool HandleFormCmd(int32_t code, QWidget* form, int32_t extra) {
    switch (code) {
    // Ctrl+Tab is consumed and does nothing here.
    case kCtrlTab: return true;
    case kCtrlF4: unloadForm(form); return true;
    case kAltF4:
        // Alt+F4 closes every window only when no modal window is up; with one up, only this form
        // closes.
        if (modalState().ModalDepth == 0)
            UnloadAllWindows(0);
        else
            unloadForm(form);
        return true;
    // Any other code goes to context help, whose answer says whether the code was handled.
    default: return ShowContextHelp(code, form, extra);
    }
}

// Thrown as kNotMine with the text key as the message; UserErrorText turns such a key into its
// text.
void RaiseUserError(std::u16string_view key) { throw ProgramError(error_number::kNotMine, std::u16string(key)); }

std::u16string UserErrorText(std::u16string_view key) {
    // Two keys of the command checks never had a text.
    std::u16string fallback;
    // Any other key gets an empty fallback.
    if (key == u"NOF") fallback = u"Already at the beginning";
    if (key == u"NPIC") fallback = u"The entry has no picture file of its own";
    return GetText(key, fallback);
}

std::u16string GetMenuKeyText(int32_t menu, int32_t identifier) {
    std::array<char, kMenuKeyBuffer + 1> buffer{};
    // n is the count the engine returns; fromEngineText converts that many chars, bounded by the
    // buffer's limit.
    const int32_t n = lv::GetMenuKey(menu, identifier, buffer.data(), kMenuKeyBuffer);
    return fromEngineText(buffer.data(), n, kMenuKeyBuffer);
}

std::u16string GetMenuCaption(int32_t menu, int32_t identifier) {
    const std::u16string key = GetMenuKeyText(menu, identifier);
    // Only the text's stem is returned, without its ending.
    return GetText(key, u"", kTextStemOnly);
}

// Each visible panel spans its width plus one, and the comparisons are strict, so x on a boundary
// is on no panel. Example: widths 50 and 80 give panel 1 for x 1..50 and panel 2 for x 52..131,
// while 0 and 51 give 0. Hidden panels take no room but keep their place in the numbering. The
// sums are 64-bit so large widths cannot overflow.
int32_t PanelFromX(const std::vector<PanelSpan>& panels, int32_t x) {
    int64_t left = 0;
    for (size_t i = 0; i < panels.size(); ++i) {
        if (!panels[i].visible) continue;
        const int64_t right = left + panels[i].width + 1;
        if (left < x && right > x) return static_cast<int32_t>(i) + 1;
        left = right;
    }
    // Not on a panel: 0, which the status bar takes as "none".
    return 0;
}

std::u16string GetStockBoxWord(int32_t entry, std::u16string& rest) {
    const SharedArrays& a = programState().Arrays;
    rest.clear();
    // An entry out of range, or with no stored record, gives an empty word and an empty rest.
    if (entry < 1 || entry > programState().Shared.StockCount || !a.Stock.has(entry)) return {};
    const std::u16string& name = a.Stock[entry].Name;
    const size_t tilde = name.find(u'~');
    if (tilde == std::u16string::npos) return name;
    // rest keeps the tilde: "ABC~2" returns "ABC" with rest "~2".
    rest = name.substr(tilde);
    return name.substr(0, tilde);
}

}  // namespace yov
