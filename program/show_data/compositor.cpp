/*
 * Collects the pieces announced for one scene line as paint operations and, for those marked
 * dirty, as dirty rectangles clipped to the line's box; merges those rectangles into disjoint
 * bands; then draws each rectangle from only the pieces visible in it. The calls go in order:
 * SetScreenRect, any number of AddDirtyRect, MergeDirtyRects, FlushBlitOps. Dirty rectangles live
 * in rects_ as an index-linked list headed by slot 0, and paint operations in paintOps_ from index
 * 1. Under DirectDraw each rectangle becomes one composition call; under GDI it becomes blit
 * records in the composition list and the current batch list.
 */
#include "program/show_data/compositor.h"

#include <algorithm>

#include "platform/perf_counter.h"
#include "program/core/binding/engine_binding.h"
#include "program/core/texts/program_error.h"

namespace yov {

namespace {

// Coordinate sums overflow into an error of the show, which the frame step's handler reports.
int32_t add(int32_t a, int32_t b) {
    int32_t r = 0;
    if (__builtin_add_overflow(a, b, &r)) throw ProgramError(error_number::kOverflow, u"Overflow");
    return r;
}
// Like add, it turns a wrapped difference into the show's overflow error, for example when the
// source column is shifted by a negative x.
int32_t sub(int32_t a, int32_t b) {
    int32_t r = 0;
    if (__builtin_sub_overflow(a, b, &r)) throw ProgramError(error_number::kOverflow, u"Overflow");
    return r;
}

// Half-open test: rectangles that only share an edge do not overlap, so a.Right 10 against left 10
// gives false.
bool overlaps(const DirtyRect& a, int32_t left, int32_t bottom, int32_t right, int32_t top) {
    return left < a.Right && right > a.Left && bottom < a.Top && top > a.Bottom;
}

// A zero or negative side gives 0, so a rectangle inside out never turns into a huge unsigned
// area.
uint64_t area(int32_t width, int32_t height) {
    return width > 0 && height > 0 ? static_cast<uint64_t>(width) * static_cast<uint64_t>(height) : 0;
}

// The part of op inside r; callers pass only ops that overlap r, so the result is never empty.
DirtyRect clipped(const PaintOp& op, const DirtyRect& r) {
    return DirtyRect{std::max(op.Left, r.Left), std::max(op.Bottom, r.Bottom), std::min(op.Right, r.Right),
                     std::min(op.Top, r.Top), 0};
}

}  // namespace

// Entry 0 is the unused record, so capacity() reports cap; a list made with cap 0 still accepts
// records, since AddBlitOp grows it on the first one.
void BlitList::make(int32_t cap) {
    records.assign(static_cast<size_t>(cap) + 1, BlitOp{});
    count = 0;
    made = true;
}

// Memory is released and the list is marked unmade, so AddBlitOp then throws instead of writing.
void BlitList::erase() {
    records.clear();
    records.shrink_to_fit();
    count = 0;
    made = false;
}

Compositor::Compositor() = default;

// Twenty-one default slots: slot 0 is the head with Next 0, so the dirty list starts empty and the
// free list is dropped.
void Compositor::ClearBlitLists() {
    rectCapacity_ = kRectGrowth;
    rects_.assign(static_cast<size_t>(rectCapacity_) + 1, DirtyRect{});
    rectUsed_ = 0;
    freeHead_ = 0;
}

// Only the composition list is erased here; the two batch lists keep their records.
void Compositor::EraseLists() {
    rects_.clear();
    rects_.shrink_to_fit();
    rectUsed_ = rectCapacity_ = freeHead_ = 0;
    paintOps_.clear();
    paintOps_.shrink_to_fit();
    paintOpCount_ = 0;
    compositionList.erase();
}

void Compositor::MakeBlitLists(bool directDraw) {
    compositionList.make(kBlitGrowth);
    batchLists[0].make(kBlitGrowth);
    batchLists[1].make(directDraw ? 0 : kBlitGrowth);
    // Each new display starts its step on batch list 0.
    batchIndex = 0;
}

// The clip box has its left edge at 0; the counts are reset without freeing, so a line reuses the
// memory of the one before. An array erased by EraseLists is made anew before the head is touched.
void Compositor::SetScreenRect(int32_t originX, int32_t originY, int32_t width, int32_t height, int32_t depth) {
    originX_ = originX;
    originY_ = originY;
    rightBound_ = width;
    lowBound_ = -depth;
    highBound_ = height;
    paintOpCount_ = 0;
    rectUsed_ = 0;
    freeHead_ = 0;
    if (rects_.empty()) ClearBlitLists();
    rects_[0].Next = 0;
}

void Compositor::AddDirtyRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t markDirty, int32_t sourceDc,
                              int32_t maskDc, int32_t sourceX, int32_t sourceYBase, uint8_t transparent,
                              int32_t sourceSurface, const char* /*label*/) {
    // Empty pieces add neither a rectangle nor a paint operation.
    if (width <= 0 || height <= 0) return;
    int32_t right = add(x, width);
    int32_t top = add(y, height);
    // A piece wholly outside the box is dropped; the sums above can throw before this test for
    // coordinates near the int32 limits.
    if (right <= 0 || x >= rightBound_ || top <= lowBound_ || y >= highBound_) return;
    // Only a left cut moves the source column, for example x -5 with sourceX 0 becomes x 0 and
    // sourceX 5; a bottom cut needs no shift, as the source row is derived from SourceYBase minus
    // the line height.
    if (x < 0) {
        sourceX = sub(sourceX, x);
        x = 0;
    }
    right = std::min(right, rightBound_);
    y = std::max(y, lowBound_);
    top = std::min(top, highBound_);
    if (markDirty != 0) {
        if (rects_.empty()) ClearBlitLists();
        // Inserted right after the head, so the dirty list holds the newest rectangle first.
        const int32_t slot = AllocRectSlot(0);
        DirtyRect& r = rects_[static_cast<size_t>(slot)];
        r.Left = x;
        r.Bottom = y;
        r.Right = right;
        r.Top = top;
    }
    // A piece without a DC and a surface only marks its area dirty and is never drawn.
    if (sourceSurface == 0 && sourceDc == 0) return;
    ++paintOpCount_;
    // Indices start at 1: the first growth adds one extra entry for slot 0, giving 21 entries for
    // indices 1..20, and the next growth happens at count 21.
    if (paintOpCount_ >= static_cast<int32_t>(paintOps_.size())) {
        paintOps_.resize(paintOps_.size() + kPaintOpGrowth + (paintOps_.empty() ? 1 : 0));
    }
    paintOps_[static_cast<size_t>(paintOpCount_)] =
        PaintOp{x, y, right, top, sourceDc, maskDc, sourceSurface, sourceX, sourceYBase, transparent};
}

