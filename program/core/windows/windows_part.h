// What core/windows keeps in the program object (program/core/state/program.h): the desktop's file and address openers, the file dialogs, the program's random sequence and the folder chooser's start, and the program's message box.
#pragma once

#include <string>
#include "program/core/state/program.h"

namespace plat {
class Random;
}  // namespace plat

namespace yov {

class Desktop;
class FileDialogs;
class MsgBox;

struct WindowsPart : PartRecord {
    WindowsPart();
    ~WindowsPart();

    Seam<Desktop> desktop;
    Seam<FileDialogs> fileDialogs;
    std::unique_ptr<plat::Random> random;
    std::string browseFolder;
    std::unique_ptr<MsgBox> windowMsgBox;
};

}  // namespace yov
