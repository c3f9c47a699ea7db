// What dialogs keeps in the program object (program/core/state/program.h): the dialogs' state.
#pragma once

#include "program/core/state/program.h"

namespace yov {

struct DialogsState;

struct DialogsPart {
    DialogsPart();
    ~DialogsPart();
    DialogsPart(const DialogsPart&) = delete;
    DialogsPart& operator=(const DialogsPart&) = delete;

    std::unique_ptr<DialogsState> state;
};

}  // namespace yov
