// Frames of a crowded scene pinned by checksum, in every full-screen drawing method: trains
// meeting on one track and passing on the tracks beside it, labels, a train opening its doors,
// a foreground in front of the trains and a temporary background behind them, over the demo's
// landscape. Where pieces overlap, the frame compositor draws each pixel from the topmost piece
// that shows there; the checksums pin what the window shows, so a change in how the pieces are
// drawn that changes a single pixel fails here. RoadMovingTrain counts the rectangles, each a
// composition and a put, that a moving train's frames take.
//
// The one surface's frames are the GDI methods' (a flipped chain's are those of a few frames
// earlier: its pages are cleared one a frame at the start).
//
// A changed checksum means the show changed. Look at the frames first (written to the build
// folder as busy_frames_METHOD_N.png) and pin new values only on purpose, with the reason in
// the commit.
//
// With YOV_BUSY_SHOTS naming a folder, RoadBusyShots runs data/demo/busy.ttt full screen at
// 1920 x 1080 with the surfaces and writes a frame there every 1,000 frames, for comparing
// builds picture by picture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "program/show_data/display_state.h"
#include "program/ui/show_windows.h"
#include "script_show_fixture.h"

namespace {

struct Method {
    const char* name;
    const char16_t* drawAlg;
    // frame number: checksum of what the window shows after it
    std::map<int, uint64_t> pinned;
};
void PrintTo(const Method& m, std::ostream* os) { *os << m.name; }

class RoadBusyFrames : public ::testing::TestWithParam<Method> {};

constexpr int kFrames = 600;
constexpr int kEvery = 100;

yov::ShowWindowBase* ShowWindow() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* show = dynamic_cast<yov::ShowWindowBase*>(w);
        if (show != nullptr && show->isVisible()) return show;
    }
    return nullptr;
}

// What the show window shows: the presenter's frame, whatever drawing method filled it.
QImage Shown() {
    yov::ShowWindowBase* window = ShowWindow();
    return window != nullptr ? window->presenter().snapshot() : QImage();
}

uint64_t Checksum(const QImage& image) {
    uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) h = (h ^ (row[x] & 0x00FFFFFFu)) * 1099511628211ull;
    }
    return h;
}

std::string Crowd() {
    const std::string mast = road::PictureName(std::string(YOV_SCENE_DATA) + "/fg_mast.gif");
    const std::string people = road::PictureName(std::string(YOV_SCENE_DATA) + "/passengers.gif");
    return road::DemoHead(11) +
           "$BACKGROUND #A6CAEA\n"
           "%DEF(DOORS=OPEN,W,5,CLOSE,W,1)\n"
           "$SCENE BG=(demo_land.gif:0..100;demo_station.gif:*50,176)\n"
           "$PATH Y=140;W=E;D=L;SEQ=F;NL;FG=(" +
           mast +
           ":0..100)\n"
           "M=STOP;C=RAILCAR;TB=PU;P=45;V=9;TX=Local train;T=%DOORS\n"
           "$ENDPATH\n"
           "$PATH Y=140;W=E;D=R;SEQ=F;NL\n"
           "M=SIMPLE;C=E40,COACH_A,COACH_B;V=9;TX=Regional\n"
           "$ENDPATH\n"
           "$PATH Y=150;W=E;D=L;SEQ=F;NL;TG=(" +
           people +
           ":40,20)\n"
           "M=SIMPLE;C=DIESEL,WAGON_BOX,WAGON_TANK;V=12;TX=Freight\n"
           "$ENDPATH\n"
           "$PATH Y=60;W=E;D=R;SEQ=F;NL\n"
           "M=SIMPLE;C=RAILCAR,RAILCAR;V=14\n"
           "$ENDPATH\n"
           "$PATH Y=60;W=E;D=L;SEQ=F;NL\n"
           "M=SIMPLE;C=E40,WAGON_TANK,WAGON_BOX;V=10;TX=Goods\n"
           "$ENDPATH\n"
           "$PATH Y=70;W=E;D=R;SEQ=F;NL\n"
           "M=SIMPLE;C=DIESEL,COACH_A2;V=16\n"
           "$ENDPATH\n"
           "$ENDSCENE\n";
}

TEST_P(RoadBusyFrames, AreWhatTheyWere) {
    const road::Scratch scratch;
    road::WriteFile("crowd.ttt", Crowd());
    road::RunOptions options;
    options.commandLine = u"/f";
    options.settings = {{u"DrawAlgF", GetParam().drawAlg}, {u"SpeedF", u"5"}};
    std::map<int, uint64_t> seen;
    const road::Run run = road::RunScript(
        "crowd.ttt", kFrames,
        [&](const road::Frame& f) {
            if (f.number % kEvery != 0) return;
            const QImage shown = Shown();
            ASSERT_FALSE(shown.isNull());
            seen[f.number] = Checksum(shown);
            shown.save(QString::fromStdString(std::string(YOV_BIN_DIR) + "/../busy_frames_" + GetParam().name + "_" +
                                              std::to_string(f.number) + ".png"));
            std::printf("%s frame %d %016" PRIx64 "\n", GetParam().name, f.number, seen[f.number]);
        },
        options);
    EXPECT_EQ(run.frames, kFrames);
    EXPECT_EQ(run.log, "");
    EXPECT_EQ(seen, GetParam().pinned);
}