// Takes the head of the free list, or else the next unused slot, growing the array by 20; the new
// slot is linked right after `after` and only its Next is set, so the caller must fill its edges.
int32_t Compositor::AllocRectSlot(int32_t after) {
    int32_t slot = 0;
    if (freeHead_ != 0) {
        slot = freeHead_;
        freeHead_ = rects_[static_cast<size_t>(slot)].Next;
    } else {
        ++rectUsed_;
        if (rectUsed_ > rectCapacity_) {
            rectCapacity_ += kRectGrowth;
            rects_.resize(static_cast<size_t>(rectCapacity_) + 1);
        }
        slot = rectUsed_;
    }
    rects_[static_cast<size_t>(slot)].Next = rects_[static_cast<size_t>(after)].Next;
    rects_[static_cast<size_t>(after)].Next = slot;
    return slot;
}

namespace {

// Union-find lookup with path halving: each visited entry is pointed at its grandparent, which
// keeps later lookups short.
int32_t groupOf(std::vector<int32_t>& parent, int32_t i) {
    while (parent[static_cast<size_t>(i)] != i) {
        parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
        i = parent[static_cast<size_t>(i)];
    }
    return i;
}

}  // namespace

void Compositor::MergeDirtyRects() {
    if (rects_.empty() || rects_[0].Next == 0) return;
    // Rectangles that overlap one another or meet side by side (directly or through others)
    // form a group; a rectangle that meets none stays as it is. A group is cut at every bottom
    // and top of its rectangles, and each band between two such rows holds the runs of the
    // group's rectangles that span it, joined where they overlap or meet: pairwise disjoint,
    // the same area. A moving vehicle's rectangle and the strip it uncovered beside it become
    // one: each rectangle is a composition and a put of its own.
    // A walk that split each overlapping pair into their intersection and the strips around
    // it cost the square of the rectangles and cut a line with many trains into a thousand
    // pieces, each drawn apart.
    mergeIn_.clear();
    for (int32_t s = rects_[0].Next; s != 0; s = rects_[static_cast<size_t>(s)].Next) {
        mergeIn_.push_back(rects_[static_cast<size_t>(s)]);
    }
    const int32_t n = static_cast<int32_t>(mergeIn_.size());
    // A single rectangle is already disjoint.
    if (n == 1) return;
    mergeGroup_.resize(static_cast<size_t>(n));
    mergeOrder_.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) mergeGroup_[static_cast<size_t>(i)] = mergeOrder_[static_cast<size_t>(i)] = i;
    // By left edge, each against those begun before it that still reach past it.
    std::sort(mergeOrder_.begin(), mergeOrder_.end(), [this](int32_t x, int32_t y) {
        return mergeIn_[static_cast<size_t>(x)].Left < mergeIn_[static_cast<size_t>(y)].Left;
    });
    bool anyJoined = false;
    for (int32_t k = 0; k < n; ++k) {
        const DirtyRect& a = mergeIn_[static_cast<size_t>(mergeOrder_[static_cast<size_t>(k)])];
        for (int32_t j = k + 1; j < n; ++j) {
            const DirtyRect& b = mergeIn_[static_cast<size_t>(mergeOrder_[static_cast<size_t>(j)])];
            // Sorted by left edge, no later rectangle can reach a once one begins to its right;
            // b.Left equal to a.Right still passes, so rectangles that meet side by side are
            // joined.
            if (b.Left > a.Right) break;
            // Rows must overlap strictly: rectangles that only meet top to bottom stay in separate
            // groups.
            if (b.Bottom >= a.Top || a.Bottom >= b.Top) continue;
            const int32_t ga = groupOf(mergeGroup_, mergeOrder_[static_cast<size_t>(k)]);
            const int32_t gb = groupOf(mergeGroup_, mergeOrder_[static_cast<size_t>(j)]);
            // The lower root always wins, so each group's root is its lowest index, its first
            // rectangle in list order, which the loop at 462 relies on.
            if (ga != gb) mergeGroup_[static_cast<size_t>(std::max(ga, gb))] = std::min(ga, gb);
            anyJoined = true;
        }
    }
    // With no pair joined, the list is left exactly as announced.
    if (!anyJoined) return;
    // Flattened so that every entry names its root directly and the tests at 463 and 467 are plain
    // comparisons.
    for (int32_t i = 0; i < n; ++i) mergeGroup_[static_cast<size_t>(i)] = groupOf(mergeGroup_, i);

    // The list is rebuilt from slot 1 with the free list discarded; emit appends after tail, so
    // the output keeps group order and AllocRectSlot grows the array if the bands outnumber the
    // inputs.
    rectUsed_ = 0;
    freeHead_ = 0;
    rects_[0].Next = 0;
    int32_t tail = 0;
    auto emit = [&](int32_t left, int32_t bottom, int32_t right, int32_t top) {
        tail = AllocRectSlot(tail);
        DirtyRect& out = rects_[static_cast<size_t>(tail)];
        out.Left = left;
        out.Bottom = bottom;
        out.Right = right;
        out.Top = top;
    };
    // Each group at the place of its first rectangle in the list, the list's order kept.
    for (int32_t g = 0; g < n; ++g) {
        if (mergeGroup_[static_cast<size_t>(g)] != g) continue;
        mergeMembers_.clear();
        mergeRows_.clear();
        for (int32_t i = g; i < n; ++i) {
            if (mergeGroup_[static_cast<size_t>(i)] != g) continue;
            const DirtyRect& r = mergeIn_[static_cast<size_t>(i)];
            mergeMembers_.push_back(r);
            mergeRows_.push_back(r.Bottom);
            mergeRows_.push_back(r.Top);
        }
        if (mergeMembers_.size() == 1) {
            const DirtyRect& r = mergeMembers_.front();
            emit(r.Left, r.Bottom, r.Right, r.Top);
            continue;
        }
        std::sort(mergeRows_.begin(), mergeRows_.end());
        mergeRows_.erase(std::unique(mergeRows_.begin(), mergeRows_.end()), mergeRows_.end());
        // Lowest bottom first, so that each band looks only at the rectangles begun below it.
        std::sort(mergeMembers_.begin(), mergeMembers_.end(),
                  [](const DirtyRect& x, const DirtyRect& y) { return x.Bottom < y.Bottom; });
        size_t begun = 0;
        // Every bottom and top is a row, so each member either spans a band wholly or misses it.
        // For example, [0,10)x[0,10) and [5,15)x[5,20) give rows 0, 5, 10, 20 and bands
        // [0,10)x[0,5), [0,15)x[5,10) and [5,15)x[10,20): areas 50, 75 and 100, the same 225 as
        // 100 + 150 - 25.
        for (size_t k = 0; k + 1 < mergeRows_.size(); ++k) {
            const int32_t bottom = mergeRows_[k];
            const int32_t top = mergeRows_[k + 1];
            while (begun < mergeMembers_.size() && mergeMembers_[begun].Bottom <= bottom) ++begun;
            mergeRuns_.clear();
            for (size_t i = 0; i < begun; ++i) {
                const DirtyRect& r = mergeMembers_[i];
                // A member begun below the band still counts only if it reaches the band's top.
                if (r.Top >= top) mergeRuns_.push_back({r.Left, r.Right});
            }
            std::sort(mergeRuns_.begin(), mergeRuns_.end());
            for (size_t i = 0; i < mergeRuns_.size();) {
                const int32_t left = mergeRuns_[i].first;
                int32_t right = mergeRuns_[i].second;
                // A run that starts where the previous one ends is joined too, so no band is split
                // at a shared edge.
                for (++i; i < mergeRuns_.size() && mergeRuns_[i].first <= right; ++i) {
                    right = std::max(right, mergeRuns_[i].second);
                }
                emit(left, bottom, right, top);
            }
        }
    }
}

