#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/file_system.h"
#include "core/prompter.h"
#include "core/rename_batch.h"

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

// One line of a preview, in batch order.
struct PreviewRow {
  enum class Kind {
    Rename,         // path becomes newPath
    AlreadyNamed,   // path already carries its number
    PulledForward,  // a later entry already carries this number and moves up
    Skipped,        // a file outside the list carries this number
    NotFound,       // path has vanished; the batch will ask
    CannotRename,   // the move would fail; note says why
  };
  Kind kind = Kind::Rename;
  std::string number;   // the number's text as it appears in names; empty for NotFound
  std::string path;     // the entry (for Skipped: the file that carries the number)
  std::string newPath;  // for Rename and CannotRename
  std::string note;     // the event in the user's words
  // The date the file was ordered by, as shown; empty when the list was
  // not ordered by a date, and for a file outside the list.
  std::string date = {};
};

struct Preview {
  std::vector<PreviewRow> rows;
  // What the batch would leave behind, for comparing with what it does;
  // the moves are the Rename rows.
  std::vector<std::string> finalList;
  std::vector<MessageArgs> boxes;
  // The title of the date column ("Date taken") when the list was ordered
  // by a date; empty: no date column.
  std::string dateTitle;

  struct Counts {
    std::size_t renamed = 0, alreadyNamed = 0, pulledForward = 0, skipped = 0, notFound = 0,
                cannotRename = 0;
  };
  Counts Tally() const;
};

// The preview's columns, and the text of one cell, shared by both windows.
enum class PreviewColumn { Number, File, Date, NewName, Note };
// Left to right; the date only when the list was ordered by a date.
std::vector<PreviewColumn> PreviewColumns(const Preview& preview);
std::string_view PreviewColumnTitle(const Preview& preview, PreviewColumn column);
// The new name is shown without its folder when it stays in the entry's
// folder.
std::string PreviewCell(const PreviewRow& row, PreviewColumn column, char separator);
// One line above the rows: how many files, and what happens to them.
std::string PreviewSummary(const Preview& preview);

// The batch over a copy of `entries`, on a file system that reads the real
// folders and records moves instead of making them, with every box
// answered as its default button answers it. The batch is the same code as
// the real one, so the two cannot disagree about what happens.
Preview PreviewRename(const std::vector<std::string>& entries, FileSystem& disk, DiskReader& reader,
                      std::string_view commonName, std::int32_t startNumber,
                      const RenameOptions& options);

// Reads through `disk` and `reader`, records moves in an overlay of its own
// and answers the batch from the folders as they would be.
class RecordingFileSystem final : public FileSystem {
 public:
  RecordingFileSystem(FileSystem& disk, DiskReader& reader, char separator);
  ~RecordingFileSystem() override;

  bool FileExists(const std::string& path) override;
  bool StemExists(const std::string& stem) override;
  MoveResult Move(const std::string& from, const std::string& to) override;

  const std::vector<std::pair<std::string, std::string>>& Moves() const { return moves_; }
  // Why the last refused move was refused.
  const std::string& LastRefusal() const { return lastRefusal_; }
  // The name of a file that answers "stem.*", as the folders would be now;
  // empty when none is known.
  std::string StemOwner(const std::string& stem);

 private:
  struct Folder;
  Folder* Open(std::string_view directory);

  FileSystem& disk_;
  DiskReader& reader_;
  char separator_;
  Folder* Find(std::string_view directory);

  std::string lastSpelling_;
  Folder* lastFolder_ = nullptr;
  std::unordered_map<std::string, Folder*> bySpelling_;
  std::unordered_map<std::string, std::string> refusals_;  // by the two identities
  std::unordered_map<std::string, std::unique_ptr<Folder>> byIdentity_;
  std::vector<std::pair<std::string, std::string>> moves_;
  std::string lastRefusal_;
};

}  // namespace tavorin
