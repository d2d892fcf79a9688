/*
 * Reads and changes the process's working directory, makes paths full by text alone, and tells
 * folders from other entries by asking the file system.
 */
#include "platform/posix/workspace_posix.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace tavorin {

std::string PosixWorkspace::CurrentDirectory() {
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    // Only a buffer too small is worth another round, next with 8192 bytes; other errors give an
    // empty string, which FullPath takes as no working directory.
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
  // For "a//./b/" in "/w", the parts w, a and b are kept and give "/w/a/b".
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

PathKind KindOfPath(const std::string& path) {
  struct stat entry {};
  if (::lstat(path.c_str(), &entry) != 0) return PathKind::Missing;
  struct stat target {};
  // A dangling link passes lstat but fails stat, so it counts as a File.
  if (S_ISDIR(entry.st_mode) || (::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode)))
    return PathKind::Folder;
  return PathKind::File;
}

}  // namespace tavorin
