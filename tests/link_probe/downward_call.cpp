// The same probe calling down the layer order, into the core's state below the texts: it
// links, so the upward probe fails for its call and for nothing else.
#include <string>

#include "program/core/state/program_resources.h"

std::string LinkProbeCall() { return yov::programFolder(); }
