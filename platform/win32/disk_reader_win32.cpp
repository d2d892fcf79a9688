#include "platform/win32/disk_reader_win32.h"

#include "core/ascii.h"
#include "platform/win32/file_system_win32.h"
#include "platform/win32/win32_api.h"

namespace tavorin {

namespace {

// The folder itself: "" is the working directory.
std::string Spelling(const std::string& folder) { return folder.empty() ? "." : folder; }

std::string FullPath(const std::string& path) {
  char buffer[MAX_PATH * 4];
  const DWORD size = GetFullPathNameA(Spelling(path).c_str(), sizeof buffer, buffer, nullptr);
  if (size == 0 || size >= sizeof buffer) return path;
  std::string full(buffer, size);
  while (full.size() > 3 && (full.back() == '\\' || full.back() == '/')) full.pop_back();
  return full;
}

std::string VolumeOf(const std::string& path) {
  char volume[MAX_PATH * 4];
  if (!GetVolumePathNameA(Spelling(path).c_str(), volume, sizeof volume)) return {};
  return AsciiLowerCopy(volume);
}

}  // namespace

bool Win32DiskReader::ReadFolder(const std::string& folder, Listing& listing) {
  std::string pattern = folder;
  if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
  pattern += '*';
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    // An empty folder still answers with "." and "..": nothing at all means
    // no folder.
    return false;
  }
  // Windows names compare without regard to case: one identity for every
  // spelling of the folder.
  listing.identity = AsciiLowerCopy(FullPath(folder));
  do {
    const std::string name = found.cFileName;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (name != "." && name != "..") listing.folders.push_back(name);
    } else {
      listing.files.push_back(name);
    }
  } while (FindNextFileA(search, &found));
  const DWORD error = GetLastError();
  FindClose(search);
  // Part of a folder is not the folder: it is taken as unreadable.
  if (error != ERROR_NO_MORE_FILES) {
    listing.files.clear();
    listing.folders.clear();
    return false;
  }
  return true;
}

std::string Win32DiskReader::WhyFoldersRefuse(const std::string& fromFolder,
                                              const std::string& toFolder) {
  const DWORD target = GetFileAttributesA(Spelling(toFolder).c_str());
  if (target == INVALID_FILE_ATTRIBUTES || !(target & FILE_ATTRIBUTE_DIRECTORY))
    return "the folder \"" + toFolder + "\" does not exist";
  const std::string fromVolume = VolumeOf(fromFolder);
  if (!fromVolume.empty() && fromVolume != VolumeOf(toFolder))
    return "it is on another drive than \"" + toFolder + "\"";
  return {};
}

std::string Win32DiskReader::WhyNameRefused(const std::string& name) const {
  return WhyWin32RefusesName(name);
}

}  // namespace tavorin
