// SIGTERM and SIGINT end yov whatever it has on the screen: a message box (the "File not
// found" of `yov /m` without a script, a train line's error with "SkipErr" off, the error of a
// script that includes itself), the password dialogs (setting one, and the question of a
// screen-saver show), the settings dialog, the About window over it, the stock browser, a
// windowed show, its popup menu, a full-screen show in its first second. Each case runs the
// real program on a real X server (Xvfb) with its settings, locks and log in a scratch home,
// waits until the state is on the screen, sends the signal, and sees the process end within
// 2 s with status 0, having stored what it stores when it ends (a show's "L" and "LCMX", a
// window's place); where nothing went wrong, the error log stays empty; and it ended through
// its own shutdown, not through the hard bound. Should the main thread be kept from its
// events, the hard bound ends the process in time with status 0 all the same. The other
// windows (the run-time dialog, file dialogs, text windows, the progress window) are
// tests/program/ui/test_stop_windows.cpp.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "program/core/startup/terminate_signal.h"
#include "xvfb_fixture.h"

namespace {

using xvfb_test::XServer;

constexpr qint64 kEndsWithinMs = 2000;
constexpr qint64 kPatienceMs = 20000;  // for the state to show, also under a sanitizer
constexpr int kShowWidth = 800;        // the first size of a windowed show
constexpr int kScreenWidth = 1280;     // of the test's X server

enum class Files {
    None,         // no scene script, no stock
    Demo,         // the bundled demo scene
    BadMovement,  // the demo's stock, a line with a movement code that does not exist
    SelfInclude,  // a script that includes itself
    DemoLocked,   // the bundled demo scene, the screen-saver password "x" asked for
};

struct StopCase {
    const char* name;
    const char* argument;  // yov's command line
    Files files;
    bool skipErrOff;     // "SkipErrW" = 0: a train line's error asks in a box
    const char* logged;  // the error log shows this once the box is up (nullptr: no box)
    int width;           // a window of this width is shown first (0: any window)
    const char* keys;    // then typed into it (nullptr: none)
    uint16_t modifiers;  // held while the first is typed (XCB_MOD_MASK_1: Alt)
    int windows;         // windows shown, at least, before the signal
    int settleMs;        // time given before the signal
    int signal;
    const char* stored;  // settings the end stores, blank-separated
    bool logEmpty;       // nothing went wrong: the error log stays empty
};

constexpr uint16_t kAlt = XCB_MOD_MASK_1;

const StopCase kCases[] = {
    {"FileNotFoundBoxOfAShowWithoutScript", "/m", Files::None, false, "not found", 0, nullptr, 0, 1, 0, SIGTERM, "",
     false},
    {"FileNotFoundBoxOfAShowWithoutScriptOnSigint", "/m", Files::None, false, "not found", 0, nullptr, 0, 1, 0, SIGINT,
     "", false},
    {"TrainLineErrorBoxWithSkipErrOff", "/w", Files::BadMovement, true, "Error in the Timetable file", kShowWidth,
     nullptr, 0, 2, 0, SIGTERM, "L LCMX 0W", false},
    {"TrainLineErrorBoxWithSkipErrOffOnSigint", "/w", Files::BadMovement, true, "Error in the Timetable file",
     kShowWidth, nullptr, 0, 2, 0, SIGINT, "L LCMX 0W", false},
    {"IncludeDepthErrorBox", "/w", Files::SelfInclude, false, "included too deeply", 0, nullptr, 0, 1, 0, SIGINT, "",
     false},
    {"IncludeDepthErrorBoxOnSigterm", "/w", Files::SelfInclude, false, "included too deeply", 0, nullptr, 0, 1, 0,
     SIGTERM, "", false},
    {"PasswordDialog", "/a", Files::None, false, nullptr, 0, nullptr, 0, 1, 300, SIGTERM, "", true},
    {"PasswordDialogOnSigint", "/a", Files::None, false, nullptr, 0, nullptr, 0, 1, 300, SIGINT, "", true},
    {"PasswordQuestionOfAScreenSaverShow", "/s", Files::DemoLocked, false, nullptr, kScreenWidth, "x", 0, 2, 300,
     SIGTERM, "L LCMX", true},
    {"PasswordQuestionOfAScreenSaverShowOnSigint", "/s", Files::DemoLocked, false, nullptr, kScreenWidth, "x", 0, 2,
     300, SIGINT, "L LCMX", true},
    {"SettingsDialog", "/c", Files::None, false, nullptr, 0, nullptr, 0, 1, 300, SIGINT, "33W", true},
    {"SettingsDialogOnSigterm", "/c", Files::None, false, nullptr, 0, nullptr, 0, 1, 300, SIGTERM, "33W", true},
    // Help -> About on the settings dialog (Alt+H, A): a window of the table shown modally.
    {"AboutWindow", "/c", Files::None, false, nullptr, 0, "ha", kAlt, 2, 300, SIGTERM, "33W", true},
    {"AboutWindowOnSigint", "/c", Files::None, false, nullptr, 0, "ha", kAlt, 2, 300, SIGINT, "33W", true},
    {"StockBrowser", "/l", Files::Demo, false, nullptr, 0, nullptr, 0, 1, 300, SIGTERM, "", true},
    {"StockBrowserOnSigint", "/l", Files::Demo, false, nullptr, 0, nullptr, 0, 1, 300, SIGINT, "", true},
    {"RunningWindowedShow", "/w", Files::Demo, false, nullptr, kShowWidth, nullptr, 0, 1, 1000, SIGTERM, "L LCMX 0W",
     true},
    {"RunningWindowedShowOnSigint", "/w", Files::Demo, false, nullptr, kShowWidth, nullptr, 0, 1, 1000, SIGINT,
     "L LCMX 0W", true},
    {"PausedWindowedShow", "/w", Files::Demo, false, nullptr, kShowWidth, " ", 0, 1, 1000, SIGTERM, "L LCMX 0W", true},
    {"PausedWindowedShowOnSigint", "/w", Files::Demo, false, nullptr, kShowWidth, " ", 0, 1, 1000, SIGINT, "L LCMX 0W",
     true},
    {"PopupMenuOfAWindowedShow", "/w", Files::Demo, false, nullptr, kShowWidth, "m", 0, 2, 0, SIGTERM, "L LCMX 0W",
     true},
    {"PopupMenuOfAWindowedShowOnSigint", "/w", Files::Demo, false, nullptr, kShowWidth, "m", 0, 2, 0, SIGINT,
     "L LCMX 0W", true},
    {"FullScreenShowInItsFirstSecond", "/f", Files::Demo, false, nullptr, kScreenWidth, nullptr, 0, 1, 0, SIGTERM,
     "L LCMX", true},
    {"FullScreenShowInItsFirstSecondOnSigint", "/f", Files::Demo, false, nullptr, kScreenWidth, nullptr, 0, 1, 300,
     SIGINT, "L LCMX", true},
};

// Sends the signal and waits for the end, three seconds past the bound; a process still
// running then is killed. Whether it ended by itself, and the milliseconds it took.
bool SignalAndWait(QProcess& process, int signal, qint64& tookMs) {
    QElapsedTimer ending;
    ending.start();
    ::kill(static_cast<pid_t>(process.processId()), signal);
    const bool ended = process.waitForFinished(static_cast<int>(kEndsWithinMs) + 3000);
    tookMs = ending.elapsed();
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    return ended;
}

// Sends the signal and checks the ordinary end: within the bound, status 0, through the
// program's own shutdown rather than the hard exit. Gives what the program wrote to stderr.
void SignalAndExpectOrdinaryEnd(QProcess& yov, int signal, const char* name, std::string& err) {
    qint64 tookMs = 0;
    const bool ended = SignalAndWait(yov, signal, tookMs);
    err = yov.readAllStandardError().toStdString();
    ASSERT_TRUE(ended) << "still running 5 s after the signal";
    std::printf("[ ended    ] %s: %s after %lld ms, status %d\n", name,
                yov.exitStatus() == QProcess::NormalExit ? "exited" : "killed by a signal",
                static_cast<long long>(tookMs), yov.exitCode());
    EXPECT_LE(tookMs, kEndsWithinMs);
    EXPECT_EQ(yov.exitStatus(), QProcess::NormalExit) << err;
    EXPECT_EQ(yov.exitCode(), 0) << err;
    EXPECT_EQ(err.find(yov::kHardBoundMessage), std::string::npos) << "it ended through its own shutdown\n" << err;
}

std::string readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

void writeText(const QString& path, const std::string& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(text.data(), static_cast<qint64>(text.size()));
}

// The settings the case starts with, as the program's settings file holds them.
void writeSettings(const QTemporaryDir& home, const StopCase& k) {
    std::string script;
    std::string stock;
    switch (k.files) {
    case Files::None: break;
    case Files::Demo:
    case Files::DemoLocked:
        script = YOV_DEMO_DATA "/demo.ttt";
        stock = YOV_DEMO_DATA "/demo.stk";
        break;
    case Files::BadMovement:
        script = home.filePath("bad.ttt").toStdString();
        stock = YOV_DEMO_DATA "/demo.stk";
        writeText(home.filePath("bad.ttt"), "C=E40;V=5;M=QQ\n");
        break;
    case Files::SelfInclude:
        script = home.filePath("self.ttt").toStdString();
        stock = YOV_DEMO_DATA "/demo.stk";
        writeText(home.filePath("self.ttt"), "C=E40;V=5\n$INCLUDE " + script + "\n");
        break;
    }
    std::string settings;
    if (k.skipErrOff) settings += "\"SkipErrW\"=\"0\"\n";
    if (k.files == Files::DemoLocked) settings += "\"ScreenSaveUsePassword\"=\"1\"\n\"Pw\"=\"x\"\n";
    ASSERT_TRUE(e2e_test::writeSettings(home, script, stock, settings));
}

class StopSignal : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopSignal, EndsTheProgramWithinTwoSecondsWithStatusZero) {
    const StopCase& k = GetParam();
    XServer& x = XServer::get();
    ASSERT_NE(x.connection(), nullptr) << x.failure().toStdString();
    xcb_connection_t* c = x.connection();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    writeSettings(home, k);
    const QString logPath = home.filePath("Rolvane.err");

