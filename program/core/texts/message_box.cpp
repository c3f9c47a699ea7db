/*
 * ShowMsgBox passes each request to whichever MsgBox is installed. The base box writes the text as
 * a UTF-8 line to standard error, ignores style, title and help topic, and answers 0.
 */
#include "program/core/texts/message_box.h"

#include <QString>

#include <cstdio>

#include "program/core/texts/qt_text.h"

namespace yov {

int32_t ShowMsgBox(std::u16string_view text, int32_t style, std::u16string_view title, int32_t helpId) {
    return Installed<MsgBox>()->show(text, style, title, helpId);
}

int32_t MsgBox::show(std::u16string_view text, int32_t /*style*/, std::u16string_view /*title*/, int32_t /*helpId*/) {
    const QString t = toQString(text);
    std::fprintf(stderr, "%s\n", t.toUtf8().constData());
    return 0;
}

}  // namespace yov
