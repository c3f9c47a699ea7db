// Menus built from the tables through the program's operations: captions from event 203,
// group filters, generated numbers, columns, marks, the exports that change menus, and the
// label submenus.
#include <string>

#include "engine/ui/menu_table.h"
#include "window_test_fixture.h"

namespace {

using testing_ops::FakeItem;
using testing_ops::FakeMenu;
using testing_ops::WindowTest;

// Each test drives the fake menu operations in ops_: build() registers a form so the menus get
// made, and the helpers read the resulting fake menus by menu number, by identifier anywhere below
// a menu, or by identifier among the top-level items only.
class MenuTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The numbers-menu tests depend on this height: with 100, menu 4 holds 50 items counting
        // down from 99 to 50.
        shared_.PictureHeight = 100;
    }
    // Builds every menu through a registration, leaving out the groups in exclusion.
    void build(uint16_t exclusion = 0) {
        FormLimits limits;
        limits.Flags = exclusion;
        // Only the registration that actually builds the menus returns 0xFFFF; a later OpenFrm
        // returns 0 because the menus already exist, until DestroyMenus clears them.
        ASSERT_EQ(OpenFrm(1, 0x100, &limits), 0xFFFF);
    }
    const FakeMenu& menu(int n) const { return ops_.menu(lvk::MenuHandle(n)); }
    // The lookup reaches into submenus, so nested items are found; a null result is how the
    // exclusion and filter tests show that an item was not built.
    const FakeItem* item(int n, int32_t id) const { return ops_.findDeep(lvk::MenuHandle(n), id); }
    // The top-level item of menu n with that identifier.
    const FakeItem* top(int n, int32_t id) const {
        // Unlike item(), this looks only at the menu's direct items, so the submenu handle it
        // reports belongs to that top-level entry.
        for (const FakeItem& i : menu(n).items) {
            if (i.identifier == id) return &i;
        }
        return nullptr;
    }
    // Takes a raw handle instead of a menu number, because label submenus are made at run time and
    // have no menu number.
    std::vector<int32_t> ids(LvHandle h) const {
        std::vector<int32_t> out;
        for (const FakeItem& i : ops_.menu(h).items) out.push_back(i.identifier);
        return out;
    }
};

TEST_F(MenuTest, CaptionsComeFromEvent203) {
    // Only keys SAV and NEWIN get an answer; every other request goes unanswered, so those items
    // keep their default captions.
    onEvent_ = [](const DllEventRec& r) {
        if (r.Code != 203) return;
        const std::u16string key = LvTextString(r.Text1);
        if (key == u"SAV") SetMenuTxt("&Speichern");
        if (key == u"NEWIN") SetMenuTxt("");  // an empty answer keeps the default
    };
    build();
    const auto asks = eventsWithCode(203);
    ASSERT_FALSE(asks.empty());
    bool sawSave = false;
    for (const auto& e : asks) {
        // Each request carries the item's key in text1 and its default caption in text2; items
        // without a key are never asked about.
        EXPECT_FALSE(e.text1.empty()) << "only items with a key are asked for";
        if (e.text1 == u"SAV") {
            sawSave = true;
            EXPECT_EQ(e.text2, u"&Save");
        }
    }
    EXPECT_TRUE(sawSave);
    EXPECT_EQ(item(0, 4117)->caption, "&Speichern");
    // NEWIN got an empty answer, so item 4114 keeps its default caption, accelerator text
    // included.
    EXPECT_EQ(item(0, 4114)->caption, "&New Window\tCtrl+W");
    EXPECT_EQ(OpenFrm(2, 0x200, nullptr), 0) << "built once";
}

TEST_F(MenuTest, WithoutACallbackTheDefaultCaptionsStay) {
    // With no callback, no event 203 request can get an answer, so every caption stays at its
    // default.
    lvk::SetEventCallback(nullptr);
    build();
    EXPECT_EQ(item(0, 4117)->caption, "&Save");
}

