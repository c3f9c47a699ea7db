#include "platform/surface_compose.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plat {

namespace {

typedef std::uint32_t V4 __attribute__((vector_size(16)));

constexpr std::uint32_t kColour = 0x00FFFFFFu;

V4 Splat(std::uint32_t v) { return V4{v, v, v, v}; }
V4 Load(const std::uint8_t* p) {
    V4 v;
    std::memcpy(&v, p, 16);
    return v;
}
void Store(std::uint8_t* p, V4 v) { std::memcpy(p, &v, 16); }
// Whether any lane of a comparison's result is set.
bool Any(V4 m) {
#if defined(__SSE2__)
    __m128i v;
    std::memcpy(&v, &m, 16);
    return _mm_movemask_epi8(v) != 0;
#else
    return (m[0] | m[1] | m[2] | m[3]) != 0;
#endif
}
std::uint32_t Load1(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

const std::uint8_t* SourceAt(const ComposePiece& p, int x, int y) {
    return p.source + static_cast<std::ptrdiff_t>(y - p.y) * p.stride + static_cast<std::ptrdiff_t>(x - p.x) * 4;
}

void FillRow(std::uint8_t* d, int n, std::uint32_t value) {
    const V4 v = Splat(value);
    int i = 0;
    for (; i + 4 <= n; i += 4) Store(d + i * 4, v);
    for (; i < n; ++i) std::memcpy(d + i * 4, &value, 4);
}

void CopyRow(std::uint8_t* d, const std::uint8_t* s, int n) {
    const V4 mask = Splat(kColour);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const V4 a = Load(s + i * 4) & mask;
        const V4 b = Load(s + i * 4 + 16) & mask;
        Store(d + i * 4, a);
        Store(d + i * 4 + 16, b);
    }
    for (; i < n; ++i) {
        const std::uint32_t v = Load1(s + i * 4) & kColour;
        std::memcpy(d + i * 4, &v, 4);
    }
}

// One keyed piece over base (a row, or null for the fill): the piece where its pixel is not the
// key. What lies under a group of four pixels that all show is not read: most of a vehicle is.
void KeyedRow1(std::uint8_t* d, int n, const std::uint8_t* top, std::uint32_t key, const std::uint8_t* base,
               std::uint32_t fill) {
    const V4 mask = Splat(kColour);
    const V4 keys = Splat(key);
    const V4 fills = Splat(fill);
    int i = 0;
    const auto four = [&](std::ptrdiff_t at) {
        const V4 s = Load(top + at) & mask;
        const V4 hidden = (V4)(s == keys);
        if (!Any(hidden)) {
            Store(d + at, s);
            return;
        }
        const V4 under = base != nullptr ? Load(base + at) & mask : fills;
        Store(d + at, (s & ~hidden) | (under & hidden));
    };
    for (; i + 8 <= n; i += 8) {
        four(static_cast<std::ptrdiff_t>(i) * 4);
        four(static_cast<std::ptrdiff_t>(i) * 4 + 16);
    }
    for (; i + 4 <= n; i += 4) four(static_cast<std::ptrdiff_t>(i) * 4);
    for (; i < n; ++i) {
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(i) * 4;
        const std::uint32_t s = Load1(top + at) & kColour;
        const std::uint32_t v = s != key ? s : base != nullptr ? Load1(base + at) & kColour : fill;
        std::memcpy(d + at, &v, 4);
    }
}

// The keyed pieces' rows (topmost first) over base (a row, or null for the fill): each group of
// four pixels takes the topmost piece that shows there; the pieces below a group whose pixels
// have all found theirs are not read, nor is base.
void KeyedRow(std::uint8_t* d, int n, const std::uint8_t* const* rows, const std::uint32_t* keys, int count,
              const std::uint8_t* base, std::uint32_t fill) {
    if (count == 1) {
        KeyedRow1(d, n, rows[0], keys[0], base, fill);
        return;
    }
    const V4 mask = Splat(kColour);
    const V4 fills = Splat(fill);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(i) * 4;
        V4 out = Load(rows[0] + at) & mask;
        V4 open = (V4)(out == Splat(keys[0]));  // lanes still looking for their piece
        for (int j = 1; j < count && Any(open); ++j) {
            const V4 s = Load(rows[j] + at) & mask;
            const V4 shows = (V4)(s != Splat(keys[j])) & open;
            out = (out & ~shows) | (s & shows);
            open &= ~shows;
        }
        if (Any(open)) {
            const V4 under = base != nullptr ? Load(base + at) & mask : fills;
            out = (out & ~open) | (under & open);
        }
        Store(d + at, out);
    }
    for (; i < n; ++i) {
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(i) * 4;
        std::uint32_t v = 0;
        int j = 0;
        for (; j < count; ++j) {
            v = Load1(rows[j] + at) & kColour;
            if (v != keys[j]) break;
        }
        if (j == count) v = base != nullptr ? Load1(base + at) & kColour : fill;
        std::memcpy(d + at, &v, 4);
    }
}

// How many rows ahead a cell's sources are fetched.
constexpr int kAhead = 2;

