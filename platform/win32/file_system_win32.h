#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/file_system.h"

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
class Win32FileSystem final : public FileSystem {
 public:
  Win32FileSystem();
  ~Win32FileSystem() override;

  void BeginBatch() override;
  void EndBatch() override;
  bool FileExists(const std::string& path) override;
  bool StemExists(const std::string& stem) override;
  MoveResult Move(const std::string& from, const std::string& to) override;

  // Waits until the system has news of a change in a watched folder, or the
  // time is up; true when there was news. Windows reports a change before
  // the call that made it returns, Wine a moment later: tests that change a
  // folder behind the batch's back wait for the news where it runs.
  bool AwaitNewsForTesting(unsigned milliseconds);

 private:
  struct Folder;
  Folder* FolderFor(std::string_view spelling, bool build);
  void Pump(Folder& folder);

  bool inBatch_ = false;
  std::string lastSpelling_;
  Folder* lastFolder_ = nullptr;
  // Folders as the batch spells them ("C:\a\", "c:/A/"), each pointing at
  // the one Folder of its full path.
  std::unordered_map<std::string, Folder*> bySpelling_;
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
