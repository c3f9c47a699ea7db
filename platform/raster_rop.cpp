/*
 * Carries out the 256 ternary raster operations on surfaces, one row at a time. PlanRop decodes a
 * code and, unless the fast paths are switched off, names one of eight common operations.
 * BlitSurfaces clips the rectangle and copies the source aside when its memory overlaps the
 * destination. It then hands each row to ApplyRow, either as the source's own memory or as values
 * converted to the destination's format. ApplyRow sends fast operations to loops for 32-bit, 1-bit
 * or other byte-sized pixels, and every other code to GeneralRow, which evaluates Rop3 pixel by
 * pixel; MaskedPaintSurfaces fuses a mask-and-paint pair into one pass over the same row kernels.
 */
#include "platform/raster_rop.h"
#include "platform/raster_objects.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

namespace plat::raster {

namespace {

// Four pixels (or sixteen bytes) at a time; the compilers turn these into SIMD registers.
typedef std::uint32_t V4 __attribute__((vector_size(16)));
typedef std::uint8_t V16 __attribute__((vector_size(16)));

// The low 24 bits of a 32-bit pixel; Fill32 writes the top byte of every pixel as zero.
constexpr std::uint32_t kMask32 = 0x00FFFFFFu;

// Read with relaxed ordering by PlanRop and MaskedPaintSurfaces, so a plan made before a switch
// keeps the op it was given.
std::atomic<bool> g_fastPaths{true};

// Writes n pixels of value at d, sixteen bytes a step and then the last 0 to 3 pixels singly;
// memcpy places no alignment demand on d.
void Fill32(std::uint8_t* d, int n, std::uint32_t value) {
    value &= kMask32;
    const V4 v = {value, value, value, value};
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        std::memcpy(d + static_cast<std::ptrdiff_t>(i) * 4, &v, 16);
    }
    for (; i < n; ++i) {
        std::memcpy(d + static_cast<std::ptrdiff_t>(i) * 4, &value, 4);
    }
}

// Applies op to n bytes of d and s in place, sixteen at a time and then byte by byte. A bitwise op
// gives the same result per byte as per pixel, so this serves any byte-sized depth. On the scalar
// tail the uint8_t operands are promoted to int, and the cast drops the high bits that ~s brings
// in.
template <class Op>
void CombineBytes(std::uint8_t* d, const std::uint8_t* s, std::size_t n, Op op) {
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        V16 dv, sv;
        std::memcpy(&dv, d + i, 16);
        std::memcpy(&sv, s + i, 16);
        dv = op(dv, sv);
        std::memcpy(d + i, &dv, 16);
    }
    for (; i < n; ++i) {
        d[i] = static_cast<std::uint8_t>(op(d[i], s[i]));
    }
}

// Runs the fast operation with the source given as bytes, 16-byte vectors or 4-pixel vectors.
template <class Runner>
void Dispatch(FastOp op, Runner run) {
    // Zero, Ones, PatCopy and General run nothing here: callers deal with the first three before
    // dispatching (FastRowBits turns them into Copy), and General never reaches the fast loops.
    switch (op) {
    case FastOp::Copy: run([](auto, auto s) { return s; }); break;
    case FastOp::And: run([](auto d, auto s) { return d & s; }); break;
    case FastOp::Or: run([](auto d, auto s) { return d | s; }); break;
    case FastOp::Xor: run([](auto d, auto s) { return d ^ s; }); break;
    case FastOp::AndNot: run([](auto d, auto s) { return d & ~s; }); break;
    default: break;
    }
}

// Stores each value's low byte at 8 bits per pixel, otherwise three bytes per value, lowest first;
// for example 0x00112233 becomes 33 22 11.
void PackBytes(const std::uint32_t* values, int n, int bpp, std::uint8_t* out) {
    if (bpp == 8) {
        for (int i = 0; i < n; ++i) {
            out[i] = static_cast<std::uint8_t>(values[i]);
        }
        return;
    }
    for (int i = 0; i < n; ++i, out += 3) {
        out[0] = static_cast<std::uint8_t>(values[i]);
        out[1] = static_cast<std::uint8_t>(values[i] >> 8);
        out[2] = static_cast<std::uint8_t>(values[i] >> 16);
    }
}

