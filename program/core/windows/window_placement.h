// Opening and closing the program's windows: their texts, their place on the screen
// (stored in the settings when they close, restored when they open) and their
// registration with the engine.
//
// A window is named by its slot byte: the low seven bits are its slot code (0 to 44 in
// WindowTable, 0 being the show window; 64 to 74 for windows outside the table); 0x40
// means the window keeps its size (only left and top are stored); 0x80, given to
// OpenForm, means its placement is not restored. Without a subkey of its own a window's
// placement lies under the instance letter's key with the value names <slot byte>X, Y, W
// and H. All sizes are pixels; Qt's window position is the frame's, its size the client's.
#pragma once

#include <QPointer>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>
#include <cstdint>
#include <string_view>

#include "program/core/state/placement_state.h"

class QWidget;

namespace yov {

inline constexpr uint8_t kSlotKeepsSize = 0x40;
inline constexpr uint8_t kSlotNoRestore = 0x80;

// The screen in pixels: ProgramState's size when Main measured it, else the virtual
// desktop of the screens.
QSize screenSizePx();
// Where windows open: the screen less the panels of the screen that holds `near` (of the
// first screen when none does), in the pixels Qt places windows in, at any scale.
QRect PlacementArea(QPoint near = QPoint(-1, -1));

// Only a window in its normal state (not minimised, maximised or full screen) stores or
// restores a placement.
void SaveFormPos(uint8_t slotByte, QWidget* window, std::u16string_view subkey = {});
// width and height 0 take the window's present size; the stored size, when there is one,
// wins, and the result is raised to the minimums.
void RestoreFormPos(uint8_t slotByte, QWidget* window, int32_t width = 0, int32_t height = 0, int32_t minWidth = 0,
                    int32_t minHeight = 0, std::u16string_view subkey = {});
// Moves the window at once to the rectangle (the frame's place and the inner size) brought
// inside the placement area with the window manager's frame counted (the window's own, or the
// last one seen while it has none): a negative left or top centres it, a size larger than the
// area shrinks to it. Records the move to be repeated (TickPendingMove) unless a move of
// another window is pending, and moves the window in again should the frame it gets be
// larger than the one counted.
void DeferFormMove(int32_t left, int32_t top, int32_t width, int32_t height, QWidget* window, uint8_t slotByte);
// One tick of the service window's second timer: counts the pending move down and
// performs it again at 0.
void TickPendingMove();

// Whether the window's placement was stored when a window of its slot last closed.
bool HasStoredPlace(uint8_t slotByte, std::u16string_view subkey = {});
// A window without a place of its own opens offset from the one opened before it, down and
// right by that window's caption, as a desktop cascades its new windows: so each new one
// shows where it is. It stays inside the screen: it keeps its size and is shortened (down to
// half its height, and not below minHeight) where the screen's bottom comes first; when even
// that does not fit, or its right edge would pass the screen's, it starts again at the
// screen's left or top. The move is recorded as DeferFormMove records it.
void CascadeForm(QWidget* window, const QWidget* previous, uint8_t slotByte, int32_t minHeight = 0);
// Widens the window (its inner width) to `width` within the screen, moving it left where its
// right edge would pass the screen's; recorded as DeferFormMove records it.
void WidenFormWithinScreen(QWidget* window, uint8_t slotByte, int32_t width);

void InitForm(uint8_t slotByte, QWidget* window);
void OpenForm(uint8_t slotByte, QWidget* window, int32_t width = 0, int32_t height = 0, int32_t minWidth = 0,
              int32_t minHeight = 0, std::u16string_view subkey = {});
void CloseForm(uint8_t slotByte, std::u16string_view subkey = {});

}  // namespace yov
