// The help file the program opens its help topics in.
#pragma once

#include <string>

namespace yov {

struct HelpFiles {
    // The program's help file (a documentation page), chosen at start-up, by the language
    // or by command 4544; empty when none was found. The documentation page of command
    // 4112 is the program state's DocFile.
    std::u16string HelpFile;
};
HelpFiles& helpFiles();

}  // namespace yov
