// What core/texts keeps in the Program (program/core/state/program.h): the message box the texts report through.
#pragma once

#include "program/core/state/program.h"

namespace yov {

class MsgBox;

struct TextsPart {
    TextsPart();
    ~TextsPart();
    TextsPart(const TextsPart&) = delete;
    TextsPart& operator=(const TextsPart&) = delete;

    Seam<MsgBox> msgBox;
};

}  // namespace yov
