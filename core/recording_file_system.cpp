#include "core/recording_file_system.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <utility>

#include "core/ascii.h"
#include "core/path.h"
#include "core/stem_index.h"

namespace tavorin {

namespace {

// Windows takes "/" for a separator as well, and so does the batch's file
// system there.
PathParts SplitAsDisk(std::string_view path, char separator) {
  return separator == '\\' ? SplitPath(path, kWindowsSeparators) : SplitPath(path, separator);
}

// Windows compares names without regard to case, and so does the batch's
// file system there.
std::string NameKey(std::string_view name, char separator) {
  return separator == '\\' ? AsciiLowerCopy(name) : std::string(name);
}

}  // namespace

struct RecordingFileSystem::Folder {
  bool readable = false;
  std::string identity;
  std::string spelling;                     // the first one asked for, for messages
  std::unordered_set<std::string> folders;  // never moved by a batch
  StemIndex index;                          // as the folder would be now
  // The names themselves are needed only to say which file took a skipped
  // number, so they are read again when that first happens rather than
  // kept for every preview: `names` as read then, `sorted` in folded order.
  bool namesRead = false;
  std::vector<std::string> names;
  std::vector<std::uint32_t> sorted;
  // Names the recorded moves brought in, each ended by a NUL, which no
  // file name holds: one buffer rather than a string per move.
  std::string movedIn;
};

RecordingFileSystem::RecordingFileSystem(FileSystem& disk, DiskReader& reader, char separator)
    : disk_(disk), reader_(reader), separator_(separator) {}

RecordingFileSystem::~RecordingFileSystem() = default;

RecordingFileSystem::Folder* RecordingFileSystem::Open(std::string_view directory) {
  if (Folder* folder = spellings_.Find(directory)) return folder;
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
    for (const std::string& name : listing.folders) slot->folders.insert(NameKey(name, separator_));
    for (const std::string& name : listing.files) slot->index.Add(name);
  }
  spellings_.Add(spelling, slot.get());
  return slot.get();
}

bool RecordingFileSystem::FileExists(const std::string& path) {
  const PathParts split = SplitAsDisk(path, separator_);
  // A folder the preview has not touched is as the disk has it.
  Folder* folder = spellings_.Find(split.directory);
  if (folder == nullptr || !folder->readable) return disk_.FileExists(path);
  return folder->index.HasName(split.name);
}

bool RecordingFileSystem::StemExists(const std::string& stem) {
  const PathParts split = SplitAsDisk(stem, separator_);
  Folder* folder = Open(split.directory);
  return folder->readable && folder->index.Contains(split.name);
}

MoveResult RecordingFileSystem::Move(const std::string& from, const std::string& to) {
  lastRefusal_.clear();
  const PathParts source = SplitAsDisk(from, separator_);
  const PathParts target = SplitAsDisk(to, separator_);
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
  toFolder->movedIn += toName;
  toFolder->movedIn += '\0';
  return MoveResult::Moved;
}

std::string RecordingFileSystem::StemOwner(const std::string& stem) {
  const PathParts split = SplitAsDisk(stem, separator_);
  Folder* folder = Open(split.directory);
  if (!folder->readable) return {};
  const std::string_view name = split.name;
  const auto& names = folder->names;
  if (!folder->namesRead) {
    folder->namesRead = true;
    DiskReader::Listing listing;
    if (reader_.ReadFolder(folder->spelling, listing)) folder->names = std::move(listing.files);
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
  for (std::string_view rest = folder->movedIn; !rest.empty();) {
    const std::string_view moved = rest.substr(0, rest.find('\0'));
    rest.remove_prefix(moved.size() + 1);
    if (NameAnswersStem(moved, name) && folder->index.HasName(moved))
      return std::string(split.directory).append(moved);
  }
  return {};
}

}  // namespace tavorin
