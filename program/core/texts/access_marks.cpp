/*
 * Escapes or removes caption access-key marks, one character at a time.
 */
#include "program/core/texts/access_marks.h"

namespace yov {

std::u16string DoubleAmpersands(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        out += c;
        // Example: "A&B" becomes "A&&B", which a caption shows as "A&B".
        if (c == u'&') out += c;
    }
    return out;
}

std::u16string StripAmpersands(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        if (c != u'&') out += c;
    }
    return out;
}

}  // namespace yov
