// What scene keeps in the Program (program/core/state/program.h): what the script reader asks of the show and the stock, and the placed pictures' loader.
#pragma once

#include "program/core/state/program.h"

namespace yov {

class PlacedPictureLoader;
class ScriptReadServices;
class ScriptShowCalls;

struct ScenePart {
    ScenePart();
    ~ScenePart();
    ScenePart(const ScenePart&) = delete;
    ScenePart& operator=(const ScenePart&) = delete;

    Seam<ScriptShowCalls> showCalls;
    Seam<ScriptReadServices> readServices;
    Seam<PlacedPictureLoader> placedLoader;
};

}  // namespace yov
