#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/file_system.h"

namespace tavorin::testing {

// An in-memory disk with "/" separators and the Windows name matching
// rules: a probe "stem.*" matches "stem" and "stem.<anything>" with ASCII
// case folding, and a move never replaces.
class FakeFileSystem : public FileSystem {
 public:
  void AddFile(const std::string& path, std::string content = {});
  void AddDirectory(const std::string& path);
  void Remove(const std::string& path);
  bool Has(const std::string& path) const { return entries_.count(path) != 0; }
  std::string Content(const std::string& path) const;
  // File names (not directories) directly inside `directory`, sorted.
  std::vector<std::string> FilesIn(const std::string& directory) const;

  bool FileExists(const std::string& path) override;
  bool StemExists(const std::string& stem) override;
  // The first file in path order that answers the stem.
  std::string StemOwner(const std::string& stem) override;
  MoveResult Move(const std::string& from, const std::string& to) override;

  int moves = 0;

 private:
  struct Entry {
    bool directory = false;
    std::string content;
  };
  std::map<std::string, Entry> entries_;
};

}  // namespace tavorin::testing
