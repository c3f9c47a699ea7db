// The show in the window a desktop gives it, on a real X server: a screen-saver daemon's
// window of any size on a screen of another size (the daemon settings' preview of 535 x 300,
// a window smaller than the screen, one as large), and one window per monitor on one wide X
// screen with a copy of yov in each, is filled whole by the show, laid out for that window,
// also after the window was resized; the preview follows its host window when that is
// resized.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "xvfb_fixture.h"

namespace {

using xvfb_test::XServer;

constexpr qint64 kPatienceMs = 20000;  // for the first pictures, also under a sanitizer

xcb_window_t makeWindow(xcb_connection_t* c, int x, int y, int width, int height) {
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t w = xcb_generate_id(c);
    const uint32_t values[] = {screen->black_pixel};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, static_cast<int16_t>(x), static_cast<int16_t>(y),
                      static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL, values);
    xcb_map_window(c, w);
    xcb_flush(c);
    return w;
}

void resizeWindow(xcb_connection_t* c, xcb_window_t w, int width, int height) {
    const uint32_t size[] = {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
    xcb_configure_window(c, w, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    xcb_flush(c);
}

// The share of pixels that are not black in each quarter of the window: top left, top right,
// bottom left, bottom right. All 0 when the window cannot be read.
std::array<double, 4> drawnQuarters(xcb_connection_t* c, xcb_window_t w, int width, int height) {
    const std::vector<uint32_t> px = xvfb_test::grabWindow(c, w, width, height);
    std::array<double, 4> share{};
    if (px.empty()) return share;
    std::array<int, 4> drawn{};
    std::array<int, 4> all{};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int q = (y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0);
            ++all[q];
            drawn[q] += px[static_cast<size_t>(y) * width + x] != 0;
        }
    }
    for (int q = 0; q < 4; ++q) share[q] = all[q] != 0 ? static_cast<double>(drawn[q]) / all[q] : 0.0;
    return share;
}

// The scene of the demo covers its window but for its dark lines: a quarter is drawn when
// nine pixels of ten in it are.
constexpr double kDrawn = 0.9;

bool wholeWindowDrawn(const std::array<double, 4>& quarters) {
    for (double q : quarters)
        if (q < kDrawn) return false;
    return true;
}

std::string quartersText(const std::array<double, 4>& q) {
    return "top left " + std::to_string(q[0]) + ", top right " + std::to_string(q[1]) + ", bottom left " +
           std::to_string(q[2]) + ", bottom right " + std::to_string(q[3]);
}

// One yov drawing the demo scene into a daemon's window, in a home of its own.
struct DaemonShow {
    QTemporaryDir home;
    QProcess yov;
    xcb_window_t window = 0;
    int width = 0;
    int height = 0;

    // Named by --window-id, or as XScreenSaver names it: --root with XSCREENSAVER_WINDOW. False
    // when the demo cannot be chosen or yov does not start.
    bool start(const XServer& server, xcb_window_t w, int windowWidth, int windowHeight, bool daemonVariable = false) {
        window = w;
        width = windowWidth;
        height = windowHeight;
        QProcessEnvironment env = xvfb_test::yovEnvironment(home, server);
        if (!xvfb_test::addDemoFiles(env)) return false;
        if (daemonVariable) env.insert("XSCREENSAVER_WINDOW", QString::number(w));
        yov.setProcessEnvironment(env);
        yov.start(QString(YOV_BIN_DIR) + "/yov",
                  daemonVariable ? QStringList{"--root"} : QStringList{"--window-id", QString::number(w)});
        return yov.waitForStarted(5000);
    }
    std::array<double, 4> quarters(xcb_connection_t* c) const { return drawnQuarters(c, window, width, height); }
    // Ends it with SIGTERM, as the daemon does; whether it ended with status 0.
    bool end() {
        yov.terminate();
        const bool ended = yov.waitForFinished(5000);
        if (!ended) {
            yov.kill();
            yov.waitForFinished();
        }
        return ended && yov.exitStatus() == QProcess::NormalExit && yov.exitCode() == 0;
    }
};

// Waits until every show has drawn its whole window, or the patience is out; whether they all
// did.
bool waitUntilDrawn(xcb_connection_t* c, std::vector<DaemonShow*> shows) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        bool all = true;
        for (DaemonShow* s : shows) all = all && wholeWindowDrawn(s->quarters(c));
        if (all) return true;
        for (DaemonShow* s : shows)
            if (s->yov.state() != QProcess::Running) return false;
        if (waited.elapsed() >= kPatienceMs) return false;
        shows.front()->yov.waitForFinished(100);
    }
}

