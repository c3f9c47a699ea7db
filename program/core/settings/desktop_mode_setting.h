// Whether the full-screen show keeps the desktop's display mode ("DDA"), or asks for the mode
// stored in "DDX", "DDY", "DDB" and "DDF": the facts of its row in the settings table
// (settings_table.h), through which the settings dialog and the display start read it.
#pragma once

#include <cstdint>

namespace yov {

inline constexpr char16_t kKeepDesktopModeName[] = u"DDA";
// Kept by default: there is no mode switch, a chosen mode is only rendered at its size and
// scaled to the screen.
inline constexpr int32_t kKeepDesktopModeDefault = 1;
// An odd stored number keeps the mode.
inline constexpr int32_t kKeepDesktopModeMask = 1;

// The colour depth of the mode asked for when "DDB" holds none: the screen's, as the engine
// reports it (one of 4, 8, 16, 24 and 32; 32 when it reports another or cannot be reached).
// A fixed 16 bits would make a screen of today's draw its full-screen show in fewer colours.
int32_t DefaultModeDepth();

}  // namespace yov