void Compositor::AddBlitOp(BlitList& list, int32_t destDc, int32_t backDc, int32_t x, int32_t y, int32_t width,
                           int32_t height, int32_t sourceDc, int32_t maskDc, int32_t sourceX, int32_t sourceY,
                           int32_t /*tag*/) {
    // An unmade list is reported as the show's subscript error.
    if (!list.made) throw ProgramError(error_number::kSubscript, u"Subscript out of range");
    // Only the last record is widened: with X 10, Width 5 and SourceX 0, a record at x 15 with
    // sourceX 5 makes it Width 10. For fills (sourceDc 0) the source columns are not checked.
    if (list.count > 0) {
        BlitOp& last = list.records[static_cast<size_t>(list.count)];
        if (last.SourceDC == sourceDc && last.Y == y && last.Height == height && last.DestDC == destDc &&
            last.MaskDC == maskDc) {
            if (add(last.X, last.Width) == x && (sourceDc == 0 || add(last.SourceX, last.Width) == sourceX)) {
                last.Width = add(last.Width, width);
                return;
            }
            if (add(x, width) == last.X && (sourceDc == 0 || add(sourceX, width) == last.SourceX)) {
                last.X = x;
                last.SourceX = sourceX;
                last.Width = add(last.Width, width);
                return;
            }
        }
    }
    ++list.count;
    // Grows by 100 records whenever count passes the capacity.
    if (list.count > list.capacity()) list.records.resize(list.records.size() + kBlitGrowth);
    list.records[static_cast<size_t>(list.count)] =
        BlitOp{destDc, backDc, x, y, width, height, sourceDc, maskDc, sourceX, sourceY};
}

