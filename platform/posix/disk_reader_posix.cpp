#include "platform/posix/disk_reader_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavorin {

namespace {

// The folder itself, for the system calls: "" is the working directory.
std::string Spelling(const std::string& folder) { return folder.empty() ? "." : folder; }

}  // namespace

bool PosixDiskReader::ReadFolder(const std::string& folder, Listing& listing) {
  const int fd = ::open(Spelling(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return false;
  }
  listing.identity = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return false;
  }
  while (const dirent* entry = ::readdir(dir)) {
    bool isFolder = entry->d_type == DT_DIR;
    if (entry->d_type == DT_UNKNOWN) {
      struct stat at {};
      isFolder = ::fstatat(::dirfd(dir), entry->d_name, &at, AT_SYMLINK_NOFOLLOW) != 0 ||
                 S_ISDIR(at.st_mode);
    }
    (isFolder ? listing.folders : listing.files).emplace_back(entry->d_name);
  }
  ::closedir(dir);
  return true;
}

std::string PosixDiskReader::WhyFoldersRefuse(const std::string& fromFolder,
                                              const std::string& toFolder) {
  struct stat source {
  }, target{};
  if (::stat(Spelling(toFolder).c_str(), &target) != 0 || !S_ISDIR(target.st_mode))
    return "the folder \"" + toFolder + "\" does not exist";
  if (::stat(Spelling(fromFolder).c_str(), &source) == 0 && source.st_dev != target.st_dev)
    return "it is on another drive than \"" + toFolder + "\"";
  for (const std::string& changed : {fromFolder, toFolder})
    if (::access(Spelling(changed).c_str(), W_OK | X_OK) != 0)
      return "the folder \"" + changed + "\" may not be changed";
  return {};
}

std::size_t PosixDiskReader::MaxNameLength() const { return NAME_MAX; }

}  // namespace tavorin
