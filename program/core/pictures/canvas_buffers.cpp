/*
 * Hands out slices of the engine's pooled off-screen buffers and gives them back. The first
 * request after start, or after ForgetBufferClasses, computes the height classes from the picture
 * height and the screen size and registers them with the engine once; later requests go straight
 * to allocation. AllocDrawBuffer tells the user when it fails, while AllocOwnedBuffer raises a
 * program error that carries the engine's reason.
 */
#include "program/core/pictures/canvas_buffers.h"

#include "program/core/texts/lang_texts.h"
#include "program/core/pictures/canvas_hooks.h"
#include "program/core/pictures/pictures_part.h"
#include "program/core/binding/engine_binding.h"
#include "program/core/windows/msgbox.h"
#include "program/core/state/program_state.h"
#include "program/core/state/upper_calls.h"
#include "program/core/windows/window_placement.h"
#include "program/core/texts/error_report.h"
#include "program/core/texts/number_text.h"

namespace yov {
namespace {

constexpr int32_t kSmallClassWidth = 5000;
constexpr int32_t kMaxClasses = 10;
// The picture height when the stock sets none.
constexpr int32_t kDefaultUnit = 58;

LvHandle TakeBuffer(int32_t width, int32_t height, int32_t kind) {
    // The flag lives in the shared pictures state, so every caller of TakeBuffer sees the same
    // registration; ForgetBufferClasses clears it.
    bool& handed = program().pictures->bufferClassesHanded;
    if (!handed) {
        handed = true;
        const int32_t picture = programState().Shared.PictureHeight;
        const QSize screen = screenSizePx();
        // A picture height of 0 or below falls back to kDefaultUnit.
        const BufferClasses c = BufferClassesFor(picture > 0 ? picture : kDefaultUnit, screen.width(), screen.height());
        // The buffers are made compatible with the screen itself (DC 0).
        lv::InitBuffer(0, screen.width(), static_cast<int32_t>(c.heights.size()), c.heights.data(), nullptr,
                       c.widths.data());
    }
    return lv::AllocBuffer(width, height, kind);
}

// The engine's reason for the buffer it did not give.
std::u16string RefusalReason() {
    const int32_t code = lv::GetBufferError();
    switch (code) {
    case -10041: return u"all 256 buffer strips are in use";
    case -10042: return u"no memory for buffer records";
    case -10043: return u"no buffer class is that high";
    case -10044: return u"the raster could not make a buffer strip";
    default: return u"error " + decimal(code);
    }
}

}  // namespace

// Example: unit 58 on a 1920 x 1080 screen gives 19, 43, 58 and 87 (5000 wide), then 174, 348 and
// 696. Next comes 1080 itself, because 1392 is past four fifths of 1080. The loop stops there with
// nine classes.
BufferClasses BufferClassesFor(int32_t unit, int32_t screenWidth, int32_t screenHeight) {
    BufferClasses c;
    for (int32_t h : {unit / 3, unit * 3 / 4, unit, unit * 3 / 2}) {
        c.heights.push_back(h);
        c.widths.push_back(kSmallClassWidth);
    }
    // Stops once a class reaches the screen height or ten classes exist, so a small unit on a tall
    // screen can end below the screen height.
    while (c.heights.back() < screenHeight && static_cast<int32_t>(c.heights.size()) < kMaxClasses) {
        // Doubled in 64 bits so that a large last height cannot overflow before the comparison.
        int64_t next = int64_t{c.heights.back()} * 2;
        if (next * 5 >= int64_t{screenHeight} * 4) next = screenHeight;
        c.heights.push_back(static_cast<int32_t>(next));
        c.widths.push_back(screenWidth);
    }
    return c;
}

LvHandle AllocDrawBuffer(int32_t width, int32_t height, int32_t kind, int32_t) {
    const LvHandle buffer = TakeBuffer(width, height, kind);
    if (buffer == 0) ShowMsgBox(GetText(u"No buffer", u"No buffer"), msgbox::kOk);
    return buffer;
}

LvHandle AllocOwnedBuffer(int32_t width, int32_t height, int32_t kind, std::u16string_view owner) {
    const LvHandle buffer = TakeBuffer(width, height, kind);
    if (buffer == 0) {
        RaiseProgramError(u"No buffer of " + decimal(width) + u" x " + decimal(height) + u" pixels for " +
                          std::u16string(owner) + u": " + RefusalReason());
    }
    return buffer;
}

void FreeDrawBuffer(LvHandle& buffer) {
    if (buffer != 0) lv::FreeBuffer(&buffer);
    // Resetting the handle to 0 makes a second call on the same handle do nothing.
    buffer = 0;
}

int32_t FreeSurface(LvHandle surface, int32_t /*code*/) {
    lv::DeleteSurface(&surface);
    return 0;
}

void ForgetBufferClasses() { program().pictures->bufferClassesHanded = false; }

}  // namespace yov
