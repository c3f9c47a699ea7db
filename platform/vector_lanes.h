// Vectors of 32-bit pixels for the raster's row loops, written once for any width: 16 bytes
// (SSE2 on x86-64, the level every build runs) or 32 bytes (AVX2, chosen at run time where the
// processor has it). Everything here is always inlined, so it takes the vector width of the
// function it is inlined into: a loop instantiated with 32-byte lanes must be called only from
// a function compiled for AVX2 (YOV_TARGET_AVX2).
//
// The helpers take and return 32-byte vectors by value, which GCC warns changes the calling
// convention without AVX (-Wpsabi); they are never called, only inlined, so the warning is
// off in the files that include this header.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__x86_64__) || defined(__i386__)
#define YOV_LANES_AVX2 1
#define YOV_TARGET_AVX2 [[gnu::target("avx2")]]
#else
#define YOV_LANES_AVX2 0
#define YOV_TARGET_AVX2
#endif

#pragma GCC diagnostic ignored "-Wpsabi"

namespace plat::lanes {

typedef std::uint32_t Lanes4 __attribute__((vector_size(16)));
typedef std::uint32_t Lanes8 __attribute__((vector_size(32)));

[[gnu::always_inline]] inline Lanes4 Reverse(const Lanes4& v) { return __builtin_shufflevector(v, v, 3, 2, 1, 0); }
[[gnu::always_inline]] inline Lanes8 Reverse(const Lanes8& v) {
    return __builtin_shufflevector(v, v, 7, 6, 5, 4, 3, 2, 1, 0);
}

// Whether any lane of a comparison's result is set (its lanes are all ones or all zeros). The
// composition asks it of nearly every vector: on x86 it is a byte mask (of the two halves
// folded, for 32 bytes), where folding the lanes to one took five instructions.
#if YOV_LANES_AVX2
typedef char Bytes16 __attribute__((vector_size(16)));
[[gnu::always_inline]] inline bool Any(const Lanes4& v) { return __builtin_ia32_pmovmskb128((Bytes16)v) != 0; }
#else
[[gnu::always_inline]] inline bool Any(const Lanes4& v) {
    const Lanes4 h = v | __builtin_shufflevector(v, v, 2, 3, 0, 1);
    return (h[0] | h[1]) != 0;
}
#endif
[[gnu::always_inline]] inline bool Any(const Lanes8& v) {
    return Any(__builtin_shufflevector(v, v, 0, 1, 2, 3) | __builtin_shufflevector(v, v, 4, 5, 6, 7));
}

template <int Bytes>
struct Vec {
    static_assert(Bytes == 16 || Bytes == 32);
    using U = std::conditional_t<Bytes == 16, Lanes4, Lanes8>;
    static constexpr int kLanes = Bytes / 4;

    [[gnu::always_inline]] static U Load(const std::uint8_t* p) {
        U v;
        std::memcpy(&v, p, Bytes);
        return v;
    }
    [[gnu::always_inline]] static void Store(std::uint8_t* p, const U& v) { std::memcpy(p, &v, Bytes); }
    // The first lane shuffled to all: one broadcast, where a list of lanes was built lane by
    // lane, each read from memory again.
    [[gnu::always_inline]] static U Splat(std::uint32_t x) {
        const U first{x};
        if constexpr (kLanes == 4) {
            return __builtin_shufflevector(first, first, 0, 0, 0, 0);
        } else {
            return __builtin_shufflevector(first, first, 0, 0, 0, 0, 0, 0, 0, 0);
        }
    }
};

// Pixels before d reaches a multiple of Bytes, at most n (any count when d is not pixel
// aligned): a 32-byte store across two cache lines costs as much as two.
template <int Bytes>
[[gnu::always_inline]] inline int PixelsToBoundary(const std::uint8_t* d, int n) {
    const int bytes = static_cast<int>((Bytes - (reinterpret_cast<std::uintptr_t>(d) % Bytes)) % Bytes);
    return bytes / 4 < n ? bytes / 4 : n;
}

}  // namespace plat::lanes
