// A line whose parameters cannot be read when its train starts, from a script's text:
// additional parameters written without their brackets, given on the line, on its block or on
// the pool it takes its train from. Each attempt writes one entry that names the script line
// the train starts from, and the block goes on with its next line.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "script_show_fixture.h"

namespace {

struct StartCase {
    const char* what;
    const char* script;
    int line;  // the line of the script that fails, counted after the head
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.what; }

const StartCase kCases[] = {
    {"OnTheLine",
     "$SCENE\n$PATH Y=50;SEQ=F;NL\nM=SIMPLE;C=E40;V=30;D=R;AP=V=6\nM=SIMPLE;C=DIESEL;V=30;D=R\n"
     "$ENDPATH\n$ENDSCENE\n",
     3},
    {"OnItsPool",
     "$SCENE\n$PATH Y=50;SEQ=F;NL\nM=SIMPLE;C=E40;V=30;D=R;POOL=P\nM=SIMPLE;C=DIESEL;V=30;D=R\n"
     "$POOL N=P;AP=V=6\nC+=,WAGON_BOX\n$ENDPOOL\n$ENDPATH\n$ENDSCENE\n",
     3},
    {"OnASectionLine",
     "$SECTION Y=0;DY=80;AB=10;VH=60;BL=10;SEQ=F;NL\nM=SIMPLE;C=E40;V=30;D=R;TX=Express;AP=TB=PU\n"
     "M=SIMPLE;C=DIESEL;V=30;D=R\n$ENDSECTION\n",
     2},
};

class RoadStartErrors : public ::testing::TestWithParam<StartCase> {};

TEST_P(RoadStartErrors, NameTheScriptLine) {
    const road::Scratch scratch;
    const std::string head = road::DemoHead(5) + "$SKIPERR yes\n";
    road::WriteFile("starts.ttt", head + GetParam().script);
    const std::string line =
        "starts.ttt line " + std::to_string(std::count(head.begin(), head.end(), '\n') + GetParam().line);
    bool diesel = false;
    const road::Run run = road::RunScript("starts.ttt", 1500, [&](const road::Frame&) {
        for (int32_t t : road::TrainsWithPictures())
            diesel = diesel || road::LineText(t).rfind("M=SIMPLE;C=DIESEL", 0) == 0;
    });
    const int entries = road::CountLogLines(run.log, "Additional parameters should be enclosed in brackets");
    EXPECT_GE(entries, 1) << run.log;
    EXPECT_EQ(road::CountLogLines(run.log, line), entries) << "each entry names the line\n" << run.log;
    EXPECT_TRUE(diesel) << "the next line runs";
}

INSTANTIATE_TEST_SUITE_P(Road, RoadStartErrors, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StartCase>& i) { return std::string(i.param.what); });

}  // namespace
