// The service window: deferred actions on its first timer, countdowns on its second, the
// unloading of windows, the closing of picture libraries, and the shutdown in its order.
#include <QCloseEvent>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "program/core/windows/form_members.h"
#include "program/core/state/program_state.h"
#include "program/core/startup/service_window.h"
#include "program/core/startup/terminate_signal.h"
#include "program/core/state/show_parts.h"
#include "program/core/windows/window_dispatch.h"
#include "program/core/windows/window_placement.h"
#include "program/core/state/upper_calls.h"
#include "program/core/state/window_parts.h"
#include "program/core/pictures/canvas_buffers.h"
#include "recording_engine.h"
#include "startup_fixture.h"
#include "upper_calls_recorder.h"

namespace {

using core_test::utf8;

// Lets WindowDouble, which has no link to the fixture, log its closing into the running test's
// trace; while it is null, closes are not logged.
std::vector<std::string>* g_trace = nullptr;

// A window double that notes its closing and leaves its slot, or refuses to close.
class WindowDouble : public QWidget {
public:
    // A negative slot leaves WindowTable alone, for windows kept outside the table.
    WindowDouble(std::string name, int slot, bool refuses = false)
        : name_(std::move(name)), slot_(slot), refuses_(refuses) {
        if (slot_ >= 0) yov::programState().WindowTable[static_cast<size_t>(slot_)] = {this, -1};
    }

protected:
    // A refusing double ignores the event, so its close() returns false and it stays open; any
    // other double logs the close and frees its slot.
    void closeEvent(QCloseEvent* e) override {
        if (refuses_) {
            e->ignore();
            return;
        }
        if (g_trace) g_trace->push_back("close " + name_);
        // The slot is cleared only if it still holds this window, so a later window put in the
        // same slot is not lost.
        if (slot_ >= 0 && yov::programState().WindowTable[static_cast<size_t>(slot_)].window == this)
            yov::programState().WindowTable[static_cast<size_t>(slot_)] = {};
    }

private:
    std::string name_;
    int slot_;
    bool refuses_;
};

class ServiceWindow : public startup_test::StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        // The trace is hooked up before the settings parts are installed, so a settings dialog
        // opened by any test is logged.
        g_trace = &trace_;
        settingsParts_.emplace(*this);
    }
    void TearDown() override {
        // The startup state is reset while the settings parts and trace are still in place; the
        // trace pointer is cleared only afterwards.
        startup_test::resetStartupState();
        settingsParts_.reset();
        g_trace = nullptr;
        StartupTest::TearDown();
    }
    // Windows made here are deleted by the unloading, or else by QObject ownership at the end.
    QWidget* own(QWidget* w) {
        // Qt::Window keeps it a top-level window, while owner_ deletes it at the end if nothing
        // else has.
        w->setParent(&owner_, Qt::Window);
        return w;
    }
    // The tests see a timer started through one call as active through the next, so each call
    // reaches the same window.
    yov::HFrm& service() { return yov::LoadServiceWindow(); }

    // The settings dialog the deferred restart opens: a window double in its slot.
    class SettingsParts : public yov::WindowParts {
    public:
        explicit SettingsParts(ServiceWindow& test) : test_(test), use_(*this) {}
        void showSettings() override {
            test_.trace_.push_back("settings");
            // The new double sits in the settings slot, which is what SettingsDialogOpen then
            // reports.
            test_.own(new WindowDouble("settings", yov::kSettingsSlot))->show();
        }

    private:
        ServiceWindow& test_;
        yov::ScopedInstall<yov::WindowParts> use_;
    };

    std::vector<std::string> trace_;
    // trace_ is declared before engine_, so it exists when the engine is built on it; engine calls
    // and window closes go into one ordered trace.
    engine_test::RecordingEngine engine_{trace_};
    // Declared after engine_, so its child windows are destroyed before the recording engine.
    QWidget owner_;
    std::optional<SettingsParts> settingsParts_;
};

