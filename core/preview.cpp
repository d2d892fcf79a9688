/*
 * Runs the batch against a file system that only records moves, keeps what happened as rows, and
 * turns those rows into table cells and a summary line. RenameAll drives it: it puts its questions
 * to DefaultAnswers and sends its events to RowWriter, and both append straight into the Preview
 * being built. The table functions work from the finished Preview alone and touch no file system.
 * Dates are not filled in here; until a date title is set, the table has no date column.
 */
#include "core/preview.h"

#include <utility>

#include "core/file_list.h"
#include "core/path.h"

namespace tavorin {

Preview::Counts Preview::Tally() const {
  Counts counts;
  for (const PreviewRow& row : rows) {
    switch (row.kind) {
      case PreviewRow::Kind::Rename: ++counts.renamed; break;
      case PreviewRow::Kind::AlreadyNamed: ++counts.alreadyNamed; break;
      case PreviewRow::Kind::PulledForward: ++counts.pulledForward; break;
      case PreviewRow::Kind::Skipped: ++counts.skipped; break;
      case PreviewRow::Kind::NotFound: ++counts.notFound; break;
      case PreviewRow::Kind::CannotRename: ++counts.cannotRename; break;
    }
  }
  return counts;
}

std::vector<PreviewColumn> PreviewColumns(const Preview& preview) {
  using C = PreviewColumn;
  if (preview.dateTitle.empty()) return {C::Number, C::File, C::NewName, C::Note};
  return {C::Number, C::File, C::Date, C::NewName, C::Note};
}

// For Date the result is a view into the preview's own title, so it must not outlive the preview
// or a change of that title.
std::string_view PreviewColumnTitle(const Preview& preview, PreviewColumn column) {
  switch (column) {
    case PreviewColumn::Number: return "Number";
    case PreviewColumn::File: return "File";
    case PreviewColumn::Date: return preview.dateTitle;
    case PreviewColumn::NewName: return "New name";
    case PreviewColumn::Note: return "What happens";
  }
  return {};
}

std::string PreviewCell(const PreviewRow& row, PreviewColumn column, char separator) {
  switch (column) {
    case PreviewColumn::Number: return row.number;
    case PreviewColumn::File: return row.path;
    case PreviewColumn::Date: return row.date;
    case PreviewColumn::NewName: {
      if (row.newPath.empty()) return {};
      const PathParts from = SplitPath(row.path, separator);
      const PathParts to = SplitPath(row.newPath, separator);
      // The batch puts each new name in the first entry's folder, so an entry from elsewhere
      // changes folder and needs the full path shown. With "/", "/a/x.jpg" to "/a/T1.jpg" gives
      // "T1.jpg", while "/b/x.jpg" to "/a/T1.jpg" gives "/a/T1.jpg". The folders are compared byte
      // for byte.
      return from.directory == to.directory ? std::string(to.name) : row.newPath;
    }
    case PreviewColumn::Note: return row.note;
  }
  return {};
}

std::string PreviewSummary(const Preview& preview) {
  const Preview::Counts counts = preview.Tally();
  // Skipped rows stay out of the sum: they stand for a number passed over, while the entry waiting
  // for it gets a row of its own later.
  const std::size_t files = counts.renamed + counts.alreadyNamed + counts.pulledForward +
                            counts.notFound + counts.cannotRename;
  std::string text = std::to_string(files) + (files == 1 ? " file" : " files");
  const std::pair<std::size_t, const char*> parts[] = {
      {counts.renamed, "renamed"},
      {counts.alreadyNamed, "already named"},
      {counts.pulledForward, "moved up"},
      {counts.notFound, "not found"},
      {counts.cannotRename, "cannot be renamed"},
  };
  // The first part that is not zero follows a colon, the later ones a comma. Three renamed, one
  // not found and two skipped give "4 files: 3 renamed, 1 not found; 2 numbers skipped. Nothing
  // has been changed yet."
  const char* joint = ": ";
  for (const auto& [count, words] : parts) {
    if (count == 0) continue;
    text += joint + std::to_string(count) + " " + words;
    joint = ", ";
  }
  if (counts.skipped > 0)
    text += "; " + std::to_string(counts.skipped) +
            (counts.skipped == 1 ? " number skipped" : " numbers skipped");
  return text + ". Nothing has been changed yet.";
}

namespace {

// Answers every box as its default button does, and keeps them.
class DefaultAnswers final : public Prompter {
 public:
  explicit DefaultAnswers(std::vector<MessageArgs>& boxes) : boxes_(boxes) {}
  Button Ask(const MessageArgs& args) override {
    boxes_.push_back(args);
    // For a vanished file the default is OK, so the batch drops the entry and goes on to the next
    // instead of ending.
    return args.defaultButton;
  }

