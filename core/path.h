#pragma once

#include <string_view>

#include "core/ascii.h"

namespace tavorin {

// A path cut at its last separator. Both parts are views into the path.
struct PathParts {
  std::string_view directory;  // with its trailing separator; empty for a bare name
  std::string_view name;
};

constexpr PathParts CutAfter(std::string_view path, std::size_t cut) {
  if (cut == std::string_view::npos) return {{}, path};
  return {path.substr(0, cut + 1), path.substr(cut + 1)};
}

// Cut at the last of any of `separators`. A batch cuts every path it moves
// several times: find_last_of would search the set anew for each character.
constexpr PathParts SplitPath(std::string_view path, std::string_view separators) {
  for (std::size_t i = path.size(); i-- > 0;)
    for (const char separator : separators)
      if (path[i] == separator) return CutAfter(path, i);
  return {{}, path};
}

constexpr PathParts SplitPath(std::string_view path, char separator) {
  return CutAfter(path, path.rfind(separator));
}

constexpr std::string_view FileNameOf(std::string_view path, std::string_view separators) {
  return SplitPath(path, separators).name;
}

constexpr std::string_view FileNameOf(std::string_view path, char separator) {
  return SplitPath(path, separator).name;
}

// Windows takes "/" for a separator as well as "\".
inline constexpr std::string_view kWindowsSeparators = "\\/";
// Where a Windows path's folder part ends: a drive's ":" ends it too, so
// that "<folder>*" is the folder's search pattern ("C:\x\*", "C:*", "*").
inline constexpr std::string_view kWindowsFolderEnds = "\\/:";

// The "stem.*" rule as the Windows file system matches names: the stem
// itself, or the stem, a dot and anything, with "A"-"Z" folded. Every
// backend and the preview answer the batch's probe by this one rule.
inline bool NameAnswersStem(std::string_view name, std::string_view stem) {
  return EqualsIgnoreAsciiCase(name, stem) ||
         (name.size() > stem.size() && name[stem.size()] == '.' &&
          StartsWithIgnoreAsciiCase(name, stem));
}

}  // namespace tavorin
