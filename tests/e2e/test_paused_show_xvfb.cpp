// A paused show as a user drives it: `yov /w` on the demo, Space pressed on the show window.
// Nothing moves while it is paused and the program waits for the user instead of stepping at a
// timer's pace (it stepped 20 times a second, and the service window's timer of deferred work
// woke it 100 times a second); Space again and the trains run on at once.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "xvfb_fixture.h"

namespace {

constexpr int kWidth = 800;  // the first size of a windowed show
constexpr int kHeight = 600;
constexpr xcb_keysym_t kSpace = 0x20;
constexpr int kPausedSeconds = 3;

std::vector<uint32_t> grab(xcb_connection_t* c, xcb_window_t w) { return xvfb_test::grabWindow(c, w, kWidth, kHeight); }

// The times the process's main thread went to sleep of its own accord: its wake-ups.
long mainThreadWakeUps(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/task/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("voluntary_ctxt_switches:")) return line.mid(line.indexOf(':') + 1).trimmed().toLong();
    }
    return -1;
}

void pressSpace(xcb_connection_t* c, xcb_window_t w) { xvfb_test::sendKey(c, w, xvfb_test::keycodeOf(c, kSpace, 65)); }

class PausedShow : public xvfb_test::YovOnX {};

TEST_F(PausedShow, WaitsForTheUserAndRunsOnAtOnce) {
    const xcb_window_t window = startDemo({"/w"}, kWidth, kHeight);
    ASSERT_NE(window, 0u) << "no show window; stderr: " << standardError();
    yov.waitForFinished(3000);  // the scene drawn, its first trains on
    ASSERT_EQ(yov.state(), QProcess::Running) << yov.readAllStandardError().toStdString();

    pressSpace(c, window);
    yov.waitForFinished(1000);
    const std::vector<uint32_t> paused = grab(c, window);
    ASSERT_FALSE(paused.empty()) << "the window cannot be read";
    const long before = mainThreadWakeUps(yov.processId());
    yov.waitForFinished(kPausedSeconds * 1000);
    const long after = mainThreadWakeUps(yov.processId());
    EXPECT_EQ(grab(c, window), paused) << "something moved in a paused show";
    ASSERT_GE(before, 0);
    EXPECT_LT(after - before, kPausedSeconds * 10) << after - before << " wake-ups in " << kPausedSeconds << " s";

    // Running again: the trains move within a few seconds (a train is on the demo's tracks
    // most of the time).
    pressSpace(c, window);
    QElapsedTimer waited;
    waited.start();
    bool moved = false;
    while (!moved && waited.elapsed() < 10000 && yov.state() == QProcess::Running) {
        yov.waitForFinished(200);
        moved = grab(c, window) != paused;
    }
    EXPECT_TRUE(moved) << "the show runs on after Space";

    const xvfb_test::EndOfShow end = xvfb_test::endWithEscape(yov, c, window);
    EXPECT_TRUE(end.endedByItself) << "Esc ends the show";
    EXPECT_EQ(end.exitCode, 0) << end.standardError;
    EXPECT_EQ(xvfb_test::errorLog(home), "") << "no error-log line";
}

}  // namespace
