#include "core/sequence_numbers.h"

#include <algorithm>

#include "core/ascii.h"

namespace tavorin {

std::string NumberToLetters(std::int32_t n) {
  // Built back to front, then reversed once: prepending per digit would be
  // quadratic for no gain.
  std::string reversed;
  // Work in 64 bits so that negating or dividing INT32_MIN is well defined.
  std::int64_t value = n;
  do {
    const std::int64_t remainder = value % 26;  // takes the sign of value
    reversed.push_back(static_cast<char>(65 + remainder));
    value /= 26;
  } while (value != 0);
  std::reverse(reversed.begin(), reversed.end());
  return reversed;
}

std::int32_t LettersToNumber(std::string_view text) {
  // Unsigned arithmetic gives the two's-complement wrap-around of the
  // original without undefined behaviour on long texts.
  std::uint32_t sum = 0;
  std::uint32_t weight = 1;
  for (auto it = text.rbegin(); it != text.rend(); ++it) {
    const std::uint32_t digit = static_cast<std::uint32_t>(static_cast<unsigned char>(*it)) - 65u;
    sum += digit * weight;
    weight *= 26u;
  }
  return static_cast<std::int32_t>(sum);
}

std::string FormatNumber(std::int32_t n, int width, bool letters) {
  std::string s = letters ? NumberToLetters(n) : std::to_string(n);
  const char pad = letters ? 'A' : '0';
  const auto length = static_cast<int>(s.size());
  if (width > length) s.insert(0, static_cast<std::size_t>(width - length), pad);
  return s;
}

std::int32_t LenientStrToInt(std::string_view text, std::int32_t fallback) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i == text.size()) return fallback;

  if (text[i] == '$') {
    ++i;
    const std::size_t digits = text.size() - i;
    if (digits < 1 || digits > 8) return fallback;
    std::uint32_t value = 0;
    for (; i < text.size(); ++i) {
      const int h = HexDigitValue(text[i]);
      if (h < 0) return fallback;
      value = value * 16u + static_cast<std::uint32_t>(h);
    }
    // "$FFFFFFFF" is the bit pattern of -1, as a 32-bit register holds it.
    return static_cast<std::int32_t>(value);
  }

  bool negative = false;
  if (text[i] == '+' || text[i] == '-') {
    negative = text[i] == '-';
    ++i;
  }
  if (i == text.size()) return fallback;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return fallback;
    value = value * 10 + (c - '0');
    if (value > 2147483647) return fallback;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace tavorin
