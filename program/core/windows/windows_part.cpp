#include "program/core/windows/file_dialog.h"
#include "program/core/windows/shell_open.h"
#include "program/core/windows/windows_part.h"

namespace yov {

WindowsPart::WindowsPart() = default;
WindowsPart::~WindowsPart() = default;

}  // namespace yov
