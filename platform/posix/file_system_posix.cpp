#include "platform/posix/file_system_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "core/ascii.h"
#include "core/stem_index.h"

namespace tavorin {

namespace {

// Splits "dir/name" into "dir" (or "." for a bare name) and "name"; the
// views point into `path`.
std::pair<std::string_view, std::string_view> SplitPath(std::string_view path) {
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return {".", path};
  if (slash == 0) return {"/", path.substr(1)};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

// Opens a folder for reading and for the *at calls. A path longer than
// PATH_MAX is walked a piece at a time, each piece below the limit.
int OpenFolder(std::string_view path) {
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
      cut = path.rfind('/', PATH_MAX - 1);
      if (cut == std::string_view::npos || cut == 0) {
        if (dir != AT_FDCWD) ::close(dir);
        errno = ENAMETOOLONG;
        return -1;
      }
    }
    const int next = ::openat(dir, std::string(path.substr(0, cut)).c_str(), kFlags);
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

// A folder handle for one call, closed when it goes.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(std::string_view path) : fd_(OpenFolder(path)) {}
  ~TemporaryFolder() {
    if (fd_ >= 0) ::close(fd_);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  int Fd() const { return fd_; }

 private:
  int fd_;
};

bool IsFileAt(int dir, const char* name) {
  struct stat st {};
  return ::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode);
}

// Calls `fn` with each name in the folder that is not a directory.
template <typename Fn>
bool ForEachFile(int folderFd, Fn&& fn) {
  const int fd = ::dup(folderFd);
  if (fd < 0) return false;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return false;
  }
  ::rewinddir(dir);  // the duplicate shares its position with the original
  while (const dirent* entry = ::readdir(dir)) {
    bool isDirectory = entry->d_type == DT_DIR;
    if (entry->d_type == DT_UNKNOWN) isDirectory = !IsFileAt(folderFd, entry->d_name);
    if (!isDirectory && !fn(entry->d_name)) break;
  }
  ::closedir(dir);
  return true;
}

bool NameAnswersStem(std::string_view name, std::string_view stem) {
  return EqualsIgnoreAsciiCase(name, stem) ||
         (name.size() > stem.size() && name[stem.size()] == '.' &&
          StartsWithIgnoreAsciiCase(name, stem));
}

// The "stem.*" question asked of the folder itself.
bool ReadForStem(int folderFd, std::string_view stem) {
  bool found = false;
  ForEachFile(folderFd, [&](const char* name) {
    found = NameAnswersStem(name, stem);
    return !found;
  });
  return found;
}

constexpr std::uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                     IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

int SystemRenameNoReplace(int fromDir, const char* from, int toDir, const char* to) {
  return ::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE);
}
int SystemLink(int fromDir, const char* from, int toDir, const char* to) {
  return ::linkat(fromDir, from, toDir, to, 0);
}
int SystemUnlink(int dir, const char* name) { return ::unlinkat(dir, name, 0); }
int SystemClaim(int dir, const char* name) {
  const int fd = ::openat(dir, name, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  ::close(fd);
  return 0;
}
int SystemRenameOver(int fromDir, const char* from, int toDir, const char* to) {
  return ::renameat(fromDir, from, toDir, to);
}

std::uint64_t NameHash(std::string_view name) {
  std::uint64_t hash = 0xcbf29ce484222325ull;  // FNV-1a
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
  return hash ^ name.size();
}

bool Unsupported(int error) {
  return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

}  // namespace

struct PosixFileSystem::Folder {
  int fd = -1;
  int watch = -1;  // -1: no news comes, so the index cannot be trusted
  std::unique_ptr<StemIndex> index;
  bool stale = false;  // news was lost: read the folder again before use
  std::pair<std::uint64_t, std::uint64_t> id;

  ~Folder() {
    if (fd >= 0) ::close(fd);
  }
  bool Trusted() const { return index != nullptr && watch >= 0 && !stale; }
};

PosixFileSystem::MoveCalls PosixFileSystem::SystemMoveCalls() {
  return {SystemRenameNoReplace, SystemLink, SystemUnlink, SystemClaim, SystemRenameOver};
}

PosixFileSystem::PosixFileSystem() : calls_(SystemMoveCalls()) {}
PosixFileSystem::~PosixFileSystem() { EndBatch(); }

void PosixFileSystem::BeginBatch() {
  EndBatch();
  inBatch_ = true;
  inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
}

void PosixFileSystem::EndBatch() {
  inBatch_ = false;
  lastFolder_ = nullptr;
  lastSpelling_.clear();
  bySpelling_.clear();
  byWatch_.clear();
  byId_.clear();
  expected_.clear();
  if (inotify_ >= 0) ::close(inotify_);
  inotify_ = -1;
}

PosixFileSystem::Folder* PosixFileSystem::CachedFolder(std::string_view spelling) {
  // A batch mostly works in one folder: remember the last one asked for
  // without building a string per call.
  if (lastFolder_ != nullptr && spelling == lastSpelling_) return lastFolder_;
  const auto it = bySpelling_.find(std::string(spelling));
  if (it == bySpelling_.end()) return nullptr;
  lastSpelling_ = it->first;
  lastFolder_ = it->second;
  return it->second;
}

PosixFileSystem::Folder* PosixFileSystem::OpenCachedFolder(std::string_view spelling) {
  if (Folder* folder = CachedFolder(spelling)) return folder;
  const int fd = OpenFolder(spelling);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return nullptr;
  }
  const std::pair<std::uint64_t, std::uint64_t> id{static_cast<std::uint64_t>(st.st_dev),
                                                   static_cast<std::uint64_t>(st.st_ino)};
  Folder* folder = nullptr;
  if (auto known = byId_.find(id); known != byId_.end()) {
    ::close(fd);
    folder = known->second.get();
  } else {
    auto created = std::make_unique<Folder>();
    created->fd = fd;
    created->id = id;
    folder = created.get();
    byId_.emplace(id, std::move(created));
  }
  const auto [it, added] = bySpelling_.emplace(std::string(spelling), folder);
  lastSpelling_ = it->first;
  lastFolder_ = folder;
  return folder;
}

