#include "platform/posix/file_system_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/ascii.h"

namespace tavorin {

namespace {

// Splits "dir/name" into "dir" (or "." for a bare name) and "name"; the
// views point into `path`.
std::pair<std::string_view, std::string_view> SplitPath(std::string_view path) {
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return {".", path};
  if (slash == 0) return {"/", path.substr(1)};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

// A name's key: two independent 64-bit hashes of its folded bytes. 128 bits
// make a chance collision (about 1 in 10^28 for a large folder) far rarer
// than a disk error, and let the index hold no strings at all: a folder of
// 100,000 photos is indexed in a few megabytes without an allocation per
// name.
struct Key {
  std::uint64_t a = 0;
  std::uint64_t b = 0;
  bool operator==(const Key&) const = default;
};

class KeyHasher {
 public:
  void Feed(unsigned char c) {
    a_ = (a_ ^ c) * 0x100000001b3ull;                  // FNV-1a
    b_ = (b_ + c + 1) * 0x9e3779b97f4a7c15ull;         // multiplicative
    b_ ^= b_ >> 29;
    ++length_;
  }
  Key Current() const { return {Mix(a_ ^ length_), Mix(b_ + length_)}; }

 private:
  static std::uint64_t Mix(std::uint64_t x) {  // splitmix64 finaliser
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    return x ^ (x >> 31);
  }
  std::uint64_t a_ = 0xcbf29ce484222325ull;
  std::uint64_t b_ = 0x2545f4914f6cdd1dull;
  std::uint64_t length_ = 0;
};

Key KeyOf(std::string_view name) {
  KeyHasher hasher;
  for (char c : name) hasher.Feed(static_cast<unsigned char>(AsciiLower(c)));
  return hasher.Current();
}

// Each key under which a name answers a "stem.*" probe: the whole name, and
// every part of it before a dot ("a.b.jpg" answers "a.b" and "a" as well).
template <typename Fn>
void ForEachKey(std::string_view name, Fn&& fn) {
  KeyHasher hasher;
  for (char c : name) {
    if (c == '.') fn(hasher.Current());
    hasher.Feed(static_cast<unsigned char>(AsciiLower(c)));
  }
  fn(hasher.Current());
}

}  // namespace

// Counts per key in one open-addressed table. A removed key leaves its slot
// with a zero count, so probe chains stay intact; growing drops such slots.
class PosixFileSystem::DirectoryIndex {
 public:
  DirectoryIndex() : slots_(1024) {}

  void Add(std::string_view name) {
    ForEachKey(name, [this](const Key& key) { Bump(key, +1); });
  }
  void Remove(std::string_view name) {
    ForEachKey(name, [this](const Key& key) { Bump(key, -1); });
  }
  bool Contains(std::string_view name) const {
    const Slot& slot = slots_[Find(KeyOf(name))];
    return slot.used && slot.count > 0;
  }

 private:
  struct Slot {
    Key key;
    std::uint32_t count = 0;
    bool used = false;
  };

  std::size_t Find(const Key& key) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = static_cast<std::size_t>(key.a) & mask;
    while (slots_[i].used && !(slots_[i].key == key)) i = (i + 1) & mask;
    return i;
  }

