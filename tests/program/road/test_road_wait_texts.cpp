// A stop's wait list that cannot be read, from a script's text: a number run into the next
// parameter (what a ';' right after a macro's name leaves, "T=%DOORS;V=6"), or seconds written
// with a unit. Each time a train comes to it, one entry in the error log names the text and the
// script line; that wait is left out, the train goes on, and so does the show, its block
// starting its next line and the stop's again. Shown on a path of a scene and on a section's
// line, with and without a label.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <tuple>

#include "script_show_fixture.h"

namespace {

struct BadWait {
    const char* what;
    const char* wait;
    const char* logged;
};
const BadWait kBadWaits[] = {
    {"NumberRunIntoTheNextParameter", "OPEN,W,2,CLOSE,W,1V=6", "\"1V=6\""},
    {"SecondsWithAUnit", "OPEN,W,4s,CLOSE", "\"4S\""},  // the list is read upper-cased
};

struct Block {
    const char* what;
    const char* head;
    const char* tail;
};
const Block kBlocks[] = {
    {"Path", "$SCENE\n$PATH Y=50;SEQ=F;NL\n", "$ENDPATH\n$ENDSCENE\n"},
    {"SectionLine", "$SECTION Y=0;DY=80;AB=10;VH=60;BL=10;SEQ=F;NL\n", "$ENDSECTION\n"},
};

void PrintTo(const BadWait& b, std::ostream* os) { *os << b.wait; }
void PrintTo(const Block& b, std::ostream* os) { *os << b.what; }

constexpr int kFrames = 3000;  // 60 s

class RoadWaitTexts : public ::testing::TestWithParam<std::tuple<BadWait, Block, std::string>> {};

TEST_P(RoadWaitTexts, AreLoggedWithTheirLineAndTheTrainGoesOn) {
    const road::Scratch scratch;
    const auto& [bad, block, label] = GetParam();
    const std::string stop = std::string("M=STOP;C=COACH_A;P=50;V=30;D=R") + label + ";T=" + bad.wait;
    const std::string head = road::DemoHead(5) + "$SKIPERR yes\n" + block.head;
    road::WriteFile("waits.ttt", head + stop + "\n" + "M=SIMPLE;C=DIESEL;V=30;D=R\n" + block.tail);
    const std::string stopLine = "waits.ttt line " + std::to_string(std::count(head.begin(), head.end(), '\n') + 1);
    int stops = 0, diesels = 0;
    bool stopBefore = false, dieselBefore = false;
    const road::Run run = road::RunScript("waits.ttt", kFrames, [&](const road::Frame&) {
        bool stopping = false, diesel = false;
        for (int32_t t : road::TrainsWithPictures()) {
            stopping = stopping || road::LineText(t) == stop;
            diesel = diesel || road::LineText(t).rfind("M=SIMPLE;C=DIESEL", 0) == 0;
        }
        stops += stopping && !stopBefore;
        diesels += diesel && !dieselBefore;
        stopBefore = stopping;
        dieselBefore = diesel;
    });
    EXPECT_EQ(run.frames, kFrames) << "the show runs on\n" << run.log;
    EXPECT_GE(stops, 2) << "the stop's train comes again";
    EXPECT_GE(diesels, 1) << "and the next line's between them\n" << run.log;
    const int entries = road::CountLogLines(run.log, bad.logged);
    EXPECT_GE(entries, 1) << run.log;
    EXPECT_LE(entries, stops) << "one entry per train at the stop\n" << run.log;
    EXPECT_EQ(road::CountLogLines(run.log, stopLine), entries) << "each names the line\n" << run.log;
    EXPECT_EQ(road::CountLogLines(run.log, "MainLoop"), 0) << run.log;
}

INSTANTIATE_TEST_SUITE_P(Road, RoadWaitTexts,
                         ::testing::Combine(::testing::ValuesIn(kBadWaits), ::testing::ValuesIn(kBlocks),
                                            ::testing::Values(std::string(), std::string(";TX=Local train"))),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).what) + "On" + std::get<1>(info.param).what +
                                    (std::get<2>(info.param).empty() ? "" : "WithALabel");
                         });

}  // namespace
