// The error log as a named pipe nobody reads: the real program on a real X server, whose show
// logs a message at its scene's start (a background picture that is not there). Opening the
// pipe to write waited for a reader for ever, so the show stood still and a stop was heard
// only by the hard bound. Now the log is refused without waiting: standard error says so once
// and the show runs on.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <string>

#include "program/core/startup/terminate_signal.h"
#include "xvfb_fixture.h"

namespace {

using xvfb_test::XServer;

constexpr qint64 kPatienceMs = 20000;  // for the state to show, also under a sanitizer
constexpr int kShowWidth = 800;        // the first size of a windowed show

void writeText(const QString& path, const std::string& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(text.data(), static_cast<qint64>(text.size()));
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(ErrorLogPipe, IsSaidOnceOnStandardErrorAndTheShowRunsOn) {
    XServer& x = XServer::get();
    ASSERT_NE(x.connection(), nullptr) << x.failure().toStdString();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString script = home.filePath("failing.ttt");
    writeText(script, "$STOCK " YOV_DEMO_DATA
                      "/demo.stk\n$SCENE BG=(nothere.gif:0..100)\n"
                      "$PATH Y=50;W=E;D=R\nM=SIMPLE;C=E40;V=8\n$ENDPATH\n$ENDSCENE\n");
    ASSERT_TRUE(e2e_test::writeSettings(home, script.toStdString(), YOV_DEMO_DATA "/demo.stk"));
    const QString log = home.filePath("Rolvane.err");
    ASSERT_EQ(::mkfifo(QFile::encodeName(log).constData(), 0600), 0);

    QProcess yov;
    yov.setProcessEnvironment(xvfb_test::yovEnvironment(home));
    yov.start(QString(YOV_BIN_DIR) + "/yov", {"/w"});
    ASSERT_TRUE(yov.waitForStarted(5000));
    QElapsedTimer waited;
    waited.start();
    std::string err;
    bool shown = false;
    while (waited.elapsed() < kPatienceMs && yov.state() == QProcess::Running) {
        err += yov.readAllStandardError().toStdString();
        for (const xvfb_test::ShownWindow& w : xvfb_test::shownWindows(x.connection())) shown |= w.width == kShowWidth;
        if (shown && err.find("error log") != std::string::npos) break;
        yov.waitForFinished(20);
    }
    EXPECT_TRUE(shown) << "the show's window";
    ASSERT_NE(err.find("yov: the error log " + log.toStdString() + " cannot be written (it is not a regular file)"),
              std::string::npos)
        << err;
    // The scene starts again and logs again meanwhile; the show goes on and ends when asked.
    yov.waitForFinished(1000);
    ASSERT_EQ(yov.state(), QProcess::Running) << err << yov.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(yov.processId()), SIGTERM);
    EXPECT_TRUE(yov.waitForFinished(5000));
    err += yov.readAllStandardError().toStdString();
    EXPECT_EQ(yov.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(yov.exitCode(), 0) << err;
    EXPECT_EQ(err.find(yov::kHardBoundMessage), std::string::npos) << "it ended through its own shutdown\n" << err;
    EXPECT_EQ(count(err, "error log"), 1u) << err;
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(log).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe is left as it was";
}

}  // namespace
