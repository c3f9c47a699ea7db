// A line that cannot start (a vehicle the stock lacks, a pool that does not exist, an
// unknown movement code, added parameters out of their brackets) is given up, not its block: each failed attempt writes one entry to
// the error log, the block goes on with its next line no sooner than the restart delay, and
// the good line beside the bad one keeps running its trains for as long as the show runs.
// Shown with what else scene authors put on their lines (labels, label colours, ways, added
// parameters, speeds and directions, doors), on a path of a scene, on a section's own lines,
// on a section line ($LINE) and in a group.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "script_show_fixture.h"

namespace {

// The fault stands last on the line: a later item of a name replaces an earlier one.
struct BadLine {
    const char* what;
    const char* fault;
    const char* logged;  // what the log entry of one attempt names
};
const BadLine kBadLines[] = {
    {"UnknownVehicle", "C=NOSUCHCAR", "NOSUCHCAR"},
    {"UnknownPool", "POOL=NOSUCHPOOL", "NOSUCHPOOL"},
    {"UnknownMovementCode", "M=FLY", "\"FLY\""},
    {"UnbracketedAddedParameters", "AP=V=6", "enclosed in brackets"},
};

// What else stands on both lines, the bad one and the good one.
struct OnTheLine {
    const char* what;
    const char* params;
};
const OnTheLine kOnTheLine[] = {
    {"Plain", ""},
    {"Label", ";TX=label text"},
    {"ColouredLabel", ";TXC=#FFFF00;TXB=#000080;TX=\"label text\";TXY=2"},
    {"Way", ";W=E"},
    {"AddedParameters", ";AP=[V=20][TX=added label]"},
    {"LeftAndSlow", ";V=12;D=L"},
    {"Doors", ";M=STOP;P=50;A=3;B=3;T=OPEN,W,CLOSE,W;TX=label text"},
};
// What the others replace.
const char* const kLine = "M=SIMPLE;C=RAILCAR;V=30;D=R";

struct Block {
    const char* what;
    const char* head;
    const char* tail;
};
// One band each (Y=0 and one line's height), so that one train runs at a time.
const Block kBlocks[] = {
    {"Path", "$SCENE\n$PATH Y=50;SEQ=F;NL\n", "$ENDPATH\n$ENDSCENE\n"},
    {"SectionLines", "$SECTION Y=0;DY=100;AB=10;VH=60;BL=30;SEQ=F;NL\n", "$ENDSECTION\n"},
    {"LineBlock", "$SECTION Y=0;DY=100;AB=10;VH=60;BL=30\n$LINE SEQ=F;NL\n", "$ENDLINE\n$ENDSECTION\n"},
    {"Group", "$SECTION Y=0;DY=100;AB=10;VH=60;BL=30;NL\n$GRP SEQ=F;NL\n", "$ENDGRP\n$ENDSECTION\n"},
    // A block with a way of its own paints its lines' area once, when they are set up.
    {"SectionLinesOnItsWay", "$SECTION Y=0;DY=100;AB=10;VH=60;BL=30;W=E;SEQ=F;NL\n", "$ENDSECTION\n"},
    {"LineBlockOnItsWay", "$SECTION Y=0;DY=100;AB=10;VH=60;BL=30\n$LINE W=E;SEQ=F;NL\n", "$ENDLINE\n$ENDSECTION\n"},
    {"GroupOnItsWay", "$SECTION Y=0;DY=100;AB=10;VH=60;BL=30;NL\n$GRP W=E;SEQ=F;NL\n", "$ENDGRP\n$ENDSECTION\n"},
};

constexpr int kFrames = 3000;               // 60 s
constexpr int kRestartFrames = 150;         // 3 s of 20 ms frames
constexpr int kTickFrames = 10;             // the 200 ms tick the delay is counted in
constexpr int kLateFrame = kFrames - 1000;  // the last 20 s

void PrintTo(const BadLine& b, std::ostream* os) { *os << b.fault; }
void PrintTo(const OnTheLine& o, std::ostream* os) { *os << o.params; }
void PrintTo(const Block& b, std::ostream* os) { *os << b.what; }

class RoadLineFailures : public ::testing::TestWithParam<std::tuple<BadLine, OnTheLine, Block>> {};

TEST_P(RoadLineFailures, TheBadLineIsGivenUpAndTriedAgainAfterTheRestartDelay) {
    const road::Scratch scratch;
    const auto& [bad, onTheLine, block] = GetParam();
    const std::string goodLine = std::string(kLine) + onTheLine.params;
    const std::string badLine = goodLine + ";" + bad.fault;
    road::WriteFile("bad.ttt",
                    road::DemoHead(5) + "$SKIPERR yes\n" + block.head + badLine + "\n" + goodLine + "\n" + block.tail);
    int goodRuns = 0;
    int lastGood = 0;
    bool goodBefore = false;
    std::vector<int> entries;  // the frame of each failed attempt's entry
    const road::Run run = road::RunScript("bad.ttt", kFrames, [&](const road::Frame& f) {
        bool good = false;
        for (int32_t t : road::TrainsWithPictures()) good = good || road::LineText(t) == goodLine;
        if (good && !goodBefore) ++goodRuns;
        if (good) lastGood = f.number;
        goodBefore = good;
        const int now = road::CountLogLines(road::ErrorLog(), bad.logged);
        ASSERT_LE(now, static_cast<int>(entries.size()) + 1) << "frame " << f.number << ": one entry per attempt";
        if (now > static_cast<int>(entries.size())) entries.push_back(f.number);
    });
    ASSERT_EQ(run.frames, kFrames);
    EXPECT_GE(goodRuns, 3) << "the good line keeps coming";
    EXPECT_GE(lastGood, kLateFrame) << "to the end of the show";
    ASSERT_GE(entries.size(), 3u) << run.log;
    EXPECT_GE(entries.back(), kLateFrame) << "the bad line is tried to the end\n" << run.log;
    for (size_t i = 1; i < entries.size(); ++i) {
        EXPECT_GE(entries[i] - entries[i - 1], kRestartFrames - kTickFrames) << "attempt " << i << "\n" << run.log;
    }
    // Nothing else is logged, and each entry says where the line stands.
    std::string lower = run.log;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_EQ(road::CountLogLines(lower, "bad.ttt"), static_cast<int>(entries.size())) << run.log;
    EXPECT_EQ(road::CountLogLines(run.log, "MainLoop"), 0) << run.log;
}

INSTANTIATE_TEST_SUITE_P(Road, RoadLineFailures,
                         ::testing::Combine(::testing::ValuesIn(kBadLines), ::testing::ValuesIn(kOnTheLine),
                                            ::testing::ValuesIn(kBlocks)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).what) + "With" + std::get<1>(info.param).what +
                                    "In" + std::get<2>(info.param).what;
                         });

}  // namespace
