#include "platform/win32/dropped_paths_win32.h"

#include <algorithm>

#include <shlobj.h>

#include "platform/win32/workspace_win32.h"

namespace tavorin {

// Every path of a drop, read in one pass over the block. DragQueryFile
// finds the i-th name by walking the list from its start, so asking it for
// each of 100,000 names takes minutes. The paths come in the program's code
// page, whole however long, as DragQueryFileA would give them.
std::vector<std::string> DroppedPaths(HDROP drop) {
  std::vector<std::string> paths;
  const auto* block = static_cast<const char*>(GlobalLock(drop));
  if (block == nullptr) return paths;
  const SIZE_T size = GlobalSize(drop);
  const auto* header = reinterpret_cast<const DROPFILES*>(block);
  if (size >= sizeof(DROPFILES) && header->pFiles >= sizeof(DROPFILES) && header->pFiles < size) {
    const char* const end = block + size;
    if (header->fWide) {
      const auto* at = reinterpret_cast<const wchar_t*>(block + header->pFiles);
      const auto* stop = at + (end - reinterpret_cast<const char*>(at)) / sizeof(wchar_t);
      while (at < stop && *at != L'\0') {
        const wchar_t* next = std::find(at, stop, L'\0');
        const int length = static_cast<int>(next - at);
        std::string path = NarrowText(at, length);
        if (!path.empty()) paths.push_back(std::move(path));
        at = next + 1;
      }
    } else {
      const char* at = block + header->pFiles;
      while (at < end && *at != '\0') {
        const char* next = std::find(at, end, '\0');
        paths.emplace_back(at, next);
        at = next + 1;
      }
    }
  }
  GlobalUnlock(drop);
  return paths;
}

}  // namespace tavorin
