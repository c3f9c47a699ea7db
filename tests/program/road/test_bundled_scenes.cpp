// Every scene bundled with the program runs as a user first sees it: read from its text and
// shown for a minute, its trains come, a line that starts snow snows, and the error log stays
// empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "program/trains/train_records.h"
#include "script_show_fixture.h"

namespace {

std::vector<std::string> BundledScenes() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(YOV_DEMO_DATA))
        if (e.path().extension() == ".ttt") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class RoadBundledScenes : public ::testing::TestWithParam<std::string> {};

TEST_P(RoadBundledScenes, RunAMinuteWithAnEmptyErrorLog) {
    if (road::RunInChild()) return;
    // Beside its stock and pictures, as it is installed.
    road::WriteDemoStockWith("demo.stk", "");
    std::ifstream in(road::DemoFile(GetParam()), std::ios::binary);
    road::WriteFile(GetParam(), std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    std::set<std::string> ran, snowing;
    const road::Run run = road::RunScript(GetParam(), 3000, [&](const road::Frame&) {
        for (int32_t t : road::TrainsWithPictures()) {
            ran.insert(road::LineText(t));
            if ((yov::trains().at(t).Flags & yov::train_flag::kFallingSnow) != 0) snowing.insert(road::LineText(t));
        }
    });
    EXPECT_EQ(run.frames, 3000);
    EXPECT_EQ(run.log, "");
    EXPECT_FALSE(ran.empty()) << "trains come";
    for (const std::string& line : ran)
        if (line.find("[SNOW:") != std::string::npos) EXPECT_EQ(snowing.count(line), 1u) << line;
}

INSTANTIATE_TEST_SUITE_P(Road, RoadBundledScenes, ::testing::ValuesIn(BundledScenes()),
                         [](const ::testing::TestParamInfo<std::string>& i) {
                             return std::filesystem::path(i.param).stem().string();
                         });

}  // namespace
