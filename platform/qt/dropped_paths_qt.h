#pragma once

#include <string>
#include <vector>

class QMimeData;

namespace tavorin {

// The one kind of drop the window takes.
inline constexpr char kUriListType[] = "text/uri-list";

// The paths of a text/uri-list drop as bytes. The URIs are decoded by hand
// from their raw bytes, because a QString on the way would turn a name that
// is not UTF-8 into replacement characters. Items that are not local files
// are skipped.
std::vector<std::string> DroppedPaths(const QMimeData& mime);

}  // namespace tavorin
