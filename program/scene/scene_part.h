// What scene keeps in the program object (program/core/state/program.h): the script reader, the vehicle being built, what the script reader asks of the show and the stock, and the placed pictures' loader.
#pragma once

#include "program/core/state/program.h"

namespace yov {

class ScriptReader;
struct VehicleBuildState;
class ScriptShowCalls;
class ScriptReadServices;
class PlacedPictureLoader;

struct ScenePart : PartRecord {
    ScenePart();
    ~ScenePart();

    std::unique_ptr<ScriptReader> reader;
    std::unique_ptr<VehicleBuildState> vehicleBuild;
    Seam<ScriptShowCalls> showCalls;
    Seam<ScriptReadServices> readServices;
    Seam<PlacedPictureLoader> placedLoader;
};

}  // namespace yov
