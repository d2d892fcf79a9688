/*
 * Opens folders, even by paths beyond PATH_MAX, and derives stamps that identify files in them.
 * Opening tries one plain open, then falls back to openat steps in which each descriptor is the
 * base for the next. Stamping takes such a descriptor plus a name. A failed open gives -1 with
 * errno set, a failed stamp a default FileStamp.
 */
#include "platform/posix/folder_posix.h"

#include <limits.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstring>

namespace tavorin {

int OpenFolderPath(std::string_view path) {
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  if (path.size() < PATH_MAX) {
    const int fd = ::open(std::string(path).c_str(), kFlags);
    if (fd >= 0 || errno != ENAMETOOLONG) return fd;
  }
  int dir = AT_FDCWD;
  if (!path.empty() && path.front() == '/') {
    dir = ::open("/", kFlags);
    if (dir < 0) return -1;
    path.remove_prefix(1);
  }
  while (!path.empty()) {
    std::size_t cut = path.size();
    if (cut >= PATH_MAX) {
      // The cut is at most PATH_MAX - 1, leaving room for the NUL; one name longer than that
      // cannot be split.
      cut = path.rfind('/', PATH_MAX - 1);
      if (cut == std::string_view::npos || cut == 0) {
        if (dir != AT_FDCWD) ::close(dir);
        errno = ENAMETOOLONG;
        return -1;
      }
    }
    const int next = ::openat(dir, std::string(path.substr(0, cut)).c_str(), kFlags);
    // Saved because close may overwrite errno.
    const int error = errno;
    if (dir != AT_FDCWD) ::close(dir);
    if (next < 0) {
      errno = error;
      return -1;
    }
    dir = next;
    path.remove_prefix(cut);
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  }
  return dir == AT_FDCWD ? ::open(".", kFlags) : dir;
}

FileStamp StampAt(int dir, const char* name) {
  struct statx st {};
  constexpr unsigned kWanted = STATX_TYPE | STATX_INO | STATX_BTIME | STATX_CTIME | STATX_SIZE;
  // An empty name is the handle's own file.
  const int flags = AT_SYMLINK_NOFOLLOW | (name[0] == '\0' ? AT_EMPTY_PATH : 0);
  if (dir < 0 || ::statx(dir, name, flags, kWanted, &st) != 0) return {};
  // The kernel may leave fields unfilled, so stx_mask decides; directories get no stamp.
  if ((st.stx_mask & STATX_INO) == 0 || S_ISDIR(st.stx_mode)) return {};
  const auto nanoseconds = [](const statx_timestamp& t) {
    return static_cast<std::uint64_t>(t.tv_sec) * 1000000000u + t.tv_nsec;
  };
  FileStamp stamp;
  stamp.volume = static_cast<std::uint64_t>(makedev(st.stx_dev_major, st.stx_dev_minor));
  stamp.file = st.stx_ino;
  // Later writes leave the birth time alone but move the change time, which is used only without a
  // birth time.
  if (st.stx_mask & STATX_BTIME) {
    stamp.kind = FileStamp::Kind::Born;
    stamp.time = nanoseconds(st.stx_btime);
  } else if ((st.stx_mask & (STATX_CTIME | STATX_SIZE)) == (STATX_CTIME | STATX_SIZE)) {
    stamp.kind = FileStamp::Kind::Changed;
    stamp.time = nanoseconds(st.stx_ctime);
    stamp.size = st.stx_size;
  } else {
    return {};
  }
  return stamp;
}

std::string ErrorText(int error) { return std::strerror(error); }

}  // namespace tavorin
