/*
 * Builds the show-data part: display is set once, at construction, to the Display record of the
 * show state that show.current points at then.
 */
#include "program/show_data/display_state.h"
#include "program/show_data/show_data_part.h"
#include "program/show_data/show_state.h"

namespace yov {

ShowDataPart::ShowDataPart() : display(&show.current->Display) {}
ShowDataPart::~ShowDataPart() = default;

}  // namespace yov
