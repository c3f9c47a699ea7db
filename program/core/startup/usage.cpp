/*
 * Answers the information switches without a display or the settings. ReadInfoRequest looks at the
 * first argument alone, UsageText returns one fixed text, and VersionText and ProgramVersion both
 * build on the YOV_VERSION macro the build supplies, the second widened to UTF-16.
 */
#include "program/core/startup/usage.h"

namespace yov {

InfoRequest ReadInfoRequest(const std::vector<std::string>& arguments) {
    // An empty list reads as None, as does any first argument other than the four spellings below,
    // even when --help comes later.
    if (arguments.empty()) return InfoRequest::None;
    const std::string& first = arguments.front();
    // Compared exactly and with case, so "--HELP" or "--help=x" gives None.
    if (first == "--help" || first == "-help") return InfoRequest::Help;
    if (first == "--version" || first == "-version") return InfoRequest::Version;
    return InfoRequest::None;
}

std::string UsageText() {
    // Adjacent literals joined into one text; its final newline lets the caller print it
    // unchanged.
    return "Usage: yov [/s | /f | /w | /m | /c | /a | /l | /t | SCRIPT]\n"
           "       yov /p WINDOW\n"
           "       yov /addcnf FILE...  |  yov /addstk FILE...\n"
           "       yov [--root | --window-id WINDOW] [--script FILE] [--stock FILE] [--speed N]\n"
           "A railway-scene screen saver: trains of a stock run across a scene as a scene script says.\n"
           "\n"
           "Switches, in upper or lower case:\n"
           "  /s               the screen-saver show, full screen (also with no argument)\n"
           "  /f               the show full screen\n"
           "  /w               the show in a window\n"
           "  /m               the show in a window, also without a scene script\n"
           "  /c               the settings dialog\n"
           "  /a               sets the screen-saver password, and whether /s asks for it before it ends\n"
           "  /l               the stock browser\n"
           "  /t               the settings dialog, then the stock browser\n"
           "  /p WINDOW        the preview inside the X11 window WINDOW (decimal or 0x hexadecimal)\n"
           "  /addcnf FILE...  puts scene scripts on top of the recent list and ends (no display needed);\n"
           "                   a FILE that is no file to read is said, and the status is 1\n"
           "  /addstk FILE...  likewise for stock files\n"
           "  SCRIPT           any other argument: the settings dialog with that scene script\n"
           "\n"
           "Keys of a show: Enter or Esc ends it (/s asks for the password first where /a set it so);\n"
           "  Space, W or 0 pauses it and goes on; S or F10 takes one step, 1 to 9 that many steps;\n"
           "  M the popup menu; V the speed panel; F5 trains start as the script says, F6 and F7 one\n"
           "  at a time as F8 (one train) or Shift+1 to Shift+9 allow. Other keys, clicks and mouse\n"
           "  moves end the show as the settings say (by default keys only).\n"
           "\n"
           "As an X11 screen saver (one dash or two), the show fills the daemon's window at its size:\n"
           "  --root              on the root window, or in XSCREENSAVER_WINDOW when that is set\n"
           "  --window-id WINDOW  in that window (with no argument: XSCREENSAVER_WINDOW)\n"
           "  --script FILE       the scene script of this run, in place of the chosen one\n"
           "  --stock FILE        the stock of this run\n"
           "  --speed N           the speed of this run, 1 (slowest) to 100 (25 is the usual speed)\n"
           "\n"
           "  --help              prints this and ends\n"
           "  --version           prints the version and ends\n"
           "\n"
           "Settings: $YOV_CONFIG_HOME or $XDG_CONFIG_HOME/yov; error log: Rolvane.err in $TMP, $TEMP,\n"
           "$TMPDIR or /tmp. \"man yov\" says more.\n";
}

// The std::string on the left makes the + work, which needs YOV_VERSION to be a character string
// such as a literal.
std::string VersionText() { return std::string("yov ") + YOV_VERSION + "\n"; }

std::u16string ProgramVersion() {
    const std::string_view v = YOV_VERSION;
    // Widens each char to one char16_t unit, which reads right for an ASCII version string such as
    // 4.3.10.
    return std::u16string(v.begin(), v.end());
}

}  // namespace yov
