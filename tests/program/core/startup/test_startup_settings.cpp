// What start-up reads and builds: the show and drawing settings with the masks of their
// storage, the lookup tables, the temporary folder, the help pages and the language, and the
// registration bits.
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "lumvatek/shared.h"
#include "platform/codepage.h"
#include "program/core/windows/context_help.h"
#include "program/core/state/program_state.h"
#include "program/core/settings/settings.h"
#include "program/core/startup/startup.h"
#include "program/core/startup/service_window.h"
#include "program/core/startup/startup_tables.h"
#include "program/core/state/window_parts.h"
#include "program/core/settings/settings_table.h"
#include "startup_fixture.h"

namespace {

using core_test::u16;
using core_test::utf8;
using startup_test::ScopedEnv;

using Reader = std::function<double()>;
// Returns a reference into the live program state, so each Reader sees the value as
// ReadStartupSettings left it, not as it was when the table was built.
const yov::ShowSettings& show() { return yov::programState().settings.Show; }

// One row per registry key: the key, the text saved under it (or none), a reader for the field
// start-up fills from it, and the value that field must then hold.
struct SettingCase {
    const char* name;
    // The test passes this to SaveRegString as the key, with stored as the text saved under it.
    const char16_t* value;  // stored text; null leaves the registry empty
    // When null, nothing is saved before reading, so the row checks the default that start-up puts
    // in the field.
    const char16_t* stored;
    // Returns double so that byte, integer and float fields can share one column of the table.
    Reader read;
    // Compared after narrowing to float, so float literals such as 0.025f match exactly although
    // they are held here as double.
    double expected;
};

// Each key ending in W is read from index 0 and each ending in F from index 1. The expectations
// trace the stored text through its storage: 6 kept in two bits gives 2, 5 kept in one bit gives
// 1, and 7 kept in two bits gives 3. SpeedF 40 in thousandths gives 0.04, LimProcVF 35 in tenths
// gives 3.5, and 112.5 rounds to the even 112. Cache 300 does not fit in a byte and falls back to
// 0.
const SettingCase kSettings[] = {
    {"RandomDefault", u"RandomW", nullptr, [] { return double(show().Random[0]); }, 2},
    {"RandomMaskedWithThree", u"RandomF", u"6", [] { return double(show().Random[1]); }, 2},
    {"ClickDefault", u"NStpClkW", nullptr, [] { return double(show().NStpClk[0]); }, 1},
    {"MoveDefault", u"NStpMovF", nullptr, [] { return double(show().NStpMov[1]); }, 1},
    {"KeyDefault", u"NStpKeyW", nullptr, [] { return double(show().NStpKey[0]); }, 0},
    {"AnOddKeyFlagIsOne", u"NStpKeyF", u"5", [] { return double(show().NStpKey[1]); }, 1},
    {"SpeedDefault", u"SpeedW", nullptr, [] { return double(show().SpeedFactor[0]); }, 0.025f},
    {"SpeedInThousandths", u"SpeedF", u"40", [] { return double(show().SpeedFactor[1]); }, 40 * 0.001f},
    {"LengthLimitDefault", u"LimLenVW", nullptr, [] { return double(show().LimLenV[0]); }, 4000},
    {"LengthLimitRoundedHalfToEven", u"LimLenVW", u"112.5", [] { return double(show().LimLenV[0]); }, 112},
    // A text is no number: the default, not 0 brought to the least limit the dialog stores.
    {"LengthLimitNotANumber", u"LimLenVF", u"many", [] { return double(show().LimLenV[1]); }, 4000},
    {"TrackLimitDefault", u"LimLinVF", nullptr, [] { return double(show().LimLinV[1]); }, 3},
    {"LoadLimitDefault", u"LimProcVW", nullptr, [] { return double(show().LimProcV[0]); }, 7.0},
    {"LoadLimitInTenths", u"LimProcVF", u"35", [] { return double(show().LimProcV[1]); }, 3.5},
    {"LimitSwitchesMasked", u"LimProcBW", u"3", [] { return double(show().LimProcB[0]); }, 1},
    {"SkipErrorsDefault", u"SkipErrF", nullptr, [] { return double(show().SkipErr[1]); }, 1},
    {"SkipErrorsOfThreeIsOne", u"SkipErrW", u"3", [] { return double(show().SkipErr[0]); }, 1},
    {"WindowMethodDefault", u"DrawAlgW", nullptr, [] { return double(show().DrawAlg[0]); }, 1},
    {"WindowMethodFourIsZero", u"DrawAlgW", u"4", [] { return double(show().DrawAlg[0]); }, 0},
    {"FullScreenMethodDefault", u"DrawAlgF", nullptr, [] { return double(show().DrawAlg[1]); }, 4},
    {"FullScreenMethodFourStays", u"DrawAlgF", u"4", [] { return double(show().DrawAlg[1]); }, 4},
    {"FullScreenMethodSevenIsOne", u"DrawAlgF", u"7", [] { return double(show().DrawAlg[1]); }, 1},
    {"FullScreenMethodNegativeIsOne", u"DrawAlgF", u"-2", [] { return double(show().DrawAlg[1]); }, 1},
    {"CacheKeepsAnyByte", u"Cache", u"7", [] { return double(yov::programState().scene.CacheMode); }, 7},
    {"CacheBeyondAByteIsTheDefault", u"Cache", u"300", [] { return double(yov::programState().scene.CacheMode); }, 0},
    {"ColourTranslationMasked", u"ColTrans", u"7", [] { return double(yov::programState().settings.ColTrans); }, 3},
    {"PriorityDefault", u"Priority", nullptr, [] { return double(yov::programState().settings.HighPriority); }, 1},
    {"PriorityOfTwoIsZero", u"Priority", u"2", [] { return double(yov::programState().settings.HighPriority); }, 0},
    {"MusicDefault", u"Music", nullptr, [] { return double(yov::programState().settings.Music); }, 0},
    {"DefaultDirectionDefault", u"UseDefDir", nullptr, [] { return double(yov::programState().settings.UseDefDir); },
     1},
};

// Runs every SettingCase row as its own test on the StartupTest fixture.
class StartupSettings : public startup_test::StartupTest, public ::testing::WithParamInterface<SettingCase> {};

TEST_P(StartupSettings, ReadWithTheMasksOfTheirStorage) {
    const SettingCase& c = GetParam();
    // The text must be saved before ReadStartupSettings runs, because that call is what copies
    // stored text into the settings.
    if (c.stored != nullptr) yov::SaveRegString(c.value, c.stored);
    yov::ReadStartupSettings();
    // Both sides are narrowed to float, so 40 * 0.001f compares equal after its round trip through
    // double.
    EXPECT_FLOAT_EQ(static_cast<float>(c.read()), static_cast<float>(c.expected));
}

// The row's name becomes the test name, so names in kSettings must be unique and made only of
// letters, digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Values, StartupSettings, ::testing::ValuesIn(kSettings),
                         [](const ::testing::TestParamInfo<SettingCase>& i) { return std::string(i.param.name); });

