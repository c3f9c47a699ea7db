/*
 * Picks the depth asked for when none is stored.
 */
#include "program/core/settings/desktop_mode_setting.h"

#include "program/core/binding/engine_binding.h"

namespace yov {

int32_t DefaultModeDepth() {
    int32_t bits = 0;
    try {
        bits = lv::GetBitsPixel();
    } catch (const EngineBindingError&) {
        bits = 0;
    }
    switch (bits) {
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: return bits;
    default: return 32;
    }
}

}  // namespace yov
