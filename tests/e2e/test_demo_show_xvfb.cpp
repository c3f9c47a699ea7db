// The demo show as a user sees it: `yov /w` on the bundled demo scene on a real X server
// (Xvfb) for 20 seconds. The window's picture, grabbed every second, changes where trains run
// (the tracks' bands) and nowhere else (the sky, the hills and the station's upper floors);
// nothing reaches the error log; Esc ends the show and the program with status 0. The first
// and last grabs are written to the build folder (demo_show_first.png, demo_show_last.png).
#include <gtest/gtest.h>

#include <QImage>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "xvfb_fixture.h"

namespace {

constexpr int kWidth = 800;  // the first size of a windowed show
constexpr int kHeight = 600;
constexpr int kSeconds = 20;
// The demo's upper track has its rail line 140 pixels above the scene's bottom, its trains 60
// pixels tall with pantographs and wire above them: nothing above this row moves.
constexpr int kStillAbove = kHeight - 140 - 60 - 30;

std::vector<uint32_t> grab(xcb_connection_t* c, xcb_window_t w) { return xvfb_test::grabWindow(c, w, kWidth, kHeight); }

void save(const std::vector<uint32_t>& pixels, const char* name) {
    QImage image(reinterpret_cast<const uchar*>(pixels.data()), kWidth, kHeight, QImage::Format_RGB32);
    image.save(QString(YOV_BIN_DIR) + "/../" + name);
}

struct Change {
    int pixels = 0;
    int topRow = kHeight;
};

Change compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    Change d;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const size_t i = static_cast<size_t>(y) * kWidth + x;
            if (a[i] == b[i]) continue;
            ++d.pixels;
            d.topRow = std::min(d.topRow, y);
        }
    }
    return d;
}

class DemoShow : public xvfb_test::YovOnX {};

TEST_F(DemoShow, RunsInAWindowMovesOnlyWhereTrainsRunAndEndsOnEsc) {
    const xcb_window_t window = startDemo({"/w"}, kWidth, kHeight);
    ASSERT_NE(window, 0u) << "no show window; stderr: " << standardError();

    // The scene is drawn once the sky above the tracks has more than the window's first colour
    // (a slow start, as under a sanitizer, shows the bare window for a while).
    QElapsedTimer waited;
    waited.start();
    for (bool drawn = false; !drawn && waited.elapsed() < 20000 && yov.state() == QProcess::Running;) {
        const std::vector<uint32_t> first = grab(c, window);
        drawn = !first.empty() && std::any_of(first.begin(), first.begin() + kStillAbove * kWidth,
                                              [&](uint32_t p) { return p != first[0]; });
        if (!drawn) yov.waitForFinished(100);
    }

    std::vector<std::vector<uint32_t>> frames;
    for (int s = 0; s < kSeconds && yov.state() == QProcess::Running; ++s) {
        yov.waitForFinished(1000);
        frames.push_back(grab(c, window));
        ASSERT_FALSE(frames.back().empty()) << "the window cannot be read";
    }
    ASSERT_EQ(frames.size(), static_cast<size_t>(kSeconds)) << yov.readAllStandardError().toStdString();
    save(frames.front(), "demo_show_first.png");
    save(frames.back(), "demo_show_last.png");
    int changing = 0;
    for (size_t i = 1; i < frames.size(); ++i) {
        const Change d = compare(frames[i - 1], frames[i]);
        changing += d.pixels > 0;
        EXPECT_GE(d.topRow, kStillAbove) << "second " << i << ": the scene above the tracks changed";
    }
    EXPECT_GE(changing, kSeconds * 3 / 4) << "trains run: most seconds show a change";

    const xvfb_test::EndOfShow end = xvfb_test::endWithEscape(yov, c, window);
    EXPECT_TRUE(end.endedByItself) << "Esc ends the show";
    EXPECT_TRUE(end.normalExit);
    EXPECT_EQ(end.exitCode, 0) << end.standardError;
    const std::string logged = xvfb_test::errorLog(home);
    EXPECT_EQ(logged, "") << "no error-log line";
}

}  // namespace