TEST_F(ServiceWindow, ActionFourClosesTheSettingsAndTheEngineThenActionOneRestartsBoth) {
    own(new WindowDouble("settings", yov::kSettingsSlot));
    yov::serviceState().EngineStarted = true;
    yov::programState().settings.ColTrans = 2;
    // Action 4 is carried out on the next Timer1 tick, not at once, and posting it starts the
    // timer.
    yov::PostDeferredAction(4);
    EXPECT_TRUE(service().Timer1.isActive());

    service().Timer1_Timer();
    // Action 4 closes the settings before calling CloseDLL, then sets action 1 and keeps the timer
    // running.
    EXPECT_EQ(trace_, (std::vector<std::string>{"close settings", "CloseDLL"}));
    EXPECT_EQ(yov::serviceState().DeferredAction, 1);
    EXPECT_TRUE(service().Timer1.isActive()) << "the next tick does action 1";

    trace_.clear();
    service().Timer1_Timer();
    // Action 1 starts the engine, sends the colour method from ColTrans (2 here) and reopens the
    // settings; with nothing left the timer stops and no exit is asked for.
    EXPECT_EQ(trace_, (std::vector<std::string>{"InitDLL", "SetXColMethod 2 64,64,64", "settings"}));
    EXPECT_EQ(yov::serviceState().DeferredAction, 0);
    EXPECT_FALSE(service().Timer1.isActive());
    EXPECT_TRUE(yov::SettingsDialogOpen());
    EXPECT_TRUE(exitCodes_.empty());
}

TEST_F(ServiceWindow, ClosingTheLastStockWindowEndsTheProgram) {
    own(new WindowDouble("stock", 1));
    int16_t ignored = 0;
    // Unloading the only stock window posts the shutdown for the next Timer1 tick, which exits
    // with 0.
    yov::UnloadWindow(ignored, 1);
    EXPECT_EQ(trace_, std::vector<std::string>{"close stock"});
    EXPECT_TRUE(service().Timer1.isActive());
    service().Timer1_Timer();
    EXPECT_EQ(exitCodes_, std::vector<int32_t>{0});
}

TEST_F(ServiceWindow, ClosingAStockWindowWhileTheSettingsAreOpenKeepsTheProgram) {
    own(new WindowDouble("settings", yov::kSettingsSlot));
    own(new WindowDouble("stock", 2));
    int16_t ignored = 0;
    // An open settings window keeps the program running after its last stock window closes.
    yov::UnloadWindow(ignored, 2);
    EXPECT_FALSE(service().Timer1.isActive());
    EXPECT_TRUE(yov::SettingsDialogOpen());
}

TEST_F(ServiceWindow, ClosingOneOfTwoStockWindowsKeepsTheProgram) {
    own(new WindowDouble("stock 1", 1));
    own(new WindowDouble("stock 2", 2));
    int16_t ignored = 0;
    yov::UnloadWindow(ignored, 1);
    EXPECT_FALSE(service().Timer1.isActive());
}

TEST_F(ServiceWindow, UnloadingAllDuringAShowOnlyAsksTheShowToStop) {
    own(new WindowDouble("stock", 1));
    yov::programState().run.RunFlags = 0x01;
    // Mode 0 while RunFlags has 0x01 only sets StopRequest and closes nothing; mode 2 closes at
    // once.
    yov::UnloadAllWindows(0);
    EXPECT_EQ(yov::programState().run.StopRequest, 1);
    EXPECT_TRUE(trace_.empty());
    yov::UnloadAllWindows(2);
    EXPECT_EQ(trace_, std::vector<std::string>{"close stock"}) << "mode 2 does not wait for the show";
}

