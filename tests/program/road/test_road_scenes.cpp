// A scene's paths as their authors write them: each path runs its own lines and ends on its
// own, and a path that has ended leaves the scene's other paths, their layers and their
// trains on the screen; the scene ends when its last path has. A picture a path's layer
// names that is not there is logged once with the line that names it, and the scene runs
// without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "program/trains/train_picture.h"
#include "program/trains/train_records.h"
#include "script_show_fixture.h"

namespace {

constexpr uint32_t kBlue = 0xFF0000;  // 0x00BBGGRR

// The line of a train record and whether its first member is on the screen.
bool onScreen(int32_t train) {
    const yov::TrainRec& r = yov::trains().at(train);
    return r.MemberCount > 0 && yov::trainPictures()[r.Members[1]].PaintedX[0] != yov::kNeverPainted;
}

// Column x of the line, clear of every member of the train.
bool clearOf(int32_t train, int32_t x) {
    const yov::TrainRec& r = yov::trains().at(train);
    for (int m = 1; m <= r.MemberCount; ++m) {
        const yov::TrainPicture& p = yov::trainPictures()[r.Members[static_cast<size_t>(m)]];
        if (p.X <= x + 2 && p.X + p.Width >= x - 2) return false;
    }
    return true;
}

TEST(RoadScenes, APathThatEndsLeavesTheOtherPathsOfItsSceneOnTheScreen) {
    const road::Scratch scratch;
    const std::string blue = road::PictureName(road::WriteSolidBmp("blue.bmp", 50, 20, kBlue));
    // The upper path runs one train and ends; the lower one runs on over a blue strip.
    road::WriteFile("paths.ttt", road::DemoHead(5) +
                                     "$SCENE\n"
                                     "$PATH Y=250;D=R\nM=SIMPLE;C=RAILCAR;V=40;TX=once\n$ENDPATH\n"
                                     "$PATH Y=60;D=L;NL;BG=(" +
                                     blue +
                                     ":0..@-0)\nM=SIMPLE;C=E40;V=12\n$ENDPATH\n"
                                     "$ENDSCENE\n");
    int upperGone = 0;  // the frame from which the upper path has no train any more
    bool upperSeen = false;
    int lowerTrains = 0, lowerHidden = 0, stripShown = 0, stripGone = 0, lastLower = 0;
    std::vector<std::string> faults;
    const road::Run run = road::RunScript("paths.ttt", 2500, [&](const road::Frame& f) {
        bool upper = false;
        for (int32_t t : road::TrainsWithPictures()) {
            const std::string line = road::LineText(t);
            if (line.find("RAILCAR") != std::string::npos) {
                upper = true;
                upperSeen = upperSeen || onScreen(t);
                continue;
            }
            if (!onScreen(t)) continue;
            const yov::TrainRec& r = yov::trains().at(t);
            const yov::TrainPicture& p = yov::trainPictures()[r.Members[1]];
            const int32_t middle = p.X + p.Width / 2;
            if (middle < 10 || middle > r.Width - 10) continue;
            lastLower = f.number;
            if (upperGone == 0) continue;
            ++lowerTrains;
            // The train stands in front of the strip; the strip shows beside it.
            if (f.Pixel(r.OriginX + middle, r.OriginY - 10) == kBlue) ++lowerHidden;
            const int32_t beside = middle < r.Width / 2 ? r.Width - 5 : 5;
            if (clearOf(t, beside)) ++(f.Pixel(r.OriginX + beside, r.OriginY - 10) == kBlue ? stripShown : stripGone);
        }
        if (upperSeen && !upper && upperGone == 0) upperGone = f.number;
    });
    EXPECT_EQ(run.log, "");
    ASSERT_GT(upperGone, 0) << "the upper path ran its train and ended";
    EXPECT_GT(lowerTrains, 0) << "the lower path's trains run on";
    EXPECT_EQ(lowerHidden, 0) << "and are drawn";
    EXPECT_GT(stripShown, 0);
    EXPECT_EQ(stripGone, 0) << "over their path's background";
    EXPECT_GE(lastLower, 2500 - 1000) << "to the end of the show";
}

TEST(RoadScenes, ASceneEndsWithItsLastPathAndStartsAgain) {
    const road::Scratch scratch;
    // The upper path runs one train, the lower one two; then the scene ends and its section
    // starts it again.
    road::WriteFile("again.ttt", road::DemoHead(5) +
                                     "$SCENE\n"
                                     "$PATH Y=250;D=R\nM=SIMPLE;C=RAILCAR;V=40\n$ENDPATH\n"
                                     "$PATH Y=60;D=L;SEQ=F\nM=SIMPLE;C=E40;V=20;TX=first\n"
                                     "M=SIMPLE;C=DIESEL;V=20;TX=second\n$ENDPATH\n"
                                     "$ENDSCENE\n");
    std::string seen;  // each run as it first shows: R railcar, 1 and 2 the lower path's
    std::vector<int32_t> before;
    const road::Run run = road::RunScript("again.ttt", 3000, [&](const road::Frame&) {
        std::vector<int32_t> now;
        for (int32_t t : road::TrainsWithPictures()) {
            if (!onScreen(t)) continue;
            const int32_t picture = yov::trains().at(t).Members[1];
            now.push_back(picture);
            if (std::find(before.begin(), before.end(), picture) != before.end()) continue;
            const std::string line = road::LineText(t);
            seen += line.find("RAILCAR") != std::string::npos ? "R"
                    : line.find("first") != std::string::npos ? "1"
                                                              : "2";
        }
        before = now;
    });
    EXPECT_EQ(run.log, "");
    // Each scene runs all three; the next one starts only when the last of them has gone.
    ASSERT_GE(seen.size(), 6u) << seen;
    for (size_t scene = 0; scene + 3 <= seen.size(); scene += 3) {
        std::string runs = seen.substr(scene, 3);
        std::sort(runs.begin(), runs.end());
        EXPECT_EQ(runs, "12R") << "scene " << scene / 3 + 1 << " of " << seen;
    }
}

// Where a layer names a picture that is not there: the scene's header, a path's header, a
// path's line. %X% stands for the missing picture's element.
struct MissingCase {
    const char* name;
    const char* script;
    int line;  // of the script, which the entry names
};
void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }

