// What core/pictures keeps in the program object (program/core/state/program.h): the canvases, the current canvas, the clip of picture copies, the picture slots, the picture being built and the last picture reference, the scratch DC and the show's animation wheel.
#pragma once

#include <cstdint>
#include <vector>
#include "program/core/state/program.h"

namespace yov {

struct Canvas;
struct CurrentCanvas;
struct ClipState;
struct PictureSlotTable;
struct PictureBuildState;
struct PictureRef;
struct ScratchDCState;
struct ShowDrawing;
// The show's trains' picture slots (anim_pools.h).
using TrainSlotHead = int32_t* (*)(uint8_t train);
struct AnimWheelState;

struct PicturesPart : PartRecord {
    PicturesPart();
    ~PicturesPart();

    std::unique_ptr<Canvas[]> canvases;
    std::unique_ptr<CurrentCanvas> currentCanvas;
    std::unique_ptr<ClipState> clipState;
    std::unique_ptr<PictureSlotTable> pictureSlots;
    std::unique_ptr<PictureBuildState> pictureBuild;
    std::unique_ptr<PictureRef> pictureRef;
    std::unique_ptr<ScratchDCState> scratch;
    std::vector<int32_t> openedEntries;
    TrainSlotHead trainSlotHead = nullptr;
    const ShowDrawing* showDrawing = nullptr;
    Seam<AnimWheelState> wheel;
    // The engine's session of this program has its buffer classes (canvas_buffers.cpp).
    bool bufferClassesHanded = false;
};

}  // namespace yov
