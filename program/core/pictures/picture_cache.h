// The engine's picture cache as the program opens it, and the colour translation the engine
// applies to the pictures it loads.
#pragma once

#include <array>
#include <cstdint>

namespace yov {

// Opens the engine's picture cache in the current cache mode with a progress line; a
// failure is shown as "OpenCache Error <code>" and the program goes on without a cache.
void OpenPictureCache();

// The three translation tables of colour translation 3: 0 stays, 1..127 become 128.
std::array<uint8_t, 256> ReducedColourTable();
void ApplyColorTranslation();

}  // namespace yov
