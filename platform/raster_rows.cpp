#include "platform/raster_rows.h"

#include <atomic>
#include <cstring>
#include <type_traits>

#include "platform/vector_lanes.h"

// The 32-byte loops are compiled for AVX2 function by function and chosen when the running
// processor has it, so that the build itself still runs on any x86-64.
#define YOV_ROWS_AVX2 YOV_LANES_AVX2

// The vector helpers below return 32-byte vectors by value, which the compilers warn changes
// the calling convention without AVX. They are never called: they are inlined (always_inline,
// or the build fails) into the AVX2 entry points, the only code that uses 32-byte vectors.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace plat::raster {

namespace {

constexpr std::uint32_t kRgb = 0x00FFFFFFu;

std::uint32_t Load32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void Store32(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

// One operation on scalars and vectors alike.
template <FastOp Op, class V>
[[gnu::always_inline]] inline V Apply(const V& d, const V& s) {
    if constexpr (Op == FastOp::Copy) {
        return s;
    } else if constexpr (Op == FastOp::And) {
        return d & s;
    } else if constexpr (Op == FastOp::Or) {
        return d | s;
    } else if constexpr (Op == FastOp::Xor) {
        return d ^ s;
    } else {
        static_assert(Op == FastOp::AndNot);
        return d & ~s;
    }
}

bool MonoBit(const std::uint8_t* bits, int x) { return ((bits[x >> 3] >> (7 - (x & 7))) & 1u) != 0; }

// The plain loops: one pixel at a time. They finish the rows the vector loops leave.

template <FastOp Op>
void CombinePlain(std::uint8_t* d, const std::uint8_t* s, int n) {
    for (int i = 0; i < n; ++i) {
        Store32(d + 4 * i, Apply<Op>(Load32(d + 4 * i), Load32(s + 4 * i)) & kRgb);
    }
}

template <FastOp Op>
void CombineMirroredPlain(std::uint8_t* d, const std::uint8_t* s, int n) {
    for (int i = 0; i < n; ++i) {
        Store32(d + 4 * i, Apply<Op>(Load32(d + 4 * i), Load32(s - 4 * i)) & kRgb);
    }
}

template <FastOp Op>
void CombineMonoPlain(std::uint8_t* d, const std::uint8_t* bits, int x, int n, std::uint32_t zero, std::uint32_t one) {
    for (int i = 0; i < n; ++i) {
        const std::uint32_t s = MonoBit(bits, x + i) ? one : zero;
        Store32(d + 4 * i, Apply<Op>(Load32(d + 4 * i), s) & kRgb);
    }
}

void MaskedPaintPlain(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* bits, int x, int n,
                      std::uint32_t zero, std::uint32_t one) {
    for (int i = 0; i < n; ++i) {
        const std::uint32_t v = MonoBit(bits, x + i) ? one : zero;
        Store32(d + 4 * i, ((Load32(d + 4 * i) & ~v) | Load32(s + 4 * i)) & kRgb);
    }
}

void KeyCopyPlain(std::uint8_t* d, const std::uint8_t* s, int n, std::uint32_t key) {
    for (int i = 0; i < n; ++i) {
        const std::uint32_t v = Load32(s + 4 * i) & kRgb;
        if (v != key) {
            Store32(d + 4 * i, v);
        }
    }
}

// The vector loops, for vectors of Bytes bytes (16 or 32). Each does the whole vectors of its
// row and returns how many pixels it did; narrower vectors, then the plain loop, do the rest.

// For each byte of a 1-bit row, its eight pixels as lanes: all ones where the bit is set, the
// leftmost pixel (the high bit) first. One load turns a byte into lanes at any vector width.
struct BitLaneTable {
    std::uint32_t lanes[256][8];
    constexpr BitLaneTable() : lanes() {
        for (int b = 0; b < 256; ++b) {
            for (int i = 0; i < 8; ++i) {
                lanes[b][i] = (b & (0x80 >> i)) != 0 ? 0xFFFFFFFFu : 0u;
            }
        }
    }
};
constexpr BitLaneTable kBitLanes;

using lanes::PixelsToBoundary;
using lanes::Reverse;

template <int Bytes>
struct Vec : lanes::Vec<Bytes> {
    using U = typename lanes::Vec<Bytes>::U;
    using lanes::Vec<Bytes>::Load;
    // Pixels first .. first + lanes - 1 of the eight of a 1-bit row's byte b: one where the
    // bit is set, zero where it is clear.
    [[gnu::always_inline]] static U MonoLanes(std::uint32_t b, int first, const U& zero, const U& one) {
        const U set = Load(reinterpret_cast<const std::uint8_t*>(&kBitLanes.lanes[b][first]));
        return (one & set) | (zero & ~set);
    }
};

// One vector a step: unrolled by two, the compiler stored the second vector before the first,
// and a copy ran 15 % slower than memcpy on the development machine.
template <int Bytes, FastOp Op>
[[gnu::always_inline]] inline int CombineVector(std::uint8_t* d, const std::uint8_t* s, int n) {
    using V = Vec<Bytes>;
    const typename V::U rgb = V::Splat(kRgb);
    int i = 0;
    for (; i + V::kLanes <= n; i += V::kLanes) {
        V::Store(d + 4 * i, Apply<Op>(V::Load(d + 4 * i), V::Load(s + 4 * i)) & rgb);
    }
    return i;
}

template <int Bytes, FastOp Op>
[[gnu::always_inline]] inline int CombineMirroredVector(std::uint8_t* d, const std::uint8_t* s, int n) {
    using V = Vec<Bytes>;
    const typename V::U rgb = V::Splat(kRgb);
    int i = 0;
    for (; i + V::kLanes <= n; i += V::kLanes) {
        // Source pixels -(i + lanes - 1) .. -i, in memory order, reversed into d[i ..].
        const typename V::U sv = Reverse(V::Load(s - 4 * (i + V::kLanes - 1)));
        V::Store(d + 4 * i, Apply<Op>(V::Load(d + 4 * i), sv) & rgb);
    }
    return i;
}

// From a byte boundary of the bits on: each source byte gives eight pixels.
template <int Bytes, FastOp Op>
[[gnu::always_inline]] inline int CombineMonoVector(std::uint8_t* d, const std::uint8_t* bits, int n,
                                                    std::uint32_t zero, std::uint32_t one) {
    using V = Vec<Bytes>;
    const typename V::U rgb = V::Splat(kRgb);
    const typename V::U zeros = V::Splat(zero);
    const typename V::U ones = V::Splat(one);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const std::uint32_t b = bits[i >> 3];
        for (int part = 0; part < 8; part += V::kLanes) {
            std::uint8_t* p = d + 4 * (i + part);
            V::Store(p, Apply<Op>(V::Load(p), V::MonoLanes(b, part, zeros, ones)) & rgb);
        }
    }
    return i;
}

template <int Bytes>
[[gnu::always_inline]] inline int MaskedPaintVector(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* bits,
                                                    int n, std::uint32_t zero, std::uint32_t one) {
    using V = Vec<Bytes>;
    const typename V::U rgb = V::Splat(kRgb);
    const typename V::U zeros = V::Splat(zero);
    const typename V::U ones = V::Splat(one);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const std::uint32_t b = bits[i >> 3];
        for (int part = 0; part < 8; part += V::kLanes) {
            const typename V::U v = V::MonoLanes(b, part, zeros, ones);
            std::uint8_t* p = d + 4 * (i + part);
            V::Store(p, ((V::Load(p) & ~v) | V::Load(s + 4 * (i + part))) & rgb);
        }
    }
    return i;
}