TEST_F(MenuTest, TheExclusionMaskLeavesGroupsOut) {
    // Several group bits are combined in one mask. The stream messages name the group each missing
    // item belongs to, while 4114, 4112 and 0x4000 are outside the excluded groups and must stay.
    build(0xE000 | 0x0800);
    EXPECT_EQ(item(0, 4117), nullptr) << "group 0x20";
    EXPECT_EQ(item(0, 4200), nullptr) << "a submenu of group 0x40 with its items";
    EXPECT_NE(item(0, 4114), nullptr);
    EXPECT_EQ(item(22, 4379), nullptr) << "help items need a help file (0x08)";
    EXPECT_NE(item(22, 4112), nullptr);
    EXPECT_NE(item(0, 0x4000), nullptr);
}

// Whatever a start leaves out, a hidden status bar can be shown again.
TEST_F(MenuTest, EveryStatusBarLayoutSurvivesTheStartsFlags) {
    // This adds one more bit to the previous mask, yet all seven layout items from 4369 to 4375
    // must still be built.
    build(0xE000 | 0x0800 | 0x0400);
    for (int32_t layout = 4369; layout <= 4375; ++layout) EXPECT_NE(item(0, layout), nullptr) << layout;
}

TEST_F(MenuTest, TheGroupFilterSkipsFilteredSubmenusWithTheirItems) {
    build();
    // Menu 1 holds only definitions of group 0x100 of menu 0.
    const FakeMenu& popup = menu(1);
    ASSERT_FALSE(popup.items.empty());
    EXPECT_FALSE(popup.bar);
    EXPECT_EQ(ops_.findDeep(lvk::MenuHandle(1), 4114), nullptr) << "FIL is left out with its items";
    EXPECT_EQ(ops_.findDeep(lvk::MenuHandle(1), 4124), nullptr) << "ADDF of NEW has no 0x100";
    EXPECT_NE(ops_.findDeep(lvk::MenuHandle(1), 4126), nullptr) << "NMAC of NEW has it";
    // The filter applies to a submenu as a whole: an item that passes the filter is still dropped
    // when the submenu it opens does not pass.
    EXPECT_EQ(ops_.findDeep(lvk::MenuHandle(1), 4253), nullptr)
        << "ADUL has 0x100 but its submenu LIB has not: the whole submenu is skipped";
    for (const FakeItem& i : popup.items) EXPECT_NE(i.identifier, 0x4000) << "CAT has no 0x100";
}

TEST_F(MenuTest, MenuSevenLeavesOutTheMenuThatDoesNotExist) {
    build();
    // The caption is looked for among top-level items only; the two lookups that follow show the
    // build carries on past the skipped entry.
    for (const FakeItem& i : menu(7).items) EXPECT_NE(i.caption, "Log &Files");
    EXPECT_NE(item(7, 4526), nullptr) << "the items after it are built";
    EXPECT_NE(item(7, 4116), nullptr);
}

TEST_F(MenuTest, ReferencedMenusAreShared) {
    build();
    // Items 5104 and 5105 of menu 3 both open the same menu 4 handle instead of each getting its
    // own copy.
    const FakeItem* low = top(3, 5104);
    ASSERT_NE(low, nullptr);
    EXPECT_EQ(low->submenu, lvk::MenuHandle(4));
    EXPECT_EQ(top(3, 5105)->submenu, lvk::MenuHandle(4));
    EXPECT_EQ(item(0, 5184)->submenu, lvk::MenuHandle(2));
}

TEST_F(MenuTest, GeneratedNumbersFollowThePictureHeight) {
    build();
    const FakeMenu& numbers = menu(4);
    // Captions are three characters wide, so two-digit numbers get a leading blank. Identifiers
    // step by 2 from 0x800C, so the 50th item is 0x800C + 98.
    ASSERT_EQ(numbers.items.size(), 50u);
    EXPECT_EQ(numbers.items.front().caption, " 99");
    EXPECT_EQ(numbers.items.front().identifier, 0x800C);
    EXPECT_EQ(numbers.items.back().caption, " 50");
    EXPECT_EQ(numbers.items.back().identifier, 0x800C + 2 * 49);
    // Column length 768 / 20 - 2 = 36: two columns of 25.
    for (size_t p = 0; p < numbers.items.size(); ++p)
        EXPECT_EQ((numbers.items[p].state & kLvItemBreak) != 0, p == 25) << p;
}

