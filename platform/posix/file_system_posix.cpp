#include "platform/posix/file_system_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "core/ascii.h"
#include "core/stem_index.h"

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

}  // namespace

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

StemIndex* PosixFileSystem::IndexFor(std::string_view spelling, bool build) {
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
  auto index = std::make_unique<StemIndex>();
  // A folder's size in bytes grows with its entries on every common file
  // system (tmpfs counts 20 a name, ext4 a little more), so it bounds how
  // many names are coming well enough to size the index once.
  index->Reserve(static_cast<std::size_t>(st.st_size) / 20);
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

  StemIndex* raw = index.get();
  byId_.emplace(id, std::move(index));
  bySpelling_.emplace(directory, raw);
  lastSpelling_ = directory;
  lastIndex_ = raw;
  return raw;
}

bool PosixFileSystem::StemExists(const std::string& stem) {
  const auto [directory, name] = SplitPath(stem);
  if (inBatch_) {
    const StemIndex* index = IndexFor(directory, true);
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
    if (StemIndex* index = IndexFor(fromDir, false)) index->Remove(fromName);
    if (StemIndex* index = IndexFor(toDir, false)) index->Add(toName);
  }
  return true;
}

}  // namespace tavorin
