// What `yov --help` and `yov --version` print: the command line's switches and the screen-saver
// daemons' options, as the man page lists them, and the program's version. Neither needs a
// display or the settings.
#pragma once

#include <string>
#include <vector>

namespace yov {

enum class InfoRequest { None, Help, Version };

// "--help" or "--version" (one dash or two) as the first argument; anything else keeps its
// meaning.
InfoRequest ReadInfoRequest(const std::vector<std::string>& arguments);

// The usage text, ending in a newline.
std::string UsageText();

// "yov " and the version, ending in a newline.
std::string VersionText();
// The program's version as the build names it ("4.3.10"): the one the About window shows and
// scene scripts' $MINVER compare with.
std::u16string ProgramVersion();

}  // namespace yov
