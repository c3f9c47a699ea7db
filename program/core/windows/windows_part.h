// What core/windows keeps in the program object (program/core/state/program.h): the desktop's file and address openers, the file dialogs, the program's random sequence and the folder chooser's start, the program's message box, the members the windows handed over, the modal loops that run and the kept small windows.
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
struct FormMemberTable;
struct ModalLoops;
struct KeptWindows;

struct WindowsPart : PartRecord {
    WindowsPart();
    ~WindowsPart();

    Seam<Desktop> desktop;
    Seam<FileDialogs> fileDialogs;
    std::unique_ptr<plat::Random> random;
    std::string browseFolder;
    std::unique_ptr<MsgBox> windowMsgBox;
    std::unique_ptr<FormMemberTable> formMembers;
    std::unique_ptr<ModalLoops> modalLoops;
    // Ended first: a kept window that goes takes its entry in the tables above along.
    std::unique_ptr<KeptWindows> kept;
};

}  // namespace yov