    QProcess yov;
    yov.setProcessEnvironment(xvfb_test::yovEnvironment(home));
    yov.start(QString(YOV_BIN_DIR) + "/yov", {k.argument});
    ASSERT_TRUE(yov.waitForStarted(5000));

    // Until its state is on the screen.
    QElapsedTimer waited;
    waited.start();
    // Looks once per round: a window that a menu hands over to may be shown at one look and
    // not yet at the next.
    const auto waitUntil = [&](auto shown) {
        for (;;) {
            if (shown()) return true;
            if (waited.elapsed() >= kPatienceMs || yov.state() != QProcess::Running) return false;
            yov.waitForFinished(20);
        }
    };
    xcb_window_t first = 0;
    const bool firstShown = waitUntil([&] {
        if (k.logged != nullptr && readText(logPath).find(k.logged) == std::string::npos) return false;
        for (const xvfb_test::ShownWindow& w : xvfb_test::shownWindows(c)) {
            if (k.width == 0 || w.width == k.width) first = w.window;
        }
        return first != 0;
    });
    ASSERT_TRUE(firstShown) << "stderr: " << yov.readAllStandardError().toStdString() << "log: " << readText(logPath);
    if (k.modifiers != 0) {
        xvfb_test::focusWindow(c, first);
        yov.waitForFinished(100);
    }
    for (const char* key = k.keys; key != nullptr && *key != '\0'; ++key) {
        // A key after the first goes to what the one before opened.
        if (key != k.keys) yov.waitForFinished(300);
        xvfb_test::sendKey(c, first, xvfb_test::keycodeOf(c, static_cast<xcb_keysym_t>(*key), 0),
                           key == k.keys ? k.modifiers : 0);
    }
    const bool allShown = waitUntil([&] { return static_cast<int>(xvfb_test::shownWindows(c).size()) >= k.windows; });
    ASSERT_TRUE(allShown) << xvfb_test::shownWindows(c).size()
                          << " windows shown; stderr: " << yov.readAllStandardError().toStdString();
    if (k.settleMs > 0) yov.waitForFinished(k.settleMs);
    ASSERT_EQ(yov.state(), QProcess::Running) << "it ended by itself: " << yov.readAllStandardError().toStdString();

