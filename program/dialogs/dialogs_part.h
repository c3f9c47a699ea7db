// What dialogs keeps in the program object (program/core/state/program.h): the dialogs' state and the view of the script options' menu.
#pragma once

#include "program/core/state/program.h"

namespace yov {

struct DialogsState;
class OptionMenuView;

struct DialogsPart : PartRecord {
    DialogsPart();
    ~DialogsPart();

    std::unique_ptr<DialogsState> state;
    OptionMenuView* optionMenus = nullptr;
};

}  // namespace yov
