#include "program/core/texts/message_box.h"
#include "program/core/texts/texts_part.h"

namespace yov {

TextsPart::TextsPart() = default;
TextsPart::~TextsPart() = default;

}  // namespace yov
