// Everything the stock windows keep between calls, as one object: the windows by slot and
// their shared options, the command guard, the menus' tables, the search criterion and the
// timetable editor's setup, kept in the program object.
#pragma once

#include "program/stock/stock_part.h"
#include "program/stock/editor_language.h"
#include "program/stock/stock_commands.h"
#include "program/stock/stock_menus.h"
#include "program/stock/stock_search.h"
#include "program/stock/stock_windows_state.h"

namespace yov {

struct StockBrowserState {
    StockWindowsState Windows;
    StockCommandState Commands;
    StockMenuState Menus;
    SearchCriterion Search;
    EditorSetupState EditorSetup;
};

// The program's own (program/core/state/program.h).
StockBrowserState& stockBrowserState();

}  // namespace yov
