#include "program/trains/scene_layers.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "program/core/pictures/anim_pools.h"
#include "program/core/pictures/canvas_copy.h"
#include "program/core/params/param_table.h"
#include "program/core/pictures/picture_ref.h"
#include "program/core/startup/terminate_signal.h"
#include "program/core/texts/program_error.h"
#include "program/scene/scene_records.h"
#include "program/scene/script_reader.h"
#include "program/trains/section_table.h"
#include "program/trains/train_records.h"
#include "program/trains/area_painting.h"
#include "program/core/state/program_state.h"
#include "program/show_data/display_state.h"
#include "program/trains/fg_bg_areas.h"
#include "program/trains/line_area.h"

namespace yov {

namespace {

constexpr int32_t kSiteCatchUp = 10803;
constexpr int16_t kScenePainted = 16;

// A foreground part for a record whose layer text asks for one: its animations need an owner.
void giveForegroundPart(int32_t train, const std::vector<LayerText>& texts) {
    const bool any = std::any_of(texts.begin(), texts.end(), [](const LayerText& t) { return !t.text.empty(); });
    if (!any || picParts().valid(trains().at(train).FgPart)) return;
    const int32_t fg = AllocPicPart(static_cast<uint8_t>(train));
    picParts()[fg].Kind = kFgPartKind;
    trains().at(train).FgPart = fg;
}

}  // namespace

void PaintSceneBackground(int32_t scene) {
    // Copies: a frame step while the layer builds may grow the section table.
    std::u16string bg = sectRec(trains().at(scene).Sect).Background;
    const int32_t bgLine = sectRec(trains().at(scene).Sect).BackgroundOwner;
    std::u16string way, fg, tg, points;
    PaintObject(trains().at(scene), way, fg, 0, bg, bgLine, tg, 0, points);
}

namespace {

// The texts of a path block's layer: its header's (with the header that gave it), then each
// different one its own lines give, with the line.
std::vector<LayerText> PathLayer(int32_t path, std::u16string_view aliases, const std::u16string& header,
                                 int32_t owner) {
    std::vector<LayerText> texts{LayerText{header, owner}};
    const int32_t range = SectRangeRecord(path);
    const int32_t first = std::max(sectRec(range).First, 1);
    const int32_t last = std::min(sectRec(range).LastPlain, scriptReader().S.MemberCount);
    ParamTable& table = paramTable();
    struct Scope {
        ParamTable& t;
        int32_t base, top;
        ~Scope() {
            t.Base = base;
            t.Top = top;
        }
    } scope{table, table.Base, table.Top};
    table.Base = table.Top;
    for (int32_t m = first; m <= last; ++m) {
        // A path of a few hundred thousand lines takes seconds to walk (many more in a
        // sanitizer build) and takes no events meanwhile: a stop is heard here, as the script
        // reader hears it before every line.
        if (TerminateRequested()) throw ProgramError(error_number::kReported, u"");
        const std::u16string line = scriptItem(m).Text;
        if (line.empty() || line.front() == u'$') continue;
        std::u16string text;
        try {
            table.ParseParams(line);
            text = table.GetParam(aliases, u"");
        } catch (const ProgramError& e) {
            // The line's own start reports what cannot be read on it.
            if (e.number() == error_number::kReported && programState().run.StopRequest != 0) throw;
            continue;
        }
        const bool known = std::any_of(texts.begin(), texts.end(), [&](const LayerText& t) { return t.text == text; });
        if (!text.empty() && !known) texts.push_back(LayerText{text, m});
    }
    return texts;
}

}  // namespace

void PaintScenePath(int32_t path) {
    const int32_t block = trains().at(path).Sect;
    const SectRec sect = sectRec(block);
    std::u16string way = sect.Way, tg = sect.TempBackground;
    const std::vector<LayerText> fg = PathLayer(block, u"FG,FOREGROUND", sect.Foreground, sect.ForegroundOwner);
    const std::vector<LayerText> bg = PathLayer(block, u"BG,BACKGROUND", sect.Background, sect.BackgroundOwner);
    giveForegroundPart(path, fg);
    PaintPathOverScene(trains().at(path), way, fg, bg, tg, sect.TempBackgroundOwner);
}

void PaintSceneForeground(int32_t scene) {
    const std::vector<LayerText> fg{
        LayerText{sectRec(trains().at(scene).Sect).Foreground, sectRec(trains().at(scene).Sect).ForegroundOwner}};
    giveForegroundPart(scene, fg);
    if (!fg.front().text.empty()) {
        TrainRec& r = trains().at(scene);
        r.FgText = fg.front().text;
        r.FgLine = fg.front().line;
        r.FgSpanBottom = 0;
        r.FgSpanTop = r.VehicleHeight;
        GetFgBg(fg, r, r.FgPart, layer_kind::kForeground);
    }
    TrainRec& r = trains().at(scene);
    if (programState().run.BatchMode != 0) {
        CopyRectEx(0, 0, r.AreaLeftX, r.AreaTopY, r.Width, r.BandHeight, r.SceneDC, 0, r.AreaLeftX, r.AreaTopY, 1, 0,
                   r.SceneSurface, 0, kSiteCatchUp);
    }
    SetLayerFlags(r, static_cast<int16_t>(kScenePainted | (r.LayerFlags & 0x77)));
    CleanPictureCache();
}

}  // namespace yov
