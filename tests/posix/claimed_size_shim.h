#pragma once

// Makes every folder claim the size a FUSE or network file system may
// report for it (1 TiB has been seen), by standing in for the C library's
// stat calls in the program that includes this header. Include it in one
// source file of a program only.

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdint>

namespace tavorin::testing {
inline std::int64_t claimedFolderSize = 0;  // 0: folders tell the truth
}  // namespace tavorin::testing

namespace tavorin::testing::shim {
inline int Claim(int result, struct stat* st) {
  if (result == 0 && S_ISDIR(st->st_mode) && claimedFolderSize != 0)
    st->st_size = static_cast<off_t>(claimedFolderSize);
  return result;
}
template <typename Fn>
Fn Real(const char* name) {
  return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}
}  // namespace tavorin::testing::shim

extern "C" {
int stat(const char* path, struct stat* st) {
  static const auto real = tavorin::testing::shim::Real<int (*)(const char*, struct stat*)>("stat");
  return tavorin::testing::shim::Claim(real(path, st), st);
}
int lstat(const char* path, struct stat* st) {
  static const auto real =
      tavorin::testing::shim::Real<int (*)(const char*, struct stat*)>("lstat");
  return tavorin::testing::shim::Claim(real(path, st), st);
}
int fstat(int fd, struct stat* st) {
  static const auto real = tavorin::testing::shim::Real<int (*)(int, struct stat*)>("fstat");
  return tavorin::testing::shim::Claim(real(fd, st), st);
}
int fstatat(int dir, const char* path, struct stat* st, int flags) {
  static const auto real =
      tavorin::testing::shim::Real<int (*)(int, const char*, struct stat*, int)>("fstatat");
  return tavorin::testing::shim::Claim(real(dir, path, st, flags), st);
}
}
