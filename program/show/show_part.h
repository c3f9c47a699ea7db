// What show keeps in the program object (program/core/state/program.h): the show panel's state, the show's input, its run steps, its frame movers and its frame stepper, the show's answers to the script reader and the show window's calls, and the changes the main loop saw, the show's notes logged once a run.
#pragma once

#include "program/core/state/program.h"

namespace yov {

struct PanelState;
struct ShowInputState;
class ShowPanelControls;
class ShowRunSteps;
class FrameMovers;
class FrameStepper;
class ScriptShowCalls;
class ShowWindowCalls;
struct ChangeWatch;

struct ShowPart : PartRecord {
    ShowPart();
    ~ShowPart();

    std::unique_ptr<PanelState> panel;
    std::unique_ptr<ShowInputState> input;
    ShowPanelControls* panelControls = nullptr;
    Seam<ShowRunSteps> runSteps;
    Seam<FrameMovers> movers;
    Seam<FrameStepper> stepper;
    std::unique_ptr<ScriptShowCalls> scriptCalls;
    ShowWindowCalls* windowCalls = nullptr;
    std::unique_ptr<ChangeWatch> changeWatch;
    bool noBandLogged = false;
    bool noItemFitsLogged = false;
};

}  // namespace yov
