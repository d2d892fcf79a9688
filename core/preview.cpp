#include "core/preview.h"

#include <algorithm>

#include "core/ascii.h"
#include "core/file_list.h"
#include "core/stem_index.h"

namespace tavorin {

namespace {

struct SplitName {
  std::string_view directory;  // with its trailing separator; empty for a bare name
  std::string_view name;
};

SplitName Split(std::string_view path, char separator) {
  // Windows takes "/" for a separator as well, and so does the batch's
  // file system there.
  const std::size_t cut = separator == '\\' ? path.find_last_of("\\/") : path.rfind(separator);
  if (cut == std::string_view::npos) return {{}, path};
  return {path.substr(0, cut + 1), path.substr(cut + 1)};
}

// Windows compares names without regard to case, and so does the batch's
// file system there.
std::string NameKey(std::string_view name, char separator) {
  return separator == '\\' ? AsciiLowerCopy(name) : std::string(name);
}

bool NameAnswersStem(std::string_view name, std::string_view stem) {
  return EqualsIgnoreAsciiCase(name, stem) ||
         (name.size() > stem.size() && name[stem.size()] == '.' &&
          StartsWithIgnoreAsciiCase(name, stem));
}

}  // namespace

struct RecordingFileSystem::Folder {
  bool readable = false;
  std::string identity;
  std::string spelling;                     // the first one asked for, for messages
  std::unordered_set<std::string> folders;  // never moved by a batch
  StemIndex index;                          // as the folder would be now
  std::vector<std::string> names;           // as it was read
  // `names` in folded order, made when a skipped number first needs the
  // name of the file that took it.
  std::vector<std::uint32_t> sorted;
};

RecordingFileSystem::RecordingFileSystem(FileSystem& disk, DiskReader& reader, char separator)
    : disk_(disk), reader_(reader), separator_(separator) {}

RecordingFileSystem::~RecordingFileSystem() = default;

RecordingFileSystem::Folder* RecordingFileSystem::Find(std::string_view directory) {
  // A batch mostly works in one folder: no string is built for it per call.
  if (lastFolder_ != nullptr && directory == lastSpelling_) return lastFolder_;
  const auto it = bySpelling_.find(std::string(directory));
  if (it == bySpelling_.end()) return nullptr;
  lastSpelling_ = it->first;
  lastFolder_ = it->second;
  return lastFolder_;
}

RecordingFileSystem::Folder* RecordingFileSystem::Open(std::string_view directory) {
  if (Folder* folder = Find(directory)) return folder;
  const std::string spelling(directory);
  DiskReader::Listing listing;
  const bool readable = reader_.ReadFolder(spelling, listing);
  // Every unreadable spelling is a folder of its own: nothing is known of it.
  if (!readable) listing.identity = "?" + spelling;
  auto& slot = byIdentity_[listing.identity];
  if (!slot) {
    slot = std::make_unique<Folder>();
    slot->readable = readable;
    slot->identity = listing.identity;
    slot->spelling = spelling;
    slot->names = std::move(listing.files);
    for (const std::string& name : listing.folders) slot->folders.insert(NameKey(name, separator_));
    for (const std::string& name : slot->names) slot->index.Add(name);
  }
  bySpelling_.emplace(spelling, slot.get());
  return Find(directory);
}

bool RecordingFileSystem::FileExists(const std::string& path) {
  const SplitName split = Split(path, separator_);
  // A folder the preview has not touched is as the disk has it.
  Folder* folder = Find(split.directory);
  if (folder == nullptr || !folder->readable) return disk_.FileExists(path);
  return folder->index.HasName(split.name);
}

bool RecordingFileSystem::StemExists(const std::string& stem) {
  const SplitName split = Split(stem, separator_);
  Folder* folder = Open(split.directory);
  return folder->readable && folder->index.Contains(split.name);
}

MoveResult RecordingFileSystem::Move(const std::string& from, const std::string& to) {
  lastRefusal_.clear();
  const SplitName source = Split(from, separator_);
  const SplitName target = Split(to, separator_);
  Folder* fromFolder = Open(source.directory);
  Folder* toFolder = Open(target.directory);
  const auto refuse = [this](std::string why) {
    lastRefusal_ = std::move(why);
    return MoveResult::Failed;
  };
  if (!toFolder->readable)
    return refuse("the folder \"" + std::string(target.directory) + "\" cannot be opened");
  if (!fromFolder->readable)
    return refuse("the folder \"" + std::string(source.directory) + "\" cannot be opened");
  const std::string fromName(source.name);
  const std::string toName(target.name);
  if (!fromFolder->index.HasName(fromName)) return refuse("it is no longer there");
  if (toFolder->index.HasName(toName)) return refuse("\"" + toName + "\" already exists");
  if (toFolder->folders.count(NameKey(toName, separator_)) > 0)
    return refuse("a folder named \"" + toName + "\" is in the way");
  if (std::string why = reader_.WhyNameRefused(toName); !why.empty()) return refuse(std::move(why));
  const std::string pair = fromFolder->identity + '\n' + toFolder->identity;
  auto refusal = refusals_.find(pair);
  if (refusal == refusals_.end())
    refusal =
        refusals_.emplace(pair, reader_.WhyFoldersRefuse(fromFolder->spelling, toFolder->spelling))
            .first;
  if (!refusal->second.empty()) return refuse(refusal->second);

  fromFolder->index.Remove(fromName);
  toFolder->index.Add(toName);
  moves_.emplace_back(from, to);
  return MoveResult::Moved;
}

std::string RecordingFileSystem::StemOwner(const std::string& stem) {
  const SplitName split = Split(stem, separator_);
  Folder* folder = Open(split.directory);
  if (!folder->readable) return {};
  const std::string_view name = split.name;
  const auto& names = folder->names;
  if (folder->sorted.size() != names.size()) {
    folder->sorted.resize(names.size());
    for (std::uint32_t i = 0; i < names.size(); ++i) folder->sorted[i] = i;
    std::sort(folder->sorted.begin(), folder->sorted.end(), [&](std::uint32_t a, std::uint32_t b) {
      return LessIgnoreAsciiCase(names[a], names[b]);
    });
  }
  const auto present = [&](std::uint32_t i) { return folder->index.HasName(names[i]); };
  // Names that answer the stem sort together: the stem itself, then those
  // going on with "." (with a few going on with a smaller byte among them).
  const std::string dotted = std::string(name) + ".";
  for (const std::string_view start : {name, std::string_view(dotted)}) {
    auto at = std::lower_bound(
        folder->sorted.begin(), folder->sorted.end(), start,
        [&](std::uint32_t i, std::string_view key) { return LessIgnoreAsciiCase(names[i], key); });
    for (; at != folder->sorted.end() && StartsWithIgnoreAsciiCase(names[*at], name); ++at) {
      if (NameAnswersStem(names[*at], name) && present(*at))
        return std::string(split.directory) + names[*at];
    }
  }
  // Not among the names read: one the preview moved in.
  for (const auto& [from, to] : moves_) {
    const SplitName moved = Split(to, separator_);
    if (NameAnswersStem(moved.name, name) && Open(moved.directory) == folder &&
        folder->index.HasName(moved.name))
      return to;
  }
  return {};
}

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
      const SplitName from = Split(row.path, separator);
      const SplitName to = Split(row.newPath, separator);
      return from.directory == to.directory ? std::string(to.name) : row.newPath;
    }
    case PreviewColumn::Note: return row.note;
  }
  return {};
}

