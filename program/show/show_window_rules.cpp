/*
 * Holds the window-independent rules of the two show windows: repaint masks, close answers, and
 * what a resize or paint sets in the show's request bytes. The callers hold the stop request and
 * pass it by reference.
 */
#include "program/show/show_window_rules.h"

#include "program/core/startup/foreign_window_mode.h"
#include "program/core/state/program_state.h"
#include "program/core/startup/startup.h"
#include "program/show/show_panel.h"
#include "program/show_data/show_state.h"

namespace yov {

uint8_t FullRepaintMask(uint8_t flipCount) {
    // The chain has at most three pages; a mask byte holds eight.
    const int n = flipCount < 7 ? flipCount : 7;
    // e.g. flipCount 2 gives mask 7 (pages 0 to 2); values above 7 are capped, giving 255.
    return static_cast<uint8_t>((1u << (n + 1)) - 1u);
}

CloseAnswer WindowedCloseRequest(uint8_t& stopRequest) {
    // A second request while the stop is still pending closes the window.
    if (stopRequest == 0) {
        stopRequest = 1;
        return CloseAnswer::Cancel;
    }
    return CloseAnswer::Close;
}

CloseAnswer FullScreenCloseRequest(UnloadMode mode, uint8_t& stopRequest) {
    switch (mode) {
    case UnloadMode::Program: return CloseAnswer::Close;
    // The default branch takes System and any other value.
    case UnloadMode::User: return CloseAnswer::Cancel;
    default: stopRequest = 1; return CloseAnswer::Cancel;
    }
}

void WindowedResize(bool minimised, uint8_t showMode) {
    if (minimised) return;
    if (panelState().PanelOpen != 0) ScrPanelCommand(1);
    if (showMode == 0) showState().RecreateRequest = 1;
}

void FullScreenResize(int32_t width, int32_t height) {
    if (!CurrentForeignWindowMode().active || width <= 0 || height <= 0) return;
    const ProgramState& st = programState();
    if (width == st.machine.ScreenWidthPx && height == st.machine.ScreenHeightPx) return;
    GetScreenArea();
    // Surfaces are only rebuilt once frames have been drawn.
    if ((st.run.RunFlags & run_flag::kFramesDrawn) != 0) showState().RecreateRequest = 1;
}

void WindowedPaint(uint8_t flipCount) { showState().RepaintRequest = FullRepaintMask(flipCount); }

void FullScreenPaint(uint8_t batchMode) {
    if (batchMode == 0) showState().RepaintRequest = 1;
}

}  // namespace yov