void Compositor::FlushBlitOps() {
    // Sized so that collect can write one index per paint operation of the line.
    if (static_cast<int32_t>(scratch_.size()) < paintOpCount_) scratch_.resize(paintOps_.size());
    if (rects_.empty()) return;
    for (int32_t slot = rects_[0].Next; slot != 0; slot = rects_[static_cast<size_t>(slot)].Next) {
        const DirtyRect r = rects_[static_cast<size_t>(slot)];
        ++tally.rects;
        tally.dirtyPixels += area(r.Right - r.Left, r.Top - r.Bottom);
        // A nonzero batch mode draws straight onto the DirectDraw surface; otherwise records are
        // queued for the GDI batch.
        if (frame.batchMode != 0) {
            flushDirectDraw(r);
        } else {
            flushGdi(r);
        }
        frameChanged = true;
        ++drawnCount;
    }
}

namespace {

// The indices of the operations visible in r, bottom first: an opaque operation that covers
// r whole hides everything announced before it.
int32_t collect(const std::vector<PaintOp>& ops, int32_t count, const DirtyRect& r, std::vector<int32_t>& out) {
    int32_t n = 0;
    for (int32_t i = 1; i <= count; ++i) {
        const PaintOp& op = ops[static_cast<size_t>(i)];
        if (!overlaps(r, op.Left, op.Bottom, op.Right, op.Top)) continue;
        // An opaque operation covering r restarts the count, so it becomes the first index and
        // everything announced earlier is dropped.
        if (op.Transparent == 0 && op.Left <= r.Left && op.Right >= r.Right && op.Bottom <= r.Bottom &&
            op.Top >= r.Top) {
            n = 0;
        }
        out[static_cast<size_t>(n++)] = i;
    }
    return n;
}

}  // namespace

