#include "program/ui/ui_part.h"

#include <QCoreApplication>

#include <vector>

#include "program/core/state/show_parts.h"
#include "program/core/state/startup_parts.h"
#include "program/core/state/window_parts.h"
#include "program/dialogs/script_options.h"
#include "program/show/show_window_calls.h"
#include "program/ui/password_dialog.h"
#include "program/ui/script_edit.h"
#include "program/ui/stock_input_qt.h"
#include "program/ui/text_window.h"
#include "program/ui/window_ops_qt.h"

namespace yov {

UiPart::UiPart() {
    scriptEdit = std::make_unique<ScriptEditGlobal>();
    textWindows = std::make_unique<TextWindows>();
    pictureBoxes = std::make_unique<StockPictureBoxes>();
}

// The windows this program opened go with it, as the shutdown unloads them, and the window
// operations last, which the text windows' menus use while they go. Where the application
// object went first (main's program outlives it), the windows are left to the end of the
// process; the operations went with it.
UiPart::~UiPart() {
    if (QCoreApplication::instance() == nullptr) return;
    for (TextFrm* text : std::vector<TextFrm*>(textWindows->open)) delete text;
    delete passwordAsking.data();
    delete windowOps.data();
}

}  // namespace yov
