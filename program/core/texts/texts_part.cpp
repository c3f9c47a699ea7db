/*
 * The constructor creates the ScriptPlace, so scriptPlace() can dereference it from the start.
 */
#include "program/core/texts/message_box.h"
#include "program/core/texts/script_place.h"
#include "program/core/texts/texts_part.h"

namespace yov {

TextsPart::TextsPart() { scriptPlace = std::make_unique<ScriptPlace>(); }
TextsPart::~TextsPart() = default;

}  // namespace yov