Compositor::ScreenRect Compositor::onScreen(const DirtyRect& r) const {
    // The y axis flips: with OriginY 400 and Top 30 the top-left screen row is 370.
    return {add(originX_, r.Left), sub(originY_, r.Top), sub(r.Right, r.Left), sub(r.Top, r.Bottom)};
}

void Compositor::flushDirectDraw(const DirtyRect& r) {
    const auto [rx, ry, rw, rh] = onScreen(r);
    const int32_t n = collect(paintOps_, paintOpCount_, r, scratch_);
    // The rectangle in the background colour, the first piece copied without key when it is
    // opaque (it hides what lies below it) and every other piece with its source's key: one
    // call that writes each pixel once, the topmost piece that shows there, instead of a fill
    // and a copy for each piece.
    layers_.resize(static_cast<size_t>(std::max(n, 1)));
    for (int32_t k = 0; k < n; ++k) {
        const PaintOp& op = paintOps_[static_cast<size_t>(scratch_[static_cast<size_t>(k)])];
        const DirtyRect c = clipped(op, r);
        // Only the first layer may go without a key, and only when its piece is opaque.
        const bool keyed = k > 0 || op.Transparent != 0;
        layers_[static_cast<size_t>(k)] = LvComposeLayer{static_cast<LvHandle>(op.SourceSurface),
                                                         add(originX_, c.Left),
                                                         sub(originY_, c.Top),
                                                         c.Right - c.Left,
                                                         c.Top - c.Bottom,
                                                         add(op.SourceX, c.Left - op.Left),
                                                         sub(op.SourceYBase, c.Top),
                                                         keyed ? 1 : 0};
    }
    // The CPU clock is read only when timing is on.
    const uint64_t begin = tally.timed ? plat::ThreadCpuNanos() : 0;
    lv::DDCompose(0, rx, ry, rw, rh, frame.backgroundPixel, layers_.data(), n, 11001);
    if (tally.timed) tally.composeNs += plat::ThreadCpuNanos() - begin;
    tally.composedPixels += area(rw, rh);
    ++tally.calls;
}

// Fills the parts of r outside c: strips above and below c across r's whole width, then the
// columns left and right of c within c's rows, tagged firstTag to firstTag + 3. The tally counts
// the whole area around as one call.
void Compositor::fillAround(BlitList& list, int32_t destDc, const DirtyRect& r, const DirtyRect& c, int32_t firstTag) {
    const uint64_t around = area(r.Right - r.Left, r.Top - r.Bottom) - area(c.Right - c.Left, c.Top - c.Bottom);
    if (around > 0) {
        tally.fillPixels += around;
        ++tally.calls;
    }
    const int32_t rx = originX_ + r.Left;
    const int32_t rw = r.Right - r.Left;
    const int32_t cy = originY_ - c.Top;
    const int32_t ch = c.Top - c.Bottom;
    if (c.Top < r.Top) AddBlitOp(list, destDc, 0, rx, originY_ - r.Top, rw, r.Top - c.Top, 0, 0, 0, 0, firstTag);
    if (c.Bottom > r.Bottom) {
        AddBlitOp(list, destDc, 0, rx, originY_ - c.Bottom, rw, c.Bottom - r.Bottom, 0, 0, 0, 0, firstTag + 1);
    }
    if (c.Left > r.Left) AddBlitOp(list, destDc, 0, rx, cy, c.Left - r.Left, ch, 0, 0, 0, 0, firstTag + 2);
    if (c.Right < r.Right) {
        AddBlitOp(list, destDc, 0, originX_ + c.Right, cy, r.Right - c.Right, ch, 0, 0, 0, 0, firstTag + 3);
    }
}

