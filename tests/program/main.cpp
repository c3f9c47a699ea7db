// Program tests run inside one QApplication on the offscreen platform, so widgets can be
// made without a display (also when the binary is run by hand or listed by CTest).
// Each test runs on a fresh program object, so the tests pass in any order in one process.
#include <gtest/gtest.h>

#include <QApplication>
#include <QtGlobal>
#include <memory>

#include "fresh_program_state.h"
#include "test_program.h"

namespace {

using program_test::TestProgram;

class FreshStatePerTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        program_ = std::make_unique<TestProgram>();
        fresh_ = std::make_unique<program_test::FreshProgramState>();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        fresh_.reset();
        program_.reset();
    }

    std::unique_ptr<TestProgram> program_;
    std::unique_ptr<program_test::FreshProgramState> fresh_;
};

}  // namespace

int main(int argc, char** argv) {
    // The platform's default screen, with windows the platform does not frame: what a test
    // measures of a window is the window's own, and placement that counts a window manager's
    // frame is tested under one (tests/e2e).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" YOV_TEST_DATA "/offscreen/screen_800x800.json");
    QApplication app(argc, argv);
    // What runs outside a test (a road test's child before its test starts) runs on this one.
    const TestProgram program;
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStatePerTest);
    return RUN_ALL_TESTS();
}