void PosixFileSystem::Watch(Folder& folder) {
  if (inotify_ < 0 || folder.watch >= 0) return;
  // The handle's /proc name reaches the very folder that is open, however
  // long or however renamed its path.
  const std::string self = "/proc/self/fd/" + std::to_string(folder.fd);
  const int watch = ::inotify_add_watch(inotify_, self.c_str(), kWatchMask);
  if (watch < 0) return;
  folder.watch = watch;
  byWatch_[watch] = &folder;
}

bool PosixFileSystem::ReadIndex(Folder& folder) {
  // Watching first: whatever changes while the folder is read is heard of
  // afterwards, and checked against the disk then.
  Watch(folder);
  auto index = std::make_unique<StemIndex>();
  if (!ForEachFile(folder.fd, [&index](const char* name) {
        index->Add(name);
        return true;
      }))
    return false;
  folder.index = std::move(index);
  folder.stale = false;
  return true;
}

void PosixFileSystem::CheckName(Folder& folder, const char* name) {
  if (folder.index == nullptr) return;
  const bool isFile = IsFileAt(folder.fd, name);
  if (isFile == folder.index->HasName(name)) return;
  if (isFile) {
    folder.index->Add(name);
  } else {
    folder.index->Remove(name);
  }
}

void PosixFileSystem::Forget(Folder* folder) {
  if (lastFolder_ == folder) {
    lastFolder_ = nullptr;
    lastSpelling_.clear();
  }
  for (auto it = bySpelling_.begin(); it != bySpelling_.end();)
    it = it->second == folder ? bySpelling_.erase(it) : std::next(it);
  if (folder->watch >= 0) {
    ::inotify_rm_watch(inotify_, folder->watch);
    byWatch_.erase(folder->watch);
  }
  byId_.erase(folder->id);
}

void PosixFileSystem::Drain() {
  if (inotify_ < 0) return;
  if (events_.empty()) events_.resize(std::size_t{64} * 1024);
  for (;;) {
    const ssize_t got = ::read(inotify_, events_.data(), events_.size());
    if (got <= 0) return;  // EAGAIN: nothing more has happened
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events_.data() + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->mask & IN_Q_OVERFLOW) {
        // News was lost: every index must be read again.
        for (auto& [id, folder] : byId_) folder->stale = true;
        expected_.clear();
        continue;
      }
      const auto it = byWatch_.find(event->wd);
      if (it == byWatch_.end()) continue;
      Folder* folder = it->second;
      if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
        // The path the batch names no longer leads to this folder: look it
        // up again when it is next asked for.
        Forget(folder);
        continue;
      }
      if (event->len == 0) continue;
      const char* name = event->name;
      if (!expected_.empty()) {
        const ExpectedEvent& next = expected_.front();
        if (next.watch == event->wd && (event->mask & next.mask) != 0 &&
            next.name == NameHash(name)) {
          expected_.pop_front();
          continue;
        }
        // Out of step (it should not happen): checking everything against
        // the disk is slower but never wrong.
        if (expected_.size() > 4096) expected_.clear();
      }
      CheckName(*folder, name);
    }
  }
}

bool PosixFileSystem::FileExists(const std::string& path) {
  const auto [directory, name] = SplitPath(path);
  if (inBatch_) {
    Drain();
    if (Folder* folder = CachedFolder(directory)) {
      if (folder->Trusted()) return folder->index->HasName(name);
      return IsFileAt(folder->fd, std::string(name).c_str());
    }
  }
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) return !S_ISDIR(st.st_mode);
  if (errno != ENAMETOOLONG) return false;
  const TemporaryFolder folder(directory);
  return folder.Fd() >= 0 && IsFileAt(folder.Fd(), std::string(name).c_str());
}

