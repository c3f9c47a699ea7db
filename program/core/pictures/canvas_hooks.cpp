/*
 * Forwards drawing questions to the show's hook table, which may be absent or only partly filled.
 * Each missing hook falls back to false, 0 or an empty brush. drawingStep calls frameStep only
 * when no step is already in progress.
 */
#include "program/core/pictures/canvas_hooks.h"

#include "program/core/binding/engine_binding.h"
#include "program/core/state/upper_calls.h"
#include "program/core/pictures/pictures_part.h"

namespace yov {

const ShowDrawing*& showDrawing() { return program().pictures->showDrawing; }

bool stepInProgress() {
    const ShowDrawing* d = showDrawing();
    return d != nullptr && d->stepInProgress != nullptr && d->stepInProgress();
}

int32_t trainsInMotion() {
    const ShowDrawing* d = showDrawing();
    return d != nullptr && d->trainsInMotion != nullptr ? d->trainsInMotion() : 0;
}

plat::HBRUSH showBrush(int which) {
    const ShowDrawing* d = showDrawing();
    return d != nullptr && d->showBrush != nullptr ? d->showBrush(which) : plat::HBRUSH{};
}

void drawingStep(int32_t site) {
    if (!stepInProgress()) frameStep(site);
}

}  // namespace yov