using StartupTables = startup_test::StartupTest;

TEST_F(StartupTables, TypeCodeLettersAreTheWindows1250Table) {
    yov::BuildStartupTables();
    // The table is checked by position only: its size, its first 13 letters and a few single
    // entries around the places where non-ASCII characters appear.
    const std::u16string& t = yov::programState().tables.TypeCodeLetters;
    ASSERT_EQ(t.size(), 146u);
    EXPECT_EQ(t.substr(0, 13), u" RESATFOPMHB1");
    EXPECT_EQ(t[13], u'\u0154') << "0xC0 in Windows-1250";
    EXPECT_EQ(t[14], u'2');
    EXPECT_EQ(t[15], u'\u00C1');
    EXPECT_EQ(t[108], u'Y');
    EXPECT_EQ(t[109], u'\u0111') << "0xF0";
    EXPECT_EQ(t[110], u'Z');
    EXPECT_EQ(t[145], u'\u00B4') << "0xB4 last";
    // Compares pointers, not text: the shared state must point at this very buffer, so the string
    // must not be reassigned or grown after BuildStartupTables.
    EXPECT_EQ(yov::programState().Shared.TypeCodeLetters, t.c_str())
        << "the engine finds the table through SharedState";
}

// BitValue[i] is 1 << i and BitMask[i] has the low i + 1 bits set, so at 29 the mask is (1 << 30)
// - 1. At 31 the value is the sign bit, which is negative as a signed int and so is compared as
// uint32_t, and the full mask is -1.
TEST_F(StartupTables, BitTablesFillAll32Entries) {
    yov::BuildStartupTables();
    const yov::ProgramState& ms = yov::programState();
    EXPECT_EQ(ms.tables.BitValue[0], 1);
    EXPECT_EQ(ms.tables.BitMask[0], 1);
    EXPECT_EQ(ms.tables.BitValue[29], 1 << 29);
    EXPECT_EQ(ms.tables.BitMask[29], (1 << 30) - 1);
    EXPECT_EQ(ms.tables.BitValue[30], 0x40000000);
    EXPECT_EQ(ms.tables.BitMask[30], 0x7FFFFFFF);
    EXPECT_EQ(static_cast<uint32_t>(ms.tables.BitValue[31]), 0x80000000u);
    EXPECT_EQ(ms.tables.BitMask[31], -1);
}

