/*
 * Lying snow grows or melts on a train's temporary-background pieces. GrowSnow reads the start and
 * target heights and the time from its parameters, makes one copy per piece covering the whole
 * vehicle height (a surface in batch mode, else a draw buffer), empties each copy and fills it
 * with the piece's rows below the start. After that, PaintEffectLayer runs each step: it advances
 * the level by the step time, copies newly covered rows of the piece into the copies or empties
 * melted ones, blends the partly covered top row, and marks the pages and the frame for repaint.
 * Heights count up from the vehicle zone's bottom, while buffer rows count down from the top, so
 * height h is row VehicleHeight - 1 - h.
 */
#include "program/show/lying_snow.h"

#include <algorithm>
#include <cmath>

#include "platform/raster.h"
#include "program/core/binding/engine_binding.h"
#include "program/core/pictures/canvas_buffers.h"
#include "program/core/pictures/canvas_copy.h"
#include "program/core/state/program_state.h"
#include "program/core/params/param_table.h"
#include "program/show_data/display_state.h"
#include "program/show_data/show_state.h"
#include "program/show/snow.h"
#include "program/trains/line_area.h"

namespace yov {

namespace {

constexpr int32_t kSiteCopySurface = 13021;
constexpr int32_t kSiteCopyBuffer = 32018;
constexpr int32_t kSiteFirstCopy = 12071;
constexpr int32_t kSiteGrowRows = 12072;
constexpr int32_t kCopyBufferIds = 3000000;
constexpr int32_t kMaskedPaint = 2;
constexpr int32_t kBlackPictureAndMask = 13;
// Level changes smaller than this, in rows, are not drawn until they add up.
constexpr float kMinChange = 0.1f;
// A partly covered row whose fraction, out of 255, is above this is drawn as a full row instead of
// being blended.
constexpr int32_t kEdgeOpaque = 250;

namespace pv = piece_value;

bool directDraw() { return programState().run.BatchMode != 0; }

// Pieces are numbered from 1 and slot 0 is unused, so the count is limited to size - 1. An empty
// vector gives -1, and every loop over the pieces then runs no times.
int32_t pieceCount(const TrainRec& t) {
    return std::min<int32_t>(t.TgPieceCount, static_cast<int32_t>(t.TgPieces.size()) - 1);
}

// The heights a temporary-background piece covers: [bottom, top).
int32_t pieceTop(const TrainRec& t, const LayerPiece& p) { return t.VehicleHeight - p.Values[pv::kTop]; }
int32_t pieceBottom(const TrainRec& t, const LayerPiece& p) { return pieceTop(t, p) - p.Values[pv::kHeight]; }

// A NaN or infinite level gives 0. Any other level is floored and held within [0, VehicleHeight],
// so 7.9 gives 7 and -3 gives 0.
int32_t heightClamp(const TrainRec& t, float v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int32_t>(std::clamp<double>(std::floor(v), 0.0, t.VehicleHeight));
}

// Copies are numbered like the pieces. Each keeps its piece's columns but spans the full vehicle
// height with top 0, so a height maps to the same row in every copy.
void makeCopies(TrainRec& t) {
    const int32_t n = pieceCount(t);
    t.GrowPieces.assign(static_cast<size_t>(n) + 1, LayerPiece{});
    for (int32_t j = 1; j <= n; ++j) {
        const LayerPiece& piece = t.TgPieces[static_cast<size_t>(j)];
        LayerPiece& copy = t.GrowPieces[static_cast<size_t>(j)];
        copy.Left = piece.Left;
        copy.Right = piece.Right;
        copy.Values[pv::kTop] = 0;
        copy.Values[pv::kHeight] = t.VehicleHeight;
        const int32_t w = piece.Right - piece.Left;
        // A piece with no width, or a train with no height, keeps a copy without a surface or DC.
        // copyReady is then false and later steps skip it.
        if (w < 1 || t.VehicleHeight < 1) continue;
        if (directDraw()) {
            const uint32_t key = static_cast<uint32_t>(displayState().KeyPixel);
            copy.Surface = static_cast<int32_t>(lv::CreateSurface(w, t.VehicleHeight, key, kSiteCopySurface));
            continue;
        }
        // Each copy's buffer id is unique per train and piece: train index 4, piece 2 gives
        // 3004002.
        const LvHandle buffer =
            AllocDrawBuffer(w, t.VehicleHeight, kCopyBufferIds + 1000 * t.Index + j, kSiteCopyBuffer);
        copy.Buffer = static_cast<int32_t>(buffer);
        // A failed allocation leaves the DC at 0, so the copy counts as not ready.
        if (buffer == 0) continue;
        LvHandle dc = 0;
        LvHandle mask = 0;
        lv::GetBufferData(buffer, &dc, &mask, &copy.Values[pv::kBufferX], &copy.Values[pv::kBufferY], nullptr);
        copy.Values[pv::kBufferDC] = static_cast<int32_t>(dc);
        copy.Values[pv::kBufferMaskDC] = static_cast<int32_t>(mask);
    }
    t.GrowPieceCount = n;
}

bool copyReady(const LayerPiece& copy) { return copy.Surface != 0 || copy.Values[pv::kBufferDC] != 0; }

// Where row `row` of the copy lies: its DC (a surface lends its own) and offset.
struct CopyPlace {
    int32_t dc = 0;
    int32_t mask = 0;
    int32_t x = 0;
    int32_t y = 0;
    LvHandle surface = 0;
};

CopyPlace placeOf(const LayerPiece& copy) {
    // A surface copy has no DC or offset of its own here. CopyRectEx receives the surface, and
    // blendPieceRow borrows a DC from it.
    if (copy.Surface != 0) return {0, 0, 0, 0, static_cast<LvHandle>(copy.Surface)};
    return {copy.Values[pv::kBufferDC], copy.Values[pv::kBufferMaskDC], copy.Values[pv::kBufferX],
            copy.Values[pv::kBufferY], 0};
}

// The piece's own rows between heights from and to, over what the copy holds there.
void copyPieceRows(const TrainRec& t, const LayerPiece& piece, const LayerPiece& copy, int32_t from, int32_t to,
                   int32_t site) {
    // Example: with VehicleHeight 50 and a piece with kTop 10 and kHeight 20, the piece covers
    // heights [20, 40). A call with from 0 and to 30 copies heights 20 to 29. They go to copy row
    // 20 and come from piece buffer row 50 - 30 - 10 = 10, ten rows in all.
    const int32_t lo = std::max({from, pieceBottom(t, piece), 0});
    const int32_t hi = std::min({to, pieceTop(t, piece), t.VehicleHeight});
    const int32_t w = piece.Right - piece.Left;
    if (lo >= hi || w < 1 || piece.Values[pv::kBufferDC] == 0) return;
    const CopyPlace c = placeOf(copy);
    const int32_t sourceRow = t.VehicleHeight - hi - piece.Values[pv::kTop];
    // The copy's mask takes the piece's: the snow shows where the piece does.
    CopyRectEx(c.dc, c.mask, c.x, c.y + t.VehicleHeight - hi, w, hi - lo, piece.Values[pv::kBufferDC],
               piece.Values[pv::kBufferMaskDC], piece.Values[pv::kBufferX], piece.Values[pv::kBufferY] + sourceRow,
               kMaskedPaint, 1, c.surface, 0, site);
}

// Rounded linear mix: with under 0, over 200 and weight 153, the result is (200 * 153 + 127) / 255
// = 120.
uint8_t mix(uint8_t under, uint8_t over, int32_t weight) {
    return static_cast<uint8_t>(under + ((static_cast<int32_t>(over) - under) * weight + 127) / 255);
}

// The piece's row at `height` laid by weight/255 over what the frame shows under the copy,
// where the piece is opaque; the copy shows those pixels. Under it lies the piece itself
// while the line shows its temporary background there, else the scene's picture.
void blendPieceRow(const TrainRec& t, const LayerPiece& piece, const LayerPiece& copy, int32_t height, int32_t weight) {
    // Only a height inside both the piece and the vehicle zone has a row to blend. The scene DC is
    // needed because it supplies the pixels underneath.
    if (height < pieceBottom(t, piece) || height >= pieceTop(t, piece) || height < 0 || height >= t.VehicleHeight)
        return;
    const int32_t w = piece.Right - piece.Left;
    if (w < 1 || piece.Values[pv::kBufferDC] == 0 || t.SceneDC == 0) return;
    const plat::HDC src = plat::HDC::FromValue(piece.Values[pv::kBufferDC]);
    const plat::HDC srcMask = plat::HDC::FromValue(piece.Values[pv::kBufferMaskDC]);
    const plat::HDC scene = plat::HDC::FromValue(t.SceneDC);
    const int32_t sx = piece.Values[pv::kBufferX];
    // Piece buffer row for the height: with VehicleHeight 50, kTop 10 and height 25, the row is 50
    // - 1 - 25 - 10 = 14.
    const int32_t sy = piece.Values[pv::kBufferY] + t.VehicleHeight - 1 - height - piece.Values[pv::kTop];
    const int32_t sceneX = t.AreaLeftX + piece.Left;
    const int32_t sceneY = t.BaseY - 1 - height;
    CopyPlace c = placeOf(copy);
    LvHandle surfaceDc = 0;
    if (c.surface != 0) {
        surfaceDc = lv::GetDDC(c.surface);
        if (surfaceDc == 0) return;
        c.dc = static_cast<int32_t>(surfaceDc);
    }
    const plat::HDC dst = plat::HDC::FromValue(c.dc);
    const plat::HDC dstMask = plat::HDC::FromValue(c.mask);
    const int32_t dy = c.y + t.VehicleHeight - 1 - height;
    const bool shown = (t.LayerFlags & layer_flag::kTemporary) != 0;
    // Drawing still batched by GDI is flushed first, so GetPixel reads what was drawn.
    plat::GdiFlush();
    for (int32_t x = 0; x < w; ++x) {
        // Where the piece's mask is 0 the piece is transparent, and the copy keeps what it already
        // holds at that pixel.
        if (srcMask && plat::GetPixel(srcMask, sx + x, sy) == 0) continue;
        const plat::COLORREF over = plat::GetPixel(src, sx + x, sy);
        const int32_t lineX = piece.Left + x;
        // Columns where the line currently shows its temporary background have the piece itself
        // underneath. There the mix returns the piece's own colour.
        const bool pieceShown = shown && lineX >= t.TbgFrom && lineX < t.TbgTo;
        const plat::COLORREF under = pieceShown ? over : plat::GetPixel(scene, sceneX + x, sceneY);
        plat::SetPixelV(dst, c.x + x, dy,
                        plat::RGB(mix(plat::GetRValue(under), plat::GetRValue(over), weight),
                                  mix(plat::GetGValue(under), plat::GetGValue(over), weight),
                                  mix(plat::GetBValue(under), plat::GetBValue(over), weight)));
        // The blended pixel is made opaque in the copy's mask so that it is drawn.
        if (dstMask) plat::SetPixelV(dstMask, c.x + x, dy, plat::RGB(255, 255, 255));
    }
    if (surfaceDc != 0) lv::ReleaseDDC(c.surface, surfaceDc);
}

// Rows from height `from` up to `to` of the copy emptied (transparent, or the key colour).
void clearCopyRows(const TrainRec& t, const LayerPiece& copy, int32_t from, int32_t to) {
    const int32_t lo = std::max(from, 0);
    const int32_t hi = std::min(to, t.VehicleHeight);
    const int32_t w = copy.Right - copy.Left;
    if (lo >= hi || w < 1 || !copyReady(copy)) return;
    const CopyPlace c = placeOf(copy);
    // The highest emptied height, hi - 1, lies at copy row VehicleHeight - hi, and the fill runs
    // down from there.
    const int32_t row = t.VehicleHeight - hi;
    if (c.surface != 0) {
        lv::FillSurface(c.surface, 0, row, w, hi - lo, static_cast<uint32_t>(displayState().KeyPixel), 0,
                        kSiteGrowRows);
    } else {
        CopyRectEx(c.dc, c.mask, c.x, c.y + row, w, hi - lo, 0, 0, 0, 0, kBlackPictureAndMask, 1, 0, 0, kSiteGrowRows);
    }
}

// The copy starts empty (transparent, or the key colour of a surface), the lowest `from`
// rows of the piece in it.
void fillCopy(const TrainRec& t, const LayerPiece& piece, const LayerPiece& copy, int32_t from) {
    const int32_t w = piece.Right - piece.Left;
    if (w < 1 || !copyReady(copy)) return;
    const CopyPlace c = placeOf(copy);
    if (c.surface != 0) {
        lv::FillSurface(c.surface, 0, 0, w, t.VehicleHeight, static_cast<uint32_t>(displayState().KeyPixel), 0,
                        kSiteFirstCopy);
    } else {
        CopyRectEx(c.dc, c.mask, c.x, c.y, w, t.VehicleHeight, 0, 0, 0, 0, kBlackPictureAndMask, 1, 0, 0,
                   kSiteFirstCopy);
    }
    // Rows at or above the start height stay empty until the level reaches them.
    if (from > 0) copyPieceRows(t, piece, copy, 0, from, kSiteFirstCopy);
}

}  // namespace

int32_t GrowDefaultTo(const TrainRec& train) {
    // Defaults come from the first piece only: its top for TO and its bottom for FROM, each held
    // within the vehicle zone.
    if (pieceCount(train) < 1) return 0;
    return std::clamp(pieceTop(train, train.TgPieces[1]), 0, std::max(train.VehicleHeight, 0));
}

int32_t GrowDefaultFrom(const TrainRec& train) {
    if (pieceCount(train) < 1) return 0;
    return std::clamp(pieceBottom(train, train.TgPieces[1]), 0, std::max(train.VehicleHeight, 0));
}

// Actions run inside the frame step (its step program, path points and starts), where the
// copies' frame steps do nothing: the train's record stays where it is.
void GrowSnow(TrainRec& train, std::u16string_view params) {
    const int32_t n = pieceCount(train);
    if (n < 1) return;
    // The copies are made only once per train. A later GrowSnow refills them but does not remake
    // them.
    if (train.GrowPieceCount == 0) makeCopies(train);
    train.LayerFlags |= kLyingSnowLayer;
    ParamTable& table = paramTable();
    int32_t from = 0;
    bool stepped = false;
    table.WithParams(params, [&] {
        // Heights outside the vehicle zone would reach past the copies.
        const int32_t to = heightClamp(train, table.GetParamNumber(u"TO,U,UNTIL", GrowDefaultTo(train)));
        from = heightClamp(train, table.GetParamNumber(u"F,FROM", GrowDefaultFrom(train)));
        const int32_t d = std::abs(to - from);
        // TIME is in seconds and defaults to 3 per row. For example, from 10 to 40 gives d 30 and
        // TIME 90, so the rate is 30 / 90 / 1000 rows per ms, one row each 3000 ms of steps.
        float t = table.GetParamNumber(u"T,TIME", d * 3);
        // A missing, non-finite or very small TIME becomes 1, which keeps the rate finite.
        if (!std::isfinite(t) || t < 0.1f) t = 1;
        train.GrowTo = static_cast<float>(to);
        train.GrowLevel = static_cast<float>(from);
        train.GrowDrawn = static_cast<float>(from);
        train.GrowRate = static_cast<float>(d) / t / 1000;
        train.GrowMinChange = kMinChange;
        table.GetParam(u"STEP", u"");
        // Any STEP parameter, whatever its value, turns off blending of the partial row, so the
        // snow grows a whole row at a time.
        stepped = table.FoundIndex != 0;
    });
    for (int32_t j = 1; j <= std::min<int32_t>(n, train.GrowPieceCount); ++j)
        fillCopy(train, train.TgPieces[static_cast<size_t>(j)], train.GrowPieces[static_cast<size_t>(j)], from);
    if (stepped)
        train.Flags &= ~train_flag::kSmoothSnowGrowth;
    else
        train.Flags |= train_flag::kSmoothSnowGrowth;
}

void PaintEffectLayer(TrainRec& train, int32_t stepMs, int32_t yOffset) {
    if (train.GrowRate == 0) return;
    const ShowState& ss = showState();
    // A paused show in single-step mode advances the snow only on steps that move objects.
    if (ss.StepMode != 0 && ss.StepMoves == 0) return;
    train.GrowLevel += static_cast<float>(stepMs) * train.GrowRate;
    const bool reached = train.GrowRate > 0 ? train.GrowLevel >= train.GrowTo : train.GrowLevel <= train.GrowTo;
    if (reached) {
        train.GrowLevel = train.GrowTo;
        train.GrowRate = 0;
    } else if (std::fabs(train.GrowLevel - train.GrowDrawn) < train.GrowMinChange) {
        return;
    }
    const int32_t old = heightClamp(train, train.GrowDrawn);
    const int32_t now = heightClamp(train, train.GrowLevel);
    // Example: a level of 12.6 gives now 12 and fraction 153, so top is 12 and row 12 is blended.
    // A level of 12.99 gives fraction 252, so top becomes 13 and row 12 is copied whole.
    const int32_t fraction = static_cast<int32_t>(std::lround((train.GrowLevel - std::floor(train.GrowLevel)) * 255));
    const int32_t top = std::min(fraction > kEdgeOpaque ? now + 1 : now, train.VehicleHeight);
    // Each page remembers the lowest changed height since it was last painted, because From is set
    // only when its bit is newly raised. To follows the latest level.
    for (int32_t b = 0; b <= std::min<int32_t>(BookPages(ss), 2); ++b) {
        const size_t page = static_cast<size_t>(b);
        if ((train.BufferRedraw[page] & kLyingSnowLayer) == 0) {
            train.GrowRepaintFrom[page] = old;
            train.BufferRedraw[page] |= kLyingSnowLayer;
        }
        train.GrowRepaintTo[page] = now + 1;
    }
    train.GrowDrawn = train.GrowLevel;
    const bool smooth = (train.Flags & train_flag::kSmoothSnowGrowth) != 0 && fraction <= kEdgeOpaque;
    const int32_t n = std::min<int32_t>(pieceCount(train), train.GrowPieceCount);
    for (int32_t j = 1; j <= n; ++j) {
        const LayerPiece& piece = train.TgPieces[static_cast<size_t>(j)];
        const LayerPiece& copy = train.GrowPieces[static_cast<size_t>(j)];
        if (!copyReady(copy)) continue;
        // Growing from 12.6 to 13.2 copies height 12 in full and then blends height 13 with weight
        // 51.
        if (old < top) copyPieceRows(train, piece, copy, old, top, kSiteGrowRows);
        // Snow that melts leaves the rows above its level empty again.
        if (top <= old) clearCopyRows(train, copy, top, old + 1);
        // The blend lays the partial row over the row just above the fully covered ones.
        if (smooth && fraction > 0) blendPieceRow(train, piece, copy, top, fraction);
    }
    // The page being drawn shows the changed rows at once; the others catch up by their marks.
    const int32_t low = std::clamp(std::min(old, now), 0, train.VehicleHeight);
    const int32_t high = std::clamp(std::max(old, top) + 1, 0, train.VehicleHeight);
    if (low >= high) return;
    Compositor& c = displayState().Frame;
    for (int32_t j = 1; j <= n; ++j) {
        const LayerPiece& copy = train.GrowPieces[static_cast<size_t>(j)];
        if (copy.Right > copy.Left)
            c.AddDirtyRect(copy.Left, low + yOffset, copy.Right - copy.Left, high - low, 1, 0, 0, 0, 0, 0, 0,
                           "Lying snow");
    }
}

}  // namespace yov
