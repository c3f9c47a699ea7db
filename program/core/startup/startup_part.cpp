#include "program/core/startup/service_window.h"
#include "program/core/startup/startup_part.h"

namespace yov {

StartupPart::StartupPart() = default;
StartupPart::~StartupPart() = default;

}  // namespace yov
