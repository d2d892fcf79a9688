#include "platform/posix/disk_reader_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavorin {

namespace {

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool PosixDiskReader::ReadFolder(const std::string& folder, std::string& identity,
                                 std::vector<std::string>& names) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return false;
  }
  identity = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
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
    if (!isFolder) names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  return true;
}

std::string PosixDiskReader::WhyMoveFails(const std::string& from, const std::string& to,
                                          bool targetFreed) {
  const std::string toFolder = FolderOf(to);
  const std::string fromFolder = FolderOf(from);
  if (NameOf(to).size() > NAME_MAX) return "the new name is too long";
  struct stat target {};
  if (!targetFreed && ::lstat(to.c_str(), &target) == 0)
    return S_ISDIR(target.st_mode) ? "a folder named \"" + NameOf(to) + "\" is in the way"
                                   : "\"" + NameOf(to) + "\" already exists";
  struct stat source {}, folder {};
  if (::stat(toFolder.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))
    return "the folder \"" + toFolder + "\" does not exist";
  if (::lstat(from.c_str(), &source) == 0 && source.st_dev != folder.st_dev)
    return "it is on another drive than \"" + toFolder + "\"";
  for (const std::string& changed : {fromFolder, toFolder})
    if (::access(changed.c_str(), W_OK | X_OK) != 0)
      return "the folder \"" + changed + "\" may not be changed";
  return {};
}

}  // namespace tavorin
