/*
 * Creates the show part with its panel state, input state and change watch already allocated, so
 * panelState() always has an object to return.
 */
#include "program/scene/script_reader_calls.h"
#include "program/show/frame_step.h"
#include "program/show/show_input.h"
#include "program/show/show_panel.h"
#include "program/show/show_part.h"
#include "program/show/show_run_steps.h"
#include "program/show/show_window_calls.h"

namespace yov {

ShowPart::ShowPart() {
    panel = std::make_unique<PanelState>();
    input = std::make_unique<ShowInputState>();
    changeWatch = std::make_unique<ChangeWatch>();
}
ShowPart::~ShowPart() = default;

}  // namespace yov
