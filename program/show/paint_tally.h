// An opt-in measure of what the frames cost in drawing: with YOV_PAINT_TALLY naming a file,
// the show writes the compositor's tally there (all since the display started, one line of
// name=value pairs) about once a second, so that a measuring script can take the difference
// over any interval of a running show. Without the variable nothing is written.
#pragma once

#include <string>

#include "program/show_data/compositor.h"

namespace yov {

// The frame step, after the paint phase of each frame.
void NotePaintedFrame();

// The tally as the file holds it.
std::string PaintTallyLine(const PaintTally& t);

}  // namespace yov
