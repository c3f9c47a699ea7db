/*
 * Derives the foreign-window mode from the road's saver fields: root only when SaverRoot is set
 * without a saver window.
 */
#include "program/core/startup/foreign_window_mode.h"

#include "program/core/state/program_state.h"
#include "program/core/state/window_system.h"

namespace yov {

ForeignWindowMode CurrentForeignWindowMode() {
    const ProgramState& ms = programState();
    ForeignWindowMode mode;
    mode.active = ms.road.SaverRoot || ms.road.SaverWindow != 0;
    mode.root = ms.road.SaverRoot && ms.road.SaverWindow == 0;
    const WindowSystem& system = windowSystem();
    // In root mode the handle is rootWindow's, or 0 without that operation.
    mode.window = !mode.root ? ms.road.SaverWindow : system.rootWindow != nullptr ? system.rootWindow() : 0;
    return mode;
}

}  // namespace yov
