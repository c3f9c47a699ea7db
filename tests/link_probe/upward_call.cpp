// A call up the layer order: linked as a piece of the core's texts (tests/CMakeLists.txt), it
// calls the core's start-up, which stands above the texts. It must not link.
#include <string>

#include "program/core/startup/usage.h"

std::string LinkProbeCall() { return yov::UsageText(); }
