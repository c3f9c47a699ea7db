// The frame compositor: pieces clipped to the line, dirty rectangles made disjoint, blit
// records merged, and what a flush draws in GDI and DirectDraw drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/random.h"
#include "program/core/texts/program_error.h"
#include "program/show_data/compositor.h"
#include "engine_fake.h"
#include "lumvatek/blit.h"

namespace {

using yov::BlitList;
using yov::Compositor;
using yov::DirtyRect;

// Coordinates of the line, with y growing upward, so b < t; dirty() turns r - l and t - b into the
// width and height AddDirtyRect takes.
struct Rect {
    int32_t l, b, r, t;
};

// A line of 64 x 40 with 8 rows below its base, its origin at screen (100, 300).
constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 40;
// The clip box runs over x 0..64 and y -8..40, half-open: 64 x 48 = 3072 cells in the cell() map.
constexpr int32_t kDepth = 8;

// Every test starts here. In the flush tests a piece at line (x, y) of height h lands on the
// screen at (100 + x, 300 - y - h).
void startLine(Compositor& c) {
    c.ClearBlitLists();
    c.SetScreenRect(100, 300, kWidth, kHeight, kDepth);
}

// The fifth argument, 1, asks for a redraw. The piece fields are all zero, so this adds a dirty
// rectangle and no paint op (compare AddDirtyRect.DirtyOnlyAndSourceOnlyPieces).
void dirty(Compositor& c, const Rect& r) { c.AddDirtyRect(r.l, r.b, r.r - r.l, r.t - r.b, 1, 0, 0, 0, 0, 0, 0); }

// Intervals are half-open, so rectangles that only share an edge or a corner do not count:
// {0,0,10,10} and {10,0,20,10} fail at 10 < 10.
bool overlap(const DirtyRect& a, const DirtyRect& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Bottom < b.Top && b.Bottom < a.Top;
}

// Cell (x, y) of the line's clip box, y from -depth.
size_t cell(int32_t x, int32_t y) { return static_cast<size_t>((y + kDepth) * kWidth + x); }

// Each round fills a cell map with what was announced, clipped to the box. It then checks that the
// merged set is non-empty per rectangle, inside the box, pairwise disjoint and covers exactly
// those cells.
TEST(DirtyRectMerge, RandomSetsBecomeDisjointAndCoverExactlyTheAnnouncedArea) {
    // A fixed seed makes any failing round reproducible from its number.
    plat::Random random(20261210);
    for (int round = 0; round < 400; ++round) {
        Compositor c;
        startLine(c);
        std::vector<uint8_t> announced(static_cast<size_t>(kWidth * (kHeight + kDepth)), 0);
        // Between 1 and 12 rectangles per round.
        const int n = 1 + random.nextIndex(12);
        for (int i = 0; i < n; ++i) {
            // Some reach past the clip box on every side.
            const int32_t x = random.nextIndex(kWidth + 20) - 10;
            const int32_t y = random.nextIndex(kHeight + kDepth + 20) - kDepth - 10;
            // The width and height can be 0, so empty rectangles also reach AddDirtyRect and must
            // leave no trace.
            const int32_t w = random.nextIndex(30);
            const int32_t h = random.nextIndex(30);
            dirty(c, {x, y, x + w, y + h});
            // An empty rectangle is still announced to the compositor but marks no cell, so the
            // expected map holds nothing for it.
            if (w <= 0 || h <= 0) continue;
            // The clamps mirror the clipping AddDirtyRect does: rows from -kDepth up to kHeight,
            // columns 0 up to kWidth.
            for (int32_t yy = std::max(y, -kDepth); yy < std::min(y + h, kHeight); ++yy) {
                for (int32_t xx = std::max(x, 0); xx < std::min(x + w, kWidth); ++xx) announced[cell(xx, yy)] = 1;
            }
        }
        c.MergeDirtyRects();
        const std::vector<DirtyRect> merged = c.dirtyRects();
        std::vector<uint8_t> covered(announced.size(), 0);
        for (size_t i = 0; i < merged.size(); ++i) {
            const DirtyRect& r = merged[i];
            ASSERT_LT(r.Left, r.Right) << "round " << round;
            ASSERT_LT(r.Bottom, r.Top) << "round " << round;
            ASSERT_GE(r.Left, 0);
            ASSERT_LE(r.Right, kWidth);
            ASSERT_GE(r.Bottom, -kDepth);
            ASSERT_LE(r.Top, kHeight);
            // Each rectangle is checked against every earlier one, so every pair is tested once.
            for (size_t j = 0; j < i; ++j) ASSERT_FALSE(overlap(r, merged[j])) << "round " << round;
            for (int32_t y = r.Bottom; y < r.Top; ++y) {
                for (int32_t x = r.Left; x < r.Right; ++x) covered[cell(x, y)] = 1;
            }
        }
        // Comparing whole maps catches both cells left out and cells added outside what was
        // announced.
        ASSERT_EQ(covered, announced) << "round " << round;
    }
}

TEST(DirtyRectMerge, Cases) {
    struct Case {
        const char* name;
        std::vector<Rect> in;
        // The count is given as a range because it is not fixed how an overlap is cut. For
        // {0,0,20,20} and {10,10,30,30} that is the intersection plus up to eight strips: 3 to 9.
        size_t minCount;
        size_t maxCount;
    };
    // In the vehicle case {29,4,30,24} and {30,4,70,24} share rows 4..24 and touch at x = 30, so
    // they join into one. {0,10,10,20} only shares an edge with the row below it, so it stays
    // apart.
    const Case cases[] = {
        {"two equal become one", {{5, 5, 20, 20}, {5, 5, 20, 20}}, 1, 1},
        {"side by side on the same rows become one, the one above stays",
         {{0, 0, 10, 10}, {10, 0, 20, 10}, {0, 10, 10, 20}},
         2,
         2},
        {"a vehicle and the strip it uncovered become one", {{30, 4, 70, 24}, {29, 4, 30, 24}}, 1, 1},
        {"side by side on other rows: a band each", {{0, 0, 10, 10}, {10, 0, 20, 5}}, 2, 2},
        {"a corner's touch stays apart", {{0, 0, 10, 10}, {10, 10, 20, 20}}, 2, 2},
        {"overlapping: intersection and at most eight strips", {{0, 0, 20, 20}, {10, 10, 30, 30}}, 3, 9},
        {"one inside the other", {{0, 0, 30, 30}, {10, 10, 20, 20}}, 2, 5},
        {"three equal become one", {{1, 1, 9, 9}, {1, 1, 9, 9}, {1, 1, 9, 9}}, 1, 1},
    };
    for (const Case& k : cases) {
        // A new compositor per case, so no rectangle carries over between cases.
        Compositor c;
        startLine(c);
        for (const Rect& r : k.in) dirty(c, r);
        c.MergeDirtyRects();
        const std::vector<DirtyRect> out = c.dirtyRects();
        EXPECT_GE(out.size(), k.minCount) << k.name;
        EXPECT_LE(out.size(), k.maxCount) << k.name;
        for (size_t i = 0; i < out.size(); ++i) {
            for (size_t j = 0; j < i; ++j) EXPECT_FALSE(overlap(out[i], out[j])) << k.name;
        }
    }
}

// Ten identical rectangles merged to one, fifty times over: 500 adds in all. The capacity must
// stay at a single growth step, which holds only if the slots freed by merging are taken again.
TEST(DirtyRectMerge, FreedSlotsAreReusedBeforeTheArrayGrows) {
    Compositor c;
    startLine(c);
    for (int round = 0; round < 50; ++round) {
        // SetScreenRect alone starts each round, without ClearBlitLists. The size check after the
        // merge shows that the rectangles do not pile up across rounds.
        c.SetScreenRect(0, 100, kWidth, kHeight, kDepth);
        for (int i = 0; i < 10; ++i) dirty(c, {2, 2, 12, 12});
        c.MergeDirtyRects();
        ASSERT_EQ(c.dirtyRects().size(), 1u);
    }
    EXPECT_EQ(c.rectCapacity(), Compositor::kRectGrowth);
}

TEST(AddDirtyRect, ClipsPiecesToTheLine) {
    struct Case {
        const char* name;
        int32_t x, y, w, h;
        bool kept;
        Rect rect;
        int32_t sourceX;
    };
    // Traced: "left edge at -5" spans x -5..15, is cut to 0..15, and the source column moves by
    // the 5 cut columns, 7 to 12. A piece that starts exactly at x = 64 or y = 40, or ends exactly
    // at x = 0 or y = -8, has no area left and is dropped.
    const Case cases[] = {
        {"zero width", 5, 5, 0, 5, false, {}, 0},
        {"negative height", 5, 5, 5, -1, false, {}, 0},
        {"right of the line", kWidth, 0, 5, 5, false, {}, 0},
        {"left of the line", -10, 0, 10, 5, false, {}, 0},
        {"below the depth", 0, -kDepth - 5, 5, 5, false, {}, 0},
        {"above the line", 0, kHeight, 5, 5, false, {}, 0},
        {"left edge at -5", -5, 0, 20, 10, true, {0, 0, 15, 10}, 7 + 5},
        {"sticks out at top and bottom", 3, -20, 4, 100, true, {3, -kDepth, 7, kHeight}, 7},
        {"sticks out on the right", 60, 0, 10, 4, true, {60, 0, kWidth, 4}, 7},
    };
    for (const Case& k : cases) {
        Compositor c;
        startLine(c);
        // Arguments: redraw asked, source 42, no mask, source column 7, source row base 50. There
        // is no transparency and no surface.
        c.AddDirtyRect(k.x, k.y, k.w, k.h, 1, 42, 0, 7, 50, 0, 0);
        ASSERT_EQ(c.paintOpCount(), k.kept ? 1 : 0) << k.name;
        ASSERT_EQ(c.dirtyRects().size(), k.kept ? 1u : 0u) << k.name;
        if (!k.kept) continue;
        // Paint ops are counted from 1, so op 1 is the only one a kept piece makes.
        const yov::PaintOp& op = c.paintOps()[1];
        EXPECT_EQ(op.Left, k.rect.l) << k.name;
        EXPECT_EQ(op.Bottom, k.rect.b) << k.name;
        EXPECT_EQ(op.Right, k.rect.r) << k.name;
        EXPECT_EQ(op.Top, k.rect.t) << k.name;
        EXPECT_EQ(op.SourceX, k.sourceX) << k.name;
        EXPECT_EQ(op.SourceYBase, 50) << k.name;  // rows follow from the base, never moved
    }
}

// Asking for a redraw without a source gives only a dirty rectangle. Giving a source without the
// redraw flag gives only a paint op, so each count ends at 1.
TEST(AddDirtyRect, DirtyOnlyAndSourceOnlyPieces) {
    Compositor c;
    startLine(c);
    c.AddDirtyRect(0, 0, 5, 5, 1, 0, 0, 0, 0, 0, 0);    // only dirty
    c.AddDirtyRect(10, 0, 5, 5, 0, 42, 0, 0, 0, 0, 0);  // only a piece, no redraw asked
    EXPECT_EQ(c.dirtyRects().size(), 1u);
    EXPECT_EQ(c.paintOpCount(), 1);
}

TEST(AddDirtyRect, CoordinateOverflowIsAnErrorOfTheShow) {
    Compositor c;
    startLine(c);
    // INT32_MAX - 2 plus width 10 does not fit in int32_t. The compositor raises ProgramError for
    // it.
    EXPECT_THROW(c.AddDirtyRect(INT32_MAX - 2, 0, 10, 5, 1, 42, 0, 0, 0, 0, 0), yov::ProgramError);
}

TEST(AddBlitOp, MergesRowNeighbours) {
    struct Case {
        const char* name;
        BlitOp first, second;
        int32_t count;
        int32_t x, width, sourceX;
    };
    // Traced: X 10, width 10, source column 100, followed by X 20, width 6, source column 110,
    // continues on both screen and source. One record remains at X 10, width 16, source column
    // 100, in either order. A one-column gap on either side, another row or another mask keeps two
    // records. Fills (source 0) only need to touch and keep the first fill's source column.
    const Case cases[] = {
        {"continues to the right",
         {0, 0, 10, 5, 10, 4, 9, 0, 100, 0},
         {0, 0, 20, 5, 6, 4, 9, 0, 110, 0},
         1,
         10,
         16,
         100},
        {"continues to the left",
         {0, 0, 20, 5, 6, 4, 9, 0, 110, 0},
         {0, 0, 10, 5, 10, 4, 9, 0, 100, 0},
         1,
         10,
         16,
         100},
        {"source columns apart", {0, 0, 10, 5, 10, 4, 9, 0, 100, 0}, {0, 0, 20, 5, 6, 4, 9, 0, 111, 0}, 2, 10, 10, 100},
        {"other row", {0, 0, 10, 5, 10, 4, 9, 0, 100, 0}, {0, 0, 20, 6, 6, 4, 9, 0, 110, 0}, 2, 10, 10, 100},
        {"other mask", {0, 0, 10, 5, 10, 4, 9, 0, 100, 0}, {0, 0, 20, 5, 6, 4, 9, 1, 110, 0}, 2, 10, 10, 100},
        {"fills merge whenever they touch",
         {0, 0, 10, 5, 10, 4, 0, 0, 3, 0},
         {0, 0, 20, 5, 6, 4, 0, 0, 77, 0},
         1,
         10,
         16,
         3},
        {"destinations apart", {0, 0, 10, 5, 10, 4, 9, 0, 100, 0}, {0, 0, 21, 5, 6, 4, 9, 0, 111, 0}, 2, 10, 10, 100},
    };
    for (const Case& k : cases) {
        BlitList list;
        list.make(100);
        for (const BlitOp& o : {k.first, k.second}) {
            Compositor::AddBlitOp(list, o.DestDC, o.BackDC, o.X, o.Y, o.Width, o.Height, o.SourceDC, o.MaskDC,
                                  o.SourceX, o.SourceY, 0);
        }
        // The count leaves out record 0, so the first record is records[1].
        ASSERT_EQ(list.count, k.count) << k.name;
        EXPECT_EQ(list.records[1].X, k.x) << k.name;
        EXPECT_EQ(list.records[1].Width, k.width) << k.name;
        EXPECT_EQ(list.records[1].SourceX, k.sourceX) << k.name;
    }
}

TEST(AddBlitOp, ListsGrowByOneHundredAndRefuseBeforeTheyAreMade) {
    BlitList list;
    // A list not yet made refuses the op with ProgramError.
    EXPECT_THROW(Compositor::AddBlitOp(list, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0), yov::ProgramError);
    list.make(0);
    // Y = i * 2 puts each op on its own row, so none are row neighbours and all 150 stay separate.
    for (int i = 0; i < 150; ++i) Compositor::AddBlitOp(list, 0, 0, 0, i * 2, 1, 1, 9, 0, 0, 0, 0);
    EXPECT_EQ(list.count, 150);
    // 150 records need two steps of 100.
    EXPECT_EQ(list.capacity(), 200);
    EXPECT_EQ(list.records[0].Width, 0);  // record 0 is never used
}

// --- Flushes.

// One rectangle composed on the engine's back surface, faked: the rectangle and its pieces.
struct Composed {
    int32_t x, y, w, h;
    uint32_t colour;
    std::vector<LvComposeLayer> layers;
};

// Records each DDCompose call, with the colour and a copy of its layers, instead of drawing. It
// returns 0 so the flush goes on.
struct BackSurfaceEngine final : engine_test::EngineFake {
    explicit BackSurfaceEngine(std::vector<Composed>& drawn) : drawn_(drawn) {}
    LvResult DDCompose(LvHandle, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour,
                       const LvComposeLayer* layers, int32_t count, int32_t) override {
        drawn_.push_back({x, y, w, h, colour, std::vector<LvComposeLayer>(layers, layers + count)});
        return 0;
    }
    std::vector<Composed>& drawn_;
};

class FlushTest : public ::testing::Test {
protected:
    // drawn is declared before engine_, so the reference engine_ holds is bound to a constructed
    // vector. compositionDc 77 marks which ops go into the composition DC.
    void SetUp() override {
        startLine(c);
        c.MakeBlitLists(false);
        c.frame.compositionDc = 77;
    }
    Compositor c;
    std::vector<Composed> drawn;
    BackSurfaceEngine engine_{drawn};
};

// With nothing to draw, the flush fills the rectangle straight on the screen: x 100 and y 300 - 0
// - 10 = 290, with no composition step.
TEST_F(FlushTest, GdiDirtyOnlyRectangleIsFilledOnTheScreen) {
    c.AddDirtyRect(0, 0, 10, 10, 1, 0, 0, 0, 0, 0, 0);
    c.MergeDirtyRects();
    c.FlushBlitOps();
    ASSERT_EQ(c.currentBatch().count, 1);
    const BlitOp& op = c.currentBatch().records[1];
    EXPECT_EQ(op.SourceDC, 0);
    EXPECT_EQ(op.X, 100);
    EXPECT_EQ(op.Y, 300 - 10);
    EXPECT_EQ(c.compositionList.count, 0);
    EXPECT_TRUE(c.frameChanged);
}

// The piece covers line rows 0..6, so the fill takes the upper 4 rows at screen y 290. The copy
// goes to y 300 - 6 = 294, and its source row is the base minus the piece's top, 40 - 6 = 34.
TEST_F(FlushTest, GdiSingleOpaquePieceGoesStraightToTheScreen) {
    // A 10 x 10 dirty rectangle; the piece covers its lower 6 rows only.
    c.AddDirtyRect(0, 0, 10, 10, 1, 0, 0, 0, 0, 0, 0);
    c.AddDirtyRect(0, 0, 10, 6, 0, 55, 0, 3, 40, 0, 0);
    c.MergeDirtyRects();
    c.FlushBlitOps();
    EXPECT_EQ(c.compositionList.count, 0);
    ASSERT_EQ(c.currentBatch().count, 2);
    const BlitOp& fill = c.currentBatch().records[1];
    EXPECT_EQ(fill.SourceDC, 0);
    EXPECT_EQ(fill.Y, 290);
    EXPECT_EQ(fill.Height, 4);
    const BlitOp& copy = c.currentBatch().records[2];
    EXPECT_EQ(copy.SourceDC, 55);
    EXPECT_EQ(copy.MaskDC, 0);
    EXPECT_EQ(copy.Y, 294);
    EXPECT_EQ(copy.SourceX, 3);
    EXPECT_EQ(copy.SourceY, 40 - 6);
}

// A masked piece over an opaque one cannot go straight to the screen. Both are drawn into DC 77
// first, then copied out with SourceX equal to X, so that DC uses the screen's columns.
TEST_F(FlushTest, GdiStackedPiecesAreComposedFirst) {
    c.AddDirtyRect(0, 0, 10, 10, 1, 50, 0, 0, 10, 0, 0);  // opaque, covers the rectangle
    c.AddDirtyRect(2, 2, 4, 4, 1, 60, 61, 0, 4, 1, 0);    // transparent, masked
    c.MergeDirtyRects();
    c.FlushBlitOps();
    // Every dirty rectangle: below opaque copy then the masked one into the composition DC,
    // then one copy from it to the screen.
    ASSERT_GE(c.compositionList.count, 2);
    bool masked = false;
    for (int32_t i = 1; i <= c.compositionList.count; ++i) {
        EXPECT_EQ(c.compositionList.records[static_cast<size_t>(i)].DestDC, 77);
        masked |= c.compositionList.records[static_cast<size_t>(i)].MaskDC == 61;
    }
    EXPECT_TRUE(masked);
    for (int32_t i = 1; i <= c.currentBatch().count; ++i) {
        const BlitOp& op = c.currentBatch().records[static_cast<size_t>(i)];
        EXPECT_EQ(op.DestDC, 0);
        if (op.SourceDC == 77) {
            EXPECT_EQ(op.SourceX, op.X);
        }
    }
}

// The piece added later lies on top. Being opaque over the whole rectangle, it leaves one copy
// from source 60, and source 50 is not drawn.
TEST_F(FlushTest, GdiPieceBelowAnOpaqueCoverIsNeverDrawn) {
    c.AddDirtyRect(0, 0, 10, 10, 1, 50, 0, 0, 10, 0, 0);
    c.AddDirtyRect(0, 0, 10, 10, 0, 60, 0, 0, 10, 0, 0);
    c.MergeDirtyRects();
    c.FlushBlitOps();
    ASSERT_EQ(c.currentBatch().count, 1);
    EXPECT_EQ(c.currentBatch().records[1].SourceDC, 60);
}

// Under DirectDraw each dirty rectangle is one call: the background colour, then the pieces
// that lie in it, bottom first, the first copied without key when it is opaque and every other
// with its source's key.
TEST_F(FlushTest, DirectDrawComposesEachRectangleFromItsPiecesInOneCall) {
    struct Piece {
        int32_t x, y, w, h;
        int32_t markDirty;
        uint8_t transparent;
        int32_t surface;
    };
    // flags 0 is a copy without key; 1 is keyed with the source's key.
    struct Layer {
        int32_t surface, x, y, w, h, flags;
        bool operator==(const Layer&) const = default;
    };
    struct Case {
        const char* name;
        std::vector<Piece> pieces;
        std::vector<std::vector<Layer>> expected;  // per composed rectangle, in the dirty list's order
    };
    // Line origin (100, 300): line (x, y) of height h is the screen's (100 + x, 300 - y - h).
    const Case cases[] = {
        {"nothing covers it: the colour alone", {{20, 0, 4, 4, 1, 0, 0}}, {{}}},
        {"an opaque piece first, copied without key, then a keyed one",
         {{0, 0, 10, 10, 1, 0, 5}, {2, 2, 4, 4, 0, 1, 6}},
         {{{5, 100, 290, 10, 10, 0}, {6, 102, 294, 4, 4, 1}}}},
        {"a transparent first piece is keyed over the colour", {{0, 0, 10, 10, 1, 1, 5}}, {{{5, 100, 290, 10, 10, 1}}}},
        {"a partial opaque piece: the colour shows around it",
         {{0, 0, 10, 10, 1, 0, 0}, {2, 2, 4, 4, 0, 0, 5}},
         {{{5, 102, 294, 4, 4, 0}}}},
        {"an opaque piece over the whole rectangle hides those before it",
         {{0, 0, 10, 10, 1, 1, 5}, {0, 0, 10, 10, 0, 0, 6}, {2, 2, 4, 4, 0, 1, 7}},
         {{{6, 100, 290, 10, 10, 0}, {7, 102, 294, 4, 4, 1}}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        drawn.clear();
        // The fixture is set up once for the whole table, so each case starts the line again
        // itself.
        startLine(c);
        // batchMode 1 is what these expectations tie to DDCompose calls. The GDI tests above leave
        // it as SetUp made it.
        c.frame.batchMode = 1;
        c.frame.backgroundPixel = 0x123456;
        for (const Piece& p : k.pieces) {
            // The piece's height is passed as its source row base, and no source DC or mask is
            // given. The layer's source comes from the surface, where 0 means no layer.
            c.AddDirtyRect(p.x, p.y, p.w, p.h, p.markDirty, 0, 0, 0, p.h, p.transparent, p.surface);
        }
        c.MergeDirtyRects();
        c.FlushBlitOps();
        ASSERT_EQ(drawn.size(), k.expected.size());
        for (size_t i = 0; i < drawn.size(); ++i) {
            std::vector<Layer> layers;
            for (const LvComposeLayer& l : drawn[i].layers) {
                // source is cast so layers compare with the int32_t values of the table.
                layers.push_back({static_cast<int32_t>(l.source), l.x, l.y, l.width, l.height, l.flags});
            }
            EXPECT_EQ(layers, k.expected[i]);
            EXPECT_EQ(drawn[i].colour, 0x123456u);
        }
        EXPECT_TRUE(c.frameChanged);
    }
}

}  // namespace
