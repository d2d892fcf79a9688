/*
 * Wraps the process's working directory and turns a wide command line into full paths in the ANSI
 * code page. Both path queries grow their buffer until the answer fits. CommandLineFiles resolves
 * each argument while it is still UTF-16 and leaves the conversion to NarrowText.
 */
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
    // Too small a buffer gives the size with the NUL: for 300 characters 301 comes back, and the
    // next call returns 300, which is below 301 and ends the loop.
    buffer.resize(length);
  }
}

bool Win32Workspace::SetCurrentDirectory(const std::string& path) {
  return ::SetCurrentDirectoryA(path.c_str()) != 0;
}

// Converts twice, first for the size and then for the text. With an explicit `length` no
// terminating NUL is counted, so the string ends at its last character.
std::string NarrowText(const wchar_t* text, int length) {
  std::string narrow(static_cast<std::size_t>(WideCharToMultiByte(CP_ACP, 0, text, length, nullptr,
                                                                  0, nullptr, nullptr)),
                     '\0');
  WideCharToMultiByte(CP_ACP, 0, text, length, narrow.data(), static_cast<int>(narrow.size()),
                      nullptr, nullptr);
  return narrow;
}

std::vector<std::string> CommandLineFiles(const wchar_t* commandLine) {
  std::vector<std::string> files;
  int count = 0;
  wchar_t** args = ::CommandLineToArgvW(commandLine, &count);
  if (args == nullptr) return files;
  for (int i = 1; i < count; ++i) {
    if (args[i][0] == L'\0') continue;  // names nothing, as an empty drop item
    std::vector<wchar_t> full(MAX_PATH);
    DWORD length = 0;
    for (;;) {
      length = ::GetFullPathNameW(args[i], static_cast<DWORD>(full.size()), full.data(), nullptr);
      // A failure returns 0, which also ends the loop; the check below then skips that argument
      // and keeps the rest.
      if (length < full.size()) break;
      full.resize(length);
    }
    if (length == 0) continue;
    files.push_back(NarrowText(full.data(), static_cast<int>(length)));
  }
  ::LocalFree(args);
  return files;
}

}  // namespace tavorin
