// The show's window from a script's text: resized while a line's area is being wiped, the
// show starts its scene anew without a wipe left over from the old one, and its trains run;
// resized eleven times, every block of its scene goes on starting trains.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>

#include <cstring>
#include <map>
#include <string>

#include "program/show_data/show_state.h"
#include "program/trains/train_records.h"
#include "program/trains/train_picture.h"
#include "script_show_fixture.h"

namespace {

// The windowed show's window.
QWidget* ShowWindow() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && std::strcmp(w->metaObject()->className(), "yov::ScrWin") == 0) return w;
    }
    return nullptr;
}

// The wipe the frame painter works on is 0 or a line that still has a wipe or way text on a page.
bool WipeIsSound() {
    const yov::ShowState& ss = yov::showState();
    if (ss.WipeTrain == 0) return true;
    if (!yov::trains().valid(ss.WipeTrain)) return false;
    const yov::TrainRec& r = yov::trains().at(ss.WipeTrain);
    for (int32_t page = 0; page <= ss.FlipCount && page < 3; ++page)
        if ((r.BufferRedraw[static_cast<size_t>(page)] & (0x080 | 0x100 | 0x200)) != 0) return true;
    return false;
}

TEST(RoadDisplay, AWindowResizedDuringAWipeStartsTheSceneWithoutIt) {
    const road::Scratch scratch;
    road::WriteFile("resize.ttt", road::DemoHead(5) + "M=SIMPLE;C=E40;V=10;D=R\nM=SIMPLE;C=DIESEL;V=10;D=L\n");
    int resizedAt = 0;                 // the frame after which the window was resized
    int moving = 0;                    // frames after it in which a train of the new scene moved
    std::map<int32_t, int32_t> lastX;  // per train record
    const road::Run run = road::RunScript("resize.ttt", 1200, [&](const road::Frame& f) {
        ASSERT_TRUE(WipeIsSound()) << "frame " << f.number << ": wipe " << yov::showState().WipeTrain;
        if (resizedAt == 0 && yov::showState().WipeTrain != 0) {
            QWidget* w = ShowWindow();
            ASSERT_NE(w, nullptr);
            w->resize(w->width() - 40, w->height() - 30);
            QCoreApplication::processEvents();
            resizedAt = f.number;
            return;
        }
        if (resizedAt == 0) return;
        bool moved = false;
        for (int32_t t : road::TrainsWithPictures()) {
            const int32_t x = yov::trainPictures()[yov::trains().at(t).Members[1]].X;
            moved = moved || (lastX.count(t) != 0 && lastX[t] != x);
            lastX[t] = x;
        }
        if (moved) ++moving;
    });
    EXPECT_EQ(run.log, "");
    EXPECT_GT(resizedAt, 0) << "a wipe was seen";
    EXPECT_GT(moving, 100) << "the new scene's trains run";
}

// A scene of three sections and a scene path, each block's trains labelled with the block's
// name, so that a train's line says which block started it; the scene picks its blocks in the
// order given.
std::string BlocksScript(int seed, const char* order) {
    return road::DemoHead(seed) + "$SEQ " + order + "\n$SCENE Y=0;DY=150;BG=(" +
           road::PictureName(road::DemoFile("demo_land.gif")) +
           ":0..100)\n"
           "$PATH Y=30;W=E;D=L;SEQ=F;NL\nM=SIMPLE;C=E40,COACH_A;V=40;TX=Path\n$ENDPATH\n$ENDSCENE\n"
           "$SECTION Y=150;DY=120;N=1;NL\nM=SIMPLE;C=DIESEL,WAGON_BOX;V=40;D=R;TX=One\n$ENDSECTION\n"
           "$SECTION "
           "Y=270;DY=120;N=1;NL\nM=STOP;C=RAILCAR;TB=PU;P=50;T=OPEN,W,1,CLOSE,W,1;V=20;A=1;B=1;D=L;TX=Two\n$"
           "ENDSECTION\n"
           "$SECTION Y=390;DY=120;N=1;NL;W=E\nM=SIMPLE;C=E40;TB=PBU;V=40;D=R;TX=Three\n$ENDSECTION\n";
}

const char* const kBlockNames[] = {"Path", "One", "Two", "Three"};

struct OrderCase {
    const char* name;
    const char* order;  // the script's $SEQ
    int seed;
};

// Picked at random or in a random sequence, a block was lost after the resizes with every
// seed tried; picked in order, none was.
const OrderCase kOrders[] = {
    {"RandomSequence", "Q", 7},
    {"RandomPicks", "R", 3},
    {"InOrder", "F", 7},
};

class ResizedBlocks : public ::testing::TestWithParam<OrderCase> {};

// Each resize makes the display anew, which starts the scene again: every block starts its
// trains again, and goes on starting them to the end of the show.
TEST_P(ResizedBlocks, EveryBlockGoesOnAfterTheWindowWasResizedElevenTimes) {
    const road::Scratch scratch;
    const OrderCase& k = GetParam();
    road::WriteFile("blocks.ttt", BlocksScript(k.seed, k.order));
    constexpr int kFrames = 2000;
    std::map<std::string, int> lastStart;  // block name -> frame of its last train start
    std::map<int32_t, int32_t> shown;      // train record -> its first member picture
    int resizes = 0;
    const road::Run run = road::RunScript("blocks.ttt", kFrames, [&](const road::Frame& f) {
        if (f.number >= 100 && f.number % 37 == 0 && resizes < 11) {
            QWidget* w = ShowWindow();
            ASSERT_NE(w, nullptr);
            if (resizes % 2 == 0)
                w->resize(700, 520);
            else
                w->resize(800, 600);
            QCoreApplication::processEvents();
            ++resizes;
        }
        std::map<int32_t, int32_t> now;
        for (int32_t t : road::TrainsWithPictures()) {
            const int32_t picture = yov::trains().at(t).Members[1];
            now[t] = picture;
            if (shown.count(t) != 0 && shown[t] == picture) continue;
            const std::string line = road::LineText(t);
            for (const char* name : kBlockNames)
                if (line.find(std::string("TX=") + name) != std::string::npos) lastStart[name] = f.number;
        }
        shown = now;
    });
    EXPECT_EQ(run.log, "");
    EXPECT_EQ(resizes, 11);
    // The last resize comes at frame 470; a block starts a train every 400 to 600 frames (the
    // stopping railcar's line waits 3 s after each run), so each has started one in the last 700.
    for (const char* name : kBlockNames)
        EXPECT_GT(lastStart[name], kFrames - 700) << name << " started its last train at frame " << lastStart[name];
}

INSTANTIATE_TEST_SUITE_P(RoadDisplay, ResizedBlocks, ::testing::ValuesIn(kOrders),
                         [](const ::testing::TestParamInfo<OrderCase>& i) { return std::string(i.param.name); });

}  // namespace
