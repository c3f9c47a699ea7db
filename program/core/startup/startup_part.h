// What core/startup keeps in the program object (program/core/state/program.h): how the process ends after the service window's shutdown.
// Ending it ends the engine's session the program started (startup_part.cpp).
#pragma once

#include "program/core/state/program.h"

namespace yov {

class ProcessEnd;

struct StartupPart : PartRecord {
    StartupPart();
    ~StartupPart();

    Seam<ProcessEnd> processEnd;
};

}  // namespace yov
