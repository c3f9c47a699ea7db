// A windowed show resized again and again on a real X server: every block of its scene (a
// scene with a path and three sections, each its own band of the window) goes on starting
// trains at the size the window ends with. Each resize makes the show's display anew; a
// block that the scene lost there never started a train again. Whether a block was lost
// depended on the random order the scene picks its blocks in, so run it a few times to see
// it (--gtest_repeat=N); the road test RoadDisplay.EveryBlockGoesOnAfterTheWindowWasResized...
// shows it with a fixed seed.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "xvfb_fixture.h"

namespace {

using xvfb_test::XServer;

constexpr int kResizes = 11;
constexpr int kResizeEveryMs = 300;
constexpr qint64 kWatchMs = 12000;  // after the last resize: every block starts a train in it
constexpr int kLookEveryMs = 200;

// The demo's landscape behind a path at the top, and three sections below it, one line each;
// each block's trains are fast and labelled with the block's name.
std::string blocksScript() {
    const std::string land = std::string(YOV_DEMO_DATA) + "/demo_land.gif";
    std::string picture = land;
    for (char& ch : picture)
        if (ch == '/') ch = '\\';  // "/" is an operator of picture lists
    return "$STOCK " YOV_DEMO_DATA
           "/demo.stk\n"
           "$SCENE Y=0;DY=150;BG=(" +
           picture +
           ":0..100)\n"
           "$PATH Y=30;W=E;D=L;SEQ=F;NL\nM=SIMPLE;C=E40,COACH_A;V=40;TX=Path\n$ENDPATH\n$ENDSCENE\n"
           "$SECTION Y=150;DY=120;N=1;NL\nM=SIMPLE;C=DIESEL,WAGON_BOX;V=40;D=R;TX=One\n$ENDSECTION\n"
           "$SECTION Y=270;DY=120;N=1;NL\nM=SIMPLE;C=RAILCAR;V=40;D=L;TX=Two\n$ENDSECTION\n"
           "$SECTION Y=390;DY=120;N=1;NL\nM=SIMPLE;C=E40;V=40;D=R;TX=Three\n$ENDSECTION\n";
}

struct Band {
    const char* name;
    int top;
    int bottom;
};
const std::array<Band, 4> kBands = {
    {{"the scene's path", 0, 150}, {"section One", 150, 270}, {"section Two", 270, 390}, {"section Three", 390, 510}}};

// `yov /w` on the script, written to a home of its own, on that server: its window of 800 x 600,
// 0 when none came.
xcb_window_t startBlocksShow(const XServer& x, const QTemporaryDir& home, QProcess& yov) {
    const QString script = home.filePath("blocks.ttt");
    QFile f(script);
    const std::string text = blocksScript();
    if (!f.open(QIODevice::WriteOnly) || f.write(text.data(), static_cast<qint64>(text.size())) < 0) return 0;
    f.close();
    const QProcessEnvironment env = xvfb_test::yovEnvironment(home, x);
    if (!xvfb_test::addRecentFiles(env, script, YOV_DEMO_DATA "/demo.stk")) return 0;
    return xvfb_test::startWindowedShow(yov, env, x.connection(), 800, 600);
}

void resizeWindow(xcb_connection_t* c, xcb_window_t w, int width, int height) {
    const uint32_t size[] = {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
    xcb_configure_window(c, w, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    xcb_flush(c);
}

TEST(ResizedShow, EveryBlockGoesOnStartingTrainsAfterElevenResizes) {
    XServer& x = XServer::get();
    ASSERT_NE(x.connection(), nullptr) << x.failure().toStdString();
    xcb_connection_t* c = x.connection();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess yov;
    const xcb_window_t window = startBlocksShow(x, home, yov);
    ASSERT_NE(window, 0u) << yov.readAllStandardError().toStdString();

    // Between 800 x 600 and 700 x 520, ending small: every band still fits.
    yov.waitForFinished(500);
    for (int i = 0; i < kResizes; ++i) {
        if (i % 2 == 0)
            resizeWindow(c, window, 700, 520);
        else
            resizeWindow(c, window, 800, 600);
        yov.waitForFinished(kResizeEveryMs);
    }
    ASSERT_EQ(yov.state(), QProcess::Running) << yov.readAllStandardError().toStdString();
    yov.waitForFinished(500);  // the display made anew for the last size

    // A band drawn at two looks whose pixels changed between them has a train running in it
    // (its first drawing, the layers of its block or a train coming in, does not count); a
    // block lost leaves its band as the window's background. The scene starts one train
    // every two seconds, so the four blocks have each started one within eight.
    std::array<bool, kBands.size()> moved{};
    std::array<bool, kBands.size()> drawn{};  // at the look before
    std::vector<uint32_t> before;
    QElapsedTimer watched;
    watched.start();
    const auto allMoved = [&] { return std::all_of(moved.begin(), moved.end(), [](bool m) { return m; }); };
    while (!allMoved() && watched.elapsed() < kWatchMs && yov.state() == QProcess::Running) {
        yov.waitForFinished(kLookEveryMs);
        const std::vector<uint32_t> now = xvfb_test::grabWindow(c, window, 700, 520);
        if (now.empty()) continue;
        const uint32_t background = now[static_cast<size_t>(519) * 700 + 699];  // below the last section
        for (size_t b = 0; b < kBands.size(); ++b) {
            bool drawnNow = false;
            for (int y = kBands[b].top; y < kBands[b].bottom; ++y) {
                for (int xx = 0; xx < 700; ++xx) {
                    const size_t i = static_cast<size_t>(y) * 700 + xx;
                    drawnNow = drawnNow || now[i] != background;
                    moved[b] = moved[b] || (drawn[b] && before[i] != now[i]);
                }
            }
            drawn[b] = drawnNow;
        }
        before = now;
    }
    for (size_t b = 0; b < kBands.size(); ++b)
        EXPECT_TRUE(moved[b]) << kBands[b].name << " started no train in " << kWatchMs / 1000 << " s";
    const xvfb_test::EndOfShow end = xvfb_test::endWithEscape(yov, c, window);
    EXPECT_TRUE(end.endedByItself);
    EXPECT_EQ(end.exitCode, 0) << end.standardError;
    EXPECT_EQ(xvfb_test::errorLog(home), "");
}

// The window grown: what it uncovers shows the scene's colour at once, never black, and the
// frames that follow show the scene, the old one until the new one is made, never a window of
// the background colour alone. The scene's picture fills its top 150 rows whatever the size.
TEST(ResizedShow, AGrownWindowShowsNeitherBlackNorAnEmptyFrame) {
    XServer& x = XServer::screen1280x720();
    ASSERT_NE(x.connection(), nullptr) << x.failure().toStdString();
    xcb_connection_t* c = x.connection();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess yov;
    const xcb_window_t window = startBlocksShow(x, home, yov);
    ASSERT_NE(window, 0u) << yov.readAllStandardError().toStdString();
    resizeWindow(c, window, 700, 520);
    yov.waitForFinished(1500);
    ASSERT_EQ(yov.state(), QProcess::Running) << yov.readAllStandardError().toStdString();
    const uint32_t background = 0xA6CAEA;  // the demo stock's, as the script names none

    resizeWindow(c, window, 800, 600);
    int looks = 0, blackStrips = 0, emptyFrames = 0;
    QElapsedTimer watched;
    watched.start();
    while (watched.elapsed() < 600) {
        const std::vector<uint32_t> px = xvfb_test::grabWindow(c, window, 800, 600);
        if (px.empty()) continue;
        ++looks;
        int black = 0, strip = 0, plain = 0;
        for (int y = 0; y < 600; ++y) {
            for (int xx = 0; xx < 800; ++xx) {
                const uint32_t p = px[static_cast<size_t>(y) * 800 + xx];
                plain += p == background;
                if (xx >= 700 || y >= 520) {
                    ++strip;
                    black += p == 0;
                }
            }
        }
        blackStrips += black * 2 > strip;
        emptyFrames += plain == 800 * 600;
    }
    EXPECT_GT(looks, 10);
    EXPECT_EQ(blackStrips, 0) << "of " << looks << " looks, with the uncovered part black";
    EXPECT_EQ(emptyFrames, 0) << "of " << looks << " looks, with the window in the background colour alone";
    const xvfb_test::EndOfShow end = xvfb_test::endWithEscape(yov, c, window);
    EXPECT_EQ(end.exitCode, 0) << end.standardError;
}

}  // namespace
