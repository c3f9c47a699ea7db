// A full-screen show shows what the windowed show shows, frame by frame, with every drawing
// method the full-screen show offers: the same script runs once in a window and once full
// screen on a screen of the window's size, and each presented frame is compared row by row.
// On the scene stand a locomotive and a railcar that lower and raise their pantographs (frames
// transparent around the arm) and open and close doors, with labels, in sections of their own
// and on a path a train crosses. On the full-screen surfaces every pantograph frame stayed
// drawn over the ones before it.
//
// A flipped show's frames are compared with the windowed show's of the same tick, not of the
// same number: its pages are cleared one a frame when it starts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "fresh_program_state.h"
#include "program/show_data/show_state.h"
#include "program/ui/show_windows.h"
#include "script_show_fixture.h"
#include "test_program.h"

namespace {

constexpr int kWidth = 800;  // the windowed show's first size, and the full-screen show's screen
constexpr int kHeight = 600;
constexpr int kFrames = 900;

struct Method {
    const char* name;
    const char16_t* drawAlg;
};
void PrintTo(const Method& m, std::ostream* os) { *os << m.name; }

yov::ShowWindowBase* ShowWindow() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* show = dynamic_cast<yov::ShowWindowBase*>(w);
        if (show != nullptr && show->isVisible()) return show;
    }
    return nullptr;
}

// A frame as its window showed it, one hash a row.
using Rows = std::vector<size_t>;
Rows ShownRows() {
    Rows rows;
    yov::ShowWindowBase* window = ShowWindow();
    if (window == nullptr) return rows;
    const QImage shown = window->presenter().snapshot().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < shown.height(); ++y) {
        const auto* line = reinterpret_cast<const char*>(shown.constScanLine(y));
        rows.push_back(std::hash<std::string_view>{}(std::string_view(line, static_cast<size_t>(shown.width()) * 4)));
    }
    return rows;
}

const char* kScript =
    "$BACKGROUND #B0C4D4\n"
    "$SECT Y=0;DY=110;AB=30;VH=60;BL=20;NL;SEQ=F;D=L\n"
    "M=STOP;C=E40;P=40;T=PBD,W,2,PFU,W,3;V=8;W=AT;TX=Pantographs\n"
    "$ENDSECTION\n"
    "$SECT Y=120;DY=110;AB=30;VH=60;BL=20;NL;SEQ=F;D=R\n"
    "M=STOP;C=RAILCAR;P=60;T=OPEN,W,2,CLOSE,PD,W,2,PU,W,2;V=12;W=AT;TX=Doors and pantograph\n"
    "$ENDSECTION\n"
    "$SCENE Y=320;DY=120\n"
    "$PATH Y=330;W=E;D=R;SEQ=F;NL\n"
    "M=SIMPLE;C=E40+COACH_A+COACH_B;V=30\n"
    "$ENDPATH\n"
    "$ENDSCENE\n";

class RoadFullScreenFrames : public ::testing::TestWithParam<Method> {};

TEST_P(RoadFullScreenFrames, EveryFrameIsTheWindowedShows) {
    if (road::RunInChild(300000, kWidth, kHeight)) return;
    const road::Scratch scratch;
    road::WriteFile("panto.ttt", road::DemoHead(11) + kScript);

    // The windowed show, on a program object of its own.
    std::vector<Rows> windowed;
    {
        program_test::TestProgram own;
        program_test::FreshProgramState fresh;
        road::RunOptions options;
        options.settings = {{u"DrawAlgW", u"0"}};
        const road::Run run = road::RunScript(
            "panto.ttt", kFrames, [&](const road::Frame&) { windowed.push_back(ShownRows()); }, options);
        ASSERT_EQ(run.frames, kFrames);
        ASSERT_EQ(run.log, "");
    }
    ASSERT_EQ(windowed.size(), static_cast<size_t>(kFrames));
    ASSERT_EQ(windowed.front().size(), static_cast<size_t>(kHeight)) << "the window is as high as the screen";

    road::RunOptions options;
    options.commandLine = u"/f";
    options.settings = {{u"DrawAlgF", GetParam().drawAlg}};
    std::vector<Rows> full;
    const road::Run run = road::RunScript(
        "panto.ttt", kFrames, [&](const road::Frame&) { full.push_back(ShownRows()); }, options);
    EXPECT_EQ(run.frames, kFrames);
    EXPECT_EQ(run.log, "");
    ASSERT_EQ(full.size(), windowed.size());

    // A chain of pages is cleared page by page at the start, each page a presented frame, so
    // the scene comes onto a flipped show that many frames later; and a line wiped in takes a
    // step rather than a step a page. From the frame at which the first train is well on,
    // every frame is the windowed show's of the same tick.
    constexpr int kSettled = 30;
    int lag = -1;
    for (int d = 0; d <= 3 && lag < 0; ++d) {
        if (full[kSettled] == windowed[kSettled - d]) lag = d;
    }
    ASSERT_GE(lag, 0) << "frame " << kSettled << " is none of the windowed show's frames around it";
    std::vector<int> differing;  // frames
    int firstRow = -1;           // the first differing row of the first such frame
    for (size_t n = kSettled; n < full.size(); ++n) {
        const Rows& expected = windowed[n - static_cast<size_t>(lag)];
        if (full[n] == expected) continue;
        if (differing.empty()) {
            for (size_t y = 0; y < full[n].size() && y < expected.size() && firstRow < 0; ++y) {
                if (full[n][y] != expected[y]) firstRow = static_cast<int>(y);
            }
        }
        differing.push_back(static_cast<int>(n) + 1);
    }
    EXPECT_TRUE(differing.empty()) << differing.size() << " frames differ from the windowed show's, the first "
                                   << differing.front() << " from row " << firstRow;
}

INSTANTIATE_TEST_SUITE_P(Road, RoadFullScreenFrames,
                         ::testing::Values(Method{"Gdi", u"0"}, Method{"GdiWholeTrains", u"1"},
                                           Method{"OneSurface", u"2"}, Method{"DoubleBuffered", u"3"},
                                           Method{"TripleBuffered", u"4"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
