#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/file_system.h"
#include "core/folder_spellings.h"

namespace tavorin {

// What a preview reads of the disk besides the batch's own questions: whole
// folders, so that it can keep its own picture of them as they would be
// after each recorded move, and the reasons a move would be refused.
class DiskReader {
 public:
  virtual ~DiskReader() = default;

  struct Listing {
    std::string identity;            // shared by every spelling of the folder
    std::vector<std::string> files;  // entries that are not folders
    std::vector<std::string> folders;
  };
  // False when the folder cannot be read.
  virtual bool ReadFolder(const std::string& folder, Listing& listing) = 0;

  // Why the disk itself would refuse to move files from one folder into
  // the other (another drive, no permission), in words for the user; empty
  // when nothing but names stands in the way. Asked once per pair.
  virtual std::string WhyFoldersRefuse(const std::string& fromFolder,
                                       const std::string& toFolder) = 0;
  // The longest file name, in bytes, the file system takes.
  virtual std::size_t MaxNameLength() const { return 255; }
  // Why the file system would refuse `name` as a file's new name, in words
  // for the user; empty when it takes it.
  virtual std::string WhyNameRefused(const std::string& name) const {
    return name.size() > MaxNameLength() ? "the new name is too long" : std::string();
  }
};

// Reads through `disk` and `reader`, records moves in an overlay of its own
// instead of making them, and answers the batch from the folders as they
// would be after the moves recorded so far.
class RecordingFileSystem final : public FileSystem {
 public:
  RecordingFileSystem(FileSystem& disk, DiskReader& reader, char separator);
  ~RecordingFileSystem() override;

  bool FileExists(const std::string& path) override;
  bool StemExists(const std::string& stem) override;
  MoveResult Move(const std::string& from, const std::string& to) override;
  // A file that answers "stem.*" as the folders would be now.
  std::string StemOwner(const std::string& stem) override;

  // Why the last refused move was refused, in words for the user.
  const std::string& LastRefusal() const { return lastRefusal_; }

 private:
  struct Folder;
  Folder* Open(std::string_view directory);

  FileSystem& disk_;
  DiskReader& reader_;
  char separator_;

  FolderSpellings<Folder> spellings_;
  std::unordered_map<std::string, std::string> refusals_;  // by the two identities
  std::unordered_map<std::string, std::unique_ptr<Folder>> byIdentity_;
  std::string lastRefusal_;
};

}  // namespace tavorin
