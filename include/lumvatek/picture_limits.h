// The largest picture the engine's readers make and the program loads from a file a script
// names. A file's header can claim 65535 x 65535 pixels (4 GiB of work buffer) in a few
// bytes; no vehicle or background of a real stock comes near these bounds (a background of
// 16384 x 1024 pixels, or 4096 x 4096, still fits), so a picture beyond them is refused
// before anything is allocated for it.
#pragma once

#include <cstdint>

inline constexpr int64_t kLvMaxPictureSide = 16384;
inline constexpr int64_t kLvMaxPicturePixels = int64_t{1} << 24;
// Bytes of a picture file read whole (GIF, BMP, resource libraries): more than a picture of
// the largest size needs in any form the readers take.
inline constexpr int64_t kLvMaxPictureFileBytes = int64_t{256} << 20;

// Whether a picture of that many columns and rows is within the bounds.
constexpr bool LvPictureSizeAllowed(int64_t width, int64_t height) {
    return width >= 0 && height >= 0 && width <= kLvMaxPictureSide && height <= kLvMaxPictureSide &&
           width * height <= kLvMaxPicturePixels;
}
