// The message box the program shows: what the texts' reports and every other part ask for.
//
// A style names the buttons to show, one bit each; the answer is the bit of the button
// pressed, or 0 when the box was closed any other way (window close, Alt+F4).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "program/core/texts/texts_part.h"

namespace yov {

namespace msgbox {
inline constexpr int32_t kYes = 1;
inline constexpr int32_t kNo = 2;
inline constexpr int32_t kYesToAll = 4;
inline constexpr int32_t kNoToAll = 8;
inline constexpr int32_t kRetry = 16;
inline constexpr int32_t kIgnore = 32;
inline constexpr int32_t kOk = 64;
inline constexpr int32_t kCancel = 128;
inline constexpr int kButtonCount = 8;
}  // namespace msgbox

// The box in force shows the text with the buttons of the low eight bits of `style`, `title`
// as the window caption and `helpId` as the box's help topic (F1), and returns the answer
// bit. Its own `show` is the box of a program without windows: the text goes to standard
// error and the answer is 0. The program puts its box in a window in place at start-up
// (UseWindowMsgBox, program/core/windows/msgbox.h); tests and fuzz targets answer in its
// place with a derived box installed for their lifetime (`ScopedInstall<MsgBox>`).
class MsgBox {
public:
    virtual ~MsgBox() = default;
    virtual int32_t show(std::u16string_view text, int32_t style, std::u16string_view title, int32_t helpId);
};

template <>
inline MsgBox*& Installed<MsgBox>() {
    return program().texts->msgBox.current;
}

// Asks the installed box (the program's own unless a test put another in place).
int32_t ShowMsgBox(std::u16string_view text, int32_t style, std::u16string_view title = {}, int32_t helpId = 0);

}  // namespace yov