// Bits of values, placed so that value i lands on bit (phase + i) of out.
void PackBits(const std::uint32_t* values, int n, int phase, std::uint8_t* out) {
    // (phase + n + 7) / 8 bytes cover every bit written. For example, phase 3 and n 7 use bits
    // 0..9, which is two bytes, with bit 0 being the high bit 0x80 of a byte.
    std::memset(out, 0, static_cast<std::size_t>((phase + n + 7) / 8));
    for (int i = 0; i < n; ++i) {
        if (values[i] & 1u) {
            const int b = phase + i;
            out[b >> 3] |= static_cast<std::uint8_t>(0x80u >> (b & 7));
        }
    }
}

// Source bits sx .. sx + n - 1 of a row, placed as PackBits places them. Bytes of the row outside
// the bits asked for are never read.
void AlignBits(const std::uint8_t* row, int sx, int n, int phase, std::uint8_t* out) {
    // The row bytes that hold bits sx .. sx + n - 1. byteAt returns 0 for any byte outside them,
    // so those bits come out as 0 and land only in bits that FastRowBits masks off.
    const long first = sx >> 3;
    const long last = (static_cast<long>(sx) + n - 1) >> 3;
    auto byteAt = [&](long i) -> unsigned { return (i >= first && i <= last) ? row[i] : 0u; };
    const int count = (phase + n + 7) / 8;
    for (int k = 0; k < count; ++k) {
        // Output byte k takes the eight source bits from start on, joined from two bytes at a byte
        // index and a shift. Example sx 0, phase 5: start is -5, index -1 and shift 3, so out[0]
        // gets row[0] >> 5 and source bit 0 lands on bit 5.
        const long start = static_cast<long>(sx) - phase + 8L * k;
        const long index = start >> 3;  // floor: start may be negative for the first byte
        const int shift = static_cast<int>(start - index * 8);
        unsigned v = byteAt(index) << shift;
        if (shift != 0) {
            v |= byteAt(index + 1) >> (8 - shift);
        }
        out[k] = static_cast<std::uint8_t>(v);
    }
}

// A fast operation on n pixels of a 32-bit row. Zero, Ones and a solid pattern become fills, and a
// patterned brush is expanded into scratch slot 1 and copied. The other ops combine with the
// source in whichever of its four forms SourceRow gives, through the chosen vector kernels.
void FastRow32(const Surface& dst, int x, int y, int n, const SourceRow& src, const Pattern& pattern, FastOp op) {
    std::uint8_t* d = dst.Row(y) + static_cast<std::ptrdiff_t>(x) * 4;
    switch (op) {
    case FastOp::Zero: Fill32(d, n, 0); return;
    case FastOp::Ones: Fill32(d, n, kMask32); return;
    case FastOp::PatCopy:
        if (pattern.solid) {
            Fill32(d, n, pattern.value);
        } else {
            const std::uint32_t* p = pattern.Row(x, y, n, ScratchValues(1, static_cast<std::size_t>(n)));
            Rows().combine(FastOp::Copy, d, reinterpret_cast<const std::uint8_t*>(p), n);
        }
        return;
    default: break;
    }
    // No memory means converted values, which already hold 32-bit pixels and so go through the
    // byte combine as if they were memory.
    if (src.memory == nullptr) {
        Rows().combine(op, d, reinterpret_cast<const std::uint8_t*>(src.values), n);
    } else if (src.mono) {
        Rows().combineMono(op, d, src.memory, src.memoryX, n, src.mono0, src.mono1);
    } else if (src.mirrored) {
        Rows().combineMirrored(op, d, src.memory + static_cast<std::ptrdiff_t>(src.memoryX) * 4, n);
    } else {
        Rows().combine(op, d, src.memory + static_cast<std::ptrdiff_t>(src.memoryX) * 4, n);
    }
}

