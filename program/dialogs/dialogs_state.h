// What the dialogs keep between calls, as one object: the settings dialog's fields and its
// filling counter, and the run-time dialog's records, kept in the program object.
#pragma once

#include <cstdint>

#include "program/dialogs/cfg_state.h"
#include "program/dialogs/dialogs_part.h"
#include "program/dialogs/runtime_dialog.h"

namespace yov {

struct DialogsState {
    CfgState Settings;
    uint8_t SettingsFilling = 0;
    DialogService RuntimeDialog;
};

// The program's own (program/core/state/program.h).
DialogsState& dialogsState();

}  // namespace yov
