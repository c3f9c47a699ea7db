/*
 * Holds the table of numeric settings and the code that reads each row from the settings registry
 * into the program state and writes it back. A row's get and put are function pointers to
 * templates that reach one field of the program state. A read runs GetRegNumber or GetRegNumberIn,
 * then the row's read rule, then a range check that writes a log line, then scaling through put. A
 * save runs the other way: get, division by scale, then SaveRegNumber. ReadStartupSettings and
 * ReadDisplayModeSettings walk the same table in a fixed order.
 */
#include "program/core/settings/settings_table.h"

#include <algorithm>
#include <type_traits>
#include <climits>

#include "platform/numbers.h"
#include "platform/text.h"
#include "program/core/settings/desktop_mode_setting.h"
#include "program/core/settings/settings.h"
#include "program/core/state/program_state.h"

namespace yov {

namespace {

// Indexed by at(mode): the letter added to a per-mode base name, so "Speed" becomes "SpeedW" or
// "SpeedF".
constexpr const char16_t* kModeLetter[2] = {u"W", u"F"};

ShowSettings& show() { return programState().settings.Show; }
// Full screen maps to index 1 and every other mode, window included, maps to 0. This one index
// serves both kModeLetter and the two-element per-mode arrays of ShowSettings.
size_t at(int mode) { return mode == kFullScreenMode ? 1 : 0; }

// The memory copies. Each row's get and put are written out once here, so that the table
// below stays a few lines of facts per setting.
template <auto Field>
double getShow(int mode) {
    // Field points to a two-element array member of ShowSettings. The element for the mode is
    // widened to double so that every row shares one get signature.
    return static_cast<double>((show().*Field)[at(mode)]);
}
template <auto Field>
void putShow(int mode, double v) {
    // The double is converted back to the element's own type, so an integer element drops any
    // fraction left after scaling.
    auto& element = (show().*Field)[at(mode)];
    element = static_cast<std::remove_reference_t<decltype(element)>>(v);
}
template <auto Field>
double getSetting(int) {
    return static_cast<double>(programState().settings.*Field);
}
template <auto Field>
void putSetting(int, double v) {
    // Every row that uses these fields has a read rule that keeps the number within 0..255: either
    // a mask of 1 or 3, or the Field range 0..255. The uint8_t conversion relies on this.
    programState().settings.*Field = static_cast<uint8_t>(v);
}
template <auto Field>
double getMode(int) {
    return static_cast<double>(programState().settings.Mode.*Field);
}
template <auto Field>
void putMode(int, double v) {
    // The DDX, DDY, DDB and DDF rows are read within INT16_MIN..INT16_MAX before reaching here.
    // The conversion takes whatever type the field has.
    auto& field = programState().settings.Mode.*Field;
    field = static_cast<std::remove_reference_t<decltype(field)>>(v);
}
// "Cache" lives in the scene state rather than in the settings. Its Field range of 0..255 matches
// the uint8_t it is stored in.
double getCache(int) { return programState().scene.CacheMode; }
void putCache(int, double v) { programState().scene.CacheMode = static_cast<uint8_t>(v); }

using M = SettingModes;
using R = ReadRule;
using W = WriteRule;
constexpr SettingReader kStart = SettingReader::Startup;
constexpr SettingReader kDialog = SettingReader::Dialog;

// A row per value in three lines: the value and its default; what a stored number reads as and
// what the dialog stores, naming only the numbers those rules use; the memory copy.
// clang-format off
const SettingSpec kTable[] = {
    {.name = u"Cache", .modes = M::None, .reader = kStart, .defaultValue = 0,
     .read = R::Field, .readMin = 0, .readMax = 255, .write = W::Refuse, .writeMin = 0, .writeMax = 3,
     .get = getCache, .put = putCache},
    {.name = u"Random", .modes = M::Both, .reader = kStart, .defaultValue = 2,
     .read = R::Mask, .readMask = 3, .write = W::Refuse, .writeMin = 0, .writeMax = 3,
     .get = getShow<&ShowSettings::Random>, .put = putShow<&ShowSettings::Random>},
    {.name = u"NStpClk", .modes = M::Both, .reader = kStart, .defaultValue = 1,
     .read = R::Mask, .readMask = 1, .write = W::Refuse, .writeMin = 0, .writeMax = 1,
     .get = getShow<&ShowSettings::NStpClk>, .put = putShow<&ShowSettings::NStpClk>},
    {.name = u"NStpMov", .modes = M::Both, .reader = kStart, .defaultValue = 1,
     .read = R::Mask, .readMask = 1, .write = W::Refuse, .writeMin = 0, .writeMax = 1,
     .get = getShow<&ShowSettings::NStpMov>, .put = putShow<&ShowSettings::NStpMov>},
    {.name = u"NStpKey", .modes = M::Both, .reader = kStart, .defaultValue = 0,
     .read = R::Mask, .readMask = 1, .write = W::Refuse, .writeMin = 0, .writeMax = 1,
     .get = getShow<&ShowSettings::NStpKey>, .put = putShow<&ShowSettings::NStpKey>},
    {.name = u"Speed", .modes = M::Both, .reader = kStart, .defaultValue = 25,
     .read = R::Any, .scale = 0.001, .write = W::Clamp, .writeMin = 1, .writeMax = 100,
     .get = getShow<&ShowSettings::SpeedFactor>, .put = putShow<&ShowSettings::SpeedFactor>},
    {.name = u"LimLenB", .modes = M::Both, .reader = kStart, .defaultValue = 0,
     .read = R::Mask, .readMask = 1, .write = W::Refuse, .writeMin = 0, .writeMax = 1,
     .get = getShow<&ShowSettings::LimLenB>, .put = putShow<&ShowSettings::LimLenB>},
    {.name = u"LimLenV", .modes = M::Both, .reader = kStart, .defaultValue = 4000,
     .read = R::Any, .write = W::Refuse, .writeMin = 100, .writeMax = INT32_MAX,
     .get = getShow<&ShowSettings::LimLenV>, .put = putShow<&ShowSettings::LimLenV>},
    {.name = u"LimLinB", .modes = M::Both, .reader = kStart, .defaultValue = 0,
     .read = R::Mask, .readMask = 1, .write = W::Refuse, .writeMin = 0, .writeMax = 1,
     .get = getShow<&ShowSettings::LimLinB>, .put = putShow<&ShowSettings::LimLinB>},
    {.name = u"LimLinV", .modes = M::Both, .reader = kStart, .defaultValue = 3,
     .read = R::Any, .write = W::Any,
     .get = getShow<&ShowSettings::LimLinV>, .put = putShow<&ShowSettings::LimLinV>},
    {.name = u"LimProcB", .modes = M::Both, .reader = kStart, .defaultValue = 0,
     .read = R::Mask, .readMask = 1, .write = W::Refuse, .writeMin = 0, .writeMax = 1,
     .get = getShow<&ShowSettings::LimProcB>, .put = putShow<&ShowSettings::LimProcB>},
    {.name = u"LimProcV", .modes = M::Both, .reader = kStart, .defaultValue = 70,
     .read = R::Any, .scale = 0.1, .write = W::Refuse, .writeMin = 1, .writeMax = 300,
     .get = getShow<&ShowSettings::LimProcV>, .put = putShow<&ShowSettings::LimProcV>},
    {.name = u"SkipErr", .modes = M::Both, .reader = kStart, .defaultValue = 1,
     .read = R::Mask, .readMask = 1, .write = W::Refuse, .writeMin = 0, .writeMax = 1,
     .get = getShow<&ShowSettings::SkipErr>, .put = putShow<&ShowSettings::SkipErr>},
    {.name = u"DrawAlg", .modes = M::WindowOnly, .reader = kStart, .defaultValue = 1,
     .read = R::Mask, .readMask = 1, .write = W::Refuse, .writeMin = 0, .writeMax = 1,
     .get = getShow<&ShowSettings::DrawAlg>, .put = putShow<&ShowSettings::DrawAlg>},
    // A method that no longer exists draws whole trains with GDI.
    {.name = u"DrawAlg", .modes = M::FullScreenOnly, .reader = kStart, .defaultValue = 4,
     .read = R::Within, .readMin = 0, .readMax = 4, .otherwise = 1, .write = W::Refuse, .writeMin = 0, .writeMax = 4,
     .get = getShow<&ShowSettings::DrawAlg>, .put = putShow<&ShowSettings::DrawAlg>},
    {.name = u"ColTrans", .modes = M::None, .reader = kStart, .defaultValue = 0,
     .read = R::Mask, .readMask = 3, .write = W::Refuse, .writeMin = 0, .writeMax = 3,
     .get = getSetting<&SettingsRead::ColTrans>, .put = putSetting<&SettingsRead::ColTrans>},
    {.name = u"Priority", .modes = M::None, .reader = kStart, .defaultValue = 1,
     .read = R::Mask, .readMask = 1, .write = W::Refuse, .writeMin = 0, .writeMax = 1,
     .get = getSetting<&SettingsRead::HighPriority>, .put = putSetting<&SettingsRead::HighPriority>},
    {.name = u"Music", .modes = M::None, .reader = kStart, .defaultValue = 0,
     .read = R::Mask, .readMask = 1, .write = W::Refuse, .writeMin = 0, .writeMax = 1,
     .get = getSetting<&SettingsRead::Music>, .put = putSetting<&SettingsRead::Music>},
    {.name = u"UseDefDir", .modes = M::None, .reader = kStart, .defaultValue = 1,
     .read = R::Mask, .readMask = 1, .write = W::Refuse, .writeMin = 0, .writeMax = 1,
     .get = getSetting<&SettingsRead::UseDefDir>, .put = putSetting<&SettingsRead::UseDefDir>},
    // Read into bytes that nothing else uses; the dialog never stores them.
    {.name = u"StbZ", .modes = M::None, .reader = kStart, .defaultValue = 6,
     .read = R::Field, .readMin = 0, .readMax = 255, .write = W::Refuse, .writeMin = 0, .writeMax = 255,
     .get = getSetting<&SettingsRead::StbZ>, .put = putSetting<&SettingsRead::StbZ>},
    {.name = u"TvlZ", .modes = M::None, .reader = kStart, .defaultValue = 6,
     .read = R::Field, .readMin = 0, .readMax = 255, .write = W::Refuse, .writeMin = 0, .writeMax = 255,
     .get = getSetting<&SettingsRead::TvlZ>, .put = putSetting<&SettingsRead::TvlZ>},
    // The display mode: read by the dialog and the display start (ReadDisplayModeSettings).
    {.name = kKeepDesktopModeName, .modes = M::None, .reader = kDialog, .defaultValue = kKeepDesktopModeDefault,
     .read = R::Mask, .readMask = kKeepDesktopModeMask, .write = W::Refuse, .writeMin = 0, .writeMax = 1,
     .get = getMode<&DisplayModeSettings::KeepDesktop>, .put = putMode<&DisplayModeSettings::KeepDesktop>},
    {.name = u"DDX", .modes = M::None, .reader = kDialog, .defaultValue = 1024,
     .read = R::Field, .readMin = INT16_MIN, .readMax = INT16_MAX, .write = W::Any,
     .get = getMode<&DisplayModeSettings::Width>, .put = putMode<&DisplayModeSettings::Width>},
    {.name = u"DDY", .modes = M::None, .reader = kDialog, .defaultValue = 768,
     .read = R::Field, .readMin = INT16_MIN, .readMax = INT16_MAX, .write = W::Any,
     .get = getMode<&DisplayModeSettings::Height>, .put = putMode<&DisplayModeSettings::Height>},
    {.name = u"DDB", .modes = M::None, .reader = kDialog, .defaultValue = 16,
     .read = R::Field, .readMin = INT16_MIN, .readMax = INT16_MAX, .write = W::Any,
     .get = getMode<&DisplayModeSettings::Depth>, .put = putMode<&DisplayModeSettings::Depth>, .machineDefault = DefaultModeDepth},
    {.name = u"DDF", .modes = M::None, .reader = kDialog, .defaultValue = 0,
     .read = R::Field, .readMin = INT16_MIN, .readMax = INT16_MAX, .write = W::Any,
     .get = getMode<&DisplayModeSettings::Refresh>, .put = putMode<&DisplayModeSettings::Refresh>},
};
// clang-format on

bool sameName(std::u16string_view a, std::u16string_view b) { return plat::lcase(a) == plat::lcase(b); }

}  // namespace

// Rows come in table order, which is start-up's reading order. "DrawAlg" has two rows, one per
// mode, and FindSetting returns the first row that matches.
std::span<const SettingSpec> settingsTable() { return kTable; }

// Rows of None and Both exist in any mode, so the default branch answers true for them.
bool SettingHasMode(const SettingSpec& spec, int mode) {
    switch (spec.modes) {
    case M::WindowOnly: return mode == kWindowMode;
    case M::FullScreenOnly: return mode == kFullScreenMode;
    default: return true;
    }
}

// The mode's letter is added for any row other than None, without checking SettingHasMode. The
// WindowOnly "DrawAlg" row given full screen still yields "DrawAlgF".
std::u16string SettingValueName(const SettingSpec& spec, int mode) {
    if (spec.modes == M::None) return spec.name;
    return std::u16string(spec.name) + kModeLetter[at(mode)];
}

// Names are compared after lcase, so "speedf" finds the Speed row with full screen. A None or Both
// row answers to its base name and sets *mode to window. A WindowOnly or FullScreenOnly row
// answers only to its suffixed name, so "DrawAlg" alone finds nothing. "DrawAlgF" skips the window
// row, whose mode test fails, and returns the second row.
const SettingSpec* FindSetting(std::u16string_view name, int* mode) {
    for (const SettingSpec& spec : settingsTable()) {
        if (spec.modes == M::None || spec.modes == M::Both) {
            if (sameName(name, spec.name)) {
                if (mode != nullptr) *mode = kWindowMode;
                return &spec;
            }
        }
        // The None check stops "Cache" from also answering to "CacheW" or "CacheF".
        for (int m : {kWindowMode, kFullScreenMode}) {
            if (spec.modes != M::None && SettingHasMode(spec, m) && sameName(name, SettingValueName(spec, m))) {
                if (mode != nullptr) *mode = m;
                return &spec;
            }
        }
    }
    // When nothing matches, *mode is left as it was.
    return nullptr;
}

int32_t DefaultOf(const SettingSpec& spec) {
    // Only the DDB row has machineDefault, so its default is asked for again on each call rather
    // than fixed in the table.
    return spec.machineDefault != nullptr ? spec.machineDefault() : spec.defaultValue;
}

// A Mask row with mask 3 reads 6 as 2 and -1 as 3. The full-screen DrawAlg row reads 7 as its
// otherwise value, 1. A Field row outside its range gives DefaultOf, and an Any row passes the
// number unchanged.
int32_t ApplyReadRule(const SettingSpec& spec, int32_t stored) {
    switch (spec.read) {
    case R::Mask: return stored & spec.readMask;
    case R::Within: return stored < spec.readMin || stored > spec.readMax ? spec.otherwise : stored;
    case R::Field: return stored < spec.readMin || stored > spec.readMax ? DefaultOf(spec) : stored;
    case R::Any: break;
    }
    return stored;
}

namespace {

// A stored number outside what its row can mean reads as before where the rule says so (a
// flag's low bits, a method's replacement, the default of a field), an amount outside what
// the dialog stores is brought into that range; either way the log names the setting and the
// number, since a value nobody could have chosen otherwise changes the show without a word.
int32_t Sanitized(const SettingSpec& spec, const std::u16string& name, int32_t stored) {
    // The read rule is applied first. The switch below only decides whether to log and, for Any
    // rows, whether to clamp.
    const int32_t taken = ApplyReadRule(spec, stored);
    switch (spec.read) {
    case R::Mask:
        // The log uses 0..mask as the range. A negative stored number, or one above the mask, is
        // named even though masking has already produced a usable value.
        if (stored < 0 || stored > spec.readMask) LogSettingTaken(name, stored, 0, spec.readMask, taken);
        return taken;
    case R::Within:
        if (stored < spec.readMin || stored > spec.readMax)
            LogSettingTaken(name, stored, spec.readMin, spec.readMax, taken);
        return taken;
    case R::Field: return taken;  // GetRegNumberIn said it
    case R::Any: break;
    }
    // Any rows fall through to the dialog's write range, so the bounds of a Refuse or Clamp row
    // also limit what is read. A number the dialog could never have stored therefore never reaches
    // memory.
    if (spec.write == W::Any || (stored >= spec.writeMin && stored <= spec.writeMax)) return taken;
    // "SpeedW" stored as 500, with write range 1..100, becomes 100 and is logged, giving 0.1 in
    // memory. "LimLenF" stored as 50 becomes 100.
    const int32_t clamped = std::clamp(stored, spec.writeMin, spec.writeMax);
    LogSettingTaken(name, stored, spec.writeMin, spec.writeMax, clamped);
    return clamped;
}

}  // namespace

void ReadSetting(const SettingSpec& spec, int mode) {
    // The per-mode value name is built once and used both for the registry read and in any log
    // line.
    const std::u16string name = SettingValueName(spec, mode);
    // A number too wide for its field takes the default, and the log names the value.
    const int32_t fallback = DefaultOf(spec);
    // Field rows pass their range to GetRegNumberIn, which replaces and logs an out-of-range
    // number itself. Other rows read the full 32-bit range and leave the limits to Sanitized. A
    // missing value comes back as the fallback and still passes through Sanitized.
    const int32_t stored = spec.read == R::Field ? GetRegNumberIn(name, fallback, spec.readMin, spec.readMax)
                                                 : GetRegNumber(name, fallback);
    // Scaling happens after sanitizing, so every range is in stored units. Speed's stored 25
    // becomes 0.025, and LimProcV's 70 becomes 7.
    spec.put(mode, static_cast<double>(Sanitized(spec, name, stored)) * spec.scale);
}

int32_t EncodeSetting(const SettingSpec& spec, double memory) {
    // Rounding absorbs the small error of dividing by a fractional scale, so 7.0 / 0.1 is stored
    // as 70. clampToInt32 keeps a huge memory value within the stored 32-bit range.
    return plat::clampToInt32(plat::roundHalfEven(memory / spec.scale));
}

// Speed (Clamp 1..100) turns 150 into 100. LimLenV (Refuse 100..INT32_MAX) refuses 50. LimLinV
// (Any) takes any number.
std::optional<int32_t> AcceptedForWriting(const SettingSpec& spec, int32_t number) {
    switch (spec.write) {
    case W::Any: return number;
    case W::Clamp: return std::clamp(number, spec.writeMin, spec.writeMax);
    case W::Refuse:
        if (number < spec.writeMin || number > spec.writeMax) return std::nullopt;
        return number;
    }
    // Reached only by a WriteRule value outside the three cases, which is then taken as given.
    return number;
}

void SaveSetting(const SettingSpec& spec, int mode) {
    // No write rule is applied here. The memory value is stored as encoded, always under the
    // program key itself, since no subkey is passed.
    SaveRegNumber(SettingValueName(spec, mode), EncodeSetting(spec, spec.get(mode)));
}

// The order is Cache first, then every Both row for the window, then every Both row for full
// screen. The remaining start-up rows follow in table order, each read in its only mode. Dialog
// rows are never read here.
void ReadStartupSettings() {
    const std::span<const SettingSpec> rows = settingsTable();
    for (const SettingSpec& spec : rows) {
        // Cache is a None row, so the 0 passed as the mode is ignored.
        if (spec.reader == kStart && spec.modes == M::None && sameName(spec.name, u"Cache")) ReadSetting(spec, 0);
    }
    for (int m : {kWindowMode, kFullScreenMode}) {
        for (const SettingSpec& spec : rows) {
            if (spec.reader == kStart && spec.modes == M::Both) ReadSetting(spec, m);
        }
    }
    for (const SettingSpec& spec : rows) {
        if (spec.reader != kStart || spec.modes == M::Both || sameName(spec.name, u"Cache")) continue;
        // A None row gets the window mode, which SettingValueName and the row's get and put
        // ignore.
        ReadSetting(spec, spec.modes == M::FullScreenOnly ? kFullScreenMode : kWindowMode);
    }
}

void ReadDisplayModeSettings() {
    // "DDX", "DDY", "DDB", "DDF", then "DDA".
    for (const SettingSpec& spec : settingsTable()) {
        // The keep-desktop row is skipped here so that it is read last, after the four numbers,
        // whatever its place in the table.
        if (spec.reader == kDialog && !sameName(spec.name, kKeepDesktopModeName)) ReadSetting(spec, 0);
    }
    // FindSetting finds this row by its base name because the row is None. If no row had that
    // name, nothing would be read.
    if (const SettingSpec* dda = FindSetting(kKeepDesktopModeName)) ReadSetting(*dda, 0);
}

}  // namespace yov
