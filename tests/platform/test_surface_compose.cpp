// A stack of pieces composed in one pass (SurfaceTable::Compose) leaves what a fill and one copy
// per piece leave: a table of small cases to read, and random stacks against the copies. The
// widest row loops compose what the 16-byte ones, the reference, compose.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/letter_pictures.h"
#include "platform/raster_rows.h"
#include "platform/surfaces.h"

namespace {

using letterpic::LetterValue;
using plat::ComposeLayer;
using plat::SurfaceId;
using plat::SurfaceTable;
using Rows = std::vector<std::string>;

// Reads the bitmap currently selected into the surface's DC; on failure the check is recorded and
// a default-built access is returned.
plat::PixelAccess Pixels(const SurfaceTable& t, SurfaceId id) {
    plat::PixelAccess a;
    EXPECT_TRUE(plat::AccessPixels(plat::GetCurrentBitmap(t.Dc(id)), a));
    return a;
}

Rows Read(const SurfaceTable& t, SurfaceId id) {
    const plat::PixelAccess a = Pixels(t, id);
    return letterpic::AccessRows(a);
}

// Sizes the surface from the first row's length and the row count, so rows must be non-empty and
// equally long, then sets every pixel with a 1x1 fill of its letter.
SurfaceId Make(SurfaceTable& t, const Rows& rows, char key = 0) {
    int32_t error = -1;
    const SurfaceId id = t.Create(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()),
                                  key != 0 ? LetterValue(key) : 0, &error);
    EXPECT_EQ(error, plat::DD_OK);
    for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
        for (int x = 0; x < static_cast<int>(rows[y].size()); ++x) t.Fill(id, x, y, 1, 1, LetterValue(rows[y][x]), 0);
    }
    return id;
}

constexpr std::uint32_t kKey = plat::SURFACE_SRCCOLORKEY;

