// The stock's entries found by picture name through the engine's index of the stock table.
#pragma once

#include <cstdint>
#include <string_view>

namespace yov {

// Has the engine index the stock table, unless it is indexed since the stock last changed.
void EnsureStockIndex();
// The stock entry of that picture name (any letter case), or of a variant of it (the name,
// a tilde and a suffix); 0 when there is none.
int32_t FindStockEntry(std::u16string_view name);

}  // namespace yov
