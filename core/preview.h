#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_system.h"
#include "core/prompter.h"
#include "core/recording_file_system.h"
#include "core/rename_batch.h"

namespace tavorin {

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

}  // namespace tavorin
