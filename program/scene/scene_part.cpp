/*
 * Creates the scene part's script reader, wired to the program's parameter parser and table, and a
 * fresh vehicle build state; the part owns both.
 */
#include "program/core/params/param_expr.h"
#include "program/core/params/param_table.h"
#include "program/scene/placed_pictures.h"
#include "program/scene/scene_part.h"
#include "program/scene/script_reader.h"
#include "program/scene/script_reader_calls.h"
#include "program/scene/vehicle_build.h"

namespace yov {

ScenePart::ScenePart() {
    reader = std::make_unique<ScriptReader>(paramParser(), paramTable());
    vehicleBuild = std::make_unique<VehicleBuildState>();
}
// Defined here, where the owned types are complete, as std::unique_ptr's deleter requires.
ScenePart::~ScenePart() = default;

}  // namespace yov
