#include "platform/surface_compose.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/raster_rows.h"
#include "platform/vector_lanes.h"

// The row loops exist at two vector widths and take 32-byte vectors by value between the
// always-inlined helpers (see platform/vector_lanes.h).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace plat {

namespace {

constexpr std::uint32_t kColour = 0x00FFFFFFu;

std::uint32_t Load1(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

const std::uint8_t* SourceAt(const ComposePiece& p, int x, int y) {
    return p.source + static_cast<std::ptrdiff_t>(y - p.y) * p.stride + static_cast<std::ptrdiff_t>(x - p.x) * 4;
}

// The stack entries of a cell: its keyed pieces, then its base if it has one.
int Sources(const ComposeCell& c) { return c.count + (c.base >= 0 ? 1 : 0); }

// The bits 0 .. n - 1 (every bit from 32 on).
constexpr std::uint32_t Below(int n) { return n >= 32 ? ~0u : (1u << n) - 1; }

// The row loops at one vector width (Bytes 16 or 32); each leaves what the wider vectors did
// not reach to the 16-byte loops and the last pixels to plain code, so that the 16-byte level,
// the reference, and the 32-byte one write the same pixels.
template <int Bytes>
struct ComposeRows {
    using V = lanes::Vec<Bytes>;
    using U = typename V::U;
    static constexpr int kLanes = V::kLanes;
    using Narrower = ComposeRows<16>;

    [[gnu::always_inline]] static void Fill(std::uint8_t* d, int n, std::uint32_t value) {
        const U v = V::Splat(value);
        int i = 0;
        for (; i + kLanes <= n; i += kLanes) V::Store(d + i * 4, v);
        if constexpr (Bytes > 16) {
            Narrower::Fill(d + i * 4, n - i, value);
        } else {
            for (; i < n; ++i) std::memcpy(d + i * 4, &value, 4);
        }
    }

    [[gnu::always_inline]] static void Copy(std::uint8_t* d, const std::uint8_t* s, int n) {
        const U mask = V::Splat(kColour);
        int i = 0;
        for (; i + 2 * kLanes <= n; i += 2 * kLanes) {
            const U a = V::Load(s + i * 4) & mask;
            const U b = V::Load(s + i * 4 + Bytes) & mask;
            V::Store(d + i * 4, a);
            V::Store(d + i * 4 + Bytes, b);
        }
        if constexpr (Bytes > 16) {
            Narrower::Copy(d + i * 4, s + i * 4, n - i);
        } else {
            for (; i < n; ++i) {
                const std::uint32_t v = Load1(s + i * 4) & kColour;
                std::memcpy(d + i * 4, &v, 4);
            }
        }
    }

    // One keyed piece over base (a row, or null for the fill): the piece where its pixel is
    // not the key. What lies under a vector of pixels that all show is not read: most of a
    // vehicle is.
    // Returns whether anything under the piece was read.
    [[gnu::always_inline]] static bool Keyed1(std::uint8_t* d, int n, const std::uint8_t* top, std::uint32_t key,
                                              const std::uint8_t* base, std::uint32_t fill) {
        const U mask = V::Splat(kColour);
        const U keys = V::Splat(key);
        const U fills = V::Splat(fill);
        bool under = false;
        const auto one = [&](std::ptrdiff_t at) {
            const U s = V::Load(top + at) & mask;
            const U hidden = (U)(s == keys);
            if (!lanes::Any(hidden)) {
                V::Store(d + at, s);
                return;
            }
            under = true;
            const U below = base != nullptr ? V::Load(base + at) & mask : fills;
            V::Store(d + at, (s & ~hidden) | (below & hidden));
        };
        int i = 0;
        for (; i + 2 * kLanes <= n; i += 2 * kLanes) {
            one(static_cast<std::ptrdiff_t>(i) * 4);
            one(static_cast<std::ptrdiff_t>(i) * 4 + Bytes);
        }
        for (; i + kLanes <= n; i += kLanes) one(static_cast<std::ptrdiff_t>(i) * 4);
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(i) * 4;
        if constexpr (Bytes > 16) {
            under |= Narrower::Keyed1(d + at, n - i, top + at, key, base != nullptr ? base + at : nullptr, fill);
        } else {
            for (; i < n; ++i) {
                const std::ptrdiff_t p = static_cast<std::ptrdiff_t>(i) * 4;
                const std::uint32_t s = Load1(top + p) & kColour;
                under |= s == key;
                const std::uint32_t v = s != key ? s : base != nullptr ? Load1(base + p) & kColour : fill;
                std::memcpy(d + p, &v, 4);
            }
        }
        return under;
    }

    // The keyed pieces' rows (topmost first, from pixel `from` on) over base (a row, or null
    // for the fill): each vector of pixels takes the topmost piece that shows there; the pieces
    // below a vector whose pixels have all found theirs are not read, nor is base. Returns the
    // depths read below the top piece: bit j - 1 for piece j, bit count - 1 for base.
    [[gnu::always_inline]] static std::uint32_t Keyed(std::uint8_t* d, int from, int n, const std::uint8_t* const* rows,
                                                      const std::uint32_t* keys, int count, const std::uint8_t* base,
                                                      std::uint32_t fill) {
        const U mask = V::Splat(kColour);
        const U fills = V::Splat(fill);
        std::uint32_t read = 0;
        int i = from;
        for (; i + kLanes <= n; i += kLanes) {
            const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(i) * 4;
            U out = V::Load(rows[0] + at) & mask;
            U open = (U)(out == V::Splat(keys[0]));  // lanes still looking for their piece
            int j = 1;
            for (; j < count && lanes::Any(open); ++j) {
                const U s = V::Load(rows[j] + at) & mask;
                const U shows = (U)(s != V::Splat(keys[j])) & open;
                out = (out & ~shows) | (s & shows);
                open &= ~shows;
            }
            read |= Below(j - 1);
            if (lanes::Any(open)) {
                read |= Below(count) & ~Below(count - 1);
                const U under = base != nullptr ? V::Load(base + at) & mask : fills;
                out = (out & ~open) | (under & open);
            }
            V::Store(d + at, out);
        }
        if constexpr (Bytes > 16) {
            read |= Narrower::Keyed(d, i, n, rows, keys, count, base, fill);
        } else {
            for (; i < n; ++i) {
                const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(i) * 4;
                std::uint32_t v = 0;
                int j = 0;
                for (; j < count; ++j) {
                    v = Load1(rows[j] + at) & kColour;
                    if (v != keys[j]) break;
                }
                read |= Below(j);
                if (j == count) v = base != nullptr ? Load1(base + at) & kColour : fill;
                std::memcpy(d + at, &v, 4);
            }
        }
        return read;
    }
};

// How many rows ahead a cell's sources are asked for.
constexpr int kAhead = 2;

// Asks for the cache lines of n pixels from p.
[[gnu::always_inline]] inline void Prefetch(const std::uint8_t* p, int n) {
    const std::uint8_t* const end = p + static_cast<std::ptrdiff_t>(n) * 4;
    for (const std::uint8_t* q = p; q < end; q += 64) __builtin_prefetch(q);
    __builtin_prefetch(end - 1);
}

// The rows y0 .. y1 - 1 of a band, cut into its cells: row after row, each row through every
// cell, as a copy of the rectangle would go, so that the destination and the scene's picture
// under it are read along their rows. A piece's rows are too short for the processor to see
// the stream by itself, so each cell's rows are asked for a few rows ahead: the destination's
// for writing, which spares the wait for each line at the store, and of the sources only
// those that the cell's last row read. Most of a stack of vehicles is hidden by its top: asking
// for every piece under it fetched from memory about twice what the composition reads.
template <int Bytes>
[[gnu::always_inline]] inline void ComposeBandAt(const PixelRows& dst, int y0, int y1, std::uint32_t fill,
                                                 const ComposePiece* pieces, ComposeWork& s) {
    using Rows = ComposeRows<Bytes>;
    const int rows = y1 - y0;
    // Each cell's source rows (its keyed pieces', then its base's), moved down a row at a time.
    s.rows.resize(s.stack.size());
    s.strides.resize(s.stack.size());
    for (const ComposeCell& c : s.cells) {
        const int sources = Sources(c);
        for (int j = 0; j < sources; ++j) {
            const auto e = static_cast<std::size_t>(c.first + j);
            const ComposePiece& p = pieces[s.stack[e]];
            s.rows[e] = SourceAt(p, c.x0, y0);
            s.strides[e] = p.stride;
        }
    }
    // What each cell's last row read below its top piece (bit j - 1 for piece j, bit count - 1
    // for the base, as Keyed gives them); at first, everything.
    s.below.assign(s.cells.size(), ~0u);
    // Asks for cell k's row `row`, `on` rows below the sources' current one.
    const auto ask = [&](int row, int on, std::size_t k) {
        const ComposeCell& c = s.cells[k];
        const int n = c.x1 - c.x0;
        std::uint8_t* const d =
            dst.top + static_cast<std::ptrdiff_t>(row) * dst.stride + static_cast<std::ptrdiff_t>(c.x0) * 4;
        for (std::uint8_t* q = d; q < d + n * 4; q += 64) __builtin_prefetch(q, 1);
        __builtin_prefetch(d + n * 4 - 1, 1);
        const int sources = Sources(c);
        const std::uint32_t below = s.below[k];
        for (int j = 0; j < sources; ++j) {
            if (j > 0 && (below & (1u << std::min(j - 1, 31))) == 0) continue;
            const auto e = static_cast<std::size_t>(c.first + j);
            Prefetch(s.rows[e] + on * s.strides[e], n);
        }
    };
    for (int r = 0; r < std::min(rows, kAhead); ++r) {
        for (std::size_t k = 0; k < s.cells.size(); ++k) ask(y0 + r, r, k);
    }
    for (int r = 0; r < rows; ++r) {
        const bool ahead = r + kAhead < rows;
        std::uint8_t* const line = dst.top + static_cast<std::ptrdiff_t>(y0 + r) * dst.stride;
        for (std::size_t k = 0; k < s.cells.size(); ++k) {
            const ComposeCell& c = s.cells[k];
            if (ahead) ask(y0 + r + kAhead, kAhead, k);
            const int n = c.x1 - c.x0;
            std::uint8_t* const d = line + static_cast<std::ptrdiff_t>(c.x0) * 4;
            const std::uint8_t** const sources = s.rows.data() + c.first;
            const std::uint8_t* const base = c.base >= 0 ? sources[c.count] : nullptr;
            if (c.count == 0) {
                if (base != nullptr) {
                    Rows::Copy(d, base, n);
                } else {
                    Rows::Fill(d, n, fill);
                }
            } else if (c.count == 1) {
                s.below[k] =
                    Rows::Keyed1(d, n, sources[0], s.keys[static_cast<std::size_t>(c.first)], base, fill) ? 1u : 0u;
            } else {
                // A stack deeper than the bits can tell is asked for whole.
                const std::uint32_t read = Rows::Keyed(d, 0, n, sources, s.keys.data() + c.first, c.count, base, fill);
                s.below[k] = c.count > 32 ? ~0u : read;
            }
            const std::ptrdiff_t* const strides = s.strides.data() + c.first;
            for (int j = 0; j < Sources(c); ++j) sources[j] += strides[j];
        }
    }
}

void ComposeBand16(const PixelRows& dst, int y0, int y1, std::uint32_t fill, const ComposePiece* pieces,
                   ComposeWork& s) {
    ComposeBandAt<16>(dst, y0, y1, fill, pieces, s);
}

#if YOV_LANES_AVX2
YOV_TARGET_AVX2 void ComposeBand32(const PixelRows& dst, int y0, int y1, std::uint32_t fill, const ComposePiece* pieces,
                                   ComposeWork& s) {
    ComposeBandAt<32>(dst, y0, y1, fill, pieces, s);
}
#endif

// The band loop of the raster's row level: the 32-byte one where the raster runs AVX2, the
// 16-byte one, the reference, otherwise.
using ComposeBand = void (*)(const PixelRows&, int, int, std::uint32_t, const ComposePiece*, ComposeWork&);
ComposeBand BandLoop() {
#if YOV_LANES_AVX2
    if (raster::CurrentRowLevel() == raster::RowLevel::Vector32) return &ComposeBand32;
#endif
    return &ComposeBand16;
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
    const ComposeBand composeBand = BandLoop();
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
        const std::size_t cellCount = s.xs.size() - 1;
        const auto addKeyed = [&](int piece) {
            s.stack.push_back(piece);
            s.keys.push_back(pieces[piece].key & kColour);
        };
        const auto newCell = [&](std::size_t k) {
            ComposeCell c;
            c.x0 = s.xs[k];
            c.x1 = s.xs[k + 1];
            c.first = static_cast<int>(s.stack.size());
            return c;
        };
        const auto addCell = [&](ComposeCell& c) {
            c.count = static_cast<int>(s.stack.size()) - c.first;
            if (c.base >= 0) {
                s.stack.push_back(c.base);
                s.keys.push_back(0);
            }
            s.cells.push_back(c);
        };
        if (s.active.size() <= 64) {
            // Which active pieces lie over each cell, a bit each (bit a for active[a], so the
            // topmost is the highest), set over each piece's run of cells and read top down to
            // the first piece without key. Testing every piece against every cell was a branch
            // the processor could not foresee, a fifth of the busy scene's composition.
            s.covers.assign(cellCount, 0);
            std::uint64_t opaque = 0;
            for (std::size_t a = 0; a < s.active.size(); ++a) {
                const ComposePiece& p = pieces[s.active[a]];
                const auto from = std::lower_bound(s.xs.begin(), s.xs.end(), std::clamp(p.x, x, x + width));
                const auto to = std::lower_bound(from, s.xs.end(), std::clamp(p.x + p.width, x, x + width));
                for (auto k = from - s.xs.begin(); k < to - s.xs.begin(); ++k) {
                    s.covers[static_cast<std::size_t>(k)] |= std::uint64_t{1} << a;
                }
                if (!p.keyed) opaque |= std::uint64_t{1} << a;
            }
            for (std::size_t k = 0; k < cellCount; ++k) {
                ComposeCell c = newCell(k);
                std::uint64_t over = s.covers[k];
                if (const std::uint64_t under = over & opaque; under != 0) {
                    const int b = 63 - __builtin_clzll(under);
                    c.base = s.active[static_cast<std::size_t>(b)];
                    over &= ~((std::uint64_t{2} << b) - 1);  // the pieces above it
                }
                while (over != 0) {
                    const int a = 63 - __builtin_clzll(over);
                    over &= ~(std::uint64_t{1} << a);
                    addKeyed(s.active[static_cast<std::size_t>(a)]);
                }
                addCell(c);
            }
        } else {
            for (std::size_t k = 0; k < cellCount; ++k) {
                ComposeCell c = newCell(k);
                for (auto a = s.active.rbegin(); a != s.active.rend(); ++a) {
                    const ComposePiece& p = pieces[*a];
                    if (p.x > c.x0 || p.x + p.width < c.x1) continue;
                    if (!p.keyed) {
                        c.base = *a;
                        break;
                    }
                    addKeyed(*a);
                }
                addCell(c);
            }
        }
        composeBand(dst, y0, y1, fill, pieces, s);
    }
}

}  // namespace plat