TEST_F(MenuTest, HundredAndMoreShowThreeDigits) {
    // With height 300 the count is 150 items and the first caption, 299, fills all three places
    // with no blank.
    shared_.PictureHeight = 300;
    build();
    EXPECT_EQ(menu(4).items.front().caption, "299");
    EXPECT_EQ(menu(4).items.size(), 150u);
}

TEST_F(MenuTest, LongMenusBreakIntoEqualColumns) {
    // 840 / 20 - 2 gives a column length of 40; InitScreenMetrics must run before build so the new
    // height is used.
    ops_.screenHeight = 42 * 20;  // column length 40
    lvk::InitScreenMetrics();
    build();
    const LvHandle h = lvk::MenuHandle(19);
    for (int i = 0; i < 120; ++i) InsertMenuData(h, -1, 0x5000 + i, "x");
    // 120 items at 40 per column give 3 columns, with breaks on items 40 and 80; DoBreakMenu
    // returns the column count.
    EXPECT_EQ(DoBreakMenu(h, 120), 3);
    for (int p = 0; p < 120; ++p) EXPECT_EQ((ops_.menu(h).items[p].state & kLvItemBreak) != 0, p == 40 || p == 80) << p;

    const LvHandle small = lvk::MenuHandle(21);
    for (int i = 0; i < 40; ++i) InsertMenuData(small, -1, 0x5000 + i, "x");
    // Exactly 40 items fit one column, so no item gets the break flag.
    EXPECT_EQ(DoBreakMenu(small, 40), 1) << "one column";
    for (const FakeItem& i : ops_.menu(small).items) EXPECT_EQ(i.state & kLvItemBreak, 0u);
}

TEST_F(MenuTest, SetMenuItemReplacesInsertsAndMakesSubmenus) {
    build();
    EXPECT_EQ(menu(5).items.size(), 1u);
    // Position 4095 appends. The new item lands at position 1, so identifier 0 becomes 0x8001.
    EXPECT_EQ(SetMenuItem(5, 4095, "Alice", 0), 0);
    EXPECT_EQ(menu(5).items[1].identifier, 0x8001) << "identifier 0 is position + 0x8000";
    EXPECT_EQ(SetMenuItem(5, 1, "Bob", 0), 0);
    EXPECT_EQ(menu(5).items.size(), 2u) << "a position below the count replaces";
    EXPECT_EQ(menu(5).items[1].caption, "Bob");
    // Position 2 equals the count, so this appends, and the caption "-" turns the item into a
    // separator.
    EXPECT_EQ(SetMenuItem(5, 2, "-", 0), 0);
    EXPECT_EQ(menu(5).items[2].state, kLvItemSeparator);
    // Setting 0x8000 on the position makes the item open a new submenu; the return value is that
    // submenu's handle, which accepts items at once.
    const int32_t sub = SetMenuItem(5, 0x8000 | 4095, "A-F", 0x7000);
    EXPECT_GT(sub, 0);
    ASSERT_EQ(menu(5).items.size(), 4u);
    EXPECT_EQ(menu(5).items[3].submenu, static_cast<LvHandle>(sub));
    EXPECT_EQ(InsertMenuData(static_cast<LvHandle>(sub), -1, 0x8005, "Carol"), 0);
    EXPECT_EQ(SetMenuItem(31, 0, "x", 0), -2);

    // With inserts failing, an append reports 254 and a replacement at an existing position
    // reports 255.
    ops_.failInserts = true;
    EXPECT_EQ(SetMenuItem(5, 4095, "x", 0), 254);
    EXPECT_EQ(SetMenuItem(5, 1, "x", 0), 255);
}

TEST_F(MenuTest, CutMenuBackToTheBuiltItems) {
    build();
    // The size is taken before the three additions, so cutting back to -1 must return exactly this
    // count.
    const size_t built = menu(10).items.size();
    SetMenuItem(10, 4095, "key one", 0);
    const int32_t sub = SetMenuItem(10, 0x8000 | 4095, "group", 0);
    SetMenuItem(10, 4095, "key three", 0);
    const int destroyedBefore = ops_.destroyed;
    EXPECT_EQ(CutMenu(10, -1), static_cast<int32_t>(built));
    EXPECT_EQ(menu(10).items.size(), built);
    // The submenu made by SetMenuItem is destroyed along with the item that opened it, and it
    // disappears from ops_.menus.
    EXPECT_EQ(ops_.destroyed, destroyedBefore + 1) << "the cut submenu goes too";
    EXPECT_EQ(ops_.menus.count(static_cast<LvHandle>(sub)), 0u);
    EXPECT_EQ(CutMenu(10, 1), 1);
    EXPECT_EQ(BreakMenu(10), 0);
}