// Checks sample entries of the picture kind, colour and language tables after one build; the
// language array is dimensioned to an upper bound of 10, and entry 0 carries the code N.
TEST_F(StartupTables, KindsColoursAndLanguages) {
    yov::BuildStartupTables();
    const yov::ProgramState& ms = yov::programState();
    EXPECT_EQ(ms.tables.PicKindExt[1], u".GIF");
    EXPECT_EQ(ms.tables.PicKindExt[11], u".DIB");
    EXPECT_EQ(ms.tables.PicKindClass[9], 37);
    EXPECT_EQ(ms.tables.PicKindClass[6], 2);
    EXPECT_EQ(ms.tables.PicKindClass[4], 0);
    EXPECT_EQ(ms.tables.ColorLetters, u" RYBGKWLOCN");
    EXPECT_EQ(ms.tables.ColorRGB[0], 0x808080u);
    EXPECT_EQ(ms.tables.ColorRGB[9], 0x0080FFu) << "O is orange, red in the lowest byte";
    EXPECT_EQ(ms.tables.ColorRGB[11], 0x004080u);
    const SharedArrays& a = yov::programState().Arrays;
    ASSERT_EQ(a.Languages.upperBound(), 10);
    EXPECT_EQ(a.Languages[0].Code, u"N");
    EXPECT_EQ(a.Languages[0].Names[0], u"General");
}

// One FileExistsMin query: the name asked for, the minimum size, and whether the query must be
// true.
struct FileCase {
    const char* name;
    std::string content;  // of the file made; "" makes none
    const char* asked;    // the name asked for
    int64_t minimum;
    bool exists;
};

// FileExistsMin is true only for a normal file longer than the minimum. Ten bytes against a
// minimum of 10 is false, eleven bytes is true, and ELEVEN.TXT still finds Eleven.txt because the
// name matches in any letter case.
TEST_F(StartupTables, FileExistsMinNeedsANormalFileLongerThanTheMinimum) {
    makeFile("ten.txt", "0123456789");
    makeFile("Eleven.txt", "0123456789A");
    std::filesystem::create_directories(folder() + "/folder");
    const FileCase cases[] = {{"Missing", "", "missing.txt", 0, false},
                              {"AsLongAsTheMinimum", "", "ten.txt", 10, false},
                              {"Longer", "", "Eleven.txt", 10, true},
                              {"AnyLetterCase", "", "ELEVEN.TXT", 10, true},
                              {"AFolderIsNoFile", "", "folder", 0, false}};
    for (const FileCase& c : cases)
        EXPECT_EQ(yov::FileExistsMin(u16(folder() + "/" + c.asked), c.minimum), c.exists) << c.name;
    // An empty path is false even with a minimum of 0.
    EXPECT_FALSE(yov::FileExistsMin(u"", 0));
}

