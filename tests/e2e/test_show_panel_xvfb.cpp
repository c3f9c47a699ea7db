// The speed panel as a user meets it on a real X server: V on a paused show draws the panel over
// the scene, in a window and full screen, at text scale 1 and 2; Esc (or its Cancel's letter)
// closes it and leaves the scene as it was, and the show's keys are the show's again: Enter
// ends it. The window painted its frames on X itself and gave the panel nothing to paint with:
// nothing was drawn, the panel took every key, and stderr filled with Qt's painter warnings.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <xcb/xcb.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "xvfb_fixture.h"

namespace {

constexpr xcb_keysym_t kSpace = 0x20;
constexpr xcb_keysym_t kEscape = 0xff1b;
constexpr xcb_keysym_t kReturn = 0xff0d;
constexpr qint64 kPatienceMs = 10000;

struct PanelCase {
    const char* name;
    const char* road;  // "/w", "/f" or "/s"
    const char* scale;
    int width;  // of the show window
    int height;
    bool closeByLetter;  // Alt+C (Cancel's letter) instead of Esc
};

const PanelCase kCases[] = {
    {"WindowAtScale1", "/w", "1", 800, 600, false},      {"WindowAtScale1ByItsLetter", "/w", "1", 800, 600, true},
    {"FullScreenAtScale1", "/f", "1", 1280, 800, false}, {"FullScreenAtScale2", "/f", "2", 1280, 800, false},
    {"ScreenSaverAtScale2", "/s", "2", 1280, 800, true},
};

void press(xcb_connection_t* c, xcb_window_t w, xcb_keysym_t key, uint16_t modifiers = 0) {
    xvfb_test::sendKey(c, w, xvfb_test::keycodeOf(c, key, 0), modifiers);
}

// The pixels two grabs differ in, with their bounding box.
struct Change {
    long pixels = 0;
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
};
Change changeBetween(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int width) {
    Change ch;
    if (a.size() != b.size()) return ch;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        const int x = static_cast<int>(i % static_cast<size_t>(width));
        const int y = static_cast<int>(i / static_cast<size_t>(width));
        ++ch.pixels;
        ch.left = std::min(ch.left, x);
        ch.top = std::min(ch.top, y);
        ch.right = std::max(ch.right, x);
        ch.bottom = std::max(ch.bottom, y);
    }
    return ch;
}

class SpeedPanel : public xvfb_test::YovOnX, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(SpeedPanel, IsDrawnClosesOnEscAndGivesTheKeysBack) {
    const PanelCase& k = GetParam();
    env.insert("QT_SCALE_FACTOR", k.scale);
    const xcb_window_t window = startDemo({k.road}, k.width, k.height);
    ASSERT_NE(window, 0u) << "no show window; stderr: " << standardError();
    xvfb_test::focusWindow(c, window);
    yov.waitForFinished(2000);  // the scene drawn
    ASSERT_EQ(yov.state(), QProcess::Running) << yov.readAllStandardError().toStdString();
    const auto grab = [&] { return xvfb_test::grabWindow(c, window, k.width, k.height); };

    // Paused, the scene stands still: what the panel covers is all that changes.
    // Paused once two looks half a second apart see the same scene (a loaded machine may take
    // its time over the key).
    press(c, window, kSpace);
    std::vector<uint32_t> paused = grab();
    QElapsedTimer waited;
    waited.start();
    for (bool still = false; !still && waited.elapsed() < kPatienceMs && yov.state() == QProcess::Running;) {
        yov.waitForFinished(500);
        std::vector<uint32_t> now = grab();
        still = now == paused;
        paused = std::move(now);
    }
    ASSERT_FALSE(paused.empty()) << "the window cannot be read";

    press(c, window, 'v');
    Change panel;
    waited.restart();
    while (panel.pixels < 30000 && waited.elapsed() < kPatienceMs && yov.state() == QProcess::Running) {
        yov.waitForFinished(100);
        panel = changeBetween(paused, grab(), k.width);
    }
    EXPECT_GE(panel.pixels, 30000) << "V draws the panel over the scene";
    EXPECT_NEAR((panel.left + panel.right) / 2, k.width / 2, 40) << "in the middle of the show";
    EXPECT_NEAR((panel.top + panel.bottom) / 2, k.height / 2, 40);

    if (k.closeByLetter)
        press(c, window, 'c', XCB_MOD_MASK_1);
    else
        press(c, window, kEscape);
    bool closed = false;
    waited.restart();
    while (!closed && waited.elapsed() < kPatienceMs && yov.state() == QProcess::Running) {
        yov.waitForFinished(100);
        closed = grab() == paused;
    }
    EXPECT_TRUE(closed) << "the panel closes and the paused scene is whole again";

    press(c, window, kReturn);
    EXPECT_TRUE(endsWithin(kPatienceMs)) << "Enter ends the show once the panel is closed";
    const std::string standardError = yov.readAllStandardError().toStdString();
    EXPECT_EQ(yov.exitCode(), 0) << standardError;
    EXPECT_EQ(standardError.find("QPainter"), std::string::npos) << standardError;
    EXPECT_EQ(standardError.find("paintEngine"), std::string::npos) << standardError;
    EXPECT_EQ(xvfb_test::errorLog(home), "");
}

INSTANTIATE_TEST_SUITE_P(Xvfb, SpeedPanel, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PanelCase>& info) { return std::string(info.param.name); });

}  // namespace
