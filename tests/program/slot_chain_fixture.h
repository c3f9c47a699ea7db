// A vehicle's picture part with its chain of picture slots, made by hand in the pools as the
// vehicle builder leaves them, for the tests of what the show does with animated slots.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "program/core/pictures/anim_pools.h"
#include "program/core/pictures/picture_slot_table.h"

namespace show_test {

// A new part of the pool whose slots have the given names, chained in that order, each of
// four frames at 5 wheel ticks.
inline int32_t PartWithSlots(const std::vector<std::u16string>& slotNames) {
    yov::PicPartPool& parts = yov::picParts();
    const int32_t part = ++parts.Count;
    parts.Parts.resize(std::max<size_t>(parts.Parts.size(), static_cast<size_t>(part) + 1));
    parts[part] = yov::PicPart{};
    yov::PictureSlotTable& slots = yov::pictureSlots();
    int32_t prev = 0;
    for (const std::u16string& n : slotNames) {
        const int32_t s = ++slots.Count;
        slots.Slots.resize(std::max<size_t>(slots.Slots.size(), static_cast<size_t>(s) + 1));
        slots[s] = yov::PictureSlot{};
        slots[s].Name = n;
        slots[s].LastFrame = 3;
        slots[s].StepDelay = 5;
        slots[s].OwnerPart = part;
        if (prev == 0)
            parts[part].FirstSlot = s;
        else
            slots[prev].NextSlot = s;
        prev = s;
    }
    return part;
}

}  // namespace show_test
