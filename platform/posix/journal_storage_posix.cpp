#include "platform/posix/journal_storage_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tavorin_version.h"

namespace tavorin {

namespace {

constexpr char kPrefix[] = "batch-";
constexpr char kSuffix[] = ".journal";
// A journal being made, before it has its name and its lock: no window
// looks at it.
constexpr char kNewSuffix[] = ".new";

std::string ErrorText(int error) { return std::strerror(error); }

// Creates every missing folder of `path`, private to the user, following
// links: the state home is where the user has put it.
bool MakeFolders(const std::string& path) {
  for (std::size_t at = 1; at <= path.size(); ++at) {
    if (at != path.size() && path[at] != '/') continue;
    if (::mkdir(path.substr(0, at).c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// The time in a journal's name ("batch-<16 hex digits>-<pid>.journal"),
// which orders the batches; false for any other name.
bool JournalTime(std::string_view name, std::uint64_t& time) {
  const std::string_view prefix = kPrefix;
  const std::string_view suffix = kSuffix;
  if (name.size() < prefix.size() + 16 + 2 + suffix.size() ||
      name.substr(0, prefix.size()) != prefix ||
      name.substr(name.size() - suffix.size()) != suffix || name[prefix.size() + 16] != '-')
    return false;
  time = 0;
  for (const char c : name.substr(prefix.size(), 16)) {
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return false;
    time = time << 4 | static_cast<std::uint64_t>(digit);
  }
  return true;
}

// The process a journal being made belongs to, from its name
// (".batch-<time>-<pid>.new"); 0 for any other name.
pid_t MakerOf(std::string_view name) {
  const std::string_view suffix = kNewSuffix;
  if (name.size() < suffix.size() + 2 || name.front() != '.' ||
      name.substr(name.size() - suffix.size()) != suffix)
    return 0;
  name.remove_suffix(suffix.size());
  const std::size_t dash = name.rfind('-');
  if (dash == std::string_view::npos) return 0;
  pid_t pid = 0;
  for (const char c : name.substr(dash + 1)) {
    if (c < '0' || c > '9' || pid > 100000000) return 0;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

std::uint64_t Now() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000000000u +
         static_cast<std::uint64_t>(now.tv_nsec);
}

int RenameNoReplace(int dir, const char* from, const char* to) {
  if (::renameat2(dir, from, dir, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // A file system without the flag; the name is new, made of the time and
  // this process's number.
  return ::renameat(dir, from, dir, to);
}

}  // namespace

std::string DefaultStateHome() {
  const char* state = std::getenv("XDG_STATE_HOME");
  // The base directory rules ignore a relative path.
  if (state != nullptr && state[0] == '/') return state;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state";
  return {};
}

PosixJournalStorage::PosixJournalStorage(std::string stateHome)
    : stateHome_(std::move(stateHome)),
      folder_(stateHome_.empty() ? std::string() : stateHome_ + "/Kelvane/Tavorin") {}

PosixJournalStorage::~PosixJournalStorage() {
  Close();
  // The journal stays for a window opened later; the lock goes.
  if (fd_ >= 0) ::close(fd_);
  if (dir_ >= 0) ::close(dir_);
  for (const int fd : held_) ::close(fd);
}

std::string PosixJournalStorage::Path() const {
  return name_.empty() ? std::string() : folder_ + "/" + name_;
}

bool PosixJournalStorage::Failed(const std::string& what, const std::string& path) {
  problem_ = what + " \"" + path + "\": " + ErrorText(errno);
  return false;
}

int PosixJournalStorage::OpenFolder(bool create, bool& missing) {
  missing = false;
  if (stateHome_.empty()) {
    problem_ = "no folder for the undo journal (HOME is not set)";
    return -1;
  }
  if (create && !MakeFolders(stateHome_)) {
    Failed("cannot create the folder", stateHome_);
    return -1;
  }
  int dir = ::open(stateHome_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) {
    missing = errno == ENOENT;
    if (!missing) Failed("cannot open the folder", stateHome_);
    return -1;
  }
  std::string path = stateHome_;
  for (const char* part : {TAVORIN_VENDOR, "Tavorin"}) {
    path += '/';
    path += part;
    if (create && ::mkdirat(dir, part, 0700) != 0 && errno != EEXIST) {
      Failed("cannot create the folder", path);
      ::close(dir);
      return -1;
    }
    // Not following a link: the journals are ours, and nobody else's
    // folder may be written or read through one.
    const int next = ::openat(dir, part, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int error = errno;
    ::close(dir);
    if (next < 0) {
      missing = error == ENOENT && !create;
      if (error == ELOOP || error == ENOTDIR) {
        problem_ = "\"" + path + "\" is not a folder of its own (it is a link or a file)";
      } else if (!missing) {
        errno = error;
        Failed("cannot open the folder", path);
      }
      return -1;
    }
    struct stat st {};
    if (::fstat(next, &st) != 0 || st.st_uid != ::geteuid()) {
      problem_ = "the folder \"" + path + "\" belongs to another user";
      ::close(next);
      return -1;
    }
    dir = next;
  }
  return dir;
}

bool PosixJournalStorage::TakeOverLeftBatch() {
  if (fd_ >= 0) return true;
  problem_.clear();
  bool missing = false;
  const int dir = OpenFolder(false, missing);
  if (dir < 0) return missing;  // no folder: no batch was ever left
  // A folder that cannot be written (a read-only disk) keeps the journals
  // of batches that were undone or outdated since, since none could be
  // removed: which of them is the last batch cannot be told.
  if (::faccessat(dir, ".", W_OK, 0) != 0) {
    ::close(dir);
    return true;
  }

  struct Candidate {
    std::uint64_t time;
    std::string name;
  };
  std::vector<Candidate> candidates;
  std::vector<std::string> leftNew;
  {
    const int copy = ::dup(dir);
    DIR* listing = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (listing == nullptr) {
      if (copy >= 0) ::close(copy);
      ::close(dir);
      return Failed("cannot read the folder", folder_);
    }
    for (;;) {
      errno = 0;
      const dirent* entry = ::readdir(listing);
      if (entry == nullptr) break;
      std::uint64_t time = 0;
      if (JournalTime(entry->d_name, time)) candidates.push_back({time, entry->d_name});
      if (MakerOf(entry->d_name) != 0) leftNew.emplace_back(entry->d_name);
    }
    const int error = errno;
    ::closedir(listing);
    if (error != 0) {
      ::close(dir);
      errno = error;
      return Failed("cannot read the folder", folder_);
    }
  }
  // Journals being made by a process that is gone never got their name.
  // One being made now is locked by its maker.
  for (const std::string& name : leftNew) {
    if (::kill(MakerOf(name), 0) == 0 || errno != ESRCH) continue;
    const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlinkat(dir, name.c_str(), 0);
    ::close(fd);
  }

  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    return a.time != b.time ? a.time > b.time : a.name > b.name;
  });
  for (const Candidate& candidate : candidates) {
    const char* name = candidate.name.c_str();
    const std::string path = folder_ + "/" + candidate.name;
    struct stat st {};
    if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
    // Something planted where a journal is looked for. Reading a pipe would
    // hang the program, and a link may lead anywhere: nothing here is
    // trusted, and the user hears why.
    const auto untrusted = [&](const std::string& why) {
      problem_ = std::string("the undo journal \"").append(path).append("\" ").append(why);
      if (fd_ >= 0) ::close(fd_);
      fd_ = -1;
      name_.clear();
      ::close(dir);
      return false;
    };
    if (!S_ISREG(st.st_mode)) return untrusted("is not a regular file");
    if (st.st_uid != ::geteuid()) return untrusted("belongs to another user");
    const int fd = ::openat(dir, name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
      ::close(fd);
      continue;  // replaced between the two looks: asked again at the next start
    }
    // A running window holds its own; this one is left alone.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      continue;
    }
    // Its window may have removed it just before letting go.
    struct stat now {};
    if (::fstatat(dir, name, &now, AT_SYMLINK_NOFOLLOW) != 0 || now.st_ino != st.st_ino ||
        now.st_dev != st.st_dev) {
      ::close(fd);
      continue;
    }
    if (fd_ >= 0) {
      // Older than the batch taken over, which outdates it.
      ::unlinkat(dir, name, 0);
      ::close(fd);
      continue;
    }
    fd_ = fd;
    name_ = candidate.name;
    device_ = static_cast<std::uint64_t>(st.st_dev);
    inode_ = static_cast<std::uint64_t>(st.st_ino);
    if (!HoldsUndoableMove(*this)) {
      // Nothing in it can be undone: nobody will want it.
      ::unlinkat(dir, name, 0);
      ::close(fd_);
      fd_ = -1;
      name_.clear();
    }
  }
  if (fd_ >= 0) {
    dir_ = dir;
  } else {
    ::close(dir);
  }
  return true;
}

bool PosixJournalStorage::Start() {
  Close();
  if (fd_ >= 0) Discard();
  problem_.clear();
  bool missing = false;
  const int dir = OpenFolder(true, missing);
  if (dir < 0) return false;
  // Made under a name no window looks at, locked, and only then given its
  // own name: a window looking for a left batch never finds it unlocked.
  std::uint64_t time = Now();
  const std::string pid = std::to_string(::getpid());
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(time));
  const std::string made = std::string(".") + kPrefix + hex + "-" + pid + kNewSuffix;
  const int fd =
      ::openat(dir, made.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    Failed("cannot write in", folder_);
    ::close(dir);
    return false;
  }
  std::string name;
  bool named = false;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    for (int attempt = 0; attempt < 16 && !named; ++attempt, ++time) {
      std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(time));
      name = std::string(kPrefix) + hex + "-" + pid + kSuffix;
      named = RenameNoReplace(dir, made.c_str(), name.c_str()) == 0;
      if (!named && errno != EEXIST) break;
    }
  }
  if (!named) {
    Failed("cannot write in", folder_);
    ::unlinkat(dir, made.c_str(), 0);
    ::close(fd);
    ::close(dir);
    return false;
  }
  // The journal's name must outlive a power failure too.
  ::fsync(dir);
  struct stat st {};
  ::fstat(fd, &st);
  if (dir_ >= 0) ::close(dir_);
  dir_ = dir;
  fd_ = fd;
  name_ = name;
  device_ = static_cast<std::uint64_t>(st.st_dev);
  inode_ = static_cast<std::uint64_t>(st.st_ino);
  size_ = 0;
  plainWrites_ = false;
  writing_ = true;
  return true;
}

bool PosixJournalStorage::Reserve(std::size_t needed) {
  if (map_ != nullptr && needed <= mapped_) return true;
  std::size_t size = mapped_ == 0 ? std::size_t{1} << 20 : mapped_ * 2;
  while (size < needed) size *= 2;
  // Reserved, not only a hole: writing to a mapped hole on a full disk
  // would kill the program instead of failing a call. No other window
  // writes to or truncates this file, so the mapping stays backed.
  const int error = ::posix_fallocate(fd_, 0, static_cast<off_t>(size));
  if (error == EOPNOTSUPP || error == EINVAL) {
    plainWrites_ = true;
    return true;
  }
  if (error != 0) {
    errno = error;
    return Failed("cannot write", Path());
  }
  void* map = map_ == nullptr ? ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0)
                              : ::mremap(map_, mapped_, size, MREMAP_MAYMOVE);
  if (map == MAP_FAILED) {
    plainWrites_ = true;  // the bytes so far are in the file already
    Unmap();
    return true;
  }
  // The pages are made writable in one call rather than one fault per
  // page mid-batch; a kernel without the advice faults them in as before.
  ::madvise(static_cast<char*>(map) + mapped_, size - mapped_, MADV_POPULATE_WRITE);
  map_ = static_cast<char*>(map);
  mapped_ = size;
  return true;
}

bool PosixJournalStorage::Append(std::string_view bytes) {
  if (!writing_) return false;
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
      return Failed("cannot write", Path());
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
    size_ += static_cast<std::size_t>(written);
  }
  return true;
}

char* PosixJournalStorage::Room(std::size_t bytes) {
  if (!writing_ || plainWrites_ || !Reserve(size_ + bytes) || plainWrites_) return nullptr;
  return map_ + size_;
}

bool PosixJournalStorage::Commit(std::size_t bytes) {
  // What was written in place is in the file already: the mapping is the
  // file's own pages.
  if (!writing_ || map_ == nullptr || size_ + bytes > mapped_) return false;
  size_ += bytes;
  return true;
}

bool PosixJournalStorage::Sync() {
  if (!writing_) return false;
  if (map_ != nullptr && ::msync(map_, size_, MS_SYNC) != 0) return Failed("cannot save", Path());
  if (map_ == nullptr && ::fdatasync(fd_) != 0) return Failed("cannot save", Path());
  return true;
}

void PosixJournalStorage::Unmap() {
  if (map_ != nullptr) ::munmap(map_, mapped_);
  map_ = nullptr;
  mapped_ = 0;
}

void PosixJournalStorage::Close() {
  if (!writing_) return;
  Unmap();
  // The reserved space beyond the records goes; were this lost, the
  // zeros read as the end of the journal.
  if (::ftruncate(fd_, static_cast<off_t>(size_)) != 0) {
  }
  writing_ = false;
}

bool PosixJournalStorage::Read(const std::function<bool(std::string_view)>& piece) {
  if (fd_ < 0) return false;
  std::vector<char> buffer(std::size_t{64} * 1024);
  off_t at = 0;
  for (;;) {
    std::size_t want = buffer.size();
    if (writing_) want = std::min(want, size_ - static_cast<std::size_t>(at));
    if (want == 0) break;
    const ssize_t got = ::pread(fd_, buffer.data(), want, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    at += got;
    if (!piece(std::string_view(buffer.data(), static_cast<std::size_t>(got)))) break;
  }
  return true;
}

bool PosixJournalStorage::Discard() {
  Close();
  if (fd_ < 0) return true;
  bool removed = false;
  struct stat st {};
  // Only while the name still leads to this journal.
  if (dir_ >= 0 && ::fstatat(dir_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      static_cast<std::uint64_t>(st.st_dev) == device_ &&
      static_cast<std::uint64_t>(st.st_ino) == inode_)
    removed = ::unlinkat(dir_, name_.c_str(), 0) == 0;
  bool gone = removed;
  if (!removed) {
    const int error = errno;
    // It cannot be removed: emptied, it holds no batch a window could take
    // over later. Failing that, it stays held while this window runs.
    gone = ::ftruncate(fd_, 0) == 0 || ::pwrite(fd_, "", 1, 0) == 1;
    errno = error;
    Failed("cannot remove", Path());
  }
  if (gone) {
    ::close(fd_);
  } else {
    held_.push_back(fd_);
  }
  fd_ = -1;
  name_.clear();
  return gone;
}

}  // namespace tavorin
