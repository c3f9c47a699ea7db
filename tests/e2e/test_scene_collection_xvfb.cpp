// The scene collection (data/scenes) as a user starts it: each script and its stock put first
// in the recent files (`yov /addcnf`, `yov /addstk`), then `yov /w` on a real X server (Xvfb)
// for a few seconds of show. The show window is drawn and its picture changes as the trains
// come; Esc ends the program with status 0; the error log is empty, or for the scene with a
// broken line holds nothing but that line's entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "xvfb_fixture.h"

namespace {

constexpr int kWidth = 800;  // the first size of a windowed show
constexpr int kHeight = 600;
constexpr int kShowMs = 3000;
// The collection's scene with a broken line, and the entry each attempt at it writes.
const char* const kBrokenScene = "branch_line.ttt";
const char* const kBrokenEntry = "Picture COACH_C not found";

std::vector<std::string> CollectionScenes() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(YOV_SCENE_DATA))
        if (e.path().extension() == ".ttt") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool Uniform(const std::vector<uint32_t>& pixels) {
    return std::all_of(pixels.begin(), pixels.end(), [&](uint32_t p) { return p == pixels.front(); });
}

class SceneCollectionShow : public xvfb_test::YovOnX, public ::testing::WithParamInterface<std::string> {};

TEST_P(SceneCollectionShow, RunsInAWindowAndEndsOnEsc) {
    const QString scene = QString(YOV_SCENE_DATA "/") + QString::fromStdString(GetParam());
    ASSERT_TRUE(xvfb_test::addRecentFiles(env, scene, YOV_SCENE_DATA "/scenes.stk"));
    const xcb_window_t window = xvfb_test::startWindowedShow(yov, env, c, kWidth, kHeight);
    ASSERT_NE(window, 0u) << "no show window; stderr: " << standardError();
    // Drawn once the window shows more than one colour.
    std::vector<uint32_t> first;
    QElapsedTimer waited;
    waited.start();
    while ((first.empty() || Uniform(first)) && waited.elapsed() < 20000 && yov.state() == QProcess::Running) {
        yov.waitForFinished(100);
        first = xvfb_test::grabWindow(c, window, kWidth, kHeight);
    }
    ASSERT_FALSE(first.empty() || Uniform(first)) << "the scene is drawn";
    yov.waitForFinished(kShowMs);
    const std::vector<uint32_t> last = xvfb_test::grabWindow(c, window, kWidth, kHeight);
    EXPECT_NE(first, last) << "the trains move";

    const xvfb_test::EndOfShow end = xvfb_test::endWithEscape(yov, c, window);
    EXPECT_TRUE(end.endedByItself) << "Esc ends the show";
    EXPECT_TRUE(end.normalExit);
    EXPECT_EQ(end.exitCode, 0) << end.standardError;

    const std::string logged = xvfb_test::errorLog(home);
    if (GetParam() != kBrokenScene) {
        EXPECT_EQ(logged, "");
        return;
    }
    std::istringstream lines(logged);
    std::string line;
    std::getline(lines, line);  // "Rolvane started at ...", when anything was logged
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        EXPECT_TRUE(line == kBrokenEntry || line.rfind("  from " + scene.toStdString() + " ", 0) == 0) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Xvfb, SceneCollectionShow, ::testing::ValuesIn(CollectionScenes()),
                         [](const ::testing::TestParamInfo<std::string>& i) {
                             return std::filesystem::path(i.param).stem().string();
                         });

}  // namespace