TEST_F(MenuTest, CuttingAnItemThatOpensANumberedMenuKeepsThatMenu) {
    build();
    const size_t before = menu(3).items.size();
    // Menu 3 is cut to 6 items, which drops the entries that open menu 4; menu 4 is one of the
    // numbered menus, so it survives.
    EXPECT_EQ(CutMenu(3, 6), 6);
    EXPECT_LT(menu(3).items.size(), before);
    EXPECT_EQ(ops_.menus.count(lvk::MenuHandle(4)), 1u);
}

TEST_F(MenuTest, CheckAndEnableByIdentifier) {
    build();
    EXPECT_EQ(CheckMenu(4214, 1), 0);
    EXPECT_NE(item(7, 4214)->state & kLvItemChecked, 0u);
    EXPECT_EQ(CheckMenu(4214, 0), 0);
    EXPECT_EQ(item(7, 4214)->state & kLvItemChecked, 0u);
    // 4117 is not in the checkable table, so CheckMenu returns the table size instead of 0. That
    // size is kept to recognise the same answer from EnableMenu.
    const int32_t tableSize = CheckMenu(4117, 1);
    EXPECT_GT(tableSize, 10) << "not checkable: the size of the table";
    // EnableMenu returns the earlier state: 0 when the item was enabled and 1 when it was greyed.
    // An identifier it does not know returns the table size.
    EXPECT_EQ(EnableMenu(4153, 0), 0) << "was enabled";
    EXPECT_NE(item(0, 4153)->state & kLvItemGrayed, 0u);
    EXPECT_EQ(EnableMenu(4153, 1), 1) << "was greyed";
    EXPECT_EQ(EnableMenu(1, 1), tableSize);
    // CheckItem addresses an item by menu and position, returns the earlier mark, and returns -1
    // for a position beyond the menu.
    EXPECT_EQ(CheckItem(2, 3, 1), 0);
    EXPECT_NE(menu(2).items[3].state & kLvItemChecked, 0u);
    EXPECT_EQ(CheckItem(2, 3, 0), 1);
    EXPECT_EQ(CheckItem(2, 99, 1), -1);
}

// Items that open menus are not checkable, yet the program greys them by their identifier:
// "Language" in the settings dialog's bar, "Find" -> "Author" in the stock window's.
TEST_F(MenuTest, EnableMenuGreysAnItemThatOpensAMenu) {
    build();
    const int32_t tableSize = CheckMenu(4117, 1);
    const struct {
        int menu;
        int32_t id;
    } items[] = {{8, 5265}, {8, 6912}, {0, 15360}};
    for (const auto& i : items) {
        SCOPED_TRACE(i.id);
        ASSERT_NE(item(i.menu, i.id), nullptr);
        // These items open menus, so they are not in the table and the return is the table size;
        // they are greyed and re-enabled all the same.
        EXPECT_EQ(EnableMenu(i.id, 0), tableSize) << "not in the table";
        EXPECT_NE(item(i.menu, i.id)->state & kLvItemGrayed, 0u);
        EnableMenu(i.id, 1);
        EXPECT_EQ(item(i.menu, i.id)->state & kLvItemGrayed, 0u);
    }
}

TEST_F(MenuTest, CheckMenuWithAnEmptyTable) {
    // Nothing has been built yet, so the table is empty and its size, 0, is what comes back.
    EXPECT_EQ(CheckMenu(4214, 1), 0);
    EXPECT_EQ(EnableMenu(4214, 1), 0);
}

