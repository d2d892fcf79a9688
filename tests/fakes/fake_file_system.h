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
  // Every file made gets a number of its own, which a move keeps; its birth
  // time is that number too. Without birth times, the stamp holds a change
  // count instead, which a move raises as a rename changes a file's ctime.
  FileStamp Identify(const std::string& path) override;
  // Gives the file at `path` another's number (and birth time), as a file
  // system that hands a freed number to a new file does.
  void ReuseNumber(const std::string& path, const std::string& of, bool sameBirth);

  int moves = 0;
  bool birthTimes = true;

 private:
  struct Entry {
    bool directory = false;
    std::string content;
    std::uint64_t number = 0;
    std::uint64_t born = 0;
    std::uint64_t changes = 0;
  };
  std::map<std::string, Entry> entries_;
  std::uint64_t made_ = 0;
};

}  // namespace tavorin::testing
