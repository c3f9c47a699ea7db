// The same-size rectangle calls on DCs: BitBlt, the masked copy, PatBlt and FillRect.
#include "platform/raster_objects.h"
#include "platform/raster_rop.h"

#include <algorithm>

namespace plat {

using namespace raster;

namespace raster {
// Builds the conversion rules from the destination DC's text and background colours and the source
// DC's background colour, keeping dcRules at its default. The brush is resolved against the
// destination surface only when the raster operation reads the pattern; otherwise c.pattern keeps
// its default value.
CopyContext MakeCopyContext(const DcSnapshot& d, const DcSnapshot& s, bool usesPattern) {
    CopyContext c;
    c.rules.dstText = d.text;
    c.rules.dstBk = d.bk;
    c.rules.srcBk = s.bk;
    if (usesPattern) {
        c.pattern = ResolveBrush(d.brush->desc, d.bitmap->surface, d.text, d.bk);
    }
    return c;
}
}  // namespace raster

// The source DC is looked up only when the plan reads the source, so for other operations src is
// ignored and no source surface is passed. The snapshots hold shared pointers to the objects, so
// the blit runs after the table lock is released.
bool BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, std::uint32_t rop) {
    const RopPlan plan = PlanRop(rop);
    DcSnapshot d, s;
    if (!SnapshotDcs(dst, d, src, s, plan.useS)) {
        return false;
    }
    const CopyContext c = MakeCopyContext(d, s, plan.useP);
    return BlitSurfaces(d.bitmap->surface, x, y, width, height, plan.useS ? &s.bitmap->surface : nullptr, srcX, srcY,
                        plan, c.pattern, c.rules);
}

// Tries one combined pass first. If a snapshot or that pass fails, it falls back to two copies.
// The first copy keeps only the destination bits where the mask is 0 (dst AND NOT mask). The
// second ORs the picture in.
bool MaskedPaint(HDC dst, int x, int y, int width, int height, HDC mask, HDC picture, int srcX, int srcY) {
    DcSnapshot d, m, p;
    if (SnapshotDcs(dst, d, mask, m, true) && SnapshotDc(picture, p)) {
        const CopyContext c = MakeCopyContext(d, m, false);
        if (MaskedPaintSurfaces(d.bitmap->surface, x, y, width, height, m.bitmap->surface, c.rules, p.bitmap->surface,
                                srcX, srcY)) {
            return true;
        }
    }
    // Both copies always run, and the result is true only if both succeed.
    const bool cleared = BitBlt(dst, x, y, width, height, mask, srcX, srcY, ROP_DST_AND_NOT_SRC);
    const bool painted = BitBlt(dst, x, y, width, height, picture, srcX, srcY, SRCPAINT);
    return cleared && painted;
}

bool PatBlt(HDC dc, int x, int y, int width, int height, std::uint32_t rop) {
    const RopPlan plan = PlanRop(rop);
    // There is no source DC here, so an operation that reads the source is refused instead of
    // reading one.
    if (plan.useS) {
        SetError(RASTER_ERROR_INVALID_PARAMETER);
        return false;
    }
    DcSnapshot d;
    if (!SnapshotDc(dc, d)) {
        return false;
    }
    const Pattern pattern = plan.useP ? ResolveBrush(d.brush->desc, d.bitmap->surface, d.text, d.bk) : Pattern{};
    return BlitSurfaces(d.bitmap->surface, x, y, width, height, nullptr, 0, 0, plan, pattern, ConvertRules{});
}

// Uses the given brush, not the one selected into the DC. A rectangle that is empty or inverted
// (right <= left or bottom <= top) succeeds and draws nothing. The sizes are taken in 64 bits
// because int subtraction could overflow: with left = -1 and right = INT_MAX, the width is 2^31.
bool FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    if (rect == nullptr) {
        SetError(RASTER_ERROR_INVALID_PARAMETER);
        return false;
    }
    DcSnapshot d;
    if (!SnapshotDc(dc, d)) {
        return false;
    }
    const auto b = LookupBrush(brush);
    if (!b) {
        return false;
    }
    const long long w = static_cast<long long>(rect->right) - rect->left;
    const long long h = static_cast<long long>(rect->bottom) - rect->top;
    if (w <= 0 || h <= 0) {
        return true;
    }
    const RopPlan plan = PlanRop(PATCOPY);
    const Pattern pattern = ResolveBrush(b->desc, d.bitmap->surface, d.text, d.bk);
    // Extents beyond int range are clipped by the bitmap anyway.
    const int wi = static_cast<int>(std::min<long long>(w, 1LL << 30));
    // Both sizes are capped at 2^30, so the casts to int cannot overflow.
    const int hi = static_cast<int>(std::min<long long>(h, 1LL << 30));
    return BlitSurfaces(d.bitmap->surface, rect->left, rect->top, wi, hi, nullptr, 0, 0, plan, pattern, ConvertRules{});
}

// Always returns true with nothing to do, because the drawing calls in this file write their
// pixels before they return.
bool GdiFlush() { return true; }

}  // namespace plat
