// The help pages the program opens its help topics in.
#pragma once

#include <string>
#include <vector>

namespace yov {

// The program's help page and the scene-script page.
inline constexpr const char16_t* kHelpPage = u"help.htm";
inline constexpr const char16_t* kScriptPage = u"timtabe.htm";

struct HelpFiles {
    // The program's help page, found at start-up or by the language (or stored by an earlier
    // version's choice); empty when none was found. The documentation page of command 4112 is
    // the program state's DocFile.
    std::u16string HelpFile;
    // Where start-up looked for the help page and for the scene-script page: the folders
    // the message names when one is missing.
    std::vector<std::u16string> HelpPlaces;
    std::u16string DocFolder;
};
HelpFiles& helpFiles();

}  // namespace yov