struct SizeCase {
    const char* name;
    int width;
    int height;
};

// On a 1280 x 720 screen.
const SizeCase kSizes[] = {
    {"SettingsPreviewOf535x300", 535, 300},
    {"WindowOf800x450", 800, 450},
    {"WindowAsLargeAsTheScreen", 1280, 720},
};

class DaemonWindow : public ::testing::TestWithParam<SizeCase> {};

TEST_P(DaemonWindow, IsFilledWholeByTheShow) {
    const SizeCase& k = GetParam();
    XServer& x = XServer::screen1280x720();
    ASSERT_NE(x.connection(), nullptr) << x.failure().toStdString();
    xcb_connection_t* c = x.connection();
    const xcb_window_t w = makeWindow(c, 0, 0, k.width, k.height);
    DaemonShow show;
    ASSERT_TRUE(show.home.isValid());
    ASSERT_TRUE(show.start(x, w, k.width, k.height));
    const bool drawn = waitUntilDrawn(c, {&show});
    EXPECT_TRUE(drawn) << "the window's quarters drawn: " << quartersText(show.quarters(c))
                       << "; stderr: " << show.yov.readAllStandardError().toStdString();
    EXPECT_TRUE(show.end()) << show.yov.readAllStandardError().toStdString();
    EXPECT_EQ(xvfb_test::errorLog(show.home), "");
    xcb_destroy_window(c, w);
    xcb_flush(c);
}

INSTANTIATE_TEST_SUITE_P(Xvfb, DaemonWindow, ::testing::ValuesIn(kSizes),
                         [](const ::testing::TestParamInfo<SizeCase>& i) { return std::string(i.param.name); });

// A daemon gives each monitor a window of the monitor's size on one X screen as wide as both,
// and starts a copy of the screen saver in each (the second named as XScreenSaver names it).
TEST(DaemonWindows, TwoMonitorsSideBySideAreEachFilledByTheirOwnCopy) {
    XServer& x = XServer::screen3840x1080();
    ASSERT_NE(x.connection(), nullptr) << x.failure().toStdString();
    xcb_connection_t* c = x.connection();
    const xcb_window_t left = makeWindow(c, 0, 0, 1920, 1080);
    const xcb_window_t right = makeWindow(c, 1920, 0, 1920, 1080);
    DaemonShow first;
    DaemonShow second;
    ASSERT_TRUE(first.home.isValid() && second.home.isValid());
    ASSERT_TRUE(first.start(x, left, 1920, 1080));
    ASSERT_TRUE(second.start(x, right, 1920, 1080, true));
    const bool drawn = waitUntilDrawn(c, {&first, &second});
    EXPECT_TRUE(drawn) << "left: " << quartersText(first.quarters(c)) << "\nright: " << quartersText(second.quarters(c))
                       << "\nstderr: " << first.yov.readAllStandardError().toStdString()
                       << second.yov.readAllStandardError().toStdString();
    EXPECT_TRUE(first.end());
    EXPECT_TRUE(second.end());
    for (xcb_window_t w : {left, right}) xcb_destroy_window(c, w);
    xcb_flush(c);
}

// Columns the same as the one left of them, from top to bottom: a picture of another size
// scaled to the window repeats every column its scaling doubles, the demo scene drawn at the
// window's size (its grass) hardly any.
int repeatedColumns(xcb_connection_t* c, xcb_window_t w, int width, int height) {
    const std::vector<uint32_t> px = xvfb_test::grabWindow(c, w, width, height);
    if (px.empty()) return width;
    int repeated = 0;
    for (int x = 1; x < width; ++x) {
        bool same = true;
        for (int y = 0; y < height && same; ++y)
            same = px[static_cast<size_t>(y) * width + x] == px[static_cast<size_t>(y) * width + x - 1];
        repeated += same;
    }
    return repeated;
}

