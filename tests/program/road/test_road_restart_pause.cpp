// After every run a line's band stays empty for the restart delay (3 s of scene time) before
// the next train enters: the line's own next train, or the one its block picks next. Two lines
// of one railcar each, taken in turn, in every kind of block and in the modes that run through,
// stop, and stop with their doors open; with labels and the start and end actions varied. The
// pause is measured on the screen: from the last frame a picture of the band's trains shows in
// the line to the first frame the next one does.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "program/trains/train_picture.h"
#include "program/trains/train_records.h"
#include "script_show_fixture.h"

namespace {

// The restart delay in 20 ms frames, less the part of a tick that may already have passed
// when the wait begins, and what a run may add to it (painting out, a label taken down, the
// start's spacing): the pause is 3 s, not more than 5.
constexpr int kShortestPause = 145;
constexpr int kLongestPause = 250;

struct Block {
    const char* name;
    const char* head;
    const char* tail;
    bool pool;  // the block's one line takes its railcars from a pool, in turn
};

struct Line {
    const char* name;
    const char* text;  // without its composition
};

// The band is the only one of its block (80 rows: above 10, vehicles 60, below 10).
const Block kBlocks[] = {
    {"OwnLines", "$SECTION Y=100;DY=80;AB=10;VH=60;BL=10;SEQ=F;NL\n", "$ENDSECTION\n", false},
    {"LineBlock", "$SECTION Y=100;N=1;AB=10;VH=60;BL=10\n$LINE NL;SEQ=F\n", "$ENDLINE\n$ENDSECTION\n", false},
    {"Path", "$SCENE\n$PATH Y=300;SEQ=F;NL\n", "$ENDPATH\n$ENDSCENE\n", false},
    {"Group", "$SECTION Y=100;DY=80;AB=10;VH=60;BL=10;SEQ=F;NL\n$GROUP SEQ=F;NL\n", "$ENDGROUP\n$ENDSECTION\n", false},
    {"PoolInOwnLines", "$SECTION Y=100;DY=80;AB=10;VH=60;BL=10;SEQ=F;NL\n", "$ENDSECTION\n", true},
    {"PoolOnAPath", "$SCENE\n$PATH Y=300;SEQ=F;NL\n", "$ENDPATH\n$ENDSCENE\n", true},
};

// A railcar of 80 km/h that stops at the middle of the 800-pixel line for a second.
const Line kLines[] = {
    {"Simple", "M=SIMPLE;V=80;D=R"},
    {"Stop", "M=STOP;V=80;A=2;B=2;D=R;P=50;T=1"},
    {"StopWithActions", "M=STOP;TB=PU;TE=PD,W;V=80;A=2;B=2;D=L;P=45;T=OPEN,W,1,CLOSE,W,1;TX=3 Harbour"},
    {"OpenDoorsLabelled", "M=OPEN;V=80;A=2;B=2;D=L;P=50;T2=1;T3=0;TX=Harbour"},
};

struct Case {
    Block block;
    Line line;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.block.name << "/" << c.line.name; }

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (const Block& b : kBlocks)
        for (const Line& l : kLines) cases.push_back({b, l});
    return cases;
}

std::string Script(const Case& c) {
    const std::string line = c.line.text;
    if (!c.block.pool) {
        return std::string(c.block.head) + line + ";C=RAILCAR\n" + line + ";C=RAILCAR\n" + c.block.tail;
    }
    return std::string(c.block.head) + line +
           ";POOL=CARS\n$POOL N=CARS;SEQ=F\nC=RAILCAR\nC=RAILCAR;TX=Pool\n$ENDPOOL\n" + c.block.tail;
}

// A picture of the train shows in its line.
bool Shows(int32_t train) {
    const yov::TrainRec& r = yov::trains().at(train);
    if ((r.Flags & yov::train_flag::kMoving) == 0) return false;
    for (int m = 1; m <= r.MemberCount; ++m) {
        const yov::TrainPicture& p = yov::trainPictures()[r.Members[static_cast<size_t>(m)]];
        if (p.PaintedX[0] != yov::kNeverPainted && p.X < r.Width && p.X + p.Width > 0) return true;
    }
    return false;
}

class RoadRestartPause : public ::testing::TestWithParam<Case> {};

TEST_P(RoadRestartPause, TheBandStaysEmptyForTheRestartDelayAfterEveryRun) {
    const road::Scratch scratch;
    road::WriteFile("pause.ttt", road::DemoHead(3) + Script(GetParam()));
    std::vector<int> pauses;  // frames without a picture in the band between two runs
    int lastShown = 0;
    const road::Run run = road::RunScript("pause.ttt", 1200, [&](const road::Frame& f) {
        bool shows = false;
        for (int32_t t : road::TrainsWithPictures()) shows = shows || Shows(t);
        if (!shows) return;
        if (lastShown != 0 && f.number > lastShown + 1) pauses.push_back(f.number - lastShown - 1);
        lastShown = f.number;
    });
    EXPECT_EQ(run.log, "");
    ASSERT_GE(pauses.size(), 2u) << "the lines run in turn";
    for (size_t i = 0; i < pauses.size(); ++i) {
        EXPECT_GE(pauses[i], kShortestPause) << "after run " << i + 1;
        EXPECT_LE(pauses[i], kLongestPause) << "after run " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Road, RoadRestartPause, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case>& i) {
                             return std::string(i.param.block.name) + "_" + i.param.line.name;
                         });

}  // namespace