// Every case starts from a fresh table with three sources and a 5x3 destination of 'w'; Compose
// fills the rectangle with 'b' and lays the pieces in list order, the first at the bottom.
TEST(SurfaceCompose, LeavesWhatAFillAndACopyForEachPieceLeave) {
    struct Piece {
        int source;  // index into the case's sources; -1: a refused id
        // x and y place the piece on the destination, w and h size it, and sx and sy are where it
        // starts reading in its source.
        int x, y, w, h, sx, sy;
        std::uint32_t flags;
    };
    struct Case {
        const char* name;
        int x, y, w, h;  // the composed rectangle
        std::vector<Piece> pieces;
        Rows expected;
    };
    // Sources: 0 "rgb/mcy" without key; 1 "kr/rk" keyed on 'k'; 2 "kkkk" keyed on 'k'.
    const Case cases[] = {
        {"no pieces: the colour", 1, 0, 3, 2, {}, {"wbbbw", "wbbbw", "wwwww"}},
        {"a keyed piece shows where it is not the key",
         0,
         0,
         2,
         2,
         {{1, 0, 0, 2, 2, 0, 0, kKey}},
         {"brwww", "rbwww", "wwwww"}},
        {"without the key flag the key colour is copied",
         0,
         0,
         2,
         2,
         {{1, 0, 0, 2, 2, 0, 0, 0}},
         {"krwww", "rkwww", "wwwww"}},
        {"an opaque piece hides the pieces below it",
         0,
         0,
         3,
         2,
         {{1, 0, 0, 2, 2, 0, 0, kKey}, {0, 0, 0, 3, 2, 0, 0, 0}},
         {"rgbww", "mcyww", "wwwww"}},
        {"the key of the piece on top lets the one below show",
         0,
         0,
         3,
         2,
         {{0, 0, 0, 3, 2, 0, 0, 0}, {1, 1, 0, 2, 2, 0, 0, kKey}},
         {"rgrww", "mryww", "wwwww"}},
        {"a piece that shows nowhere",
         0,
         0,
         4,
         1,
         {{0, 0, 0, 3, 1, 0, 0, 0}, {2, 0, 0, 4, 1, 0, 0, kKey}},
         {"rgbbw", "wwwww", "wwwww"}},
        {"pieces are cut to the rectangle", 1, 1, 2, 2, {{0, 0, 0, 3, 2, 0, 0, 0}}, {"wwwww", "wcyww", "wbbww"}},
        {"pieces are cut to their source", 2, 0, 3, 3, {{0, 2, 0, 3, 3, 1, 1, 0}}, {"wwcyb", "wwbbb", "wwbbb"}},
        {"a piece with a refused source is left out",
         0,
         0,
         2,
         1,
         {{-1, 0, 0, 2, 1, 0, 0, 0}},
         {"bbwww", "wwwww", "wwwww"}},
        {"the rectangle is cut to the destination",
         3,
         1,
         9,
         9,
         {{0, 3, 1, 3, 2, 0, 0, 0}},
         {"wwwww", "wwwrg", "wwwmc"}},
        {"far outside", INT_MIN, INT_MIN, INT_MAX, INT_MAX, {{0, 0, 0, 3, 2, 0, 0, 0}}, {"wwwww", "wwwww", "wwwww"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfaceTable t;
        const SurfaceId sources[] = {Make(t, {"rgb", "mcy"}), Make(t, {"kr", "rk"}, 'k'), Make(t, {"kkkk"}, 'k')};
        const SurfaceId dst = Make(t, {"wwwww", "wwwww", "wwwww"});
        std::vector<ComposeLayer> layers;
        for (const Piece& p : c.pieces) {
            // A negative source becomes 0x7FFF0001u, an id this table refuses; the whole call must
            // still return DD_OK with that piece left out.
            layers.push_back({p.source < 0 ? 0x7FFF0001u : sources[p.source], p.x, p.y, p.w, p.h, p.sx, p.sy, p.flags});
        }
        EXPECT_EQ(t.Compose(dst, c.x, c.y, c.w, c.h, LetterValue('b'), layers.data(), static_cast<int>(layers.size())),
                  plat::DD_OK);
        // For "pieces are cut to their source": the piece reads from (1,1) of the 3x2 source, so
        // only "cy" exists to copy, landing at (2,0) and (3,0); the rest of the 3x3 rectangle
        // keeps the fill 'b'.
        EXPECT_EQ(Read(t, dst), c.expected);
    }
}

TEST(SurfaceCompose, APieceFromTheDestinationItselfReadsItAsTheCopiesWould) {
    // The destination is its own piece: the copies read what the fill left, one pass could not.
    SurfaceTable t;
    const SurfaceId dst = Make(t, {"rgbm"});
    // Trace: the fill turns "rgbm" into "rwww"; the piece then reads destination columns 0 and 1,
    // now "rw", and writes them at 2 and 3, giving "rwrw" where reading before the fill would give
    // "rwrg".
    const ComposeLayer self{dst, 2, 0, 2, 1, 0, 0, 0};
    EXPECT_EQ(t.Compose(dst, 1, 0, 3, 1, LetterValue('w'), &self, 1), plat::DD_OK);
    EXPECT_EQ(Read(t, dst), Rows{"rwrw"});
}

// Random stacks of random pieces, some past their sources and the rectangle, with random keys
// and pixel values whose fourth byte is set: one pass against the fill and the copies.
TEST(SurfaceCompose, RandomStacksMatchTheFillAndTheCopies) {
    // A fixed seed makes every run build the same stacks, so a failing round can be repeated.
    std::mt19937 random(20261212);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    const std::uint32_t palette[] = {0x100010u, 0x000000u, 0xFF00FF10u, 0x00123456u, 0x01100010u, 0x00FFFFFFu};
    // Writes each 32-bit value straight into the bitmap's memory, at row start plus stride times y
    // and four bytes per pixel, without going through Fill.
    auto scribble = [&](SurfaceTable& t, SurfaceId id) {
        const plat::PixelAccess a = Pixels(t, id);
        for (int y = 0; y < a.height; ++y) {
            for (int x = 0; x < a.width; ++x) {
                // Mostly runs of one value, as pictures have, so that whole blocks of four show.
                const std::uint32_t v = pick(0, 3) == 0 ? palette[pick(0, 5)] : palette[(x / 5 + y) % 6];
                std::memcpy(a.topRow + a.stride * y + 4 * x, &v, 4);
            }
        }
    };
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Two tables are built alike: one composes in a single call, the other takes a Fill and
        // one Blt per piece, and their destinations are compared.
        SurfaceTable one, copies;
        std::vector<SurfaceId> sourcesOne, sourcesCopies;
        const int sourceCount = pick(1, 4);
        for (int i = 0; i < sourceCount; ++i) {
            const int w = pick(1, 40), h = pick(1, 12);
            const std::uint32_t key = pick(0, 3) == 0 ? 0 : palette[pick(0, 5)];
            int32_t error = 0;
            sourcesOne.push_back(one.Create(w, h, key, &error));
            sourcesCopies.push_back(copies.Create(w, h, key, &error));
            // Saving and restoring the generator makes both scribbles draw the same numbers, so
            // the two sources hold equal pixels.
            const std::mt19937 saved = random;
            scribble(one, sourcesOne.back());
            random = saved;
            scribble(copies, sourcesCopies.back());
        }
        int32_t error = 0;
        const SurfaceId dstOne = one.Create(48, 16, 0, &error);
        const SurfaceId dstCopies = copies.Create(48, 16, 0, &error);
        const std::mt19937 saved = random;
        scribble(one, dstOne);
        random = saved;
        scribble(copies, dstCopies);

        // The rectangle may start up to four pixels before the 48x16 destination, run past its far
        // edges, or be empty with a width or height of 0.
        const int x = pick(-4, 40), y = pick(-4, 12), w = pick(0, 50), h = pick(0, 20);
        const std::uint32_t fill = palette[pick(0, 5)];
        std::vector<ComposeLayer> layersOne, layersCopies;
        // A few stacks deeper than the 64 pieces a band's masks of covering pieces hold.
        const int count = round % 10 == 9 ? pick(60, 90) : pick(0, 7);
        for (int i = 0; i < count; ++i) {
            const int s = pick(0, sourceCount - 1);
            // Geometry and flags are drawn once and shared; only the source id is set per table,
            // as each table issues its own ids.
            const ComposeLayer l{0,           pick(-6, 46), pick(-6, 16), pick(0, 30),
                                 pick(0, 12), pick(-3, 20), pick(-3, 8),  pick(0, 2) == 0 ? 0u : kKey};
            layersOne.push_back(l);
            layersOne.back().source = sourcesOne[static_cast<size_t>(s)];
            layersCopies.push_back(l);
            layersCopies.back().source = sourcesCopies[static_cast<size_t>(s)];
        }
        ASSERT_EQ(one.Compose(dstOne, x, y, w, h, fill, layersOne.data(), count), plat::DD_OK);
        // The reference path: the fill first, then each piece copied in stack order so later
        // pieces land on earlier ones.
        copies.Fill(dstCopies, x, y, w, h, fill, 0);
        for (const ComposeLayer& l : layersCopies) {
            // Each copy cut to the rectangle.
            const int left = std::max(l.x, x), top = std::max(l.y, y);
            const int right = std::min(l.x + l.width, x + w), bottom = std::min(l.y + l.height, y + h);
            if (left >= right || top >= bottom) continue;
            // The source start moves as far as the clipped left and top moved from the piece's
            // own: a piece at x -2 reading from 3, cut at a rectangle starting at 1, reads from 3
            // + 1 - (-2) = 6.
            copies.Blt(dstCopies, left, top, right - left, bottom - top, l.source, l.srcX + left - l.x,
                       l.srcY + top - l.y, l.flags);
        }
        const plat::PixelAccess a = Pixels(one, dstOne);
        const plat::PixelAccess b = Pixels(copies, dstCopies);
        for (int row = 0; row < a.height; ++row) {
            // The whole destination is compared, not just the rectangle, so a write outside it
            // also fails; only 4 * width bytes per row are compared, leaving out whatever the
            // stride adds.
            ASSERT_EQ(std::memcmp(a.topRow + a.stride * row, b.topRow + b.stride * row, 4 * a.width), 0)
                << "row " << row << " of the rectangle " << x << "," << y << " " << w << "x" << h << " with " << count
                << " pieces";
        }
    }
}

// Both destinations get the same calls over the same sources, once with the row level forced to
// Vector16 and once with the best level available.
TEST(SurfaceCompose, TheWidestRowLoopsComposeWhatTheReferenceComposes) {
    using plat::raster::RowLevel;
    // Saved here and put back at the end so later tests run at the level they found.
    const RowLevel before = plat::raster::CurrentRowLevel();
    std::mt19937 random(77);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    const std::uint32_t key = 0x100010u;
    SurfaceTable t;
    int32_t error = 0;
    // Vehicles: runs of colours with keyed corners, gaps and single keyed pixels; a landscape.
    std::vector<SurfaceId> sources;
    for (int i = 0; i < 5; ++i) {
        const int w = pick(9, 140), h = pick(3, 40);
        // Source 0 has no key and its pieces are laid without the key flag; the other four are
        // keyed on key.
        sources.push_back(t.Create(w, h, i == 0 ? 0 : key, &error));
        const plat::PixelAccess a = Pixels(t, sources.back());
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // About one pixel in six is the key itself and some of the rest are the key with
                // its top byte set, so both row loops meet the same near-key values.
                const std::uint32_t v = pick(0, 5) == 0   ? key
                                        : pick(0, 9) == 0 ? 0xFF000000u | key
                                                          : 0x203040u + (x / 7) * 3 + y;
                std::memcpy(a.topRow + a.stride * y + 4 * x, &v, 4);
            }
        }
    }
    // The two destinations are never cleared between rounds: each round composes over the last,
    // which stays equal on both as long as every earlier round matched.
    const SurfaceId reference = t.Create(260, 60, 0, &error);
    const SurfaceId widest = t.Create(260, 60, 0, &error);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int x = pick(0, 100), y = pick(0, 30), w = pick(1, 160), h = pick(1, 30);
        std::vector<ComposeLayer> layers;
        for (int i = pick(1, 6); i > 0; --i) {
            const SurfaceId s = sources[static_cast<size_t>(pick(0, 4))];
            const plat::PixelAccess a = Pixels(t, s);
            // Each piece is a whole source, placed from up to twenty pixels left of the rectangle
            // to its right edge and from five rows above it, so pieces straddle its sides.
            layers.push_back(ComposeLayer{s, pick(x - 20, x + w), pick(y - 5, y + h), a.width, a.height, 0, 0,
                                          s == sources[0] ? 0u : kKey});
        }
        const std::uint32_t fill = pick(0, 1) == 0 ? 0x00654321u : key;
        ASSERT_TRUE(plat::raster::UseRowLevel(RowLevel::Vector16));
        ASSERT_EQ(t.Compose(reference, x, y, w, h, fill, layers.data(), static_cast<int>(layers.size())), plat::DD_OK);
        plat::raster::UseRowLevel(plat::raster::BestRowLevel());
        ASSERT_EQ(t.Compose(widest, x, y, w, h, fill, layers.data(), static_cast<int>(layers.size())), plat::DD_OK);
        const plat::PixelAccess a = Pixels(t, reference);
        const plat::PixelAccess b = Pixels(t, widest);
        for (int row = 0; row < a.height; ++row) {
            ASSERT_EQ(std::memcmp(a.topRow + a.stride * row, b.topRow + b.stride * row, 4 * a.width), 0)
                << "row " << row << " of " << x << "," << y << " " << w << "x" << h;
        }
    }
    plat::raster::UseRowLevel(before);
}

}  // namespace