bool PosixFileSystem::StemExists(const std::string& stem) {
  const auto [directory, name] = SplitPath(stem);
  if (inBatch_) {
    Drain();
    Folder* folder = OpenCachedFolder(directory);
    if (folder == nullptr) return false;
    if (folder->index == nullptr || folder->stale) ReadIndex(*folder);
    if (folder->Trusted()) return folder->index->Contains(name);
    // No news can come of this folder (no inotify, or no watch left): only
    // reading it afresh answers for it as it is now.
    return ReadForStem(folder->fd, name);
  }
  const TemporaryFolder folder(directory);
  return folder.Fd() >= 0 && ReadForStem(folder.Fd(), name);
}

MoveResult PosixFileSystem::MoveBetween(int fromDir, const char* fromName, int toDir,
                                        const char* toName, bool* renamedAtOnce) {
  *renamedAtOnce = false;
  if (calls_.renameNoReplace(fromDir, fromName, toDir, toName) == 0) {
    *renamedAtOnce = true;
    return MoveResult::Moved;
  }
  if (!Unsupported(errno)) return MoveResult::Failed;

  // A hard link refuses an existing target just as RENAME_NOREPLACE does.
  if (calls_.link(fromDir, fromName, toDir, toName) == 0) {
    if (calls_.unlink(fromDir, fromName) == 0) return MoveResult::Moved;
    // Back to the old name only; if even that fails, the user must know
    // that one file now has two names.
    return calls_.unlink(toDir, toName) == 0 ? MoveResult::Failed : MoveResult::LeftUnderBothNames;
  }
  const int linkError = errno;
  if (linkError != EPERM && !Unsupported(linkError)) return MoveResult::Failed;

  // No hard links either (FUSE vfat, exFAT, NTFS, some network mounts):
  // claim the name exclusively, then rename onto the claim, which is ours to
  // replace. One window remains: a process that deletes our empty claim and
  // puts a file of its own there between the two calls loses that file. No
  // call that file systems like these offer closes it.
  if (calls_.claim(toDir, toName) != 0) return MoveResult::Failed;
  struct stat claimed {};
  const bool knowClaim = ::fstatat(toDir, toName, &claimed, AT_SYMLINK_NOFOLLOW) == 0;
  if (calls_.renameOver(fromDir, fromName, toDir, toName) == 0) return MoveResult::Moved;
  // Take the claim back, unless someone has replaced it meanwhile.
  struct stat now {};
  if (knowClaim && ::fstatat(toDir, toName, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
      now.st_dev == claimed.st_dev && now.st_ino == claimed.st_ino && now.st_size == 0)
    calls_.unlink(toDir, toName);
  return MoveResult::Failed;
}

MoveResult PosixFileSystem::Move(const std::string& from, const std::string& to) {
  const auto [fromDirectory, fromName] = SplitPath(from);
  const auto [toDirectory, toName] = SplitPath(to);
  const std::string fromNameText(fromName);
  const std::string toNameText(toName);
  Folder* fromFolder = inBatch_ ? CachedFolder(fromDirectory) : nullptr;
  Folder* toFolder = inBatch_ ? CachedFolder(toDirectory) : nullptr;
  // Folders the batch has not opened (a file chosen elsewhere) are opened
  // for this one move.
  std::unique_ptr<TemporaryFolder> fromOnce;
  std::unique_ptr<TemporaryFolder> toOnce;
  int fromFd = fromFolder != nullptr ? fromFolder->fd : -1;
  int toFd = toFolder != nullptr ? toFolder->fd : -1;
  if (fromFd < 0) {
    fromOnce = std::make_unique<TemporaryFolder>(fromDirectory);
    fromFd = fromOnce->Fd();
  }
  if (toFd < 0) {
    toOnce = std::make_unique<TemporaryFolder>(toDirectory);
    toFd = toOnce->Fd();
  }
  if (fromFd < 0 || toFd < 0) return MoveResult::Failed;

  bool renamedAtOnce = false;
  const MoveResult result =
      MoveBetween(fromFd, fromNameText.c_str(), toFd, toNameText.c_str(), &renamedAtOnce);
  if (result != MoveResult::Moved) return result;

  if (fromFolder != nullptr && fromFolder->index != nullptr && fromFolder->index->HasName(fromName))
    fromFolder->index->Remove(fromName);
  if (toFolder != nullptr && toFolder->index != nullptr && !toFolder->index->HasName(toName))
    toFolder->index->Add(toName);
  // The news of a plain rename is known in advance; that of the fallbacks
  // is checked against the disk like anyone else's.
  if (renamedAtOnce) {
    if (fromFolder != nullptr && fromFolder->watch >= 0)
      expected_.push_back({fromFolder->watch, IN_MOVED_FROM, NameHash(fromName)});
    if (toFolder != nullptr && toFolder->watch >= 0)
      expected_.push_back({toFolder->watch, IN_MOVED_TO, NameHash(toName)});
  }
  return MoveResult::Moved;
}

}  // namespace tavorin
