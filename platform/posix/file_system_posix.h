#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/file_system.h"
#include "core/folder_spellings.h"
#include "platform/posix/news_bell_posix.h"

namespace tavorin {

class FolderHandle;
class StemIndex;

// The Linux stand-in for the Windows wildcard search and move. Within a
// batch it answers the "stem.*" question from one index per folder, read
// once and then kept true to the folder as it is now: its own moves are
// applied as they happen, and what other processes do meanwhile arrives as
// inotify news that is checked against the disk before it is believed. It
// works relative to open folder handles, the cheapest path walk and the
// only one that reaches past PATH_MAX.
//
// Where no news can be had (inotify's instances or watches are used up), or
// where it cannot be believed (network and FUSE file systems accept a watch
// but say nothing of what is changed elsewhere), an index is believed for a
// bounded time and then read again: an answer about another process's
// files is at most kStaleSeconds old, or four times as long as one read of
// the folder takes where that is longer (a huge folder on a slow share), so
// the re-reads take at most a fifth of the batch and it stays linear. The
// batch's own moves are always in the index, and every move checks its
// exact target name: no file is ever replaced, whatever the index says.
class PosixFileSystem final : public FileSystem {
 public:
  PosixFileSystem();
  ~PosixFileSystem() override;
  PosixFileSystem(const PosixFileSystem&) = delete;
  PosixFileSystem& operator=(const PosixFileSystem&) = delete;

  void BeginBatch() override;
  void EndBatch() override;
  bool FileExists(const std::string& path) override;
  bool StemExists(const std::string& stem) override;
  MoveResult Move(const std::string& from, const std::string& to) override;
  FileStamp Identify(const std::string& path) override;
  // In a folder whose news is kept, from the batch's listing of the folder
  // instead of a call per file; see StartListing.
  FileStamp IdentifyBeforeMove(const std::string& path) override;
  void WillIdentifyBeforeMoves() override { listingsWanted_ = true; }
  bool RemoveClaim(const std::string& path, const FileStamp& stamp) override;
  void SetClaimListener(ClaimListener* listener) override { listener_ = listener; }

  // How stale an answer about other processes' files may be where no news
  // of them can be trusted; see above.
  static constexpr double kStaleSeconds = 2.0;
  static constexpr double kReadsPerBound = 4.0;
  // Whether a file system of this statfs type tells inotify of every change
  // made to it, including those made through another machine or a FUSE
  // daemon's own side.
  static bool NewsComplete(long fileSystemType);
  // Whether a listing of a folder on a file system of this statfs type
  // gives each file the number stat does (overlayfs and FAT make numbers
  // up as they list).
  static bool ListsTrueNumbers(long fileSystemType);
  // Works as where inotify is used up: from the next batch on, no news is
  // asked for.
  void DoWithoutChangeNews() { newsWanted_ = false; }
  // Works as where io_uring is refused: from the next batch on, every
  // question reads the news itself, as it comes or not.
  void DoWithoutNewsBell() { bellWanted_ = false; }
  // Works as on a kernel before 6.7: the bell rings, and each question
  // that follows a ring reads the news itself.
  void DoWithoutKernelReads() { kernelReadsWanted_ = false; }
  // Seconds on a steady clock; tests put in their own.
  using Clock = double (*)();
  void SetClockForTesting(Clock clock) { clock_ = clock; }

  // The system calls a move is made of, each returning 0 or -1 with errno
  // set as the system's would. Tests put in their own to play a file system
  // that lacks a feature or fails half way.
  struct MoveCalls {
    int (*renameNoReplace)(int fromDir, const char* from, int toDir, const char* to);
    int (*link)(int fromDir, const char* from, int toDir, const char* to);
    int (*unlink)(int dir, const char* name);
    // Creates `name` exclusively, empty, and returns its open handle; fails
    // with EEXIST when it exists.
    int (*claim)(int dir, const char* name);
    // The overwriting rename, used only onto a claim of our own.
    int (*renameOver)(int fromDir, const char* from, int toDir, const char* to);
  };
  static MoveCalls SystemMoveCalls();
  void SetMoveCallsForTesting(const MoveCalls& calls) { calls_ = calls; }
  // Names whose news was checked against the disk, a call each.
  std::size_t NamesCheckedForTesting() const { return namesChecked_; }

 private:
  struct Folder;
  struct ExpectedEvent {
    int watch;
    std::uint32_t mask;
    std::uint64_t name;  // a hash: no allocation per move
  };

  Folder* OpenCachedFolder(std::string_view spelling);
  void ReadIndex(Folder& folder);
  bool Believed(const Folder& folder);
  void Watch(Folder& folder);
  void Drain();
  // Takes in what one read of the news handed over.
  void Hear(const char* news, std::size_t size);
  void Forget(Folder* folder);
  void CheckName(Folder& folder, const char* name);
  struct Listing;
  std::optional<Listing> StartListing(const Folder& folder);
  // How a move was made, which says what news it leaves behind.
  enum class MoveWay { RenamedAtOnce, Linked, Claimed };
  struct MoveOutcome {
    MoveResult result = MoveResult::Failed;
    MoveWay way = MoveWay::RenamedAtOnce;
    bool targetTaken = false;
  };
  // What a volume has refused in this batch: a refusal is a property of
  // the file system, and asking again per file costs a round trip to its
  // daemon on FUSE media.
  struct Refusals {
    bool noReplace = false;
    bool links = false;
  };
  MoveOutcome MoveBetween(int fromDir, const char* fromName, int toDir, const char* toName,
                          const std::string& to, Refusals* refused);
  // The folder of `path`, handle and name: the batch's own handle where it
  // has one, else one opened for the call in `once`.
  int FolderOf(std::string_view directory, std::unique_ptr<FolderHandle>& once);

  MoveCalls calls_;
  ClaimListener* listener_ = nullptr;
  bool newsWanted_ = true;
  bool bellWanted_ = true;
  bool kernelReadsWanted_ = true;
  bool listingsWanted_ = false;
  // Rings when news may have come since the last read: a question asked
  // while it is silent needs no read, so a file costs one read of the news
  // (of its own rename) where it would cost one per question, and none
  // where the kernel reads the news itself.
  NewsBell bell_;
  Clock clock_;
  bool inBatch_ = false;
  int inotify_ = -1;
  FolderSpellings<Folder> spellings_;
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::unique_ptr<Folder>> byId_;
  std::unordered_map<int, Folder*> byWatch_;
  std::unordered_map<std::uint64_t, Refusals> refusedByVolume_;
  // The news our own renames are about to make, in the order it comes, so
  // that it need not be checked against the disk.
  std::deque<ExpectedEvent> expected_;
  std::size_t namesChecked_ = 0;
  std::vector<char> events_;
};

}  // namespace tavorin
