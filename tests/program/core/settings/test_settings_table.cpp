// The settings table over every numeric setting: read with its default when absent, a stored
// number outside what the setting takes read by its rule (masked, clamped into its field or
// the range the dialog stores, or turned into a fallback) with a line in the error log, a
// value that holds no number (a text, an empty text, binary data, a list of texts) read as its
// default with a line naming it, the settings file and what is stored, and the memory value
// written back in the stored encoding. The dialog's own limits on what it stores close the file.
#include <string>
#include <utility>
#include <vector>

#include "platform/registry.h"

#include "program/core/settings/settings.h"
#include "program/core/state/program_state.h"
#include "program/dialogs/dialogs_state.h"
#include "program/dialogs/cfg_state.h"
#include "program/core/settings/settings_table.h"
#include "core_fixture.h"

namespace {

using core_test::utf8;

struct TableCase {
    const char16_t* valueName;
    double absent;            // in memory with nothing stored
    const char16_t* outside;  // a stored number beyond what the setting takes...
    double outsideReads;      // ...and what it reads as
    double memory;            // a memory value...
    const char16_t* written;  // ...and how it is stored
};

const TableCase kCases[] = {
    {u"Cache", 0, u"300", 0, 3, u"3"},
    {u"RandomW", 2, u"6", 2, 3, u"3"},
    {u"RandomF", 2, u"7", 3, 1, u"1"},
    {u"NStpClkW", 1, u"3", 1, 0, u"0"},
    {u"NStpClkF", 1, u"2", 0, 1, u"1"},
    {u"NStpMovW", 1, u"2", 0, 0, u"0"},
    {u"NStpMovF", 1, u"5", 1, 0, u"0"},
    {u"NStpKeyW", 0, u"5", 1, 1, u"1"},
    {u"NStpKeyF", 0, u"4", 0, 1, u"1"},
    {u"SpeedW", 0.025, u"250", 0.1, 0.04, u"40"},
    {u"SpeedF", 0.025, u"-3", 0.001, 0.1, u"100"},
    {u"LimLenBW", 0, u"3", 1, 1, u"1"},
    {u"LimLenBF", 0, u"2", 0, 1, u"1"},
    {u"LimLenVW", 4000, u"12.5", 100, 2500, u"2500"},
    {u"LimLenVF", 4000, u"99999999999", 4000, 100, u"100"},
    {u"LimLinBW", 0, u"2", 0, 1, u"1"},
    {u"LimLinBF", 0, u"7", 1, 0, u"0"},
    {u"LimLinVW", 3, u"-4", -4, 12, u"12"},
    {u"LimLinVF", 3, u"2.5", 2, 5, u"5"},
    {u"LimProcBW", 0, u"3", 1, 1, u"1"},
    {u"LimProcBF", 0, u"6", 0, 1, u"1"},
    {u"LimProcVW", 7, u"3000", 30, 0.7, u"7"},
    {u"LimProcVF", 7, u"-1", 0.1, 30, u"300"},
    {u"SkipErrW", 1, u"3", 1, 0, u"0"},
    {u"SkipErrF", 1, u"2", 0, 0, u"0"},
    {u"DrawAlgW", 1, u"4", 0, 0, u"0"},
    {u"DrawAlgF", 4, u"7", 1, 2, u"2"},
    {u"ColTrans", 0, u"7", 3, 2, u"2"},
    {u"Priority", 1, u"2", 0, 0, u"0"},
    {u"Music", 0, u"3", 1, 1, u"1"},
    {u"UseDefDir", 1, u"2", 0, 0, u"0"},
    {u"StbZ", 6, u"256", 6, 9, u"9"},
    {u"TvlZ", 6, u"-1", 6, 0, u"0"},
    {u"DDA", 1, u"3", 1, 1, u"1"},
    {u"DDX", 1024, u"70000", 1024, 800, u"800"},
    {u"DDY", 768, u"-40000", 768, 600, u"600"},
    {u"DDB", 32, u"32768", 32, 16, u"16"},  // absent: the screen's depth
    {u"DDF", 0, u"-32769", 0, 75, u"75"},
};

class SettingsTable : public core_test::CoreTest, public ::testing::WithParamInterface<TableCase> {
protected:
    std::string lastLogLine() const {
        const std::vector<std::string> lines = logLines();
        return lines.empty() ? std::string() : lines.back();
    }
    // Reads the settings as their reader does and gives the case's memory value.
    double read() {
        int mode = 0;
        const yov::SettingSpec* spec = yov::FindSetting(GetParam().valueName, &mode);
        if (spec->reader == yov::SettingReader::Startup)
            yov::ReadStartupSettings();
        else
            yov::ReadDisplayModeSettings();
        return spec->get(mode);
    }
};

TEST_P(SettingsTable, ReadsAndWritesInItsEncoding) {
    const TableCase& c = GetParam();
    int mode = -1;
    const yov::SettingSpec* spec = yov::FindSetting(c.valueName, &mode);
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(utf8(yov::SettingValueName(*spec, mode)), utf8(c.valueName));

    EXPECT_FLOAT_EQ(static_cast<float>(read()), static_cast<float>(c.absent)) << "absent";
    yov::SaveRegString(c.valueName, c.outside);
    const size_t logged = logLines().size();
    EXPECT_FLOAT_EQ(static_cast<float>(read()), static_cast<float>(c.outsideReads)) << utf8(c.outside);
    // One line names the setting and the number (a number beyond 32 bits: the text), but for
    // the one setting that takes any number.
    const std::vector<std::string> lines = logLines();
    if (spec->read == yov::ReadRule::Any && spec->write == yov::WriteRule::Any) {
        EXPECT_EQ(lines.size(), logged);
    } else {
        ASSERT_GT(lines.size(), logged) << utf8(c.outside);
        EXPECT_NE(lines.back().find("\"" + utf8(c.valueName) + "\""), std::string::npos) << lines.back();
        EXPECT_NE(lines.back().find(utf8(c.outside).substr(0, 2)), std::string::npos) << lines.back();
    }
    const std::string place =
        "Setting \"" + utf8(c.valueName) + "\" of Software\\Vantrel\\Yov in " + folder() + "/config/registry.reg: ";
    for (const auto& [value, shown] : std::vector<std::pair<plat::RegValue, std::string>>{
             {plat::RegValue::string("fast"), "\"fast\""},
             {plat::RegValue::string(""), "\"\""},
             {plat::RegValue::binary(std::vector<uint8_t>{0xff, 0x00}), "hex:ff,00"},
             {plat::RegValue{7, {'5', 0, 0}}, "hex(7):35,00,00"},
         }) {
        ASSERT_EQ(plat::Registry::current().setValue("Software\\Vantrel\\Yov", utf8(c.valueName), value),
                  plat::RegStatus::Ok);
        EXPECT_FLOAT_EQ(static_cast<float>(read()), static_cast<float>(c.absent)) << shown << ": its default";
        EXPECT_EQ(lastLogLine(), place + shown + " is no number, " +
                                     std::to_string(static_cast<int>(yov::DefaultOf(*spec))) + " used");
    }

    spec->put(mode, c.memory);
    yov::SaveSetting(*spec, mode);
    EXPECT_EQ(utf8(yov::GetRegString(c.valueName)), utf8(c.written));
    EXPECT_FLOAT_EQ(static_cast<float>(read()), static_cast<float>(c.memory)) << "read back";
}

INSTANTIATE_TEST_SUITE_P(EverySetting, SettingsTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TableCase>& i) { return utf8(i.param.valueName); });

