// A scene whose layer fails every time the scene starts, run whole: the real program (Main
// with "/w", the script, the demo stock, the sections) in a copy of this test program, on a
// clock of the test's that the show's waits move on, so that a minute of the show passes in
// moments. The scene's background names a picture that is not there, or a range no show can
// compute with: each start of the scene logs it once with the script line, and the scene
// runs without it (its path's train), no restart of the show's loop in between.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>

#include "child_run.h"
#include "tests/program/engine_fake.h"
#include "tests/program/stepped_clock.h"
#include "program/core/state/program_state.h"
#include "program/core/startup/startup.h"
#include "program/show/frame_step.h"
#include "program/show_data/show_state.h"
#include "program/ui/program_wiring.h"

namespace {

constexpr int64_t kShowMs = 60000;

// The engine with no blit thread: nothing is pending and batches are dropped.
struct NoBatchEngine final : engine_test::EngineFake {
    LvResult CheckBlt(int32_t*) override { return 0; }
    LvResult WaitBlt(int32_t*) override { return 0; }
    LvResult BatchBlt(int32_t, const BlitOp*, LvHandle) override { return 0; }
};

// Run as a copy of this program by the test below; skipped in an ordinary run.
TEST(FailingSceneChild, DISABLED_RunsTheShowForAMinute) {
    if (!e2e_test::inChildRun()) GTEST_SKIP();
    yov::WireProgram();
    // The show's minute ends in a sleep as well as in a step.
    struct MinuteClock : program_test::SteppedClock {
        void sleep(int32_t wait) override {
            SteppedClock::sleep(wait);
            if (ms > 1000 + kShowMs) yov::programState().run.StopRequest = 1;
        }
    };
    static MinuteClock clock;
    clock.pumpsEvents = true;
    static int64_t& clockMs = clock.ms;
    // Each frame step of the main loop is 20 ms of the show.
    struct TimedMainLoopSteps : yov::FrameStepper {
        void step(int32_t site) override {
            if (site != yov::kFullStep) return;
            FrameStepper::step(site);
            clockMs += 20;
            if (clockMs > 1000 + kShowMs) yov::programState().run.StopRequest = 1;
        }
    } mainLoopSteps;
    const yov::ScopedFrameStepper installed{mainLoopSteps};
    // Batches are dropped: the run is about the show's log, not its frames.
    static NoBatchEngine engine;
    const yov::MainResult result = yov::Main(u"/w");
    std::printf("ended at %lld ms\n", static_cast<long long>(clockMs - 1000));
    std::fflush(stdout);
    e2e_test::endChildRun(result);
}

e2e_test::ChildRun runShow(const QTemporaryDir& home, const std::string& scene) {
    const std::string script = home.filePath("failing.ttt").toStdString();
    std::ofstream(script) << "$STOCK " YOV_DEMO_DATA "/demo.stk\n"
                          << scene << "\n"
                          << "$PATH Y=50;W=E;D=R\nM=SIMPLE;C=E40;V=8\n$ENDPATH\n$ENDSCENE\n";
    return e2e_test::runChild(home, "FailingSceneChild.DISABLED_RunsTheShowForAMinute", script,
                              YOV_DEMO_DATA "/demo.stk", 300000);
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Lowered, since a name may reach the log in another letter case than written.
std::string lowered(std::string text) {
    for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

TEST(FailingScene, ALayerThatFailsIsLoggedOnceAStartWithItsLineAndTheSceneRunsWithoutIt) {
    struct Case {
        const char* name;
        std::string scene;
        std::string message;
    };
    const Case cases[] = {
        {"a background picture that is not there", "$SCENE BG=(nothere.gif:0..100)", "Picture nothere.gif not found"},
        {"a background range no show can compute with", "$SCENE BG=(demo_land.gif:-2147483649..100)",
         "Number out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const e2e_test::ChildRun run = runShow(home, c.scene);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find("ended at "), std::string::npos) << run.out << run.err;
        EXPECT_EQ(count(run.log, "MainLoop"), 0u) << run.log;
        // The scene's path runs one train: the scene starts again when it has gone, a few
        // times a minute, and each start logs the layer once.
        const size_t starts = count(run.log, c.message);
        EXPECT_GE(starts, 3u) << run.log;
        EXPECT_LE(starts, 21u) << run.log;
        EXPECT_EQ(count(lowered(run.log), "failing.ttt line 2"), starts) << "every entry names the scene's line";
        EXPECT_LT(run.log.size(), 8000u);
    }
}

}  // namespace
