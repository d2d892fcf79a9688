#include "platform/posix/journal_storage_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/hash.h"

namespace tavorin {

namespace {

// Creates every missing folder of `path`, private to the user.
bool MakeFolders(const std::string& path) {
  for (std::size_t at = 1; at <= path.size(); ++at) {
    if (at != path.size() && path[at] != '/') continue;
    const std::string part = path.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string DefaultJournalFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  // The base directory rules ignore a relative path.
  if (state != nullptr && state[0] == '/') return std::string(state) + "/Kelvane/Tavorin";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/Kelvane/Tavorin";
  return {};
}

PosixJournalStorage::PosixJournalStorage(std::string folder)
    : folder_(std::move(folder)), path_(folder_ + "/undo.journal") {}

PosixJournalStorage::~PosixJournalStorage() {
  Close();
  ForgetStamps();
}

bool PosixJournalStorage::Failed(const std::string& what) {
  problem_ = what + " \"" + path_ + "\": " + std::strerror(errno);
  return false;
}

bool PosixJournalStorage::Start() {
  Close();
  ForgetStamps();
  problem_.clear();
  if (folder_.empty()) {
    problem_ = "no folder for the undo journal (HOME is not set)";
    return false;
  }
  if (!MakeFolders(folder_)) return Failed("cannot create the folder of");
  // Not following a link: the journal is ours, and nobody else's file may
  // be truncated through it.
  fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) return Failed("cannot write");
  size_ = 0;
  plainWrites_ = false;
  // The journal's name must outlive a power failure too.
  const int folderFd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0) {
    ::fsync(folderFd);
    ::close(folderFd);
  }
  return true;
}

bool PosixJournalStorage::Reserve(std::size_t needed) {
  if (map_ != nullptr && needed <= mapped_) return true;
  std::size_t size = mapped_ == 0 ? std::size_t{1} << 20 : mapped_ * 2;
  while (size < needed) size *= 2;
  // Reserved, not only a hole: writing to a mapped hole on a full disk
  // would kill the program instead of failing a call.
  const int error = ::posix_fallocate(fd_, 0, static_cast<off_t>(size));
  if (error == EOPNOTSUPP || error == EINVAL) {
    plainWrites_ = true;
    return true;
  }
  if (error != 0) {
    errno = error;
    return Failed("cannot write");
  }
  void* map = map_ == nullptr ? ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0)
                              : ::mremap(map_, mapped_, size, MREMAP_MAYMOVE);
  if (map == MAP_FAILED) {
    plainWrites_ = true;  // the bytes so far are in the file already
    if (map_ != nullptr) ::munmap(map_, mapped_);
    map_ = nullptr;
    return ::lseek(fd_, static_cast<off_t>(size_), SEEK_SET) >= 0 || Failed("cannot write");
  }
  map_ = static_cast<char*>(map);
  mapped_ = size;
  return true;
}

bool PosixJournalStorage::Append(std::string_view bytes) {
  if (fd_ < 0) return false;
  if (!plainWrites_ && !Reserve(size_ + bytes.size())) return false;
  if (!plainWrites_) {
    std::memcpy(map_ + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
    return true;
  }
  while (!bytes.empty()) {
    const ssize_t written = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(size_));
    if (written < 0) {
      if (errno == EINTR) continue;
      return Failed("cannot write");
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
    size_ += static_cast<std::size_t>(written);
  }
  return true;
}

bool PosixJournalStorage::Sync() {
  if (fd_ < 0) return false;
  if (map_ != nullptr && ::msync(map_, size_, MS_SYNC) != 0) return Failed("cannot save");
  if (map_ == nullptr && ::fdatasync(fd_) != 0) return Failed("cannot save");
  return true;
}

void PosixJournalStorage::Close() {
  if (map_ != nullptr) ::munmap(map_, mapped_);
  map_ = nullptr;
  mapped_ = 0;
  if (fd_ >= 0) {
    // The reserved space beyond the records goes; were this lost, the
    // zeros read as the end of the journal.
    if (::ftruncate(fd_, static_cast<off_t>(size_)) != 0) {
    }
    ::close(fd_);
  }
  fd_ = -1;
}

std::optional<std::string> PosixJournalStorage::Read() {
  ForgetStamps();
  const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return bytes;
}

void PosixJournalStorage::Discard() {
  Close();
  ::unlink(path_.c_str());
}

void PosixJournalStorage::ForgetStamps() {
  for (auto& [name, folder] : stampFolders_)
    if (folder.fd >= 0) ::close(folder.fd);
  stampFolders_.clear();
}

FileStamp PosixJournalStorage::Stamp(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folderName = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const char* name = path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
  auto [it, added] = stampFolders_.try_emplace(folderName);
  StampFolder& folder = it->second;
  if (added) {
    folder.fd = ::open(folderName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    if (folder.fd >= 0 && ::fstat(folder.fd, &st) == 0) {
      folder.device = static_cast<std::uint64_t>(st.st_dev);
      const int copy = ::dup(folder.fd);
      if (DIR* dir = copy >= 0 ? ::fdopendir(copy) : nullptr) {
        while (const dirent* entry = ::readdir(dir))
          folder.inodes[Fnv1a64(entry->d_name)] = static_cast<std::uint64_t>(entry->d_ino);
        ::closedir(dir);
      } else if (copy >= 0) {
        ::close(copy);
      }
    }
  }
  // A name the read found; a file that came later is asked for itself. A
  // name whose file was replaced since the read gets the old inode, which
  // an undo then finds wrong and leaves alone: the safe way round.
  if (const auto known = folder.inodes.find(Fnv1a64(name)); known != folder.inodes.end())
    return {folder.device, known->second, true};
  struct stat st {};
  if (folder.fd < 0 || ::fstatat(folder.fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return {};
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), true};
}

}  // namespace tavorin
