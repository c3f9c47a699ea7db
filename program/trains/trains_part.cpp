/*
 * Builds the trains part held by the program object: the constructor gives each owned piece a
 * fresh instance.
 */
#include "program/core/params/param_expr.h"
#include "program/core/params/param_table.h"
#include "program/trains/area_templates.h"
#include "program/trains/line_params.h"
#include "program/trains/movement_modes.h"
#include "program/trains/section_table.h"
#include "program/trains/timed_events.h"
#include "program/trains/train_picture.h"
#include "program/trains/train_records.h"
#include "program/trains/train_start_state.h"
#include "program/trains/trains_part.h"

namespace yov {

TrainsPart::TrainsPart() {
    start = std::make_unique<TrainStartState>();
    // Only the line readers take arguments: the program's parameter parser and table.
    lineReaders = std::make_unique<LineReaders>(paramParser(), paramTable());
    pictures = std::make_unique<TrainPictureTable>();
    build = std::make_unique<TrainBuildState>();
    clipSpan = std::make_unique<ClipSpan>();
    areaTemplates = std::make_unique<AreaTemplates>();
}
// This is defined here and not in the header because destroying the unique_ptr members needs the
// complete types included above.
TrainsPart::~TrainsPart() = default;

}  // namespace yov
