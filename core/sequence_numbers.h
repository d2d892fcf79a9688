#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavorin {

// Base-26 letters where "A" is the digit zero, most significant first:
// 0 -> A, 25 -> Z, 26 -> BA. Negative numbers yield characters below "A".
std::string NumberToLetters(std::int32_t n);

// Inverse of NumberToLetters, without any validation or case folding, so a
// typed "ba" reads as 33 * 26 + 32. Wraps on overflow.
std::int32_t LettersToNumber(std::string_view text);

// Pads to `width` with "0" (digits) or "A" (letters); a longer number is
// never cut.
std::string FormatNumber(std::int32_t n, int width, bool letters);

// Reads a whole text as an integer: leading blanks, then an optional sign
// and decimal digits, or "$" and one to eight hex digits. Anything else,
// including trailing blanks and values outside +-2147483647, gives
// `fallback`.
std::int32_t LenientStrToInt(std::string_view text, std::int32_t fallback);

}  // namespace tavorin