// SearchTempDir takes the first of TMP, TEMP and TMPDIR that names an existing folder; when none
// does, it returns /tmp, as in the last row.
TEST_F(StartupTables, TheTemporaryFolderIsTheFirstThatExists) {
    std::filesystem::create_directories(folder() + "/temp");
    struct {
        const char* name;
        std::optional<std::string> tmp, temp, tmpdir;
        std::string expected;
    } cases[] = {
        {"Tmp", folder() + "/tmp", folder() + "/temp", std::nullopt, folder() + "/tmp"},
        {"TmpMissing", folder() + "/gone", folder() + "/temp", std::nullopt, folder() + "/temp"},
        {"TmpdirLast", folder() + "/gone", std::nullopt, folder() + "/temp", folder() + "/temp"},
        {"NothingLeavesTmp", folder() + "/gone", std::nullopt, std::nullopt, "/tmp"},
    };
    for (const auto& c : cases) {
        // The three ScopedEnv objects live for one loop pass only, so each case sees its own
        // variables and no values left over from the case before.
        ScopedEnv tmp("TMP", c.tmp), temp("TEMP", c.temp), tmpdir("TMPDIR", c.tmpdir);
        EXPECT_EQ(utf8(yov::SearchTempDir()), c.expected) << c.name;
    }
}

TEST_F(StartupTables, HelpFilesAreHtmlPages) {
    // The .hlp ending is replaced by .htm in any letter case while the stem keeps its own case; a
    // name that already ends in .htm is returned unchanged.
    EXPECT_EQ(yov::HelpPageName(u"rolvanee.hlp"), u"rolvanee.htm");
    EXPECT_EQ(yov::HelpPageName(u"ROLVANE.HLP"), u"ROLVANE.htm");
    EXPECT_EQ(yov::HelpPageName(u"notes.htm"), u"notes.htm");
}

// Where the program's help pages (and the pictures beside them) are found, for the layouts a
// program runs from; the source tree, which holds doc/ too, comes only when none has them.
TEST_F(StartupTables, TheProgramHomeIsTheFolderOfItsHelpPages) {
    // The install folder holds doc/ itself, so a program running there is its own home.
    makeFile("usr/lib/yov/doc/timtabe.htm", "<html>the installed page</html>");
    makeFile("usr/lib/yov/data/builtin/track0.gif", "GIF89a of the install");
    // opt/yov holds doc/ one level above bin, which is the AboveTheProgram row.
    makeFile("opt/yov/doc/timtabe.htm", "<html>an unpacked tree</html>");
    // usr/local/share/yov is the home of a program in usr/local/bin, which has no doc/ of its own
    // nor one above it.
    makeFile("usr/local/share/yov/doc/timtabe.htm", "<html>a shared copy</html>");
    std::filesystem::create_directories(folder() + "/opt/yov/bin");
    std::filesystem::create_directories(folder() + "/usr/local/bin");
    // The build tree has no doc/ anywhere near it, so the source directory is expected as home.
    std::filesystem::create_directories(folder() + "/build/release/bin");
    const struct {
        const char* name;
        std::string program, home;
    } cases[] = {
        {"Installed", folder() + "/usr/lib/yov", folder() + "/usr/lib/yov"},
        {"AboveTheProgram", folder() + "/opt/yov/bin", folder() + "/opt/yov"},
        {"ShareFolder", folder() + "/usr/local/bin", folder() + "/usr/local/share/yov"},
        {"BuildTree", folder() + "/build/release/bin", YOV_SOURCE_DIR},
    };
    // The expected home is passed through weakly_canonical, so the test matches ProgramHomeOf's
    // normalised result rather than the raw joined text.
    for (const auto& c : cases)
        EXPECT_EQ(utf8(yov::ProgramHomeOf(c.program)), std::filesystem::weakly_canonical(c.home).string()) << c.name;
}

