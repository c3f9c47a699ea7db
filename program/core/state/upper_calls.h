// What the core asks of the layers of the program above it: the show's frame step, the step
// texts of the train being started, the stock browser's tool tip, the About window, the
// scene script's help links and the service window's timer of deferred work. Each part puts
// its entry in when the program starts (WireShow, WireStockWindows, WireAbout,
// WireSettingsDialog, WireServiceWindow); an entry left empty is "nothing there" (no show
// steps, no train, no tip, no About window, no links, a timer that never stops), which is
// what a fuzz target or a benchmark without those parts runs on. A test puts calls of its own
// in place with ScopedInstall<UpperCalls>.
#pragma once

#include <cstdint>
#include <string>

#include "program/core/state/program.h"

namespace yov {

struct UpperCalls {
    // One frame step of a running show (CheckStep); may throw to end the work in progress.
    void (*frameStep)(int32_t callSite) = nullptr;
    // Step text n (0..12) of the train being started, which a line's parameters read as "*n".
    std::u16string (*trainStepText)(int32_t n) = nullptr;
    // Hides the stock browser's tool tip when one is shown.
    void (*hideTip)() = nullptr;
    // The About window, shown modally.
    void (*showAbout)() = nullptr;
    // The address of the scene script's help link entry 1..16, empty when the script set none.
    std::string (*scriptLink)(int entry) = nullptr;
    // Starts the service window's timer of deferred work (a window move to repeat, a tip to
    // hide, a stock window to redraw) after such work was asked for: the timer stops while it
    // has none, so that an idle program (a paused show, an open dialog) is not woken for it.
    void (*wakeDeferredWork)() = nullptr;
};

template <>
inline UpperCalls*& Installed<UpperCalls>() {
    return program().upperCalls.current;
}
inline UpperCalls& upperCalls() { return *program().upperCalls.current; }

// After deferred work was asked for: the service window's timer counts it down.
inline void wakeDeferredWork() {
    if (upperCalls().wakeDeferredWork != nullptr) upperCalls().wakeDeferredWork();
}

// One frame step of the show, when one is in place.
inline void frameStep(int32_t callSite) {
    if (upperCalls().frameStep != nullptr) upperCalls().frameStep(callSite);
}

}  // namespace yov
