/*
 * Reaches each core record through the Program in force, sets countdowns that wake deferred work
 * once they are not zero, and resets the records on restart.
 */
#include "program/core/state/core_state.h"

#include "program/core/state/upper_calls.h"

namespace yov {

CoreState& coreState() { return *program().core; }

ServiceState& serviceState() { return coreState().service; }
void SetRefreshCountdown(int slot, uint8_t ticks) {
    // Slots outside 0..kLastStockSlot are ignored; a zero countdown is stored without waking
    // deferred work.
    if (slot < 0 || slot > kLastStockSlot) return;
    serviceState().RefreshCountdown[static_cast<size_t>(slot)] = ticks;
    if (ticks != 0) wakeDeferredWork();
}

void SetTipCountdown(int32_t ticks) {
    serviceState().TipCountdown = ticks;
    if (ticks != 0) wakeDeferredWork();
}

PlacementState& placementState() { return coreState().placement; }
HelpFiles& helpFiles() { return coreState().help; }
PicPartPool& picParts() { return coreState().pictureParts; }
DescriptionState& descriptionState() { return coreState().descriptions; }
ModalState& modalState() { return coreState().modal; }
MouseTrackingState& mouseTracking() { return coreState().mouse; }

void CoreState::restart() {
    // Assigns only the ProgramValues base of the program state, so the object itself and its
    // address stay.
    static_cast<ProgramValues&>(programState()) = ProgramValues{};
    RestartEngineRecords();
    service = ServiceState{};
    placement = PlacementState{};
    help = HelpFiles{};
    pictureParts = PicPartPool{};
    descriptions = DescriptionState{};
    modal = ModalState{};
    mouse = MouseTrackingState{};
    fileDialogFolder.clear();
}

}  // namespace yov
