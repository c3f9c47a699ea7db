/*
 * Keeps a set of description keys in step with two popup menus: a label menu and a data menu. Each
 * key has a check mark in one or both menus. RefreshDescMenu reads every key's two stored choices
 * into its flag bits and counts the label choices, then calls BuildPopupMenu to write the captions
 * and checks. The toggle and set-all functions change a bit, store it, and re-check the item that
 * matches it. Nothing happens unless entry 0 of the key table exists.
 */
#include "program/show/desc_menus.h"

#include <algorithm>
#include <string>

#include "platform/codepage.h"
#include "program/core/binding/engine_binding.h"
#include "program/core/settings/settings.h"
#include "program/core/state/program_state.h"
#include "program/core/texts/lang_texts.h"
#include "program/core/texts/access_marks.h"
#include "program/show/show_input.h"

namespace yov {

namespace {

// Flag bit for the label menu choice. Only entries 1..K use it, so entry 0 is never counted in
// LabelKeyCount.
constexpr uint8_t kInLabel = 0x01;
constexpr uint8_t kInData = 0x02;
constexpr const char16_t* kLabelKey = u"\\DescSmall";
constexpr const char16_t* kDataKey = u"\\DescLarge";

// K, the highest entry of the key table that exists.
int32_t keyCount() {
    const ProgramState& st = programState();
    // Clamps the stored count to the array's upper bound. For example, a count of 10 over an upper
    // bound of 4 gives 4, and a negative count gives 0.
    return std::clamp(st.Shared.DescKeyCount, 0, std::max(st.Arrays.DescKeys.upperBound(), 0));
}

// Valid entries are 0..K and must also be present in the array.
bool haveEntry(int32_t entry) { return entry >= 0 && entry <= keyCount() && programState().Arrays.DescKeys.has(entry); }

DescKeyEntry& entryAt(int32_t entry) { return programState().Arrays.DescKeys[entry]; }

// 0 clears the bit, 1 sets it, anything else (missing: -1) keeps the key's default.
void readChoice(DescKeyEntry& d, uint8_t bit, const char16_t* subkey) {
    // A missing value reads as -1, so the flag keeps its current value.
    const int32_t v = GetRegNumber(d.Key, -1, subkey);
    if (v == 0) d.Flags = static_cast<uint8_t>(d.Flags & ~bit);
    if (v == 1) d.Flags = static_cast<uint8_t>(d.Flags | bit);
}

// The bit set or cleared and stored; true when it is now set.
bool storeChoice(DescKeyEntry& d, uint8_t bit, bool on, const char16_t* subkey) {
    d.Flags = static_cast<uint8_t>(on ? (d.Flags | bit) : (d.Flags & ~bit));
    // The stored number is always 0 or 1, which matches what readChoice accepts.
    SaveRegNumber(d.Key, on ? 1 : 0, subkey);
    return on;
}

std::u16string caption(const DescKeyEntry& d) { return DoubleAmpersands(PickLangText(d.Names, d.Key)); }

void check(int32_t menu, int32_t position, bool on) { lv::CheckItem(menu, position, on ? 1 : 0); }

void setItem(int32_t menu, int32_t position, const std::u16string& caption) {
    // The caption is converted from UTF-16 to UTF-8 before it reaches the menu call.
    lv::SetMenuItem(menu, position, plat::utf16ToUtf8(caption).c_str(), 0);
}

}  // namespace

// LabelKeyCount is zeroed first, so an early return leaves a count of 0.
void RefreshDescMenu() {
    ShowInputState& in = showInput();
    in.LabelKeyCount = 0;
    // Entry 0 gates everything below, even though label choices start at entry 1.
    if (!haveEntry(0)) return;
    const int32_t k = keyCount();
    for (int32_t e = 0; e <= k; ++e) {
        DescKeyEntry& d = entryAt(e);
        if (e > 0) {
            readChoice(d, kInLabel, kLabelKey);
            if ((d.Flags & kInLabel) != 0) ++in.LabelKeyCount;
        }
        readChoice(d, kInData, kDataKey);
    }
    // The menus are rebuilt from the flags just read, so they show the stored choices.
    BuildPopupMenu();
}

void BuildPopupMenu() {
    if (!haveEntry(0)) return;
    const int32_t k = keyCount();
    for (int32_t e = 1; e <= k; ++e) {
        const DescKeyEntry& d = entryAt(e);
        const std::u16string text = caption(d);
        // Entry e sits at position e+1 in the label menu and e+2 in the data menu. With K=3, the
        // label items are 2..4 and the data items are 3..5.
        setItem(kLabelMenu, e + 1, text);
        setItem(kDataMenu, e + 2, text);
        check(kLabelMenu, e + 1, (d.Flags & kInLabel) != 0);
        check(kDataMenu, e + 2, (d.Flags & kInData) != 0);
    }
    const DescKeyEntry& zero = entryAt(0);
    // Entry 0 goes last in the data menu, at position K+3 (6 when K=3).
    setItem(kDataMenu, k + 3, caption(zero));
    check(kDataMenu, k + 3, (zero.Flags & kInData) != 0);
    // Items left from a longer key list go.
    lv::CutMenu(kLabelMenu, k + 2);
    // With K=3, the cuts start at positions 5 and 7, just past the last item of each menu.
    lv::CutMenu(kDataMenu, k + 4);
    lv::BreakMenu(kLabelMenu);
    lv::BreakMenu(kDataMenu);
}

void ToggleLabelKey(int32_t item) {
    // An item number is one more than its menu position. Item 4 is entry 2, which is checked at
    // position 3 (e+1).
    const int32_t entry = item - 2;
    // Entry 0 has no label item.
    if (entry < 1 || !haveEntry(entry)) return;
    DescKeyEntry& d = entryAt(entry);
    const bool on = storeChoice(d, kInLabel, (d.Flags & kInLabel) == 0, kLabelKey);
    check(kLabelMenu, item - 1, on);
    // The running count is adjusted by one instead of being recounted.
    showInput().LabelKeyCount += on ? 1 : -1;
}

void ToggleDataKey(int32_t item) {
    const int32_t k = keyCount();
    // Items up to K+3 are entries 1..K. Any higher item is entry 0, whose item is K+4 at position
    // K+3.
    const int32_t entry = item <= k + 3 ? item - 3 : 0;
    if (!haveEntry(entry)) return;
    DescKeyEntry& d = entryAt(entry);
    const bool on = storeChoice(d, kInData, (d.Flags & kInData) == 0, kDataKey);
    check(kDataMenu, item - 1, on);
}

void ClearLabelKeys() {
    if (!haveEntry(0)) return;
    const int32_t k = keyCount();
    for (int32_t e = 1; e <= k; ++e) {
        // Entry 0 is not touched because it has no label choice.
        storeChoice(entryAt(e), kInLabel, false, kLabelKey);
        check(kLabelMenu, e + 1, false);
    }
    showInput().LabelKeyCount = 0;
}

void SetAllDataKeys(bool on) {
    if (!haveEntry(0)) return;
    const int32_t k = keyCount();
    for (int32_t e = 1; e <= k; ++e) {
        storeChoice(entryAt(e), kInData, on, kDataKey);
        check(kDataMenu, e + 2, on);
    }
    // Unlike ClearLabelKeys, this also sets entry 0, the data menu's last item.
    storeChoice(entryAt(0), kInData, on, kDataKey);
    check(kDataMenu, k + 3, on);
}

}  // namespace yov
