#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "core/file_system.h"

namespace tavorin {

// Opens a folder for reading and for the *at calls. A path longer than
// PATH_MAX is walked a piece at a time, each piece below the limit.
int OpenFolderPath(std::string_view path);

// A folder handle for one call, closed when it goes.
class FolderHandle {
 public:
  explicit FolderHandle(std::string_view path) : fd_(OpenFolderPath(path)) {}
  ~FolderHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderHandle(const FolderHandle&) = delete;
  FolderHandle& operator=(const FolderHandle&) = delete;
  int Fd() const { return fd_; }

 private:
  int fd_;
};

// Whether `name` in the folder is an entry that is not a directory.
inline bool IsFileAt(int dir, const char* name) {
  struct stat st {};
  return ::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode);
}

// Calls `fn(entry)` for every entry of the folder but "." and "..", until
// `fn` returns false. Returns 0 when the folder was read to its end (or `fn`
// stopped), else the error that broke the read off: readdir ends a listing
// with NULL both at its end and on an error, and only errno tells them apart.
template <typename Fn>
int ForEachDirent(int folderFd, Fn&& fn) {
  const int fd = ::dup(folderFd);
  if (fd < 0) return errno;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const int error = errno;
    ::close(fd);
    return error;
  }
  ::rewinddir(dir);  // the duplicate shares its position with the original
  int error = 0;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      error = errno;
      break;
    }
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    if (!fn(*entry)) break;
  }
  ::closedir(dir);
  return error;
}

// The same, as `fn(name, isFolder)`.
template <typename Fn>
int ForEachEntry(int folderFd, Fn&& fn) {
  return ForEachDirent(folderFd, [&](const dirent& entry) {
    bool isFolder = entry.d_type == DT_DIR;
    if (entry.d_type == DT_UNKNOWN) isFolder = !IsFileAt(folderFd, entry.d_name);
    return fn(entry.d_name, isFolder);
  });
}

// Which file `name` in the folder is (see FileStamp); with the name "",
// which file the handle `dir` is open on.
FileStamp StampAt(int dir, const char* name);

// The error's text as the system gives it.
std::string ErrorText(int error);

}  // namespace tavorin
