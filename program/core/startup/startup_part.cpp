#include "program/core/startup/service_window.h"
#include "program/core/startup/startup_part.h"

#include "program/core/binding/engine_binding.h"
#include "program/core/state/service_state.h"

namespace yov {

StartupPart::StartupPart() = default;

// The engine's session is the program's: a program that ends without its shutdown (a test's,
// or main's after the event loop) ends the session too, so that the next program's first
// engine call starts one anew, with no buffer classes and no records of the one before.
StartupPart::~StartupPart() {
    ServiceState& s = serviceState();
    if (!s.EngineStarted) return;
    s.EngineStarted = false;
    lv::CloseDLL();
}

}  // namespace yov
