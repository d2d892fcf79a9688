#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavorin {

// The local files a text/uri-list names, as path bytes, in its order.
// Decoded from the list's raw bytes: %XX becomes the byte XX whatever it
// encodes, so a name that is not UTF-8 comes through as it is on disk.
// Comment lines, other schemes and files of hosts other than this one
// (`hostName`; "localhost" and none stand for it too) are left out.
std::vector<std::string> LocalPathsOfUriList(std::string_view list, std::string_view hostName);

}  // namespace tavorin
