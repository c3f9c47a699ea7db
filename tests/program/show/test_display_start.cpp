// Display start and stop over a recording show window and the real engine: drawing method,
// DirectDraw start and its fallback, the frame and its brushes, what a re-creation repeats,
// priorities an ordinary user may not raise.
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "core_fixture.h"
#include "platform/priority.h"
#include "platform/registry.h"
#include "program/core/binding/engine_binding.h"
#include "program/core/startup/engine_events.h"
#include "program/core/settings/settings.h"
#include "program/core/state/program_state.h"
#include "program/core/pictures/canvas.h"
#include "program/show/display_start.h"
#include "program/show_data/display_state.h"
#include "stepped_clock.h"
#include "program/trains/show_queues.h"
#include "program/show_data/show_state.h"
#include "program/show/show_window_calls.h"
#include "program/trains/timed_events.h"
#include "program/trains/train_records.h"
#include "program/show_data/show_view.h"
#include "recording_engine.h"

namespace {

// Counters and flags the recording view fills in as the display start calls it; each test reads
// them to see how often the cursor was hidden, the window cleared, the font asked for, and so on.
struct ViewLog {
    int made = 0;
    int placed = 0;
    bool maximized = false;
    int cleared = 0;
    int hides = 0;
    int shows = 0;
    int fonts = 0;
    int closed = 0;
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
};

// A show view that puts nothing on a real screen: its screen DC is a memory DC holding a 32-bit
// bitmap of the given size, its inner size is that same fixed size, and every call the display
// start makes is counted in the shared ViewLog.
class RecordingView : public yov::ShowView {
public:
    // The bitmap is selected into the memory DC so drawing on screenDc has a target; first_ keeps
    // the bitmap the DC came with so the destructor can put it back before deleting ours.
    RecordingView(ViewLog& log, int32_t width, int32_t height) : log_(log), width_(width), height_(height) {
        dc_ = plat::CreateCompatibleDC({});
        bitmap_ = plat::CreateBitmap(width, height, 1, 32, nullptr);
        first_ = plat::SelectObject(dc_, bitmap_);
    }
    // The DC's own bitmap is selected again first, so the bitmap is no longer selected in any DC
    // when it is deleted.
    ~RecordingView() override {
        plat::SelectObject(dc_, first_);
        plat::DeleteObject(bitmap_);
        plat::DeleteDC(dc_);
    }
    // The object's own address serves as a window handle that is never 0; NoWindow below overrides
    // this with 0 to make the DirectDraw start fail.
    LvWindow handle() const override { return reinterpret_cast<LvWindow>(this); }
    plat::HDC screenDc() const override { return dc_; }
    void setBackgroundColour(uint32_t) override {}
    void placeOverScreen(bool maximized, int32_t, int32_t) override {
        ++log_.placed;
        log_.maximized = maximized;
    }
    void clearAndShow() override { ++log_.cleared; }
    void innerSize(int32_t& w, int32_t& h) const override {
        w = width_;
        h = height_;
    }
    void setFrameSize(int32_t w, int32_t h) override {
        log_.frameWidth = w;
        log_.frameHeight = h;
    }
    bool hideCursor() override {
        ++log_.hides;
        return true;
    }
    void showCursor() override { ++log_.shows; }
    // Always 11, which ReCreationKeepsFontCursorAndListsOfTheFirst expects as the show's font
    // height; the counter shows whether a re-creation asks again.
    int32_t showFontHeight() override {
        ++log_.fonts;
        return 11;
    }
    void closeFromProgram() override { ++log_.closed; }

private:
    ViewLog& log_;
    int32_t width_;
    int32_t height_;
    plat::HDC dc_;
    plat::HBITMAP bitmap_;
    plat::HBITMAP first_;
};

// While it lives, the calling thread lacks the right to raise priorities, as an ordinary user's
// does: a test run as root drops it from the thread's effective capabilities and then takes
// it back.
class WithoutPriorityRaise {
public:
    // Does nothing when the capabilities cannot be read or CAP_SYS_NICE is not effective, as for
    // an ordinary user. Otherwise it clears that bit, and dropped_ records whether capset took the
    // change, so only a real drop is undone.
    WithoutPriorityRaise() {
        if (!get() || (data_[0].effective & kSysNice) == 0) return;
        data_[0].effective &= ~kSysNice;
        dropped_ = set();
    }
    // Sets the bit back in the same data read in the constructor and writes it again; the other
    // capabilities are left as they were read.
    ~WithoutPriorityRaise() {
        if (!dropped_) return;
        data_[0].effective |= kSysNice;
        set();
    }
    WithoutPriorityRaise(const WithoutPriorityRaise&) = delete;
    WithoutPriorityRaise& operator=(const WithoutPriorityRaise&) = delete;

private:
    // CAP_SYS_NICE lies in the first 32-bit word of the capability sets, so only data_[0] is
    // changed.
    static constexpr uint32_t kSysNice = 1u << CAP_SYS_NICE;
    bool get() {
        // Pid 0 in the header names the calling thread, so only this thread loses the right.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capget, &header, data_) == 0;
    }
    bool set() {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capset, &header, data_) == 0;
    }
    // Version 3 of the capability interface uses two data words (64 capabilities), so capget and
    // capset each need room for two.
    __user_cap_data_struct data_[2]{};
    bool dropped_ = false;
};

