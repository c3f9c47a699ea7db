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
#include <vector>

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

// A row segment of the composed rectangle that stays the same from row to row: the keyed
// pieces that lie over it (topmost first) and what lies under them all (the topmost piece
// without key, or the fill).
struct ComposeCell {
    int x0 = 0, x1 = 0;
    int base = -1;  // piece index, -1 for the fill
    int first = 0;  // keyed pieces: entries first .. first + count - 1 of the stack list, then
    int count = 0;  // the base's, if any
};

// ComposeRect's work lists, kept by the caller: after the first calls nothing is allocated.
struct ComposeWork {
    std::vector<int> ys, xs, active, stack;
    std::vector<ComposeCell> cells;
    std::vector<std::uint32_t> keys;  // beside stack: each keyed piece's key
    // Beside stack: the entry's source at the row being composed, and its stride.
    std::vector<const std::uint8_t*> rows;
    std::vector<std::ptrdiff_t> strides;
    std::vector<std::uint32_t> below;   // beside cells: what the cell's last row read under its top
    std::vector<std::uint64_t> covers;  // beside cells: which of the band's pieces lie over it
};

// Composes the rectangle (x, y, width, height), which lies inside dst, from the pieces (bottom
// first, each inside the rectangle) over the colour fill. The pieces' sources must not share
// memory with the rectangle.
void ComposeRect(const PixelRows& dst, int x, int y, int width, int height, std::uint32_t fill,
                 const ComposePiece* pieces, int count, ComposeWork& work);

}  // namespace plat