const MissingCase kMissingCases[] = {
    {"PathHeaderForeground", "$SCENE\n$PATH Y=60;D=R;NL;FG=(%X%)\nM=SIMPLE;C=E40;V=20\n$ENDPATH\n$ENDSCENE\n", 4},
    {"PathHeaderBackground", "$SCENE\n$PATH Y=60;D=R;NL;BG=(%X%)\nM=SIMPLE;C=E40;V=20\n$ENDPATH\n$ENDSCENE\n", 4},
    {"PathLineForeground", "$SCENE\n$PATH Y=60;D=R;NL\nM=SIMPLE;C=E40;V=20;FG=(%X%)\n$ENDPATH\n$ENDSCENE\n", 5},
    {"PathLineBackground", "$SCENE\n$PATH Y=60;D=R;NL\nM=SIMPLE;C=E40;V=20;BG=(%X%)\n$ENDPATH\n$ENDSCENE\n", 5},
    {"SceneForeground", "$SCENE FG=(%X%)\n$PATH Y=60;D=R;NL\nM=SIMPLE;C=E40;V=20\n$ENDPATH\n$ENDSCENE\n", 3},
    {"SceneBackground", "$SCENE BG=(%X%)\n$PATH Y=60;D=R;NL\nM=SIMPLE;C=E40;V=20\n$ENDPATH\n$ENDSCENE\n", 3},
};

class RoadMissingLayerPicture : public ::testing::TestWithParam<MissingCase> {};

TEST_P(RoadMissingLayerPicture, IsLoggedOnceWithItsLineAndTheSceneRunsWithoutIt) {
    const road::Scratch scratch;
    const MissingCase& c = GetParam();
    std::string script = c.script;
    const std::string missing = road::PictureName(road::Folder() + "nosuchmast.gif") + ":50";
    script.replace(script.find("%X%"), 3, missing);
    road::WriteFile("missing.ttt", road::DemoHead(5) + script);
    int runs = 0, last = 0;
    bool before = false;
    const road::Run run = road::RunScript("missing.ttt", 2000, [&](const road::Frame& f) {
        bool now = false;
        for (int32_t t : road::TrainsWithPictures()) now = now || onScreen(t);
        if (now && !before) ++runs;
        if (now) last = f.number;
        before = now;
    });
    EXPECT_EQ(road::CountLogLines(run.log, "nosuchmast"), 1) << run.log;
    EXPECT_EQ(road::CountLogLines(run.log, "missing.ttt line " + std::to_string(c.line)), 1) << run.log;
    EXPECT_EQ(road::CountLogLines(run.log, "MainLoop"), 0) << run.log;
    EXPECT_GE(runs, 3) << "the path's trains keep coming";
    EXPECT_GE(last, 2000 - 500) << "to the end of the show";
}

INSTANTIATE_TEST_SUITE_P(Road, RoadMissingLayerPicture, ::testing::ValuesIn(kMissingCases),
                         [](const ::testing::TestParamInfo<MissingCase>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// A scene runs its paths only: a train line written straight into a scene, and a scene inside
// a scene, are left out and named once with their lines, and the scene's paths run. As an
// error ("Not $P under $C") they reached the main loop, and the scene never ran.
TEST(RoadScenes, ItemsOfASceneThatAreNoPathsAreLeftOutByLineAndThePathsRun) {
    const road::Scratch scratch;
    const std::string file =
        road::WriteFile("scene.ttt", road::DemoHead(5) +
                                         "$SCENE\n"
                                         "M=SIMPLE;C=RAILCAR;V=20\n"
                                         "$PATH Y=60;D=R;NL\nM=SIMPLE;C=E40;V=20\n$ENDPATH\n"
                                         "$SCENE\n$PATH Y=200;D=L\nM=SIMPLE;C=DIESEL;V=20\n$ENDPATH\n"
                                         "$ENDSCENE\n"
                                         "$ENDSCENE\n");
    int e40 = 0;
    const road::Run run = road::RunScript("scene.ttt", 400, [&](const road::Frame&) {
        for (int32_t t : road::TrainsWithPictures())
            if (road::LineText(t).find("E40") != std::string::npos) ++e40;
    });
    EXPECT_EQ(
        road::CountLogLines(run.log, "A scene runs its paths only: the train line in " + file + " line 4 is left out"),
        1)
        << run.log;
    EXPECT_EQ(road::CountLogLines(run.log, "A scene runs its paths only: the block in " + file + " line 8 is left out"),
              1)
        << run.log;
    EXPECT_EQ(road::CountLogLines(run.log, "Not $P"), 0) << run.log;
    EXPECT_GT(e40, 0) << "the scene's path runs its trains";
}

}  // namespace
