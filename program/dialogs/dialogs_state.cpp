/*
 * Accessors that reach the dialogs' state through the program object, each returning a reference
 * into that one stored state.
 */
#include "program/dialogs/dialogs_state.h"

namespace yov {

DialogsState& dialogsState() { return *program().dialogs->state; }

CfgState& cfgState() { return dialogsState().Settings; }
uint8_t& CfgFilling() { return dialogsState().SettingsFilling; }
DialogService& dialogService() { return dialogsState().RuntimeDialog; }

}  // namespace yov
