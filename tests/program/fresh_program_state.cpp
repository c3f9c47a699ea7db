#include "fresh_program_state.h"

#include <QCoreApplication>
#include <QEvent>

#include "core_fixture.h"
#include "program/core/binding/engine_binding.h"
#include "program/core/pictures/canvas.h"

namespace program_test {

// The records the program shares with the engine keep their addresses (the engine holds
// pointers into them): they are set back to a start's values, and the languages the tests read
// texts in, before each test. After it they stay as the test left them until the next one
// starts: the test's program ends the engine's session with it, which needs the program's own
// records as the test left them.
FreshProgramState::FreshProgramState() { core_test::resetProgramState(); }

FreshProgramState::~FreshProgramState() {
    // The canvases a test made are given back to the engine as the show gives its own back.
    for (int slot = 0; slot < yov::kCanvasSlots; ++slot) {
        if (yov::canvasSlot(slot).inUse != 0) yov::FreeCanvas(slot);
    }
    // What a test left for the event loop to delete goes now, not during a later test: a
    // window deleted late takes the dialog a later test opened over it along. The engine's
    // colour translation outlives a program start in the process: back to none, as at the
    // process's start.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    yov::lv::SetXColMethod(0, 0, 0, 0);
}

}  // namespace program_test
