// The end of falling snow from a script's text, on the screen: "ES" with time 0 lets the snow
// fall on at its intensity while the band turns over once, then the snow is off at once and
// its band shows no flake; with a time the snow thins out over it first, then the band turns
// over once more and the snow is off the same way. In every kind of block the line stands in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "program/trains/train_records.h"
#include "script_show_fixture.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;  // a flake

struct EndCase {
    const char* name;
    const char* end;
    int offAfter;      // frames from the end's start to the frame the snow is off
    const char* head;  // the block the line stands in
    const char* tail;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

// A band of 40 rows, a row every 40 ms: it turns over in 80 frames of 20 ms; a thinning of
// 2 s takes 100 frames before that.
const EndCase kEndCases[] = {
    {"AtOnceOnAnOwnLine", "[ES:T=0]", 80, "$SECTION Y=0;DY=100;AB=30;VH=60;BL=10\n", "$ENDSECTION\n"},
    {"OverTwoSecondsOnAnOwnLine", "[ES:T=2]", 180, "$SECTION Y=0;DY=100;AB=30;VH=60;BL=10\n", "$ENDSECTION\n"},
    {"AtOnceOnALineBlock", "[ES:T=0]", 80, "$SECTION Y=0;N=1;AB=30;VH=60;BL=10\n$LINE\n", "$ENDLINE\n$ENDSECTION\n"},
    {"AtOnceInAGroup", "[ES:T=0]", 80, "$SECTION Y=0;DY=100;AB=30;VH=60;BL=10\n$GROUP\n", "$ENDGROUP\n$ENDSECTION\n"},
    {"AtOnceOnAPath", "[ES:T=0]", 80, "$SCENE\n$PATH Y=50\n", "$ENDPATH\n$ENDSCENE\n"},
    {"OverTwoSecondsOnAPath", "[ES:T=2]", 180, "$SCENE\n$PATH Y=50\n", "$ENDPATH\n$ENDSCENE\n"},
};

class RoadSnowEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(RoadSnowEnd, TheBandTurnsOverOnceThenTheSnowIsOffAtOnce) {
    const road::Scratch scratch;
    const EndCase& c = GetParam();
    // The train stops at 30 % of its line, its snow falling over the whole line, and ends it.
    road::WriteFile("snowend.ttt", road::DemoHead(5) + c.head +
                                       "M=STOP;C=E40;V=8;D=R;P=30;TB=[SNOW:I=20;V=40;S=0;B=0;H=40];T=" + c.end +
                                       ",30\n" + c.tail);
    int endFrame = 0;      // the first frame after the end began
    int offFrame = 0;      // the first frame without the snow
    std::vector<int> top;  // flakes in the band's top rows right of the train, frame by frame
    const road::Run run = road::RunScript("snowend.ttt", 700, [&](const road::Frame& f) {
        for (int32_t t : road::TrainsWithPictures()) {
            const yov::TrainRec& r = yov::trains().at(t);
            const bool snowing = (r.Flags & yov::train_flag::kFallingSnow) != 0;
            const bool ending = r.SnowStopRows > 0 || r.SnowRate < 0;
            if (endFrame == 0 && !(snowing && ending)) continue;
            if (endFrame == 0) endFrame = f.number;
            if (!snowing && offFrame == 0) offFrame = f.number;
            int inTop = 0, inBand = 0;
            for (int32_t x = 500; x < 800; ++x) {
                for (int32_t y = 1; y <= 40; ++y) {
                    const bool flake = f.Pixel(r.OriginX + x, r.OriginY - y) == kWhite;
                    inBand += flake ? 1 : 0;
                    inTop += flake && y > 30 ? 1 : 0;
                }
            }
            if (offFrame == 0) top.push_back(inTop);
            if (offFrame != 0) {
                EXPECT_EQ(inBand, 0) << "frame " << f.number << ": the snow is off, no flake is left standing";
            }
        }
    });
    EXPECT_EQ(run.log, "");
    ASSERT_GT(endFrame, 0) << "the snow starts and ends";
    ASSERT_GT(offFrame, 0) << "the snow is off";
    EXPECT_LE(std::abs(offFrame - endFrame - c.offAfter), 3) << "off after " << offFrame - endFrame << " frames";
    // New flakes come at the top until the end: all the while with time 0, in the first
    // half of the thinning with a time.
    const int fallsOn = c.offAfter == 80 ? static_cast<int>(top.size()) - 3 : 50;
    for (int i = 0; i < fallsOn && i < static_cast<int>(top.size()); i += 5) {
        EXPECT_GT(top[static_cast<size_t>(i)], 0) << "falls on, frame " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Road, RoadSnowEnd, ::testing::ValuesIn(kEndCases),
                         [](const ::testing::TestParamInfo<EndCase>& i) { return std::string(i.param.name); });

}  // namespace
