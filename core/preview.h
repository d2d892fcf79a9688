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
};

struct Preview {
  std::vector<PreviewRow> rows;
  // What the batch would leave behind, for comparing with what it does;
  // the moves are the Rename rows.
  std::vector<std::string> finalList;
  std::vector<MessageArgs> boxes;

  struct Counts {
    std::size_t renamed = 0, alreadyNamed = 0, pulledForward = 0, skipped = 0, notFound = 0,
                cannotRename = 0;
  };
  Counts Tally() const;
};

// The preview's columns, and the text of one cell, shared by both windows.
inline constexpr int kPreviewColumns = 4;
std::string_view PreviewColumnTitle(int column);
// The new name is shown without its folder when it stays in the entry's
// folder.
std::string PreviewCell(const PreviewRow& row, int column, char separator);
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