using SettingsTableRules = SettingsTable;

TEST_F(SettingsTableRules, TheDialogStoresOnlyWhatEachSettingTakes) {
    auto accepted = [](const char16_t* name, int32_t n) { return yov::AcceptedForWriting(*yov::FindSetting(name), n); };
    EXPECT_EQ(accepted(u"SpeedW", 0), 1) << "below 1 is stored as 1";
    EXPECT_EQ(accepted(u"SpeedF", 250), 100) << "above 100 as 100";
    EXPECT_EQ(accepted(u"LimProcVW", 301), std::nullopt);
    EXPECT_EQ(accepted(u"LimProcVW", 0), std::nullopt);
    EXPECT_EQ(accepted(u"LimProcVF", 25), 25);
    EXPECT_EQ(accepted(u"LimLenVW", 99), std::nullopt);
    EXPECT_EQ(accepted(u"LimLenVW", 100), 100);
    EXPECT_EQ(accepted(u"LimLinVW", -5), -5) << "the track limit takes any number";
    EXPECT_EQ(accepted(u"Cache", 4), std::nullopt) << "the dialog stores cache modes 0 to 3";
}

TEST_F(SettingsTableRules, EveryPerModeValueHasBothNamesAndTheDrawMethodOneEach) {
    for (const yov::SettingSpec& spec : yov::settingsTable()) {
        const bool w = yov::SettingHasMode(spec, yov::kWindowMode);
        const bool f = yov::SettingHasMode(spec, yov::kFullScreenMode);
        EXPECT_TRUE(w || f) << utf8(spec.name);
    }
    int mode = -1;
    EXPECT_EQ(yov::FindSetting(u"drawalgw", &mode)->defaultValue, 1);
    EXPECT_EQ(mode, yov::kWindowMode);
    EXPECT_EQ(yov::FindSetting(u"DrawAlgF", &mode)->defaultValue, 4);
    EXPECT_EQ(mode, yov::kFullScreenMode);
    EXPECT_EQ(yov::FindSetting(u"Lang"), nullptr) << "the language is a text of the language start-up";
}