TEST_F(MenuTest, RadioMarksFollowTheModeWord) {
    build();
    // The popup-init message makes WindowProc refresh the radio marks; the mode word decides which
    // menu and which PopupRadio field are used.
    LvWindowMessage popup = message(kLvMsgInitMenuPopup);
    shared_.PopupRadio1 = 3;
    // Mode 0x1440 takes menu 2 with PopupRadio1 as the item position, and moves the mark when the
    // value changes.
    lvk::SetMenuModeWord(0x1440);
    WindowProc(0x100, &popup);
    EXPECT_EQ(menu(2).items[3].state, kLvItemChecked | kLvItemRadio);
    shared_.PopupRadio1 = 5;
    WindowProc(0x100, &popup);
    EXPECT_EQ(menu(2).items[3].state, 0u);
    EXPECT_EQ(menu(2).items[5].state, kLvItemChecked | kLvItemRadio);
    // Mode 0x1900 switches to menu 3 with PopupRadio2 and clears the mark left in menu 2.
    lvk::SetMenuModeWord(0x1900);
    shared_.PopupRadio2 = 7;
    WindowProc(0x100, &popup);
    EXPECT_EQ(menu(2).items[5].state, 0u) << "another mode clears menu 2's mark";
    // The two submenu entries are skipped only for positions past them: 7 lands on item 9, while 4
    // stays on item 4.
    EXPECT_EQ(menu(3).items[9].state, kLvItemChecked | kLvItemRadio) << "past the two submenu entries";
    shared_.PopupRadio2 = 4;
    WindowProc(0x100, &popup);
    EXPECT_EQ(menu(3).items[4].state, kLvItemChecked | kLvItemRadio);
}

TEST_F(MenuTest, Menu28MarksFollowTheCheckStates) {
    build();
    SetMenuItem(28, 4095, "one", 0);
    // The returns fit keeping the mask's bits of the old state and or-ing in the value: 0 & 0xFF |
    // 1 gives 1; for index 0x101, taken as 1, 1 & 0xFE | 0 gives 0.
    EXPECT_EQ(SetCheckState(1, 0xFF, 1), 1);
    EXPECT_EQ(SetCheckState(0x101, 0xFE, 0), 0) << "low 8 bits of the index";
    SetCheckState(1, 0xFF, 1);
    LvWindowMessage popup = message(kLvMsgInitMenuPopup);
    lvk::SetMenuModeWord(0x2100);
    WindowProc(0x100, &popup);
    EXPECT_EQ(menu(28).items[1].state, kLvItemChecked);
    // Once a popup under mode 0x2100 has shown the mark, bit 1 is set as well, so the state reads
    // 3. Mode 0x1D00 later clears both the mark and that bit.
    EXPECT_EQ(SetCheckState(1, 0xFF, 0), 3) << "bit 1: the mark is shown";
    lvk::SetMenuModeWord(0x1D00);
    WindowProc(0x100, &popup);
    EXPECT_EQ(menu(28).items[1].state, 0u);
    EXPECT_EQ(SetCheckState(1, 0xFF, 0), 1);
}

TEST_F(MenuTest, ShowPopupTracksTheMenuForTheSlotsWindow) {
    build();
    ops_.clientOffsetX = 100;
    ops_.clientOffsetY = 50;
    EXPECT_EQ(ShowPopup(1, 7, 10, 20, 0x100, 0x1C00), 1);
    ASSERT_EQ(ops_.popups.size(), 1u);
    EXPECT_EQ(ops_.popups[0].menu, lvk::MenuHandle(7));
    EXPECT_EQ(ops_.popups[0].owner, 0x100u);
    // Popup coordinates are converted with the slot window's client offset: 10 + 100 gives 110,
    // and 20 + 50 gives 70.
    EXPECT_EQ(ops_.popups[0].x, 110);
    EXPECT_EQ(ops_.popups[0].y, 70);
    EXPECT_EQ(ops_.popups[0].flags, 0);
    // ShowPopup's last argument becomes the menu mode word, which the popup-init handling reads.
    EXPECT_EQ(lvk::MenuModeWord(), 0x1C00);

    ops_.popupChoice = 4214;
    // The low bits still pick menu 7, while bit 6 asks for the chosen identifier back and sets
    // both return-command flags.
    EXPECT_EQ(ShowPopup(1, 0x40 | 7, 0, 0, 0, 0), 4214) << "bit 6 returns the choice";
    EXPECT_EQ(ops_.popups[1].flags, kLvPopupReturnCmd | kLvPopupNoNotify);
    EXPECT_EQ(ops_.popups[1].x, 0) << "no window, no conversion";

    shared_.Limits.OwnerWindow = 0x4444;
    ShowPopup(-1, 30, 0, 0, 0, 0);
    EXPECT_EQ(ops_.popups[2].owner, 0x4444u) << "without a slot: the window value of the limits";
    // When the menu does not exist, ShowPopup returns 0 and records no popup, so the count stays
    // at 3.
    EXPECT_EQ(ShowPopup(1, 31, 0, 0, 0, 0), 0) << "no menu 31";
    EXPECT_EQ(ops_.popups.size(), 3u);
}

