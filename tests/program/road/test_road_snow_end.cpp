// The end of falling snow from a script's text, on the screen: "ES" with time 0 lets the snow
// fall on at its intensity while the band turns over once, then no new flakes come and the
// band empties before the snow is off, as a snow that thins out over a time does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/trains/train_records.h"
#include "script_show_fixture.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;  // a flake

struct EndCase {
    const char* name;
    const char* end;
    int fallsOnFrames;  // frames after the end starts in which new flakes still come at the top
    const char* head;   // the block the line stands in
    const char* tail;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

// A band of 40 rows, a row every 40 ms: it turns over in 80 frames of 20 ms.
const EndCase kEndCases[] = {
    {"AtOnceOnALine", "[ES:T=0]", 60, "$SECTION Y=0;DY=100;AB=30;VH=60;BL=10\n", "$ENDSECTION\n"},
    {"OverTwoSecondsOnALine", "[ES:T=2]", 60, "$SECTION Y=0;DY=100;AB=30;VH=60;BL=10\n", "$ENDSECTION\n"},
    {"AtOnceOnAPath", "[ES:T=0]", 60, "$SCENE\n$PATH Y=50\n", "$ENDPATH\n$ENDSCENE\n"},
};

class RoadSnowEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(RoadSnowEnd, TheSnowFallsOnThenTheBandEmptiesAndTheSnowIsOff) {
    if (road::RunInChild()) return;
    const EndCase& c = GetParam();
    // The train stops at 30 % of its line, its snow falling over the whole line, and ends it.
    road::WriteFile("snowend.ttt", road::DemoHead(5) + c.head +
                                       "M=STOP;C=E40;V=8;D=R;P=30;TB=[SNOW:I=20;V=40;S=0;B=0;H=40];T=" + c.end +
                                       ",30\n" + c.tail);
    int endFrame = 0;            // the first frame after the end began
    std::vector<int> top, band;  // flakes right of the train after the end, frame by frame
    bool offAndEmpty = false;
    const road::Run run = road::RunScript("snowend.ttt", 1000, [&](const road::Frame& f) {
        for (int32_t t : road::TrainsWithPictures()) {
            const yov::TrainRec& r = yov::trains().at(t);
            const bool snowing = (r.Flags & yov::train_flag::kFallingSnow) != 0;
            const bool ending = r.SnowStopRows > 0 || r.SnowRate < 0;
            if (endFrame == 0 && !(snowing && ending)) continue;
            if (endFrame == 0) endFrame = f.number;
            int inTop = 0, inBand = 0;
            for (int32_t x = 500; x < 800; ++x) {
                for (int32_t y = 1; y <= 40; ++y) {
                    const bool flake = f.Pixel(r.OriginX + x, r.OriginY - y) == kWhite;
                    inBand += flake ? 1 : 0;
                    inTop += flake && y > 30 ? 1 : 0;
                }
            }
            top.push_back(inTop);
            band.push_back(inBand);
            if (!snowing && inBand == 0) offAndEmpty = true;
            if (offAndEmpty) {
                EXPECT_EQ(inBand, 0) << "frame " << f.number << ": no flake is left standing";
            }
        }
    });
    EXPECT_EQ(run.log, "");
    ASSERT_GT(endFrame, 0) << "the snow starts and ends";
    ASSERT_GT(static_cast<int>(top.size()), c.fallsOnFrames);
    for (int i = 0; i < c.fallsOnFrames; i += 5) EXPECT_GT(top[static_cast<size_t>(i)], 0) << "falls on, frame " << i;
    EXPECT_TRUE(offAndEmpty) << "the snow ends with an empty band";
}

INSTANTIATE_TEST_SUITE_P(Road, RoadSnowEnd, ::testing::ValuesIn(kEndCases),
                         [](const ::testing::TestParamInfo<EndCase>& i) { return std::string(i.param.name); });

}  // namespace
