// What dialogs keeps in the program object (program/core/state/program.h): the dialogs' state and the view of the script options' menu.
#pragma once

#include "program/core/state/program.h"

namespace yov {

struct DialogsState;
class OptionMenuView;

struct DialogsPart {
    DialogsPart();
    ~DialogsPart();
    DialogsPart(const DialogsPart&) = delete;
    DialogsPart& operator=(const DialogsPart&) = delete;

    std::unique_ptr<DialogsState> state;
    OptionMenuView* optionMenus = nullptr;
};

}  // namespace yov
