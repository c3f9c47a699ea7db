// A rectangle of a 32-bit bitmap composed from a stack of pieces in one pass: what filling it
// with a colour and then copying each piece over it, bottom first, would leave, with each pixel
// written once. A pixel takes the topmost piece that shows there (a piece copied without key
// shows everywhere it lies; a keyed one where its source pixel is not the key), or the colour
// where none does. Where pieces overlap, copying them one after the other wrote each pixel once
// a piece; here the pieces below one that shows are not even read.
//
// Pixels are 32-bit values whose fourth byte is no colour: it is read as 0 and written as 0,
// as every raster operation does.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

// A view of a 32-bit bitmap's pixels.
struct PixelRows {
    std::uint8_t* top = nullptr;  // row 0, the top row
    std::ptrdiff_t stride = 0;
    int width = 0;
    int height = 0;
};

// One piece: its rectangle on the destination, clipped to the destination, to its source and
// to the composed rectangle by the caller, and where its pixels come from.
struct ComposePiece {
    const std::uint8_t* source = nullptr;  // the source pixel drawn at (x, y)
    std::ptrdiff_t stride = 0;             // of the source
    int x = 0, y = 0, width = 0, height = 0;
    bool keyed = false;     // source pixels equal to key do not show
    std::uint32_t key = 0;  // 0x00RRGGBB
};

// Composes the rectangle (x, y, width, height), which lies inside dst, from the pieces (bottom
// first, each inside the rectangle) over the colour fill. The pieces' sources must not share
// memory with the rectangle. Work lists are kept per thread: after the first calls nothing is
// allocated.
void ComposeRect(const PixelRows& dst, int x, int y, int width, int height, std::uint32_t fill,
                 const ComposePiece* pieces, int count);

}  // namespace plat
