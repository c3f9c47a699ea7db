// The window for which hover and leave notices were last armed.
#pragma once

#include <cstdint>

namespace yov {

struct MouseTrackingState {
    // The id of the window for which tracking was last armed; 0 = none. The stock windows
    // clear it when the mouse leaves, so that the next hover arms tracking again.
    uint16_t TrackedId = 0;
};
MouseTrackingState& mouseTracking();

}  // namespace yov
