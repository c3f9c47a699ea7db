// What core/texts keeps in the program object (program/core/state/program.h): the message box the texts report through and the place in the scene script being read.
#pragma once

#include "program/core/state/program.h"

namespace yov {

class MsgBox;
struct ScriptPlace;

struct TextsPart : PartRecord {
    TextsPart();
    ~TextsPart();

    Seam<MsgBox> msgBox;
    std::unique_ptr<ScriptPlace> scriptPlace;
};

}  // namespace yov
