// Menus built from the tables: building, marks, columns, and the exports that change and
// show menus by number.
#include "engine/ui/menus.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/base/engine_state.h"
#include "engine/base/events.h"
#include "engine/ui/menu_state.h"
#include "engine/ui/windows.h"

namespace lvk {
namespace {

MenuState g_state;

// Group bits of a definition: the high byte without the checkable bit.
uint16_t groupsOf(const MenuDef& d) { return d.flags & 0xFD00; }

// Without the shared record this returns 0, so numberCounter starts at 0 and the first numbers
// definition stops at once: --counter gives -1, which is below 0 / 2.
int32_t pictureHeight() {
    const SharedState* s = Shared();
    return s != nullptr ? s->PictureHeight : 0;
}

// Index past the end definition of the list that contains index i.
int skipRestOfList(const MenuDef* defs, int count, int i) {
    while (i < count && !DefIsEnd(defs[i])) i = SkipDefinition(defs, count, i);
    // The i + 1 steps past the end definition. The clamp covers a list that runs off the table
    // without one: with count 5 the loop leaves i at 5, and 5 is returned rather than 6.
    return std::min(i + 1, count);
}

// The caption of an item with a key: the program's answer to event 203, else the default.
std::string askCaption(const char* key, const char* caption) {
    // Without a key or an event callback, the default caption comes back unchanged and no event is
    // raised.
    std::string text = caption != nullptr ? caption : "";
    if (key == nullptr || key[0] == 0 || !HasEventCallback()) return text;
    // The answer is cleared first so that an item the program does not answer cannot pick up the
    // caption given to an earlier item; SetMenuTxt fills it during the event.
    g_state.answer.clear();
    SetEventText(1, key);
    SetEventText(2, caption);
    RaiseEvent(lv_event::kMenuCaption);
    if (!g_state.answer.empty()) text = g_state.answer;
    return text;
}

// Handle 0 never counts as numbered. DropSubmenu relies on this so that a numbered menu, which
// items elsewhere may also open, survives the removal of one item that opens it.
bool isNumberedMenu(LvHandle h) {
    if (h == 0) return false;
    for (const BuiltMenu& m : g_state.menus) {
        if (m.handle == h) return true;
    }
    return false;
}

}  // namespace

MenuState& Menus() { return g_state; }

// Steps over one definition; an inline submenu is skipped together with its nested lists by
// counting depth. With [Sub, A, Sub, B, End, End, C] and i = 0, depth reaches 2 at the inner Sub,
// drops to 0 at the second End, and 6 (C) is returned. An unbalanced submenu returns count.
int SkipDefinition(const MenuDef* defs, int count, int i) {
    if (i >= count) return count;
    if (!DefIsInlineSubmenu(defs[i])) return i + 1;
    int depth = 1;
    ++i;
    while (i < count && depth > 0) {
        if (DefIsInlineSubmenu(defs[i]))
            ++depth;
        else if (DefIsEnd(defs[i]))
            --depth;
        ++i;
    }
    return i;
}

// These wrappers turn a missing ops table or a zero menu into a plain result: handle 0 from
// create, 1 from insert, remove and setSubmenu, and -1 from find, state and count.
LvHandle OpCreateMenu(bool bar) {
    const LvWindowOps* o = WindowOps();
    return o != nullptr ? o->createMenu(o->context, bar ? 1 : 0) : 0;
}
void OpDestroyMenu(LvHandle menu) {
    const LvWindowOps* o = WindowOps();
    if (o != nullptr && menu != 0) o->destroyMenu(o->context, menu);
}
int32_t OpInsert(LvHandle menu, int32_t position, int32_t identifier, const std::string& caption, LvHandle submenu,
                 uint32_t state) {
    const LvWindowOps* o = WindowOps();
    if (o == nullptr || menu == 0) return 1;
    const LvMenuItem item{identifier, caption.c_str(), submenu, state};
    return o->insertItem(o->context, menu, position, &item);
}
int32_t OpRemove(LvHandle menu, int32_t position, LvHandle* submenu) {
    *submenu = 0;
    const LvWindowOps* o = WindowOps();
    return (o == nullptr || menu == 0) ? 1 : o->removeItem(o->context, menu, position, submenu);
}
int32_t OpFind(LvHandle menu, int32_t identifier) {
    const LvWindowOps* o = WindowOps();
    return (o == nullptr || menu == 0) ? -1 : o->findItem(o->context, menu, identifier);
}
int32_t OpState(LvHandle menu, int32_t position, uint32_t mask, uint32_t state) {
    const LvWindowOps* o = WindowOps();
    return (o == nullptr || menu == 0) ? -1 : o->itemState(o->context, menu, position, mask, state);
}
int32_t OpSetSubmenu(LvHandle menu, int32_t position, LvHandle submenu, LvHandle* previous) {
    *previous = 0;
    const LvWindowOps* o = WindowOps();
    return (o == nullptr || menu == 0) ? 1 : o->setSubmenu(o->context, menu, position, submenu, previous);
}
int32_t OpItemCount(LvHandle menu) {
    const LvWindowOps* o = WindowOps();
    return (o == nullptr || menu == 0) ? -1 : o->itemCount(o->context, menu);
}

// Every handle made here is listed in made, so DestroyMenus can destroy them all and EnableMenu
// can search them all.
LvHandle MakeMenu(bool bar) {
    const LvHandle h = OpCreateMenu(bar);
    if (h != 0) g_state.made.push_back(h);
    return h;
}

// Numbered menus are kept because their handles stay in g_state.menus; any other submenu is
// destroyed and taken off made so DestroyMenus does not destroy it twice.
void DropSubmenu(LvHandle menu) {
    if (menu == 0 || isNumberedMenu(menu)) return;
    OpDestroyMenu(menu);
    auto& made = g_state.made;
    made.erase(std::remove(made.begin(), made.end(), menu), made.end());
}

// Appends the list starting at defs[i] to menu and leaves i past the list's end definition. A
// nested submenu shares i, so after the recursive call i points past that submenu's end. It
// returns the number of items added, or 90000 when a submenu cannot be made, or 700000 + the
// insert error. groupMask 0 means no group filter.
int32_t FillMenu(LvHandle menu, const MenuDef* defs, int count, int& i, uint16_t groupMask) {
    int32_t made = 0;
    while (i < count) {
        const MenuDef& d = defs[i];
        // The end definition ends the list whatever the masks say, so a filter never runs on
        // into the next list or past the table.
        if (DefIsEnd(d)) {
            ++i;
            return made;
        }
        const uint16_t groups = groupsOf(d);
        // With a group mask, an item needs at least one group bit in common with it: groups 0x0100
        // pass a mask of 0x0300. Any bit shared with exclusionMask drops the item whatever the
        // mask says.
        if ((groupMask != 0 && (groups & groupMask) == 0) || (groups & g_state.exclusionMask) != 0) {
            i = SkipDefinition(defs, count, i);  // a skipped submenu takes its items with it
            continue;
        }

        LvHandle submenu = 0;
        uint16_t identifier = d.identifier;
        std::string numberCaption;
        if (DefOpensMenu(d)) {
            const int target = d.flags & kDefKindMask;
            // The kind bits name a numbered menu. BuildAllMenus fills from the last menu down, so
            // a higher-numbered target already has its handle here.
            submenu = target < kMenuCount ? g_state.menus[target].handle : 0;
            ++i;
            if (submenu == 0) continue;  // a menu that does not exist is left out
        } else if (DefKind(d) == kDefSeparator) {
            ++i;
            const int32_t err = OpInsert(menu, -1, 0, "", 0, kLvItemSeparator);
            if (err != 0) return 700000 + err;
            ++made;
            continue;
        } else if (DefKind(d) == kDefSubmenu) {
            submenu = MakeMenu(false);
            // The failed submenu adds no item, and the error ends every enclosing fill.
            if (submenu == 0) return 90000;
            ++i;
            const int32_t inner = FillMenu(submenu, defs, count, i, groupMask);
            // An inner error is passed up unchanged; an inner count is not added to this menu's
            // count.
            if (inner > 10000) return inner;
        } else if (DefKind(d) == kDefNumbers) {
            // The numbers definition is not advanced, so it yields one item per pass while the
            // shared counter falls. With a picture height of 10, the items are 9 down to 5,
            // captioned " 09" to " 05". At 4 (below 10 / 2) the items so far are split into
            // columns and the rest of the list is skipped. A later numbers list starts below the
            // bound and adds nothing.
            if (--g_state.numberCounter < pictureHeight() / 2) {
                BreakIntoColumns(menu, made);
                i = skipRestOfList(defs, count, i);
                return made;
            }
            // Identifiers step by two from the value set in BuildAllMenus: the first is 0x800C,
            // then 0x800E.
            g_state.numbersIdentifier = static_cast<uint16_t>(g_state.numbersIdentifier + 2);
            identifier = g_state.numbersIdentifier;
            char digits[8];
            // The modulo keeps three digits within the eight-byte buffer; only the first leading
            // zero is blanked, so 5 gives " 05".
            std::snprintf(digits, sizeof digits, "%03d", g_state.numberCounter % 1000);
            if (digits[0] == '0') digits[0] = ' ';
            numberCaption = digits;
            // the same definition is taken again next
        } else if (DefKind(d) == kDefCommand) {
            ++i;
        } else {
            ++i;  // no such kind
            continue;
        }

        const std::string caption =
            DefKind(d) == kDefNumbers && !DefOpensMenu(d) ? numberCaption : askCaption(d.key, d.caption);
        // The automatic identifiers keep counting across builds, because BuildAllMenus does not
        // reset nextAutoIdentifier.
        if (identifier == 0) identifier = g_state.nextAutoIdentifier++;
        // Only lists without a group filter record checkables. The position is the item's index at
        // insertion; CheckMenu falls back to it and EnableMenu uses it directly.
        if (groupMask == 0 && (d.flags & kDefCheckable) != 0)
            g_state.checkables.push_back(CheckableItem{identifier, menu, made});
        const int32_t err = OpInsert(menu, -1, identifier, caption, submenu, 0);
        if (err != 0) return 700000 + err;
        ++made;
    }
    return made;
}

// With 40 items and a column length of 36 there are 2 columns of 20, so item 20 gets a break.
// Every other item from 1 on has its break cleared. Fewer items than one column returns 0 and
// changes nothing.
int32_t BreakIntoColumns(LvHandle menu, int32_t count) {
    const int32_t columnLength = std::max(1, MenuColumnLength());
    if (menu == 0 || count < columnLength) return 0;
    const int32_t columns = (count + columnLength - 1) / columnLength;
    const int32_t perColumn = (count + columns - 1) / columns;
    // Breaks a former call left elsewhere would make the columns uneven.
    for (int32_t p = 1; p < count; ++p) OpState(menu, p, kLvItemBreak, p % perColumn == 0 ? kLvItemBreak : 0);
    return columns;
}

LvHandle MenuHandle(int menu) { return menu >= 0 && menu < kMenuCount ? g_state.menus[menu].handle : 0; }
// Menu 0 is filled last and serves as the built marker; OpenFrm builds whenever its handle is 0.
bool MenusBuilt() { return g_state.menus[0].handle != 0; }

// Radio marks, the numbers counter and identifier, and the exclusion mask are reset before each
// build. Only the first failure code is kept and reported, and a failed menu does not stop the
// others.
int32_t BuildAllMenus(uint16_t exclusionMask) {
    g_state.radio[0] = g_state.radio[1] = -1;
    g_state.numberCounter = pictureHeight();
    g_state.numbersIdentifier = 0x800A;
    g_state.exclusionMask = exclusionMask;
    int32_t failure = 0;
    for (int m = kMenuCount - 1; m >= 0; --m) {
        const MenuTableEntry& t = kMenuTable[m];
        BuiltMenu& b = g_state.menus[m];
        b.handle = MakeMenu(t.kind == 1);
        if (b.handle == 0) {
            if (failure == 0) failure = 90000;
            continue;
        }
        int i = 0;
        const int32_t r = FillMenu(b.handle, t.defs, t.count, i, t.groupMask);
        if (r > 10000 && failure == 0) failure = r;
        // What a failed fill made stays, and the counts say so.
        b.count = b.initialCount = r > 10000 ? std::max(0, OpItemCount(b.handle)) : r;
    }
    if (failure != 0) RaiseMessage("Menus could not be built completely (%d)", static_cast<int>(failure));
    return failure;
}

// Destroys numbered menus and submenus alike through made. It then zeroes the numbered slots, so
// MenusBuilt turns false and the next OpenFrm rebuilds. checkState is left as it is.
void DestroyMenus() {
    for (LvHandle h : g_state.made) OpDestroyMenu(h);
    g_state.made.clear();
    for (BuiltMenu& m : g_state.menus) m = BuiltMenu{};
    g_state.checkables.clear();
    for (CatTree& t : g_state.cat) t = CatTree{};
    g_state.catOpen = -1;
}

void ResetMenusForTest() { g_state = MenuState{}; }

// Runs before each popup opens. radio[k] holds the position now marked in menu 2 + k (-1 for
// none), and only a change is sent. A mode word other than the two tested wants -1 for both, which
// clears any mark.
void UpdateRadioMarks() {
    const SharedState* s = Shared();
    const uint16_t mode = MenuModeWord();
    int32_t want[2] = {-1, -1};
    if (mode == 0x1440) want[0] = s != nullptr ? s->PopupRadio1 : 0;
    if (mode == 0x1900) {
        const int32_t v = s != nullptr ? s->PopupRadio2 : 0;
        // PopupRadio2 = 7 marks position 9.
        want[1] = v < 6 ? v : v + 2;  // two submenu entries follow position 5
    }
    for (int k = 0; k < 2; ++k) {
        if (want[k] == g_state.radio[k]) continue;
        const LvHandle h = g_state.menus[2 + k].handle;
        if (g_state.radio[k] >= 0) OpState(h, g_state.radio[k], kLvItemChecked | kLvItemRadio, 0);
        if (want[k] >= 0) OpState(h, want[k], kLvItemChecked | kLvItemRadio, kLvItemChecked | kLvItemRadio);
        g_state.radio[k] = want[k];
    }
    // For menu 28, bit 1 of a checkState byte is set through SetCheckState and bit 2 records that
    // the check is shown. Under mode 0x2100 a byte of 1 is checked and becomes 3; under any other
    // mode a shown check is cleared and the byte returns to 1.
    const BuiltMenu& m28 = g_state.menus[28];
    for (int32_t p = 0; p < m28.count && p < 256; ++p) {
        uint8_t& b = g_state.checkState[p];
        if (mode == 0x2100 && (b & 1) != 0) {
            if ((b & 2) == 0) {
                OpState(m28.handle, p, kLvItemChecked, kLvItemChecked);
                b |= 2;
            }
        } else if ((b & 2) != 0) {
            OpState(m28.handle, p, kLvItemChecked, 0);
            b &= static_cast<uint8_t>(~2);
        }
    }
}

}  // namespace lvk

