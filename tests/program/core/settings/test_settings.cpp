// Settings under the program key, per-instance sibling keys, numbers and binary values.
#include "program/core/settings/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "core_fixture.h"
#include "platform/registry.h"
#include "program/core/texts/lang_texts.h"

namespace {

using core_test::CoreTest;
using core_test::utf8;
using yov::GetRegNumber;
using yov::GetRegString;

// Adds helpers over CoreTest for reading the settings store and the log. Each test checks what
// yov's settings functions left in plat::Registry::current(), the same store they read and write.
class Settings : public CoreTest {
protected:
    plat::Registry& reg() { return plat::Registry::current(); }
    // Gives an empty string when the log has no lines, so an equality check fails with a readable
    // message instead of reading past an empty vector.
    std::string lastLogLine() const {
        const std::vector<std::string> lines = logLines();
        return lines.empty() ? std::string() : lines.back();
    }
    // Any status other than Ok gives nullopt, so ASSERT_TRUE on the result catches a missing key
    // and a missing value alike.
    std::optional<plat::RegValue> stored(const std::string& key, const std::string& name) {
        plat::RegValue v;
        if (reg().queryValue(key, name, v) != plat::RegStatus::Ok) return std::nullopt;
        return v;
    }
};

TEST_F(Settings, TextsLieUnderTheProgramKeyFollowedByTheSubkey) {
    struct Case {
        const char* name;
        std::u16string subkey;
        std::string key;
    };
    // An empty subkey means the program key itself. A subkey that starts with a backslash goes
    // below it. A bare letter is joined to the key name, so "B" gives the sibling key "...\\YovB".
    // Each case stores text ending in its subkey, so the values stay distinct.
    const std::vector<Case> cases = {
        {"the program key itself", u"", "Software\\Vantrel\\Yov"},
        {"a key below it", u"\\DescSmall", "Software\\Vantrel\\Yov\\DescSmall"},
        {"the sibling key of instance B", u"B", "Software\\Vantrel\\YovB"},
        {"the sibling key of instance F", u"F", "Software\\Vantrel\\YovF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        yov::SaveRegString(u"Conf01", u"C:\\Z\u00FCge\\A.TTT " + c.subkey, c.subkey);
        const auto v = stored(c.key, "Conf01");
        ASSERT_TRUE(v);
        EXPECT_EQ(v->type, plat::kRegSz);
        // The read uses "conf01" in lower case, so value names must match regardless of case.
        EXPECT_EQ(GetRegString(u"conf01", u"", c.subkey), u"C:\\Z\u00FCge\\A.TTT " + c.subkey);
    }
    // Each instance keeps its own value.
    EXPECT_EQ(GetRegString(u"Conf01", u"", u"C"), u"");
}

TEST_F(Settings, ADamagedFileIsLoggedWithWhereItsCopyWent) {
    {
        std::filesystem::create_directories(folder() + "/config");
        std::ofstream out(folder() + "/config/registry.reg", std::ios::binary);
        out << "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Vantrel\\Yov]\r\n\"Lang\"=\"D\"\r\nthis is no line\r\n";
    }
    reg().reopen(folder() + "/config");
    EXPECT_EQ(GetRegString(u"Lang", u"E"), u"D") << "what could be read is used";
    const std::vector<std::string> lines = logLines();
    ASSERT_FALSE(lines.empty());
    const std::string& line = lines.back();
    EXPECT_NE(line.find("Settings file damaged: " + folder() + "/config/registry.reg line 5"), std::string::npos)
        << line;
    // Only the prefix of the kept copy's name is checked, because whatever follows "damaged-" is
    // not fixed by the test.
    EXPECT_NE(line.find("kept as " + folder() + "/config/registry.reg.damaged-"), std::string::npos) << line;
}

TEST_F(Settings, MissingKeyOrValueGivesTheDefault) {
    EXPECT_EQ(GetRegString(u"Lang", u"E"), u"E");
    // Saving another value creates the program key, but "Lang" must still fall back to its
    // default.
    yov::SaveRegString(u"Other", u"x");
    EXPECT_EQ(GetRegString(u"Lang", u"E"), u"E");
    EXPECT_EQ(GetRegString(u"Lang", u"E", u"\\Nowhere"), u"E");
    EXPECT_EQ(GetRegNumber(u"Cache", 3), 3);
}

TEST_F(Settings, NumbersAreStoredAsDecimalText) {
    yov::SaveRegNumber(u"33X", -5, u"B");
    const auto v = stored("Software\\Vantrel\\YovB", "33X");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->type, plat::kRegSz);
    EXPECT_EQ(v->text(), "-5");
    EXPECT_EQ(GetRegNumber(u"33X", 0, u"B"), -5);
}

TEST_F(Settings, DwordValuesReadAsTheirDecimalText) {
    reg().setDword("Software\\Vantrel\\Yov", "Speed", 7);
    reg().setDword("Software\\Vantrel\\Yov", "Big", 0xFFFFFFFFu);
    EXPECT_EQ(GetRegString(u"Speed"), u"7");
    EXPECT_EQ(GetRegNumber(u"Speed", 25), 7);
    // The DWORD 0xFFFFFFFF reads as "-1", so DWORD data is shown as a signed 32-bit number.
    EXPECT_EQ(GetRegString(u"Big"), u"-1");
    // A DWORD value of the wrong size is not readable: the default.
    reg().setValue("Software\\Vantrel\\Yov", "Short", plat::RegValue{plat::kRegDword, {1, 2}});
    EXPECT_EQ(GetRegString(u"Short", u"d"), u"d");
    // No data at all: the default; an empty text is a text.
    reg().setValue("Software\\Vantrel\\Yov", "None", plat::RegValue{plat::kRegSz, {}});
    EXPECT_EQ(GetRegString(u"None", u"d"), u"d");
    yov::SaveRegString(u"Empty", u"");
    EXPECT_EQ(GetRegString(u"Empty", u"d"), u"");
}

TEST_F(Settings, NumberTable) {
    struct Case {
        const char* name;
        std::u16string text;
        int32_t expected;
        bool logged;
    };
    // Fractions round half to even (12.5 gives 12, 13.5 gives 14). Leading digits are taken
    // ("40px" gives 40), and "&H" marks hexadecimal. Only the failing texts give the default 17,
    // and only they are logged.
    const std::vector<Case> cases = {
        {"not a number", u"abc", 17, true},           {"plain", u"12", 12, false},
        {"half to even down", u"12.5", 12, false},    {"half to even up", u"13.5", 14, false},
        {"leading number", u"40px", 40, false},       {"blanks and sign", u" - 3", -3, false},
        {"hexadecimal", u"&HFF", 255, false},         {"smallest", u"-2147483648", INT32_MIN, false},
        {"beyond 32 bits", u"99999999999", 17, true}, {"beyond a double", u"1e999", 17, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        yov::SaveRegString(u"Value", c.text);
        // The log file may not exist until its first line is written, so a missing file counts as
        // zero lines.
        const auto before = std::filesystem::exists(logPath()) ? logLines().size() : 0;
        EXPECT_EQ(GetRegNumber(u"Value", 17), c.expected);
        const auto after = std::filesystem::exists(logPath()) ? logLines().size() : 0;
        EXPECT_EQ(after > before, c.logged);
    }
}

TEST_F(Settings, AValueThatDoesNotFitItsFieldFallsBackWithALogLine) {
    yov::SaveRegString(u"RandomW", u"300");
    // With a range of 0 to 255, the stored 300 is out of range. It gives the default 2 and adds a
    // log line naming the setting and the file.
    EXPECT_EQ(yov::GetRegNumberIn(u"RandomW", 2, 0, 255), 2);
    const std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "Setting \"RandomW\" of Software\\Vantrel\\Yov in " + folder() +
                            "/config/registry.reg: \"300\" does not fit, 2 used");
    yov::SaveRegString(u"RandomW", u"255");
    // 255 sits on the upper bound, so it is used and adds no line.
    EXPECT_EQ(yov::GetRegNumberIn(u"RandomW", 2, 0, 255), 255);
    EXPECT_EQ(logLines().size(), 2u);
}

// A number stored as something else was read as 0 without a word: it takes its default, and
// the log names the setting, the settings file and what is stored, as the file writes it.
TEST_F(Settings, AValueThatHoldsNoNumberTakesTheDefaultAndIsSaid) {
    struct Case {
        const char* name;
        plat::RegValue value;
        std::string shown;
    };
    // Each shown text is how the settings file writes the value. Texts are quoted, binary data is
    // "hex:", other types are "hex(n):" with the type number, and bytes past the first 64 are cut
    // to "...".
    const std::vector<Case> cases = {
        {"a text", plat::RegValue::string("junk"), "\"junk\""},
        {"an empty text", plat::RegValue::string(""), "\"\""},
        {"a text of blanks", plat::RegValue::string("  "), "\"  \""},
        {"a text without its end", plat::RegValue{plat::kRegSz, {}}, "hex(1):"},
        {"binary", plat::RegValue::binary(std::vector<uint8_t>{0xff, 0x01}), "hex:ff,01"},
        {"empty binary", plat::RegValue{plat::kRegBinary, {}}, "hex:"},
        {"a list of texts", plat::RegValue{7, {'4', '2', 0, 0}}, "hex(7):34,32,00,00"},
        {"a number of the wrong size", plat::RegValue{plat::kRegDword, {1, 2}}, "hex(4):01,02"},
        {"binary past its first 64 bytes", plat::RegValue::binary(std::vector<uint8_t>(100, 7)),
         "hex:" +
             [] {
                 // Builds the expected display of the 100 bytes of 7: only the first 64 appear as
                 // "07,", followed by "...".
                 std::string bytes;
                 for (int i = 0; i < 64; ++i) bytes += "07,";
                 return bytes + "...";
             }()},
    };
    const std::string place = "Setting \"SpeedW\" of Software\\Vantrel\\Yov in " + folder() + "/config/registry.reg: ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(reg().setValue("Software\\Vantrel\\Yov", "SpeedW", c.value), plat::RegStatus::Ok);
        // Both readers must log the same line, each naming the default it used, 25 and then 40.
        EXPECT_EQ(GetRegNumber(u"SpeedW", 25), 25);
        EXPECT_EQ(lastLogLine(), place + c.shown + " is no number, 25 used");
        EXPECT_EQ(yov::GetRegNumberIn(u"SpeedW", 40, 1, 100), 40);
        EXPECT_EQ(lastLogLine(), place + c.shown + " is no number, 40 used");
    }
    // A number written as a text is read as the number, and a value that is not there is
    // its default without a word.
    const size_t said = logLines().size();
    // The largest 32-bit number, stored as text, must read back exactly and add no line.
    yov::SaveRegString(u"SpeedW", u"2147483647");
    EXPECT_EQ(GetRegNumber(u"SpeedW", 25), 2147483647);
    EXPECT_EQ(GetRegNumber(u"Missing", 25), 25);
    EXPECT_EQ(logLines().size(), said);
}