TEST_F(ServiceWindow, UnloadingAllStopsAtAWindowThatRefuses) {
    own(new WindowDouble("settings", yov::kSettingsSlot));
    own(new WindowDouble("stock 1", 1));
    own(new WindowDouble("stock 2", 2, /*refuses=*/true));
    own(new WindowDouble("stock 3", 3));
    // Unloading stops at the refusing window, so only stock 1 closes and stock 3 and the settings
    // stay open.
    yov::UnloadAllWindows(0);
    EXPECT_EQ(trace_, std::vector<std::string>{"close stock 1"});
    EXPECT_TRUE(yov::SettingsDialogOpen());
}

TEST_F(ServiceWindow, UnloadingAllWithModeOneKeepsTheSettings) {
    own(new WindowDouble("settings", yov::kSettingsSlot));
    own(new WindowDouble("stock", 4));
    // Mode 1 leaves the settings window open, and a later mode 0 closes it.
    yov::UnloadAllWindows(1);
    EXPECT_EQ(trace_, std::vector<std::string>{"close stock"});
    yov::UnloadAllWindows(0);
    EXPECT_EQ(trace_, (std::vector<std::string>{"close stock", "close settings"}));
}

TEST_F(ServiceWindow, ARefreshCountdownOfThreeRedrawsOnceOnTheThirdTick) {
    QWidget* stock = own(new WindowDouble("stock", 2));
    int redraws = 0;
    yov::SetFormMembers(stock, {{}, [&redraws] { ++redraws; }});
    yov::ServiceState& s = yov::serviceState();
    s.HighestStockSlot = 2;
    s.RefreshCountdown[2] = 3;
    // While CommandRunning is set, ticks do not count down, so five ticks leave the countdown at
    // 3.
    s.CommandRunning = 1;
    for (int i = 0; i < 5; ++i) service().Timer2_Timer();
    EXPECT_EQ(redraws, 0) << "not while a stock-window command runs";
    s.CommandRunning = 0;
    service().Timer2_Timer();
    service().Timer2_Timer();
    EXPECT_EQ(redraws, 0);
    // The third counting tick brings 3 to 0 and redraws once; later ticks find 0 and do nothing.
    service().Timer2_Timer();
    EXPECT_EQ(redraws, 1);
    for (int i = 0; i < 5; ++i) service().Timer2_Timer();
    EXPECT_EQ(redraws, 1);
}

TEST_F(ServiceWindow, TheTipCountdownHidesTheTipOnce) {
    program_test::UpperCallsRecorder above;
    yov::serviceState().TipCountdown = 2;
    // Starting at 2, the tip is hidden when the count runs out and not again on the later ticks.
    for (int i = 0; i < 4; ++i) service().Timer2_Timer();
    EXPECT_EQ(above.tipsHidden, 1);
}

// The timer of deferred work stops while it has none, so that an idle program (a paused show,
// an open dialog) is not woken a hundred times a second for it; work asked for wakes it.
TEST_F(ServiceWindow, TheTimerOfDeferredWorkRunsWhileItHasSome) {
    yov::UpperCalls calls;
    const yov::ScopedInstall<yov::UpperCalls> use(calls);
    yov::WireServiceWindow();
    yov::HFrm& w = service();
    // With nothing to count, a tick stops Timer2.
    w.Timer2_Timer();
    EXPECT_FALSE(w.Timer2.isActive()) << "nothing to count";

    QWidget* stock = own(new WindowDouble("stock", 2));
    // DeferFormMove places the window and starts Timer2, so the move is repeated if something
    // moves the window back.
    yov::DeferFormMove(40, 30, 200, 100, stock, 2);
    EXPECT_TRUE(w.Timer2.isActive()) << "a move to repeat";
    stock->move(0, 0);  // moved back, as a window manager may
    for (int i = 0; i < 4 && w.Timer2.isActive(); ++i) w.Timer2_Timer();
    EXPECT_EQ(stock->pos(), QPoint(40, 30)) << "the move repeated";
    EXPECT_FALSE(w.Timer2.isActive()) << "and the timer stopped once it was";

    yov::ServiceState& s = yov::serviceState();
    s.HighestStockSlot = 2;
    // SetRefreshCountdown also starts Timer2.
    yov::SetRefreshCountdown(2, 2);
    EXPECT_TRUE(w.Timer2.isActive()) << "a stock window to redraw";
    s.CommandRunning = 1;
    w.Timer2_Timer();
    // A held countdown keeps the timer running; after two free ticks the count of 2 is spent and
    // the timer stops.
    EXPECT_TRUE(w.Timer2.isActive()) << "a redraw waits for the command, the timer with it";
    s.CommandRunning = 0;
    w.Timer2_Timer();
    w.Timer2_Timer();
    EXPECT_FALSE(w.Timer2.isActive());
}

