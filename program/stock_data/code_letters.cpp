/*
 * Turns a vehicle's type code letter into its 1-based position in the program's code-letter table.
 * From that position it derives a height value, a short display text and a way-menu caption.
 * Positions from 13 on are wire letters: odd ones read "E" and even ones "T", and each pair shares
 * one wire height below the picture height. CodeLetterValue also stores the position it found in
 * the stock state as a side effect.
 */
#include "program/stock_data/code_letters.h"

#include <algorithm>
#include <array>

#include "program/core/binding/engine_binding.h"
#include "program/core/binding/engine_text.h"
#include "program/core/state/program_state.h"
#include "program/core/texts/lang_texts.h"
#include "program/core/texts/number_text.h"
#include "program/stock_data/stock_state.h"

namespace yov {

namespace {

constexpr int32_t kFirstWireLetter = 13;
constexpr int32_t kWayMenu = 3;
constexpr int32_t kElectricCaption = -32766;
constexpr int32_t kTramwayCaption = -32763;
constexpr int32_t kLetterCaptionBase = -32769;
constexpr int32_t kKeyBuffer = 16;

// Two neighbouring positions give one height. With a picture height of 60, positions 13 and 14
// give 59, and 15 and 16 give 58.
int32_t wireHeight(int32_t p) { return programState().Shared.PictureHeight - (p - 11) / 2; }

// The way menu's caption of an item: its text key in the current language, without the
// ending. Ids are the menu's 16-bit identifiers.
std::u16string wayMenuCaption(int32_t id) {
    std::array<char, kKeyBuffer> buffer{};
    const int32_t n = lv::GetMenuKey(kWayMenu, id & 0xFFFF, buffer.data(), kKeyBuffer);
    const std::u16string key = fromEngineText(buffer.data(), n, kKeyBuffer);
    // An empty key gives an empty caption without a text lookup.
    return key.empty() ? std::u16string() : GetText(key, u"", kTextStemOnly);
}

}  // namespace

int32_t CodeLetterPosition(char16_t letter) {
    const std::u16string& letters = programState().tables.TypeCodeLetters;
    const size_t p = letters.find(letter);
    // A letter that is not in the table gives 0.
    return p == std::u16string::npos ? 0 : static_cast<int32_t>(p) + 1;
}

int32_t CodeLetterValue(char16_t letter) {
    const int32_t p = CodeLetterPosition(letter);
    // The position is kept in the stock state for whatever reads it after this call.
    stockState().CodeLetterPosition = p;
    // Positions 3 and 6 take the full picture height, 7 takes 31, and every other position below
    // 13 (0 included) takes 0.
    if (p == 3 || p == 6) return programState().Shared.PictureHeight;
    if (p == 7) return 31;
    if (p < kFirstWireLetter) return 0;
    return wireHeight(p);
}

std::u16string FormatCodeLetter(char16_t& letter) {
    const int32_t p = CodeLetterPosition(letter);
    // letter is in/out: a letter not in the table comes back as a space and is shown as one.
    if (p == 0) letter = u' ';
    if (p < kFirstWireLetter) return std::u16string(1, letter);
    // Example: with a picture height of 60, position 13 gives "E59" and position 14 gives "T59".
    return std::u16string(p % 2 != 0 ? u"E" : u"T") + decimal(wireHeight(p));
}

std::u16string GetCodeLetterCaption(char16_t letter) {
    const int32_t p = CodeLetterPosition(letter);
    // Position 0 is treated as 1, so an unknown letter gets the first letter's caption. The id is
    // the position plus the base; wayMenuCaption passes only its low 16 bits to the menu.
    if (p < kFirstWireLetter) return wayMenuCaption(std::max(p, 1) + kLetterCaptionBase);
    return wayMenuCaption(p % 2 != 0 ? kElectricCaption : kTramwayCaption) + u" " + decimal(wireHeight(p));
}

}  // namespace yov
