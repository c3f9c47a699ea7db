// A group of two lines without NL counts two picks (its limit count), so one run of it starts
// its two lines and ends; it runs again only when the block around it picks it again, with
// its counters reset (a block with no limit of its own, as the script's root, picks on for
// ever, at random where its sequence is random). Shown from the script's text, over many seeds:
// a section that picks the group once (LC=1) and is picked again by the root, and the lines
// the group starts counted against the section's runs. The group's lines labelled and not,
// running either way, on a way of their own and the section's.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

#include "fresh_program_state.h"
#include "program/trains/section_table.h"
#include "program/trains/train_records.h"
#include "script_show_fixture.h"
#include "test_program.h"

namespace {

struct GroupCase {
    const char* name;
    const char* group;  // the group's header parameters
    const char* lines;  // its two lines
};
void PrintTo(const GroupCase& c, std::ostream* os) { *os << c.name; }

const GroupCase kCases[] = {
    {"InOrder", "SEQ=F", "C=E40;V=30;TX=first\nC=RAILCAR;V=30;TX=second\n"},
    {"Unlabelled", "SEQ=F;D=L", "C=E40;V=30\nC=RAILCAR;V=50\n"},
    {"OnAWayOfItsOwn", "SEQ=F;W=AT", "C=E40;V=30;TX=first\nC=DIESEL;V=40;W=E\n"},
};

constexpr int kSeeds = 12;
constexpr int kFrames = 3000;

class RoadGroupRuns : public ::testing::TestWithParam<GroupCase> {};

TEST_P(RoadGroupRuns, TwoLinesARunAndARunAPickOfTheBlockAroundIt) {
    for (int seed = 1; seed <= kSeeds; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // A show of its own for each seed, on a program object of its own.
        program_test::TestProgram own;
        program_test::FreshProgramState fresh;
        const road::Scratch scratch;
        road::WriteFile("group.ttt", road::DemoHead(seed) + "$SECTION Y=100;DY=100;AB=20;VH=60;BL=20;LC=1;W=E\n$GRP " +
                                         GetParam().group + "\n" + GetParam().lines + "$ENDGROUP\n$ENDSECTION\n");
        // A train record's line, while it has pictures: a line starts where a record shows
        // pictures it did not show the frame before, or another line's (the group's two lines
        // differ, and in order neither follows itself).
        std::map<int32_t, std::string> running;
        int lineStarts = 0;
        int sectionRuns = 0;  // ended
        uint8_t sectionState = 0;
        int32_t section = 0;
        const road::Run run = road::RunScript("group.ttt", kFrames, [&](const road::Frame&) {
            if (section == 0) {
                for (int32_t s = 1; s <= yov::ScriptBlockCount(); ++s)
                    if (yov::sectRec(s).Type == yov::sect_type::kSection) section = s;
            }
            const uint8_t state = section != 0 ? yov::sectRec(section).RunState : 0;
            if (state == yov::sect_state::kEnded && sectionState != yov::sect_state::kEnded) ++sectionRuns;
            sectionState = state;
            std::map<int32_t, std::string> now;
            for (int32_t t : road::TrainsWithPictures()) now[t] = road::LineText(t);
            for (const auto& [t, line] : now) {
                const auto before = running.find(t);
                if (before == running.end() || before->second != line) ++lineStarts;
            }
            running = now;
        });
        ASSERT_EQ(run.frames, kFrames);
        ASSERT_EQ(run.log, "");
        ASSERT_GE(sectionRuns, 2) << "the root picked the section again; " << lineStarts << " lines started";
        // The run under way when the frames end may have started one line or two.
        EXPECT_GE(lineStarts, 2 * sectionRuns);
        EXPECT_LE(lineStarts, 2 * sectionRuns + 2) << sectionRuns << " runs of the section";
    }
}

INSTANTIATE_TEST_SUITE_P(Road, RoadGroupRuns, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
