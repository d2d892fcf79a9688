#pragma once

#include <string_view>

namespace tavorin {

// "Name with Numbers in Order": runs of digits compare by their value, so
// "IMG_2" comes before "IMG_10"; every other byte compares as the staging
// list compares names, folding "A"-"Z" only. Of numbers of equal value, the
// one with more leading zeros comes first ("IMG_02" before "IMG_2"), but only
// when the names are otherwise equal. Returns <0, 0 or >0; 0 only for names
// that differ in nothing but ASCII case.
int CompareNaturalNames(std::string_view a, std::string_view b);

inline bool NaturalNameLess(std::string_view a, std::string_view b) {
  return CompareNaturalNames(a, b) < 0;
}

}  // namespace tavorin
