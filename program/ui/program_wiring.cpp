/*
 * Calls each part's wiring function once, in a fixed order. The message box and the Qt window
 * system come first, then the program parts. The show, stock windows, settings dialog, About
 * window, show windows and service window follow.
 */
#include "program/ui/program_wiring.h"

#include "program/core/startup/service_window.h"
#include "program/core/windows/msgbox.h"
#include "program/stock_data/stock_loading.h"
#include "program/show/show_wiring.h"
#include "program/ui/about_window.h"
#include "program/ui/cfg_frm.h"
#include "program/ui/program_parts.h"
#include "program/ui/show_windows.h"
#include "program/ui/stock_frm.h"
#include "program/ui/window_ops_qt.h"

namespace yov {

void WireProgram() {
    UseWindowMsgBox();
    UseQtWindowSystem();
    UseProgramParts();
    WireShow();
    WireStockWindows();
    WireSettingsDialog();
    WireAbout();
    WireShowWindows();
    WireServiceWindow();
}

}  // namespace yov