void FastRowBytes(const Surface& dst, int x, int y, int n, const SourceRow& src, const Pattern& pattern, FastOp op) {
    const int bytesPerPixel = dst.bpp / 8;
    const std::size_t count = static_cast<std::size_t>(n) * static_cast<std::size_t>(bytesPerPixel);
    std::uint8_t* d = dst.Row(y) + static_cast<std::ptrdiff_t>(x) * bytesPerPixel;
    switch (op) {
    case FastOp::Zero: std::memset(d, 0, count); return;
    case FastOp::Ones: std::memset(d, 0xFF, count); return;
    case FastOp::PatCopy:
        // Only an 8-bit solid value is one byte per pixel that memset can repeat; any other solid
        // value is packed pixel by pixel, like a patterned one.
        if (pattern.solid && dst.bpp == 8) {
            std::memset(d, static_cast<int>(pattern.value & 0xFFu), count);
        } else {
            const std::uint32_t* p = pattern.Row(x, y, n, ScratchValues(1, static_cast<std::size_t>(n)));
            PackBytes(p, n, dst.bpp, d);
        }
        return;
    default: break;
    }
    // The source as bytes in the destination's format: either its memory from memoryX on, or its
    // values packed into scratch.
    const std::uint8_t* s;
    if (src.memory != nullptr) {
        s = src.memory + static_cast<std::ptrdiff_t>(src.memoryX) * bytesPerPixel;
    } else {
        std::uint8_t* packed = ScratchBytes(0, count);
        PackBytes(src.values, n, dst.bpp, packed);
        s = packed;
    }
    Dispatch(op, [&](auto f) { CombineBytes(d, s, count, f); });
}

void FastRowBits(const Surface& dst, int x, int y, int n, const SourceRow& src, const Pattern& pattern, FastOp op) {
    // phase is the bit of the first destination byte where pixel x falls. The source bits are
    // built in scratch at that same phase, so source and destination bytes line up one to one.
    const int phase = x & 7;
    const int count = (phase + n + 7) / 8;
    std::uint8_t* s = ScratchBytes(0, static_cast<std::size_t>(count));
    // The fills and the pattern become a Copy from prepared bits, so the one masked loop below
    // writes every case.
    switch (op) {
    case FastOp::Zero:
        std::memset(s, 0, static_cast<std::size_t>(count));
        op = FastOp::Copy;
        break;
    case FastOp::Ones:
        std::memset(s, 0xFF, static_cast<std::size_t>(count));
        op = FastOp::Copy;
        break;
    case FastOp::PatCopy:
        PackBits(pattern.Row(x, y, n, ScratchValues(1, static_cast<std::size_t>(n))), n, phase, s);
        op = FastOp::Copy;
        break;
    default:
        if (src.memory != nullptr) {
            AlignBits(src.memory, src.memoryX, n, phase, s);
        } else {
            PackBits(src.values, n, phase, s);
        }
        break;
    }
    std::uint8_t* d = dst.Row(y) + (x >> 3);
    // m keeps only the bits of the first and last bytes that lie inside the run. Example x 3, n 7:
    // phase 3, count 2, lastBit 1, so byte 0 takes mask 0x1F and byte 1 takes mask 0xC0, giving 5
    // + 2 = 7 bits. When count is 1, both masks apply to the same byte.
    const unsigned lastBit = static_cast<unsigned>((phase + n - 1) & 7);
    Dispatch(op, [&](auto f) {
        for (int k = 0; k < count; ++k) {
            unsigned m = 0xFFu;
            if (k == 0) {
                m &= 0xFFu >> phase;
            }
            if (k == count - 1) {
                m &= (0xFF00u >> (lastBit + 1)) & 0xFFu;
            }
            const unsigned dv = d[k];
            const unsigned r = static_cast<unsigned>(f(dv, static_cast<unsigned>(s[k])));
            // Bits outside m keep the destination's value.
            d[k] = static_cast<std::uint8_t>((dv & ~m) | (r & m));
        }
    });
}

// Handles any code. It loads the destination row only when the code reads it, and the pattern row
// only when the code reads that. It takes the source only as converted values, never as memory,
// evaluates Rop3 per pixel into scratch slot 2, and then StoreRow writes the row back.
void GeneralRow(const Surface& dst, int x, int y, int n, const SourceRow& src, const Pattern& pattern,
                const RopPlan& plan) {
    std::uint32_t* out = ScratchValues(2, static_cast<std::size_t>(n));
    if (plan.useD) {
        LoadRow(dst, x, y, n, out);
    }
    const std::uint32_t* p = plan.useP ? pattern.Row(x, y, n, ScratchValues(1, static_cast<std::size_t>(n))) : nullptr;
    const std::uint32_t* s = plan.useS ? src.values : nullptr;
    // Rop3 sets bits above the pixel depth wherever it uses a complement, so each result is cut to
    // the depth's width.
    const std::uint32_t mask = ValueMask(dst.bpp);
    for (int i = 0; i < n; ++i) {
        const std::uint32_t d = plan.useD ? out[i] : 0u;
        out[i] = Rop3(plan.code, p != nullptr ? p[i] : 0u, s != nullptr ? s[i] : 0u, d) & mask;
    }
    StoreRow(dst, x, y, n, out);
}

