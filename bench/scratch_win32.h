/*
 * Creates a scratch folder under the system's temporary path, fills it with empty files and
 * deletes it after the run. The path from MakeScratchDir goes to MakeRandomFiles and last to
 * RemoveTree; the caller must keep it, since nothing here remembers it.
 */
#pragma once

// Scratch folders of camera-named files for the Windows benchmarks.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "platform/win32/win32_api.h"

namespace tavorin::bench {

inline std::string MakeScratchDir(const std::string& tag) {
  char temp[MAX_PATH + 1] = {};
  std::string base(temp, ::GetTempPathA(MAX_PATH, temp));
  // The temporary path ends in a backslash, and the join below adds its own.
  if (!base.empty() && base.back() == '\\') base.pop_back();
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::string dir = base + "\\tavorin-bench-" + tag + "-" +
                            std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(attempt);
    // Creation fails on an existing name, so a leftover folder ending in -0 moves this on to -1.
    if (::CreateDirectoryA(dir.c_str(), nullptr)) return dir;
  }
  std::fprintf(stderr, "no scratch folder\n");
  std::exit(1);
}

inline void RemoveTree(const std::string& dir) {
  WIN32_FIND_DATAA data;
  HANDLE search = ::FindFirstFileA((dir + "\\*").c_str(), &data);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      // Skips the . and .. entries; a real subfolder would also stay, and RemoveDirectoryA removes
      // only an empty folder.
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        ::DeleteFileA((dir + "\\" + data.cFileName).c_str());
    } while (::FindNextFileA(search, &data));
    ::FindClose(search);
  }
  ::RemoveDirectoryA(dir.c_str());
}

// n empty files with random 12-letter names, as a camera would leave them.
inline std::vector<std::string> MakeRandomFiles(const std::string& dir, int n, unsigned seed) {
  PhotoNames names(seed);
  std::vector<std::string> paths;
  paths.reserve(static_cast<std::size_t>(n));
  while (static_cast<int>(paths.size()) < n) {
    const std::string name = names.Next();
    std::string path = dir + "\\" + name;
    // CREATE_NEW refuses a taken name, so the paths returned are n distinct files.
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) continue;  // a name that differs only in case
    ::CloseHandle(file);
    paths.push_back(std::move(path));
  }
  return paths;
}

}  // namespace tavorin::bench