// Before any script is chosen, an installed copy starts with its demo scene and stock; a
// chosen script wins, with the stock chosen beside it; a build tree keeps what was chosen.
TEST_F(StartupTables, AnInstalledCopyStartsWithItsDemoSceneUntilAScriptIsChosen) {
    const std::string installed = folder() + "/usr/lib/yov";
    // The demo script and its stock, side by side in data/demo of the install, are the pair an
    // installed copy falls back to.
    const std::string demoScript = makeFile("usr/lib/yov/data/demo/demo.ttt", "a demo scene script\n");
    const std::string demoStock = makeFile("usr/lib/yov/data/demo/demo.stk", "a demo stock file\n");
    // A demo script with no stock beside it: the ADemoWithoutItsStock row shows the demo is taken
    // only when both files are present.
    makeFile("half/data/demo/demo.ttt", "a demo scene script\n");
    std::filesystem::create_directories(folder() + "/build/release/bin");
    const struct {
        const char* name;
        std::string program, script, stock, expectedScript, expectedStock;
    } cases[] = {
        {"NothingChosen", installed, "", "", demoScript, demoStock},
        {"OnlyAStockChosen", installed, "", "/home/u/Mine.stk", demoScript, demoStock},
        {"AScriptChosen", installed, "/home/u/Mine.ttt", "/home/u/Mine.stk", "/home/u/Mine.ttt", "/home/u/Mine.stk"},
        {"AScriptWithoutStock", installed, "/home/u/Mine.ttt", "", "/home/u/Mine.ttt", ""},
        {"ABuildTree", folder() + "/build/release/bin", "", "", "", ""},
        {"ADemoWithoutItsStock", folder() + "/half", "", "", "", ""},
        {"NoProgramFolder", "", "", "", "", ""},
    };
    for (const auto& c : cases) {
        // A stock chosen without a script is replaced by the demo pair. A chosen script is kept
        // together with its stock, even an empty one.
        const yov::SceneChoice got = yov::ChooseScene({u16(c.script), u16(c.stock)}, c.program);
        EXPECT_EQ(utf8(got.script), c.expectedScript) << c.name;
        EXPECT_EQ(utf8(got.stock), c.expectedStock) << c.name;
    }
}

TEST_F(StartupTables, FindHelpFileTakesTheSettingThenSearchesAndRemembers) {
    const std::string stored = makeFile("mine/help.htm", "<html>help page</html>");
    yov::SaveRegString(u"HelpE", u16(stored));
    // A stored setting that points at an existing page is returned as it is and is also recorded
    // in HelpPath at the given index.
    EXPECT_EQ(utf8(yov::FindHelpFile(u"rolvanee.hlp", u"HelpE", 1)), stored);
    EXPECT_EQ(utf8(yov::programState().files.HelpPath[1]), stored);

    const std::string beside = makeFile("scripts/rolvaneg.htm", "<html>Hilfe</html>");
    // HelpG has nothing stored, so the page is searched for under its .htm name in ConfigDir.
    yov::programState().scene.ConfigDir = u16(folder() + "/scripts");
    EXPECT_EQ(utf8(yov::FindHelpFile(u"rolvaneg.hlp", u"HelpG", 2)), beside);
    EXPECT_EQ(utf8(yov::GetRegString(u"HelpG")), beside) << "a found page is stored";

    EXPECT_EQ(yov::FindHelpFile(u"nosuchhelp.hlp", u"Help0", 0), u"");
    // A page found nowhere gives an empty result, and the slot holds the one-character string \1
    // rather than staying empty.
    EXPECT_EQ(yov::programState().files.HelpPath[0], std::u16string(1, u'\1'));
}