using namespace lvk;

namespace {

// Null for an out-of-range number or a menu not yet built; the exports turn that into -2.
BuiltMenu* numberedMenu(int32_t menu) {
    if (menu < 0 || menu >= kMenuCount || Menus().menus[menu].handle == 0) return nullptr;
    return &Menus().menus[menu];
}

const char* orEmpty(const char* s) { return s != nullptr ? s : ""; }

// Removes the item at position, destroying a submenu that only it opened.
int32_t removeAt(LvHandle menu, int32_t position) {
    LvHandle sub = 0;
    const int32_t err = OpRemove(menu, position, &sub);
    // The submenu is dropped only after a successful removal.
    if (err == 0) DropSubmenu(sub);
    return err;
}

// Compares the low 16 bits; with duplicate identifiers the first recorded item wins.
const CheckableItem* findCheckable(int32_t identifier) {
    for (const CheckableItem& c : Menus().checkables) {
        if (c.identifier == static_cast<uint16_t>(identifier)) return &c;
    }
    return nullptr;
}

}  // namespace

// The low 12 bits of positionWord give the position, with 4095 meaning append at count; bit 15
// asks for a fresh submenu. With count 3 and 0x8FFF, the item goes at 3 with a new submenu and
// identifier 0x8003. Bit 15 in that identifier makes windows.cpp rebase its commands. A caption of
// "-" makes a separator.
LvResult SetMenuItem(int32_t menu, int32_t positionWord, const char* caption, int32_t identifier) noexcept {
    BuiltMenu* m = numberedMenu(menu);
    if (m == nullptr) return -2;
    int32_t position = positionWord & 0xFFF;
    if (position == 4095) position = m->count;
    const std::string text = orEmpty(caption);
    LvHandle sub = 0;
    if ((positionWord & 0x8000) != 0) {
        sub = MakeMenu(false);
        if (sub == 0) return -3;
    }
    if (identifier == 0) identifier = position + 0x8000;
    const uint32_t state = text == "-" ? kLvItemSeparator : 0;
    // Below count, the item is replaced and count stays. At or past count, it is inserted and
    // count grows. On failure the made submenu's handle is returned if there is one, else 255 for
    // a replace or 254 for an append.
    if (position < m->count) {
        if (removeAt(m->handle, position) != 0 || OpInsert(m->handle, position, identifier, text, sub, state) != 0)
            return sub != 0 ? static_cast<int32_t>(sub) : 255;
    } else {
        if (OpInsert(m->handle, position, identifier, text, sub, state) != 0)
            return sub != 0 ? static_cast<int32_t>(sub) : 254;
        ++m->count;
    }
    return static_cast<int32_t>(sub);
}