template <int Bytes>
[[gnu::always_inline]] inline int KeyCopyVector(std::uint8_t* d, const std::uint8_t* s, int n, std::uint32_t key) {
    using V = Vec<Bytes>;
    const typename V::U rgb = V::Splat(kRgb);
    const typename V::U keys = V::Splat(key);
    int i = 0;
    for (; i + V::kLanes <= n; i += V::kLanes) {
        const typename V::U sv = V::Load(s + 4 * i) & rgb;
        const typename V::U keep = (typename V::U)(sv == keys);
        V::Store(d + 4 * i, (V::Load(d + 4 * i) & keep) | (sv & ~keep));
    }
    return i;
}

// Whole rows at a level: Bytes 0 is the plain loop alone; 16 the 16-byte loop, the plain one
// finishing the row; 32 first brings the destination to a 32-byte boundary with the 16-byte
// row (a 32-byte store across two cache lines costs as much as two), then runs the 32-byte
// loop, and finishes with the 16-byte row.

template <int Bytes, FastOp Op>
struct CombineRow {
    [[gnu::always_inline]] static void Run(std::uint8_t* d, const std::uint8_t* s, int n) {
        if constexpr (Bytes >= 32) {
            int i = PixelsToBoundary<32>(d, n);
            CombineRow<16, Op>::Run(d, s, i);
            i += CombineVector<32, Op>(d + 4 * i, s + 4 * i, n - i);
            CombineRow<16, Op>::Run(d + 4 * i, s + 4 * i, n - i);
        } else if constexpr (Bytes >= 16) {
            const int i = CombineVector<16, Op>(d, s, n);
            CombinePlain<Op>(d + 4 * i, s + 4 * i, n - i);
        } else {
            CombinePlain<Op>(d, s, n);
        }
    }
};

