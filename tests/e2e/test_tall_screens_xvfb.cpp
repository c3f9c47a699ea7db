// The demo scene full screen on the screens of today, taller than its landscape (768 rows):
// the show fills the rows above the picture with the scene's background colour, which goes on
// with the sky at the picture's top. At 1920 x 1080 a flat pale band stood over the top 312
// rows with a hard edge against the picture's deep blue. Down the upper half of the screen
// (the sky and its clouds, above the hills and the station) no row's average colour differs
// from the row above it by more than the edge of the clouds makes it (16 in a channel; the
// pale band's edge made 88).
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "xvfb_fixture.h"

namespace {

using xvfb_test::XServer;

struct Size {
    int width;
    int height;
};

// The average colour of each row, per channel.
std::vector<std::array<double, 3>> rowMeans(const std::vector<uint32_t>& px, int width, int height) {
    std::vector<std::array<double, 3>> means(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        std::array<double, 3> sum{};
        for (int x = 0; x < width; ++x) {
            const uint32_t p = px[static_cast<size_t>(y) * width + x];
            sum[0] += (p >> 16) & 0xFF;
            sum[1] += (p >> 8) & 0xFF;
            sum[2] += p & 0xFF;
        }
        for (double& s : sum) s /= width;
        means[static_cast<size_t>(y)] = sum;
    }
    return means;
}

// The largest step of a row's average colour from the row above it, in one channel, down to
// `rows`; and where it is.
std::pair<double, int> largestStep(const std::vector<std::array<double, 3>>& means, int rows) {
    double largest = 0;
    int at = 0;
    for (int y = 1; y < rows; ++y)
        for (size_t k = 0; k < 3; ++k) {
            const double step = std::abs(means[static_cast<size_t>(y)][k] - means[static_cast<size_t>(y) - 1][k]);
            if (step > largest) {
                largest = step;
                at = y;
            }
        }
    return {largest, at};
}

class TallScreen : public ::testing::TestWithParam<Size> {};

TEST_P(TallScreen, TheSkyGoesOnAboveTheDemoWithoutAnEdge) {
    const Size s = GetParam();
    XServer& x = s.width == 1920 ? XServer::screen1920x1080() : XServer::screen2560x1440();
    ASSERT_NE(x.connection(), nullptr) << x.failure().toStdString();
    xcb_connection_t* c = x.connection();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QProcessEnvironment env = xvfb_test::yovEnvironment(home, x);
    ASSERT_TRUE(xvfb_test::addDemoFiles(env));
    QProcess yov;
    const xcb_window_t show = xvfb_test::startShow(yov, env, {"/f"}, c, s.width, s.height);
    ASSERT_NE(show, 0u) << yov.readAllStandardError().toStdString();
    // The scene's picture is there once the station's bricks are: the sky's rows alone may
    // already be in the background's colour.
    std::vector<uint32_t> px;
    QElapsedTimer waited;
    waited.start();
    const int landscapeTop = s.height - 768;
    while (waited.elapsed() < 20000 && yov.state() == QProcess::Running) {
        yov.waitForFinished(200);
        px = xvfb_test::grabWindow(c, show, s.width, s.height);
        if (px.empty()) continue;
        const auto means = rowMeans(px, s.width, s.height);
        // Below the picture's top the sky darkens upwards: a drawn picture's rows differ there.
        if (means[static_cast<size_t>(landscapeTop + 400)] != means[0]) break;
    }
    ASSERT_FALSE(px.empty());
    const auto means = rowMeans(px, s.width, s.height);
    const auto [step, at] = largestStep(means, s.height / 2);
    EXPECT_LE(step, 30.0) << "a row's average colour jumps by " << step << " at row " << at << " of " << s.height
                          << " (the landscape's top is row " << landscapeTop << ")";
    const xvfb_test::EndOfShow end = xvfb_test::endWithEscape(yov, c, show);
    EXPECT_TRUE(end.endedByItself) << end.standardError;
    EXPECT_EQ(xvfb_test::errorLog(home), "");
}

INSTANTIATE_TEST_SUITE_P(Xvfb, TallScreen, ::testing::Values(Size{1920, 1080}, Size{2560, 1440}),
                         [](const ::testing::TestParamInfo<Size>& i) {
                             return std::to_string(i.param.width) + "x" + std::to_string(i.param.height);
                         });

}  // namespace