TEST_F(Settings, ASettingThatCannotBeSavedLeavesALogLine) {
    // A key name holding a control character cannot be created. SaveRegString must leave a line
    // giving the status name instead.
    yov::SaveRegString(u"Conf01", u"kept", u"\\Bad\u0001Key");
    const std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "Setting \"Conf01\" of Software\\Vantrel\\Yov\\Bad\u0001Key not saved (InvalidName)");
}

TEST_F(Settings, BinaryValuesByKey) {
    const std::vector<uint8_t> bytes = {1, 2, 250};
    // The same three bytes go under three keys. A key starting with a backslash lies below the
    // program key, and one without it is a whole key path.
    reg().setValue("Software\\Vantrel\\Yov", "Pal", plat::RegValue::binary(bytes));
    reg().setValue("Software\\Vantrel\\Yov\\Colours", "Pal", plat::RegValue::binary(bytes));
    reg().setValue("Software\\Other", "Pal", plat::RegValue::binary(bytes));
    reg().setString("Software\\Vantrel\\Yov", "Text", "abc");
    reg().setValue("Software\\Vantrel\\Yov", "Nothing", plat::RegValue{plat::kRegBinary, {}});

    struct Case {
        const char* name;
        std::u16string valueName;
        std::u16string key;
        int32_t size;
    };
    const std::vector<Case> cases = {
        {"program key", u"Pal", u"", 3},
        {"below the program key", u"Pal", u"\\Colours", 3},
        {"a whole key", u"Pal", u"Software\\Other", 3},
        {"a text is not binary", u"Text", u"", 0},
        {"empty binary", u"Nothing", u"", 0},
        {"missing", u"Pal", u"\\Nowhere", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled with 9s so the test can show that a successful read replaces the contents.
        // Success leaves the bytes followed by a single zero, while the returned size counts only
        // the stored bytes.
        std::vector<uint8_t> out = {9, 9, 9, 9, 9, 9, 9};
        EXPECT_EQ(yov::GetRegBinary(c.valueName, out, c.key), c.size);
        if (c.size > 0) {
            EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 250, 0}));
        }
    }
}

// The code of the current language names the settings of a language ("EHlp"): none before
// a language is chosen or when the number points past the table.
TEST_F(Settings, TheCurrentLanguageCode) {
    // No language has been added yet, so there is no code.
    EXPECT_EQ(yov::CurrentLanguageCode(), u"");
    core_test::addLanguage(u"E");
    // The number counts from 1: 1 names the first added language. Number 7 points past the
    // one-entry table and gives an empty code.
    yov::programState().Shared.CurrentLanguage = 1;
    EXPECT_EQ(yov::CurrentLanguageCode(), u"E");
    yov::programState().Shared.CurrentLanguage = 7;
    EXPECT_EQ(yov::CurrentLanguageCode(), u"");
}

}  // namespace
