#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/file_system.h"
#include "core/folder_spellings.h"

namespace tavorin {

class StemIndex;

// The Windows file system through the wildcard search and MoveFileA. The
// search sees patterns where the batch means names, so every name it returns
// is checked against the literal text before it counts. Within a batch the
// "stem.*" question is answered from one index per folder, read in one walk
// and kept true to the folder as it is now: the batch's own moves are applied
// as they happen, and the system's change notifications
// (ReadDirectoryChangesW) about everyone else's are checked against the disk
// before they are believed. A search per probe reads the whole folder, so a
// batch over a large folder would cost its size squared.
//
// Where no news comes (the system refuses to watch the folder, or its news
// overflowed and could not be asked for again) or where it cannot be
// believed (a network drive, whose other clients' changes may go unheard),
// an index is believed for a bounded time and then read again: an answer
// about other programs' files is at most kStaleMilliseconds old, or four
// times as long as one read of the folder takes where that is longer, so
// the re-reads take at most a fifth of the batch and it stays linear. The
// batch's own moves are always in the index, and MoveFileA itself checks
// the exact target name: no file is ever replaced.
class Win32FileSystem final : public FileSystem {
 public:
  Win32FileSystem();
  ~Win32FileSystem() override;

  void BeginBatch() override;
  void EndBatch() override;
  bool FileExists(const std::string& path) override;
  bool StemExists(const std::string& stem) override;
  MoveResult Move(const std::string& from, const std::string& to) override;
  // By the creation time, which a rename keeps, with the last write and the
  // size: Windows gives a new file made under a name that was just freed
  // the old file's creation time ("tunnelling"), but not its contents.
  FileStamp Identify(const std::string& path) override;

  static constexpr unsigned long long kStaleMilliseconds = 2000;
  static constexpr unsigned long long kReadsPerBound = 4;
  // Works as where the system gives no news: from the next batch on, none
  // is asked for.
  void DoWithoutChangeNews() { newsWanted_ = false; }
  // How many times a batch has read a whole folder.
  int FolderReadsForTesting() const { return folderReads_; }
  // Milliseconds on a steady clock; tests put in their own.
  using Clock = unsigned long long (*)();
  void SetClockForTesting(Clock clock) { clock_ = clock; }

  // Waits until the system has news of a change in a watched folder, or the
  // time is up; true when there was news. Windows reports a change before
  // the call that made it returns, Wine a moment later: tests that change a
  // folder behind the batch's back wait for the news where it runs.
  bool AwaitNewsForTesting(unsigned milliseconds);

 private:
  struct Folder;
  Folder* FolderFor(std::string_view spelling, bool build);
  void Pump(Folder& folder);
  std::unique_ptr<StemIndex> Read(Folder& folder);

  bool inBatch_ = false;
  bool newsWanted_ = true;
  int folderReads_ = 0;
  Clock clock_;
  // Folders as the batch spells them ("C:\a\", "c:/A/"), each pointing at
  // the one Folder of its full path.
  FolderSpellings<Folder> spellings_;
  std::unordered_map<std::string, std::unique_ptr<Folder>> byFullPath_;
};

// The file-name part of a Windows path: after the last "\" or "/", and after
// a drive's ":" ("C:x").
std::string Win32FileName(const std::string& path);

// Why Windows refuses `name`, one part of a path, as a file's new name;
// empty when it takes it. Its length is counted as the volume counts it,
// from the program's code page.
std::string WhyWin32RefusesName(const std::string& name);

}  // namespace tavorin
