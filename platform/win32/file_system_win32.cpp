#include "platform/win32/file_system_win32.h"

#include <functional>
#include <utility>

#include "core/ascii.h"
#include "core/stem_index.h"
#include "platform/win32/win32_api.h"

namespace tavorin {

namespace {

// Characters the search treats as wildcards: "*" and "?", and the three the
// file system keeps for DOS compatibility. None can be part of a real name.
bool HasWildcard(const std::string& name) {
  return name.find_first_of("*?<>\"") != std::string::npos;
}

// Splits a path into its folder part, with the trailing "\", "/" or ":"
// kept so that "<folder>*" is the folder's search pattern ("C:\x\*", "C:*",
// "*"), and its file name.
std::pair<std::string_view, std::string_view> SplitPath(std::string_view path) {
  const std::size_t cut = path.find_last_of("\\/:");
  if (cut == std::string_view::npos) return {std::string_view(), path};
  return {path.substr(0, cut + 1), path.substr(cut + 1)};
}

// Walks the search's answers for `pattern` and stops at the first one that is
// not a directory and that `accept` takes.
bool FindFile(const std::string& pattern,
              const std::function<bool(const char* name)>& accept) {
  WIN32_FIND_DATAA data;
  HANDLE search = ::FindFirstFileA(pattern.c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool found = false;
  do {
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && accept(data.cFileName)) {
      found = true;
      break;
    }
  } while (::FindNextFileA(search, &data));
  ::FindClose(search);
  return found;
}

// One name per folder whatever way the batch spells it: relative or not,
// "/" or "\", "." and "..", letters in either case. Empty when Windows
// cannot make a full path of it.
std::string FoldedFullPath(const std::string& folder) {
  const std::string relative = folder.empty() ? std::string(".\\") : folder;
  std::string full(MAX_PATH, '\0');
  DWORD length = ::GetFullPathNameA(relative.c_str(), static_cast<DWORD>(full.size()),
                                    full.data(), nullptr);
  if (length >= full.size()) {
    full.resize(length);
    length = ::GetFullPathNameA(relative.c_str(), static_cast<DWORD>(full.size()),
                                full.data(), nullptr);
  }
  if (length == 0 || length >= full.size()) return std::string();
  full.resize(length);
  // "C:" comes back as the drive's current folder without a trailing "\".
  if (full.back() != '\\') full += '\\';
  return AsciiLowerCopy(full);
}

// The folder's files by their long names, the only ones the probe counts,
// from one walk; null when the folder cannot be read.
std::unique_ptr<StemIndex> ReadFolder(const std::string& folder) {
  WIN32_FIND_DATAA data;
  HANDLE search = ::FindFirstFileA((folder + "*").c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return nullptr;
  auto index = std::make_unique<StemIndex>();
  do {
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) index->Add(data.cFileName);
  } while (::FindNextFileA(search, &data));
  ::FindClose(search);
  return index;
}

}  // namespace

std::string Win32FileName(const std::string& path) {
  const std::size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool NameMatchesStem(const std::string& name, const std::string& stemName) {
  if (!StartsWithIgnoreAsciiCase(name, stemName)) return false;
  return name.size() == stemName.size() || name[stemName.size()] == '.';
}

Win32FileSystem::Win32FileSystem() = default;
Win32FileSystem::~Win32FileSystem() = default;

void Win32FileSystem::BeginBatch() {
  EndBatch();
  inBatch_ = true;
}

void Win32FileSystem::EndBatch() {
  inBatch_ = false;
  lastIndex_ = nullptr;
  lastSpelling_.clear();
  bySpelling_.clear();
  byFullPath_.clear();
}

StemIndex* Win32FileSystem::IndexFor(std::string_view folder, bool build) {
  // A batch mostly works in one folder: remember the last one asked for
  // without building a string per call.
  if (lastIndex_ != nullptr && folder == lastSpelling_) return lastIndex_;
  const std::string spelling(folder);
  StemIndex* index = nullptr;
  if (auto it = bySpelling_.find(spelling); it != bySpelling_.end()) {
    index = it->second;
  } else {
    std::string fullPath = FoldedFullPath(spelling);
    if (fullPath.empty()) return nullptr;
    if (auto known = byFullPath_.find(fullPath); known != byFullPath_.end()) {
      index = known->second.get();
    } else {
      if (!build) return nullptr;
      std::unique_ptr<StemIndex> read = ReadFolder(spelling);
      if (read == nullptr) return nullptr;
      index = read.get();
      byFullPath_.emplace(std::move(fullPath), std::move(read));
    }
    bySpelling_.emplace(spelling, index);
  }
  lastSpelling_ = spelling;
  lastIndex_ = index;
  return index;
}

bool Win32FileSystem::FileExists(const std::string& path) {
  // A wildcard would make the search answer for some other file.
  if (HasWildcard(Win32FileName(path))) return false;
  return FindFile(path, [](const char*) { return true; });
}

bool Win32FileSystem::StemExists(const std::string& stem) {
  const std::string stemName = Win32FileName(stem);
  if (stemName.empty()) return false;
  if (inBatch_) {
    // The index holds no name with "*" or "?", as no file has one, and no
    // short alias, so it answers for the literal stem as the check below
    // does. A folder it cannot read is searched afresh.
    if (const StemIndex* index = IndexFor(SplitPath(stem).first, true))
      return index->Contains(stemName);
  }
  // The stem comes from the user's common name, so it may hold "*" or "?".
  // No file can be named so, and the search would take them as wildcards;
  // checking each answer against the literal stem also throws out what the
  // search matched through a short 8.3 alias or with non-ASCII case folding.
  return FindFile(stem + ".*", [&stemName](const char* name) {
    return NameMatchesStem(name, stemName);
  });
}

MoveResult Win32FileSystem::Move(const std::string& from, const std::string& to) {
  // MoveFileA never replaces an existing target; that is the whole point.
  if (!::MoveFileA(from.c_str(), to.c_str())) return MoveResult::Failed;
  if (inBatch_) {
    const auto [fromFolder, fromName] = SplitPath(from);
    const auto [toFolder, toName] = SplitPath(to);
    if (StemIndex* index = IndexFor(fromFolder, false)) index->Remove(fromName);
    if (StemIndex* index = IndexFor(toFolder, false)) index->Add(toName);
  }
  return MoveResult::Moved;
}

}  // namespace tavorin
