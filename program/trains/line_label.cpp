/*
 * Draws a line's text label. The text, its row, position and colours come from the parameter
 * table, with the section record's values as defaults. The text is padded with a blank on each
 * side and measured, and it is drawn only when it fits below the base row and within the line's
 * width less the margin. The drawing goes to a surface of its own in batch mode and to a train
 * buffer otherwise, and the text-layer flag is raised only after a successful draw.
 */
#include "program/trains/line_label.h"

#include <cmath>
#include <string>

#include "platform/numbers.h"
#include "platform/text.h"
#include "program/core/binding/engine_binding.h"
#include "program/core/params/param_expr.h"
#include "program/core/pictures/canvas_hooks.h"
#include "program/core/pictures/canvas_memdc.h"
#include "program/core/state/program_state.h"
#include "program/core/params/descriptions.h"
#include "program/core/params/param_table.h"
#include "program/trains/section_table.h"
#include "program/show_data/show_state.h"
#include "program/trains/train_records.h"
#include "program/trains/area_painting.h"
#include "program/trains/line_area.h"
#include "program/trains/line_params.h"
#include "program/trains/train_buffer.h"
#include "program/trains/train_labels.h"
#include "program/trains/train_start.h"
#include "program/trains/train_text.h"

namespace yov {
namespace {

constexpr int32_t kSiteTextSurface = 13010;
constexpr int32_t kSiteTextBuffer = 32016;
constexpr int32_t kSiteTextBox = 18031;
// A label must leave this much of the line free.
constexpr int32_t kLineMargin = 40;

TrainRec& rec(int32_t train) { return trains().at(train); }

// To the nearest whole row, halves to even as every conversion of the script's numbers.
int32_t nearest(double v) { return std::isfinite(v) ? plat::clampToInt32(v) : 0; }

// Strips one pair of enclosing double quotes and trims what they held; a text without a quote at
// both ends stays as given, and a text of just two quotes becomes empty.
std::u16string unquoted(std::u16string text) {
    if (text.size() >= 2 && text.front() == u'"' && text.back() == u'"')
        text = plat::trim(std::u16string_view(text).substr(1, text.size() - 2));
    return text;
}

// Any text given for the aliases is parsed as a colour; only when none is given does the section's
// colour apply.
plat::COLORREF colourOf(std::u16string_view aliases, int32_t sectColour) {
    const std::u16string given = paramTable().GetParam(aliases, u"");
    return static_cast<plat::COLORREF>(given.empty() ? sectColour : paramParser().ParseColor(given, 0));
}

void drawLabel(plat::HDC dc, plat::HDC mask, int32_t x, int32_t y, const std::u16string& text, int32_t w, int32_t h,
               plat::COLORREF ink, plat::COLORREF paper) {
    // The text is written opaque: its box takes the background colour.
    FillRectColor(dc, mask, x, y, w, h, paper, plat::WHITENESS, kSiteTextBox);
    DrawShowText(dc, x, y, text, ink);
}

}  // namespace

void DrawTrainText(int32_t train, int32_t sect) {
    const int32_t fontHeight = displayState().ShowFontHeight;
    const int32_t below = rec(train).BelowBase;
    // Nothing is drawn when the band under the rail line is lower than one text row: BelowBase 12
    // with a 16-row font returns at once.
    if (below < fontHeight) return;
    const SectRec s = sectRec(sect);
    // LabelRow is set before the text is read, so it holds even when no text follows or the text
    // does not fit.
    rec(train).LabelRow = ClampLabelRow(paramTable().GetParamNumber(u"LY,LABY,LABELPOSITION", 5), below, fontHeight);

    std::u16string text = unquoted(paramTable().GetParam(u"TX,TEXT", s.LabelText));
    // Checked both before and after the expansion: an empty TX skips the expansion calls, and
    // fields that expand to nothing still leave no label.
    if (text.empty()) return;
    ExpandCaption(rec(train), text);
    text = ExpandTextFields(text);
    if (text.empty()) return;
    // The blanks are measured with the text, so the background box reaches one space past each
    // end.
    text = u" " + text + u" ";

    const TextExtent e = MeasureShowText(text);
    const int32_t w = e.Width;
    const int32_t h = e.Height;
    int32_t y = nearest(paramTable().GetParamNumber(u"TXY,TXVPOS,TEXTVERTICALPOSITION", s.LabelY));
    // The widened sum keeps a y near the int32 limit from wrapping; the label is pulled up so its
    // bottom meets BelowBase: y 20, h 16, below 30 gives y 14.
    if (int64_t{y} + h > below) y = below - h;
    // The label needs a width under Width - 40 and a y of at least 1: with Width 200 a 160-pixel
    // label is refused, as is any y pulled to 0 or below.
    if (!(w < rec(train).Width - kLineMargin && y > 0)) return;
    {
        // The record is fetched again through rec after each call, and this reference is held only
        // across plain stores.
        TrainRec& r = rec(train);
        r.TextWidth = w;
        r.TextHeight = h;
        r.TextY = y;
    }
    int32_t dir = 0;
    // Length w and half w/2 with dir 0 put the label's centre at the given position unless TXX
    // starts with a direction mark; the default is 50% of the line's width: Width 400 and w 100
    // give TextX 150.
    rec(train).TextX = lineReaders().EvalPosition(paramTable().GetParam(u"TXX,TXHPOS,TEXTPOSITION", s.LabelX), w, w / 2,
                                                  dir, kNoValue, kNoValue);
    const plat::COLORREF ink = colourOf(u"TXC,TEXTCOLOR", s.LabelColor);
    const plat::COLORREF paper = colourOf(u"TXB,TEXTBACKGROUNDCOLOR", s.LabelBackground);

    if (programState().run.BatchMode != 0) {
        const LvHandle surface = lv::CreateSurface(w, h, 0, kSiteTextSurface);
        rec(train).TextSurface = static_cast<int32_t>(surface);
        // A failed surface leaves TextSurface at 0 and returns before the text-layer flag is set.
        if (surface == 0) return;
        const LvHandle dc = lv::GetDDC(surface);
        if (dc != 0) {
            // The surface is drawn from its own origin with no mask DC.
            drawLabel(plat::HDC::FromValue(static_cast<int32_t>(dc)), {}, 0, 0, text, w, h, ink, paper);
            lv::ReleaseDDC(surface, dc);
        }
    } else {
        const TrainBufferView v = AllocTrainBuffer(w, h, 0, kSiteTextBuffer);
        TrainRec& r = rec(train);
        r.TextBuffer = static_cast<int32_t>(v.Handle);
        r.TextBufferData = {v.DC, v.X, v.Y};
        // A zero handle is stored like a good one, then the label is dropped without the flag.
        if (v.Handle == 0) return;
        drawLabel(plat::HDC::FromValue(v.DC), plat::HDC::FromValue(v.MaskDC), v.X, v.Y, text, w, h, ink, paper);
    }
    rec(train).LayerFlags |= layer_flag::kTextLayer;
    SetLayerFlags(rec(train), layer_flag::kTextLayer);
}

}  // namespace yov
