// The Program's making and ending (program/core/state/program.h): the one file that sees the
// part of every folder of the program.
#include "program/core/state/program.h"

#include "program/core/pictures/pictures_part.h"
#include "program/core/state/core_state.h"
#include "program/core/state/window_system.h"
#include "program/core/params/params_part.h"
#include "program/core/startup/startup_part.h"
#include "program/core/state/program_clock.h"
#include "program/core/state/program_state.h"
#include "program/core/state/show_parts.h"
#include "program/core/state/startup_parts.h"
#include "program/core/state/upper_calls.h"
#include "program/core/state/window_parts.h"
#include "program/core/texts/texts_part.h"
#include "program/core/windows/windows_part.h"
#include "program/dialogs/dialogs_part.h"
#include "program/scene/scene_part.h"
#include "program/show/show_part.h"
#include "program/stock/stock_part.h"
#include "program/stock_data/stock_data_part.h"
#include "program/trains/trains_part.h"
#include "program/show_data/show_data_part.h"
#include "program/ui/ui_part.h"

namespace yov {

// The records are HeldPart members: made after the core's records, in their order, and ended before
// them, in the reverse one.
Program::Program()
    : inForce_(this), core(std::make_unique<CoreState>()), windowSystem(std::make_unique<WindowSystem>()) {}

Program::~Program() = default;

}  // namespace yov