// Works on a raw handle, so no numbered menu's count follows the insert.
LvResult InsertMenuData(LvHandle menu, int32_t position, int32_t identifier, const char* caption) noexcept {
    return OpInsert(menu, position, identifier, orEmpty(caption), 0, 0);
}

LvResult CutMenu(int32_t menu, int32_t position) noexcept {
    BuiltMenu* m = numberedMenu(menu);
    if (m == nullptr) return -2;
    // A negative position cuts back to the count the build left.
    if (position < 0) position = m->initialCount;
    // Each removal at the same position pulls the next item into it. With count 8 and position 5,
    // three removals occur. The first failure stops the loop, and what remains is reported.
    while (m->count > position) {
        if (removeAt(m->handle, position) != 0) break;
        --m->count;
    }
    return m->count;
}

LvResult BreakMenu(int32_t menu) noexcept {
    BuiltMenu* m = numberedMenu(menu);
    return m == nullptr ? -2 : BreakIntoColumns(m->handle, m->count);
}

LvResult DoBreakMenu(LvHandle menu, int32_t itemCount) noexcept { return BreakIntoColumns(menu, itemCount); }

// Returns 0 when nothing is checkable, the table size when the identifier is not there, -1 when
// the state call fails, else 0.
LvResult CheckMenu(int32_t identifier, int32_t on) noexcept {
    const auto& table = Menus().checkables;
    if (table.empty()) return 0;
    const CheckableItem* c = findCheckable(identifier);
    if (c == nullptr) return static_cast<int32_t>(table.size());
    // The current position is looked up by identifier first, because later inserts or cuts may
    // have moved the item.
    int32_t position = OpFind(c->menu, c->identifier);
    if (position < 0) position = c->position;
    const int32_t before = OpState(c->menu, position, kLvItemChecked, on != 0 ? kLvItemChecked : 0);
    return before < 0 ? -1 : 0;
}

