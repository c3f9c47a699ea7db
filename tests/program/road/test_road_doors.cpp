// Doors at the stop from a script's text, on the screen: a coach's inner doors and a
// railcar's outer doors (the demo's stock) open while the train stands, in the mode that opens
// them itself and by a stop's wait list, running either way. Open, a doorway shows the
// vehicle's doorway, never what stands behind the train: the background stays hidden behind
// the whole body of a standing train, and the doorway's dark shows only while it stands.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

#include "program/trains/train_picture.h"
#include "program/trains/train_records.h"
#include "script_show_fixture.h"

namespace {

constexpr uint32_t kYellow = 0x00FFFF;  // 0x00BBGGRR: the line's background, behind the train
// The dark of an open doorway: as the show draws it behind an inner door, and as the demo's
// pictures have it behind an outer one.
const std::set<uint32_t> kDoorway = {0x202020, 0x1E1A1C};

struct DoorCase {
    const char* name;
    const char* line;
};
void PrintTo(const DoorCase& c, std::ostream* os) { *os << c.line; }

const DoorCase kDoorCases[] = {
    {"InnerDoorsOnAStop", "M=STOP;C=COACH_A;P=50;V=8;D=L;T=OPEN,W,4,CLOSE,W,1"},
    {"OuterDoorsOnAStop", "M=STOP;C=RAILCAR;P=50;V=8;D=L;T=OPEN,W,4,CLOSE,W,1"},
    {"OuterDoorsOfTheOpenMode", "M=OPEN;C=RAILCAR;P=50;V=8;D=R;T1=1;T2=4;T3=1"},
    {"OuterDoorsOnALabelledStopRightwards", "M=STOP;C=RAILCAR;P=70;V=8;D=R;TX=Local train;T=OPEN,W,4,CLOSE,W,1"},
};

class RoadDoors : public ::testing::TestWithParam<DoorCase> {};

TEST_P(RoadDoors, OpenOntoTheVehiclesDoorwayWhileTheTrainStands) {
    const road::Scratch scratch;
    const std::string yellow = road::PictureName(road::WriteSolidBmp("yellow.bmp", 40, 60, kYellow));
    road::WriteFile("doors.ttt", road::DemoHead(3) + GetParam().line + ";BG=(" + yellow + ":0..100)\n");
    int open = 0, throughTheBody = 0, openOnTheMove = 0;
    const road::Run run = road::RunScript("doors.ttt", 1500, [&](const road::Frame& f) {
        for (int32_t t : road::TrainsWithPictures()) {
            const yov::TrainRec& r = yov::trains().at(t);
            bool standing = true;
            int dark = 0, behind = 0;
            for (int m = 1; m <= r.MemberCount; ++m) {
                const yov::TrainPicture& p = yov::trainPictures()[r.Members[static_cast<size_t>(m)]];
                if (p.PaintedX[0] == yov::kNeverPainted) return;
                standing = standing && p.Speed == 0;

                // The bodies' rows (18 to 34 above the rail), clear of their sloped ends.
                for (int32_t x = p.X + 12; x < p.X + p.Width - 12; ++x) {
                    for (int32_t y = 18; y < 35; ++y) {
                        const uint32_t c = f.Pixel(r.OriginX + x, r.OriginY - 1 - y);
                        dark += kDoorway.count(c) != 0;
                        behind += c == kYellow;
                    }
                }
            }
            if (standing && dark > 0) ++open;
            if (standing) throughTheBody += behind;
            if (!standing && dark > 0) ++openOnTheMove;
        }
    });
    EXPECT_EQ(run.log, "");
    EXPECT_GT(open, 0) << "the doors open at the stop";
    EXPECT_EQ(throughTheBody, 0) << "pixels of the background seen through a standing train";
    EXPECT_EQ(openOnTheMove, 0) << "and they are shut on the move";
}

INSTANTIATE_TEST_SUITE_P(Road, RoadDoors, ::testing::ValuesIn(kDoorCases),
                         [](const ::testing::TestParamInfo<DoorCase>& i) { return std::string(i.param.name); });

}  // namespace
