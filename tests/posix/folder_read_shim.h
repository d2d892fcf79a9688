#pragma once

// Stands in for the C library's folder listing in the program that includes
// this header, to count the listings made and to break one off with an
// error after some entries, as a failing card does. Include it in one
// source file of a program only.

#include <dirent.h>
#include <dlfcn.h>

#include <cerrno>

namespace tavorin::testing {
inline int g_folderReads = 0;        // listings started
inline int g_failAfterEntries = -1;  // -1: listings end as the disk says
inline int g_failWith = EIO;
inline int g_entriesRead = 0;  // of the listing under way
}  // namespace tavorin::testing

extern "C" {
DIR* fdopendir(int fd) {
  static const auto real = reinterpret_cast<DIR* (*)(int)>(::dlsym(RTLD_NEXT, "fdopendir"));
  ++tavorin::testing::g_folderReads;
  tavorin::testing::g_entriesRead = 0;
  return real(fd);
}
dirent* readdir(DIR* dir) {
  static const auto real = reinterpret_cast<dirent* (*)(DIR*)>(::dlsym(RTLD_NEXT, "readdir"));
  using namespace tavorin::testing;
  if (g_failAfterEntries >= 0 && g_entriesRead >= g_failAfterEntries) {
    errno = g_failWith;
    return nullptr;
  }
  dirent* entry = real(dir);
  if (entry != nullptr) ++g_entriesRead;
  return entry;
}
}
