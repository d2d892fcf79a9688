#include "platform/posix/workspace_posix.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace tavorin {

std::string PosixWorkspace::CurrentDirectory() {
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

bool PosixWorkspace::SetCurrentDirectory(const std::string& path) {
  return ::chdir(path.c_str()) == 0;
}

std::string FullPath(std::string_view path, std::string_view workingDirectory) {
  const bool relative = path.empty() || path.front() != '/';
  if (relative && workingDirectory.empty()) return std::string(path);
  std::string joined;
  if (relative) {
    joined = workingDirectory;
    joined += '/';
  }
  joined += path;

  std::string full;
  full.reserve(joined.size());
  std::size_t begin = 0;
  while (begin <= joined.size()) {
    std::size_t end = joined.find('/', begin);
    if (end == std::string::npos) end = joined.size();
    const std::string_view part = std::string_view(joined).substr(begin, end - begin);
    if (!part.empty() && part != ".") {
      full += '/';
      full += part;
    }
    begin = end + 1;
  }
  if (full.empty()) full = "/";
  return full;
}

}  // namespace tavorin
