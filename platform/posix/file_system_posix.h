#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/file_system.h"

namespace tavorin {

class StemIndex;

// The Linux stand-in for the Windows wildcard search and move. Within a
// batch it answers the "stem.*" question from one index per folder, read
// once and then kept true to the folder as it is now: its own moves are
// applied as they happen, and what other processes do meanwhile arrives as
// inotify news that is checked against the disk before it is believed. It
// works relative to open folder handles, the cheapest path walk and the
// only one that reaches past PATH_MAX.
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

  // The system calls a move is made of, each returning 0 or -1 with errno
  // set as the system's would. Tests put in their own to play a file system
  // that lacks a feature or fails half way.
  struct MoveCalls {
    int (*renameNoReplace)(int fromDir, const char* from, int toDir, const char* to);
    int (*link)(int fromDir, const char* from, int toDir, const char* to);
    int (*unlink)(int dir, const char* name);
    // Creates `name` exclusively, empty; fails with EEXIST when it exists.
    int (*claim)(int dir, const char* name);
    // The overwriting rename, used only onto a claim of our own.
    int (*renameOver)(int fromDir, const char* from, int toDir, const char* to);
  };
  static MoveCalls SystemMoveCalls();
  void SetMoveCallsForTesting(const MoveCalls& calls) { calls_ = calls; }

 private:
  struct Folder;
  struct ExpectedEvent {
    int watch;
    std::uint32_t mask;
    std::uint64_t name;  // a hash: no allocation per move
  };

  Folder* CachedFolder(std::string_view spelling);
  Folder* OpenCachedFolder(std::string_view spelling);
  bool ReadIndex(Folder& folder);
  void Watch(Folder& folder);
  void Drain();
  void Forget(Folder* folder);
  void CheckName(Folder& folder, const char* name);
  MoveResult MoveBetween(int fromDir, const char* fromName, int toDir, const char* toName,
                         bool* renamedAtOnce);

  MoveCalls calls_;
  bool inBatch_ = false;
  int inotify_ = -1;
  std::string lastSpelling_;
  Folder* lastFolder_ = nullptr;
  // Several spellings of one folder ("a/b", "a/./b") share one Folder.
  std::unordered_map<std::string, Folder*> bySpelling_;
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::unique_ptr<Folder>> byId_;
  std::unordered_map<int, Folder*> byWatch_;
  // The news our own renames are about to make, in the order it comes, so
  // that it need not be checked against the disk.
  std::deque<ExpectedEvent> expected_;
  std::vector<char> events_;
};

}  // namespace tavorin
