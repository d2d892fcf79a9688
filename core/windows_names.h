#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavorin {

// The longest name, in UTF-16 units, that a Windows volume takes.
inline constexpr std::size_t kWindowsMaxNameLength = 255;

// Whether Windows keeps `c` out of every file name: the control characters,
// the separators, the wildcards, and ":", which would name a stream.
bool WindowsRefusesCharacter(char c);

// Why Windows refuses `name` as a file's new name, in words for the user;
// empty when it takes it. `name` is one part of a path, with no separator in
// it. `length` is its length as the volume counts it, in UTF-16 units, which
// only the caller can count, knowing its code page. Windows would silently
// drop a dot or a space at the end, so the file would not get the name the
// list shows: those are refused too.
std::string WhyWindowsRefusesName(std::string_view name, std::size_t length);

}  // namespace tavorin
