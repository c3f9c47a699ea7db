/*
 * Reports whether the settings window's WindowTable slot is marked in use and holds a window.
 */
#include "program/core/windows/window_dispatch.h"

#include "program/core/state/program_state.h"
#include "program/core/state/service_state.h"

namespace yov {

bool SettingsDialogOpen() {
    const WindowSlot& s = programState().WindowTable[kSettingsSlot];
    return s.inUse != 0 && s.window != nullptr;
}

}  // namespace yov
