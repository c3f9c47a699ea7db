/*
 * Runs the show's four-row panel: speed, track limit, length limit and load limit, each a slider
 * with a text, the last three with a check box. ScrPanelInit saves the mode's limit settings and
 * the running speed, sets ranges and values, and shows the panel. Edited texts come through
 * ScrValueChange, which checks them against the slider's range and writes them at once to the
 * running speed or the mode's limits, and check boxes through ScrLimitCheck. ScrPanelCommand then
 * closes the panel, putting the saved values back, keeping the edits or also storing them. Every
 * step that needs the controls does nothing while none are set.
 */
#include "program/show/show_panel.h"

#include <algorithm>
#include <cmath>

#include "platform/numbers.h"
#include "program/core/settings/settings_table.h"
#include "program/core/windows/window_placement.h"
#include "program/core/state/program_state.h"
#include "program/core/texts/number_text.h"
#include "program/scene/script_reader.h"
#include "program/show_data/show_state.h"
#include "program/show/show_part.h"

namespace yov {

namespace {

constexpr int kSpeedRow = 0;
constexpr int kTracksRow = 1;
constexpr int kLengthRow = 2;
constexpr int kLoadRow = 3;
constexpr int32_t kLengthUnit = 100;  // pixels per step of the length slider

// The limit settings hold two slots each: slot 0 for ShowMode 0, slot 1 for every other mode.
size_t modeIndex() { return programState().run.ShowMode == 0 ? 0 : 1; }
// When the script sets the speed, the speed row is disabled and the panel never writes the speed
// setting.
bool speedFixed() { return scriptReader().S.Run.SpeedSet != 0; }

int32_t rounded(double v) { return plat::clampToInt32(v); }

// Screen height over the line pitch: the vehicle height with the script's extra heights
// above and below a line.
int32_t linesOnScreen() {
    const RunSettings& run = scriptReader().S.Run;
    // Summed in 64 bits so the three 32-bit heights cannot overflow; e.g. height 40 plus 5 above
    // and 5 below gives pitch 50, and a 768-pixel screen gives 15 lines.
    const int64_t pitch = int64_t{programState().Shared.PictureHeight} + run.LayerAbove + run.LayerBelow;
    // A zero or negative pitch gives 1 instead of a division by zero, and the result is at least
    // 1, so the tracks slider's range 1..n is never empty.
    if (pitch <= 0) return 1;
    return static_cast<int32_t>(std::max<int64_t>(1, screenSizePx().height() / pitch));
}

void setSlider(ShowPanelControls& c, int row, int32_t value) {
    // The value is clamped into the slider's current range, so a saved track limit of 40 with 15
    // lines on screen shows as 15; the saved setting is not touched here.
    c.setSliderValue(row, std::clamp(value, c.sliderMinimum(row), c.sliderMaximum(row)));
    // The text follows the slider also when the value did not change.
    HandleSliderChange(row);
}

}  // namespace

PanelState& panelState() { return *program().show->panel; }

void SetPanelControls(ShowPanelControls* controls) { program().show->panelControls = controls; }
ShowPanelControls* PanelControls() { return program().show->panelControls; }

void ScrPanelInit() {
    ShowPanelControls* c = program().show->panelControls;
    if (c == nullptr) return;
    PanelState& p = panelState();
    ShowState& ss = showState();
    ShowSettings& s = programState().settings.Show;
    const size_t m = modeIndex();
    p.LinesOnScreen = linesOnScreen();
    // The controls are laid out once for the panel state's lifetime, then only centred on each
    // opening.
    if (p.LaidOut == 0) {
        c->layOut();
        p.LaidOut = 1;
    }
    c->centre();
    c->setRowEnabled(kSpeedRow, !speedFixed());

    // The values first: a slider whose range changes may move, which rewrites them.
    const int32_t speed = std::clamp(rounded(double{ss.SpeedFactor} * 1000.0), 1, 100);
    p.SavedSpeed = speed;
    ss.SpeedFactor = static_cast<float>(speed) * 0.001f;
    // These saved copies are what button 1 of ScrPanelCommand puts back.
    p.SavedLenB = s.LimLenB[m];
    p.SavedLenV = s.LimLenV[m];
    p.SavedLinB = s.LimLinB[m];
    p.SavedLinV = s.LimLinV[m];
    p.SavedProcB = s.LimProcB[m];
    p.SavedProcV = s.LimProcV[m];
    c->setSliderRange(kSpeedRow, 1, 100);
    setSlider(*c, kSpeedRow, speed);

    c->setSliderRange(kTracksRow, 1, p.LinesOnScreen);
    setSlider(*c, kTracksRow, p.SavedLinV);
    // e.g. 15 lines on a 1024-pixel-wide screen give 15 × 1024 / 100 = 153 steps.
    const int64_t lengthMax = int64_t{p.LinesOnScreen} * screenSizePx().width() / kLengthUnit;
    c->setSliderRange(kLengthRow, 1, static_cast<int32_t>(std::clamp<int64_t>(lengthMax, 1, INT32_MAX)));
    // A length limit of 750 pixels sits on step 7, and its text then reads 700.
    setSlider(*c, kLengthRow, p.SavedLenV / kLengthUnit);
    c->setSliderRange(kLoadRow, 1, 300);
    // The load factor is shown in tenths: 1.5 shows 15, and the range 1..300 covers 0.1 to 30.
    setSlider(*c, kLoadRow, rounded(double{p.SavedProcV} * 10.0));

    // Each ScrLimitCheck call enables its row to match the box and writes the same flag back into
    // the mode's settings.
    c->setChecked(kTracksRow, p.SavedLinB != 0);
    ScrLimitCheck(kTracksRow);
    c->setChecked(kLengthRow, p.SavedLenB != 0);
    ScrLimitCheck(kLengthRow);
    c->setChecked(kLoadRow, p.SavedProcB != 0);
    ScrLimitCheck(kLoadRow);

    p.InvalidBits = 0;
    c->setAcceptEnabled(true);
    c->setPanelVisible(true);
    p.PanelOpen = 1;
}

// Only the tracks, length and load rows have a box. The flag goes into the mode's settings at
// once, so only button 1 undoes it.
void ScrLimitCheck(int row) {
    ShowPanelControls* c = program().show->panelControls;
    if (c == nullptr || row < kTracksRow || row > kLoadRow) return;
    const bool on = c->checked(row);
    c->setRowEnabled(row, on);
    ShowSettings& s = programState().settings.Show;
    const size_t m = modeIndex();
    const uint8_t flag = on ? 1 : 0;
    if (row == kTracksRow) s.LimLinB[m] = flag;
    if (row == kLengthRow) s.LimLenB[m] = flag;
    if (row == kLoadRow) s.LimProcB[m] = flag;
}

void HandleSliderChange(int row) {
    ShowPanelControls* c = program().show->panelControls;
    // The text shows the setting's own unit, so the length row is multiplied by 100.
    if (c == nullptr || row < 0 || row >= kPanelRows) return;
    int64_t v = c->sliderValue(row);
    if (row == kLengthRow) v *= kLengthUnit;
    c->setText(row, decimal(v));
}

void ScrValueChange(int row) {
    ShowPanelControls* c = program().show->panelControls;
    if (c == nullptr || row < 0 || row >= kPanelRows) return;
    PanelState& p = panelState();
    // A text that is no number (half typed, empty) changes nothing.
    const std::u16string text = c->text(row);
    if (!plat::isNumeric(text)) return;
    const double v = plat::val(text);
    // e.g. a length text of 750 gives slider step 7 (7.5 truncated) while the limit stores 750,
    // and a text of 49 gives step 0, below the minimum.
    const double slider = row == kLengthRow ? std::trunc(plat::roundHalfEven(v) / kLengthUnit) : plat::roundHalfEven(v);
    // One bit per row; Accept is enabled only while all of them are clear.
    const uint8_t bit = static_cast<uint8_t>(1u << row);
    // Written as a negated range test so that a NaN also counts as out of range.
    if (!(slider >= c->sliderMinimum(row) && slider <= c->sliderMaximum(row))) {
        p.InvalidBits |= bit;
    } else {
        p.InvalidBits = static_cast<uint8_t>(p.InvalidBits & ~bit);
        // Moving the slider rewrites the text, which comes back here before v is applied.
        if (c->sliderValue(row) != static_cast<int32_t>(slider)) c->setSliderValue(row, static_cast<int32_t>(slider));
        ShowSettings& s = programState().settings.Show;
        const size_t m = modeIndex();
        switch (row) {
        // Speed changes the running show at once: 50 gives 0.05.
        case kSpeedRow: showState().SpeedFactor = static_cast<float>(v * 0.001); break;
        case kTracksRow: s.LimLinV[m] = rounded(v); break;
        case kLengthRow: s.LimLenV[m] = rounded(v); break;
        // Load text 15 is stored as 1.5.
        default: s.LimProcV[m] = static_cast<float>(v / 10.0); break;
        }
    }
    c->setAcceptEnabled(p.InvalidBits == 0);
}

// Button 1 writes the saved speed and limits back into the mode's settings, button 2 keeps the
// running speed as the setting, and button 3 does the same and also stores it all. The panel
// closes for any value.
void ScrPanelCommand(int button) {
    PanelState& p = panelState();
    ShowSettings& s = programState().settings.Show;
    const size_t m = modeIndex();
    const bool fixed = speedFixed();
    const float running = showState().SpeedFactor;
    switch (button) {
    case 1:
        if (!fixed) s.SpeedFactor[m] = static_cast<float>(p.SavedSpeed) * 0.001f;
        s.LimLenB[m] = p.SavedLenB;
        s.LimLenV[m] = p.SavedLenV;
        s.LimLinB[m] = p.SavedLinB;
        s.LimLinV[m] = p.SavedLinV;
        s.LimProcB[m] = p.SavedProcB;
        s.LimProcV[m] = p.SavedProcV;
        break;
    case 2:
        if (!fixed) s.SpeedFactor[m] = running;
        break;
    case 3: {
        // Stored through the settings' own rows, in the encoding start-up reads back.
        if (!fixed) s.SpeedFactor[m] = running;
        for (const char16_t* name :
             {u"Speed", u"LimLenB", u"LimLenV", u"LimLinB", u"LimLinV", u"LimProcB", u"LimProcV"}) {
            // A speed fixed by the script is not stored.
            if (fixed && std::u16string_view(name) == u"Speed") continue;
            if (const SettingSpec* row = FindSetting(name)) SaveSetting(*row, static_cast<int>(m));
        }
        break;
    }
    default: break;
    }
    p.PanelOpen = 0;
    if (program().show->panelControls != nullptr) program().show->panelControls->setPanelVisible(false);
}

}  // namespace yov