// First and one-past-last byte of a rectangle's rows.
void ByteRange(const Surface& s, int x, int y, int w, int h, const std::uint8_t*& lo, const std::uint8_t*& hi) {
    // In a bottom-up surface, row y + h - 1 lies below row y in memory, hence the min and max. The
    // x range is rounded out to whole bytes: at 1 bit per pixel, x 3 and w 7 span bytes 0 and 1,
    // so hi is 2 past the row start.
    const std::uint8_t* a = s.Row(y);
    const std::uint8_t* b = s.Row(y + h - 1);
    const std::uint8_t* first = std::min(a, b);
    const std::uint8_t* last = std::max(a, b);
    lo = first + (static_cast<std::ptrdiff_t>(x) * s.bpp) / 8;
    hi = last + (static_cast<std::ptrdiff_t>(x + w) * s.bpp + 7) / 8;
}

}  // namespace

// Bit m of code is the output for one combination of inputs: bit 2 of m is the pattern, bit 1 the
// source and bit 0 the destination. The result ORs the AND-terms of the set bits, at every bit
// position at once. Example: 0x88 has bits 3 and 7 set, giving ~p&s&d | p&s&d, which is s & d.
std::uint32_t Rop3(std::uint8_t code, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
    std::uint32_t r = 0;
    for (int m = 0; m < 8; ++m) {
        if ((code >> m) & 1u) {
            r |= ((m & 4) ? p : ~p) & ((m & 2) ? s : ~s) & ((m & 1) ? d : ~d);
        }
    }
    return r;
}

void SetFastPathsEnabled(bool enabled) { g_fastPaths.store(enabled, std::memory_order_relaxed); }

bool FastPathsEnabled() { return g_fastPaths.load(std::memory_order_relaxed); }

// The code is bits 16..23 of rop; the three flags record which of pattern, source and destination
// it reads.
RopPlan PlanRop(std::uint32_t rop) {
    RopPlan plan;
    plan.code = RopCode(rop);
    plan.useS = CodeUsesSource(plan.code);
    plan.useP = CodeUsesPattern(plan.code);
    plan.useD = CodeUsesDest(plan.code);
    // With fast paths off, op stays General, so every code goes through Rop3, whose results the
    // fast loops can be compared with.
    if (!FastPathsEnabled()) {
        return plan;
    }
    // Each case matches its op's truth table under Rop3: 0xCC is s, 0x88 is d & s, 0xEE is d | s,
    // 0x66 is d ^ s, 0x22 is d & ~s and 0xF0 is p. Any other code stays General.
    switch (plan.code) {
    case 0xCC: plan.op = FastOp::Copy; break;
    case 0x88: plan.op = FastOp::And; break;
    case 0xEE: plan.op = FastOp::Or; break;
    case 0x66: plan.op = FastOp::Xor; break;
    case 0x22: plan.op = FastOp::AndNot; break;
    case 0xF0: plan.op = FastOp::PatCopy; break;
    case 0x00: plan.op = FastOp::Zero; break;
    case 0xFF: plan.op = FastOp::Ones; break;
    default: break;
    }
    return plan;
}

void ApplyRow(const Surface& dst, int x, int y, int n, const SourceRow& src, const Pattern& pattern,
              const RopPlan& plan) {
    if (n <= 0) {
        return;
    }
    if (plan.op == FastOp::General) {
        GeneralRow(dst, x, y, n, src, pattern, plan);
        return;
    }
    // Depths other than 32 and 1 go through the byte loop.
    switch (dst.bpp) {
    case 32: FastRow32(dst, x, y, n, src, pattern, plan.op); break;
    case 1: FastRowBits(dst, x, y, n, src, pattern, plan.op); break;
    default: FastRowBytes(dst, x, y, n, src, pattern, plan.op); break;
    }
}

