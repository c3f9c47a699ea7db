// The program's own message box, in a window: modal, with the buttons the style names. The
// program puts it in place at start-up, before any box can be asked for.
#pragma once

#include <cstdint>
#include <string_view>

#include "program/core/texts/message_box.h"

namespace yov {

// Without a QApplication (a console road of the program), or off the main thread, the text
// goes to standard error and the answer is 0, as MsgBox's own.
class WindowMsgBox : public MsgBox {
public:
    int32_t show(std::u16string_view text, int32_t style, std::u16string_view title, int32_t helpId) override;
};

// Makes the box in a window the one in force (WireProgram, and the program tests' main).
void UseWindowMsgBox();

}  // namespace yov
