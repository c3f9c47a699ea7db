// The frame step of a show: CheckStep moves and animates every active object by the granted
// step time, paints the changed parts of the frame, presents it by a page flip or by handing
// the changed rectangles to the engine's blit thread, and grants the time of the next step.
//
// CheckStep runs from deep inside long work (picture loading, train building, dialogs): it
// may grow and free tables and may raise error 6016, so callers hold indices, never
// references, across it. Main thread only.
#pragma once

#include <cstdint>
#include <string_view>

#include "program/show/show_part.h"

namespace yov {

struct ShowState;

// What a step runs of the scene: the mover of one train (MoveObject), one phase of a train's
// step program (StepObjectAnim) and the scene tick (DoTimedEvents), the show's own. A benchmark
// or a test that runs a scene of its own derives from it, overrides what its scene does
// differently and installs itself with ScopedInstall<FrameMovers> for its lifetime.
class FrameMovers {
public:
    virtual ~FrameMovers() = default;
    virtual void moveObject(int32_t train, int32_t stepMs);
    virtual void stepObjectAnim(int32_t train);
    // The next call site of the step, or 0 when the tick asks for no further pass.
    virtual int32_t doTimedEvents();
};

template <>
inline FrameMovers*& Installed<FrameMovers>() {
    return program().show->movers.current;
}
inline FrameMovers& frameMovers() { return *program().show->movers.current; }

inline constexpr int32_t kStepSite = 31005;
inline constexpr int32_t kStepReport = 0x0F200000;
inline constexpr int32_t kSingleStepMs = 20;
// The longest wait of a paused show for an event before it paints again.
inline constexpr int32_t kSingleStepPauseMs = 250;
inline constexpr int32_t kDeferredPresentMs = 100;
inline constexpr int32_t kHangMs = 200;

// The frame step CheckStep takes: the show's own unless a test installed another. A test of
// the step's callers derives from it, stands in for the step (calling FrameStepper::step
// where it wants the real one) and installs it with ScopedFrameStepper for its lifetime.
class FrameStepper {
public:
    virtual ~FrameStepper() = default;
    // One step from callSite after the entry guards: below kFullStep only when objects move.
    virtual void step(int32_t callSite);
};

template <>
inline FrameStepper*& Installed<FrameStepper>() {
    return program().show->stepper.current;
}
inline FrameStepper& frameStepper() { return *program().show->stepper.current; }

using ScopedFrameStepper = ScopedInstall<FrameStepper>;

void CheckStep(int32_t callSite);

// The main loop's account of the changes it saw, on the program's millisecond clock: a
// program's own (its show part), so a show starts with none seen.
struct ChangeWatch {
    int32_t stillSteps = 0;  // steps since the last that changed the frame
    int32_t runSteps = 0;    // steps in a row that changed it
    int32_t shortRuns = 0;   // runs in a row no longer than the pages take to catch up
    int32_t previousIntervalMs = 0;
    int32_t lastChangeMs = -1;  // when the last run of changed steps began
    int32_t intervalMs = 0;     // between the last two such beginnings, 0 unknown
    uint64_t drawn = 0;         // the compositor's drawn count after the last step
};

// Between two full steps of the main loop with nothing due, after steps that changed nothing
// (no single-step mode, no part animation, snow, effect layer, wipe, repaint or display
// request): a scene where nothing moves sleeps up to shortly before its next scene tick, a
// scene whose trains move too slowly to change a pixel a step sleeps one step more, instead of
// stepping a frame each timer tick. The time slept goes to the scene's tick count; the step
// clock gets it only while trains move (so they keep their speed; a train that starts after a
// sleep does not jump). True when it slept.
bool RestWhileStill();
void YieldToSystem(std::u16string_view label);

// The step-time controller: counts a measured step of e ms into the mean and grants the
// next StepClock (the first 15 steps their own time, then the mean and the debt table). A
// step that is not `paced` (a rest before it slept its wait for the timer) counts into the
// debt only: a mean of such steps would be no step's time, and a scene that rests at every
// pixel for a while would then grant its first steps of motion a fraction of their time.
void GrantStepTime(ShowState& ss, int32_t e, bool paced = true);

// The motion time a rest of `slept` ms gives: what was slept, less what earlier steps were
// granted ahead of the clock (the step after a rest is granted the mean step but runs at
// once, its wait for the timer slept), which the debt takes back.
int32_t CreditRest(ShowState& ss, int32_t slept);

}  // namespace yov
