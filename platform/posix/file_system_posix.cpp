#include "platform/posix/file_system_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <unordered_map>

#include "core/ascii.h"

namespace tavorin {

namespace {

// Splits "dir/name" into "dir" (or "." for a bare name) and "name".
std::pair<std::string, std::string> SplitPath(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  if (slash == 0) return {"/", path.substr(1)};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

// Each key under which a name answers a "stem.*" probe: the whole name, and
// every part of it before a dot ("a.b.jpg" answers "a.b" and "a" as well).
template <typename Fn>
void ForEachKey(std::string_view name, Fn&& fn) {
  const std::string lower = AsciiLowerCopy(name);
  fn(lower);
  for (std::size_t i = 0; i < lower.size(); ++i)
    if (lower[i] == '.') fn(lower.substr(0, i));
}

}  // namespace

class PosixFileSystem::DirectoryIndex {
 public:
  void Add(std::string_view name) {
    ForEachKey(name, [this](const std::string& key) { ++counts_[key]; });
  }
  void Remove(std::string_view name) {
    ForEachKey(name, [this](const std::string& key) {
      auto it = counts_.find(key);
      if (it != counts_.end() && --it->second == 0) counts_.erase(it);
    });
  }
  bool Contains(const std::string& lowerKey) const {
    return counts_.count(lowerKey) != 0;
  }
  void Reserve(std::size_t n) { counts_.reserve(n); }

 private:
  std::unordered_map<std::string, std::uint32_t> counts_;
};

PosixFileSystem::PosixFileSystem() = default;
PosixFileSystem::~PosixFileSystem() = default;

void PosixFileSystem::BeginBatch() {
  EndBatch();
  inBatch_ = true;
}

void PosixFileSystem::EndBatch() {
  inBatch_ = false;
  bySpelling_.clear();
  byId_.clear();
}

bool PosixFileSystem::FileExists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

PosixFileSystem::DirectoryIndex* PosixFileSystem::IndexFor(
    const std::string& directory, bool build) {
  if (auto it = bySpelling_.find(directory); it != bySpelling_.end())
    return it->second;

  struct stat st {};
  if (::stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return nullptr;
  const DirectoryId id{static_cast<std::uint64_t>(st.st_dev),
                       static_cast<std::uint64_t>(st.st_ino)};
  if (auto it = byId_.find(id); it != byId_.end()) {
    bySpelling_.emplace(directory, it->second.get());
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
  return raw;
}

bool PosixFileSystem::StemExists(const std::string& stem) {
  const auto [directory, name] = SplitPath(stem);
  const std::string key = AsciiLowerCopy(name);
  if (inBatch_) {
    const DirectoryIndex* index = IndexFor(directory, true);
    return index != nullptr && index->Contains(key);
  }
  // Outside a batch there is nothing to keep in step with: read afresh.
  DIR* dir = ::opendir(directory.c_str());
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