TEST_F(SettingsTableRules, StartupReadsEachModeIntoItsOwnElement) {
    yov::SaveRegString(u"SpeedW", u"10");
    yov::SaveRegString(u"SpeedF", u"60");
    yov::SaveRegString(u"NStpKeyF", u"1");
    yov::ReadStartupSettings();
    const yov::ShowSettings& s = yov::programState().settings.Show;
    EXPECT_FLOAT_EQ(s.SpeedFactor[0], 0.010f);
    EXPECT_FLOAT_EQ(s.SpeedFactor[1], 0.060f);
    EXPECT_EQ(s.NStpKey[0], 0);
    EXPECT_EQ(s.NStpKey[1], 1);
    EXPECT_EQ(yov::programState().settings.Mode.Width, 1024) << "start-up leaves the display mode to the dialog";
}

TEST(ResolutionList, DistinctResolutionsInTheEnginesOrderAtMostTwenty) {
    // 800 × 600 at 16 and 32 bits, then 1024 × 768: two entries.
    const int32_t w[] = {0, 800, 800, 1024};
    const int32_t h[] = {0, 600, 600, 768};
    const yov::ResolutionList two = yov::BuildResolutionList(3, w, h);
    ASSERT_EQ(two.count, 2);
    EXPECT_EQ(two.width[1], 800);
    EXPECT_EQ(two.height[1], 600);
    EXPECT_EQ(two.width[2], 1024);
    EXPECT_EQ(two.height[2], 768);

    int32_t many[31] = {};
    int32_t tall[31] = {};
    for (int i = 1; i <= 30; ++i) {
        many[i] = 600 + 10 * i;
        tall[i] = 480;
    }
    const yov::ResolutionList capped = yov::BuildResolutionList(30, many, tall);
    EXPECT_EQ(capped.count, yov::kMaxResolutions);
    EXPECT_EQ(capped.width[20], 800);
}

}  // namespace
