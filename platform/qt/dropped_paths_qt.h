#pragma once

#include <string>
#include <vector>

class QMimeData;

namespace tavorin {

// The one kind of drop the window takes.
inline constexpr char kUriListType[] = "text/uri-list";

// The local files of a text/uri-list drop, as path bytes (see
// LocalPathsOfUriList).
std::vector<std::string> DroppedPaths(const QMimeData& mime);

}  // namespace tavorin
