// Finding the help pages, the script documentation and the temporary folder at start-up.
#include <QCoreApplication>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "program/core/windows/context_help.h"
#include "program/core/state/program_state.h"
#include "program/core/state/program_resources.h"
#include "program/core/texts/lang_texts.h"
#include "program/core/settings/settings.h"
#include "program/core/startup/startup.h"

namespace yov {

namespace {

// A one-character marker put in a HelpPath slot when a search failed; an empty slot means never
// searched, so SelectLanguage can tell the two apart.
const std::u16string kNotFound(1, u'\1');

// Adds a separator only when the folder lacks one: "/usr/share/yov" with "doc" gives
// "/usr/share/yov/doc"; an empty folder gives the name alone.
std::u16string join(std::u16string_view folder, std::u16string_view name) {
    std::u16string path(folder);
    if (!path.empty() && path.back() != u'/' && path.back() != u'\\') path += u'/';
    return path + std::u16string(name);
}

// Whether the folder holds the page, in any letter case. The page is looked for in that folder
// only: a missing page resolved as a whole path would list every folder above it, for each
// place and page, to find folders of another spelling holding it.
bool pageInFolder(std::u16string_view folder, std::u16string_view page) {
    // An empty result means no entry of that name in any letter case; the size test then matches
    // FileExistsMin(path, 10).
    const std::string found = plat::resolvePath(plat::utf16ToUtf8(page), plat::utf16ToUtf8(folder));
    if (found.empty()) return false;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(found, ec)) return false;
    const std::uintmax_t size = std::filesystem::file_size(found, ec);
    return !ec && size > 10;
}

bool isFolder(const char* path) {
    // Unset or empty environment values count as no folder; the error_code overload keeps a bad
    // path from throwing.
    if (path == nullptr || *path == '\0') return false;
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

}  // namespace

bool FileExistsMin(std::u16string_view path, int64_t minimum) {
    if (path.empty()) return false;
    // Any resolution, type or size error gives false; the test is strict, so a minimum of 10 needs
    // at least 11 bytes.
    const std::string found = plat::resolvePath(plat::utf16ToUtf8(path));
    if (found.empty()) return false;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(found, ec)) return false;
    const std::uintmax_t size = std::filesystem::file_size(found, ec);
    return !ec && static_cast<int64_t>(size) > minimum;
}

std::u16string ProgramHome() { return ProgramHomeOf(programFolder()); }

// Candidates in order: the program folder, its parent, the parent's share/yov, then the source
// tree; the first holding a "doc" folder wins, canonical when that succeeds, else as built. With
// none, the program folder itself is returned, empty when it is.
std::u16string ProgramHomeOf(const std::string& exe) {
    std::vector<std::filesystem::path> candidates;
    if (!exe.empty()) {
        candidates.emplace_back(exe);
        candidates.emplace_back(std::filesystem::path(exe) / "..");
        candidates.emplace_back(std::filesystem::path(exe) / ".." / "share" / "yov");
    }
    candidates.emplace_back(YOV_SOURCE_DIR);
    std::error_code ec;
    for (const std::filesystem::path& c : candidates) {
        if (std::filesystem::is_directory(c / "doc", ec)) {
            const std::filesystem::path home = std::filesystem::weakly_canonical(c, ec);
            return plat::utf8ToUtf16((ec ? c : home).string());
        }
    }
    return plat::utf8ToUtf16(exe);
}

std::u16string HelpPageName(std::u16string_view helpFile) {
    std::u16string name(helpFile);
    // The suffix is compared without regard to case: "HELP.HLP" becomes "HELP.htm".
    if (name.size() >= 4 && plat::equalsNoCase(std::u16string_view(name).substr(name.size() - 4), u".hlp"))
        name.replace(name.size() - 4, 4, u".htm");
    return name;
}