    std::string err;
    SignalAndExpectOrdinaryEnd(yov, k.signal, k.name, err);
    if (::testing::Test::HasFatalFailure()) return;

    const std::string settings = readText(home.filePath("config/registry.reg"));
    for (const QString& name : QString::fromLatin1(k.stored).split(' ', Qt::SkipEmptyParts)) {
        EXPECT_NE(settings.find("\"" + name.toStdString() + "\"="), std::string::npos)
            << name.toStdString() << " is stored\n"
            << settings;
    }
    if (k.logEmpty) {
        EXPECT_EQ(readText(logPath), "") << "no error-log line";
    }
}

INSTANTIATE_TEST_SUITE_P(Xvfb, StopSignal, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StopCase>& i) { return std::string(i.param.name); });

}  // namespace

// A stop while a large file is read: the read asks now and then whether to go on, so the
// program ends through its own shutdown, not through the hard bound. The files are made by
// the test: a script of 1,250,000 "$DEFINE" lines before the demo's (50 MB), a stock of a
// million more vehicles than the demo's (40 MB), and a scene of one path of 600,000 train
// lines (17 MB), whose lines the show walks for its layers once the script is read. The signal
// comes once the program has the file open, or, for the path, once it has read it and shows
// the show's window.
namespace {

struct ReadCase {
    const char* name;
    const char* watched;  // the file whose reading the signal interrupts
    int signal;
    bool afterRead = false;  // the signal comes once the file is read and closed
};

const ReadCase kReadCases[] = {
    {"ScriptOfFiftyMegabytesOfDefines", "defines.ttt", SIGTERM},
    {"ScriptOfFiftyMegabytesOfDefinesOnSigint", "defines.ttt", SIGINT},
    {"StockOfAMillionVehicles", "large.stk", SIGTERM},
    {"WalkOfAPathOfSixHundredThousandLines", "path.ttt", SIGTERM, true},
};

// The demo's script with its stock named by its full path, or by the one given.
std::string demoScriptWithStock(const std::string& stock) {
    std::string script = readText(YOV_DEMO_DATA "/demo.ttt");
    const std::string line = "$STOCK demo.stk";
    const size_t at = script.find(line);
    if (at != std::string::npos) script.replace(at, line.size(), "$STOCK " + stock);
    return script;
}

// Writes the case's files; the script to read.
std::string writeLargeFiles(const QTemporaryDir& home, const ReadCase& k) {
    const std::string demoStock = YOV_DEMO_DATA "/demo.stk";
    std::string text;
    if (std::string(k.watched) == "path.ttt") {
        text = "$STOCK " + demoStock + "\r\n$SCENE\r\n$PATH Y=60;W=E;D=R;SEQ=F;NL\r\n";
        text.reserve(size_t{17} << 20);
        for (int i = 0; i < 600000; ++i) text += "M=SIMPLE;C=E40,COACH_A;V=8\r\n";
        text += "$ENDPATH\r\n$ENDSCENE\r\n";
    } else if (std::string(k.watched) == "defines.ttt") {
        text.reserve(size_t{52} << 20);
        for (int i = 0; i < 1250000; ++i) text += "$DEFINE X" + std::to_string(i) + "=WAGON_BOX,WAGON_BOX,COACH_A\r\n";
        text += demoScriptWithStock(demoStock);
    } else {
        std::string stock = readText(QString::fromStdString(demoStock));
        const size_t end = stock.find("$ENDSTOCK");
        std::string more;
        more.reserve(size_t{40} << 20);
        for (int i = 0; i < 1000000; ++i) more += "WAGON_X" + std::to_string(i) + ";N  *YOV;G;;wagon_box.gif\r\n";
        stock.insert(end, more);
        writeText(home.filePath(k.watched), stock);
        text = demoScriptWithStock(home.filePath(k.watched).toStdString());
    }
    const std::string watched = k.watched;
    const QString script = home.filePath(watched == "defines.ttt" || watched == "path.ttt" ? k.watched : "scene.ttt");
    writeText(script, text);
    return script.toStdString();
}

// Whether the process has a file of that name open.
bool hasOpen(qint64 pid, const char* name) {
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        if (fd.symLinkTarget().endsWith(QLatin1String(name))) return true;
    }
    return false;
}