bool MemoryOverlaps(const Surface& a, int ax, int ay, int aw, int ah, const Surface& b, int bx, int by, int bw,
                    int bh) {
    const std::uint8_t *alo, *ahi, *blo, *bhi;
    ByteRange(a, ax, ay, aw, ah, alo, ahi);
    ByteRange(b, bx, by, bw, bh, blo, bhi);
    // Disjoint byte spans share no memory.
    if (ahi <= blo || bhi <= alo) {
        return false;
    }
    // With the same memory layout, the rectangles share pixels only when they intersect; with
    // different layouts whose spans overlap, sharing is assumed.
    if (a.top == b.top && a.stride == b.stride && a.bpp == b.bpp) {
        return ax < bx + bw && bx < ax + aw && ay < by + bh && by < ay + ah;
    }
    return true;
}

// Example: x -5, w 20, sx 0 becomes x 0, w 15, sx 5, and w is then cut to what remains inside the
// source and the destination. On false, r is left unchanged.
bool ClipBlit(const Surface& dst, const Surface* src, BlitRect& r) {
    if (r.w <= 0 || r.h <= 0) {
        return false;
    }
    // Left and top edges of both bitmaps first, then right and bottom, in 64 bits so that no
    // coordinate sum can overflow.
    long long X = r.x, Y = r.y, W = r.w, H = r.h, SX = r.sx, SY = r.sy;
    if (X < 0) {
        SX -= X;
        W += X;
        X = 0;
    }
    if (Y < 0) {
        SY -= Y;
        H += Y;
        Y = 0;
    }
    if (src != nullptr) {
        if (SX < 0) {
            X -= SX;
            W += SX;
            SX = 0;
        }
        if (SY < 0) {
            Y -= SY;
            H += SY;
            SY = 0;
        }
        W = std::min(W, src->width - SX);
        H = std::min(H, src->height - SY);
    }
    W = std::min(W, dst.width - X);
    H = std::min(H, dst.height - Y);
    if (W <= 0 || H <= 0) {
        return false;
    }
    r = BlitRect{static_cast<int>(X), static_cast<int>(Y),  static_cast<int>(W),
                 static_cast<int>(H), static_cast<int>(SX), static_cast<int>(SY)};
    return true;
}

static bool BlitSurfacesUnguarded(const Surface& dst, int x, int y, int w, int h, const Surface* src, int sx, int sy,
                                  const RopPlan& plan, const Pattern& pattern, const ConvertRules& rules) {
    // A code that reads the source cannot run without one.
    if (plan.useS && src == nullptr) {
        return false;
    }
    // When pattern.none is set, a code that reads the pattern draws nothing and still reports
    // success.
    if (plan.useP && pattern.none) {
        return true;
    }
    BlitRect r{x, y, w, h, sx, sy};
    // The source clips only codes that read it; other codes cover the whole destination rectangle.
    if (!ClipBlit(dst, plan.useS ? src : nullptr, r)) {
        return true;
    }
    x = r.x;
    y = r.y;
    w = r.w;
    h = r.h;
    sx = r.sx;
    sy = r.sy;

    // No source is read, so each row goes with an empty SourceRow: the fills and the pattern copy
    // need nothing of it, and Rop3 gets s as 0.
    if (!plan.useS) {
        for (int row = 0; row < h; ++row) {
            ApplyRow(dst, x, y + row, w, SourceRow{}, pattern, plan);
        }
        return true;
    }

    OwnedSurface copy;
    const Surface* s = src;
    // A copy of a bitmap onto itself at the same place reads each pixel of a row before it
    // writes it, so it needs no copy of its source: under DirectDraw the scene's layers are
    // copied onto themselves, a whole screen at a time.
    const bool samePlace =
        src->top == dst.top && src->stride == dst.stride && src->bpp == dst.bpp && sx == x && sy == y;
    // An overlap anywhere else could overwrite source pixels before they are read. So the source
    // rectangle is copied first, and reading starts from (0, 0) of the copy.
    if (!samePlace && MemoryOverlaps(dst, x, y, w, h, *src, sx, sy, w, h)) {
        CopyRect(*src, sx, sy, w, h, copy);
        s = &copy.surface;
        sx = 0;
        sy = 0;
    }
    // MonoValues yields the destination values that a 1-bit source's 0 and 1 bits map to under the
    // rules; only 32-bit fast rows use them.
    const RowConverter converter(*s, dst, rules);
    const bool fast = plan.op != FastOp::General;
    std::uint32_t mono0 = 0, mono1 = 0;
    // A mask onto a 32-bit bitmap is read bit by bit by the row loop itself.
    const bool mono = fast && dst.bpp == 32 && converter.MonoValues(mono0, mono1);
    const bool direct = fast && (converter.Identity() || mono);
    // Unless rows pass as the source's memory, each row is converted into scratch slot 0, which is
    // reused row after row.
    std::uint32_t* values = direct ? nullptr : ScratchValues(0, static_cast<std::size_t>(w));
    for (int row = 0; row < h; ++row) {
        SourceRow sr;
        if (direct) {
            sr.memory = s->Row(sy + row);
            sr.memoryX = sx;
            sr.mono = mono;
            sr.mono0 = mono0;
            sr.mono1 = mono1;
        } else {
            converter.Convert(sx, sy + row, w, values);
            sr.values = values;
        }
        ApplyRow(dst, x, y + row, w, sr, pattern, plan);
    }
    return true;
}

