// The service window's record: the deferred action posted to its first timer, the countdowns
// of deferred work its second timer counts down, whether the engine runs, and the window-table
// slots it treats apart (the settings dialog, the text window, the stock windows). The window
// itself and what its timers do are start-up's (program/core/startup/service_window.h).
#pragma once

#include <array>
#include <cstdint>

namespace yov {

namespace deferred {
inline constexpr int32_t kShutdown = 0;
inline constexpr int32_t kRestart = 1;          // engine and a fresh settings dialog
inline constexpr int32_t kCloseAndRestart = 4;  // settings dialog and engine closed, then 1
}  // namespace deferred

inline constexpr int kSettingsSlot = 33;
inline constexpr int kTextWindowSlot = 42;
inline constexpr int kLastStockSlot = 10;

struct ServiceState {
    int32_t DeferredAction = deferred::kShutdown;
    int32_t TipCountdown = 0;                                    // ticks until the tool tip is hidden
    std::array<uint8_t, kLastStockSlot + 1> RefreshCountdown{};  // stock slots 1..10
    uint8_t HighestStockSlot = 0;
    uint8_t CommandRunning = 0;  // a stock window runs a command
    bool EngineStarted = false;  // InitEngine ran and CloseDLL did not follow
    int32_t ExitCode = 0;        // of the shutdown
};

ServiceState& serviceState();

// Sets a stock window's redraw countdown (slot 1..10) or the tool tip's: a countdown started
// wakes the service window's timer, which rests while it has nothing to count.
void SetRefreshCountdown(int slot, uint8_t ticks);
void SetTipCountdown(int32_t ticks);

}  // namespace yov
