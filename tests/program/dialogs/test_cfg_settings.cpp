// What the settings dialog stores when a control changes: a typed number taken only when the
// whole text is a number and the setting takes it, the memory copy the next show reads, and
// nothing written while the dialog fills its controls, except where the change must be
// stored whatever the dialog does.
#include <string>

#include "program/core/settings/settings.h"
#include "program/core/state/program_state.h"
#include "program/dialogs/cfg_settings.h"
#include "program/dialogs/dialogs_state.h"
#include "program/dialogs/cfg_state.h"
#include "core_fixture.h"

namespace {

using core_test::utf8;

// CoreTest points the settings store at a scratch folder per test, so a name never written reads
// as the fallback "absent".
class CfgSettings : public core_test::CoreTest {
protected:
    static std::string stored(const char16_t* name) { return utf8(yov::GetRegString(name, u"absent")); }
};

TEST_F(CfgSettings, TypedNumbersAreTakenByTheirSettingsRules) {
    using T = yov::TypedStore;
    struct Case {
        const char16_t* base;
        const char16_t* mode;
        const char16_t* typed;
        T result;
        const char* stored;  // when taken
        double memory;       // what the show reads, taken or not
    };
    // Example: Speed W "0" is clamped and stored as "1", and memory reads 1 × 0.001 = 0.001. " 7.5
    // " is taken with its spaces and stored as "8". Refused and NotANumber cases leave the store
    // alone, and memory keeps the default.
    const Case cases[] = {
        {u"Speed", u"W", u"abc", T::NotANumber, "", 0.025}, {u"Speed", u"W", u"12abc", T::NotANumber, "", 0.025},
        {u"Speed", u"W", u"0", T::Clamped, "1", 0.001},     {u"Speed", u"F", u"250", T::Clamped, "100", 0.1},
        {u"Speed", u"W", u" 7.5 ", T::AsTyped, "8", 0.008}, {u"LimProcV", u"W", u"301", T::Refused, "", 7},
        {u"LimProcV", u"F", u"25", T::AsTyped, "25", 2.5},  {u"LimProcV", u"W", u"7", T::AsTyped, "7", 0.7},
        {u"LimLenV", u"W", u"99", T::Refused, "", 4000},    {u"LimLenV", u"F", u"100", T::AsTyped, "100", 100},
        {u"LimLinV", u"W", u"-5", T::AsTyped, "-5", -5},    {u"LimLinV", u"F", u"99999999999", T::Refused, "", 3},
        {u"LimLinV", u"W", u"", T::NotANumber, "", 3},
    };
    for (const Case& c : cases) {
        // Memory is reset per case, so each case's expected memory shows either the default or the
        // value just taken. The store is not reset, hence before.
        yov::programState().settings = {};
        yov::cfgState().ModeSuffix = c.mode;
        // The mode index and suffix must agree, since ModeValueName and the setting's rules read
        // them from cfgState.
        yov::cfgState().ModeIndex = std::u16string(c.mode) == u"F" ? yov::kFullScreenMode : yov::kWindowMode;
        const std::u16string name = std::u16string(c.base) + c.mode;
        EXPECT_EQ(yov::ModeValueName(c.base), name);
        const std::string before = stored(name.c_str());
        EXPECT_EQ(yov::StoreTypedSetting(name, c.typed), c.result) << utf8(c.typed);
        // Only these two results write to the store.
        const bool taken = c.result == T::AsTyped || c.result == T::Clamped;
        EXPECT_EQ(stored(name.c_str()), taken ? std::string(c.stored) : before) << utf8(name) << " " << utf8(c.typed);
        // The memory comparison scales the stored number by each base's unit: 0.001 for Speed, 0.1
        // for LimProcV, 1 otherwise.
        EXPECT_NEAR(yov::StoredNumber(name) * (std::u16string(c.base) == u"Speed"      ? 0.001
                                               : std::u16string(c.base) == u"LimProcV" ? 0.1
                                                                                       : 1.0),
                    c.memory, 1e-6)
            << utf8(name) << " " << utf8(c.typed);
    }
}

TEST_F(CfgSettings, FillingChangesMemoryOnlyUnlessTheChangeIsStoredAnyway) {
    // A nonzero CfgFilling stands for the dialog filling its controls, so ordinary changes reach
    // memory only.
    yov::CfgFilling() = 1;
    EXPECT_TRUE(yov::StoreSetting(u"NStpClkF", 0));
    EXPECT_EQ(yov::programState().settings.Show.NStpClk[1], 0) << "memory follows at once";
    EXPECT_EQ(stored(u"NStpClkF"), "absent");
    // The third argument asks for a write even while filling.
    EXPECT_TRUE(yov::StoreSetting(u"DDX", 800, true)) << "the display mode is written whatever";
    EXPECT_EQ(stored(u"DDX"), "800");
    EXPECT_EQ(yov::programState().settings.Mode.Width, 800);
    EXPECT_EQ(yov::ToggleSwitch(u"Music"), 1) << "menu switches write while filling too";
    EXPECT_EQ(stored(u"Music"), "1");
    EXPECT_EQ(yov::ToggleSwitch(u"Music"), 0);
    EXPECT_EQ(stored(u"Music"), "0");

    // Once filling ends, StoreSetting writes and applies its range checks.
    yov::CfgFilling() = 0;
    EXPECT_FALSE(yov::StoreSetting(u"Cache", 4)) << "the dialog has cache modes 0 to 3";
    EXPECT_FALSE(yov::StoreSetting(u"NoSuchValue", 1));
    EXPECT_TRUE(yov::StoreSetting(u"NStpClkW", 1));
    EXPECT_EQ(stored(u"NStpClkW"), "1");
}

}  // namespace
