// Window placement's record: the move the service window's timer repeats once a window has
// settled, and the windows outside the window table that such a move must find again.
#pragma once

#include <QMargins>
#include <QPointer>

#include <array>
#include <cstdint>

class QWidget;

namespace yov {

inline constexpr int kFirstOuterSlot = 64;  // slot codes 64..74 live in the side table
inline constexpr int kOuterSlots = 11;

// A move repeated by the service timer after the window has settled.
struct PendingMove {
    int32_t slot = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t countdown = 0;  // 0 = nothing pending
};

struct PlacementState {
    PendingMove move;
    // Windows with slot codes 64 to 74, so that the pending move finds them again.
    std::array<QPointer<QWidget>, kOuterSlots> outerWindows;
    // What the window manager's frame adds around a window, as last seen on one of ours: a
    // window not yet framed is placed with it counted.
    QMargins frame;
};

PlacementState& placementState();

}  // namespace yov