TEST_F(ServiceWindow, ClosingItFromTheWindowSystemIsRefused) {
    // close() returning false shows the close event was refused, and the window stays loaded.
    EXPECT_FALSE(service().close());
    EXPECT_NE(yov::serviceWindowIfLoaded(), nullptr);
}

TEST_F(ServiceWindow, NoDeferredActionRunsWhileAShowRuns) {
    yov::programState().run.RunFlags = 0x01;
    // The deferred shutdown waits while a show runs (RunFlags 0x01) and runs on the first tick
    // after the show ends.
    yov::PostDeferredAction(0);
    service().Timer1_Timer();
    EXPECT_TRUE(exitCodes_.empty());
    yov::programState().run.RunFlags = 0;
    service().Timer1_Timer();
    EXPECT_EQ(exitCodes_, std::vector<int32_t>{0});
}

TEST_F(ServiceWindow, ATerminationRequestStopsTheShowAndThenShutsDown) {
    yov::programState().run.RunFlags = 0x01;
    // The request sets StopRequest and defers the shutdown, which then waits for the show like any
    // other.
    yov::OnTerminateRequest();
    EXPECT_EQ(yov::programState().run.StopRequest, 1);
    service().Timer1_Timer();
    EXPECT_TRUE(exitCodes_.empty());
    yov::programState().run.RunFlags = 0;
    service().Timer1_Timer();
    EXPECT_EQ(exitCodes_, std::vector<int32_t>{0});
}

TEST_F(ServiceWindow, TheShutdownClosesEverythingInItsOrder) {
    yov::ProgramState& st = yov::programState();
    st.Shared.StockFileCount = 3;
    st.Arrays.StockFiles.redim(3);
    // Kind 6 with a handle is closed and zeroed (entry 1); Kind 5 keeps its handle (entry 2);
    // entry 3 is Kind 6 with handle 0 and is not closed.
    st.Arrays.StockFiles[1].Kind = 6;
    st.Arrays.StockFiles[1].LibHandle = 11;
    st.Arrays.StockFiles[2].Kind = 5;
    st.Arrays.StockFiles[2].LibHandle = 12;
    st.Arrays.StockFiles[3].Kind = 6;
    yov::serviceState().EngineStarted = true;
    yov::ProgramState& ms = yov::programState();
    // Holding these named mutexes lets the test check after the shutdown that they can be taken
    // again.
    ms.instance.InstanceMutex = holdMutex("RolvaneScreensaver");
    ms.instance.SlotMutex = holdMutex("RolvaneScr0");
    service();
    // Slot -1 keeps this window out of the table.
    own(new WindowDouble("first", -1))->show();
    own(new WindowDouble("settings", yov::kSettingsSlot))->show();
    own(new WindowDouble("never shown", 5));
    own(new WindowDouble("last", 42))->show();

    yov::PostDeferredAction(0);
    // The trace shows the order: picture cache, 32-bit libraries, CloseDLL, then the shown windows
    // from the newest back (last, settings, first) and the hidden one after them; the service
    // window is unloaded and the exit code is 0.
    service().Timer1_Timer();
    EXPECT_EQ(trace_, (std::vector<std::string>{"CloseCache", "CloseLib32 11", "CloseDLL", "close last",
                                                "close settings", "close first", "close never shown"}));
    EXPECT_EQ(st.Arrays.StockFiles[1].LibHandle, 0);
    EXPECT_EQ(st.Arrays.StockFiles[2].LibHandle, 12) << "only 32-bit picture libraries are closed";
    EXPECT_EQ(yov::serviceWindowIfLoaded(), nullptr);
    EXPECT_TRUE(holdMutex("RolvaneScreensaver").Owned());
    EXPECT_TRUE(holdMutex("RolvaneScr0").Owned());
    EXPECT_EQ(exitCodes_, std::vector<int32_t>{0});
}

