// A show window that another window covered for a while shows the scene again where it was
// covered, once that window goes: on X the show window puts its frames on screen itself, not
// through Qt's backing store, so an exposure must reach it as a paint (a backing store that
// the show's puts bypassed would put back stale pixels). Run for the windowed show, which
// paints from its screen DC, and the full-screen one, which paints from the flip chain's page;
// and again on a server without MIT-SHM, where the show presents through Qt's backing store.
#include <gtest/gtest.h>

#include <QImage>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "xvfb_fixture.h"

namespace {

using xvfb_test::XServer;

struct ShowCase {
    const char* name;
    XServer& server;
    const char* argument;
    int width;
    int height;
};

// Nothing moves in the scene above its tracks (the demo's upper track's rail line lies 140
// pixels above the bottom, its trains and wire 90 pixels above that).
int stillAbove(int height) { return height - 140 - 60 - 30; }

// The show's window covered, from the root, by a plain window of a colour the scene lacks.
xcb_window_t coverWith(xcb_connection_t* c, int x, int y, int width, int height) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t cover = xcb_generate_id(c);
    const uint32_t values[] = {0xFF00FFu, 1};  // background pixel, override redirect
    xcb_create_window(c, XCB_COPY_FROM_PARENT, cover, screen->root, static_cast<int16_t>(x), static_cast<int16_t>(y),
                      static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c, cover);
    xcb_flush(c);
    return cover;
}

TEST(ShowExposure, ACoveredShowWindowShowsItsSceneAgainWhenUncovered) {
    XServer& shared = XServer::get();
    XServer& unshared = XServer::withoutSharedMemory();
    const ShowCase cases[] = {{"windowed", shared, "/w", 800, 600},
                              {"full screen", shared, "/f", 1280, 800},
                              {"windowed, no MIT-SHM", unshared, "/w", 800, 600},
                              {"full screen, no MIT-SHM", unshared, "/f", 1280, 800}};
    for (const ShowCase& show : cases) {
        SCOPED_TRACE(show.name);
        ASSERT_NE(show.server.connection(), nullptr) << show.server.failure().toStdString();
        xcb_connection_t* c = show.server.connection();
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QProcessEnvironment env = xvfb_test::yovEnvironment(home, show.server);
        ASSERT_TRUE(xvfb_test::addDemoFiles(env));
        QProcess yov;
        const xcb_window_t window = xvfb_test::startShow(yov, env, {show.argument}, c, show.width, show.height);
        ASSERT_NE(window, 0u) << "no show window; stderr: " << yov.readAllStandardError().toStdString();
        const int still = stillAbove(show.height);
        const auto grab = [&] { return xvfb_test::grabWindow(c, window, show.width, show.height); };
        std::vector<uint32_t> before;
        QElapsedTimer waited;
        waited.start();
        bool drawn = false;
        while (!drawn && waited.elapsed() < 20000 && yov.state() == QProcess::Running) {
            yov.waitForFinished(200);
            before = grab();
            drawn = !before.empty() && std::any_of(before.begin(), before.begin() + still * show.width,
                                                   [&](uint32_t p) { return p != before[0]; });
        }
        ASSERT_EQ(yov.state(), QProcess::Running) << yov.readAllStandardError().toStdString();
        ASSERT_TRUE(drawn) << "the scene never showed";

        xcb_get_geometry_reply_t* at = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
        ASSERT_NE(at, nullptr);
        const int left = at->x + 100;
        const int top = at->y + 40;
        std::free(at);
        const int coverWidth = show.width - 200;
        const int coverHeight = still - 60;
        const xcb_window_t cover = coverWith(c, left, top, coverWidth, coverHeight);
        yov.waitForFinished(500);
        xcb_destroy_window(c, cover);
        xcb_flush(c);
        yov.waitForFinished(800);

        const std::vector<uint32_t> after = grab();
        ASSERT_EQ(after.size(), before.size());
        int differ = 0;
        for (int y = 0; y < still; ++y) {
            for (int x0 = 0; x0 < show.width; ++x0) {
                const size_t i = static_cast<size_t>(y) * show.width + x0;
                differ += after[i] != before[i];
            }
        }
        if (differ != 0) {
            QImage(reinterpret_cast<const uchar*>(after.data()), show.width, show.height, QImage::Format_RGB32)
                .save(QString(YOV_BIN_DIR) + "/../show_exposure_" + show.argument[1] +
                      (&show.server == &shared ? "" : "_noshm") + ".png");
        }
        EXPECT_EQ(differ, 0) << "pixels above the tracks that the uncovered window does not show as before";

        const xvfb_test::EndOfShow end = xvfb_test::endWithEscape(yov, c, window);
        EXPECT_TRUE(end.endedByItself) << "Esc ends the show";
        EXPECT_EQ(end.exitCode, 0) << end.standardError;
        EXPECT_EQ(xvfb_test::errorLog(home), "");
    }
}

}  // namespace
