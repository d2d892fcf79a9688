#include "platform/posix/file_system_posix.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <stdio.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <ctime>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

#include "core/ascii.h"
#include "core/hash.h"
#include "core/path.h"
#include "core/stem_index.h"
#include "core/undo_journal.h"
#include "platform/posix/folder_posix.h"
#include "platform/posix/table_memory_posix.h"

namespace tavorin {

namespace {

// Splits "dir/name" into "dir" (or "." for a bare name) and "name"; the
// views point into `path`.
std::pair<std::string_view, std::string_view> SplitPath(std::string_view path) {
  // A batch cuts each path it moves several times; memrchr looks at the
  // name's bytes a vector at a time.
  const void* slash = path.empty() ? nullptr : ::memrchr(path.data(), '/', path.size());
  const auto [directory, name] =
      CutAfter(path, slash == nullptr
                         ? std::string_view::npos
                         : static_cast<std::size_t>(static_cast<const char*>(slash) - path.data()));
  if (directory.empty()) return {".", name};
  if (directory.size() == 1) return {"/", name};
  return {directory.substr(0, directory.size() - 1), name};
}

bool NameAnswersStem(std::string_view name, std::string_view stem) {
  return EqualsIgnoreAsciiCase(name, stem) ||
         (name.size() > stem.size() && name[stem.size()] == '.' &&
          StartsWithIgnoreAsciiCase(name, stem));
}

// The "stem.*" question asked of the folder itself.
bool ReadForStem(int folderFd, std::string_view folder, std::string_view stem) {
  bool found = false;
  const int error = ForEachEntry(folderFd, [&](const char* name, bool isFolder) {
    found = !isFolder && NameAnswersStem(name, stem);
    return !found;
  });
  if (error != 0) throw FolderReadError(std::string(folder), ErrorText(error));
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
  return ::openat(dir, name, O_CREAT | O_EXCL | O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
}
int SystemRenameOver(int fromDir, const char* from, int toDir, const char* to) {
  return ::renameat(fromDir, from, toDir, to);
}

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A name as system calls take it, ended by a NUL, copied onto the stack:
// a batch passes two names to the kernel for every file it moves.
class CallName {
 public:
  explicit CallName(std::string_view name) {
    if (name.size() < sizeof(near_)) {
      std::memcpy(near_, name.data(), name.size());
      near_[name.size()] = '\0';
      text_ = near_;
    } else {
      far_.assign(name);  // longer than a folder allows: the call says so
      text_ = far_.c_str();
    }
  }
  CallName(const CallName&) = delete;
  CallName& operator=(const CallName&) = delete;
  const char* Text() const { return text_; }

 private:
  char near_[NAME_MAX + 1];
  std::string far_;
  const char* text_;
};

std::uint64_t NameHash(std::string_view name) { return HashWords64(name); }

std::uint64_t Nanoseconds(clockid_t clock) {
  timespec now{};
  ::clock_gettime(clock, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000000000u +
         static_cast<std::uint64_t>(now.tv_nsec);
}

bool Unsupported(int error) {
  return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

}  // namespace

bool PosixFileSystem::NewsComplete(long fileSystemType) {
  // Magic numbers of <linux/magic.h>, and of file systems it leaves out.
  switch (static_cast<unsigned long>(fileSystemType) & 0xffffffffu) {
    case 0x65735546:  // FUSE: sshfs, rclone, exFAT and NTFS drivers, virtiofs
    case NFS_SUPER_MAGIC:
    case 0xff534d42:  // CIFS
    case 0xfe534d42:  // SMB2
    case SMB_SUPER_MAGIC:
    case V9FS_MAGIC:
    case CODA_SUPER_MAGIC:
    case AFS_SUPER_MAGIC:
    case AFS_FS_MAGIC:
    case CEPH_SUPER_MAGIC:
    case 0x564c:      // NCP
    case 0x01161970:  // GFS2
    case 0x7461636f:  // OCFS2
    case 0x0bd00bd0:  // Lustre
    case 0x47504653:  // GPFS
    case 0x20030528:  // OrangeFS
    case 0x013111a8:  // IBRIX
    case 0x19830326:  // FhGFS / BeeGFS
      return false;
    default: return true;
  }
}

bool PosixFileSystem::ListsTrueNumbers(long fileSystemType) {
  switch (static_cast<unsigned long>(fileSystemType) & 0xffffffffu) {
    case EXT4_SUPER_MAGIC:  // ext2 and ext3 too
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC: return true;
    default: return false;
  }
}

// Which file each name of a folder was when the folder was listed, kept for
// the names nothing has been heard of since: the stamp a journal records
// before each move, without a call per file. The numbers themselves are
// kept in the folder's index, with the names.
struct PosixFileSystem::Listing {
  std::uint64_t volume = 0;
  std::uint64_t bornBy = 0;  // real time, ns: every file listed was born by then
};

struct PosixFileSystem::Folder {
  int fd = -1;
  int watch = -1;            // -1: no news comes
  bool newsComplete = true;  // its file system tells of everything
  std::unique_ptr<StemIndex> index;
  bool stale = false;   // news was lost: read the folder again before use
  double readAt = 0;    // when the index was last read
  double readCost = 0;  // and how long that took
  std::string spelling;
  std::pair<std::uint64_t, std::uint64_t> id;
  long fileSystemType = 0;
  // Held in the folder itself: the journal reads it beside the index on
  // every move.
  std::optional<Listing> listing;

  ~Folder() {
    if (fd >= 0) ::close(fd);
  }
  // The index is true to the folder as it is now, without a look at it.
  bool Kept() const { return index != nullptr && !stale && watch >= 0 && newsComplete; }
};

PosixFileSystem::MoveCalls PosixFileSystem::SystemMoveCalls() {
  return {SystemRenameNoReplace, SystemLink, SystemUnlink, SystemClaim, SystemRenameOver};
}

PosixFileSystem::PosixFileSystem() : calls_(SystemMoveCalls()), clock_(SteadySeconds) {}
PosixFileSystem::~PosixFileSystem() { EndBatch(); }

void PosixFileSystem::BeginBatch() {
  EndBatch();
  inBatch_ = true;
  listingsWanted_ = false;
  inotify_ = newsWanted_ ? ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC) : -1;
  if (inotify_ >= 0 && bellWanted_) bell_.Start(inotify_, kernelReadsWanted_);
}

void PosixFileSystem::EndBatch() {
  inBatch_ = false;
  spellings_.Clear();
  byWatch_.clear();
  byId_.clear();
  refusedByVolume_.clear();
  expected_.clear();
  bell_.Stop();
  if (inotify_ >= 0) ::close(inotify_);
  inotify_ = -1;
}

PosixFileSystem::Folder* PosixFileSystem::OpenCachedFolder(std::string_view spelling) {
  if (Folder* folder = spellings_.Find(spelling)) return folder;
  const int fd = OpenFolderPath(spelling);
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
    created->spelling = spelling;
    struct statfs fs {};
    if (::fstatfs(fd, &fs) == 0) created->fileSystemType = fs.f_type;
    created->newsComplete = created->fileSystemType != 0 && NewsComplete(created->fileSystemType);
    folder = created.get();
    byId_.emplace(id, std::move(created));
  }
  spellings_.Add(spelling, folder);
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

void PosixFileSystem::ReadIndex(Folder& folder) {
  // Watching first: whatever changes while the folder is read is heard of
  // afterwards, and checked against the disk then.
  Watch(folder);
  std::optional<Listing> listing = StartListing(folder);
  const double start = clock_();
  auto index = std::make_unique<StemIndex>(LargePageTableMemory::Instance(), listing.has_value());
  const int error = ForEachDirent(folder.fd, [&](const dirent& entry) {
    const bool isFolder =
        entry.d_type == DT_UNKNOWN ? !IsFileAt(folder.fd, entry.d_name) : entry.d_type == DT_DIR;
    if (!isFolder)
      index->Add(entry.d_name, listing.has_value() && entry.d_type == DT_REG ? entry.d_ino : 0);
    return true;
  });
  if (error != 0) {
    // Part of a folder is not the folder: a name missing from it may well
    // be there. Nothing is decided from it.
    folder.index.reset();
    folder.listing.reset();
    throw FolderReadError(folder.spelling, ErrorText(error));
  }
  folder.index = std::move(index);
  folder.listing = listing;
  folder.stale = false;
  folder.readAt = start;
  folder.readCost = clock_() - start;
}

std::optional<PosixFileSystem::Listing> PosixFileSystem::StartListing(const Folder& folder) {
  struct statx self {};
  if (!listingsWanted_ || folder.watch < 0 || !folder.newsComplete ||
      !ListsTrueNumbers(folder.fileSystemType) ||
      ::statx(folder.fd, "", AT_EMPTY_PATH, STATX_BTIME, &self) != 0 ||
      (self.stx_mask & STATX_BTIME) == 0)
    return std::nullopt;
  // A file listed that no news tells of afterwards has been at its name
  // since the folder was watched, so was born before this moment. A file
  // that later takes the number of one of them is born once that one is
  // gone: after the listing, which starts only when the clock the file
  // system stamps births with (the coarse one) has passed this moment.
  Listing listing;
  listing.bornBy = Nanoseconds(CLOCK_REALTIME);
  while (Nanoseconds(CLOCK_REALTIME_COARSE) <= listing.bornBy) {
    const timespec pause{0, 250000};
    ::nanosleep(&pause, nullptr);
  }
  listing.volume = makedev(self.stx_dev_major, self.stx_dev_minor);
  return listing;
}

bool PosixFileSystem::Believed(const Folder& folder) {
  if (folder.index == nullptr || folder.stale) return false;
  if (folder.watch >= 0 && folder.newsComplete) return true;
  const double bound = std::max(kStaleSeconds, kReadsPerBound * folder.readCost);
  return clock_() - folder.readAt <= bound;
}

void PosixFileSystem::CheckName(Folder& folder, const char* name) {
  if (folder.index == nullptr) return;
  ++namesChecked_;
  if (IsFileAt(folder.fd, name)) {
    folder.index->AddIfAbsent(name);
  } else {
    folder.index->RemoveIfHeld(name);
  }
}

void PosixFileSystem::Forget(Folder* folder) {
  spellings_.Forget(folder);
  if (folder->watch >= 0) {
    ::inotify_rm_watch(inotify_, folder->watch);
    byWatch_.erase(folder->watch);
  }
  byId_.erase(folder->id);
}

void PosixFileSystem::Drain() {
  if (inotify_ < 0) return;
  // Silent since the last read: the queue that read left empty still is.
  if (!bell_.Rang()) return;
  if (bell_.Reads()) {
    // The kernel has read it already, into the bell's buffers.
    const auto hear = [this](const char* news, std::size_t size) { Hear(news, size); };
    while (!bell_.Deliver(hear)) {
      if (!bell_.Reads()) break;
      bell_.Resume();
      if (!bell_.Reads()) break;
    }
    if (bell_.Reads()) return;
  }
  bell_.Clear();
  if (events_.empty()) events_.resize(std::size_t{64} * 1024);
  for (;;) {
    const ssize_t got = ::read(inotify_, events_.data(), events_.size());
    if (got <= 0) return;  // EAGAIN: nothing more has happened
    Hear(events_.data(), static_cast<std::size_t>(got));
    // A read hands over every event that fits. With room left for the
    // largest, none was left behind, and what has come since rang the bell,
    // which was cleared before the read: no second read to hear EAGAIN.
    if (bell_.On() &&
        events_.size() - static_cast<std::size_t>(got) >= sizeof(inotify_event) + NAME_MAX + 1)
      return;
  }
}

void PosixFileSystem::Hear(const char* news, std::size_t size) {
  for (std::size_t at = 0; at < size;) {
    const auto* event = reinterpret_cast<const inotify_event*>(news + at);
    at += sizeof(inotify_event) + event->len;
    if (event->mask & IN_Q_OVERFLOW) {
      // News was lost: every index must be read again.
      for (auto& [id, folder] : byId_) {
        folder->stale = true;
        folder->listing.reset();
      }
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
    // News of a name takes its number away: whatever file has it now was
    // not seen by the listing.
    CheckName(*folder, name);
  }
}

bool PosixFileSystem::FileExists(const std::string& path) {
  const auto [directory, name] = SplitPath(path);
  if (inBatch_) {
    Drain();
    if (Folder* folder = spellings_.Find(directory)) {
      if (folder->Kept()) return folder->index->HasName(name);
      return IsFileAt(folder->fd, std::string(name).c_str());
    }
  }
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) return !S_ISDIR(st.st_mode);
  if (errno != ENAMETOOLONG) return false;
  const FolderHandle folder(directory);
  return folder.Fd() >= 0 && IsFileAt(folder.Fd(), std::string(name).c_str());
}

bool PosixFileSystem::StemExists(const std::string& stem) {
  const auto [directory, name] = SplitPath(stem);
  if (inBatch_) {
    Drain();
    Folder* folder = OpenCachedFolder(directory);
    if (folder == nullptr) return false;
    if (!Believed(*folder)) ReadIndex(*folder);
    return folder->index->Contains(name);
  }
  const FolderHandle folder(directory);
  return folder.Fd() >= 0 && ReadForStem(folder.Fd(), directory, name);
}

PosixFileSystem::MoveOutcome PosixFileSystem::MoveBetween(int fromDir, const char* fromName,
                                                          int toDir, const char* toName,
                                                          const std::string& to,
                                                          Refusals* refused) {
  MoveOutcome outcome;
  if (refused == nullptr || !refused->noReplace) {
    if (calls_.renameNoReplace(fromDir, fromName, toDir, toName) == 0) {
      outcome.result = MoveResult::Moved;
      return outcome;
    }
    outcome.targetTaken = errno == EEXIST;
    if (!Unsupported(errno)) return outcome;
    if (refused != nullptr) refused->noReplace = true;
  }

  if (refused == nullptr || !refused->links) {
    // A hard link refuses an existing target just as RENAME_NOREPLACE does.
    if (calls_.link(fromDir, fromName, toDir, toName) == 0) {
      if (calls_.unlink(fromDir, fromName) == 0) {
        outcome.result = MoveResult::Moved;
        outcome.way = MoveWay::Linked;
        return outcome;
      }
      // Back to the old name only; if even that fails, the user must know
      // that one file now has two names.
      if (calls_.unlink(toDir, toName) != 0) outcome.result = MoveResult::LeftUnderBothNames;
      return outcome;
    }
    const int linkError = errno;
    outcome.targetTaken = linkError == EEXIST;
    if (linkError != EPERM && !Unsupported(linkError)) return outcome;
    // EPERM also protects another user's file from links to it
    // (fs.protected_hardlinks): that says nothing of the volume.
    struct stat source {};
    if (refused != nullptr &&
        (linkError != EPERM || (::fstatat(fromDir, fromName, &source, AT_SYMLINK_NOFOLLOW) == 0 &&
                                source.st_uid == ::geteuid())))
      refused->links = true;
  }

  // No hard links either (FUSE vfat, exFAT, NTFS, some network mounts):
  // claim the name exclusively, then rename onto the claim, which is ours to
  // replace. The journal hears of the claim before it is made, so that a
  // program killed before the rename leaves an empty file that the next
  // start knows to be its own.
  if (listener_ != nullptr) listener_->Claiming(to);
  const int claim = calls_.claim(toDir, toName);
  if (claim < 0) {
    outcome.targetTaken = errno == EEXIST;
    return outcome;
  }
  if (listener_ != nullptr) listener_->Claimed(to, StampAt(claim, ""));
  // The name must still hold the empty file made: the same file as the
  // handle, with nothing written into it. Which file that is is asked once;
  // the size is the named file's, which is then the same file.
  struct stat held {};
  const bool known = ::fstat(claim, &held) == 0;
  const auto stillOurs = [&] {
    struct stat named {};
    return known && ::fstatat(toDir, toName, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           named.st_dev == held.st_dev && named.st_ino == held.st_ino && named.st_size == 0;
  };
  // Asked while the handle is open, which keeps the claim's number from
  // passing to another file: the answer is exact.
  const bool ours = stillOurs();
  // Closed before the rename: a file renamed over while it is open is kept
  // by the FUSE library (as .fuse_hidden*) and by NFS (as .nfs*) until it
  // is closed, a rename and a removal more on the volume for every move.
  ::close(claim);
  // Someone else's now: theirs to keep.
  bool moved = false;
  if (ours) {
    // One window remains, and it is the platform's: a process that puts a
    // file of its own in place of the claim between the look above and the
    // rename loses that file. No call that these file systems offer closes
    // it; the look narrows it to three system calls.
    moved = calls_.renameOver(fromDir, fromName, toDir, toName) == 0;
    // Take the claim back, unless someone has replaced it meanwhile: told,
    // as after a crash, by its number and its emptiness.
    if (!moved && stillOurs()) calls_.unlink(toDir, toName);
  }
  if (moved) {
    outcome.result = MoveResult::Moved;
    outcome.way = MoveWay::Claimed;
  }
  return outcome;
}

int PosixFileSystem::FolderOf(std::string_view directory, std::unique_ptr<FolderHandle>& once) {
  if (inBatch_)
    if (Folder* folder = OpenCachedFolder(directory)) return folder->fd;
  once = std::make_unique<FolderHandle>(directory);
  return once->Fd();
}

MoveResult PosixFileSystem::Move(const std::string& from, const std::string& to) {
  const auto [fromDirectory, fromName] = SplitPath(from);
  const auto [toDirectory, toName] = SplitPath(to);
  const CallName fromNameText(fromName);
  const CallName toNameText(toName);
  Folder* fromFolder = inBatch_ ? spellings_.Find(fromDirectory) : nullptr;
  Folder* toFolder = inBatch_ ? spellings_.Find(toDirectory) : nullptr;
  // Folders the batch has not opened (a file chosen elsewhere) are opened
  // for this one move.
  std::unique_ptr<FolderHandle> fromOnce;
  std::unique_ptr<FolderHandle> toOnce;
  int fromFd = fromFolder != nullptr ? fromFolder->fd : -1;
  int toFd = toFolder != nullptr ? toFolder->fd : -1;
  if (fromFd < 0) {
    fromOnce = std::make_unique<FolderHandle>(fromDirectory);
    fromFd = fromOnce->Fd();
  }
  if (toFd < 0) {
    toOnce = std::make_unique<FolderHandle>(toDirectory);
    toFd = toOnce->Fd();
  }
  if (fromFd < 0 || toFd < 0) return MoveResult::Failed;

  // Moves only ever go within one volume (any other fails), so the target
  // folder's volume is the move's.
  Refusals* refused = toFolder != nullptr ? &refusedByVolume_[toFolder->id.first] : nullptr;
  const MoveOutcome outcome =
      MoveBetween(fromFd, fromNameText.Text(), toFd, toNameText.Text(), to, refused);
  if (outcome.result != MoveResult::Moved) {
    // The index thought the name free: it is behind the folder.
    if (outcome.targetTaken && toFolder != nullptr) toFolder->stale = true;
    return outcome.result;
  }

  if (fromFolder != nullptr && fromFolder->index != nullptr)
    fromFolder->index->RemoveIfHeld(fromName);
  // The new name is given no number: a batch asks for a file's number only
  // before its one move, so it is never asked for again, and one that is
  // asked for is looked up on the disk.
  if (toFolder != nullptr && toFolder->index != nullptr) toFolder->index->AddIfAbsent(toName);
  // A move that succeeded made known news, in a known order; checking it
  // against the disk would cost a call per event, a round trip to the
  // daemon on FUSE media. A move that failed midway is checked like
  // anyone else's news.
  const auto expect = [this](const Folder* folder, std::uint32_t mask, std::string_view name) {
    if (folder != nullptr && folder->watch >= 0)
      expected_.push_back({folder->watch, mask, NameHash(name)});
  };
  switch (outcome.way) {
    case MoveWay::RenamedAtOnce:
      expect(fromFolder, IN_MOVED_FROM, fromName);
      expect(toFolder, IN_MOVED_TO, toName);
      break;
    case MoveWay::Linked:
      expect(toFolder, IN_CREATE, toName);
      expect(fromFolder, IN_DELETE, fromName);
      break;
    case MoveWay::Claimed:
      // The claim's birth, then the rename onto it.
      expect(toFolder, IN_CREATE, toName);
      expect(fromFolder, IN_MOVED_FROM, fromName);
      expect(toFolder, IN_MOVED_TO, toName);
      break;
  }
  return MoveResult::Moved;
}

FileStamp PosixFileSystem::Identify(const std::string& path) {
  const auto [directory, name] = SplitPath(path);
  std::unique_ptr<FolderHandle> once;
  return StampAt(FolderOf(directory, once), std::string(name).c_str());
}

FileStamp PosixFileSystem::IdentifyBeforeMove(const std::string& path) {
  if (!inBatch_) return Identify(path);
  const auto [directory, name] = SplitPath(path);
  // The news since the listing takes from it every name it tells of.
  Drain();
  const Folder* folder = spellings_.Find(directory);
  if (folder != nullptr && folder->Kept() && folder->listing.has_value()) {
    const Listing& listing = *folder->listing;
    if (const std::uint64_t number = folder->index->NumberOf(name); number != 0) {
      FileStamp stamp;
      stamp.kind = FileStamp::Kind::BornBefore;
      stamp.volume = listing.volume;
      stamp.file = number;
      stamp.time = listing.bornBy;
      return stamp;
    }
  }
  return Identify(path);
}

bool PosixFileSystem::RemoveClaim(const std::string& path, const FileStamp& stamp) {
  if (stamp.kind == FileStamp::Kind::Unknown) return false;
  const auto [directory, name] = SplitPath(path);
  const std::string nameText(name);
  std::unique_ptr<FolderHandle> once;
  const int dir = FolderOf(directory, once);
  struct stat st {};
  if (dir < 0 || ::fstatat(dir, nameText.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(st.st_mode) || st.st_size != 0)
    return false;
  if (CompareStamps(stamp, StampAt(dir, nameText.c_str())) != Sameness::Same) return false;
  return ::unlinkat(dir, nameText.c_str(), 0) == 0;
}

}  // namespace tavorin
