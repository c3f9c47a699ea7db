// The program object a program test runs on: the program's message box and window system, the
// show's frame step and the started train's step texts, as the program puts them in place at
// start-up. The test main makes one around every test; a test that runs a second show makes
// another for it (with a program_test::FreshProgramState inside), which is in force while it
// lives.
#pragma once

#include "program/core/state/program.h"
#include "program/core/state/upper_calls.h"
#include "program/core/windows/msgbox.h"
#include "program/show/frame_step.h"
#include "program/trains/train_records.h"
#include "program/ui/window_ops_qt.h"

namespace program_test {

class TestProgram : public yov::Program {
public:
    TestProgram() {
        yov::UseWindowMsgBox();
        yov::UseQtWindowSystem();
        yov::upperCalls().frameStep = yov::CheckStep;
        yov::upperCalls().trainStepText = yov::StartedTrainStepText;
    }
};

}  // namespace program_test