// A train moving along its line leaves, beside each vehicle, the strip it uncovered: with the
// vehicles side by side on the same rows, that is one rectangle of the frame, drawn in one
// composition and one put, not one more for the strip. The surfaces' method, full screen; a
// line of one train, so that nothing else changes.
TEST(RoadMovingTrain, IsOneRectangleAFrameWithTheStripsItUncovered) {
    const road::Scratch scratch;
    road::WriteFile("one.ttt", road::DemoHead(5) +
                                   "$BACKGROUND #A6CAEA\n"
                                   "$SCENE BG=(demo_land.gif:0..100)\n"
                                   "$PATH Y=140;W=E;D=R;SEQ=F;NL\n"
                                   "M=SIMPLE;C=RAILCAR,RAILCAR,RAILCAR;V=9\n"
                                   "$ENDPATH\n"
                                   "$ENDSCENE\n");
    road::RunOptions options;
    options.commandLine = u"/f";
    options.settings = {{u"DrawAlgF", u"4"}, {u"SpeedF", u"5"}};
    std::map<uint64_t, int> framesWithRects;  // rectangles in a frame: frames
    uint64_t before = 0;
    const road::Run run = road::RunScript(
        "one.ttt", 400,
        [&](const road::Frame& f) {
            const uint64_t rects = yov::displayState().Frame.tally.rects;
            // Frames of the moving train alone: the line's own start draws more.
            if (!road::TrainsWithPictures().empty() && f.number > 1) ++framesWithRects[rects - before];
            before = rects;
        },
        options);
    EXPECT_EQ(run.frames, 400);
    EXPECT_EQ(run.log, "");
    std::string seen;
    for (const auto& [rects, frames] : framesWithRects)
        seen += std::to_string(frames) + " frames with " + std::to_string(rects) + " rectangles; ";
    ASSERT_FALSE(framesWithRects.empty()) << "no train came";
    EXPECT_EQ(framesWithRects.rbegin()->first, 1u) << seen;
    EXPECT_GT(framesWithRects[1], 100) << "the train moved: " << seen;
}

// Not a check: pictures of the bundled busy scene at 1920 x 1080 for comparing two builds.
TEST(RoadBusyShots, WritesTheBusySceneEveryThousandFrames) {
    const char* folder = std::getenv("YOV_BUSY_SHOTS");
    if (folder == nullptr || *folder == 0) GTEST_SKIP() << "YOV_BUSY_SHOTS names no folder";
    // A child of its own: the screen's size comes from the platform, which the process
    // chooses once, and this run wants a full-size one.
    if (road::RunInChild(900000, 1920, 1080)) return;
    road::RunOptions options;
    options.commandLine = u"/f";
    options.settings = {{u"DrawAlgF", u"4"}};
    options.randomSeed = 3;
    const road::Run run = road::RunScript(
        road::DemoFile("busy.ttt"), 7000,
        [&](const road::Frame& f) {
            if (f.number % 1000 != 0) return;
            const QImage shown = Shown();
            ASSERT_EQ(shown.size(), QSize(1920, 1080));
            shown.save(QString::fromStdString(std::string(folder) + "/busy_" + std::to_string(f.number) + ".png"));
            std::printf("frame %d %016" PRIx64 "\n", f.number, Checksum(shown));
        },
        options);
    EXPECT_EQ(run.frames, 7000);
}

// What the methods that draw each frame once (by GDI, or on the one surface) show: the same.
const std::map<int, uint64_t> kDrawnOnce = {{100, 0x232bb772a7944251ull}, {200, 0xfb1500637b600e5dull},
                                            {300, 0x416e13752fb4779dull}, {400, 0x03f1fcef1e418d8full},
                                            {500, 0x3acbc09a93e76e4full}, {600, 0x5ac124a05aac8a49ull}};

INSTANTIATE_TEST_SUITE_P(Road, RoadBusyFrames,
                         ::testing::Values(Method{"GdiVehicles", u"0", kDrawnOnce},
                                           Method{"GdiWholeTrains", u"1", kDrawnOnce},
                                           Method{"OneSurface", u"2", kDrawnOnce},
                                           Method{"DoubleBuffered",
                                                  u"3",
                                                  {{100, 0x89e2b15ea1a65fc1ull},
                                                   {200, 0xd4cac1750264fe43ull},
                                                   {300, 0x3399d61a80c9985bull},
                                                   {400, 0x996ebbbebc4509b7ull},
                                                   {500, 0x8ab8698998da15a7ull},
                                                   {600, 0x1d3745422c42f58full}}},
                                           Method{"TripleBuffered",
                                                  u"4",
                                                  {{100, 0x88f66767d4da7e0dull},
                                                   {200, 0x532d548555c7036bull},
                                                   {300, 0xf8593adfcdb32e71ull},
                                                   {400, 0x35dda51c1066f72dull},
                                                   {500, 0x2ce31530b1776397ull},
                                                   {600, 0x493553c70dfcefefull}}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
