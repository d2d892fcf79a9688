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

}  // namespace tavorin
