#include "platform/random.h"
#include "program/core/texts/message_box.h"
#include "program/core/windows/file_dialog.h"
#include "program/core/windows/msgbox.h"
#include "program/core/windows/shell_open.h"
#include "program/core/windows/windows_part.h"

namespace yov {

WindowsPart::WindowsPart() { random = std::make_unique<plat::Random>(); }
WindowsPart::~WindowsPart() = default;

}  // namespace yov