TEST_F(MenuTest, SetMenuTxtKeeps255Bytes) {
    const std::string longText(300, 'a');
    // The text is cut at 255 bytes and the kept length is returned.
    EXPECT_EQ(SetMenuTxt(longText.c_str()), 255);
    std::string cut(254, 'a');
    cut += "\xC3\xA9";  // a two-byte character across the limit
    // The two-byte character would occupy bytes 255 and 256, so all of it is dropped and 254 bytes
    // are kept.
    EXPECT_EQ(SetMenuTxt(cut.c_str()), 254) << "a character is not split";
    EXPECT_EQ(SetMenuTxt(nullptr), 0);
}

TEST_F(MenuTest, DestroyMenusDestroysEverythingMade) {
    build();
    SetMenuItem(5, 0x8000 | 4095, "group", 0);
    // Tearing down also resets menu handles to 0 and empties the checkable table, so the next
    // registration rebuilds everything.
    lvk::DestroyMenus();
    EXPECT_TRUE(ops_.menus.empty());
    EXPECT_EQ(lvk::MenuHandle(0), 0u);
    EXPECT_EQ(CheckMenu(4214, 1), 0) << "the checkable table is empty again";
    EXPECT_EQ(OpenFrm(2, 0x200, nullptr), 0xFFFF) << "the next registration builds again";
}

TEST_F(MenuTest, FailuresAreReportedAsMessages) {
    // With every insert failing, the build still sends exactly one code 206 message, and its text
    // carries 700008.
    ops_.failInserts = true;
    build();
    const auto messages = eventsWithCode(206);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].text1.find(u"700008"), std::u16string::npos);
}

// Label submenus.
class CatMenuTest : public MenuTest {
protected:
    // Returns 0 when the item is missing or opens no submenu.
    LvHandle attached(int menuNumber, int32_t id) const {
        const FakeItem* i = top(menuNumber, id);
        return i == nullptr ? 0 : i->submenu;
    }
};

TEST_F(CatMenuTest, LevelsNestUnderTheLastLabel) {
    build(0xE000);
    const LvHandle tableMenu = attached(0, 0x4000);
    ASSERT_NE(tableMenu, 0u);
    // A reset for kind 1 detaches the label menu from item 0x4000 and destroys it before a new
    // tree is built.
    ASSERT_EQ(SetCatMenu(-1, 1, nullptr, nullptr), 0);
    EXPECT_EQ(attached(0, 0x4000), 0u) << "detached at the reset";
    EXPECT_EQ(ops_.menus.count(tableMenu), 0u) << "and destroyed";
    LvHandle out = 0;
    // The first argument becomes the identifier offset from 0x8000, and the second is the level. A
    // and D at level 0 go into the root, B and C at level 1 go under A; out returns the menu each
    // label went into.
    EXPECT_EQ(SetCatMenu(0, 0, "A", &out), 0);
    const LvHandle root = out;
    EXPECT_EQ(SetCatMenu(1, 1, "B", &out), 0);
    const LvHandle level1 = out;
    EXPECT_NE(level1, root);
    EXPECT_EQ(SetCatMenu(2, 1, "C", &out), 0);
    EXPECT_EQ(SetCatMenu(3, 0, "D", &out), 0);
    EXPECT_EQ(out, root);
    LvHandle finished = 0;
    // Finishing hands back the root and attaches it to item 0x4000.
    EXPECT_EQ(SetCatMenu(-2, 1, nullptr, &finished), 0);
    EXPECT_EQ(finished, root);
    EXPECT_EQ(attached(0, 0x4000), root);

    const auto& rootItems = ops_.menu(root).items;
    ASSERT_EQ(rootItems.size(), 2u) << "the fixed items are of an excluded group";
    EXPECT_EQ(rootItems[0].caption, "A");
    EXPECT_EQ(rootItems[0].identifier, 0x8000);
    EXPECT_EQ(rootItems[0].submenu, level1);
    EXPECT_EQ(rootItems[1].caption, "D");
    EXPECT_EQ(rootItems[1].identifier, 0x8003);
    EXPECT_EQ(ids(level1), (std::vector<int32_t>{0x8001, 0x8002}));
}