LvResult CheckItem(int32_t menu, int32_t position, int32_t on) noexcept {
    BuiltMenu* m = numberedMenu(menu);
    if (m == nullptr) return -2;
    const int32_t before = OpState(m->handle, position, kLvItemChecked, on != 0 ? kLvItemChecked : 0);
    // Returns whether the item was checked before the call.
    return before < 0 ? -1 : ((before & kLvItemChecked) != 0 ? 1 : 0);
}

LvResult EnableMenu(int32_t identifier, int32_t on) noexcept {
    const auto& table = Menus().checkables;
    if (table.empty()) return 0;
    const CheckableItem* c = findCheckable(identifier);
    // Returns 1 when the item was grayed before the call. A recorded item is changed at its
    // recorded position without a lookup.
    if (c == nullptr) {
        // The program also enables items that open menus ("Language", "Find" -> "Author"),
        // which the definitions do not mark checkable: every item with the identifier, in any
        // menu made, follows.
        const uint32_t state = on != 0 ? 0 : kLvItemGrayed;
        for (const LvHandle menu : Menus().made) {
            const int32_t position = OpFind(menu, identifier);
            if (position >= 0) OpState(menu, position, kLvItemGrayed, state);
        }
        return static_cast<int32_t>(table.size());
    }
    const int32_t before = OpState(c->menu, c->position, kLvItemGrayed, on != 0 ? 0 : kLvItemGrayed);
    return before < 0 ? -1 : ((before & kLvItemGrayed) != 0 ? 1 : 0);
}

