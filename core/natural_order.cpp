#include "core/natural_order.h"

#include <cstddef>

#include "core/ascii.h"

namespace tavorin {

namespace {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int CompareNaturalNames(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  int zeros = 0;  // the first difference in leading zeros, if nothing else differs
  while (i < a.size() && j < b.size()) {
    if (!IsDigit(a[i]) || !IsDigit(b[j])) {
      const auto x = static_cast<unsigned char>(AsciiLower(a[i]));
      const auto y = static_cast<unsigned char>(AsciiLower(b[j]));
      if (x != y) return x < y ? -1 : 1;
      ++i;
      ++j;
      continue;
    }
    // Numbers of any length: by their count of significant digits, then
    // digit by digit, so no value can overflow.
    const std::size_t zerosA = i, zerosB = j;
    while (i < a.size() && a[i] == '0') ++i;
    while (j < b.size() && b[j] == '0') ++j;
    const std::size_t digitsA = i, digitsB = j;
    while (i < a.size() && IsDigit(a[i])) ++i;
    while (j < b.size() && IsDigit(b[j])) ++j;
    if (i - digitsA != j - digitsB) return i - digitsA < j - digitsB ? -1 : 1;
    for (std::size_t k = 0; k < i - digitsA; ++k)
      if (a[digitsA + k] != b[digitsB + k]) return a[digitsA + k] < b[digitsB + k] ? -1 : 1;
    if (zeros == 0 && digitsA - zerosA != digitsB - zerosB)
      zeros = digitsA - zerosA > digitsB - zerosB ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return zeros;
}

}  // namespace tavorin
