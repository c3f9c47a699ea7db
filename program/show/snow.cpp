/*
 * Draws falling snow in a band of a train's line. StartSnow reads the parameters, places the band,
 * keeps or makes a picture (a surface when BatchMode is set, otherwise a GDI draw buffer) and
 * starts the intensity. The picture is used as a ring of rows: AdvanceSnow moves the ring with
 * elapsed time and fades the intensity, PaintSnow writes the new rows with random white pixels and
 * queues the ring in two pieces, and after the snow ends each page redraws the band once from what
 * lies under it. EndSnow starts the fade, and FreeSnowPicture releases the picture.
 */
#include "program/show/snow.h"

#include <algorithm>
#include <cmath>

#include "platform/raster.h"
#include "program/core/binding/engine_binding.h"
#include "program/core/pictures/canvas_buffers.h"
#include "program/core/pictures/canvas_memdc.h"
#include "program/core/state/program_state.h"
#include "program/core/texts/error_log.h"
#include "program/core/windows/utilities.h"
#include "program/core/params/param_table.h"
#include "program/show_data/display_state.h"
#include "program/show_data/show_state.h"

namespace yov {

namespace {

int32_t Whole(float v) {
    // Non-finite values become 0, the rest are truncated toward zero and held to ±1e9 so the cast
    // cannot overflow; e.g. -2.7 gives -2.
    if (!std::isfinite(v)) return 0;
    return static_cast<int32_t>(std::clamp<double>(std::trunc(v), -1.0e9, 1.0e9));
}

// Script values that would divide by zero or never advance are taken as 1, once logged.
int32_t AtLeastOne(int32_t v, std::u16string_view name) {
    if (v >= 1) return v;
    WriteErrorLog(u"Snow: " + std::u16string(name) + u" below 1 taken as 1");
    return 1;
}

constexpr int32_t kSiteOldSurface = 19013;
constexpr int32_t kSiteSurface = 13016;
constexpr int32_t kSiteSurfaceFill = 16012;
constexpr int32_t kSiteRowFill = 16013;
constexpr int32_t kSiteBuffer = 32017;
constexpr int32_t kSiteBufferFill = 18023;
constexpr int32_t kSiteFlake = 31016;
constexpr plat::COLORREF kFlake = plat::RGB(255, 255, 255);

// SnowBufferData: the buffer's device context and where the picture lies in it.
constexpr size_t kDataDC = 0;
constexpr size_t kDataX = 1;
constexpr size_t kDataY = 2;

bool directDraw() { return programState().run.BatchMode != 0; }

bool hasPicture(const TrainRec& t) { return t.SnowSurface != 0 || t.SnowBuffer != 0; }

// No flakes: the colour key under DirectDraw, black in GDI drawing.
void clearPicture(const TrainRec& t) {
    // makePicture creates either a surface or a buffer, and the surface is checked first.
    if (t.SnowSurface != 0) {
        lv::FillSurface(static_cast<LvHandle>(t.SnowSurface), 0, 0, t.Width, t.SnowBufferHeight,
                        static_cast<uint32_t>(displayState().KeyPixel), 0, kSiteSurfaceFill);
    } else if (t.SnowBuffer != 0) {
        FillRectColor(plat::HDC::FromValue(t.SnowBufferData[kDataDC]), {}, t.SnowBufferData[kDataX],
                      t.SnowBufferData[kDataY], t.Width, t.SnowBufferHeight, plat::RGB(0, 0, 0), 0, kSiteBufferFill);
    }
}

// The old picture is always freed first; the height is recorded even when a width below 1 leaves
// no picture, in which case PaintSnow draws nothing.
void makePicture(TrainRec& t, int32_t h) {
    FreeSnowPicture(t);
    t.SnowBufferHeight = h;
    if (t.Width < 1) return;
    if (directDraw()) {
        const uint32_t key = static_cast<uint32_t>(displayState().KeyPixel);
        t.SnowSurface = static_cast<int32_t>(lv::CreateSurface(t.Width, h, key, kSiteSurface));
        return;
    }
    t.SnowBuffer = static_cast<int32_t>(AllocDrawBuffer(t.Width, h, 0, kSiteBuffer));
    if (t.SnowBuffer == 0) return;
    LvHandle dc = 0;
    int32_t x = 0;
    int32_t y = 0;
    lv::GetBufferData(static_cast<LvHandle>(t.SnowBuffer), &dc, nullptr, &x, &y, nullptr);
    // The buffer's device context and the picture's offset inside it are kept, so later fills draw
    // at that offset.
    t.SnowBufferData = {static_cast<int32_t>(dc), x, y, 0};
}

// The flakes of one new ring row: in each segment of "AX" pixels the whole part of
// segment x intensity, and one more with the chance of its fraction. Flakes past the
// line's width are left out: the buffer is a slice of a wider strip.
void fillRow(const TrainRec& t, plat::HDC dc, int32_t x0, int32_t y) {
    if (t.SnowLevel <= 0) return;
    const int32_t seg = std::max(t.SnowSegment, 1);
    // e.g. a 200-pixel segment at level 0.05 gives f = 10, ten flakes each; at 0.0125 it gives
    // 2.5, two flakes and a third about half the time.
    const float f = static_cast<float>(seg) * t.SnowLevel;
    const int32_t whole = static_cast<int32_t>(std::floor(f));
    const float fraction = f - static_cast<float>(whole);
    for (int32_t start = 0; start < t.Width; start += seg) {
        int32_t k = whole;
        if (programRandom().next01() <= fraction) ++k;
        for (int32_t i = 0; i < k; ++i) {
            const int32_t x = start + GetRandomIndex(seg, kSiteFlake);
            // The last segment may be partial: with width 450, the segment at 400 keeps only
            // offsets below 50.
            if (x < t.Width) plat::SetPixelV(dc, x0 + x, y, kFlake);
        }
    }
}

void writeRows(TrainRec& t, int32_t rows) {
    const int32_t h = t.SnowHeight;
    // The new rows are the ones just before the ring start: with h 100 and SnowRow 3, rows 97, 98
    // and 99 are written.
    int32_t r = (h - t.SnowRow) % h;
    // At most h rows are written, so a long step rewrites the ring once rather than going round it
    // again.
    for (int32_t n = 0; n < std::min(rows, h); ++n, r = (r + 1) % h) {
        if (directDraw()) {
            const LvHandle surface = static_cast<LvHandle>(t.SnowSurface);
            // The row is cleared to the colour key first; if no device context is given, the row
            // stays empty.
            lv::FillSurface(surface, 0, r, t.Width, 1, static_cast<uint32_t>(displayState().KeyPixel), 0, kSiteRowFill);
            const LvHandle dc = lv::GetDDC(surface);
            if (dc == 0) continue;
            fillRow(t, plat::HDC::FromValue(static_cast<int32_t>(dc)), 0, r);
            lv::ReleaseDDC(surface, dc);
        } else {
            const plat::HDC dc = plat::HDC::FromValue(t.SnowBufferData[kDataDC]);
            const int32_t x0 = t.SnowBufferData[kDataX];
            const int32_t y = t.SnowBufferData[kDataY] + r;
            plat::GdiFlush();
            plat::PatBlt(dc, x0, y, t.Width, 1, plat::BLACKNESS);
            fillRow(t, dc, x0, y);
        }
    }
}

}  // namespace

void StartSnow(TrainRec& train, std::u16string_view params) {
    const int32_t up = train.AboveBase;
    const int32_t down = train.BelowBase;
    ParamTable& table = paramTable();
    table.WithParams(params, [&] {
        // The base never lies below the train's lowest point; by default the band starts there and
        // reaches its top.
        int32_t base = std::max(Whole(table.GetParamNumber(u"B,BASE,BOTTOM", -down)), -down);
        int32_t h = Whole(table.GetParamNumber(u"H,HEIGHT,T,TOP", up - base));
        // For these two aliases the base is subtracted from the number: 20 with base -10 gives
        // height 30.
        if (table.AliasIndex == 3 || table.AliasIndex == 4) h -= base;
        // Nothing starts and no flag is set for an empty band.
        if (h <= 0) return;
        // e.g. up 30 and down 10 with base 5 and height 50: the height is cut to 40 and the base
        // moved to -10, so the band's top stays at up.
        h = std::min(h, up + down);
        if (base + h > up) base = up - h;
        train.SnowBase = base;
        // A picture tall enough is kept; a taller band, or none yet, gets a new one.
        if (h > train.SnowBufferHeight || !hasPicture(train)) makePicture(train, h);
        // A picture kept from an earlier snow starts empty too.
        clearPicture(train);
        train.SnowHeight = h;
        train.SnowRow = 0;
        // V is the number of step milliseconds per ring row, since AdvanceSnow divides the elapsed
        // time by it.
        train.SnowSpeed = AtLeastOne(Whole(table.GetParamNumber(u"V,SPEED", 60)), u"V");
        train.SnowTime = 0;
        train.SnowStopRows = 0;
        train.SnowSegment = AtLeastOne(Whole(table.GetParamNumber(u"AX", 200)), u"AX");
        // Percent to a fraction, held to 0.001..0.5: the default 5 gives 0.05.
        float i = table.GetParamNumber(u"I,INTENSITY", 5) / 100;
        i = std::isfinite(i) ? std::clamp(i, 0.001f, 0.5f) : 0.001f;
        float s = table.GetParamNumber(u"S,START,STARTTIME", 10);
        if (!std::isfinite(s) || s < 0) s = 0;
        train.SnowRate = 0;
        if (s == 0) {
            train.SnowLevel = i;
        } else {
            train.SnowLevel = 0;
            train.SnowTarget = i;
            // The level grows per millisecond: 0.05 over S 10 is 0.000005 per ms, full after 10000
            // ms.
            train.SnowRate = i / (s * 1000);
        }
        train.Flags |= train_flag::kFallingSnow;
    });
}

void EndSnow(TrainRec& train, std::u16string_view params) {
    if ((train.Flags & train_flag::kFallingSnow) == 0) return;
    ParamTable& table = paramTable();
    table.WithParams(params, [&] {
        const float t = table.GetParamNumber(u"T", 5);
        if (std::isfinite(t) && t > 0) {
            // The fade starts from the current level: 0.05 over T 5 is -0.00001 per ms.
            train.SnowRate = -train.SnowLevel / (t * 1000);
            train.SnowTarget = 0;
        } else {
            // The snow falls on at its intensity while the band turns over once, then it is off.
            train.SnowRate = 0;
            train.SnowTarget = 0;
            train.SnowStopRows = train.SnowHeight;
        }
    });
}

int32_t AdvanceSnow(TrainRec& train, int32_t stepMs) {
    // No band or no speed: the ring does not move.
    if (train.SnowHeight < 1 || train.SnowSpeed < 1) return 0;
    train.SnowTime += stepMs;
    if (train.SnowRate != 0) {
        train.SnowLevel += static_cast<float>(stepMs) * train.SnowRate;
        const bool reached =
            train.SnowRate > 0 ? train.SnowLevel >= train.SnowTarget : train.SnowLevel <= train.SnowTarget;
        if (reached) {
            train.SnowLevel = train.SnowTarget;
            train.SnowRate = 0;
            // At level 0 new rows are empty, so one more turn of the band carries the flakes
            // already drawn out before the flag drops.
            if (train.SnowTarget == 0) train.SnowStopRows = train.SnowHeight;
        }
    }
    // The time must exceed SnowSpeed: with speed 60, 60 ms moves nothing, while 130 ms moves 2
    // rows and keeps 10.
    if (train.SnowTime <= train.SnowSpeed) return 0;
    const int32_t rows = train.SnowTime / train.SnowSpeed;
    train.SnowRow = (train.SnowRow + rows) % train.SnowHeight;
    train.SnowTime %= train.SnowSpeed;
    // The stop count drops by one per advancing call, however many rows that call moved.
    if (train.SnowStopRows > 0 && --train.SnowStopRows == 0) train.Flags &= ~train_flag::kFallingSnow;
    return rows;
}

bool HasSnowToPaint(const TrainRec& train) {
    if ((train.Flags & train_flag::kFallingSnow) != 0) return true;
    // The page index is capped at 2, the last entry of BufferRedraw.
    const size_t page = std::min<size_t>(showState().PageIndex, 2);
    return (train.BufferRedraw[page] & kSnowBandRedraw) != 0;
}

void PaintSnow(TrainRec& train, int32_t stepMs, int32_t yOffset) {
    // Nothing is drawn without a picture or when the band is taller than the picture.
    if (!hasPicture(train) || train.SnowHeight < 1 || train.SnowHeight > train.SnowBufferHeight) return;
    ShowState& ss = showState();
    const int32_t lastPage = std::min<int32_t>(BookPages(ss), 2);
    const size_t page = std::min<size_t>(ss.PageIndex, 2);
    if ((train.Flags & train_flag::kFallingSnow) == 0) {
        // Off: the band is drawn again from what lies under it, once on each page that still
        // shows flakes.
        if ((train.BufferRedraw[page] & kSnowBandRedraw) == 0) return;
        train.BufferRedraw[page] &= ~kSnowBandRedraw;
        displayState().Frame.AddDirtyRect(0, yOffset + train.SnowBase, train.Width, train.SnowHeight, 1, 0, 0, 0, 0, 0,
                                          0, "Snow gone");
        return;
    }
    int32_t rows = 0;
    // In step mode the ring only moves when StepMoves is set.
    if (ss.StepMode == 0 || ss.StepMoves != 0) rows = AdvanceSnow(train, stepMs);
    if ((train.Flags & train_flag::kFallingSnow) == 0) {
        // It has stopped in this step: no page shows its flakes any more, this one first.
        for (int32_t b = 0; b <= lastPage; ++b) train.BufferRedraw[static_cast<size_t>(b)] |= kSnowBandRedraw;
        // The repeated call now takes the branch for stopped snow and clears this page's band at
        // once.
        return PaintSnow(train, stepMs, yOffset);
    }
    if (rows > 0) {
        writeRows(train, rows);
        for (int32_t b = 0; b <= lastPage; ++b)
            if (b != ss.PageIndex) train.BufferRedraw[static_cast<size_t>(b)] |= kSnowBandRedraw;
    }
    // The whole band is queued when rows were written or when this page has any redraw bit set,
    // not only the snow bit.
    const bool whole = rows > 0 || train.BufferRedraw[page] != 0;
    train.BufferRedraw[page] &= ~kSnowBandRedraw;

    const int32_t h = train.SnowHeight;
    const int32_t ring = train.SnowRow;
    const bool gdi = train.SnowSurface == 0;
    const int32_t dc = gdi ? train.SnowBufferData[kDataDC] : 0;
    const int32_t x0 = gdi ? train.SnowBufferData[kDataX] : 0;
    const int32_t y0 = gdi ? train.SnowBufferData[kDataY] : 0;
    // The piece's top edge shows its first ring row: source row = base - height.
    const int32_t bottomTop = train.SnowBase + h - ring;
    Compositor& c = displayState().Frame;
    // e.g. base -10, h 30 and ring 3: this piece covers rows -10..16 and the second covers 17..19.
    c.AddDirtyRect(0, yOffset + train.SnowBase, train.Width, h - ring, whole ? 1 : 0, dc, 1, x0,
                   y0 + bottomTop + yOffset, 1, train.SnowSurface, "Snow bottom");
    if (ring != 0) {
        c.AddDirtyRect(0, yOffset + bottomTop, train.Width, ring, whole ? 1 : 0, dc, 1, x0,
                       y0 + (h - ring) + train.SnowBase + h + yOffset, 1, train.SnowSurface, "Snow top");
    }
}

void FreeSnowPicture(TrainRec& train) {
    if (train.SnowSurface != 0) FreeSurface(static_cast<LvHandle>(train.SnowSurface), kSiteOldSurface);
    LvHandle buffer = static_cast<LvHandle>(train.SnowBuffer);
    FreeDrawBuffer(buffer);
    train.SnowSurface = 0;
    train.SnowBuffer = 0;
    train.SnowBufferData = {};
    // A zero height keeps PaintSnow from drawing until StartSnow makes a new picture.
    train.SnowBufferHeight = 0;
}

}  // namespace yov