// p holds the state of the pass: 0 while nothing is drawn, a paint-op index while one opaque
// bottom piece is held back, -1 once the composition DC is in use. The held piece is drawn only
// when a second piece follows it.
void Compositor::flushGdi(const DirtyRect& r) {
    // Named whole for the lambda below: clang before 16 cannot capture a structured binding.
    const ScreenRect screen = onScreen(r);
    const auto [rx, ry, rw, rh] = screen;
    const int32_t dc = frame.compositionDc;
    const int32_t n = collect(paintOps_, paintOpCount_, r, scratch_);
    auto copy = [&](BlitList& list, int32_t destDc, const PaintOp& op, int32_t maskDc, int32_t tag) {
        const DirtyRect c = clipped(op, r);
        AddBlitOp(list, destDc, 0, add(originX_, c.Left), sub(originY_, c.Top), c.Right - c.Left, c.Top - c.Bottom,
                  op.SourceDC, maskDc, add(op.SourceX, c.Left - op.Left), sub(op.SourceYBase, c.Top), tag);
        tallyCopy(op, area(c.Right - c.Left, c.Top - c.Bottom), maskDc != 0);
    };
    auto fillAll = [&](BlitList& list, int32_t destDc, int32_t tag) {
        AddBlitOp(list, destDc, 0, screen.x, screen.y, screen.width, screen.height, 0, 0, 0, 0, tag);
        tally.fillPixels += area(screen.width, screen.height);
        ++tally.calls;
    };
    int32_t p = 0;
    for (int32_t k = 0; k < n; ++k) {
        const int32_t index = scratch_[static_cast<size_t>(k)];
        const PaintOp& op = paintOps_[static_cast<size_t>(index)];
        if (p == 0) {
            // A first piece that is opaque is held, as it may turn out to be the only one.
            if (op.Transparent == 0) {
                p = index;
                continue;
            }
            // A transparent first piece needs the background below it, so the whole rectangle is
            // filled first.
            fillAll(compositionList, dc, 1);
            p = -1;
        } else if (p > 0) {
            const PaintOp& below = paintOps_[static_cast<size_t>(p)];
            // A second piece arrives: the held opaque one goes into the composition DC without a
            // mask, with the background around it.
            fillAround(compositionList, dc, r, clipped(below, r), 1);
            copy(compositionList, dc, below, 0, 5);
            p = -1;
        }
        copy(compositionList, dc, op, op.MaskDC, 6);
    }
    // The screen step: an empty rectangle is filled directly, a lone opaque piece is copied to the
    // screen with the fill around it, and skipping the composition DC saves one copy.
    BlitList& batch = currentBatch();
    if (p == 0) {
        fillAll(batch, 0, 7);
    } else if (p > 0) {
        const PaintOp& only = paintOps_[static_cast<size_t>(p)];
        fillAround(batch, 0, r, clipped(only, r), 8);
        copy(batch, 0, only, 0, 12);
    } else {
        // The rectangle composed in the composition DC goes to the screen: one more copy.
        AddBlitOp(batch, 0, 0, rx, ry, rw, rh, dc, 0, rx, ry, 13);
        tally.opaqueCopies += area(rw, rh);
        ++tally.calls;
    }
}

void Compositor::tallyCopy(const PaintOp& op, uint64_t pixels, bool keyed) {
    (op.Transparent != 0 ? tally.clearCopies : tally.opaqueCopies) += pixels;
    if (keyed) tally.keyedPixels += pixels;
    ++tally.calls;
}

std::vector<DirtyRect> Compositor::dirtyRects() const {
    std::vector<DirtyRect> out;
    if (rects_.empty()) return out;
    // A well-formed list has at most one entry per slot.
    const size_t limit = rects_.size();
    // Capping at the number of slots ends the walk even if the links ran in a circle.
    for (int32_t s = rects_[0].Next; s != 0 && out.size() < limit; s = rects_[static_cast<size_t>(s)].Next) {
        out.push_back(rects_[static_cast<size_t>(s)]);
    }
    return out;
}

}  // namespace yov
