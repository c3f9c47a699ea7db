/*
 * Stores and reads the values the settings dialog edits, finding each value name's spec and mode
 * in the settings table. StoreSetting is the one write path, and the other functions read back
 * through StoredNumber to report what was kept.
 */
#include "program/dialogs/cfg_settings.h"

#include <optional>

#include "platform/numbers.h"
#include "program/dialogs/cfg_state.h"
#include "program/core/settings/settings_table.h"

namespace yov {

std::u16string ModeValueName(std::u16string_view base) { return std::u16string(base) + cfgState().ModeSuffix; }

bool StoreSetting(std::u16string_view valueName, int32_t number, bool whileFilling) {
    int mode = 0;
    const SettingSpec* spec = FindSetting(valueName, &mode);
    if (spec == nullptr) return false;
    const std::optional<int32_t> accepted = AcceptedForWriting(*spec, number);
    if (!accepted) return false;
    spec->put(mode, static_cast<double>(*accepted) * spec->scale);
    if (whileFilling || CfgFilling() == 0) SaveSetting(*spec, mode);
    return true;
}

TypedStore StoreTypedSetting(std::u16string_view valueName, std::u16string_view text) {
    if (!plat::isNumeric(text)) return TypedStore::NotANumber;
    // Halves round to even, so "2.5" stores 2 and "3.5" stores 4; a result beyond 32 bits is
    // refused.
    const std::optional<int32_t> n = plat::toLong(plat::roundHalfEven(plat::val(text)));
    if (!n) return TypedStore::Refused;
    if (!StoreSetting(valueName, *n)) return TypedStore::Refused;
    // Reading the value back tells a number brought into range from one kept as typed.
    return StoredNumber(valueName) == *n ? TypedStore::AsTyped : TypedStore::Clamped;
}

std::pair<int32_t, int32_t> WritableRange(std::u16string_view valueName) {
    const SettingSpec* spec = FindSetting(valueName);
    if (spec == nullptr || spec->write == WriteRule::Any) return {INT32_MIN, INT32_MAX};
    return {spec->writeMin, spec->writeMax};
}

int32_t StoredNumber(std::u16string_view valueName) {
    int mode = 0;
    const SettingSpec* spec = FindSetting(valueName, &mode);
    return spec == nullptr ? 0 : EncodeSetting(*spec, spec->get(mode));
}

int32_t ToggleSwitch(std::u16string_view valueName) {
    // Any non-zero value becomes 0, and the store is saved even while the dialog fills.
    StoreSetting(valueName, StoredNumber(valueName) == 0 ? 1 : 0, true);
    // What was stored, so a mark set from it matches the setting also when it was refused.
    return StoredNumber(valueName);
}

}  // namespace yov