// How far the process has read a file of that name it has open; -1 when it has none open.
qint64 readPosition(qint64 pid, const char* name) {
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        if (!fd.symLinkTarget().endsWith(QLatin1String(name))) continue;
        QFile info(QStringLiteral("/proc/%1/fdinfo/%2").arg(pid).arg(fd.fileName()));
        if (!info.open(QIODevice::ReadOnly)) return -1;
        const QByteArray text = info.readAll();
        const qsizetype at = text.indexOf("pos:");
        return at < 0 ? -1 : text.mid(at + 4, text.indexOf('\n', at) - at - 4).trimmed().toLongLong();
    }
    return -1;
}

class StopWhileReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(StopWhileReading, EndsThroughItsOwnShutdownWithStatusZero) {
    const ReadCase& k = GetParam();
    XServer& x = XServer::get();
    ASSERT_NE(x.connection(), nullptr) << x.failure().toStdString();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const std::string script = writeLargeFiles(home, k);
    ASSERT_TRUE(e2e_test::writeSettings(home, script, YOV_DEMO_DATA "/demo.stk"));

    QProcess yov;
    yov.setProcessEnvironment(xvfb_test::yovEnvironment(home));
    yov.start(QString(YOV_BIN_DIR) + "/yov", {"/w"});
    ASSERT_TRUE(yov.waitForStarted(5000));
    QElapsedTimer waited;
    waited.start();
    while (!hasOpen(yov.processId(), k.watched) && waited.elapsed() < kPatienceMs && yov.state() == QProcess::Running)
        yov.waitForFinished(2);
    ASSERT_TRUE(hasOpen(yov.processId(), k.watched)) << "never read: " << yov.readAllStandardError().toStdString();
    if (k.afterRead) {
        // Past its first half (the header's read stops at the first line) and closed.
        const qint64 half = QFileInfo(QString::fromStdString(script)).size() / 2;
        bool pastHalf = false;
        while (waited.elapsed() < 4 * kPatienceMs && yov.state() == QProcess::Running) {
            const qint64 at = readPosition(yov.processId(), k.watched);
            if (at >= half) pastHalf = true;
            if (pastHalf && at < 0) break;
            yov.waitForFinished(2);
        }
        ASSERT_TRUE(pastHalf && !hasOpen(yov.processId(), k.watched)) << "never read to its end";
        // The show's window comes before its first section starts, which walks the path.
        bool shown = false;
        while (!shown && waited.elapsed() < 4 * kPatienceMs && yov.state() == QProcess::Running) {
            for (const xvfb_test::ShownWindow& w : xvfb_test::shownWindows(x.connection()))
                shown |= w.width == kShowWidth;
            if (!shown) yov.waitForFinished(2);
        }
        ASSERT_TRUE(shown) << "no show window: " << yov.readAllStandardError().toStdString();
    }

