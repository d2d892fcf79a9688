#include "platform/win32/workspace_win32.h"

#include <vector>

#include "platform/win32/win32_api.h"

namespace tavorin {

std::string Win32Workspace::CurrentDirectory() {
  // The first call tells the size with its terminating NUL; the directory
  // could change in between, so ask until the answer fits.
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = ::GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length == 0) return {};
    if (length < buffer.size()) return std::string(buffer.data(), length);
    buffer.resize(length);
  }
}

bool Win32Workspace::SetCurrentDirectory(const std::string& path) {
  return ::SetCurrentDirectoryA(path.c_str()) != 0;
}

}  // namespace tavorin