class DisplayStartTest : public core_test::CoreTest {
protected:
    // The machine's screen is set to 640 x 480 before the engine starts; the windowed tests then
    // show that the scene takes the view's 320 x 200 instead. makeView_ gives the 320 x 200
    // recording view by default, and the previous window calls are kept so TearDown can put them
    // back.
    void SetUp() override {
        CoreTest::SetUp();
        // "*" lets every call through to the library while it is recorded, so the real engine does
        // the work.
        engine_.passOn = {"*"};
        yov::ProgramState& st = yov::programState();
        st.machine.ScreenWidthPx = 640;
        st.machine.ScreenHeightPx = 480;
        ASSERT_EQ(yov::InitEngineOnProgramArrays(nullptr, nullptr), 0);
        windows.makeView_ = [this] { return std::make_unique<RecordingView>(log, 320, 200); };
        savedWindows_ = yov::InstallShowWindowCalls(&windows);
    }
    // The window calls are put back first; the composition DC, run queue, show lists and engine
    // library are then torn down so the next test starts from none of them.
    void TearDown() override {
        yov::InstallShowWindowCalls(savedWindows_);
        yov::DeleteCompositionDC();
        yov::ResetRunQueue();
        yov::ResetShowLists();
        yov::lv::CloseDLL();
        CoreTest::TearDown();
    }

    // The three settings the display start reads are set just before StartDisplay. As the tests
    // use it, mode 0 is a windowed show and mode 1 a full-screen one.
    void start(uint8_t mode, uint8_t useDirectDraw, uint8_t flipCount) {
        yov::programState().run.ShowMode = mode;
        yov::showState().UseDirectDraw = useDirectDraw;
        yov::showState().FlipCount = flipCount;
        yov::StartDisplay();
    }