bool MaskedPaintSurfaces(const Surface& dst, int x, int y, int w, int h, const Surface& mask,
                         const ConvertRules& maskRules, const Surface& picture, int sx, int sy) {
    // Any other depth, or fast paths being off, is left to the caller's two separate blits.
    if (!FastPathsEnabled() || dst.bpp != 32 || picture.bpp != 32 || mask.bpp != 1) {
        return false;
    }
    BlitRect masked{x, y, w, h, sx, sy};
    BlitRect painted = masked;
    const bool anyMasked = ClipBlit(dst, &mask, masked);
    const bool anyPainted = ClipBlit(dst, &picture, painted);
    // Nothing of either survives the clipping, so there is nothing to draw.
    if (!anyMasked && !anyPainted) {
        return true;
    }
    const BlitRect& r = masked;
    // Both must clip to the same rectangle, and the destination must share no memory with either,
    // because the single pass reads the mask, the picture and the destination of each pixel
    // together.
    if (anyMasked != anyPainted || r.x != painted.x || r.y != painted.y || r.w != painted.w || r.h != painted.h ||
        r.sx != painted.sx || r.sy != painted.sy ||
        MemoryOverlaps(dst, r.x, r.y, r.w, r.h, mask, r.sx, r.sy, r.w, r.h) ||
        MemoryOverlaps(dst, r.x, r.y, r.w, r.h, picture, r.sx, r.sy, r.w, r.h)) {
        return false;
    }
    std::uint32_t zero = 0, one = 0;
    // v is the mask bit's value in the destination. Each pixel becomes (d & ~v) | picture, which
    // is what the two separate blits would leave.
    if (!RowConverter(mask, dst, maskRules).MonoValues(zero, one)) {
        return false;
    }
    // The mask row is passed from its start with r.sx as the bit index, since 1-bit pixels do not
    // begin on byte boundaries.
    for (int row = 0; row < r.h; ++row) {
        Rows().maskedPaint(dst.Row(r.y + row) + static_cast<std::ptrdiff_t>(r.x) * 4,
                           picture.Row(r.sy + row) + static_cast<std::ptrdiff_t>(r.sx) * 4, mask.Row(r.sy + row), r.sx,
                           r.w, zero, one);
    }
    return true;
}

// A std::bad_alloc thrown while blitting records RASTER_ERROR_NOT_ENOUGH_MEMORY and returns false;
// rows already drawn stay as they are.
bool BlitSurfaces(const Surface& dst, int x, int y, int w, int h, const Surface* src, int sx, int sy,
                  const RopPlan& plan, const Pattern& pattern, const ConvertRules& rules) {
    try {
        return BlitSurfacesUnguarded(dst, x, y, w, h, src, sx, sy, plan, pattern, rules);
    } catch (const std::bad_alloc&) {
        SetError(RASTER_ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
}

}  // namespace plat::raster
