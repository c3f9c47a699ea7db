// What show_data keeps in the program object (program/core/state/program.h): the show state and its display's record.
#pragma once

#include "program/core/state/program.h"

namespace yov {

struct ShowState;
struct DisplayState;

struct ShowDataPart : PartRecord {
    ShowDataPart();
    ~ShowDataPart();

    Seam<ShowState> show;
    DisplayState* display;
};

}  // namespace yov