  void Bump(const Key& key, int delta) {
    Slot* slot = &slots_[Find(key)];
    if (!slot->used) {
      if (delta < 0) return;
      if ((used_ + 1) * 10 > slots_.size() * 7) {
        Grow();
        slot = &slots_[Find(key)];
      }
      slot->used = true;
      slot->key = key;
      ++used_;
    }
    if (delta > 0) {
      ++slot->count;
    } else if (slot->count > 0) {
      --slot->count;
    }
  }

  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    std::size_t live = 0;
    for (const Slot& s : old) live += s.used && s.count > 0;
    std::size_t capacity = 1024;
    while (capacity * 7 < (live + 1) * 20) capacity *= 2;  // at most 35% full
    slots_.assign(capacity, Slot{});
    used_ = 0;
    for (const Slot& s : old) {
      if (!s.used || s.count == 0) continue;
      Slot& target = slots_[Find(s.key)];
      target = s;
      ++used_;
    }
  }

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

PosixFileSystem::PosixFileSystem() = default;
PosixFileSystem::~PosixFileSystem() = default;

void PosixFileSystem::BeginBatch() {
  EndBatch();
  inBatch_ = true;
}

void PosixFileSystem::EndBatch() {
  inBatch_ = false;
  lastIndex_ = nullptr;
  lastSpelling_.clear();
  bySpelling_.clear();
  byId_.clear();
}

bool PosixFileSystem::FileExists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

PosixFileSystem::DirectoryIndex* PosixFileSystem::IndexFor(
    std::string_view spelling, bool build) {
  // A batch mostly works in one folder: remember the last one asked for
  // without building a string per call.
  if (lastIndex_ != nullptr && spelling == lastSpelling_) return lastIndex_;
  const std::string directory(spelling);
  if (auto it = bySpelling_.find(directory); it != bySpelling_.end()) {
    lastSpelling_ = directory;
    lastIndex_ = it->second;
    return it->second;
  }

  struct stat st {};
  if (::stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return nullptr;
  const DirectoryId id{static_cast<std::uint64_t>(st.st_dev),
                       static_cast<std::uint64_t>(st.st_ino)};
  if (auto it = byId_.find(id); it != byId_.end()) {
    bySpelling_.emplace(directory, it->second.get());
    lastSpelling_ = directory;
    lastIndex_ = it->second.get();
    return it->second.get();
  }
  if (!build) return nullptr;

  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return nullptr;
  auto index = std::make_unique<DirectoryIndex>();
  const int fd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    bool isDirectory = entry->d_type == DT_DIR;
    if (entry->d_type == DT_UNKNOWN) {
      struct stat est {};
      isDirectory = ::fstatat(fd, entry->d_name, &est, AT_SYMLINK_NOFOLLOW) ==
                        0 &&
                    S_ISDIR(est.st_mode);
    }
    if (!isDirectory) index->Add(entry->d_name);
  }
  ::closedir(dir);

  DirectoryIndex* raw = index.get();
  byId_.emplace(id, std::move(index));
  bySpelling_.emplace(directory, raw);
  lastSpelling_ = directory;
  lastIndex_ = raw;
  return raw;
}

bool PosixFileSystem::StemExists(const std::string& stem) {
  const auto [directory, name] = SplitPath(stem);
  if (inBatch_) {
    const DirectoryIndex* index = IndexFor(directory, true);
    return index != nullptr && index->Contains(name);
  }
  // Outside a batch there is nothing to keep in step with: read afresh.
  DIR* dir = ::opendir(std::string(directory).c_str());
  if (dir == nullptr) return false;
  bool found = false;
  const int fd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view entryName = entry->d_name;
    if (!(EqualsIgnoreAsciiCase(entryName, name) ||
          (entryName.size() > name.size() && entryName[name.size()] == '.' &&
           StartsWithIgnoreAsciiCase(entryName, name))))
      continue;
    struct stat est {};
    if (::fstatat(fd, entry->d_name, &est, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISDIR(est.st_mode)) {
      found = true;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

bool PosixFileSystem::MoveNoReplace(const std::string& from,
                                    const std::string& to) {
  if (!noReplaceUnsupported_) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(),
                    RENAME_NOREPLACE) == 0)
      return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
  }
  // link() refuses an existing target just as RENAME_NOREPLACE does; the
  // overwriting rename(2) is never an option.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  if (::unlink(from.c_str()) != 0) {
    ::unlink(to.c_str());  // leave the file under its old name only
    return false;
  }
  return true;
}

bool PosixFileSystem::Move(const std::string& from, const std::string& to) {
  if (!MoveNoReplace(from, to)) return false;
  if (inBatch_) {
    const auto [fromDir, fromName] = SplitPath(from);
    const auto [toDir, toName] = SplitPath(to);
    if (DirectoryIndex* index = IndexFor(fromDir, false)) index->Remove(fromName);
    if (DirectoryIndex* index = IndexFor(toDir, false)) index->Add(toName);
  }
  return true;
}

}  // namespace tavorin