LvResult SetCheckState(int32_t index, int32_t keepMask, int32_t setBits) noexcept {
    // The index wraps to 0–255. The new byte is (old & keepMask) | setBits: old 3 with keepMask 2
    // and setBits 0 gives 2. The new byte is returned.
    uint8_t& b = Menus().checkState[index & 0xFF];
    b = static_cast<uint8_t>((b & keepMask) | setBits);
    return b;
}

LvResult ShowPopup(int16_t slot, int32_t flags, int32_t x, int32_t y, LvWindow window, int32_t modeWord) noexcept {
    const LvWindowOps* o = WindowOps();
    // The low six bits of flags pick the numbered menu; bit 0x40 asks the tracking to return the
    // command without sending it.
    const LvHandle menu = MenuHandle(flags & 0x3F);
    if (o == nullptr || menu == 0) return 0;
    if (window != 0) o->clientToScreen(o->context, window, &x, &y);
    // Set before tracking, so UpdateRadioMarks on popup init and the rebasing of commands both see
    // this popup's mode.
    SetMenuModeWord(static_cast<uint16_t>(modeWord));
    // Without a slot the owner is the window value of the limits record (the program's
    // service window), which lives in the shared record.
    LvWindow owner = 0;
    if (slot >= 0) {
        owner = FormWindow(slot);
    } else if (const SharedState* s = Shared()) {
        owner = static_cast<LvWindow>(s->Limits.OwnerWindow);
    }
    const int32_t track = (flags & 0x40) != 0 ? (kLvPopupReturnCmd | kLvPopupNoNotify) : 0;
    return o->trackPopup(o->context, menu, owner, x, y, track);
}

LvResult SetMenuTxt(const char* text) noexcept {
    if (text == nullptr) return 0;
    // 255 bytes at most, cut before a character that would not fit whole (UTF-8).
    size_t n = std::min<size_t>(std::strlen(text), 255);
    if (n == 255) {
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    }
    Menus().answer.assign(text, n);
    return static_cast<int32_t>(n);
}
