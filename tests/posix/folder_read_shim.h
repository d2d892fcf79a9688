#pragma once

// Stands in for the C library's folder listing in the program that includes
// this header, to count the listings made and to break one off with an
// error after some entries, as a failing card does. Include it in one
// source file of a program only.

#include <dirent.h>
#include <dlfcn.h>

#include <cerrno>

namespace tavorin::testing {
inline int gFolderReads = 0;        // listings started
inline int gFailAfterEntries = -1;  // -1: listings end as the disk says
inline int gFailWith = EIO;
inline int gEntriesRead = 0;  // of the listing under way
}  // namespace tavorin::testing

extern "C" {
DIR* fdopendir(int fd) {
  static const auto real = reinterpret_cast<DIR* (*)(int)>(::dlsym(RTLD_NEXT, "fdopendir"));
  ++tavorin::testing::gFolderReads;
  tavorin::testing::gEntriesRead = 0;
  return real(fd);
}
dirent* readdir(DIR* dir) {
  static const auto real = reinterpret_cast<dirent* (*)(DIR*)>(::dlsym(RTLD_NEXT, "readdir"));
  using namespace tavorin::testing;
  if (gFailAfterEntries >= 0 && gEntriesRead >= gFailAfterEntries) {
    errno = gFailWith;
    return nullptr;
  }
  dirent* entry = real(dir);
  if (entry != nullptr) ++gEntriesRead;
  return entry;
}
}