// The daemon settings' preview grows with its dialog: the show follows and fills it again,
// laid out for the new size rather than scaled up from the old one.
TEST(DaemonWindows, AResizedWindowIsFilledAgain) {
    XServer& x = XServer::screen1280x720();
    ASSERT_NE(x.connection(), nullptr) << x.failure().toStdString();
    xcb_connection_t* c = x.connection();
    const xcb_window_t w = makeWindow(c, 0, 0, 535, 300);
    DaemonShow show;
    ASSERT_TRUE(show.home.isValid());
    ASSERT_TRUE(show.start(x, w, 535, 300));
    ASSERT_TRUE(waitUntilDrawn(c, {&show})) << quartersText(show.quarters(c));
    resizeWindow(c, w, 800, 450);
    show.width = 800;
    show.height = 450;
    const bool drawn = waitUntilDrawn(c, {&show});
    EXPECT_TRUE(drawn) << "the grown window's quarters drawn: " << quartersText(show.quarters(c));
    // The old scene scaled up shows at once; the new one within a few looks of the watch.
    int repeated = 800;
    QElapsedTimer waited;
    waited.start();
    while ((repeated = repeatedColumns(c, w, 800, 450)) > 40 && waited.elapsed() < 5000 &&
           show.yov.state() == QProcess::Running)
        show.yov.waitForFinished(100);
    EXPECT_LE(repeated, 40) << "columns repeated as a scaled picture repeats them";
    EXPECT_TRUE(show.end()) << show.yov.readAllStandardError().toStdString();
    EXPECT_EQ(xvfb_test::errorLog(show.home), "");
    xcb_destroy_window(c, w);
    xcb_flush(c);
}

// The first child of a window, with its size; 0 when it has none.
xvfb_test::ShownWindow firstChild(xcb_connection_t* c, xcb_window_t w) {
    xvfb_test::ShownWindow child;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
    if (tree == nullptr) return child;
    if (xcb_query_tree_children_length(tree) > 0) {
        child.window = xcb_query_tree_children(tree)[0];
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, child.window), nullptr);
        if (g != nullptr) {
            child.width = g->width;
            child.height = g->height;
        }
        std::free(g);
    }
    std::free(tree);
    return child;
}

// Whether the rail is drawn right of `fromX`: pixels that are not black in the rows below the
// base line, where the rail lies across the window.
bool railDrawnRightOf(xcb_connection_t* c, xcb_window_t host, int width, int height, int fromX) {
    const std::vector<uint32_t> px = xvfb_test::grabWindow(c, host, width, height);
    if (px.empty()) return false;
    const int base = (height - 58) / 2 + 58;  // the rail's top edge: the preview's layout
    int drawn = 0;
    for (int y = base; y < std::min(height, base + 4); ++y)
        for (int x = fromX; x < width; ++x) drawn += px[static_cast<size_t>(y) * width + x] != 0;
    return drawn >= (width - fromX);
}

TEST(PreviewHost, ResizedItIsFilledByThePreviewLaidOutAgain) {
    XServer& x = XServer::get();
    ASSERT_NE(x.connection(), nullptr) << x.failure().toStdString();
    xcb_connection_t* c = x.connection();
    const xcb_window_t host = makeWindow(c, 20, 20, 244, 160);
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess yov;
    yov.setProcessEnvironment(xvfb_test::yovEnvironment(home));
    yov.start(QString(YOV_BIN_DIR) + "/yov", {"/p", QString::number(host)});
    ASSERT_TRUE(yov.waitForStarted(5000));
    QElapsedTimer waited;
    waited.start();
    while (!railDrawnRightOf(c, host, 244, 160, 0) && waited.elapsed() < kPatienceMs &&
           yov.state() == QProcess::Running)
        yov.waitForFinished(50);
    ASSERT_TRUE(railDrawnRightOf(c, host, 244, 160, 0)) << yov.readAllStandardError().toStdString();

    resizeWindow(c, host, 420, 260);
    waited.restart();
    xvfb_test::ShownWindow preview = firstChild(c, host);
    while ((preview.width != 420 || preview.height != 260 || !railDrawnRightOf(c, host, 420, 260, 244)) &&
           waited.elapsed() < 5000 && yov.state() == QProcess::Running) {
        yov.waitForFinished(50);
        preview = firstChild(c, host);
    }
    EXPECT_EQ(preview.width, 420);
    EXPECT_EQ(preview.height, 260);
    EXPECT_TRUE(railDrawnRightOf(c, host, 420, 260, 244)) << "the rail runs across the grown window, on its new "
                                                             "middle";
    yov.terminate();
    EXPECT_TRUE(yov.waitForFinished(5000));
    EXPECT_EQ(yov.exitCode(), 0) << yov.readAllStandardError().toStdString();
    xcb_destroy_window(c, host);
    xcb_flush(c);
}

}  // namespace
