#include "ui/uri_list.h"

#include <algorithm>
#include <optional>

#include "core/ascii.h"

namespace tavorin {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The path of a file URI as bytes, or nothing when the URI names no file on
// this machine. Decoded by hand: %XX becomes the byte XX whatever it
// encodes, and bytes a sender left unencoded stay as they came.
std::optional<std::string> LocalPath(std::string_view uri, std::string_view hostName) {
  constexpr std::string_view kScheme = "file:";
  if (!StartsWithIgnoreAsciiCase(uri, kScheme)) return std::nullopt;
  uri.remove_prefix(kScheme.size());
  if (uri.substr(0, 2) == "//") {
    uri.remove_prefix(2);
    const std::size_t slash = uri.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view host = uri.substr(0, slash);
    if (!host.empty() && !EqualsIgnoreAsciiCase(host, "localhost") &&
        !EqualsIgnoreAsciiCase(host, hostName))
      return std::nullopt;
    uri.remove_prefix(slash);
  }
  if (uri.empty() || uri.front() != '/') return std::nullopt;
  uri = uri.substr(0, uri.find_first_of("?#"));
  std::string path;
  path.reserve(uri.size());
  for (std::size_t i = 0; i < uri.size(); ++i) {
    if (uri[i] == '%' && i + 2 < uri.size()) {
      const int high = HexDigitValue(uri[i + 1]);
      const int low = HexDigitValue(uri[i + 2]);
      if (high >= 0 && low >= 0) {
        path += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    path += uri[i];
  }
  // The Windows program takes a dropped name up to its first NUL.
  path.resize(std::min(path.size(), path.find('\0')));
  if (path.empty()) return std::nullopt;
  return path;
}

}  // namespace

std::vector<std::string> LocalPathsOfUriList(std::string_view text, std::string_view host) {
  std::vector<std::string> paths;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(begin, end - begin);
    begin = end + 1;
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    if (std::optional<std::string> path = LocalPath(line, host)) paths.push_back(std::move(*path));
  }
  return paths;
}

}  // namespace tavorin
