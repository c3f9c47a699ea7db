// What core/windows keeps in the Program (program/core/state/program.h): the desktop's file and address openers and the file dialogs.
#pragma once

#include "program/core/state/program.h"

namespace yov {

class Desktop;
class FileDialogs;

struct WindowsPart {
    WindowsPart();
    ~WindowsPart();
    WindowsPart(const WindowsPart&) = delete;
    WindowsPart& operator=(const WindowsPart&) = delete;

    Seam<Desktop> desktop;
    Seam<FileDialogs> fileDialogs;
};

}  // namespace yov
