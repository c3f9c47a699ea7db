// The row loops that carry most of a frame's pixels on 32-bit bitmaps: a source row combined
// into a destination row (upright, mirrored, or from a 1-bit mask), the masked copy, and the
// colour-keyed copy.
// Each loop exists once as a plain loop, one pixel at a time, and once as a vector loop written
// for any vector width; the raster runs it with 16-byte vectors (SSE2 on x86-64) or, when the
// processor has AVX2, with 32-byte vectors. The plain loops are the reference the tests hold
// the vector loops to, pixel for pixel.
#pragma once

#include <cstdint>

namespace plat::raster {

// The operations the raster specialises; General goes through the ternary evaluator. The
// first five combine a destination value d with a source value s: s, d & s, d | s, d ^ s, d & ~s.
enum class FastOp : std::uint8_t { General, Copy, And, Or, Xor, AndNot, PatCopy, Zero, Ones };

// Row loops on 32-bit pixels (0x00RRGGBB; the fourth byte of every pixel written is 0). Rows
// are byte pointers with no alignment; n may be 0. op is one of Copy, And, Or, Xor, AndNot.
struct RowKernels {
    // d[i] = op(d[i], s[i]). s may be d itself (a copy onto the same place), never overlap it
    // otherwise.
    void (*combine)(FastOp op, std::uint8_t* d, const std::uint8_t* s, int n);
    // d[i] = op(d[i], s[-i]): s is the source pixel of d[0], and the row is read leftwards.
    void (*combineMirrored)(FastOp op, std::uint8_t* d, const std::uint8_t* s, int n);
    // d[i] = op(d[i], v), v = zero or one as bit x + i of the 1-bit row (leftmost pixel in the
    // high bit) is 0 or 1. Only the bytes holding those bits are read.
    void (*combineMono)(FastOp op, std::uint8_t* d, const std::uint8_t* bits, int x, int n, std::uint32_t zero,
                        std::uint32_t one);
    // d[i] = (d[i] & ~v) | s[i], v as for combineMono: a mask's AND NOT and then a picture's OR
    // in one pass, the masked copy of a picture that is black outside its mask.
    void (*maskedPaint)(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* bits, int x, int n,
                        std::uint32_t zero, std::uint32_t one);
    // d[i] = s[i] & 0x00FFFFFF where that is not the key (0x00RRGGBB).
    void (*keyCopy)(std::uint8_t* d, const std::uint8_t* s, int n, std::uint32_t key);
};

enum class RowLevel : std::uint8_t { Plain, Vector16, Vector32 };

// The loops in use: the widest the processor runs, unless a test or benchmark chose others.
const RowKernels& Rows();
RowLevel BestRowLevel();
RowLevel CurrentRowLevel();
// False, and nothing changed, when the processor cannot run the level.
bool UseRowLevel(RowLevel level);
// The loops of a level, null when the processor cannot run it.
const RowKernels* RowKernelsAt(RowLevel level);

}  // namespace plat::raster