std::string PreviewSummary(const Preview& preview) {
  const Preview::Counts counts = preview.Tally();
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

// Stands between the batch and the recording file system, and answers its
// boxes, turning the questions the batch asks into rows: the batch itself
// is left exactly as it is, and only what it asks shows what it decided.
class PreviewRecorder final : public FileSystem, public Prompter {
 public:
  PreviewRecorder(RecordingFileSystem& fs, std::string prefix, const RenameOptions& options,
                  Preview& preview)
      : fs_(fs), prefix_(std::move(prefix)), options_(options), preview_(preview) {}

  bool FileExists(const std::string& path) override {
    Settle();
    entry_ = path;
    return fs_.FileExists(path);
  }

  bool StemExists(const std::string& stem) override {
    Settle();
    stem_ = stem;
    if (!fs_.StemExists(stem)) return false;
    // The batch's first test: the entry already is its own new name.
    if (EqualsIgnoreAsciiCase(stem + ExtensionOf(entry_), entry_)) {
      Add(PreviewRow::Kind::AlreadyNamed, Number(stem), entry_, {},
          "already named " + FileName(entry_));
    } else {
      // A later entry that carries the stem moves up, or else the number is
      // skipped; which one shows in what the batch does next.
      pendingStem_ = stem;
    }
    return true;
  }

  MoveResult Move(const std::string& from, const std::string& to) override {
    Settle();
    const MoveResult result = fs_.Move(from, to);
    if (result == MoveResult::Moved)
      Add(PreviewRow::Kind::Rename, Number(stem_), from, to, "renamed");
    if (result == MoveResult::Failed) refusal_ = fs_.LastRefusal();
    return result;
  }

  Button Ask(const MessageArgs& args) override {
    Settle();
    preview_.boxes.push_back(args);
    if (args.text == VanishedFileText(entry_)) {
      Add(PreviewRow::Kind::NotFound, {}, entry_, {}, "not found: you will be asked");
    } else if (args.type == MessageType::Warning) {
      // The warning names the new path after the entry: "... to \"<new>\"".
      const std::string lead = RenameFailedText(entry_, "");
      const std::string_view head = std::string_view(lead).substr(0, lead.size() - 1);
      const std::string_view text = args.text;
      if (text.size() > lead.size() && text.substr(0, head.size()) == head) {
        const std::string newPath(text.substr(head.size(), text.size() - lead.size()));
        const std::size_t tail = prefix_.size() + ExtensionOf(entry_).size();
        const std::string number =
            newPath.size() >= tail ? newPath.substr(prefix_.size(), newPath.size() - tail) : "";
        // Only a refused move has a reason; a number that cannot be part
        // of a name fails before any move.
        std::string why = std::exchange(refusal_, {});
        if (why.empty()) why = "the number \"" + number + "\" cannot be part of a file name";
        Add(PreviewRow::Kind::CannotRename, number, entry_, newPath, "cannot be renamed: " + why);
      }
    }
    return args.defaultButton;
  }

  void ListChanged(const FileList& list, const FileListChange& change) {
    if (change.kind != FileListChange::Kind::Moved || pendingStem_.empty()) return;
    const std::string& owner = list.At(change.index);
    const std::string number = Number(pendingStem_);
    pendingStem_.clear();
    Add(PreviewRow::Kind::PulledForward, number, owner, {},
        FileName(owner) + " moved up: it already carries number " + number);
  }

  // A taken stem that did not pull an entry forward was skipped.
  void Settle() {
    if (pendingStem_.empty()) return;
    const std::string stem = std::move(pendingStem_);
    pendingStem_.clear();
    const std::string owner = fs_.StemOwner(stem);
    const std::string number = Number(stem);
    Add(PreviewRow::Kind::Skipped, number, owner, {},
        "number " + number + " skipped: " + (owner.empty() ? "another file" : FileName(owner)) +
            " already carries it");
  }

 private:
  std::string ExtensionOf(const std::string& entry) const {
    std::string extension = Extension(entry, options_.separator);
    if (options_.lowercaseExtension)
      for (char& c : extension) c = AsciiLower(c);
    return extension;
  }
  std::string Number(const std::string& stem) const { return stem.substr(prefix_.size()); }
  std::string FileName(const std::string& path) const {
    return path.substr(path.rfind(options_.separator) + 1);
  }
  void Add(PreviewRow::Kind kind, std::string number, std::string path, std::string newPath,
           std::string note) {
    preview_.rows.push_back(
        {kind, std::move(number), std::move(path), std::move(newPath), std::move(note)});
  }

  RecordingFileSystem& fs_;
  const std::string prefix_;
  const RenameOptions options_;
  Preview& preview_;
  std::string entry_;
  std::string stem_;
  std::string pendingStem_;
  std::string refusal_;  // of the last move, until its warning is shown
};

}  // namespace

Preview PreviewRename(const std::vector<std::string>& entries, FileSystem& disk, DiskReader& reader,
                      std::string_view commonName, std::int32_t startNumber,
                      const RenameOptions& options) {
  Preview preview;
  if (entries.empty()) return preview;
  RecordingFileSystem recording(disk, reader, options.separator);
  std::string prefix = TargetDirectory(entries.front(), options.separator);
  prefix += commonName;
  PreviewRecorder recorder(recording, prefix, options, preview);
  FileList list;
  list.Assign(entries);
  list.SetObserver([&](const FileListChange& change) { recorder.ListChanged(list, change); });
  RenameAll(list, recorder, recorder, commonName, startNumber, options);
  recorder.Settle();
  list.SetObserver(nullptr);
  preview.finalList = list.Entries();
  return preview;
}

}  // namespace tavorin
