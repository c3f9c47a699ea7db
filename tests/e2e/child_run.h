// The whole program run in a copy of this test program, for runs that put the test's own
// stand-ins below the program (a clock, an engine) where a separate yov has its real ones. The
// parent gives the run a home of its own with the script and the stock first in the recent
// files, as a user would, and runs one disabled test of this program in a child on the
// offscreen platform. That test starts with
//
//     if (!e2e_test::inChildRun()) GTEST_SKIP();
//
// wires the program, installs its stand-ins, runs Main and hands its result to endChildRun.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>
#include <string>

#include "program/core/startup/startup.h"
#include "yov_home.h"

namespace e2e_test {

// Names the test a child runs.
inline constexpr char kChildRunTest[] = "YOV_TEST_CHILD_RUN";

// Whether this process is the child that runs the current test.
inline bool inChildRun() {
    const char* test = std::getenv(kChildRunTest);
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return test != nullptr && info != nullptr && std::string(info->test_suite_name()) + "." + info->name() == test;
}

struct ChildRun {
    std::string out, err, log;  // its standard output and error, and the error log it left
    int exitCode = -1;
};

// Runs the disabled test `childTest` ("Suite.DISABLED_Name") of this program in a child with
// `script` and `stock` first in the recent files of home, and waits up to timeoutMs for it
// (then it is killed).
inline ChildRun runChild(const QTemporaryDir& home, const std::string& childTest, const std::string& script,
                         const std::string& stock, int timeoutMs) {
    QProcessEnvironment env = homeEnvironment(home);
    // The program tests' screen, whose windows the platform does not frame.
    env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" YOV_TEST_DATA "/offscreen/screen_800x800.json");
    ChildRun run;
    if (!addRecentFiles(env, QString::fromStdString(script), QString::fromStdString(stock))) {
        run.err = "yov refused the recent files " + script + " and " + stock;
        return run;
    }
    env.insert(kChildRunTest, QString::fromStdString(childTest));
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromStdString("--gtest_filter=" + childTest), "--gtest_also_run_disabled_tests"});
    if (!child.waitForFinished(timeoutMs)) child.kill();
    child.waitForFinished(5000);
    run.exitCode = child.exitCode();
    run.out = child.readAllStandardOutput().toStdString();
    run.err = child.readAllStandardError().toStdString();
    run.log = errorLog(home);
    return run;
}

// In the child, after Main: the process ends with the program's exit code, at once when Main
// ended the program, else when the show that Main left running ends it; with status 3 when it
// has not within 30 s, 4 when Qt's loop ends without it.
[[noreturn]] inline void endChildRun(const yov::MainResult& result) {
    if (!result.keepRunning) std::_Exit(result.exitCode);
    QTimer::singleShot(30000, [] { std::_Exit(3); });
    QCoreApplication::exec();
    std::_Exit(4);
}

}  // namespace e2e_test
