// Pools of picture parts and the freeing of picture slots.
//
// A composed picture (a train, a vehicle with its doors and pantographs) is a chain of
// picture parts, each owning a chain of picture slots. Trains are built and dropped all
// through a show, so both records live in tables with free lists. Every allocation is
// also pushed on a stack: a builder takes a mark (the two stack counts) before it starts
// and, when it fails half-way, releases everything above its own mark.
//
// Slots are allocated by the picture-slot procedures (program/scene/picture_slot.h); they
// are freed here, where they are also taken off the show's animation wheel and off their
// train's list of running animations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "program/core/state/picture_parts.h"

namespace yov {

// The head of train t's list of running animations, null when there is no such train. The
// train records sit above the pools, so the show puts its answer in place (WireShow); until
// then no train list is known. A freed slot leaves the animation wheel while the show's scene
// is animated (RunFlags 0x01).
using TrainSlotHead = int32_t* (*)(uint8_t train);
TrainSlotHead& trainSlotHead();

// A slot of the part shows another frame: the picture of every running phase takes it again
// at the part's next painting (phases 0 to the running-frame count).
inline void MarkPartPhasesChanged(PicPart& part) {
    part.PhaseMask = part.RunFrames >= 31 ? -1 : static_cast<int32_t>((uint32_t{2} << part.RunFrames) - 1);
}

int32_t AllocPicPart(uint8_t train);
// The part's NextPart before freeing; 0 for index 0 or a part already free.
int32_t FreePicPart(int32_t part, int32_t callSite = 0);
// The slot's NextSlot before freeing; 0 for index 0 or a slot already free.
int32_t FreePictureSlot(int32_t slot);
void FreePictureSlotChain(int32_t& head);
void ReleaseToMark(int32_t partMark, int32_t slotMark);
// Pushes value on an allocation stack (1..count used), growing it by 20.
void PushOnStack(std::vector<int32_t>& stack, int32_t& count, int32_t& alloc, int32_t value);
// Empties both pools (counts, free lists and stacks), as when the stock tables are reset.
void ClearPicturePools();

}  // namespace yov
