#include "program/core/startup/service_window.h"
#include "program/core/startup/startup_part.h"

#include <QCoreApplication>

#include "program/core/binding/engine_binding.h"
#include "program/core/state/core_state.h"
#include "program/core/state/service_state.h"

namespace yov {

StartupPart::StartupPart() = default;

// The engine's session is the program's: a program that ends without its shutdown (a test's,
// or main's after the event loop) ends the session too, so that the next program's first
// engine call starts one anew, with no buffer classes and no records of the one before.
// Its service window goes with it, as the shutdown takes it after the session: left, it would
// take the windows a later program shows for its own. Where the application object went first
// (main's program outlives it), the window is left to the end of the process.
StartupPart::~StartupPart() {
    ServiceState& s = serviceState();
    if (s.EngineStarted) {
        s.EngineStarted = false;
        lv::CloseDLL();
    }
    if (QCoreApplication::instance() != nullptr) delete coreState().serviceWindow.data();
}

}  // namespace yov
