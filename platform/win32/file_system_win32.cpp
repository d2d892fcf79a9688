#include "platform/win32/file_system_win32.h"

#include <functional>

#include "core/ascii.h"
#include "platform/win32/win32_api.h"

namespace tavorin {

namespace {

// Characters the search treats as wildcards: "*" and "?", and the three the
// file system keeps for DOS compatibility. None can be part of a real name.
bool HasWildcard(const std::string& name) {
  return name.find_first_of("*?<>\"") != std::string::npos;
}

// Walks the search's answers for `pattern` and stops at the first one that is
// not a directory and that `accept` takes.
bool FindFile(const std::string& pattern,
              const std::function<bool(const char* name)>& accept) {
  WIN32_FIND_DATAA data;
  HANDLE search = ::FindFirstFileA(pattern.c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool found = false;
  do {
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && accept(data.cFileName)) {
      found = true;
      break;
    }
  } while (::FindNextFileA(search, &data));
  ::FindClose(search);
  return found;
}

}  // namespace

std::string Win32FileName(const std::string& path) {
  const std::size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool NameMatchesStem(const std::string& name, const std::string& stemName) {
  if (!StartsWithIgnoreAsciiCase(name, stemName)) return false;
  return name.size() == stemName.size() || name[stemName.size()] == '.';
}

bool Win32FileSystem::FileExists(const std::string& path) {
  // A wildcard would make the search answer for some other file.
  if (HasWildcard(Win32FileName(path))) return false;
  return FindFile(path, [](const char*) { return true; });
}

bool Win32FileSystem::StemExists(const std::string& stem) {
  const std::string stemName = Win32FileName(stem);
  if (stemName.empty()) return false;
  // The stem comes from the user's common name, so it may hold "*" or "?".
  // No file can be named so, and the search would take them as wildcards;
  // checking each answer against the literal stem also throws out what the
  // search matched through a short 8.3 alias or with non-ASCII case folding.
  return FindFile(stem + ".*", [&stemName](const char* name) {
    return NameMatchesStem(name, stemName);
  });
}

bool Win32FileSystem::Move(const std::string& from, const std::string& to) {
  // MoveFileA never replaces an existing target; that is the whole point.
  return ::MoveFileA(from.c_str(), to.c_str()) != 0;
}

}  // namespace tavorin
