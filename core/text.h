#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace tavorin {

// The pieces one after another, in one allocation: a message is built from
// literals and names without a temporary string per "+".
inline std::string Joined(std::initializer_list<std::string_view> pieces) {
  std::size_t size = 0;
  for (const std::string_view piece : pieces) size += piece.size();
  std::string text;
  text.reserve(size);
  for (const std::string_view piece : pieces) text += piece;
  return text;
}

}  // namespace tavorin