template <int Bytes, FastOp Op>
struct CombineMirroredRow {
    [[gnu::always_inline]] static void Run(std::uint8_t* d, const std::uint8_t* s, int n) {
        if constexpr (Bytes >= 32) {
            int i = PixelsToBoundary<32>(d, n);
            CombineMirroredRow<16, Op>::Run(d, s, i);
            i += CombineMirroredVector<32, Op>(d + 4 * i, s - 4 * i, n - i);
            CombineMirroredRow<16, Op>::Run(d + 4 * i, s - 4 * i, n - i);
        } else if constexpr (Bytes >= 16) {
            const int i = CombineMirroredVector<16, Op>(d, s, n);
            CombineMirroredPlain<Op>(d + 4 * i, s - 4 * i, n - i);
        } else {
            CombineMirroredPlain<Op>(d, s, n);
        }
    }
};

// The 1-bit rows go byte by byte, so they start at a byte boundary of the bits instead.
template <int Bytes, FastOp Op>
struct CombineMonoRow {
    [[gnu::always_inline]] static void Run(std::uint8_t* d, const std::uint8_t* bits, int x, int n, std::uint32_t zero,
                                           std::uint32_t one) {
        int i = 0;
        if constexpr (Bytes >= 16) {
            const int toBoundary = (8 - (x & 7)) & 7;
            i = n < toBoundary ? n : toBoundary;
            CombineMonoPlain<Op>(d, bits, x, i, zero, one);
            i += CombineMonoVector<Bytes, Op>(d + 4 * i, bits + ((x + i) >> 3), n - i, zero, one);
        }
        CombineMonoPlain<Op>(d + 4 * i, bits, x + i, n - i, zero, one);
    }
};

template <int Bytes>
[[gnu::always_inline]] inline void MaskedPaintRow(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* bits,
                                                  int x, int n, std::uint32_t zero, std::uint32_t one) {
    int i = 0;
    if constexpr (Bytes >= 16) {
        const int toBoundary = (8 - (x & 7)) & 7;
        i = n < toBoundary ? n : toBoundary;
        MaskedPaintPlain(d, s, bits, x, i, zero, one);
        i += MaskedPaintVector<Bytes>(d + 4 * i, s + 4 * i, bits + ((x + i) >> 3), n - i, zero, one);
    }
    MaskedPaintPlain(d + 4 * i, s + 4 * i, bits, x + i, n - i, zero, one);
}

template <int Bytes>
[[gnu::always_inline]] inline void KeyCopyRow(std::uint8_t* d, const std::uint8_t* s, int n, std::uint32_t key) {
    if constexpr (Bytes >= 32) {
        int i = PixelsToBoundary<32>(d, n);
        KeyCopyRow<16>(d, s, i, key);
        i += KeyCopyVector<32>(d + 4 * i, s + 4 * i, n - i, key);
        KeyCopyRow<16>(d + 4 * i, s + 4 * i, n - i, key);
    } else if constexpr (Bytes >= 16) {
        const int i = KeyCopyVector<16>(d, s, n, key);
        KeyCopyPlain(d + 4 * i, s + 4 * i, n - i, key);
    } else {
        KeyCopyPlain(d, s, n, key);
    }
}

// Runs the row loop with the operation as a compile-time constant.
template <template <int, FastOp> class Row, int Bytes, class... Args>
[[gnu::always_inline]] inline void ByOp(FastOp op, Args... args) {
    switch (op) {
    case FastOp::Copy: Row<Bytes, FastOp::Copy>::Run(args...); break;
    case FastOp::And: Row<Bytes, FastOp::And>::Run(args...); break;
    case FastOp::Or: Row<Bytes, FastOp::Or>::Run(args...); break;
    case FastOp::Xor: Row<Bytes, FastOp::Xor>::Run(args...); break;
    case FastOp::AndNot: Row<Bytes, FastOp::AndNot>::Run(args...); break;
    default: break;
    }
}

// The entry points of each level. The AVX2 ones carry the target attribute, which is what lets
// the inlined loops above use 32-byte registers.

void CombinePlainLevel(FastOp op, std::uint8_t* d, const std::uint8_t* s, int n) { ByOp<CombineRow, 0>(op, d, s, n); }
void CombineMirroredPlainLevel(FastOp op, std::uint8_t* d, const std::uint8_t* s, int n) {
    ByOp<CombineMirroredRow, 0>(op, d, s, n);
}
void CombineMonoPlainLevel(FastOp op, std::uint8_t* d, const std::uint8_t* bits, int x, int n, std::uint32_t zero,
                           std::uint32_t one) {
    ByOp<CombineMonoRow, 0>(op, d, bits, x, n, zero, one);
}
void MaskedPaintPlainLevel(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* bits, int x, int n,
                           std::uint32_t zero, std::uint32_t one) {
    MaskedPaintRow<0>(d, s, bits, x, n, zero, one);
}
void KeyCopyPlainLevel(std::uint8_t* d, const std::uint8_t* s, int n, std::uint32_t key) {
    KeyCopyRow<0>(d, s, n, key);
}