    std::string err;
    SignalAndExpectOrdinaryEnd(yov, k.signal, k.name, err);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(readText(home.filePath("Rolvane.err")), "") << "a stop is no error";
}

INSTANTIATE_TEST_SUITE_P(Xvfb, StopWhileReading, ::testing::ValuesIn(kReadCases),
                         [](const ::testing::TestParamInfo<ReadCase>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

const char* const kChildRole = "YOV_TEST_STOP_CHILD";

// Run as a separate process by the test below; skipped in an ordinary run. The program's
// signal handling as main installs it, and then a main thread that takes no events, as one
// stuck in a long piece of work would.
TEST(StopSignalChild, DISABLED_TakesNoEvents) {
    if (std::getenv(kChildRole) == nullptr) GTEST_SKIP();
    yov::InstallTerminateSignals();
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

TEST(StopSignalBound, EndsAMainThreadThatTakesNoEventsWithStatusZero) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildRole, "1");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=StopSignalChild.DISABLED_TakesNoEvents", "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(child.waitForStarted(5000));
    QByteArray out;
    QElapsedTimer waited;
    waited.start();
    while (!out.contains("ready\n") && waited.elapsed() < kPatienceMs && child.state() == QProcess::Running) {
        child.waitForReadyRead(100);
        out += child.readAllStandardOutput();
    }
    ASSERT_TRUE(out.contains("ready\n")) << out.toStdString() << child.readAllStandardError().toStdString();

    qint64 tookMs = 0;
    const bool ended = SignalAndWait(child, SIGTERM, tookMs);
    ASSERT_TRUE(ended) << "still running 5 s after the signal";
    EXPECT_LE(tookMs, kEndsWithinMs);
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_NE(child.readAllStandardError().toStdString().find(yov::kHardBoundMessage), std::string::npos)
        << "the hard bound says that it acted";
}

}  // namespace