// Asks for the cache lines of n pixels from p.
void Prefetch(const std::uint8_t* p, int n) {
    const std::uint8_t* const end = p + static_cast<std::ptrdiff_t>(n) * 4;
    for (const std::uint8_t* q = p; q < end; q += 64) __builtin_prefetch(q);
    __builtin_prefetch(end - 1);
}

// The edges of a rectangle's pieces: a few, most of them in order already.
void SortUnique(std::vector<int>& v) {
    for (std::size_t i = 1; i < v.size(); ++i) {
        const int e = v[i];
        std::size_t j = i;
        for (; j > 0 && v[j - 1] > e; --j) v[j] = v[j - 1];
        v[j] = e;
    }
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

}  // namespace

void ComposeRect(const PixelRows& dst, int x, int y, int width, int height, std::uint32_t fill,
                 const ComposePiece* pieces, int count, ComposeWork& s) {
    if (width <= 0 || height <= 0) return;
    fill &= kColour;
    // The rectangle is cut into bands at every piece's top and bottom, and each band into cells
    // at every side of the pieces that cross it: inside a cell the same pieces lie over every
    // pixel, in the same order.
    s.ys.assign({y, y + height});
    for (int i = 0; i < count; ++i) {
        const ComposePiece& p = pieces[i];
        if (p.width <= 0 || p.height <= 0) continue;
        s.ys.push_back(std::clamp(p.y, y, y + height));
        s.ys.push_back(std::clamp(p.y + p.height, y, y + height));
    }
    SortUnique(s.ys);
    for (std::size_t band = 0; band + 1 < s.ys.size(); ++band) {
        const int y0 = s.ys[band];
        const int y1 = s.ys[band + 1];
        s.active.clear();
        s.xs.assign({x, x + width});
        for (int i = 0; i < count; ++i) {
            const ComposePiece& p = pieces[i];
            if (p.width <= 0 || p.height <= 0 || p.y > y0 || p.y + p.height < y1) continue;
            s.active.push_back(i);
            s.xs.push_back(std::clamp(p.x, x, x + width));
            s.xs.push_back(std::clamp(p.x + p.width, x, x + width));
        }
        SortUnique(s.xs);
        s.cells.clear();
        s.stack.clear();
        s.keys.clear();
        for (std::size_t k = 0; k + 1 < s.xs.size(); ++k) {
            ComposeCell c;
            c.x0 = s.xs[k];
            c.x1 = s.xs[k + 1];
            c.first = static_cast<int>(s.stack.size());
            for (auto a = s.active.rbegin(); a != s.active.rend(); ++a) {
                const ComposePiece& p = pieces[*a];
                if (p.x > c.x0 || p.x + p.width < c.x1) continue;
                if (!p.keyed) {
                    c.base = *a;
                    break;
                }
                s.stack.push_back(*a);
                s.keys.push_back(p.key & kColour);
            }
            c.count = static_cast<int>(s.stack.size()) - c.first;
            s.cells.push_back(c);
        }
        // Row after row, each row through every cell, as a copy of the rectangle would go: the
        // destination and the scene's picture under it are read along their rows. Each cell's
        // sources a few rows on are asked for ahead: a piece's rows are short, too short for
        // the processor to see the stream by itself.
        const int rows = y1 - y0;
        for (int r = 0; r < rows; ++r) {
            const int row = y0 + r;
            std::uint8_t* const line = dst.top + static_cast<std::ptrdiff_t>(row) * dst.stride;
            for (const ComposeCell& c : s.cells) {
                const int n = c.x1 - c.x0;
                std::uint8_t* const d = line + static_cast<std::ptrdiff_t>(c.x0) * 4;
                const ComposePiece* under = c.base >= 0 ? &pieces[c.base] : nullptr;
                const std::uint8_t* const base = under != nullptr ? SourceAt(*under, c.x0, row) : nullptr;
                if (r + kAhead < rows) {
                    if (base != nullptr) Prefetch(base + kAhead * under->stride, n);
                    for (int j = 0; j < c.count; ++j) {
                        const ComposePiece& p = pieces[s.stack[static_cast<std::size_t>(c.first + j)]];
                        Prefetch(SourceAt(p, c.x0, row + kAhead), n);
                    }
                }
                if (c.count == 0) {
                    if (base != nullptr) {
                        CopyRow(d, base, n);
                    } else {
                        FillRow(d, n, fill);
                    }
                    continue;
                }
                const std::uint32_t* const keys = s.keys.data() + c.first;
                if (c.count == 1) {
                    const ComposePiece& p = pieces[s.stack[static_cast<std::size_t>(c.first)]];
                    KeyedRow1(d, n, SourceAt(p, c.x0, row), keys[0], base, fill);
                    continue;
                }
                s.rows.resize(static_cast<std::size_t>(c.count));
                for (int j = 0; j < c.count; ++j) {
                    const ComposePiece& p = pieces[s.stack[static_cast<std::size_t>(c.first + j)]];
                    s.rows[static_cast<std::size_t>(j)] = SourceAt(p, c.x0, row);
                }
                KeyedRow(d, n, s.rows.data(), keys, c.count, base, fill);
            }
        }
    }
}

}  // namespace plat