void Combine16(FastOp op, std::uint8_t* d, const std::uint8_t* s, int n) { ByOp<CombineRow, 16>(op, d, s, n); }
void CombineMirrored16(FastOp op, std::uint8_t* d, const std::uint8_t* s, int n) {
    ByOp<CombineMirroredRow, 16>(op, d, s, n);
}
void CombineMono16(FastOp op, std::uint8_t* d, const std::uint8_t* bits, int x, int n, std::uint32_t zero,
                   std::uint32_t one) {
    ByOp<CombineMonoRow, 16>(op, d, bits, x, n, zero, one);
}
void MaskedPaint16(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* bits, int x, int n, std::uint32_t zero,
                   std::uint32_t one) {
    MaskedPaintRow<16>(d, s, bits, x, n, zero, one);
}
void KeyCopy16(std::uint8_t* d, const std::uint8_t* s, int n, std::uint32_t key) { KeyCopyRow<16>(d, s, n, key); }

#if YOV_ROWS_AVX2
YOV_TARGET_AVX2 void Combine32(FastOp op, std::uint8_t* d, const std::uint8_t* s, int n) {
    ByOp<CombineRow, 32>(op, d, s, n);
}
YOV_TARGET_AVX2 void CombineMirrored32(FastOp op, std::uint8_t* d, const std::uint8_t* s, int n) {
    ByOp<CombineMirroredRow, 32>(op, d, s, n);
}
YOV_TARGET_AVX2 void CombineMono32(FastOp op, std::uint8_t* d, const std::uint8_t* bits, int x, int n,
                                   std::uint32_t zero, std::uint32_t one) {
    ByOp<CombineMonoRow, 32>(op, d, bits, x, n, zero, one);
}
YOV_TARGET_AVX2 void MaskedPaint32(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* bits, int x, int n,
                                   std::uint32_t zero, std::uint32_t one) {
    MaskedPaintRow<32>(d, s, bits, x, n, zero, one);
}
YOV_TARGET_AVX2 void KeyCopy32(std::uint8_t* d, const std::uint8_t* s, int n, std::uint32_t key) {
    KeyCopyRow<32>(d, s, n, key);
}
#endif

constexpr RowKernels kPlain{&CombinePlainLevel, &CombineMirroredPlainLevel, &CombineMonoPlainLevel,
                            &MaskedPaintPlainLevel, &KeyCopyPlainLevel};
constexpr RowKernels kVector16{&Combine16, &CombineMirrored16, &CombineMono16, &MaskedPaint16, &KeyCopy16};
#if YOV_ROWS_AVX2
constexpr RowKernels kVector32{&Combine32, &CombineMirrored32, &CombineMono32, &MaskedPaint32, &KeyCopy32};
#endif

const RowKernels* KernelsOf(RowLevel level) {
    switch (level) {
    case RowLevel::Plain: return &kPlain;
    case RowLevel::Vector16: return &kVector16;
    case RowLevel::Vector32:
#if YOV_ROWS_AVX2
        return &kVector32;
#else
        break;
#endif
    }
    return nullptr;
}

struct Chosen {
    std::atomic<RowLevel> level{BestRowLevel()};
    std::atomic<const RowKernels*> kernels{KernelsOf(BestRowLevel())};
};

Chosen& TheChosen() {
    static Chosen chosen;
    return chosen;
}

}  // namespace

RowLevel BestRowLevel() {
    static const RowLevel best = [] {
#if YOV_ROWS_AVX2
        // The check includes the operating system's support of the 32-byte registers.
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx2")) {
            return RowLevel::Vector32;
        }
#endif
        return RowLevel::Vector16;
    }();
    return best;
}

const RowKernels& Rows() { return *TheChosen().kernels.load(std::memory_order_relaxed); }

RowLevel CurrentRowLevel() { return TheChosen().level.load(std::memory_order_relaxed); }

const RowKernels* RowKernelsAt(RowLevel level) { return level > BestRowLevel() ? nullptr : KernelsOf(level); }

bool UseRowLevel(RowLevel level) {
    const RowKernels* kernels = RowKernelsAt(level);
    if (kernels == nullptr) {
        return false;
    }
    TheChosen().kernels.store(kernels, std::memory_order_relaxed);
    TheChosen().level.store(level, std::memory_order_relaxed);
    return true;
}

}  // namespace plat::raster
