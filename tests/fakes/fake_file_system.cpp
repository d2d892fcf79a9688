/*
 * Keeps the disk as one map from full path to entry, where folders are entries of their own. A
 * counter raised by each file or folder made supplies the entry's number and birth time, Identify
 * turns these into a stamp, and Move carries them to the new key. What lies in a folder is found
 * by walking the whole map and comparing folder parts, so a folder must be added without a
 * trailing separator.
 */
#include "tests/fakes/fake_file_system.h"

#include "core/path.h"

namespace tavorin::testing {

namespace {

// The folder without its trailing separator, as the fake keys its folders.
std::string_view DirectoryOf(std::string_view path) {
  std::string_view directory = SplitPath(path, '/').directory;
  // "/pics/a.jpg" gives "/pics"; a bare name has no folder part, and remove_suffix on an empty
  // view would be undefined.
  if (!directory.empty()) directory.remove_suffix(1);
  return directory;
}

}  // namespace

void FakeFileSystem::AddFile(const std::string& path, std::string content) {
  // Adding a path again makes another file of it: with "/pics" as 1 and a.jpg as 2, a file put at
  // p1.jpg after the move is 3, and its stamp differs.
  ++made_;
  entries_[path] = Entry{false, std::move(content), made_, made_, 0};
}

void FakeFileSystem::AddDirectory(const std::string& path) {
  ++made_;
  entries_[path] = Entry{true, {}, made_, made_, 0};
}

FileStamp FakeFileSystem::Identify(const std::string& path) {
  const auto it = entries_.find(path);
  if (it == entries_.end() || it->second.directory) return {};
  const Entry& entry = it->second;
  FileStamp stamp;
  stamp.volume = 1;
  stamp.file = entry.number;
  if (birthTimes) {
    stamp.kind = FileStamp::Kind::Born;
    stamp.time = entry.born;
  } else {
    stamp.kind = FileStamp::Kind::Changed;
    stamp.time = entry.changes;
    stamp.size = entry.content.size();
  }
  return stamp;
}

void FakeFileSystem::ReuseNumber(const std::string& path, const std::string& of, bool sameBirth) {
  // Both paths must exist, or at() throws. The change count stays the entry's own.
  Entry& entry = entries_.at(path);
  const Entry& other = entries_.at(of);
  entry.number = other.number;
  if (sameBirth) entry.born = other.born;
}

void FakeFileSystem::Remove(const std::string& path) { entries_.erase(path); }

std::string FakeFileSystem::Content(const std::string& path) const {
  auto it = entries_.find(path);
  return it == entries_.end() ? std::string() : it->second.content;
}

std::vector<std::string> FakeFileSystem::FilesIn(const std::string& directory) const {
  std::vector<std::string> names;
  for (const auto& [path, entry] : entries_)
    if (!entry.directory && DirectoryOf(path) == directory)
      names.emplace_back(FileNameOf(path, '/'));
  return names;
}

bool FakeFileSystem::FileExists(const std::string& path) {
  auto it = entries_.find(path);
  return it != entries_.end() && !it->second.directory;
}

bool FakeFileSystem::StemExists(const std::string& stem) { return !StemOwner(stem).empty(); }

std::string FakeFileSystem::StemOwner(const std::string& stem) {
  const std::string_view directory = DirectoryOf(stem);
  const std::string_view name = FileNameOf(stem, '/');
  for (const auto& [path, entry] : entries_) {
    if (entry.directory || DirectoryOf(path) != directory) continue;
    if (NameAnswersStem(FileNameOf(path, '/'), name)) return path;
  }
  return {};
}

MoveResult FakeFileSystem::Move(const std::string& from, const std::string& to) {
  auto source = entries_.find(from);
  if (source == entries_.end() || entries_.count(to) != 0) return MoveResult::Failed;
  const std::string targetDirectory(DirectoryOf(to));
  // A target with no folder part needs no folder entry.
  if (!targetDirectory.empty()) {
    auto dir = entries_.find(targetDirectory);
    if (dir == entries_.end() || !dir->second.directory) return MoveResult::Failed;
  }
  // Inserting into a map leaves `source` valid, so the old entry can still be copied here and
  // erased afterwards.
  entries_[to] = source->second;
  ++entries_[to].changes;
  entries_.erase(from);
  ++moves;
  return MoveResult::Moved;
}

}  // namespace tavorin::testing
