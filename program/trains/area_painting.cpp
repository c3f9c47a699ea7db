/*
 * Paints the static drawing area of a line. paintArea resets the area's record and frees the
 * layers of an earlier painting. It may clear the band to the background colour, then draws onto
 * the scene DC in a fixed order: the background layer, the way code's track and overhead line, the
 * temporary background and the foreground. DrawObjectPicture first completes the way code with
 * CompleteCode. It then draws a base band chosen by BandOf, or the raised structure of an "h"
 * code, plus a support or wire from the second letter, and returns draw bits that paintArea ORs
 * into LayerFlags. In batch mode the scene DC is copied to the scene surface at the end, and
 * SetLayerFlags marks each back page for a redraw.
 */
#include "program/trains/area_painting.h"

#include <algorithm>
#include <vector>

#include "platform/numbers.h"
#include "platform/text.h"
#include "program/core/pictures/anim_pools.h"
#include "program/core/pictures/canvas_copy.h"
#include "program/core/pictures/picture_ref.h"
#include "program/core/state/program_state.h"
#include "program/core/state/upper_calls.h"
#include "program/core/texts/error_report.h"
#include "program/core/texts/lang_texts.h"
#include "program/core/texts/number_text.h"
#include "program/core/texts/program_error.h"
#include "program/show_data/show_state.h"
#include "program/trains/area_templates.h"
#include "program/trains/fg_bg_areas.h"
#include "program/trains/line_params.h"

