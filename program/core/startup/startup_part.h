// What core/startup keeps in the program object (program/core/state/program.h): how the process ends after the service window's shutdown, and the windows shown since the service window loaded.
// Ending it ends the engine's session the program started and its service window (startup_part.cpp).
#pragma once

#include <QPointer>

#include <vector>

#include "program/core/state/program.h"

class QWidget;

namespace yov {

class ProcessEnd;

struct StartupPart : PartRecord {
    StartupPart();
    ~StartupPart();

    Seam<ProcessEnd> processEnd;
    // Top-level windows in the order they were first shown since the service window loaded,
    // which the shutdown unloads last first (service_window.cpp).
    std::vector<QPointer<QWidget>> openedWindows;
};

}  // namespace yov
