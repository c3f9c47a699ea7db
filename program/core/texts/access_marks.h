// The "&" access-key marks of captions: a caption marks the letter of its access key with
// "&", and "&&" stands for "&" itself.
#pragma once

#include <string>
#include <string_view>

namespace yov {

// Every "&" doubled, so a caption shows it instead of taking an access key.
std::u16string DoubleAmpersands(std::u16string_view text);
// Every "&" removed ("&&" too).
std::u16string StripAmpersands(std::u16string_view text);

}  // namespace yov
