/*
 * Creates the pictures part's owned records: the constructor allocates each one, the canvases as
 * an array of kCanvasSlots, and the unique_ptr members free them with the part.
 */
#include "program/core/pictures/anim_pools.h"
#include "program/core/pictures/anim_wheel_state.h"
#include "program/core/pictures/canvas.h"
#include "program/core/pictures/canvas_copy.h"
#include "program/core/pictures/canvas_hooks.h"
#include "program/core/pictures/canvas_memdc.h"
#include "program/core/pictures/picture_build_state.h"
#include "program/core/pictures/picture_ref.h"
#include "program/core/pictures/picture_slot_table.h"
#include "program/core/pictures/pictures_part.h"

namespace yov {

PicturesPart::PicturesPart() {
    canvases = std::make_unique<Canvas[]>(kCanvasSlots);
    currentCanvas = std::make_unique<CurrentCanvas>();
    clipState = std::make_unique<ClipState>();
    pictureSlots = std::make_unique<PictureSlotTable>();
    pictureBuild = std::make_unique<PictureBuildState>();
    pictureRef = std::make_unique<PictureRef>();
    scratch = std::make_unique<ScratchDCState>();
}
// Defaulted here, where the forward-declared types are complete, as unique_ptr deletion needs.
PicturesPart::~PicturesPart() = default;

}  // namespace yov
