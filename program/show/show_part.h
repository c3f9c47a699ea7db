// What show keeps in the Program (program/core/state/program.h): the show's run steps, its frame movers and its frame stepper.
#pragma once

#include "program/core/state/program.h"

namespace yov {

class FrameMovers;
class FrameStepper;
class ShowRunSteps;

struct ShowPart {
    ShowPart();
    ~ShowPart();
    ShowPart(const ShowPart&) = delete;
    ShowPart& operator=(const ShowPart&) = delete;

    Seam<ShowRunSteps> runSteps;
    Seam<FrameMovers> movers;
    Seam<FrameStepper> stepper;
};

}  // namespace yov
