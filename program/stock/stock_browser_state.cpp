/*
 * Accessors for the stock windows' record; each part getter below goes through
 * stockBrowserState(), so all of them reach the same record.
 */
#include "program/stock/stock_browser_state.h"

namespace yov {

// Dereferences program().stock->browser without a check, so that record must exist before any
// getter here is called.
StockBrowserState& stockBrowserState() { return *program().stock->browser; }

StockWindowsState& stockWindows() { return stockBrowserState().Windows; }
StockCommandState& stockCommandState() { return stockBrowserState().Commands; }
StockMenuState& stockMenus() { return stockBrowserState().Menus; }
SearchCriterion& searchCriterion() { return stockBrowserState().Search; }
EditorSetupState& editorSetupState() { return stockBrowserState().EditorSetup; }

}  // namespace yov