// A place is searched in its own folder, the page's name in any letter case; a folder of
// another spelling beside it is not searched (nor is each folder above listed again for every
// place and page, which was most of the start-up's file-system work).
TEST_F(StartupTables, AHelpPageIsLookedForInThePlacesOwnFolder) {
    // The page sits in Scripts, spelled with a capital, next to the lower-case scripts folder that
    // is searched; the third row expects it not to be found.
    makeFile("Scripts/rolvaneg.htm", "<html>Hilfe, anders geschrieben</html>");
    std::filesystem::create_directories(folder() + "/scripts");
    const struct {
        const char* name;
        const char* file;  // made in scripts/, or none
        bool found;
    } cases[] = {
        {"SpelledAsAsked", "rolvaneg.htm", true},
        {"AnotherLetterCase", "ROLVANEG.HTM", true},
        {"OnlyInAFolderOfAnotherSpelling", nullptr, false},
    };
    for (const auto& c : cases) {
        // The folder is made afresh for each row so that a page made for an earlier row cannot be
        // found again.
        std::filesystem::remove_all(folder() + "/scripts");
        std::filesystem::create_directories(folder() + "/scripts");
        if (c.file != nullptr) makeFile(std::string("scripts/") + c.file, "<html>Hilfe</html>");
        // HelpG is cleared so FindHelpFile searches again instead of taking a path that an earlier
        // row stored.
        yov::SaveRegString(u"HelpG", u"");
        yov::programState().scene.ConfigDir = u16(folder() + "/scripts");
        const std::u16string found = yov::FindHelpFile(u"rolvaneg.hlp", u"HelpG", 2);
        EXPECT_EQ(utf8(found), c.found ? folder() + "/scripts/rolvaneg.htm" : "") << c.name;
    }
}

// Languages are dimensioned to 10, then E and G are added. Lang G selects CurrentLanguage 2, its
// position counted from 1; the page help_G.htm is found in ConfigDir and stored under the code
// followed by Help.
TEST_F(StartupTables, SelectLanguageByCodeWithItsHelpFile) {
    SharedArrays& a = yov::programState().Arrays;
    a.Languages.redim(10);
    core_test::addLanguage(u"E");
    core_test::addLanguage(u"G");
    yov::SaveRegString(u"Lang", u"G");
    const std::string page = makeFile("scripts/help_G.htm", "<html>Deutsche Hilfe</html>");
    yov::programState().scene.ConfigDir = u16(folder() + "/scripts");
    yov::SelectLanguage();
    EXPECT_EQ(yov::programState().Shared.CurrentLanguage, 2);
    EXPECT_EQ(utf8(yov::helpFiles().HelpFile), page);
    EXPECT_EQ(utf8(yov::GetRegString(u"GHelp")), page);

    const std::string chosen = makeFile("chosen.htm", "<html>chosen help</html>");
    // A path stored under the code followed by Hlp wins over the page that was searched for and
    // stored.
    yov::SaveRegString(u"GHlp", u16(chosen));
    yov::SelectLanguage();
    EXPECT_EQ(utf8(yov::helpFiles().HelpFile), chosen) << "the chosen help file is read as code & \"Hlp\"";

    yov::SaveRegString(u"Lang", u"X");
    yov::SelectLanguage();
    EXPECT_EQ(yov::programState().Shared.CurrentLanguage, 1) << "an unknown code takes the first language";
}

// With no language added, CurrentLanguage stays 0 even though Lang names G; once G exists, it is
// 1.
TEST_F(StartupTables, OneOrNoLanguage) {
    yov::programState().Arrays.Languages.redim(10);
    yov::SaveRegString(u"Lang", u"G");
    yov::SelectLanguage();
    EXPECT_EQ(yov::programState().Shared.CurrentLanguage, 0);
    core_test::addLanguage(u"G");
    yov::SelectLanguage();
    EXPECT_EQ(yov::programState().Shared.CurrentLanguage, 1);
}