    // The engine's error log in the test folder, read whole; failing tests print it to show why
    // DirectDraw did not start.
    std::string errorLog() const {
        std::ifstream in(folder() + "/Rolvane.err");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    ViewLog log;
    engine_test::RecordingEngine engine_;  // every call reaches the library
    // The GDI composition buffer the line painters compose in.
    static bool compositionMade() { return static_cast<bool>(yov::showState().CompositionDC.dc); }
    // The scene's root section, due first after a creation.
    static const yov::TimedEvent& dueRoot() { return yov::runQueue().at(yov::showState().Lists.DueHead); }

    // The show window the display start asks for, recorded.
    struct Windows final : yov::ShowWindowCalls {
        // Tests may replace this before start() to hand the display start a different view.
        std::function<std::unique_ptr<yov::ShowView>()> makeView_;
        std::unique_ptr<yov::ShowView> makeView(uint8_t) override { return makeView_(); }
        void takeCursorPosition() override {}
        void settingsShowTab() override {}
        void showDisplayRequest() override {}
        void askPassword() override {}
        void describePicture(int32_t) override {}
    } windows;

private:
    yov::ShowWindowCalls* savedWindows_ = nullptr;
    program_test::SteppedClock clock_;  // the events of the display start are not taken
};

// Even with DirectDraw asked for (1), a windowed show stays in GDI drawing (BatchMode 0). Its
// scene has the view's inner size, not the 640 x 480 screen, and RunFlags bit 0x20 is set only
// while the surfaces exist.
TEST_F(DisplayStartTest, WindowedShowNeverUsesDirectDraw) {
    start(0, 1, 0);
    EXPECT_EQ(yov::programState().run.BatchMode, 0);
    EXPECT_EQ(yov::displayState().DrawBits, 0x02 | 0x20 | 0x80);
    yov::CreateDisplaySurfaces();
    EXPECT_EQ(yov::displayState().SceneWidth, 320);
    EXPECT_EQ(yov::displayState().SceneHeight, 200);
    ASSERT_NE(yov::showState().Lists.DueHead, 0) << "the scene starts anew";
    EXPECT_EQ(dueRoot().Kind, yov::event_kind::kRoot);
    EXPECT_EQ(dueRoot().Height, 200);
    EXPECT_EQ(log.cleared, 1);
    EXPECT_EQ(log.hides, 0);  // the cursor stays in a window
    EXPECT_TRUE(compositionMade());
    EXPECT_EQ(yov::displayState().Frame.frame.compositionDc, yov::showState().CompositionDC.dc.Value());
    EXPECT_NE(yov::programState().run.RunFlags & 0x20, 0);
    yov::ReleaseDisplaySurfaces();
    EXPECT_EQ(yov::programState().run.RunFlags & 0x20, 0);
    EXPECT_FALSE(compositionMade());
    yov::StopDisplay();
    EXPECT_EQ(log.closed, 1);
}

// Compared with the windowed default (0x02 | 0x20 | 0x80), GDI drawing of whole trains gives 0x0D
// | 0x20 | 0x80. The three menu items are switched in exactly this order.
TEST_F(DisplayStartTest, DrawBitsFollowTheDrawingMethod) {
    yov::showState().DrawWholeTrains = 1;
    start(0, 0, 0);
    EXPECT_EQ(yov::displayState().DrawBits, 0x0D | 0x20 | 0x80) << "whole trains are composed (0x04)";
    EXPECT_EQ(engine_.callsOf("EnableMenu"),
              (std::vector<std::string>{"EnableMenu 5264 0", "EnableMenu 4229 1", "EnableMenu 4504 1"}));
    yov::StopDisplay();
}

// A full-screen show with DirectDraw reaches BatchMode 1; if it does not, the error log is
// printed. BatchMode returns to 0 at StopDisplay, and the cursor hidden at creation is shown again
// once.
TEST_F(DisplayStartTest, FullScreenDirectDrawShow) {
    start(1, 1, 0);
    ASSERT_EQ(yov::programState().run.BatchMode, 1) << errorLog();
    EXPECT_EQ(yov::displayState().DrawBits, 0x40 | 0x02 | 0x08 | 0x10);
    EXPECT_TRUE(log.maximized);
    yov::CreateDisplaySurfaces();
    EXPECT_NE(yov::displayState().BackSurface, 0u);
    EXPECT_FALSE(compositionMade()) << "the composition buffer is GDI drawing's";
    EXPECT_EQ(log.hides, 1);
    // Presenting by rectangles: batch list 1 is not needed under DirectDraw.
    EXPECT_EQ(yov::displayState().Frame.batchLists[0].capacity(), 100);
    EXPECT_EQ(yov::displayState().Frame.batchLists[1].capacity(), 0);
    yov::ReleaseDisplaySurfaces();
    EXPECT_EQ(yov::displayState().BackSurface, 0u);
    yov::StopDisplay();
    EXPECT_EQ(yov::programState().run.BatchMode, 0);
    EXPECT_EQ(log.shows, 1);
}

// handle() returns 0, so InitDDraw fails and its error is logged. With two flip pages the GDI
// fallback must still make the composition list and both batch lists of capacity 100, unlike the
// DirectDraw case where list 1 stays empty.
TEST_F(DisplayStartTest, FailedDirectDrawWithPageFlippingStillHasItsBlitLists) {
    windows.makeView_ = [this]() -> std::unique_ptr<yov::ShowView> {
        struct NoWindow final : RecordingView {
            using RecordingView::RecordingView;
            LvWindow handle() const override { return 0; }  // InitDDraw refuses window 0
        };
        return std::make_unique<NoWindow>(log, 320, 200);
    };
    start(1, 1, 2);
    EXPECT_EQ(yov::programState().run.BatchMode, 0);
    EXPECT_NE(errorLog().find("InitDDraw error:&H"), std::string::npos);
    yov::CreateDisplaySurfaces();
    const yov::Compositor& f = yov::displayState().Frame;
    EXPECT_TRUE(f.compositionList.made);
    EXPECT_EQ(f.batchLists[0].capacity(), 100);
    EXPECT_EQ(f.batchLists[1].capacity(), 100);
    yov::ReleaseDisplaySurfaces();
    yov::StopDisplay();
}

// With two monitors and GDI drawing, a full-screen show is placed without maximizing. MonitorCount
// is set back to 1 at the end because it is program state shared with later tests.
TEST_F(DisplayStartTest, SeveralMonitorsWithGdiPlaceTheWindowWithoutMaximizing) {
    yov::programState().machine.MonitorCount = 2;
    start(1, 0, 0);
    EXPECT_FALSE(log.maximized);
    yov::StopDisplay();
    yov::programState().machine.MonitorCount = 1;
}

// A re-creation after ReleaseDisplaySurfaces asks for the font height and hides the cursor no more
// than the first creation did, and clearing RecreateRequest shows the scene was reset.
TEST_F(DisplayStartTest, ReCreationKeepsFontCursorAndListsOfTheFirst) {
    start(1, 0, 0);
    yov::CreateDisplaySurfaces();
    yov::ReleaseDisplaySurfaces();
    yov::showState().RecreateRequest = 1;
    yov::CreateDisplaySurfaces();
    EXPECT_EQ(log.fonts, 1);
    EXPECT_EQ(log.hides, 1);
    EXPECT_EQ(yov::showState().RecreateRequest, 0) << "the scene was reset again";
    EXPECT_EQ(yov::displayState().ShowFontHeight, 11);
    yov::ReleaseDisplaySurfaces();
    yov::StopDisplay();
}

// While the surfaces exist, the background brush is the one selected in the scene DC. After
// StopDisplay, DeleteObject on the saved handle fails because the brush was already deleted.
TEST_F(DisplayStartTest, BackgroundBrushLivesInTheWorkDcOnlyWhileItExists) {
    start(0, 0, 0);
    yov::DisplayState& d = yov::displayState();
    yov::CreateDisplaySurfaces();
    EXPECT_EQ(plat::GetCurrentBrush(d.SceneDC), d.BackBrush);
    yov::ReleaseDisplaySurfaces();
    const plat::HBRUSH brush = d.BackBrush;
    yov::StopDisplay();
    // The brush was free to delete: it is gone, not left selected in a dead DC.
    EXPECT_FALSE(plat::DeleteObject(brush));
}

// A stored canvas width or display mode no picture or screen can have takes its default, and
// the log says which setting held what: 0x7fffffff as the canvas width ended the show silently.
TEST_F(DisplayStartTest, SettingsBeyondAnyScreenTakeTheirDefaultsAndAreSaid) {
    // 0x7FFFFFFF as the canvas width and 70000 as the mode width are replaced by 2400 and 1024,
    // and the log names each setting and the value it held. DDA 0 keeps the stored mode in use
    // rather than the desktop's.
    yov::SaveRegNumber(u"LCMX", 0x7FFFFFFF);
    yov::SaveRegNumber(u"DDX", 70000);
    yov::SaveRegNumber(u"DDA", 0);
    start(1, 1, 0);
    EXPECT_EQ(yov::canvasSlot(0).width, 2400);
    EXPECT_EQ(yov::displayState().ModeRequest.Width, 1024);
    const std::string log = errorLog();
    EXPECT_NE(log.find("Setting \"LCMX\""), std::string::npos) << log;
    EXPECT_NE(log.find("2147483647"), std::string::npos) << log;
    EXPECT_NE(log.find("Setting \"DDX\""), std::string::npos) << log;
    yov::StopDisplay();
}

// A canvas width or display mode stored as something else than a number was read as 0: the
// canvas of 0 pixels, a mode of no width. Each takes its default and is said with what it holds.
TEST_F(DisplayStartTest, SettingsThatHoldNoNumberTakeTheirDefaultsAndAreSaid) {
    // The registry values are written raw, so they hold no number: a two-byte binary, the text
    // "wide", an empty text, and a value of type 7 (shown as hex(7) in the log). Each falls back
    // to 2400, 1024, 768 or 0.
    plat::Registry& reg = plat::Registry::current();
    ASSERT_EQ(reg.setValue("Software\\Vantrel\\Yov", "LCMX", plat::RegValue::binary(std::vector<uint8_t>{0x60, 9})),
              plat::RegStatus::Ok);
    yov::SaveRegString(u"DDX", u"wide");
    yov::SaveRegString(u"DDY", u"");
    ASSERT_EQ(reg.setValue("Software\\Vantrel\\Yov", "DDF", plat::RegValue{7, {'6', '0', 0, 0}}), plat::RegStatus::Ok);
    yov::SaveRegNumber(u"DDA", 0);
    start(1, 1, 0);
    EXPECT_EQ(yov::canvasSlot(0).width, 2400);
    EXPECT_EQ(yov::displayState().ModeRequest.Width, 1024);
    EXPECT_EQ(yov::displayState().ModeRequest.Height, 768);
    EXPECT_EQ(yov::displayState().ModeRequest.Refresh, 0);
    const std::string log = errorLog();
    // Each expected fragment is checked on its own and printed with the whole log, so a failure
    // shows which wording is missing.
    for (const char* said : {"\"LCMX\" of Software\\Vantrel\\Yov in ", ": hex:60,09 is no number, 2400 used", "\"DDX\"",
                             "\"wide\" is no number, 1024 used", "\"DDY\"", "\"\" is no number, 768 used", "\"DDF\"",
                             "hex(7):36,30,00,00 is no number, 0 used"}) {
        EXPECT_NE(log.find(said), std::string::npos) << said << "\n" << log;
    }
    yov::StopDisplay();
}

// With DDA 1 the mode request copies the 640 x 480 screen from SetUp, with refresh 0.
TEST_F(DisplayStartTest, KeepingTheDesktopModeAsksForTheScreen) {
    yov::SaveRegNumber(u"DDA", 1);
    start(1, 1, 0);
    const yov::DisplayModeRequest& m = yov::displayState().ModeRequest;
    EXPECT_EQ(m.Width, 640);
    EXPECT_EQ(m.Height, 480);
    EXPECT_EQ(m.Refresh, 0);
    yov::StopDisplay();
}

// The capability drop comes first. Then the test tries to raise its own thread to 12: if that
// works, this user may raise priorities and nothing can be refused, so the priority is set back to
// normal and the test is skipped.
TEST_F(DisplayStartTest, APriorityRaiseRefusedToAnOrdinaryUserIsNoErrorToLog) {
    const WithoutPriorityRaise ordinaryUser;
    constexpr int kShowThreadPriority = 12;  // what a show asks for its thread
    if (plat::SetCurrentThreadPriority(kShowThreadPriority)) {
        plat::SetCurrentThreadPriority(plat::kThreadPriorityNormal);
        GTEST_SKIP() << "this user may raise priorities: nothing is refused";
    }
    // HighPriority is saved and restored around the show because the program state outlives the
    // test. The empty error log shows that the refused raise was not logged.
    const uint8_t high = yov::programState().settings.HighPriority;
    yov::programState().settings.HighPriority = 1;
    start(1, 0, 0);
    yov::CreateDisplaySurfaces();
    yov::ReleaseDisplaySurfaces();
    yov::StopDisplay();
    yov::programState().settings.HighPriority = high;
    EXPECT_EQ(errorLog(), "");
}

// Each code is shown as its 32-bit two's-complement hex followed by its low 16 bits in decimal.
// For example, -13004 is &HFFFFCD34, and 0xCD34 is 52532; likewise 0x887600A0 ends in 0x00A0,
// which is 160.
TEST(DisplayLogLines, AreWordedExactly) {
    EXPECT_EQ(yov::InitDDrawErrorLine(-13004), u"InitDDraw error:&HFFFFCD34: 52532");
    EXPECT_EQ(yov::SetDisplayModeErrorLine(-13005), u"SetDisplayMode error: -13005 &HFFFFCD33: 52531");
    EXPECT_EQ(yov::DDLastErrorLine(static_cast<int32_t>(0x887600A0u)), u"  DDLastError=&H887600A0  (160)");
}

}  // namespace