TEST_F(CatMenuTest, ADeeperLabelUnderAnEmptyLevelHangsFromAQuestionMark) {
    build(0xE000);
    SetCatMenu(-1, 1, nullptr, nullptr);
    LvHandle out = 0;
    // A level 1 label with no level 0 label before it is placed under a "?" item that the root
    // gets for it.
    EXPECT_EQ(SetCatMenu(0, 1, "B", &out), 0);
    LvHandle root = 0;
    EXPECT_EQ(SetCatMenu(-2, 1, nullptr, &root), 0);
    ASSERT_EQ(ops_.menu(root).items.size(), 1u);
    EXPECT_EQ(ops_.menu(root).items[0].caption, "?");
    EXPECT_EQ(ops_.menu(root).items[0].submenu, out);
}

TEST_F(CatMenuTest, LevelOneStartsWithTheFixedItems) {
    build(0);
    // With no group excluded, the fixed submenu of 8 items comes first, ahead of the label "Main".
    SetCatMenu(-1, 1, nullptr, nullptr);
    LvHandle root = 0;
    SetCatMenu(0, 0, "Main", nullptr);
    EXPECT_EQ(SetCatMenu(-2, 1, nullptr, &root), 0);
    const auto& items = ops_.menu(root).items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].identifier, 0x1201) << "the fixed submenu takes the first automatic identifier";
    EXPECT_NE(items[0].submenu, 0u);
    EXPECT_EQ(ops_.menu(items[0].submenu).items.size(), 8u);
    EXPECT_EQ(items[1].caption, "Main");
}

TEST_F(CatMenuTest, OptionsHangAtMenuEightAndResetsReplaceTheLastTree) {
    build(0xE000);
    // Kind 2 builds the options tree, which is attached to item 0x1B00 of menu 8.
    ASSERT_EQ(SetCatMenu(-1, 2, nullptr, nullptr), 0);
    SetCatMenu(0, 0, "Snow", nullptr);
    SetCatMenu(1, 0, "-", nullptr);
    LvHandle first = 0;
    ASSERT_EQ(SetCatMenu(-2, 2, nullptr, &first), 0);
    EXPECT_EQ(attached(8, 0x1B00), first);
    EXPECT_EQ(ops_.menu(first).items[1].state, kLvItemSeparator);

    const size_t menusBefore = ops_.menus.size();
    // A second reset of the same kind destroys the first tree, so the number of live menus is the
    // same once the new one is attached.
    ASSERT_EQ(SetCatMenu(-1, 2, nullptr, nullptr), 0);
    SetCatMenu(0, 0, "Rain", nullptr);
    LvHandle second = 0;
    ASSERT_EQ(SetCatMenu(-2, 2, nullptr, &second), 0);
    EXPECT_EQ(attached(8, 0x1B00), second);
    EXPECT_EQ(ops_.menus.count(first), 0u);
    EXPECT_EQ(ops_.menus.size(), menusBefore);
}

TEST_F(CatMenuTest, BadLevelsAndLabelsWithoutAReset) {
    build(0xE000);
    // Kind 3 is refused, and so is a label given when no reset has succeeded.
    EXPECT_EQ(SetCatMenu(-1, 3, nullptr, nullptr), -1);
    EXPECT_EQ(SetCatMenu(0, 0, "x", nullptr), -1);
    ops_.failInserts = true;
    SetCatMenu(-1, 2, nullptr, nullptr);
    // When inserts fail, a level 0 label reports 600008 and a level 1 label reports 400008.
    EXPECT_EQ(SetCatMenu(0, 0, "x", nullptr), 600008);
    EXPECT_EQ(SetCatMenu(0, 1, "x", nullptr), 400008);
}

}  // namespace
