// What ui keeps in the program object (program/core/state/program.h): the program's answers to what the core asks of the layers above it, the show window's calls, the settings dialog's menus, the text windows' editor setup, the text windows open, the password question, the stock rows' picture boxes and the window operations handed to the engine.
#pragma once

#include <QPointer>

#include "program/core/state/program.h"

namespace yov {

class ShowParts;
class WindowParts;
class StartupParts;
class ShowWindowCalls;
class OptionMenuView;
struct ScriptEditGlobal;
struct TextWindows;
class GetPwFrm;
struct StockPictureBoxes;
class QtWindowOps;

struct UiPart : PartRecord {
    UiPart();
    ~UiPart();

    std::unique_ptr<ShowParts> showParts;
    std::unique_ptr<WindowParts> windowParts;
    std::unique_ptr<StartupParts> startupParts;
    std::unique_ptr<ShowWindowCalls> showWindowCalls;
    std::unique_ptr<OptionMenuView> optionMenus;
    std::unique_ptr<ScriptEditGlobal> scriptEdit;
    std::unique_ptr<TextWindows> textWindows;
    QPointer<GetPwFrm> passwordAsking;  // the modeless password question
    std::unique_ptr<StockPictureBoxes> pictureBoxes;
    QPointer<QtWindowOps> windowOps;
};

}  // namespace yov
