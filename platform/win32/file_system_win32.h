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
// and kept in step with the batch's own moves: a search per probe reads the
// whole folder, so a batch over a large folder would cost its size squared.
class Win32FileSystem final : public FileSystem {
 public:
  Win32FileSystem();
  ~Win32FileSystem() override;

  void BeginBatch() override;
  void EndBatch() override;
  bool FileExists(const std::string& path) override;
  bool StemExists(const std::string& stem) override;
  MoveResult Move(const std::string& from, const std::string& to) override;

 private:
  StemIndex* IndexFor(std::string_view folder, bool build);

  bool inBatch_ = false;
  std::string lastSpelling_;
  StemIndex* lastIndex_ = nullptr;
  // Folders as the batch spells them ("C:\a\", "c:/A/"), each pointing at
  // the one index of its full path.
  std::unordered_map<std::string, StemIndex*> bySpelling_;
  std::unordered_map<std::string, std::unique_ptr<StemIndex>> byFullPath_;
};

// The file-name part of a Windows path: after the last "\" or "/", and after
// a drive's ":" ("C:x").
std::string Win32FileName(const std::string& path);

// Whether `name` is what the probe "stem.*" is after: the stem itself or the
// stem followed by "." and anything, ASCII letters folded.
bool NameMatchesStem(const std::string& name, const std::string& stemName);

}  // namespace tavorin