 private:
  std::vector<MessageArgs>& boxes_;
};

// Turns the batch's events into rows, in the user's words.
class RowWriter final : public BatchObserver {
 public:
  RowWriter(const RecordingFileSystem& fs, char separator, std::vector<PreviewRow>& rows)
      : fs_(fs), separator_(separator), rows_(rows) {}

  void OnEvent(const BatchEvent& event) override {
    using Kind = BatchEvent::Kind;
    const std::string number(event.number);
    switch (event.kind) {
      case Kind::Moved: Add(PreviewRow::Kind::Rename, number, event, "renamed"); break;
      case Kind::AlreadyNamed:
        Add(PreviewRow::Kind::AlreadyNamed, number, event,
            "already named " + std::string(FileNameOf(event.path, separator_)));
        break;
      case Kind::PulledForward:
        Add(PreviewRow::Kind::PulledForward, number, event,
            std::string(FileNameOf(event.path, separator_)) +
                " moved up: it already carries number " + number);
        break;
      case Kind::NumberSkipped:
        Add(PreviewRow::Kind::Skipped, number, event,
            "number " + number + " skipped: " +
                (event.path.empty() ? std::string("another file")
                                    : std::string(FileNameOf(event.path, separator_))) +
                " already carries it");
        break;
      case Kind::Vanished:
        // No number is shown because a vanished entry uses none up: the next entry is tried with
        // the same one.
        Add(PreviewRow::Kind::NotFound, {}, event, "not found: you will be asked");
        break;
      case Kind::Failed: {
        // A number that cannot be in a name fails before any move is tried, so LastRefusal would
        // then be empty or tell of an earlier file. In the other cases the event comes right after
        // the refused move, while its reason still stands.
        std::string why = event.failure == BatchEvent::Failure::NumberNotInName
                              ? "the number \"" + number + "\" cannot be part of a file name"
                              : fs_.LastRefusal();
        Add(PreviewRow::Kind::CannotRename, number, event, "cannot be renamed: " + why);
        break;
      }
      // Only a first estimate, as skipped numbers add rows beyond one per entry.
      case Kind::Started: rows_.reserve(event.count); break;
      case Kind::EntryFinished:
      case Kind::Ended: break;
    }
  }

 private:
  // Copies the event's texts, since the batch reuses its name buffers for the next entry. The date
  // stays empty.
  void Add(PreviewRow::Kind kind, std::string number, const BatchEvent& event, std::string note) {
    rows_.push_back({kind, std::move(number), std::string(event.path), std::string(event.newPath),
                     std::move(note)});
  }

  // Must be the very file system the batch runs on, or the refusal read from it would belong to
  // other moves.
  const RecordingFileSystem& fs_;
  const char separator_;
  std::vector<PreviewRow>& rows_;
};

}  // namespace

Preview PreviewRename(const std::vector<std::string>& entries, FileSystem& disk, DiskReader& reader,
                      std::string_view commonName, std::int32_t startNumber,
                      const RenameOptions& options) {
  Preview preview;
  if (entries.empty()) return preview;
  RecordingFileSystem recording(disk, reader, options.separator);
  DefaultAnswers answers(preview.boxes);
  RowWriter rows(recording, options.separator, preview.rows);
  FileList list;
  list.Assign(entries);
  RenameAll(list, recording, answers, commonName, startNumber, options, &rows);
  preview.finalList = list.TakeEntries();
  return preview;
}

}  // namespace tavorin