std::u16string FindHelpFile(std::u16string_view fileName, std::u16string_view settingName, int index) {
    ProgramState& ms = programState();
    const ProgramState& st = programState();
    // The slot for this index receives the result: the path found, or kNotFound.
    std::u16string& found = ms.files.HelpPath[static_cast<size_t>(index)];
    const std::u16string stored = GetRegString(settingName, u"");
    // A stored path that still names a file of more than 10 bytes is used without any search and
    // is not saved again.
    if (!stored.empty() && FileExistsMin(stored, 10)) {
        found = stored;
        return stored;
    }
    const std::u16string page = HelpPageName(fileName);
    const std::u16string home = ProgramHome();
    std::vector<std::u16string> places{join(home, u"doc")};
    // The stock and script folders join only when they differ from the home folder and from each
    // other, ignoring case; the search order is home/doc, stock, script, WinDir, SysDir.
    const bool stockElsewhere = !st.scene.StockDir.empty() && !plat::equalsNoCase(st.scene.StockDir, home);
    if (stockElsewhere) places.push_back(st.scene.StockDir);
    if (!st.scene.ConfigDir.empty() && !plat::equalsNoCase(st.scene.ConfigDir, home) &&
        !(stockElsewhere && plat::equalsNoCase(st.scene.ConfigDir, st.scene.StockDir)))
        places.push_back(st.scene.ConfigDir);
    places.push_back(ms.files.WinDir);
    places.push_back(ms.files.SysDir);
    // The places are recorded even when no page is found in any of them.
    helpFiles().HelpPlaces = places;
    for (const std::u16string& folder : places) {
        if (pageInFolder(folder, page)) {
            const std::u16string p = join(folder, page);
            // Saving the path lets the next start take the stored-path branch above.
            SaveRegString(settingName, p);
            found = p;
            return p;
        }
    }
    found = kNotFound;
    return {};
}

void SelectLanguage() {
    ProgramState& st = programState();
    ProgramState& ms = programState();
    SharedState& sh = st.Shared;
    const SharedArrays& a = st.Arrays;
    // Starts at 0, and the "Lang" setting (default "E") is matched only when there are several
    // languages; the loop also stops at the first index Languages lacks; with no match, language 1
    // is taken whenever one exists.
    sh.CurrentLanguage = 0;
    const int32_t count = sh.LanguageCount;
    if (count > 1) {
        const std::u16string code = GetRegString(u"Lang", u"E");
        for (int32_t i = 1; i <= count && a.Languages.has(i); ++i) {
            if (a.Languages[i].Code == code) {
                sh.CurrentLanguage = static_cast<uint8_t>(i);
                break;
            }
        }
    }
    if (sh.CurrentLanguage == 0 && count >= 1) sh.CurrentLanguage = 1;
    const std::u16string code = CurrentLanguageCode();

    // One name for the chosen help file wherever it is read or written: the code, then "Hlp".
    const std::u16string chosen = GetRegString(code + u"Hlp", u"");
    if (!chosen.empty() && FileExistsMin(chosen, 10)) {
        helpFiles().HelpFile = chosen;
        return;
    }
    // English is the program's own help page (found at start-up); German has help_G.htm.
    const int k = code == u"E" ? 1 : code == u"G" ? 2 : 0;
    if (k == 0) return;
    std::u16string& path = ms.files.HelpPath[static_cast<size_t>(k)];
    if (path.empty() && k == 2) FindHelpFile(u"help_" + code + u".htm", code + u"Help", k);
    if (path != kNotFound && !path.empty()) helpFiles().HelpFile = path;
}

SceneChoice ChooseScene(SceneChoice chosen, const std::string& programFolder) {
    // A chosen script, or an unknown program folder, passes through unchanged; the demo pair
    // replaces the choice only when both files exist with more than 10 bytes, dropping any chosen
    // stock.
    if (!chosen.script.empty() || programFolder.empty()) return chosen;
    const std::u16string demo = plat::utf8ToUtf16(programFolder) + u"/data/demo/";
    const SceneChoice installed{demo + u"demo.ttt", demo + u"demo.stk"};
    if (!FileExistsMin(installed.script, 10) || !FileExistsMin(installed.stock, 10)) return chosen;
    return installed;
}

std::u16string SearchTempDir() {
    // The first variable naming an existing folder wins, in this order; unset or empty ones are
    // skipped.
    for (const char* name : {"TMP", "TEMP", "TMPDIR"}) {
        const char* value = std::getenv(name);
        if (isFolder(value)) return plat::utf8ToUtf16(value);
    }
    return u"/tmp";
}

}  // namespace yov
