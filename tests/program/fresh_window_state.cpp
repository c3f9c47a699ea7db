// The stock windows', dialogs' and Qt glue's records, for FreshProgramState.
#include "fresh_program_state.h"

#include <array>

#include "program/dialogs/cfg_state.h"
#include "program/dialogs/runtime_dialog.h"
#include "program/dialogs/script_options.h"
#include "program/stock/editor_language.h"
#include "program/stock/recent_files.h"
#include "program/stock/stock_commands.h"
#include "program/stock/stock_image.h"
#include "program/stock/stock_input.h"
#include "program/stock/stock_menus.h"
#include "program/stock/stock_search.h"
#include "program/stock/stock_windows_state.h"
#include "program/ui/script_edit.h"

namespace program_test {

// Each member is built from the address of a shared record (here the script editor's global
// record), so it refers to that record itself rather than to a copy of it.
struct FreshWindowFamilies {
    Kept<yov::ScriptEditGlobal> scriptEdit{&yov::scriptEditGlobal};
};

// The caller owns the object from MakeFreshWindowFamilies until it hands it to GiveBack, which
// deletes it and with it its Kept member; the two calls must be paired.
FreshWindowFamilies* MakeFreshWindowFamilies() { return new FreshWindowFamilies; }
void GiveBack(FreshWindowFamilies* fresh) { delete fresh; }

}  // namespace program_test