TEST_F(ServiceWindow, AShutdownBeforeTheEngineStartedLeavesItAlone) {
    // With EngineStarted false the shutdown makes no engine calls, not even CloseCache; 7 shuts
    // down just as 0 does.
    yov::PostDeferredAction(7);
    service().Timer1_Timer();
    EXPECT_TRUE(trace_.empty());
    EXPECT_EQ(exitCodes_, std::vector<int32_t>{0}) << "any other code shuts down";
}

TEST_F(ServiceWindow, ResettingTheLibraryTablesClearsTheLoadState) {
    yov::ProgramState& st = yov::programState();
    st.Shared.StockCount = 2;
    st.Arrays.Stock.redim(2);
    for (int i = 1; i <= 2; ++i) {
        StockEntry& e = st.Arrays.Stock[i];
        e.PictureRef = 100 + i;
        e.PicField16 = e.Width = e.PicField20 = e.Height = 7;
    }
    st.Shared.StockFileCount = 1;
    st.Arrays.StockFiles.redim(1);
    st.Arrays.StockFiles[1].LibHandle = 3;
    st.Arrays.StockFiles[1].LoadState = 4;
    // Every stock entry's picture fields and every file's handle and load state go to 0; the cache
    // is closed once, but no library is closed through CloseLib32.
    yov::ResetLibraryTables();
    for (int i = 1; i <= 2; ++i) {
        const StockEntry& e = st.Arrays.Stock[i];
        EXPECT_EQ(e.PictureRef, 0);
        EXPECT_EQ(e.PicField16 | e.Width | e.PicField20 | e.Height, 0);
    }
    EXPECT_EQ(st.Arrays.StockFiles[1].LibHandle, 0);
    EXPECT_EQ(st.Arrays.StockFiles[1].LoadState, 0);
    EXPECT_EQ(trace_, std::vector<std::string>{"CloseCache"});
}

TEST_F(ServiceWindow, VersionLine) {
    // The label is the text under key "VERX", followed by YOV_VERSION and the Dll version in
    // brackets.
    core_test::defaultTexts()[u"VERX"] = u"Version";
    const std::string program = YOV_VERSION;
    EXPECT_EQ(utf8(yov::GetVersionText()), "Version: " + program + " (Dll: 4.3.8F)");
    struct Show : yov::ShowParts {
        std::u16string scriptVersionText() override { return u"Winter 2"; }
    } show;
    // With a scene version, the bracket names the scene before the Dll, and a second space comes
    // before the bracket.
    yov::ScopedInstall<yov::ShowParts> use(show);
    EXPECT_EQ(utf8(yov::GetVersionText()), "Version: " + program + "  (Scene: Winter 2, Dll: 4.3.8F)")
        << "the program's version first, the scene's named as such";
}

TEST_F(ServiceWindow, FreeSurfaceDeletesTheSurface) {
    // FreeSurface returns 0 and deletes the surface named by its first argument; the second
    // argument does not appear in the call.
    EXPECT_EQ(yov::FreeSurface(17, 12345), 0);
    EXPECT_EQ(trace_, std::vector<std::string>{"DeleteSurface 17"});
}

}  // namespace