namespace yov {

namespace {

constexpr int32_t kSiteStart = 10801;
constexpr int32_t kSiteClear = 10802;
constexpr int32_t kSiteCatchUp = 10803;
// Raster operation PlainBand uses when it draws the grey brush through the mask DC instead of a
// plain pattern fill.
constexpr uint32_t kRopThroughMask = 0x00BA0B09;
constexpr int32_t kStructureDeck = 4;  // rows of template 0 under the raised structure
constexpr int32_t kPierRow = 4;        // the piers start below the deck
constexpr plat::COLORREF kLightGrey = plat::RGB(192, 192, 192);

// What BandOf picks for a first letter: picture is an index into the track templates or -1 for a
// plain grey band, and height is the number of rows drawn upward from the base line.
struct BandKind {
    int8_t picture;  // -1 plain grey, else the template
    int8_t height;
};

// The base band of a first letter; height 0: none.
BandKind BandOf(char16_t c) {
    switch (c) {
    case u'a':
    case u'b':
    case u'u':
    case u't':
    case u'f': return {-1, 1};
    case u'A':
    case u'B':
    case u'U':
    case u'T':
    case u'F': return {-1, 2};
    case u'r':
    case u'd':
    case u'e':
    case u'v':
    case u'l':
    case u'm':
    case u's': return {1, 2};
    case u'R':
    case u'D':
    case u'E':
    case u'V':
    case u'L':
    case u'M':
    case u'S': return {1, 3};
    case u'q': return {3, 3};
    case u'Q': return {3, 4};
    case u'p': return {3, 5};
    case u'P': return {3, 6};
    case u'g': return {4, 4};
    case u'G': return {4, 5};
    case u'j': return {5, 3};
    case u'J': return {5, 4};
    case u'k': return {5, 5};
    case u'K': return {5, 6};
    default:
        // Digits '0' to '5' take template 2, and their height is the character code minus 46, so
        // '0' gives 2 rows and '3' (code 51) gives 5 rows.
        if (c >= u'0' && c <= u'5') return {2, static_cast<int8_t>(c - 46)};
        return {-1, 0};
    }
}

// A plain grey row band, through the mask with the flag; the mask becomes opaque there.
void PlainBand(int32_t dest, int32_t mask, int32_t x, int32_t y, int32_t width, int32_t height, uint8_t flag) {
    // The brush is selected out again before DeleteObject, because the DC would otherwise keep a
    // deleted brush selected.
    const plat::HDC dc = plat::HDC::FromValue(dest);
    const plat::HBRUSH brush = plat::CreateSolidBrush(kLightGrey);
    const plat::HBRUSH old = plat::SelectObject(dc, brush);
    if (flag != 0 && mask != 0) {
        plat::BitBlt(dc, x, y, width, height, plat::HDC::FromValue(mask), x, y, kRopThroughMask);
    } else {
        plat::PatBlt(dc, x, y, width, height, plat::PATCOPY);
    }
    plat::SelectObject(dc, old);
    plat::DeleteObject(brush);
    if (mask != 0) plat::PatBlt(plat::HDC::FromValue(mask), x, y, width, height, plat::WHITENESS);
}

// "e" is "re", "t" "at", "f" "aL31" and so on.
void CompleteCode(std::u16string& code) {
    // The one-letter step runs first, so a lone "e" becomes "re" and a lone "t" becomes "at". A
    // lone "f" is left for the second step, which turns it into "aL31", so it is then read as band
    // 'a' and an L wire of height 31.
    if (code.size() == 1) {
        const char16_t c = code[0];
        if (std::u16string_view(u"evlms").find(c) != std::u16string_view::npos)
            code = u"r" + code;
        else if (std::u16string_view(u"EVLMS").find(c) != std::u16string_view::npos)
            code = u"R" + code;
        else if (c == u't')
            code = u"at";
        else if (c == u'T')
            code = u"AT";
    }
    if (!code.empty() && code[0] == u'f')
        code = u"aL31" + code.substr(1);
    else if (!code.empty() && code[0] == u'F')
        code = u"AL31" + code.substr(1);
}

// Marked [[noreturn]], so DrawObjectPicture never goes on to use an out-of-range wire height.
[[noreturn]] void RaiseWireError(const TrainRec& area) {
    lineReaders().RaiseLineError(area.Line, GetText(u"CPOS", u"", 1));
}

// Tiles the structure picture with its bottom at y, draws kStructureDeck rows of track template 0
// over it, then repeats a single row of template 6 for the piers. It raises LayerTop to the
// structure's height, sets LayerBottom to the area's BelowBase, and always returns the base-band
// and support bits.
uint8_t RaisedStructure(int32_t dest, int32_t mask, int32_t x, int32_t y, TrainRec& area, uint8_t flag) {
    AreaTemplates& t = areaTemplates();
    const int32_t height = TileMaskedPicture(t.Structure, dest, x, y, area.Width);
    area.LayerTop = std::max(area.LayerTop, height);
    BlitFromBuffer(BoxOf(t.Track[0]), dest, mask, x, y, area.Width, kStructureDeck, flag != 0);
    LoadedPicture& piers = t.Track[6];
    if (piers.dcs.picture.dc) {
        // The gaps between the piers take the scene's colour, for this and every later use.
        FillRectColor(piers.dcs.picture.dc, {}, 0, 0, 152, 1, displayState().BackgroundColour, 0, kSiteStart);
        FillRectColor(piers.dcs.picture.dc, {}, 161, 0, 240 - 161, 1, displayState().BackgroundColour, 0, kSiteStart);
    }
    const int32_t depth = area.BelowBase;
    // The piers fill rows kPierRow up to BelowBase minus one: with BelowBase 10 that is rows 4 to
    // 9, six rows. With BelowBase 4 or less no pier row is drawn.
    for (int32_t row = kPierRow; row < depth; ++row) {
        BlitFromBuffer(BoxOf(piers), dest, mask, x, y + row, area.Width, 1, flag != 0);
    }
    area.LayerBottom = depth;
    return draw_bit::kBaseBand | draw_bit::kSupport;
}

}  // namespace

// The page count is clamped to kMaxBackPages - 1, and the loop includes that last index, so at
// most kMaxBackPages words of BufferRedraw are touched.
void SetLayerFlags(TrainRec& area, int16_t flag) {
    const int32_t pages = std::min<int32_t>(BookPages(showState()), kMaxBackPages - 1);
    for (int32_t i = 0; i <= pages; ++i) area.BufferRedraw[static_cast<size_t>(i)] |= static_cast<int32_t>(flag);
}

uint8_t DrawObjectPicture(std::u16string& code, const std::u16string& destDc, const std::u16string& maskDc, int32_t x,
                          int32_t y, TrainRec& area, uint8_t flag) {
    // Returns at once once the templates are loaded, so it can be called on every drawing.
    LoadAreaTemplates();
    CompleteCode(code);
    // CompleteCode never empties a code, so an empty code arrives empty, draws nothing and returns
    // no bits.
    if (code.empty()) return 0;
    // Both DCs arrive as decimal text and are parsed and clamped to 32 bits. A mask of "0" gives
    // 0, which PlainBand and BlitFromBuffer receive as no mask.
    const int32_t dest = plat::clampToInt32(plat::val(destDc));
    const int32_t mask = plat::clampToInt32(plat::val(maskDc));
    // Any code starting with 'h' or 'H' is stored as "H" and drawn only as the raised structure:
    // the rest of the code is not read.
    if (code[0] == u'h' || code[0] == u'H') {
        code = u"H";
        return RaisedStructure(dest, mask, x, y, area, flag);
    }
    uint8_t bits = 0;
    const BandKind band = BandOf(code[0]);
    if (band.height > 0) {
        if (band.picture < 0) {
            PlainBand(dest, mask, x, y, area.Width, band.height, flag);
        } else {
            BlitFromBuffer(BoxOf(areaTemplates().Track[band.picture]), dest, mask, x, y, area.Width, band.height,
                           flag != 0);
        }
        // The band's height counts as layer rows below the base; LayerBottom only grows here.
        area.LayerBottom = std::max<int32_t>(area.LayerBottom, band.height);
        bits |= draw_bit::kBaseBand;
    }
    // A one-letter code has no wire or support part.
    if (code.size() < 2) return bits;
    int32_t wire = -1;
    switch (plat::toUpper(code[1])) {
    case u'E':
    case u'T':
    // E, T and V hang the wire at the vehicle height, so "at" (from "t") draws a wire
    // VehicleHeight rows up.
    case u'V': wire = area.VehicleHeight; break;
    case u'F': wire = 31; break;
    case u'L': {
        double n = plat::val(std::u16string_view(code).substr(2));
        // Values above 300 are read as tenths: "aL450" gives 450, truncated to 45, which must then
        // lie from 30 to the shared picture height.
        if (n > 300) n = plat::fixTrunc(n / 10);
        const int32_t limit = programState().Shared.PictureHeight;
        if (!(n >= 30 && n <= limit)) RaiseWireError(area);
        wire = static_cast<int32_t>(n);
        break;
    }
    case u'M':
    case u'S': {
        const int32_t height = TileMaskedPicture(areaTemplates().Support, dest, x, y, area.Width);
        area.LayerTop = std::max(area.LayerTop, height);
        bits |= draw_bit::kSupport;
        break;
    }
    default: break;
    }
    // M, S and unknown letters leave wire at -1, so no wire line is drawn for them.
    if (wire >= 0) {
        area.WireHeight = wire;
        area.LayerTop = std::max(area.LayerTop, wire + 1);
        // The wire is one grey row wire + 1 rows above the base line: with y 200 and wire 31 it
        // lands on row 168, and LayerTop becomes at least 32.
        PlainBand(dest, mask, x, y - wire - 1, area.Width, 1, flag);
        bits |= draw_bit::kWire;
    }
    return bits;
}

namespace {

// The first text a layer has (else its first, empty one), for the record.
const LayerText& firstOf(const std::vector<LayerText>& texts) {
    // A function-local static, so the reference returned for an empty list outlives the call.
    static const LayerText none;
    const auto found = std::find_if(texts.begin(), texts.end(), [](const LayerText& t) { return !t.text.empty(); });
    return found != texts.end() ? *found : texts.empty() ? none : texts.front();
}

// The area's layers and way; cleared to the background colour first, or, for a path of a
// scene, drawn over the scene's picture.

void paintArea(TrainRec& area, std::u16string& way, const std::vector<LayerText>& fg, const std::vector<LayerText>& bg,
               std::u16string& tg, int32_t tgLine, bool clear) {
    const DisplayState& show = displayState();
    area.AreaTopY = area.BandTop;
    area.AreaLeftX = area.OriginX;
    // The sum is taken in 64 bits so that a BandTop and AboveBase whose sum leaves the int32 range
    // raise the overflow error instead of wrapping.
    const int64_t base = int64_t{area.BandTop} + area.AboveBase;
    if (base > INT32_MAX || base < INT32_MIN) throw ProgramError(error_number::kOverflow, u"Overflow");
    area.BaseY = static_cast<int32_t>(base);
    // LayerFlags restarts from kPainted. The draw bits of the way code and the layer flags that
    // BuildBgLayers sets are ORed in below.
    area.LayerFlags = layer_flag::kPainted;
    area.LayerTop = 0;
    area.LayerBottom = 0;
    area.WireHeight = 0;
    area.BgText = firstOf(bg).text;
    area.BgLine = firstOf(bg).line;
    area.FgText = firstOf(fg).text;
    area.FgLine = firstOf(fg).line;
    if (!tg.empty()) {
        area.TgText = tg;
        area.TgLine = tgLine;
    }
    // The scene surface is only used in batch mode; otherwise the surface and the area buffer are
    // zeroed.
    area.SceneDC = show.SceneDC.Value();
    if (programState().run.BatchMode != 0) {
        area.SceneSurface = show.BackSurface;
    } else {
        area.SceneSurface = 0;
        area.AreaBuffer = 0;
    }
    // Layers of an earlier painting of this area are replaced.
    FreeLayerPieces(area);
    // Element 0 of the block list is a placeholder, so the list holds no real block until the
    // background layer is stored.
    area.BgBlocks.assign(1, VisibleBlock{});
    area.BgBlockCount = 0;
    area.TbgFrom = area.TbgTo = 0;
    area.TbgBufferFrom.fill(0);
    area.TbgBufferTo.fill(0);

    // Only PaintObject clears; a path over a scene keeps the scene's picture wherever the path
    // draws nothing.
    if (clear) {
        FillRectColor(plat::HDC::FromValue(area.SceneDC), {}, area.AreaLeftX, area.AreaTopY, area.Width,
                      area.BandHeight, show.BackgroundColour, 0, kSiteClear);
    }
    PicPartPool& parts = picParts();
    // The background part is pointed at the area's rectangle of the scene DC, with no buffer DCs,
    // before the background layer is read.
    if (parts.valid(area.BgPart)) {
        PicPart& p = parts[area.BgPart];
        p.DC = area.SceneDC;
        p.Surface = area.SceneSurface;
        p.X = area.AreaLeftX;
        p.PartY = area.AreaTopY;
        p.Width = area.Width;
        p.PartHeight = area.BandHeight;
        p.BufDC = 0;
        p.BufMaskDC = 0;
    }
    // Each layer's messages name the header or line that gave it.
    GetFgBg(bg, area, area.BgPart, layer_kind::kBackground);
    // The way is drawn after the background layer and before the temporary and foreground layers,
    // with no mask and flag 0, so its band is a plain copy onto the scene DC at the base line.
    area.LayerFlags |= DrawObjectPicture(way, decimal(area.SceneDC), u"0", area.AreaLeftX, area.BaseY, area, 0);
    GetFgBg({LayerText{tg, tgLine}}, area, 0, layer_kind::kTemporary);
    // The foreground span starts as the whole vehicle band, 0 to VehicleHeight, before the
    // foreground layer is read.
    area.FgSpanBottom = 0;
    area.FgSpanTop = area.VehicleHeight;
    GetFgBg(fg, area, area.FgPart, layer_kind::kForeground);
    // In batch mode the finished rectangle of the scene DC is copied to the scene surface so that
    // the surface shows the same painting.
    if (programState().run.BatchMode != 0) {
        CopyRectEx(0, 0, area.AreaLeftX, area.AreaTopY, area.Width, area.BandHeight, area.SceneDC, 0, area.AreaLeftX,
                   area.AreaTopY, 1, 0, area.SceneSurface, 0, kSiteCatchUp);
    }
    SetLayerFlags(area, static_cast<int16_t>(area.LayerFlags & 0x77));
    CleanPictureCache();
}

}  // namespace

// Clears the band before painting, then reads the area's point list once the layers exist.
void PaintObject(TrainRec& area, std::u16string& way, std::u16string& fg, int32_t fgLine, std::u16string& bg,
                 int32_t bgLine, std::u16string& tg, int32_t tgLine, std::u16string& points) {
    frameStep(kSiteStart);
    paintArea(area, way, {LayerText{fg, fgLine}}, {LayerText{bg, bgLine}}, tg, tgLine, true);
    ParseAreaPointList(area, points);
}

// Paints without clearing and reads no point list.
void PaintPathOverScene(TrainRec& area, std::u16string& way, const std::vector<LayerText>& fg,
                        const std::vector<LayerText>& bg, std::u16string& tg, int32_t tgLine) {
    frameStep(kSiteStart);
    paintArea(area, way, fg, bg, tg, tgLine, false);
}

}  // namespace yov
