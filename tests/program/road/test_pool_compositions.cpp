// A pool line extends the composition of the line that picked it: "C+=" appends vehicles,
// "C-=" puts them in front, "C#=" gives a composition only where the line has none, and a
// plain "C=" leaves the line's own (the line's values come first). Shown on a path whose one
// line takes its pool's lines in order, train after train.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "script_show_fixture.h"
#include "program/trains/train_records.h"
#include "program/trains/train_picture.h"

namespace {

using Names = std::vector<std::string>;

std::string Text(const std::vector<Names>& runs) {
    std::string s;
    for (const Names& r : runs) {
        s += "[";
        for (const std::string& n : r) s += n + " ";
        s += "] ";
    }
    return s;
}

TEST(RoadPoolCompositions, PoolLinesExtendTheLinesComposition) {
    const road::Scratch scratch;
    struct PoolLine {
        const char* line;
        Names train;
    };
    const std::vector<PoolLine> pool = {
        {"C+=,COACH_A,COACH_B", {"E40", "COACH_A", "COACH_B"}},
        {"C-=DIESEL,", {"DIESEL", "E40"}},
        {"C-=DIESEL,;C+=,WAGON_BOX", {"DIESEL", "E40", "WAGON_BOX"}},
        {"C#=RAILCAR", {"E40"}},
        {"C=RAILCAR", {"E40"}},
    };
    std::string script =
        road::DemoHead(2) + "$SCENE\n$PATH Y=50;SEQ=F;NL\nM=SIMPLE;C=E40;V=40;D=R;POOL=P\n$POOL N=P;SEQ=F\n";
    for (const PoolLine& p : pool) script += std::string(p.line) + "\n";
    road::WriteFile("pool.ttt", script + "$ENDPOOL\n$ENDPATH\n$ENDSCENE\n");
    std::vector<Names> runs;
    bool before = false;  // a train waited at the line's start in the frame before
    const road::Run run = road::RunScript("pool.ttt", 2500, [&](const road::Frame&) {
        const std::vector<int32_t> trains = road::TrainsWithPictures();
        // A new train stands left of the line's start; the last one left it on the right.
        const bool waiting = !trains.empty() && yov::trainPictures()[yov::trains().at(trains.front()).Members[1]].X < 0;
        if (waiting && !before) {
            // Left to right along the line: a train running right shows its front last.
            Names names = road::VehicleNames(trains.front());
            runs.emplace_back(names.rbegin(), names.rend());
        }
        before = waiting;
    });
    EXPECT_EQ(run.log, "");
    ASSERT_GE(runs.size(), pool.size() + 1) << Text(runs);
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i], pool[i % pool.size()].train) << "train " << i << " of " << Text(runs);
    }
}

// The block example of the scene-script document, as a reader copies it into a script: its
// pool's additional parameters reach the trains of the pool's lines.
TEST(RoadPoolCompositions, TheDocumentsBlockExampleRuns) {
    const road::Scratch scratch;
    std::ifstream file(std::string(YOV_DEMO_DATA) + "/../../doc/timtabe.htm");
    const std::string doc((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    size_t at = doc.find("<pre>$SECTION");
    ASSERT_NE(at, std::string::npos);
    at += 5;
    std::string example = doc.substr(at, doc.find("</pre>", at) - at);
    ASSERT_NE(example.find("$POOL"), std::string::npos) << example;
    for (const auto& [entity, text] : {std::pair{"&lt;", "<"}, std::pair{"&gt;", ">"}, std::pair{"&amp;", "&"}}) {
        for (size_t e = example.find(entity); e != std::string::npos; e = example.find(entity, e))
            example.replace(e, std::string(entity).size(), text);
    }
    // The example's "WAGON" is one of the stock's wagons.
    const std::string stock = road::WriteDemoStockWith("wagons.stk", "WAGON;N  *YOV;G;;wagon_box.gif\n");
    road::WriteFile("example.ttt", road::ScriptHead(3, stock) + example + "\n");
    // The group's diesel with the wagons of a pool line, at the pool's speed.
    const std::vector<Names> trains = {{"DIESEL", "WAGON_BOX", "WAGON_BOX", "WAGON_BOX"},
                                       {"DIESEL", "WAGON_TANK", "WAGON_BOX"}};
    std::vector<Names> freight;
    std::vector<int32_t> before;
    const road::Run run = road::RunScript("example.ttt", 3000, [&](const road::Frame&) {
        std::vector<int32_t> now;
        for (int32_t t : road::TrainsWithPictures()) {
            if (road::LineText(t) != "M=SIMPLE;C=DIESEL") continue;
            const int32_t picture = yov::trains().at(t).Members[1];
            now.push_back(picture);
            if (std::find(before.begin(), before.end(), picture) != before.end()) continue;
            Names names = road::VehicleNames(t);
            // Front first: a train running right shows its front last.
            if (yov::trainPictures()[picture].Dir > 0) std::reverse(names.begin(), names.end());
            freight.push_back(names);
            EXPECT_FLOAT_EQ(yov::trainPictures()[picture].Speed, 6.0f) << Text({names});
        }
        before = now;
    });
    EXPECT_EQ(run.log, "");
    ASSERT_GE(freight.size(), 2u) << Text(freight);
    for (const Names& n : freight) EXPECT_NE(std::find(trains.begin(), trains.end(), n), trains.end()) << Text({n});
}

}  // namespace
