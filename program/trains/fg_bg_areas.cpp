/*
 * Reads layer texts (foreground, background, temporary background) into a line's area. GetFgBg
 * splits each text into ";"-separated elements; ReadElement builds each element's picture strip in
 * canvas 5, works out its height, fitting, horizontal range and start column, and places it
 * through Placement into BuildBgLayers. Every element of a call draws into one LayerRecord.
 * StoreLayer then turns it into blocks or pieces and saves the scene behind the part's animations.
 * The parameter table and parser state are saved and restored around each call. A failing text or
 * store step is reported and skipped.
 */
#include "program/trains/fg_bg_areas.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/numbers.h"
#include "platform/text.h"
#include "program/core/binding/engine_binding.h"
#include "program/core/params/param_expr.h"
#include "program/core/pictures/anim_pools.h"
#include "program/core/pictures/canvas.h"
#include "program/core/pictures/canvas_buffers.h"
#include "program/core/pictures/canvas_copy.h"
#include "program/core/state/upper_calls.h"
#include "program/core/texts/error_report.h"
#include "program/core/texts/script_place.h"
#include "program/core/texts/program_error.h"
#include "program/core/windows/utilities.h"
#include "program/core/params/param_table.h"
#include "program/scene/picture_slot.h"
#include "program/scene/script_reader.h"
#include "program/show_data/show_state.h"
#include "program/core/state/program_state.h"
#include "program/trains/area_templates.h"
#include "program/trains/bg_layers.h"
#include "program/trains/line_params.h"
#include "program/trains/picture_strip.h"

namespace yov {

namespace {

constexpr int32_t kSiteStart = 10901;
constexpr int32_t kSitePlace = 10905;
constexpr int32_t kSiteStretch = 10908;
constexpr int32_t kSiteWindow = 21009;
constexpr int32_t kSiteSidePlace = 21010;
constexpr int32_t kSiteSceneStore = 32010;
constexpr int32_t kSitePiece = 29007;
constexpr int32_t kSiteSurfaceStore = 13014;
constexpr int32_t kStripCanvas = 5;
constexpr int32_t kReportFlags = 0x3000000;

// A range end or a place, read as the line readers read positions of the area's record.
int32_t Position(TrainRec& area, std::u16string_view text, int32_t length, int32_t& dir) {
    return EvalAreaPosition(area, text, length, dir);
}

// A zero divisor gives 0 instead of a division by zero.
int32_t Mod(int32_t a, int32_t b) { return b == 0 ? 0 : a % b; }

struct Placement {
    // Shared by every element of one GetFgBg call, so all strips of a layer draw into the same
    // band.
    TrainRec& area;
    int32_t owner;
    uint8_t kind;
    LayerRecord& layer;

