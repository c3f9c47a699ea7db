// A way given in a block's header draws the rails and the wire of the block's lines: a
// section's, a line block's, a group's and a path's, and the section's for its line blocks
// and groups. The block paints its lines' areas, way and all, when it sets them up, so a line's
// own way, and a pool line's, are not read there: its train runs on the block's rails (they
// drew while it ran). Where the header gives layers but no way, a line's own way draws while
// its train runs. Seen on the screen, beside the train, while each train runs.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

#include "program/trains/train_picture.h"
#include "program/trains/train_records.h"
#include "script_show_fixture.h"

namespace {

// "AT": a plain light grey band of two rows under the rails' line, and a wire of one row at
// the vehicle height (60) above it.
constexpr uint32_t kGrey = 0xC0C0C0;

struct WayCase {
    const char* name;
    const char* script;
    // The vehicles each run shows and whether its line has rails and a wire.
    std::map<std::string, bool> railsBy;
    // The band shows the block's rails while it waits for its next train.
    bool railsBetweenRuns = false;
};
void PrintTo(const WayCase& c, std::ostream* os) { *os << c.name; }

const WayCase kWayCases[] = {
    {"SectionHeaderOwnLines",
     "$SECTION Y=100;DY=80;AB=10;VH=60;BL=10;SEQ=F;NL;W=AT\n"
     "M=SIMPLE;C=RAILCAR;V=80;D=R\nM=STOP;C=E40;V=80;A=2;B=2;D=L;P=50;T=1;TX=label\n$ENDSECTION\n",
     {{"RAILCAR", true}, {"E40", true}},
     true},
    {"SectionHeaderLineBlock",
     "$SECTION Y=100;N=1;AB=10;VH=60;BL=10;W=AT\n$LINE NL;SEQ=F\n"
     "M=SIMPLE;C=RAILCAR;V=80;D=R\nM=OPEN;C=RAILCAR,E40;V=80;A=2;B=2;D=L;P=50;T2=1;T3=0\n$ENDLINE\n$ENDSECTION\n",
     {{"RAILCAR", true}, {"RAILCAR E40", true}},
     true},
    {"LineBlockHeader",
     "$SECTION Y=100;N=1;AB=10;VH=60;BL=10\n$LINE NL;SEQ=F;W=AT\n"
     "M=SIMPLE;C=RAILCAR;V=80;D=R\nM=STOP;C=E40;V=80;A=2;B=2;D=R;P=50;T=1\n$ENDLINE\n$ENDSECTION\n",
     {{"RAILCAR", true}, {"E40", true}},
     true},
    {"GroupHeader",
     "$SECTION Y=100;DY=80;AB=10;VH=60;BL=10;SEQ=F;NL\n$GROUP SEQ=F;NL;W=AT\n"
     "M=SIMPLE;C=RAILCAR;V=80;D=R\nM=STOP;C=E40;V=80;A=2;B=2;D=R;P=50;T=1;TX=label\n$ENDGROUP\n$ENDSECTION\n",
     {{"RAILCAR", true}, {"E40", true}},
     true},
    {"SectionHeaderGroup",
     "$SECTION Y=100;DY=80;AB=10;VH=60;BL=10;SEQ=F;NL;W=AT\n$GROUP SEQ=F;NL\n"
     "M=SIMPLE;C=RAILCAR;V=80;D=R\nM=SIMPLE;C=E40;V=80;D=L\n$ENDGROUP\n$ENDSECTION\n",
     {{"RAILCAR", true}, {"E40", true}},
     true},
    {"PathHeader",
     "$SCENE\n$PATH Y=300;SEQ=F;NL;W=AT\n"
     "M=SIMPLE;C=RAILCAR;V=80;D=R\nM=STOP;C=E40;V=80;A=2;B=2;D=L;P=50;T=1\n$ENDPATH\n$ENDSCENE\n",
     {{"RAILCAR", true}, {"E40", true}},
     true},
    // The header's way and a line's own (no rails, "XX"): the header's draws for every train.
    {"OwnLinesWithAWayOfTheirOwn",
     "$SECTION Y=100;DY=80;AB=10;VH=60;BL=10;SEQ=F;NL;W=AT\n"
     "M=SIMPLE;C=RAILCAR;V=80;D=R;W=XX\nM=SIMPLE;C=E40;V=80;D=R;TX=label\n$ENDSECTION\n",
     {{"RAILCAR", true}, {"E40", true}},
     true},
    {"LineBlockWithAWayOfItsOwn",
     "$SECTION Y=100;N=1;AB=10;VH=60;BL=10;W=AT\n$LINE NL;SEQ=F\n"
     "M=SIMPLE;C=RAILCAR;V=80;D=R;W=XX\nM=STOP;C=E40;V=80;A=2;B=2;D=R;P=50;T=1\n$ENDLINE\n$ENDSECTION\n",
     {{"RAILCAR", true}, {"E40", true}},
     true},
    {"GroupWithAWayOfItsOwn",
     "$SECTION Y=100;DY=80;AB=10;VH=60;BL=10;SEQ=F;NL\n$GROUP SEQ=F;NL;W=AT\n"
     "M=STOP;C=RAILCAR;V=80;A=2;B=2;D=L;P=50;T=1;W=XX;TX=label\nM=SIMPLE;C=E40;V=80;D=R\n$ENDGROUP\n$ENDSECTION\n",
     {{"RAILCAR", true}, {"E40", true}},
     true},
    // A header that gives a background but no way: the lines' own ways draw.
    {"SectionBackgroundLinesWithWays",
     "$SECTION Y=100;DY=80;AB=10;VH=60;BL=10;SEQ=F;NL;BG=(%BG%:0)\n"
     "M=SIMPLE;C=RAILCAR;V=80;D=R;W=AT\nM=SIMPLE;C=E40;V=80;D=R;W=XX\n$ENDSECTION\n",
     {{"RAILCAR", true}, {"E40", false}}},
    {"PoolLineWithAWayOfItsOwn",
     "$SECTION Y=100;DY=80;AB=10;VH=60;BL=10;SEQ=F;NL\n$GROUP SEQ=F;NL;W=AT\n"
     "M=SIMPLE;V=80;D=R;POOL=CARS\n$POOL N=CARS;SEQ=F\nC=RAILCAR;W=XX\nC=E40\n$ENDPOOL\n$ENDGROUP\n$ENDSECTION\n",
     {{"RAILCAR", true}, {"E40", true}}},
};

std::string Joined(const std::vector<std::string>& names) {
    std::string s;
    for (const std::string& n : names) s += (s.empty() ? "" : " ") + n;
    return s;
}

class RoadBlockWays : public ::testing::TestWithParam<WayCase> {};

TEST_P(RoadBlockWays, DrawTheRailsAndTheWireOfTheBlocksLines) {
    const road::Scratch scratch;
    const WayCase& c = GetParam();
    std::string script = c.script;
    if (const size_t bg = script.find("%BG%"); bg != std::string::npos)
        script.replace(bg, 4, road::PictureName(road::WriteSolidBmp("post.bmp", 10, 40, 0xFF0000)));
    road::WriteFile("ways.ttt", road::DemoHead(3) + script);
    // Per run: the frames looked at, and those with the band and the wire beside the train.
    struct Seen {
        int frames = 0, rails = 0, wire = 0;
    };
    std::map<std::string, Seen> seen;
    Seen between;                  // frames without a train in the band, after the first run
    int32_t railX = 0, railY = 0;  // a point of the band's rails, once a train has shown it
    const road::Run run = road::RunScript("ways.ttt", 1500, [&](const road::Frame& f) {
        if (f.number % 10 != 0) return;
        bool shows = false;
        for (int32_t t : road::TrainsWithPictures()) {
            const yov::TrainRec& r = yov::trains().at(t);
            const yov::TrainPicture& p = yov::trainPictures()[r.Members[1]];
            if (p.PaintedX[0] == yov::kNeverPainted || p.X + p.Width <= 0 || p.X >= r.Width) continue;
            // A column clear of the train.
            const int32_t x = p.X > r.Width / 2 ? 20 : r.Width - 20;
            shows = true;
            railX = r.OriginX + r.Width / 2;
            railY = r.OriginY;
            Seen& s = seen[Joined(road::VehicleNames(t))];
            ++s.frames;
            const bool rails =
                f.Pixel(r.OriginX + x, r.OriginY) == kGrey && f.Pixel(r.OriginX + x, r.OriginY + 1) == kGrey;
            s.rails += rails ? 1 : 0;
            s.wire += f.Pixel(r.OriginX + x, r.OriginY - 61) == kGrey ? 1 : 0;
        }
        if (shows || railY == 0) return;
        ++between.frames;
        between.rails += f.Pixel(railX, railY) == kGrey && f.Pixel(railX, railY + 1) == kGrey ? 1 : 0;
    });
    EXPECT_EQ(run.log, "");
    for (const auto& [vehicles, rails] : c.railsBy) {
        const Seen& s = seen[vehicles];
        ASSERT_GT(s.frames, 0) << vehicles << " runs";
        EXPECT_EQ(s.rails, rails ? s.frames : 0) << vehicles << ": rails in " << s.rails << " of " << s.frames;
        EXPECT_EQ(s.wire, rails ? s.frames : 0) << vehicles << ": a wire in " << s.wire << " of " << s.frames;
    }
    if (c.railsBetweenRuns) {
        // But for the few frames in which a record hands the band to the next.
        ASSERT_GT(between.frames, 10) << "the band waits between the runs";
        EXPECT_GE(between.rails * 10, between.frames * 9) << "rails in " << between.rails << " of " << between.frames;
    }
}

INSTANTIATE_TEST_SUITE_P(Road, RoadBlockWays, ::testing::ValuesIn(kWayCases),
                         [](const ::testing::TestParamInfo<WayCase>& i) { return std::string(i.param.name); });

}  // namespace