TEST_F(StartupTables, ComponentRegistrationRecordsItsBitsOnce) {
    // The trailing space is part of the command line that is passed.
    yov::Main(u"/addcnf ");
    EXPECT_EQ(yov::GetRegNumber(u"DllReg", 0), 95) << "1+2+4+8+16+64, bit 32 unused";
    // Storing 95.0 as text makes any rewrite visible, because a rewrite would replace that form.
    yov::SaveRegString(u"DllReg", u"95.0");
    yov::Main(u"/addcnf ");
    EXPECT_EQ(utf8(yov::GetRegString(u"DllReg")), "95.0") << "with every bit set nothing is written";
}

// A settings dialog that is closed as soon as it opens: the last window's closing lets the
// shutdown run, which ends the start.
class SettingsClosedAtOnce : public yov::WindowParts {
public:
    // Closes the settings slot as soon as the dialog is asked for; UnloadWindow takes its first
    // argument by reference, and the value it leaves there is not used.
    void showSettings() override {
        int16_t ignored = 0;
        yov::UnloadWindow(ignored, yov::kSettingsSlot);
    }

private:
    // Installs this object as the WindowParts in use for as long as it lives, so Main's call to
    // showSettings reaches the override above.
    yov::ScopedInstall<yov::WindowParts> use_{*this};
};

TEST_F(StartupTables, TheScreenSaverTakesTheStoredTemporaryFolder) {
    SettingsClosedAtOnce settings;
    yov::SaveRegString(u"TmpDir", u16(folder() + "/stored"));
    // With /s the stored TmpDir is taken as it is, and the error log file is placed inside it.
    yov::Main(u"/s");
    EXPECT_EQ(utf8(yov::programState().files.TempDir), folder() + "/stored");
    EXPECT_EQ(utf8(yov::programState().files.ErrorLogPath), folder() + "/stored/Rolvane.err");
    // Runs the event loop until the shutdown that follows the closed dialog has ended the start.
    EXPECT_TRUE(runUntilEnded());
}

TEST_F(StartupTables, AnEmptyStoredFolderIsSearchedNotTheRoot) {
    SettingsClosedAtOnce settings;
    yov::Main(u"/s");
    // Nothing is stored, so the folder comes from the search rather than from the root.
    EXPECT_EQ(utf8(yov::programState().files.TempDir), folder() + "/tmp");
    EXPECT_EQ(utf8(yov::GetRegString(u"TmpDir", u"unwritten")), "unwritten") << "the screen saver stores nothing";
    EXPECT_TRUE(runUntilEnded());
    // Resets the values that Main sets, so the second call starts as a fresh process would.
    startup_test::restartMainValues();
    yov::Main(u"/c");
    EXPECT_EQ(utf8(yov::GetRegString(u"TmpDir")), folder() + "/tmp") << "every other road stores it";
    EXPECT_TRUE(runUntilEnded());
}

TEST_F(StartupTables, ScreenAreaAndMetrics) {
    // Twips per pixel are set to 15 before GetScreenArea, so each size in twips is its size in
    // pixels times 15; a width of 1920 px gives 28800 twips.
    yov::programState().machine.TwipsPerPixelX = yov::programState().machine.TwipsPerPixelY = 15;
    yov::GetScreenArea();
    const yov::ProgramState& ms = yov::programState();
    EXPECT_GE(ms.machine.MonitorCount, 1);
    EXPECT_GT(yov::programState().machine.ScreenWidthPx, 0);
    EXPECT_EQ(yov::ScreenWidthTw(), yov::programState().machine.ScreenWidthPx * 15);
    EXPECT_EQ(yov::ScreenHeightTw(), yov::programState().machine.ScreenHeightPx * 15);
}

}  // namespace
