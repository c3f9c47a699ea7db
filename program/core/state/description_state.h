// The work values of the stock descriptions (program/core/params/descriptions.h): the items
// of the description being merged with its bases, and where each came from.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace yov {

inline constexpr int kDescMaxLevel = 10;

struct DescriptionState {
    std::vector<std::u16string> DescItems;                    // by key number
    std::vector<int32_t> DescItemLevel;                       // base level an item was set at; -1 = not set
    std::vector<int32_t> DescItemSource;                      // 0 = the entry's own description, else the base's
    std::vector<int32_t> DescKeyPosition;                     // 1, 2, ... for the stock file's keys; 0 built in
    std::array<int32_t, kDescMaxLevel + 1> DescLevelDesc{};   // description number per level
    std::array<int32_t, kDescMaxLevel + 1> DescBasedStock{};  // stock index of each base level
};

DescriptionState& descriptionState();

}  // namespace yov
