#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/file_system.h"

namespace tavorin {

class StemIndex;

// The Linux stand-in for the Windows wildcard search and move. Within a
// batch it answers the "stem.*" question from one index per directory,
// read once and kept in step with its own moves, so a batch of n files costs
// n renames and not n directory reads.
class PosixFileSystem final : public FileSystem {
 public:
  PosixFileSystem();
  ~PosixFileSystem() override;

  void BeginBatch() override;
  void EndBatch() override;
  bool FileExists(const std::string& path) override;
  bool StemExists(const std::string& stem) override;
  bool Move(const std::string& from, const std::string& to) override;

  // Exposed so that tests can force the link + unlink path that file
  // systems without RENAME_NOREPLACE take.
  void SetNoReplaceUnsupportedForTesting(bool value) {
    noReplaceUnsupported_ = value;
  }

 private:
  using DirectoryId = std::pair<std::uint64_t, std::uint64_t>;  // dev, ino

  StemIndex* IndexFor(std::string_view spelling, bool build);
  bool MoveNoReplace(const std::string& from, const std::string& to);

  bool inBatch_ = false;
  bool noReplaceUnsupported_ = false;
  std::string lastSpelling_;
  StemIndex* lastIndex_ = nullptr;
  // Several spellings of one directory ("a/b", "a/./b") share one index.
  std::unordered_map<std::string, StemIndex*> bySpelling_;
  std::map<DirectoryId, std::unique_ptr<StemIndex>> byId_;
};

}  // namespace tavorin
