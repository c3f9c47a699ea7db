#include "program/show/frame_step.h"
#include "program/show/show_part.h"
#include "program/show/show_run_steps.h"

namespace yov {

ShowPart::ShowPart() = default;
ShowPart::~ShowPart() = default;

}  // namespace yov
