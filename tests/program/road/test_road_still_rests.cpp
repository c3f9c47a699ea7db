// A show whose frames would change nothing sleeps through those steps instead of waking for
// each (RestWhileStill), on a clock that lets it, as the program's own does: the pause
// between two runs keeps its scene time though most of its steps are slept, and a slow train
// keeps its speed though the steps between its pixels are slept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "program/trains/train_picture.h"
#include "program/trains/train_records.h"
#include "script_show_fixture.h"

namespace {

// The first member picture of the line's train that shows in its line, or null.
const yov::TrainPicture* ShownPicture() {
    for (int32_t t : road::TrainsWithPictures()) {
        const yov::TrainRec& r = yov::trains().at(t);
        if ((r.Flags & yov::train_flag::kMoving) == 0) continue;
        for (int m = 1; m <= r.MemberCount; ++m) {
            const yov::TrainPicture& p = yov::trainPictures()[r.Members[static_cast<size_t>(m)]];
            if (p.PaintedX[0] != yov::kNeverPainted && p.X < r.Width && p.X + p.Width > 0) return &p;
        }
    }
    return nullptr;
}

TEST(RoadStillRests, ThePauseBetweenRunsKeepsItsTimeWithMostOfItsStepsSlept) {
    const road::Scratch scratch;
    // Two railcars in turn on one path: 3 s of restart delay after each run.
    road::WriteFile("rests.ttt", road::DemoHead(3) +
                                     "$SCENE\n$PATH Y=300;SEQ=F;NL\nM=SIMPLE;V=80;D=R;C=RAILCAR\n"
                                     "M=SIMPLE;V=80;D=R;C=RAILCAR\n$ENDPATH\n$ENDSCENE\n");
    road::RunOptions options;
    options.restsWhenStill = true;
    struct Pause {
        int64_t ms;
        int frames;
    };
    std::vector<Pause> pauses;
    int lastFrame = 0;
    int64_t lastMs = 0;
    const road::Run run = road::RunScript(
        "rests.ttt", 1000,
        [&](const road::Frame& f) {
            if (ShownPicture() == nullptr) return;
            if (lastFrame != 0 && f.number > lastFrame + 1)
                pauses.push_back({f.clockMs - lastMs, f.number - lastFrame - 1});
            lastFrame = f.number;
            lastMs = f.clockMs;
        },
        options);
    EXPECT_EQ(run.log, "");
    ASSERT_GE(pauses.size(), 2u) << "the lines run in turn";
    for (size_t i = 0; i < pauses.size(); ++i) {
        SCOPED_TRACE("after run " + std::to_string(i + 1));
        // 3 s of scene ticks, as without the rests (tests/program/road/test_road_restart_pause.cpp).
        EXPECT_GE(pauses[i].ms, 2900);
        EXPECT_LE(pauses[i].ms, 5000);
        // Stepped, the pause took a frame each 20 ms; slept, the steps up to each tick are
        // slept through (those the scene tick takes to be worked off remain).
        EXPECT_LT(pauses[i].frames * 20 * 3, pauses[i].ms * 2) << pauses[i].frames << " frames";
    }
}

TEST(RoadStillRests, ASlowTrainKeepsItsSpeedWithTheStepsBetweenItsPixelsSlept) {
    const road::Scratch scratch;
    road::WriteFile(
        "creep.ttt",
        road::DemoHead(3) + "$SCENE\n$PATH Y=300;SEQ=F;NL\nM=SIMPLE;V=1;D=R;C=E40,COACH_A\n$ENDPATH\n$ENDSCENE\n");
    road::RunOptions options;
    options.restsWhenStill = true;
    options.batchesAtTimerTicks = true;
    std::vector<std::pair<int64_t, int32_t>> places;  // clock ms, x, at each frame it moved
    int64_t firstMs = -1, lastMs = 0;
    int moving = 0;
    std::vector<int64_t> frameMs;  // each frame the train is on
    const road::Run run = road::RunScript(
        "creep.ttt", 600,
        [&](const road::Frame& f) {
            const yov::TrainPicture* p = ShownPicture();
            if (p == nullptr) return;
            if (firstMs < 0) firstMs = f.clockMs;
            lastMs = f.clockMs;
            ++moving;
            frameMs.push_back(f.clockMs);
            if (places.empty() || places.back().second != p->X) places.push_back({f.clockMs, p->X});
        },
        options);
    EXPECT_EQ(run.log, "");
    ASSERT_GT(places.size(), 40u) << "the train moved";
    // Fewer frames than 20 ms steps would have taken.
    EXPECT_LT(moving * 20 * 3, (lastMs - firstMs) * 2) << moving << " frames over " << lastMs - firstMs << " ms";
    // Once at speed (the second half), its place follows the clock on a straight line: a
    // sleep counted as motion time, no step lost or counted twice.
    const auto half = places.begin() + static_cast<std::ptrdiff_t>(places.size() / 2);
    const auto& [t0, x0] = *half;
    const auto& [t1, x1] = places.back();
    const double speed = static_cast<double>(x1 - x0) / static_cast<double>(t1 - t0);
    ASSERT_NE(speed, 0.0);
    double worst = 0;
    for (auto it = half; it != places.end(); ++it) {
        worst = std::max(worst,
                         std::abs(static_cast<double>(it->second - x0) - speed * static_cast<double>(it->first - t0)));
    }
    EXPECT_LE(worst, 2.0) << "pixels off the straight line at " << speed * 1000 << " px/s";
    // A pixel at a time: no rest runs past the train's next pixel.
    int jump = 0;
    for (auto it = half + 1; it != places.end(); ++it) jump = std::max(jump, std::abs(it->second - (it - 1)->second));
    EXPECT_EQ(jump, 1);
    // A pixel a frame: each rest ends on the train's next pixel, not a step short of it, which
    // a step at the timer's pace then made up (half as many frames again).
    const auto frames = std::count_if(frameMs.begin(), frameMs.end(), [t = half->first](int64_t ms) { return ms > t; });
    const auto pixels = places.end() - half - 1;
    EXPECT_LE(frames * 20, pixels * 21) << frames << " frames for " << pixels << " pixels";
}

// The step after a rest runs at once, its wait for the timer slept: counted into the mean
// step, a slow train's long run of rests brought the mean down to a fraction of the timer's
// pace, and the fast train after it was granted that fraction a step and ran slow. On a path
// (with labels and leftwards too), in a section with its way and in a section's line.
struct AfterSlowCase {
    const char* name;
    const char* head;     // the block up to its lines
    const char* tail;     // and after them
    const char* lineEnd;  // what each line ends with: direction, label
};

class RoadAfterSlow : public ::testing::TestWithParam<AfterSlowCase> {};

TEST_P(RoadAfterSlow, AFastTrainKeepsItsSpeedAfterASlowOneRestedAtEveryPixel) {
    const road::Scratch scratch;
    const AfterSlowCase& c = GetParam();
    road::WriteFile("after.ttt", road::DemoHead(3) + c.head + "M=SIMPLE;V=40;C=RAILCAR" + c.lineEnd + "\n" +
                                     "M=SIMPLE;V=1;C=E40" + c.lineEnd + "\nM=SIMPLE;V=40;C=RAILCAR" + c.lineEnd + "\n" +
                                     c.tail);
    road::RunOptions options;
    options.restsWhenStill = true;
    options.batchesAtTimerTicks = true;
    struct Crossing {
        int64_t firstMs = -1, lastMs = 0;
        int32_t firstX = 0, lastX = 0;
        double speed() const {
            return std::abs(static_cast<double>(lastX - firstX) / static_cast<double>(lastMs - firstMs));
        }
    };
    std::vector<Crossing> fast;  // each run of the railcar
    bool inFastRun = false;
    int slowFrames = 0;
    const road::Run run = road::RunScript(
        "after.ttt", 2500,
        [&](const road::Frame& f) {
            const yov::TrainPicture* p = ShownPicture();
            const bool isFast = p != nullptr && std::abs(p->Speed) > 10;
            if (p != nullptr && !isFast) ++slowFrames;
            if (!isFast) {
                inFastRun = false;
                return;
            }
            if (!inFastRun) fast.push_back({f.clockMs, 0, p->X, p->X});
            inFastRun = true;
            fast.back().lastMs = f.clockMs;
            fast.back().lastX = p->X;
        },
        options);
    EXPECT_EQ(run.log, "");
    ASSERT_GT(slowFrames, 300) << "the slow train crept between the two";
    ASSERT_GE(fast.size(), 2u) << "the railcar ran before and after the slow train";
    ASSERT_GT(fast[0].lastMs - fast[0].firstMs, 400);
    ASSERT_GT(fast[1].lastMs - fast[1].firstMs, 400);
    EXPECT_NEAR(fast[1].speed(), fast[0].speed(), fast[0].speed() * 0.05)
        << "px/s before " << fast[0].speed() * 1000 << ", after " << fast[1].speed() * 1000;
}

INSTANTIATE_TEST_SUITE_P(
    Road, RoadAfterSlow,
    ::testing::Values(AfterSlowCase{"Path", "$SCENE\n$PATH Y=300;SEQ=F;NL\n", "$ENDPATH\n$ENDSCENE\n", ";D=R"},
                      AfterSlowCase{"PathLabelledLeftwards", "$SCENE\n$PATH Y=300;SEQ=F;NL\n", "$ENDPATH\n$ENDSCENE\n",
                                    ";D=L;TX=Local"},
                      AfterSlowCase{"SectionWithAWay", "$SECTION Y=100;DY=80;AB=10;VH=60;BL=10;SEQ=F;NL;W=AT\n",
                                    "$ENDSECTION\n", ";D=R;TX=Local"},
                      AfterSlowCase{"SectionLine", "$SECTION Y=100;N=1;AB=10;VH=60;BL=10\n$LINE NL;SEQ=F;W=AT\n",
                                    "$ENDLINE\n$ENDSECTION\n", ";D=L"}),
    [](const auto& info) { return std::string(info.param.name); });

// The scene's tick runs in passes of a step after the step's own; a pass that painted nothing
// left its presentation to the steps after it, and those could not rest: a slow train's
// frames were four in ten the same as the frame before. In every drawing method, with the
// train's label on the line, on a path and in a section's line with its way.
struct TickCase {
    const char* name;
    const char16_t* drawAlg;
    const char* block;  // the script's block of the slow train
};

class RoadTickPasses : public ::testing::TestWithParam<TickCase> {};

TEST_P(RoadTickPasses, PresentNothingTheyDidNotChange) {
    const road::Scratch scratch;
    road::WriteFile("ticks.ttt", road::DemoHead(3) + GetParam().block + "\n");
    road::RunOptions options;
    options.restsWhenStill = true;
    options.commandLine = u"/f";
    options.settings = {{u"DrawAlgF", GetParam().drawAlg}};
    int moves = 0, still = 0;
    int32_t lastX = 0;
    bool seen = false;
    const road::Run run = road::RunScript(
        "ticks.ttt", 300,
        [&](const road::Frame&) {
            const yov::TrainPicture* p = ShownPicture();
            if (p == nullptr) return;
            if (seen) ++(p->X == lastX ? still : moves);
            seen = true;
            lastX = p->X;
        },
        options);
    EXPECT_EQ(run.log, "");
    ASSERT_GT(moves, 150) << "the train moved";
    EXPECT_LT(still * 20, moves) << still << " frames the same as the one before, " << moves << " that moved";
}

INSTANTIATE_TEST_SUITE_P(
    Road, RoadTickPasses,
    ::testing::Values(
        TickCase{"Gdi", u"0", "$SCENE\n$PATH Y=300;SEQ=F;NL\nM=SIMPLE;V=1;D=L;C=E40,COACH_A\n$ENDPATH\n$ENDSCENE"},
        TickCase{"GdiLabelRight", u"1",
                 "$SCENE\n$PATH Y=300;SEQ=F;NL\nM=SIMPLE;V=1;D=R;TX=Slow;C=RAILCAR\n$ENDPATH\n$ENDSCENE"},
        TickCase{"OneSurface", u"2",
                 "$SCENE\n$PATH Y=300;SEQ=F;NL\nM=SIMPLE;V=1;D=L;TX=Slow;C=E40,COACH_A\n$ENDPATH\n$ENDSCENE"},
        TickCase{"DoubleBuffered", u"3",
                 "$SCENE\n$PATH Y=300;SEQ=F;NL\nM=SIMPLE;V=1;D=R;C=RAILCAR,RAILCAR\n$ENDPATH\n$ENDSCENE"},
        TickCase{"TripleBuffered", u"4",
                 "$SCENE\n$PATH Y=300;SEQ=F;NL\nM=SIMPLE;V=1;D=L;TX=Slow;C=DIESEL,WAGON_BOX\n$ENDPATH\n$ENDSCENE"},
        TickCase{"SectionWithAWay", u"2",
                 "$SECTION Y=100;DY=80;AB=10;VH=60;BL=10;SEQ=F;NL;W=AT\nM=SIMPLE;V=1;D=R;TX=Slow;C=E40\n$ENDSECTION"},
        TickCase{"SectionLine", u"0",
                 "$SECTION Y=100;N=1;AB=10;VH=60;BL=10\n$LINE NL;SEQ=F;W=AT\nM=SIMPLE;V=1;D=L;C=RAILCAR\n$ENDLINE\n"
                 "$ENDSECTION"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
