#include "program/scene/placed_pictures.h"
#include "program/scene/scene_part.h"
#include "program/scene/script_reader_calls.h"

namespace yov {

ScenePart::ScenePart() = default;
ScenePart::~ScenePart() = default;

}  // namespace yov
