/*
 * Gives the dialogs' record a fresh state object, which the record owns and ends with it.
 */
#include "program/dialogs/dialogs_part.h"
#include "program/dialogs/dialogs_state.h"
#include "program/dialogs/script_options.h"

namespace yov {

DialogsPart::DialogsPart() { state = std::make_unique<DialogsState>(); }
DialogsPart::~DialogsPart() = default;

}  // namespace yov
