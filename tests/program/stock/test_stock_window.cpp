// A stock window's bookkeeping without the Qt window: slots 1 to 10 with their selection bits,
// the eleventh refused, closing giving the slot back and storing the position, the display
// options read by the first window alone, selection scans and the command checks, and the
// update that ends a command.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/registry.h"

#include "program/core/settings/settings.h"
#include "program/core/state/upper_calls.h"
#include "program/core/texts/program_error.h"
#include "program/stock/stock_options.h"
#include "program/stock/window_support.h"
#include "stock_window_fixture.h"

namespace {

using core_test::utf8;
using stock_window_test::OpenedWindow;

class StockWindowSlots : public stock_window_test::StockWindowTest {
protected:
    // Reads the program-wide window table by slot number, so the tests check what the slot
    // bookkeeping wrote, not what the window says about itself.
    yov::WindowSlot& Row(int slot) { return yov::programState().WindowTable[static_cast<size_t>(slot)]; }
    // Two settings windows keep the last stock window's closing from ending anything.
    void Close(OpenedWindow& w) {
        // DoExit takes cancel by reference; it starts at 0, and the assertion below treats any
        // other value left after the call as a refused close.
        int16_t cancel = 0;
        w.window->DoExit(cancel);
        ASSERT_EQ(cancel, 0);
    }
};

// Fifty entries are enough for every window to load; the loop then checks each slot's row, its
// selection bit and the lookup by slot.
TEST_F(StockWindowSlots, TenWindowsTakeSlotsOneToTenWithTheirBits) {
    MakeStock(50);
    for (int n = 1; n <= 10; ++n) {
        OpenedWindow& w = Open();
        ASSERT_TRUE(w.loaded) << n;
        EXPECT_EQ(w.window->Slot, n);
        // The bit doubles with each slot: slot 1 gets 1, slot 4 gets 8, slot 10 gets 512, so ten
        // windows take the low ten bits of an entry's SelectMask.
        EXPECT_EQ(w.window->SelectionBit, 1 << (n - 1));
        // An in-use row holds -1; after a close the same field reads 0.
        EXPECT_EQ(Row(n).inUse, -1);
        EXPECT_EQ(Row(n).window, w.view->form());
        // StockWindowAt must resolve the slot to the very object the fixture owns.
        EXPECT_EQ(yov::StockWindowAt(n), w.window.get());
    }
    EXPECT_EQ(yov::stockWindows().StockWindowCount, 10);
    EXPECT_EQ(yov::serviceState().HighestStockSlot, 10);

    // With all ten slots taken, Open still builds the window, but it never loads: its Slot stays 0
    // and the counts stay at ten.
    OpenedWindow& eleventh = Open();
    EXPECT_FALSE(eleventh.loaded);
    EXPECT_TRUE(eleventh.view->unloaded) << "the eleventh unloads itself";
    EXPECT_EQ(eleventh.window->Slot, 0);
    EXPECT_EQ(yov::stockWindows().StockWindowCount, 10) << "and is not counted";
    int16_t cancel = 0;
    eleventh.window->DoExit(cancel);  // its close request finds nothing to give back
    // Since the eleventh had slot 0, its close must leave all ten rows still marked in use.
    for (int n = 1; n <= 10; ++n) EXPECT_EQ(Row(n).inUse, -1) << n;
}

// Closing the third of four windows frees row 3, yet HighestStockSlot stays 4 while slot 4 is
// open; the next window takes the lowest free slot, 3, not 5.
TEST_F(StockWindowSlots, ClosingFreesTheSlotAndTheNextWindowTakesIt) {
    MakeStock(50);
    for (int n = 1; n <= 4; ++n) Open();
    // windows is indexed from 0 in opening order, so windows[2] holds slot 3.
    Close(*windows[2]);
    EXPECT_EQ(Row(3).inUse, 0);
    EXPECT_EQ(Row(3).window, nullptr);
    EXPECT_EQ(yov::StockWindowAt(3), nullptr);
    EXPECT_TRUE(windows[2]->view->hidden);
    EXPECT_TRUE(windows[2]->view->unloaded);
    EXPECT_EQ(yov::stockWindows().StockWindowCount, 3);
    EXPECT_EQ(yov::serviceState().HighestStockSlot, 4);
    OpenedWindow& again = Open();
    EXPECT_EQ(again.window->Slot, 3);

    Close(*windows[3]);  // slot 4, the highest
    // HighestStockSlot falls to the highest slot still open: 3 after slot 4 closes, then 1 once
    // slots 3 and 2 are gone.
    EXPECT_EQ(yov::serviceState().HighestStockSlot, 3);
    Close(again);
    Close(*windows[1]);
    EXPECT_EQ(yov::serviceState().HighestStockSlot, 1);
}

TEST_F(StockWindowSlots, APositionIsStoredPerSlotAndClampedOnReopening) {
    MakeStock(100);
    OpenedWindow& w = Open();
    // With 10 cells and 100 entries, Rfsh0 sets the scroll maximum to 91 (100 - 9), so the 60 set
    // next is kept as it is.
    w.window->CellCount = 10;
    w.window->Rfsh0();
    w.window->SetVscrValue(60);
    Close(w);
    // Closing slot 1 stores its top position under "P1".
    EXPECT_EQ(yov::GetRegNumber(u"P1", 0), 60);

    OpenedWindow& again = Open();
    EXPECT_EQ(again.window->VscrValue(), 60);
    Close(again);

    // A stored position past the end of a smaller stock: before the first layout only the
    // stock's length limits it; the first layout brings it to the last full window.
    MakeStock(30);
    // A stored 500 over 30 entries: before any layout it comes out as 31, and after a layout of
    // exactly ten row heights Rfsh0 brings it to 21, which is 30 - 9.
    yov::SaveRegNumber(u"P1", 500);
    OpenedWindow& small = Open();
    EXPECT_EQ(small.window->VscrValue(), 31);
    small.window->Layout(10 * yov::StockRowHeight(30));
    EXPECT_EQ(small.window->CellCount, 10);
    small.window->Rfsh0();
    EXPECT_EQ(small.window->VscrValue(), 21);
    Close(small);

    yov::SaveRegNumber(u"P1", 0);
    // Positions count from 1, so a stored 0 is raised to 1.
    EXPECT_EQ(Open().window->VscrValue(), 1) << "a stored 0 becomes 1";
}

// An option stored as something else than a number was read as 0 without a word (the info
// column 0 pixels wide, the status bar gone): each takes its default and is said with its
// name and what it holds.
TEST_F(StockWindowSlots, OptionsThatHoldNoNumberTakeTheirDefaultsAndAreSaid) {
    // Seventeen options each receive stored[i % 4]: option 0 gets "many", option 1 the empty
    // string, option 2 the binary value, option 3 the value of type 7, option 4 "many" again, and
    // so on.
    MakeStock(5);
    using O = yov::StockOptions;
    // Each Option sets exactly one of wide and byte, so one table covers both the int32_t and the
    // uint8_t members of StockOptions.
    struct Option {
        const char* name;
        int32_t O::*wide;
        uint8_t O::*byte;
        int32_t expected;
    };
    const Option options[] = {
        {"StkPicX", &O::InfoColumnWidth, nullptr, 100},
        {"ShowAuth", nullptr, &O::AuthorNames, 0},
        {"AuthSort", nullptr, &O::AuthorOrder, 0},
        {"AuthCut", nullptr, &O::AuthorGroups, 0},
        {"StBar", nullptr, &O::StatusBarLayout, 4},
        {"ShowFile", nullptr, &O::ShowFile, 0},
        {"ShowWidth", nullptr, &O::ShowWidth, 1},
        {"ShowHeight", nullptr, &O::ShowHeight, 0},
        {"ShowPalNum", nullptr, &O::ShowPaletteSize, 0},
        {"ShowPicSize", nullptr, &O::ShowPictureSize, 0},
        {"ShowDescX", nullptr, &O::ShowDescriptionMark, 1},
        {"ShowWay", nullptr, &O::ShowWay, 1},
        {"ShowType", nullptr, &O::ShowType, 1},
        {"StockTip", nullptr, &O::DescriptionTip, 0},
        {"StockDir", nullptr, &O::FaceRight, 0},
        {"WheelMode", nullptr, &O::WheelMode, 1},
        {"ReplOwn", nullptr, &O::ReplOwn, 1},
    };
    // Each pair holds a stored value and the text the log must show for it.
    const std::pair<plat::RegValue, std::string> stored[] = {
        {plat::RegValue::string("many"), "\"many\""},
        {plat::RegValue::string(""), "\"\""},
        {plat::RegValue::binary(std::vector<uint8_t>{0xff}), "hex:ff"},
        {plat::RegValue{7, {'2', 0, 0}}, "hex(7):32,00,00"},
    };
    for (size_t i = 0; i < std::size(options); ++i) {
        // The values are written straight through the registry so that kinds which are not numbers
        // can be stored at all.
        ASSERT_EQ(plat::Registry::current().setValue("Software\\Vantrel\\Yov", options[i].name, stored[i % 4].first),
                  plat::RegStatus::Ok);
    }
    // Only a first window reads the options, so a single Open is enough to read all seventeen.
    Open();
    const O& o = yov::stockWindows().Options;
    // The log is read after the Open; each rejected option must leave a line with its name, the
    // key, the registry file under folder(), the stored text and the default used.
    const std::string log = readFile(logPath());
    for (size_t i = 0; i < std::size(options); ++i) {
        const Option& c = options[i];
        SCOPED_TRACE(c.name);
        // Whichever member pointer is set gives the value; a uint8_t is promoted to int before the
        // comparison.
        EXPECT_EQ(c.wide != nullptr ? o.*c.wide : o.*c.byte, c.expected);
        EXPECT_NE(log.find("Setting \"" + std::string(c.name) + "\" of Software\\Vantrel\\Yov in " + folder() +
                           "/config/registry.reg: " + stored[i % 4].second + " is no number, " +
                           std::to_string(c.expected) + " used"),
                  std::string::npos)
            << log;
    }
}

TEST_F(StockWindowSlots, TheFirstWindowReadsTheOptionsAndSetsTheMarks) {
    MakeStock(5);
    yov::SaveRegNumber(u"StBar", 2);
    yov::SaveRegNumber(u"ShowFile", 3);
    yov::SaveRegNumber(u"ShowType", 0);
    yov::SaveRegNumber(u"WheelMode", 2);
    yov::SaveRegNumber(u"StkPicX", 120);
    // Each build of the authors menu sets its "Show Authors" item first.
    const int& menus = engine.enableCalls[4354];
    // The hook runs during Open; finding InfoColumnWidth already 120 there shows the options were
    // read before the authors menu was built.
    engine.onEnable = [](int32_t id, int32_t) {
        if (id == 4354) {
            EXPECT_EQ(yov::stockWindows().Options.InfoColumnWidth, 120) << "read before the authors menu";
        }
    };
    Open();
    const yov::StockOptions& o = yov::stockWindows().Options;
    EXPECT_EQ(o.StatusBarLayout, 2);
    EXPECT_EQ(o.ShowFile, 3);
    EXPECT_EQ(o.ShowWidth, 1) << "a missing value is its default";
    EXPECT_EQ(o.ReplOwn, 1);
    EXPECT_EQ(menus, 1);
    // The first window opens the cache exactly once.
    EXPECT_EQ(cacheOpens(), 1u);
    EXPECT_EQ(checks[4371], 1);
    EXPECT_EQ(checks[4369], 0);
    EXPECT_EQ(checks[4257], 1);
    EXPECT_EQ(checks[4254], 0);
    EXPECT_EQ(checks[4155], 0);
    // ShowType was stored as 0 above, while ShowWay keeps its default of 1.
    EXPECT_EQ(enables[5120], 0) << "type sub-items follow ShowType";
    EXPECT_EQ(enables[7936], 1) << "way sub-items follow ShowWay";
    EXPECT_EQ(checks[4416], 0);
    EXPECT_EQ(checks[4417], 1);
    EXPECT_EQ(checks[4467], 1);
    // The status bar is subclassed once, by the first window only.
    ASSERT_EQ(subclassed.size(), 1u);
    EXPECT_EQ(subclassed[0].slot, 1) << "the status bar reports to slot 1";

    // StBar changes while one window is still open; the second window reuses the shared Options,
    // sets no check marks and builds no authors menu.
    yov::SaveRegNumber(u"StBar", 5);
    checks.clear();
    Open();
    EXPECT_EQ(o.StatusBarLayout, 2) << "a second window shares what the first read";
    EXPECT_TRUE(checks.empty());
    EXPECT_EQ(menus, 1);

    // o refers to the shared Options, so after every window closes and one reopens, it shows the
    // value read again.
    for (auto& w : windows) Close(*w);
    Open();
    EXPECT_EQ(o.StatusBarLayout, 5) << "once all were closed, the next first window reads them again";
    EXPECT_EQ(menus, 2);
}

TEST_F(StockWindowSlots, ClosingTheLastStockWindowBringsTheSettingsDialogForward) {
    MakeStock(3);
    QWidget settings;
    // A QWidget in the settings slot with inUse -1 makes the program see an open settings dialog.
    yov::programState().WindowTable[yov::kSettingsSlot] = {&settings, -1};
    OpenedWindow& w = Open();
    Close(w);
    const yov::HFrm* hfrm = yov::serviceWindowIfLoaded();
    // serviceWindowIfLoaded may be null; no service window and an idle timer both pass.
    EXPECT_TRUE(hfrm == nullptr || !hfrm->Timer1.isActive()) << "no shutdown while the settings dialog is open";
    // Clearing the row lets the next close see no settings dialog.
    yov::programState().WindowTable[yov::kSettingsSlot] = {};

    OpenedWindow& last = Open();
    Close(last);
    ASSERT_NE(yov::serviceWindowIfLoaded(), nullptr);
    EXPECT_TRUE(yov::serviceWindowIfLoaded()->Timer1.isActive()) << "without it the program's end is posted";
}

TEST_F(StockWindowSlots, OptionsOutsideTheirRangeTakeTheDefault) {
    MakeStock(1);
    // Out of range, StBar 9 becomes 4 and ShowFile 7 becomes 0; these are the same defaults as in
    // the table of the earlier test.
    yov::SaveRegNumber(u"StBar", 9);
    yov::SaveRegNumber(u"ShowFile", 7);
    yov::SaveRegString(u"WheelMode", u"x");
    Open();
    EXPECT_EQ(yov::stockWindows().Options.StatusBarLayout, 4);
    EXPECT_EQ(yov::stockWindows().Options.ShowFile, 0);
    EXPECT_EQ(yov::stockWindows().Options.WheelMode, 1) << "a text that is no number takes the default";
}

TEST_F(StockWindowSlots, SelectionsOfTwoWindowsAreIndependent) {
    MakeStock(8);
    OpenedWindow& a = Open();
    OpenedWindow& b = Open();
    auto& s = yov::programState().Arrays.Stock;
    s[3].SelectMask = 1 | 2;
    s[5].SelectMask = 1;
    s[7].SelectMask = 2 | 0x4000;
    int32_t count = -1;
    // SelLimits counts the entries carrying the bit and stores the first and the last: for window
    // a's bit 1 these are entries 3 and 5, so the count is 2; entry 7 lacks bit 1.
    a.window->SelLimits(static_cast<uint16_t>(a.window->SelectionBit), count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(yov::stockWindows().SelFirst, 3);
    EXPECT_EQ(yov::stockWindows().SelLast, 5);
    // DeSel on window b clears only bit 2, so entry 3 keeps a's bit and reads 1.
    b.window->DeSel();
    EXPECT_EQ(s[3].SelectMask, 1);
    EXPECT_EQ(s[7].SelectMask, 0x4000) << "the program-wide mark stays";
    b.window->SelLimits(static_cast<uint16_t>(b.window->SelectionBit), count);
    EXPECT_EQ(count, 0);
    // When nothing is selected, SelFirst is 0 and SelLast is -1, so a loop from first to last runs
    // no turns.
    EXPECT_EQ(yov::stockWindows().SelFirst, 0);
    EXPECT_EQ(yov::stockWindows().SelLast, -1);
}

// Catalogues of every length in a laid-out window of 10 rows: its scroll range, its last
// position, and the selection of two windows, each scanned and cleared on its own.
class StockWindowCatalogues : public stock_window_test::StockWindowTest,
                              public ::testing::WithParamInterface<int32_t> {};

TEST_P(StockWindowCatalogues, ScrollRangeAndSelectionOfTwoWindows) {
    const int32_t count = GetParam();
    MakeStock(count);
    OpenedWindow& a = Open();
    OpenedWindow& b = Open();
    a.window->Layout(10 * yov::StockRowHeight(30));
    ASSERT_EQ(a.window->CellCount, 10);
    a.window->Rfsh0();
    // For more than 10 entries the last top is count - 9, for example 32758 for 32767; for 10 or
    // fewer it is 1.
    const int32_t last = count > 10 ? count - 9 : 1;
    EXPECT_EQ(a.window->VscrMax(), last);
    EXPECT_EQ(a.view->scrollEnabled, count > 10);
    a.window->SetVscrValue(last);
    EXPECT_EQ(a.window->VscrValue(), last);
    EXPECT_EQ(a.window->ActIndex(), last);
    // Even for 100000 entries, with the position at 99991, the view's bar holds no more than 8192,
    // so the position is kept apart from the bar's own value.
    EXPECT_LE(a.view->bar.v, 8192);

    auto& s = yov::programState().Arrays.Stock;
    const auto bitA = static_cast<uint16_t>(a.window->SelectionBit);
    const auto bitB = static_cast<uint16_t>(b.window->SelectionBit);
    // middle is (count + 1) / 2: 0 for 0 entries, 1 for 1, 16384 for 32767 and 50000 for 100000.
    const int32_t middle = (count + 1) / 2;
    for (const int32_t i : {1, middle, count})
        if (i >= 1 && i <= count) s[i].SelectMask |= bitA;
    if (middle >= 1) s[middle].SelectMask |= bitB;
    int32_t selected = -1;
    a.window->SelLimits(bitA, selected);
    const yov::StockWindowsState& sw = yov::stockWindows();
    EXPECT_EQ(selected, count == 0 ? 0 : count == 1 ? 1 : 3);
    EXPECT_EQ(sw.SelFirst, count == 0 ? 0 : 1);
    EXPECT_EQ(sw.SelLast, count == 0 ? -1 : count);
    b.window->SelLimits(bitB, selected);
    EXPECT_EQ(selected, count == 0 ? 0 : 1);
    // For an empty stock middle is 0, which matches the SelFirst of 0 from an empty scan.
    EXPECT_EQ(sw.SelFirst, middle);

    b.window->DeSel();
    b.window->SelLimits(bitB, selected);
    EXPECT_EQ(selected, 0);
    a.window->SelLimits(bitA, selected);
    EXPECT_EQ(selected, count == 0 ? 0 : count == 1 ? 1 : 3) << "the other window keeps its selection";
}

INSTANTIATE_TEST_SUITE_P(Lengths, StockWindowCatalogues, ::testing::Values(0, 1, 32767, 100000),
                         [](const ::testing::TestParamInfo<int32_t>& i) {
                             // The suffix names each instance by its length, for example
                             // Entries100000.
                             return "Entries" + std::to_string(i.param);
                         });

TEST_F(StockWindowSlots, AWindowInAClosedWindowsSlotStartsWithoutSelection) {
    MakeStock(4);
    OpenedWindow& a = Open();
    // Bits 1 and 4 are set on entry 2; closing slot 1 leaves 5, and the new window that takes slot
    // 1 clears only its own bit, leaving 4.
    yov::programState().Arrays.Stock[2].SelectMask = 1 | 4;
    Close(a);
    EXPECT_EQ(yov::programState().Arrays.Stock[2].SelectMask, 5) << "the bits stay until the slot is taken";
    Open();
    EXPECT_EQ(yov::programState().Arrays.Stock[2].SelectMask, 4);
}

// A case gives the check bits passed to CmdCheck, the entries selected beforehand and the expected
// error text.
struct CheckCase {
    const char* name;
    uint32_t word;
    std::vector<int32_t> selected;
    const char* key;  // "" passes
};

TEST_F(StockWindowSlots, CmdCheckTestsItsBitsInOrder) {
    namespace c = yov::cmd_check;
    const CheckCase cases[] = {
        {"NothingAsked", 0, {}, ""},
        {"NeedsASelection", c::kSelection, {}, "NOSP"},
        {"NeedsOne", c::kSingle, {2, 3}, "SEL1"},
        {"NotTheFirst", c::kNotFirst, {1}, "NOF"},
        {"NotTheLast", c::kNotLast, {6}, "NOL"},
        {"MiddleEntryPasses", c::kSelection | c::kSingle | c::kNotFirst | c::kNotLast, {3}, ""},
        {"NoPictureFile", c::kPictureFile, {4}, "NPIC"},
        {"DifferentVersions", c::kSameVersion, {1}, "DIVE"},
        {"SameVersionNotTheLeftSide", c::kSameVersion | c::kLeftSide, {2}, "NLEF"},
        {"LeftSideOfTheNext", c::kSameVersion | c::kLeftSide, {5}, ""},
        {"TheLastHasNoNext", c::kSameVersion, {6}, "DIVE"},
        {"FirstFailingBitWins", c::kSelection | c::kSingle, {}, "NOSP"},
    };
    MakeStock(6);
    auto& s = yov::programState().Arrays.Stock;
    const char16_t* names[] = {u"", u"A~1", u"B~2", u"C~2", u"D", u"VANL~3", u"VAN~3"};
    for (int i = 1; i <= 6; ++i) s[i].Name = names[i];
    // This FileIndex on entry 4 is what makes the NoPictureFile case fail with NPIC.
    s[4].FileIndex = 32765;
    OpenedWindow& w = Open();
    for (const CheckCase& k : cases) {
        // The selection is rebuilt for every case, and SelLimits runs before CmdCheck, as it would
        // for a command.
        for (int i = 1; i <= 6; ++i) s[i].SelectMask = 0;
        for (int32_t i : k.selected) s[i].SelectMask = 1;
        int32_t count = 0;
        w.window->SelLimits(1, count);
        std::string raised;
        try {
            w.window->CmdCheck(k.word);
        } catch (const yov::ProgramError& e) {
            EXPECT_EQ(e.number(), 6009) << k.name;
            raised = utf8(e.description());
        }
        EXPECT_EQ(raised, k.key) << k.name;
        // CmdCheck marks a command as running whether it passes or throws; the reset lets the next
        // case start from 0.
        EXPECT_EQ(yov::serviceState().CommandRunning, 1) << k.name << ": the command has begun";
        yov::serviceState().CommandRunning = 0;
    }
    // With RunFlags set, kNotRunning makes the check throw.
    yov::programState().run.RunFlags = 1;
    EXPECT_THROW(w.window->CmdCheck(c::kNotRunning), yov::ProgramError) << "NRUN during a show";
}

TEST_F(StockWindowSlots, ACommandsEndRedrawsThroughTheCountdown) {
    MakeStock(40);
    OpenedWindow& a = Open();
    OpenedWindow& b = Open();
    a.window->CellCount = b.window->CellCount = 10;
    yov::ServiceState& s = yov::serviceState();
    // Zeroing the countdowns leaves only this command's effect visible.
    s.RefreshCountdown.fill(0);
    a.window->CmdBeg();
    // kRedrawOwn is added through AddStockFlags before CmdEnd(0); only slot 1 gets a countdown of
    // 2, and the pending update is used up back to 0.
    yov::AddStockFlags(yov::stock_update::kRedrawOwn);
    a.window->CmdEnd(0);
    EXPECT_EQ(s.RefreshCountdown[1], 2);
    EXPECT_EQ(s.RefreshCountdown[2], 0);
    EXPECT_EQ(s.CommandRunning, 0);
    EXPECT_EQ(yov::stockWindows().PendingStockUpdate, 0);

    s.RefreshCountdown.fill(0);
    b.window->CmdBeg();
    // kRedrawAll passed directly to CmdEnd sets both open slots to 2.
    b.window->CmdEnd(yov::stock_update::kRedrawAll);
    EXPECT_EQ(s.RefreshCountdown[1], 2);
    EXPECT_EQ(s.RefreshCountdown[2], 2);

    // With 0x80 the window redraws at once.
    const int paints = a.view->paints;
    // With kRedrawNow the window paints once at once, and slot 1 gets no countdown.
    a.window->CmdEnd(yov::stock_update::kRedrawOwn | yov::stock_update::kRedrawNow);
    EXPECT_EQ(a.view->paints, paints + 1);
    EXPECT_EQ(s.RefreshCountdown[1], 0);
}

// The service window's timer of deferred work rests while it has nothing to count: every
// redraw a stock window asks for through the countdown wakes it, or the window never redraws.
TEST_F(StockWindowSlots, EveryRedrawCountdownWakesTheServiceTimer) {
    // wakes is static so the lambda can reach it without a capture; it is reset for every run of
    // the test.
    static int wakes;
    wakes = 0;
    yov::UpperCalls calls;
    calls.wakeDeferredWork = [] { ++wakes; };
    // The scoped install puts the calls in place for this test only.
    const yov::ScopedInstall<yov::UpperCalls> use(calls);
    MakeStock(40);
    OpenedWindow& a = Open();
    EXPECT_GT(wakes, 0) << "the opening's countdown";
    a.window->CellCount = 10;
    int before = wakes;
    a.window->VScr_Change();
    EXPECT_GT(wakes, before) << "a scroll's redraw";
    before = wakes;
    a.window->CmdBeg();
    a.window->CmdEnd(yov::stock_update::kRedrawAll);
    EXPECT_GT(wakes, before) << "a command's end";
    EXPECT_EQ(yov::serviceState().RefreshCountdown[1], 2);
}

TEST_F(StockWindowSlots, ScrollRangesFollowTheStockAtACommandsEnd) {
    MakeStock(40);
    OpenedWindow& a = Open();
    a.window->CellCount = 10;
    a.window->Rfsh0();
    // With 40 entries and 10 cells the maximum is 31 (40 - 9), and the page is 9.
    EXPECT_EQ(a.window->VscrMax(), 31);
    EXPECT_TRUE(a.view->scrollEnabled);
    EXPECT_EQ(a.view->page, 9);
    a.window->SetVscrValue(30);
    a.window->Rfsh0();
    // Rfsh0 records slot 1's top in LastTop.
    EXPECT_EQ(yov::stockWindows().LastTop[1], 30);

    MakeStock(25);  // entries went away
    uint8_t bits = yov::stock_update::kScrollRanges;
    yov::UpdateStockScrolls(bits);
    // Shrinking the stock to 25 lowers the maximum to 16 (25 - 9), and the top of 30 is cut to 16.
    EXPECT_EQ(a.window->VscrMax(), 16);
    EXPECT_EQ(a.window->VscrValue(), 16);

    MakeStock(0);
    yov::serviceState().RefreshCountdown.fill(0);
    bits = yov::stock_update::kScrollRanges;
    yov::UpdateStockScrolls(bits);
    EXPECT_EQ(yov::serviceState().RefreshCountdown[1], 2) << "an empty stock only asks for a redraw";
    a.window->Rfsh0();
    // After a refresh on an empty stock, scrolling is off and the position is back at 1.
    EXPECT_FALSE(a.view->scrollEnabled);
    EXPECT_EQ(a.window->VscrValue(), 1);
}

TEST_F(StockWindowSlots, StartCmdFindsTheActiveEntrysCategory) {
    MakeStock(20);
    yov::ProgramState& st = yov::programState();
    st.Arrays.Categories.redim(4);
    st.Shared.CategoryCount = 3;
    st.Arrays.Categories[1].FirstEntry = 1;
    st.Arrays.Categories[2].FirstEntry = 8;
    st.Arrays.Categories[3].FirstEntry = 15;
    st.Arrays.Categories[4].FirstEntry = 21;  // the closing category
    OpenedWindow& w = Open();
    w.window->CellCount = 10;
    w.window->Rfsh0();
    w.window->SetVscrValue(5);
    w.window->ActiveCell = 3;
    w.window->StartCmd();
    // The active entry is the top plus the cell minus 1: 5 + 3 - 1 = 7; CategoryRow comes out as
    // the first category whose FirstEntry lies past that entry, 8, so it is 2.
    EXPECT_EQ(w.window->ActiveEntry, 7);
    EXPECT_EQ(w.window->CategoryRow, 2);
    w.window->ActiveCell = 10;
    w.window->SetVscrValue(11);
    w.window->StartCmd();
    // Here 11 + 10 - 1 = 20, and the first FirstEntry past it is the 21 of category 4.
    EXPECT_EQ(w.window->ActiveEntry, 20);
    EXPECT_EQ(w.window->CategoryRow, 4);
}

TEST_F(StockWindowSlots, ActivationIsTracked) {
    MakeStock(3);
    Open();
    OpenedWindow& b = Open();
    b.window->Form_Activate();
    EXPECT_EQ(yov::stockWindows().ActiveStockSlot, 2);
    EXPECT_EQ(yov::stockWindows().LastStockSlot, 2);
    // Deactivation clears ActiveStockSlot to 0, but LastStockSlot keeps the last window activated.
    b.window->Form_Deactivate();
    EXPECT_EQ(yov::stockWindows().ActiveStockSlot, 0);
    EXPECT_EQ(yov::stockWindows().LastStockSlot, 2);
}

}  // namespace
