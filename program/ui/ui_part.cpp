#include "program/core/state/show_parts.h"
#include "program/core/state/startup_parts.h"
#include "program/core/state/window_parts.h"
#include "program/dialogs/script_options.h"
#include "program/show/show_window_calls.h"
#include "program/ui/script_edit.h"
#include "program/ui/ui_part.h"

namespace yov {

UiPart::UiPart() { scriptEdit = std::make_unique<ScriptEditGlobal>(); }
UiPart::~UiPart() = default;

}  // namespace yov
