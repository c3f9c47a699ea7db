#include "program/show/frame_step.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "program/core/binding/engine_binding.h"
#include "program/core/state/program_state.h"
#include "program/core/texts/error_log.h"
#include "program/core/texts/error_report.h"
#include "program/core/texts/number_text.h"
#include "program/show/anim_wheel.h"
#include "program/show_data/display_state.h"
#include "program/show_data/show_view.h"
#include "program/show/frame_paint.h"
#include "program/show/object_motion.h"
#include "program/show/object_steps.h"
#include "program/core/state/program_clock.h"
#include "program/show/show_input.h"
#include "program/trains/motion_states.h"
#include "program/trains/show_queues.h"
#include "program/trains/train_picture.h"
#include "program/show_data/show_state.h"
#include "program/show/show_window_calls.h"
#include "program/show/show_window_rules.h"
#include "program/show/snow.h"
#include "program/show/timed_object_events.h"
#include "program/trains/train_records.h"

namespace yov {

namespace {

constexpr int32_t kSurfaceBusy = 430;
// Passes of one step: each takes one queued step program phase or one non-zero scene tick;
// a step program that keeps queueing itself cannot hold the show in one step for ever.
constexpr int32_t kMaxPasses = 1024;
// Later passes of one step that may end without a presentation: the scene tick's four
// stages. A step program that keeps queueing itself is still paced by its presentations.
constexpr int32_t kMaxUnpresentedPasses = 4;
// The first steps are granted their own time; the mean and the debt decide from then on.
constexpr int32_t kFirstOwnTimeSteps = 16;

enum class Outcome { Ended, Presented };

int32_t roundMs(double v) { return static_cast<int32_t>(std::lround(v)); }

int32_t counterNow() { return low31(static_cast<uint32_t>(programClock().perfCounter())); }

int32_t msSince(int32_t stamp) {
    return roundMs(static_cast<double>(elapsed31(counterNow(), stamp)) * programState().machine.MsPerCounterTick);
}

std::u16string low16(int32_t r) { return decimal(static_cast<int32_t>(static_cast<uint32_t>(r) & 0xFFFFu)); }

void stopWith(std::u16string_view line) {
    WriteErrorLog(line);
    programState().run.StopRequest = 1;
}

// A busy CanBlt or CanFlip answer: true when the step is to end (tried again later).
bool busyEnds(BusyMark& mark, int32_t callSite, std::u16string_view hang) {
    if (mark.Seen == 0) {
        mark.Seen = 1;
        mark.Since = counterNow();
    } else if (msSince(mark.Since) > kHangMs) {
        stopWith(hang);
        return true;
    }
    return callSite < kFullStep;
}

// The engine runs records 0 to count - 1 of what it is handed: the list's records start at 1.
const BlitOp* firstRecord(const BlitList& list) { return list.made ? list.records.data() + 1 : nullptr; }

// YieldToSystem without its sleep, for a step about to sleep until its flip's blank.
void pumpBeforeFlip() {
    ShowState& ss = showState();
    ss.StepState = step_state::kYielding;
    programClock().pumpEvents();
    ss.StepState = step_state::kRunning;
    ss.YieldedThisStep = 1;
    ss.UnyieldedMs = 0;
}

void advancePage() {
    ShowState& ss = showState();
    ss.PageIndex = static_cast<uint8_t>((ss.PageIndex + 1) % (BookPages(ss) + 1));
    ss.PageBit = static_cast<uint8_t>(1u << ss.PageIndex);
}

void movePhase() {
    ShowState& ss = showState();
    ss.FrameChanged = 0;
    displayState().Frame.frameChanged = false;
    if (ss.PageIndex == 0 && showInput().DisplayRequest != display_request::kNone) {
        if (ShowWindowCalls* windows = showWindowCalls()) windows->showDisplayRequest();
    }
    if (ss.RepaintRequest != 0) {
        ss.PagesToRepaint = ss.RepaintRequest;
        ss.RepaintRequest = 0;
        MarkObjectsForRepaint();
    }
    if (ss.StepMode != 0) {
        if (ss.StepCountdown > 0) {
            --ss.StepCountdown;
            ss.StepClock = kSingleStepMs;
        } else {
            if ((ss.StepState & step_state::kYielding) != 0) return;
            // A paused show waits for the user (a key that steps or goes on, a repaint, a
            // stop) rather than stepping at a timer's pace: nothing of it moves meanwhile.
            ss.StepState = step_state::kYielding;
            programClock().waitForEvents(kSingleStepPauseMs);
            ss.StepState = step_state::kRunning;
            ss.UnyieldedMs = 0;
            ss.StepPhase = 1;
            ss.StepMoves = 0;
            return;
        }
    }
    ss.StepMoves = 1;
    ss.ActiveCount = 0;
    TrainTable& t = trains();
    int32_t guard = t.Count + 1;
    for (int32_t r = t.ActiveHead; r != 0 && guard > 0; --guard) {
        const int32_t next = t.at(r).NextActive;
        const int32_t flags = t.at(r).Flags;
        if ((flags & train_flag::kSceneRecord) != 0) {
            ++ss.ActiveCount;
        } else if ((flags & train_flag::kMoving) != 0) {
            frameMovers().moveObject(r, ss.StepClock);
            ++ss.ActiveCount;
        }
        // A mover may remove its record; the walk goes on from the link taken before it.
        r = t.valid(next) ? next : 0;
    }
    StepAnimations(ss.StepClock);
    ss.StepPhase = 1;
}

// False when the step ends here (the paint phase is tried again by a later call).
bool paintPhase(int32_t callSite) {
    ShowState& ss = showState();
    const ProgramState& ps = programState();
    if (ps.run.BatchMode != 0 && ss.FlipCount > 0) {
        const int32_t r = lv::CanBlt();
        if (r < 0 && (r & 0xFFFF) != kSurfaceBusy) {
            stopWith(u"Exit by CanBlt error " + low16(r));
            return false;
        }
        if (r != 0) {
            if (!busyEnds(ss.BltBusy, callSite, u"Hanging on CanBlt") && ss.YieldedThisStep == 0) {
                YieldToSystem(u"CanBlt=" + decimal(r));
            }
            return false;
        }
    }
    ss.BltBusy.Seen = 0;
    // Fill records of the composition list paint with the composition DC's brush.
    const plat::HDC composition = plat::HDC::FromValue(displayState().Frame.frame.compositionDc);
    if (composition && ss.Display.BackBrush) plat::SelectObject(composition, ss.Display.BackBrush);
    PaintFrame();
    ss.StepPhase = 2;
    return true;
}

Outcome presentByRectangles(int32_t callSite) {
    ShowState& ss = showState();
    Compositor& comp = displayState().Frame;
    int32_t stamp = 0;
    if (callSite != kFullStep && lv::CheckBlt(&stamp) != 0 && msSince(ss.LastStepStamp) < ss.MinFrameMs - 2) {
        return Outcome::Ended;
    }
    lv::WaitBlt(&stamp);
    const LvHandle showDc = static_cast<LvHandle>(ss.Display.ShowDC.Value());
    if (programState().run.BatchMode != 0) {
        lv::BatchBlt(0, firstRecord(comp.compositionList), showDc);
        return Outcome::Presented;
    }
    // The window paints from its screen DC only while no batch is pending: what the last batch
    // drew goes on screen now, before the next is handed over. A surface's pages reach the
    // window through the engine's own presentation instead.
    if (ss.Display.ShowForm) ss.Display.ShowForm->showPresented();
    // Fill records of the batch paint with the show window's brush.
    if (ss.Display.ShowDC && ss.Display.BackBrush) plat::SelectObject(ss.Display.ShowDC, ss.Display.BackBrush);
    BlitList& composition = comp.compositionList;
    if (composition.count > 0) {
        lv::DoBlt(composition.count, firstRecord(composition), static_cast<LvHandle>(ss.CompositionDC.dc.Value()));
    }
    BlitList& batch = comp.currentBatch();
    lv::BatchBlt(batch.count, firstRecord(batch), showDc);
    // The list handed over stays untouched until the next step's WaitBlt.
    comp.batchIndex ^= 1;
    return Outcome::Presented;
}

Outcome presentPhase(int32_t callSite) {
    ShowState& ss = showState();
    if (displayState().Frame.frameChanged) ss.FrameChanged = 1;
    if (ss.FlipCount == 0) return presentByRectangles(callSite);
    if (ss.FrameChanged == 0 && callSite < kFullStep && msSince(ss.LastStepStamp) < kDeferredPresentMs) {
        return Outcome::Ended;
    }
    if (programState().run.BatchMode == 0) {
        // The page moves on with the presentation: a deferred one comes back here later and
        // must not move it again.
        const Outcome presented = presentByRectangles(callSite);
        if (presented == Outcome::Presented) advancePage();
        return presented;
    }
    if (ss.PagesToRepaint == 0) {
        const int32_t r = lv::CanFlip();
        if (r < 0) {
            stopWith(u"Exit by CanFlip Error " + low16(r));
            return Outcome::Ended;
        }
        if (r != 0) {
            if (busyEnds(ss.FlipBusy, callSite, u"Hanging on CanFlip")) return Outcome::Ended;
            // The window system runs once a step, as a yield lets it, but without the yield's
            // millisecond of sleep; then the flip itself waits for its blank, on the
            // display's grid: one wake-up a frame, where sleeps that guessed at the blank and
            // then asked a millisecond at a time took three or four.
            if (ss.YieldedThisStep == 0) pumpBeforeFlip();
        }
    }
    const int32_t r = lv::Flip();
    if (r < 0) {
        stopWith(u"Exit by Flip error " + low16(r));
        return Outcome::Ended;
    }
    // A flip still busy counts towards the hang rule, from the first busy answer on.
    if (r > 0) return Outcome::Ended;
    ss.FlipBusy.Seen = 0;
    advancePage();
    return Outcome::Presented;
}

void takeStepTime() {
    ShowState& ss = showState();
    const int32_t now = counterNow();
    const int32_t e =
        roundMs(static_cast<double>(elapsed31(now, ss.LastStepStamp)) * programState().machine.MsPerCounterTick);
    ss.StepPhase = 0;
    ss.LastStepStamp = now;
    GrantStepTime(ss, e, ss.RestedBeforeStep == 0);
    ss.RestedBeforeStep = 0;
    ss.YieldedThisStep = 0;
    ss.TickAccumulator += static_cast<float>(ss.StepClock);
    ss.UnyieldedMs += ss.StepClock;
}

// A later pass of a step (a stage of the scene's tick, a queued step program) that painted
// nothing has nothing to present. Its presentation would be put off to the next steps (the
// batch just handed over is still pending), and those could not rest: where the clock
// lets the scene rest, such a pass ends without one. So does a paused show's step that
// painted nothing (its wait for the user ended on an event that changed nothing on screen):
// its presentation would wake the window for nothing. Elsewhere (single-step mode's steps, a
// clock that steps every frame) every pass keeps its presentation, as the pinned frames have it.
bool passShowsNothing(int32_t callSite) {
    const ShowState& ss = showState();
    const Compositor& comp = displayState().Frame;
    const bool laterPass = callSite != kFullStep && ss.StepMode == 0;
    const bool pausedStep = ss.StepMode != 0 && ss.StepMoves == 0;
    return (laterPass || pausedStep) && !comp.frameChanged && ss.PagesToRepaint == 0 &&
           comp.compositionList.count == 0 && comp.currentBatch().count == 0 && programClock().restsWhenStill();
}

// One step after the entry guards; the code of later passes is 100 or the tick's result.
void runStep(int32_t callSite) {
    ShowState& ss = showState();
    int32_t unpresented = 0;
    for (int32_t pass = 0; pass < kMaxPasses; ++pass) {
        if (ss.StepPhase == 0) {
            movePhase();
            if (ss.StepPhase == 0) return;  // single-step pause already running further up
        }
        if (ss.StepPhase == 1 && !paintPhase(callSite)) return;
        if (unpresented < kMaxUnpresentedPasses && passShowsNothing(callSite)) {
            ++unpresented;
            ss.StepPhase = 0;
            // The pass moved the objects by the step's time: the passes after it in this
            // step, and the first of the next, move them by no more than the time that
            // passes from here on. A paused step moved nothing.
            if (ss.StepMoves != 0) ss.StepClock = 0;
        } else {
            if (presentPhase(callSite) == Outcome::Ended) return;
            if (displayState().ShowForm) displayState().ShowForm->showPresented();
            takeStepTime();
        }
        const int32_t train = TakeObjectStep();
        if (train != 0) {
            frameMovers().stepObjectAnim(train);
            callSite = 100;
            continue;
        }
        if (programState().settings.Music != 0) {
            if (ss.MusicCountdown == 0) {
                YieldToSystem(u"Music");
                ss.MusicCountdown = 2;
            } else {
                --ss.MusicCountdown;
            }
        }
        const int32_t r = frameMovers().doTimedEvents();
        if (r == 0) return;
        callSite = r;
    }
}

}  // namespace

void FrameMovers::moveObject(int32_t train, int32_t stepMs) { MoveObject(train, stepMs); }
void FrameMovers::stepObjectAnim(int32_t train) { StepObjectAnim(train); }
int32_t FrameMovers::doTimedEvents() { return DoTimedEvents(); }

void GrantStepTime(ShowState& ss, int32_t e, bool paced) {
    if (e > 100) e = roundMs(ss.MeanStepMs);
    if (paced) {
        ss.MeanStepMs = (ss.MeanStepMs * static_cast<float>(ss.StepSamples) + static_cast<float>(e)) /
                        static_cast<float>(ss.StepSamples + 1);
        if (ss.StepSamples < 1023) ++ss.StepSamples;
    }
    if (ss.StepSamples < kFirstOwnTimeSteps) {
        ss.StepClock = e < 10 ? 10 : (e > 100 ? 100 : e);
        return;
    }
    ss.StepDebt += e;
    const int32_t m = static_cast<int32_t>(ss.MeanStepMs);
    const int32_t d = ss.StepDebt;
    int32_t grant = m;
    if (d <= -m)
        grant = m - 5;
    else if (d <= 0)
        grant = m - 1;
    else if (d < m)
        grant = m;
    else if (d < 2 * m)
        grant = m + 1;
    else if (d < 3 * m)
        grant = m + 2;
    else if (d < 4 * m)
        grant = m + 5;
    else
        ss.StepDebt = m;
    // A mean step under 5 ms would grant nothing or less: objects would stand or run backwards.
    if (grant < 1) grant = 1;
    ss.StepClock = grant;
    ss.StepDebt -= grant;
}

int32_t CreditRest(ShowState& ss, int32_t slept) {
    if (ss.StepSamples < kFirstOwnTimeSteps || ss.StepDebt >= 0 || slept <= 0) return slept;
    const int32_t credit = std::max(0, slept + ss.StepDebt);
    ss.StepDebt += slept - credit;
    return credit;
}

void YieldToSystem(std::u16string_view /*label*/) {
    ShowState& ss = showState();
    ss.StepState = step_state::kYielding;
    programClock().sleep(1);
    programClock().pumpEvents();
    ss.StepState = step_state::kRunning;
    ss.YieldedThisStep = 1;
    ss.UnyieldedMs = 0;
}

void FrameStepper::step(int32_t callSite) {
    ShowState& ss = showState();
    if ((programState().run.RunFlags & run_flag::kFramesDrawn) == 0) return;
    if ((ss.StepState & step_state::kRunning) != 0) return;
    if (programState().run.StopRequest != 0) throw ProgramError(error_number::kReported, u"");
    if (ss.ActiveCount == 0 && callSite < kFullStep) return;
    ss.StepState |= step_state::kRunning;
    try {
        runStep(callSite);
    } catch (...) {
        try {
            ReportError(kStepSite, u"-> Exit checkstep", kStepReport);
        } catch (...) {
            // Reported; the stop request ends the show.
        }
    }
    ss.StepState &= static_cast<uint8_t>(~step_state::kRunning);
}

void CheckStep(int32_t callSite) { frameStepper().step(callSite); }

namespace {

// The effect layer's bit of TrainRec::LayerFlags: its frames change every step.
constexpr int32_t kLayerEffectBit = 0x800;
// Steps in a row that changed nothing before a scene where nothing moves sleeps.
constexpr int32_t kStillStepsBeforeRest = 2;
// The longest rest of a scene whose trains move: a train that speeds up is seen changing
// again within it.
constexpr int32_t kLongestCreepRestMs = 100;
// Short runs of changes in a row before a rest follows a change at once.
constexpr int32_t kShortRunsToRestAtOnce = 2;
// How far past its next pixel a creeping scene's rest aims.
constexpr int32_t kCreepRestPastPixelMs = 2;

enum class Stillness { Changing, Creeping, Still };

int32_t PixelMs();

// Still: nothing moves, animates or changes; creeping: trains move, too slowly to change the
// frame every step.
Stillness SceneStillness(int32_t nowMs) {
    const ShowState& ss = showState();
    ChangeWatch& w = *program().show->changeWatch;
    // A step of several passes keeps the change flags of its last pass only: what was drawn
    // is counted instead.
    const uint64_t drawn = displayState().Frame.drawnCount;
    const bool changed = drawn != w.drawn;
    w.drawn = drawn;
    if (changed) {
        if (w.stillSteps > 0) {
            w.previousIntervalMs = w.intervalMs;
            w.intervalMs = w.lastChangeMs >= 0 ? elapsed31(nowMs, w.lastChangeMs) : 0;
            w.lastChangeMs = nowMs;
            w.runSteps = 0;
            ++w.shortRuns;
        }
        // A run of changes longer than the pages take to catch up is motion seen every step:
        // the interval before it tells nothing of the next change.
        if (++w.runSteps > BookPages(ss) + 1) {
            w.intervalMs = 0;
            w.shortRuns = 0;
        }
        w.stillSteps = 0;
    } else {
        ++w.stillSteps;
    }
    if (ss.StepMode != 0 || ss.StepPhase != 0 || ss.WipeTrain != 0 || ss.PagesToRepaint != 0 ||
        ss.RepaintRequest != 0 || showInput().DisplayRequest != display_request::kNone ||
        programState().settings.Music != 0 || animWheel().AnimScheduled != 0 ||
        (programState().run.RunFlags & run_flag::kFramesDrawn) == 0) {
        return Stillness::Changing;
    }
    Stillness result = Stillness::Still;
    TrainTable& t = trains();
    int32_t guard = t.Count + 1;
    for (int32_t r = t.ActiveHead; r != 0 && guard > 0; --guard) {
        const TrainRec& rec = t.at(r);
        if (HasSnowToPaint(rec) || (rec.LayerFlags & kLayerEffectBit) != 0) return Stillness::Changing;
        if ((rec.Flags & train_flag::kMoving) != 0) result = Stillness::Creeping;
        r = t.valid(rec.NextActive) ? rec.NextActive : 0;
    }
    if (result == Stillness::Still) return w.stillSteps >= kStillStepsBeforeRest ? result : Stillness::Changing;
    // A change is painted into every back page, one a step: a rest waits for the pages to
    // have caught up, seen as a step that changed nothing, or as the end of such a run where
    // the changes have come in short runs for a while.
    if (w.stillSteps >= 1) return result;
    // The last two intervals alike: not the first change after a pause; or the pictures at a
    // steady speed, which tells when the next change comes.
    const bool steady = std::abs(w.intervalMs - w.previousIntervalMs) * 2 <= w.intervalMs || PixelMs() > 0;
    return w.shortRuns >= kShortRunsToRestAtOnce && steady && w.runSteps == BookPages(ss) + 1 ? result
                                                                                              : Stillness::Changing;
}

// The milliseconds the fastest moving picture takes for a pixel at its speed now, or 0 where
// one changes its speed (its next pixel may come sooner) or none moves on its own.
int32_t PixelMs() {
    const ShowState& ss = showState();
    float fastest = 0;  // pixels a millisecond
    TrainTable& t = trains();
    TrainPictureTable& pictures = trainPictures();
    int32_t guard = t.Count + 1;
    for (int32_t r = t.ActiveHead; r != 0 && guard > 0; --guard) {
        const TrainRec& rec = t.at(r);
        if ((rec.Flags & train_flag::kMoving) != 0) {
            const int32_t members = std::min<int32_t>(rec.MemberCount, kMaxTrainMembers);
            for (int32_t i = 1; i <= members; ++i) {
                const int32_t id = rec.Members[static_cast<size_t>(i)];
                if (!pictures.valid(id) || pictures[id].MotionState <= motion_state::kWaiting) continue;
                if (pictures[id].Accel != 0) return 0;
                fastest = std::max(fastest, std::abs(pictures[id].Speed) * ss.SpeedFactor / 1.6f);
            }
        }
        r = t.valid(rec.NextActive) ? rec.NextActive : 0;
    }
    if (!(fastest > 0)) return 0;
    return static_cast<int32_t>(std::min(1.0f / fastest, static_cast<float>(kLongestCreepRestMs) * 2));
}

// How long a creeping scene may sleep: up to a step before its next change is due, at the
// fastest picture's speed where it is steady, else were the changes to come as far apart as
// the last two; 0 when that is not a step away. The intervals between changes are no measure
// of the speed once rests come between them: a rest moves the picture by its whole length in
// one step, which moves the even stepping's mean and so its next change, and a rest longer
// than a pixel's time made the train jump by several.
int32_t CreepRestMs(int32_t nowMs) {
    const ShowState& ss = showState();
    const ChangeWatch& w = *program().show->changeWatch;
    const int32_t step = std::max(1, roundMs(ss.MeanStepMs));
    const int32_t pixelMs = PixelMs();
    const int32_t interval = pixelMs > 0 ? pixelMs : w.intervalMs;
    if (interval <= 2 * step || w.lastChangeMs < 0) return 0;
    // The rest's credit takes back what the steps were granted ahead of the clock (CreditRest),
    // so the rest is that much longer; and it ends a little past the pixel rather than short of
    // it: a rest that ends short is followed by a whole step at the timer's pace for that pixel.
    const int32_t ahead = std::max(0, -ss.StepDebt);
    const int32_t due = interval - elapsed31(nowMs, w.lastChangeMs) - step + ahead + kCreepRestPastPixelMs;
    return due >= step ? std::min(due, kLongestCreepRestMs) : 0;
}

}  // namespace

bool RestWhileStill() {
    ShowState& ss = showState();
    ProgramClock& clock = programClock();
    const int32_t nowMs = low31(clock.tickCount());
    const Stillness stillness = SceneStillness(nowMs);
    if (stillness == Stillness::Changing || !clock.restsWhenStill()) return false;
    // A still scene sleeps up to its next tick, less the step that then carries the count over
    // it; a creeping one up to a step before its next change.
    const int32_t ms = stillness == Stillness::Still
                           ? static_cast<int32_t>(static_cast<float>(ss.TickMs) - ss.TickAccumulator - ss.MeanStepMs)
                           : CreepRestMs(nowMs);
    if (ms <= 0) return false;
    const int32_t before = counterNow();
    ss.StepState |= step_state::kYielding;
    // The batch handed over is drawn at its timer tick by whichever thread waits for it: this
    // one, as the next step would, rather than the blit thread woken for it during the sleep.
    if (programState().run.BatchMode == 0 && lv::CheckBlt(nullptr) != 0) lv::WaitBlt(nullptr);
    const int32_t waited =
        roundMs(static_cast<double>(elapsed31(counterNow(), before)) * programState().machine.MsPerCounterTick);
    if (ms > waited) clock.sleep(ms - waited);
    // The time slept is counted before the events are taken: a step one of them runs counts
    // its own time, which the rest must not count again.
    const int32_t slept = elapsed31(counterNow(), before);
    const int32_t sleptMs = roundMs(static_cast<double>(slept) * programState().machine.MsPerCounterTick);
    // The sleep is no step of its own: the next step's time is measured without it.
    ss.LastStepStamp = low31(static_cast<uint32_t>(ss.LastStepStamp) + static_cast<uint32_t>(slept));
    const int32_t credit = CreditRest(ss, sleptMs);
    ss.RestedBeforeStep = 1;
    ss.TickAccumulator += static_cast<float>(credit);
    if (stillness == Stillness::Creeping) ss.StepClock += credit;
    // The rest stood for steps that changed nothing: a change right after it begins a run of
    // its own, not the run of the change before it.
    ++program().show->changeWatch->stillSteps;
    clock.pumpEvents();
    ss.StepState &= static_cast<uint8_t>(~step_state::kYielding);
    ss.UnyieldedMs = 0;
    return true;
}

}  // namespace yov
