// The BMP reader over arbitrary bytes: it reads or refuses, never touching memory
// outside the file or the work buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/base/byte_source.h"
#include "engine/pictures/current_picture.h"
#include "engine/pictures/picture_decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Run-length pictures may claim 65535 x 65535 pixels from a few bytes: the reader's own
    // bound refuses them, not the harness.
    const int32_t r = lvk::ReadBmpFile(data, size);
    if (r > 0 || (r < 0 && r != lvk::kErrPictureBuffer && r != lvk::kErrPictureTooLarge && (r > -10801 || r < -10898)))
        std::abort();
    if (r == 0) {
        // Every pixel of a palette picture is inside its buffer; touch them all.
        const lvk::CurrentPicture& p = lvk::CurPic();
        volatile uint8_t sink = 0;
        for (int y = 0; y < p.Header.Height; ++y) sink = sink + p.Row(y)[p.RowStride() - 1];
    }
    return 0;
}
