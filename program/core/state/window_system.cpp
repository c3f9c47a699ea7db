/*
 * Copies the given calls into the program object, where windowSystem reads them back.
 */
#include "program/core/state/window_system.h"
#include "program/core/state/program.h"

namespace yov {

void UseWindowSystem(const WindowSystem& system) { *program().windowSystem = system; }

const WindowSystem& windowSystem() { return *program().windowSystem; }

}  // namespace yov
