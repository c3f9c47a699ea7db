// The demo scene run whole for 3,000 frames of exactly 20 ms with a seeded random sequence:
// the checksums of every 100th frame are pinned, so the run repeats exactly on every run and
// build type. The run is the real program (Main with "/w", the script, the stock, the
// sections, train starts, movement modes, motion, animations and painting) in a copy of this
// test program; only the clock, the steps and the last copy onto the window are the test's:
// each presented frame is blitted at once onto the show's DC and moves the clock on by 20 ms,
// and only the main loop's steps run (steps from inside long work come as often as the
// loader thread's timing makes them).
//
// A changed checksum means the show changed. Look at the frames first (written to the build
// folder as demo_golden_N.png) and pin new values only on purpose, with the reason in the
// commit.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "child_run.h"
#include "tests/program/frame_step_stand_ins.h"
#include "tests/program/immediate_blit_engine.h"
#include "tests/program/stepped_clock.h"
#include "core_fixture.h"
#include "platform/raster.h"
#include "program/core/binding/engine_binding.h"
#include "program/core/state/program_state.h"
#include "program/core/startup/startup.h"
#include "program/show_data/display_state.h"
#include "program/show/frame_step.h"
#include "program/show_data/show_state.h"
#include "program/trains/picture_file.h"
#include "program/ui/program_wiring.h"

namespace {

constexpr int kFrames = 3000;
constexpr int kEvery = 100;

uint64_t checksum(int32_t dc, int width, int height) {
    uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) h = (h ^ plat::GetPixel(plat::HDC::FromValue(dc), x, y)) * 1099511628211ull;
    }
    return h;
}

// Run as a copy of this program by the test below; skipped in an ordinary run.
TEST(DemoGoldenChild, DISABLED_RunsTheDemo) {
    if (!e2e_test::inChildRun()) GTEST_SKIP();
    yov::WireProgram();
    static program_test::SteppedClock clock;
    clock.pumpsEvents = true;
    static int64_t& clockMs = clock.ms;
    static int frames = 0;
    program_test::MainLoopStepsOnly mainLoopSteps;
    static engine_test::ImmediateBlitEngine engine;
    engine.onBatch = [](int32_t, const BlitOp*, LvHandle batchDc) {
        const int32_t dc = static_cast<int32_t>(batchDc);
        clockMs += 20;
        ++frames;
        const yov::DisplayState& d = yov::displayState();
        if (frames % kEvery == 0) {
            std::printf("frame %d %016" PRIx64 "\n", frames, checksum(dc, d.SceneWidth, d.SceneHeight));
            if (frames % 1000 == 0) {
                yov::SaveDcAsPng(dc, d.SceneWidth, d.SceneHeight,
                                 std::string(YOV_BIN_DIR) + "/../demo_golden_" + std::to_string(frames) + ".png");
            }
            std::fflush(stdout);
        }
        if (frames >= kFrames) yov::programState().run.StopRequest = 1;
    };
    const yov::MainResult result = yov::Main(u"/w");
    std::printf("ended after %d frames\n", frames);
    std::fflush(stdout);
    e2e_test::endChildRun(result);
}

struct DemoRun : e2e_test::ChildRun {
    std::vector<std::string> sums;
};

DemoRun runDemo(const QTemporaryDir& home) {
    // The demo with a fixed seed: its script included by one that says "RANDOMIZE".
    const std::string script = home.filePath("golden.ttt").toStdString();
    std::ofstream(script) << "$RANDOMIZE 7\n$INCLUDE " YOV_DEMO_DATA "/demo.ttt\n";
    DemoRun run{
        e2e_test::runChild(home, "DemoGoldenChild.DISABLED_RunsTheDemo", script, YOV_DEMO_DATA "/demo.stk", 600000),
        {}};
    size_t at = 0;
    while ((at = run.out.find("frame ", at)) != std::string::npos) {
        const size_t end = run.out.find('\n', at);
        const std::string line = run.out.substr(at, end - at);
        run.sums.push_back(line.substr(line.rfind(' ') + 1));
        at = end;
    }
    return run;
}

TEST(DemoGolden, ThreeThousandFramesOfTheDemoRepeatExactly) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const DemoRun run = runDemo(home);
    ASSERT_EQ(run.sums.size(), static_cast<size_t>(kFrames / kEvery)) << run.out << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.log, "") << "no error-log line";
    std::string all;
    for (const std::string& s : run.sums) all += "\"" + s + "\", ";
    const std::vector<std::string> pinned = {
        "0619a606180cbab2", "4426d49c36e86f18", "07d0bc0e2ca358a2", "9ff42218ea81730e", "85c2c7ea30a150e0",
        "da52b55671d5850c", "fa5fc9ef4031765b", "fa5fc9ef4031765b", "ea1da602caee322d", "cc41d03ac4b82f55",
        "ea4382c3d79a9ead", "8db584315c7cb70d", "bd85f644ad9392f1", "65dcc137ce7ad937", "1ebadb463df6d3dd",
        "94b8849a385f6453", "b83c6744f6c27f03", "beb2b55d6dcf7a2b", "011aa3fbd6c34c31", "0ffd021c1d7e4131",
        "bdcccd2d4ca8da6d", "db0b0d922e2494c0", "c25cabcbefa2fac2", "9c118873337e9f4b", "19ac25468eae2285",
        "45dca3a6e902c9e1", "b0e8c908e19c44de", "3d8156525449b0ad", "31127c26c5672bd4", "42e708af52f1b9e8"};
    EXPECT_EQ(run.sums, pinned) << all;
}

}  // namespace
