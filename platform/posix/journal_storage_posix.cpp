#include "platform/posix/journal_storage_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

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

PosixJournalStorage::~PosixJournalStorage() { Close(); }

bool PosixJournalStorage::Failed(const std::string& what) {
  problem_ = what + " \"" + path_ + "\": " + std::strerror(errno);
  return false;
}

bool PosixJournalStorage::Start() {
  Close();
  problem_.clear();
  if (folder_.empty()) {
    problem_ = "no folder for the undo journal (HOME is not set)";
    return false;
  }
  if (!MakeFolders(folder_)) return Failed("cannot create the folder of");
  // Not following a link: the journal is ours, and nobody else's file may
  // be truncated through it.
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC | O_NOFOLLOW,
               0600);
  if (fd_ < 0) return Failed("cannot write");
  // The journal's name must outlive a power failure too.
  const int folderFd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0) {
    ::fsync(folderFd);
    ::close(folderFd);
  }
  return true;
}

bool PosixJournalStorage::Append(std::string_view bytes) {
  if (fd_ < 0) return false;
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return Failed("cannot write");
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool PosixJournalStorage::Sync() {
  if (fd_ < 0) return false;
  if (::fdatasync(fd_) != 0) return Failed("cannot save");
  return true;
}

void PosixJournalStorage::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::optional<std::string> PosixJournalStorage::Read() {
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

FileStamp PosixJournalStorage::Stamp(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return {};
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), true};
}

}  // namespace tavorin