    // Clamps the range to the area and places the strip of the current canvas there.
    void Place(int32_t left, int32_t right, int32_t w, int32_t offset, int32_t y, int32_t h, int32_t anim) const {
        // A range starting left of the area is cut at 0, and the cut columns move the strip's
        // start: left -30, offset 10, width 100 gives offset 40.
        if (left < 0) {
            offset = static_cast<int32_t>((int64_t{offset} - left) % std::max(w, 1));
            left = 0;
        }
        right = std::min(right, area.Width);
        BuildBgLayers(area, left, right, w, offset, y, h, owner, kind, anim, layer);
    }
};

// Shrinks the strip in the current canvas to newW x newH through the service window's
// picture box.
void StretchStrip(int32_t w, int32_t h, int32_t newW, int32_t newH) {
    const CurrentCanvas& cc = currentCanvas();
    LoadedPicture& box = areaTemplates().General;
    // The shared picture box is freed and remade at the new size on every call.
    FreeLoadedPicture(box);
    CreateCanvasDC(std::max(newW, 1), std::max(newH, 1), box.dcs, 32, 0, plat::BLACKNESS, kSiteStretch);
    box.width = newW;
    box.height = newH;
    // The strip stands at the bottom of the canvas, so its rows start h rows above the canvas
    // height.
    const int32_t top = cc.height - h;
    plat::SetStretchBltMode(box.dcs.picture.dc, plat::HALFTONE);
    plat::StretchBlt(box.dcs.picture.dc, 0, 0, newW, newH, cc.pictureDc, 0, top, w, h, plat::SRCCOPY);
    plat::StretchBlt(box.dcs.mask.dc, 0, 0, newW, newH, cc.maskDc, 0, top, w, h, plat::SRCCOPY);
    frameStep(kSiteStretch);
    // The old strip is cleared before the shrunk one is copied back, also at the bottom, so no
    // rows of the larger strip remain.
    FillRectColor(cc.pictureDc, cc.maskDc, 0, top, w, h, 0, plat::BLACKNESS, kSiteStretch);
    plat::BitBlt(cc.pictureDc, 0, cc.height - newH, newW, newH, box.dcs.picture.dc, 0, 0, plat::SRCCOPY);
    plat::BitBlt(cc.maskDc, 0, cc.height - newH, newW, newH, box.dcs.mask.dc, 0, 0, plat::SRCCOPY);
}

// The visible blocks of a band, at most ten, 1..n (element 0 present).
std::vector<VisibleBlock> BlocksOf(const MaskedPicture& band, const TrainRec& area) {
    // The library call returns four numbers per block, for at most kMaxLayerBlocks blocks.
    std::vector<int32_t> raw(static_cast<size_t>(kMaxLayerBlocks) * 4);
    const int32_t n = lv::VisibleBlocks(0, area.Width, area.VehicleHeight, static_cast<const uint8_t*>(band.mask.bits),
                                        0, 0, area.Width, area.VehicleHeight, raw.data(), kMaxLayerBlocks, kBlockGap);
    std::vector<VisibleBlock> blocks(1);
    // The count is clamped, so a negative return gives no block and a larger one is cut to the
    // buffer.
    for (int32_t i = 0; i < std::clamp(n, 0, kMaxLayerBlocks); ++i) {
        const int32_t* b = raw.data() + static_cast<size_t>(i) * 4;
        blocks.push_back(VisibleBlock{b[0], b[2], b[1], b[3]});
    }
    return blocks;
}

// A surface keyed on the show's key colour, cleared to it.
LvHandle KeyedSurface(int32_t width, int32_t height, int32_t site) {
    const LvHandle surface = lv::CreateSurface(width, height, displayState().KeyPixel, site);
    if (surface != 0) lv::FillSurface(surface, 0, 0, width, height, displayState().KeyPixel, 0, site);
    return surface;
}

// Every block of a band gets its own copy of the pixels in a draw buffer; in DirectDraw
// operation also a surface holding them over the key colour. 1..n, element 0 present.
std::vector<LayerPiece> PiecesOf(const MaskedPicture& band, const TrainRec& area, int32_t& count) {
    // Element 0 is a placeholder, so pieces are numbered from 1 and count is the size minus one.
    std::vector<LayerPiece> pieces(1);
    const std::vector<VisibleBlock> blocks = BlocksOf(band, area);
    for (size_t i = 1; i < blocks.size(); ++i) {
        const VisibleBlock& b = blocks[i];
        LayerPiece p;
        p.Left = b.Left;
        p.Right = b.Left + b.Width;
        p.Values[piece_value::kTop] = b.Top;
        p.Values[piece_value::kHeight] = b.Height;
        // A failed buffer leaves the piece with no buffer values, but it is still added.
        const LvHandle buffer = AllocDrawBuffer(b.Width, b.Height, 0, kSitePiece);
        p.Buffer = static_cast<int32_t>(buffer);
        if (buffer != 0) {
            LvHandle dc = 0, mask = 0;
            int32_t bx = 0, by = 0;
            lv::GetBufferData(buffer, &dc, &mask, &bx, &by, nullptr);
            p.Values[piece_value::kBufferX] = bx;
            p.Values[piece_value::kBufferY] = by;
            p.Values[piece_value::kBufferDC] = static_cast<int32_t>(dc);
            p.Values[piece_value::kBufferMaskDC] = static_cast<int32_t>(mask);
            CopyRectEx(static_cast<int32_t>(dc), static_cast<int32_t>(mask), bx, by, b.Width, b.Height,
                       band.picture.dc.Value(), band.mask.dc.Value(), b.Left, b.Top, 1, 1, 0, 0, kSitePiece);
        }
        if (programState().run.BatchMode != 0) {
            p.Surface = static_cast<int32_t>(KeyedSurface(b.Width, b.Height, kSitePiece));
            if (p.Surface != 0) {
                CopyRectEx(0, 0, 0, 0, b.Width, b.Height, band.picture.dc.Value(), band.mask.dc.Value(), b.Left, b.Top,
                           3, 0, static_cast<LvHandle>(p.Surface), 0, kSitePiece);
            }
        }
        pieces.push_back(p);
    }
    count = static_cast<int32_t>(pieces.size()) - 1;
    return pieces;
}

void ReadElement(std::u16string element, TrainRec& area, const Placement& place) {
    std::u16string pictures = element;
    std::u16string params;
    // The first ":" outside brackets: a picture's description ("[FL:...]") keeps its own.
    const int32_t colon = paramParser().Look(element, 1, static_cast<int32_t>(element.size()) + 1, u':');
    if (colon > 0) {
        pictures = plat::trim(std::u16string_view(element).substr(0, static_cast<size_t>(colon) - 1));
        params = plat::trim(std::u16string_view(element).substr(static_cast<size_t>(colon)));
    } else {
        pictures = plat::trim(element);
    }
    int32_t w = 0, h = 0, anim = 0;
    BuildPictureStrip(pictures, w, h, anim, place.owner);
    // An element whose strip has no width places nothing.
    if (w <= 0) return;

    ParamParser& parser = paramParser();
    parser.ParamText = params;
    parser.ParamPos = 1;
    // The parameters in order: where (a place or a "from..to" range), a vertical value with its
    // letter class, a word, and two more texts p4 and p5.
    std::u16string where = parser.GetStringParam(kParamRaw, 0);
    int16_t heightClass = 0;
    const int32_t vertical = parser.GetLetterNumber(heightClass, kNoValue, 0);
    std::u16string word = parser.GetStringParam(kParamRaw, 0);
    std::u16string p4 = parser.GetStringParam(kParamRaw, 0);
    std::u16string p5 = parser.GetStringParam(kParamRaw, 0);
    const int32_t vh = area.VehicleHeight;
    const bool given = vertical != kNoValue;
    // Class 0 puts the strip's bottom at the value (or 0), class 1 centres the strip on it, and
    // any other class puts the top there. With VehicleHeight 40, h 20 and no value, class 1 gives
    // y 10 and class 2 gives y 20.
    int32_t y = heightClass == 0   ? (given ? vertical : 0)
                : heightClass == 1 ? (given ? vertical - h / 2 : (vh - h) / 2)
                                   : (given ? vertical - h : vh - h);

    if (plat::equalsNoCase(word, u"FIT") || plat::equalsNoCase(p4, u"FIT")) {
        int64_t newW = w, newH = h;
        // FIT shrinks in proportion when the strip starts more than 10 rows below AboveBase but
        // crosses it. With AboveBase 100, y 50, h 80 and w 160 this gives 50 by 100. A strip wider
        // than the area then scales to the area width if that is smaller still: Width 80 gives 80
        // by 40.
        if (y < area.AboveBase - 10 && int64_t{y} + h > area.AboveBase) {
            newH = area.AboveBase - y;
            newW = newH * w / h;
        }
        if (w > area.Width) {
            const int64_t hh = int64_t{h} * area.Width / w;
            if (area.Width < newW || hh < newH) {
                newW = area.Width;
                newH = hh;
            }
        }
        // FIT only ever shrinks.
        if ((newH < h || newW < w) && newW > 0 && newH > 0) {
            StretchStrip(w, h, static_cast<int32_t>(newW), static_cast<int32_t>(newH));
            w = static_cast<int32_t>(newW);
            h = static_cast<int32_t>(newH);
        }
        // p4 and p5 are cleared after FIT, so any crop or side-part texts given with it are not
        // used.
        if (plat::equalsNoCase(word, u"FIT")) word.clear();
        p4.clear();
        p5.clear();
    }

    int32_t left = 0, right = 0, offset = 0;
    if (const size_t dots = where.find(u".."); dots == std::u16string::npos) {
        int32_t dir = 0;
        left = Position(area, where, w, dir);
        // A single place spans one strip width, capped at INT32_MAX.
        right = static_cast<int32_t>(std::min<int64_t>(int64_t{left} + w, INT32_MAX));
    } else {
        int32_t dirLeft = 0, dirRight = 0;
        left = Position(area, std::u16string_view(where).substr(0, dots), 0, dirLeft);
        right = Position(area, std::u16string_view(where).substr(dots + 2), 0, dirRight);
        const int32_t span = right - left;
        // The direction codes of the two range ends choose the start column. With span 250 and w
        // 100, an odd dirRight gives offset 50, so the tiles 50–100, 100 and 100 end exactly at
        // the strip's last column; the last case centres with offset 25.
        if (dirLeft % 2 != 0) {
            offset = 0;
        } else if (dirLeft == 2) {
            offset = w / 2;
        } else if (dirRight % 2 != 0) {
            offset = w - Mod(span, w);
        } else if (dirRight == 2) {
            offset = w - Mod(span + w / 2, w);
        } else {
            offset = (w - Mod(span, w)) / 2;
        }
    }

    frameStep(kSitePlace);
    if (word.empty()) {
        place.Place(left, right, w, offset, y, h, anim);
    } else if (word == u"<" || word == u">" || word == u"<>") {
        const int32_t first = p4.empty() ? 0 : plat::clampToInt32(paramParser().EvalNumber(p4).number());
        const int32_t second = p5.empty() ? 0 : plat::clampToInt32(paramParser().EvalNumber(p5).number());
        // The crop amounts: "<" cuts first from the left, ">" cuts first from the right, and "<>"
        // cuts first from the left and second from the right.
        const int32_t c1 = word == u">" ? 0 : first;
        const int32_t c2 = word == u"<" ? 0 : word == u">" ? first : second;
        const int32_t shown = w - c1 - c2;
        if (shown <= 0) {
            // Nothing is placed, so the animation chain is freed here; a placed chain is freed by
            // BuildBgLayers.
            FreePictureSlotChain(anim);
        } else if (shown < area.Width) {
            place.Place(left, left + shown, w, c1, y, h, anim);
        } else {
            // A cropped strip at least as wide as the area fills it from a random column within
            // the excess.
            place.Place(0, area.Width, w, c1 + GetRandomIndex(shown - area.Width, 0), y, h, anim);
        }
    } else if (word == u"*") {
        FreePictureSlotChain(anim);
    } else if (word == u"#") {
        const int32_t span = right - left;
        if (p4.empty()) {
            // Without p4 the range is filled from a random start column.
            place.Place(left, right, w, GetRandomIndex(w, 0), y, h, anim);
        } else if (span <= w) {
            // A range no wider than the strip shows a random window of it.
            place.Place(left, right, w, GetRandomIndex(w - span, kSiteWindow), y, h, anim);
        } else {
            // A wider range gets one copy of the strip at a random place; the side parts fill the
            // room on each side.
            const int32_t r = GetRandomIndex(span - w, kSiteSidePlace);
            place.Place(left + r, left + r + w, w, 0, y, h, anim);
            // The side parts fill the room left and right of the main strip.
            auto side = [&](std::u16string text, int32_t from, int32_t to, bool flushRight) {
                if (to <= from) return;
                int32_t sw = 0, sh = 0, sideAnim = 0;
                BuildPictureStrip(text, sw, sh, sideAnim, place.owner);
                if (sideAnim != 0) {
                    FreePictureSlotChain(sideAnim);
                    // Side parts may not carry animations: the chain is freed before the error is
                    // raised.
                    RaiseProgramError(u"No animation is allowed on the background side part");
                }
                if (sw <= 0) return;  // nothing to place flush, and no modulo of 0
                // The left side part is placed flush right against the main strip: room 70 with a
                // 30-wide strip gives offset 20, so its tiles end at column 30.
                const int32_t sideOffset = flushRight ? Mod(sw - Mod(to - from, sw), sw) : 0;
                place.Place(from, to, sw, sideOffset, y, sh, 0);
            };
            side(p4, left, left + r, true);
            side(p5.empty() ? p4 : p5, left + r + w, right, false);
        }
    } else {
        // Any other word is a start column, evaluated relative to the strip width and wrapped into
        // it.
        const int32_t start =
            plat::clampToInt32(paramParser().EvalRelativeValue(word, static_cast<double>(w)).number());
        place.Place(left, right, w, Mod(start, w), y, h, anim);
    }
}

void StoreLayer(TrainRec& area, int32_t owner, uint8_t kind, LayerRecord& layer) {
    PictureSlotTable& slots = pictureSlots();
    PicPartPool& parts = picParts();
    // Background and foreground layers first save the scene behind each animation of the owner
    // part. In batch mode this goes into a keyed surface copied from the scene surface; otherwise
    // it goes into a draw buffer copied from the scene DC.
    if ((kind == layer_kind::kBackground || kind == layer_kind::kForeground) && parts.valid(owner)) {
        // Every animation of the part keeps the scene background behind it.
        int32_t s = parts[owner].FirstSlot;
        for (int32_t guard = 0; slots.valid(s) && guard <= slots.Count; ++guard) {
            if (programState().run.BatchMode != 0) {
                PictureSlot& slot = slots[s];
                const LvHandle surface =
                    lv::CreateSurface(slot.FrameWidth, slot.FrameHeight, displayState().KeyPixel, kSiteSurfaceStore);
                slot.Surface2 = static_cast<int32_t>(surface);
                if (surface != 0) {
                    // A slot's PosY counts up from the base line, so its frame's top row on the
                    // scene is BaseY - PosY - FrameHeight.
                    lv::DDBlt(surface, 0, 0, slot.FrameWidth, slot.FrameHeight, area.SceneSurface,
                              area.AreaLeftX + slot.PosX, area.BaseY - slot.PosY - slot.FrameHeight, 0,
                              kSiteSurfaceStore);
                }
                s = slot.NextSlot;
                continue;
            }
            const LvHandle buffer = AllocDrawBuffer(slots[s].FrameWidth, slots[s].FrameHeight, 0, kSiteSceneStore);
            PictureSlot& slot = pictureSlots()[s];
            slot.Buffer2 = static_cast<int32_t>(buffer);
            if (buffer != 0) {
                LvHandle dc = 0;
                int32_t bx = 0, by = 0;
                lv::GetBufferData(buffer, &dc, nullptr, &bx, &by, nullptr);
                CopyRectEx(static_cast<int32_t>(dc), 0, bx, by, slot.FrameWidth, slot.FrameHeight, area.SceneDC, 0,
                           area.AreaLeftX + slot.PosX, area.BaseY - slot.PosY - slot.FrameHeight, 1, 0, 0, 0,
                           kSiteSceneStore);
            }
            s = pictureSlots()[s].NextSlot;
        }
    }
    switch (kind) {
    case layer_kind::kTemporary: {
        // Without a band the span is empty (0, 0), so that it can always be read. A new
        // temporary background replaces the pieces of the one before and their grow copies.
        if (layer.Band.picture.dc) {
            // Only a new band replaces the old pieces; without one the pieces of the last
            // temporary background stay and set the span below.
            FreeTempPieces(area);
            area.TgPieces = PiecesOf(layer.Band, area, area.TgPieceCount);
        }
        int32_t from = 0, to = 0;
        if (area.TgPieceCount > 0) {
            // The span runs from the first piece's left to the last piece's right, and every back
            // page gets it.
            from = area.TgPieces[1].Left;
            to = area.TgPieces[static_cast<size_t>(area.TgPieceCount)].Right;
        }
        area.TbgFrom = from;
        area.TbgTo = to;
        for (int i = 0; i <= std::min<int32_t>(BookPages(showState()), kMaxBackPages - 1); ++i) {
            area.TbgBufferFrom[static_cast<size_t>(i)] = from;
            area.TbgBufferTo[static_cast<size_t>(i)] = to;
        }
        break;
    }
    case layer_kind::kBackground:
        if (!layer.BgBand.picture.dc) break;
        // The background keeps only its block list; its pixels are already in the scene.
        area.BgBlocks = BlocksOf(layer.BgBand, area);
        area.BgBlockCount = static_cast<int32_t>(area.BgBlocks.size()) - 1;
        DeleteCanvasDC(layer.BgBand);  // the pixels stay in the scene background
        break;
    case layer_kind::kForeground: {
        if (!layer.Band.picture.dc) break;
        area.FgPieces = PiecesOf(layer.Band, area, area.FgPieceCount);
        if (!parts.valid(area.FgPart)) break;
        int32_t s = parts[area.FgPart].FirstSlot;
        for (int32_t guard = 0; slots.valid(s) && guard <= slots.Count; ++guard) {
            PictureSlot& slot = slots[s];
            slot.OwnerBlock = 0;
            // Each foreground animation belongs to the first piece its frame overlaps
            // horizontally; one that overlaps no piece raises an error, which GetFgBg reports.
            for (int32_t b = 1; b <= area.FgPieceCount; ++b) {
                const LayerPiece& k = area.FgPieces[static_cast<size_t>(b)];
                if (k.Left < slot.PosX + slot.FrameWidth && slot.PosX < k.Right) {
                    slot.OwnerBlock = b;
                    break;
                }
            }
            if (slot.OwnerBlock == 0) throw ProgramError(error_number::kMemoryOverflow, u"FgAnim Area not found");
            s = slot.NextSlot;
        }
        break;
    }
    default: break;
    }
}

// A layer that fails is given up and the area is painted without it. An error raised during
// the show was logged with its script line as it was raised: it goes no further, unless it
// stops the show; passed on, it ended the scene building a path's layers, and the main loop
// built the scene again into the same error, for as long as the show ran.
void Report(int32_t site, std::u16string_view where) {
    // An already reported error is passed on only when a stop was requested. The bare throw
    // rethrows the exception being handled, so Report must be called only from a catch block, as
    // GetFgBg does.
    if (currentPendingError().number == error_number::kReported) {
        if (programState().run.StopRequest != 0) throw;
        return;
    }
    ReportError(site, std::u16string(where) + PlaceNotNamed(currentPendingError().description), kReportFlags);
}

// The place a layer text's messages name: its own member's, else the one that stands.
ScriptPlace PlaceOfText(const LayerText& t) { return t.line != 0 ? scriptReader().PlaceOf(t.line) : scriptPlace(); }

}  // namespace

void GetFgBg(std::u16string description, TrainRec& area, int32_t ownerPart, uint8_t kind) {
    GetFgBg(std::vector<LayerText>{LayerText{std::move(description), 0}}, area, ownerPart, kind);
}

void GetFgBg(const std::vector<LayerText>& texts, TrainRec& area, int32_t ownerPart, uint8_t kind) {
    const auto given = std::find_if(texts.begin(), texts.end(), [](const LayerText& t) { return !t.text.empty(); });
    // All texts empty: nothing is read and nothing is stored.
    if (given == texts.end()) return;
    ParamTable& table = paramTable();
    ParamParser& parser = paramParser();
    const int32_t savedBase = table.Base;
    const int32_t savedTop = table.Top;
    const std::u16string savedText = parser.ParamText;
    const int32_t savedPos = parser.ParamPos;
    // The destructor puts the table bounds and the parser's text and position back on every exit.
    // It holds a reference to savedText, which is declared before it and so outlives it.
    struct Restore {
        ParamTable& t;
        ParamParser& p;
        int32_t base, top;
        const std::u16string& text;
        int32_t pos;
        ~Restore() {
            t.Base = base;
            t.Top = top;
            p.ParamText = text;
            p.ParamPos = pos;
        }
    } restore{table, parser, savedBase, savedTop, savedText, savedPos};
    // The layer's parameters start at the table's current top.
    table.Base = table.Top;

    LayerRecord layer;
    // The layer's band bitmaps are deleted when the call ends, after StoreLayer has taken what it
    // keeps.
    struct FreeLayer {
        LayerRecord& l;
        ~FreeLayer() { FreeLayerRecord(l); }
    } freeLayer{layer};

    const Placement place{area, ownerPart, kind, layer};
    bool first = true;
    for (const LayerText& part : texts) {
        if (part.text.empty()) continue;
        const ScriptPlaceScope where(PlaceOfText(part));
        try {
            // The strip canvas is selected once, at the first non-empty text.
            if (first) {
                frameStep(kSiteStart);
                SelectCanvas(kStripCanvas);
            }
            first = false;
            std::u16string text = plat::trim(part.text);
            // One pair of outer brackets around the whole text is dropped.
            if (text.size() >= 2 && text.front() == u'(' && text.back() == u')')
                text = plat::trim(text.substr(1, text.size() - 2));
            int32_t pos = 1;
            const int32_t end = static_cast<int32_t>(text.size()) + 1;
            // Every token moves pos on by at least its delimiter, so the loop ends with the text.
            for (int32_t guard = 0; pos < end && guard <= end; ++guard) {
                std::u16string element = paramParser().GetNextToken(text, pos, end, u";");
                if (!plat::trim(element).empty()) ReadElement(element, area, place);
            }
        } catch (...) {
            // A failing text is reported and the next text is still read into the same layer.
            Report(31018, u" in GetFgBg Part 1");
        }
    }
    // Other kinds are read and placed but never stored.
    if (kind != layer_kind::kBackground && kind != layer_kind::kForeground && kind != layer_kind::kTemporary) return;
    // Storing runs under the place of the first non-empty text.
    const ScriptPlaceScope where(PlaceOfText(*given));
    try {
        StoreLayer(area, ownerPart, kind, layer);
    } catch (...) {
        Report(31019, u" in GetFgBg Part 2");
    }
}

void FreeTempPieces(TrainRec& area) {
    for (auto [list, count] :
         {std::pair{&area.TgPieces, &area.TgPieceCount}, std::pair{&area.GrowPieces, &area.GrowPieceCount}}) {
        // Each piece's buffer and surface are freed, including the placeholder at element 0.
        for (LayerPiece& p : *list) {
            LvHandle buffer = static_cast<LvHandle>(p.Buffer);
            FreeDrawBuffer(buffer);
            LvHandle surface = static_cast<LvHandle>(p.Surface);
            if (surface != 0) lv::DeleteSurface(&surface);
        }
        // Each list goes back to just the placeholder element, and its count to 0.
        list->assign(1, LayerPiece{});
        *count = 0;
    }
}

void FreeLayerPieces(TrainRec& area) {
    // Frees the temporary and grow pieces, then the foreground pieces; background blocks hold no
    // buffers and are not freed here.
    FreeTempPieces(area);
    for (auto [list, count] : {std::pair{&area.FgPieces, &area.FgPieceCount}}) {
        for (LayerPiece& p : *list) {
            LvHandle buffer = static_cast<LvHandle>(p.Buffer);
            FreeDrawBuffer(buffer);
            LvHandle surface = static_cast<LvHandle>(p.Surface);
            if (surface != 0) lv::DeleteSurface(&surface);
        }
        list->assign(1, LayerPiece{});
        *count = 0;
    }
}

}  // namespace yov
