// The GIF reader over arbitrary bytes: every image read or refused with its code.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/base/byte_source.h"
#include "engine/pictures/current_picture.h"
#include "engine/pictures/picture_decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Any screen a file can say: the reader's own bound keeps the work buffer small.
    const int32_t r = lvk::ReadGifFile(data, size);
    if (r > 0 || (r < -1 && r != lvk::kErrPictureBuffer && r != lvk::kErrPictureTooLarge && (r > -10401 || r < -10423)))
        std::abort();
    const lvk::CurrentPicture& p = lvk::CurPic();
    if (r == 0 && p.Palette.Count > 256) std::abort();
    if (r == 0 && (!LvPictureSizeAllowed(p.Header.Width, p.Header.Height) ||
                   p.PictureBufferSize < p.RowStride() * p.Header.Height))
        std::abort();
    return 0;
}
