#include "platform/win32/file_system_win32.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "core/ascii.h"
#include "core/path.h"
#include "core/stem_index.h"
#include "core/windows_names.h"
#include "platform/win32/win32_api.h"

namespace tavorin {

namespace {

// Characters the search treats as wildcards: "*" and "?", and the three the
// file system keeps for DOS compatibility. None can be part of a real name.
bool HasWildcard(const std::string& name) {
  return name.find_first_of("*?<>\"") != std::string::npos;
}

// A path's folder part keeps its trailing "\", "/" or ":", so that
// "<folder>*" is the folder's search pattern.
PathParts SplitFolder(std::string_view path) { return SplitPath(path, kWindowsFolderEnds); }

// Walks the search's answers for `pattern` and stops at the first one that is
// not a directory and that `accept` takes.
bool FindFile(const std::string& pattern, const std::function<bool(const char* name)>& accept) {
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
  DWORD length =
      ::GetFullPathNameA(relative.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length >= full.size()) {
    full.resize(length);
    length =
        ::GetFullPathNameA(relative.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  }
  if (length == 0 || length >= full.size()) return std::string();
  full.resize(length);
  // "C:" comes back as the drive's current folder without a trailing "\".
  if (full.back() != '\\') full += '\\';
  return AsciiLowerCopy(full);
}

std::string SystemText(DWORD error) {
  char* text = nullptr;
  const DWORD length = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message =
      length > 0 && text != nullptr ? std::string(text, length) : "error " + std::to_string(error);
  if (text != nullptr) ::LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.'))
    message.pop_back();
  return message;
}

// The folder's files by their long names, the only ones the probe counts,
// from one walk; null when the folder cannot be opened. A walk that breaks
// off with an error is no picture of the folder: it throws.
std::unique_ptr<StemIndex> ReadFolder(const std::string& folder) {
  WIN32_FIND_DATAA data;
  HANDLE search = ::FindFirstFileA((folder + "*").c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return nullptr;
  auto index = std::make_unique<StemIndex>();
  do {
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) index->Add(data.cFileName);
  } while (::FindNextFileA(search, &data));
  const DWORD error = ::GetLastError();
  ::FindClose(search);
  if (error != ERROR_NO_MORE_FILES) throw FolderReadError(folder, SystemText(error));
  return index;
}

unsigned long long SteadyMilliseconds() { return ::GetTickCount64(); }

// Network drives: the server tells of its own changes, but what other
// clients do may never be heard of.
bool NewsComplete(const std::string& folder) {
  char volume[MAX_PATH * 4] = {};
  if (!::GetVolumePathNameA(folder.c_str(), volume, sizeof volume)) return true;
  return ::GetDriveTypeA(volume) != DRIVE_REMOTE;
}

// Whether `name`, exactly as spelled, is a file of the folder now: the
// search finds a name under any case and through its short alias, so the
// name it returns must be this one.
bool HoldsExactly(const std::string& folder, const std::string& name) {
  if (name.empty() || HasWildcard(name)) return false;
  WIN32_FIND_DATAA data;
  HANDLE search = ::FindFirstFileA((folder + name).c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return false;
  ::FindClose(search);
  return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && name == data.cFileName;
}

std::string Narrow(const wchar_t* text, int length) {
  const int size = ::WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) ::WideCharToMultiByte(CP_ACP, 0, text, length, out.data(), size, nullptr, nullptr);
  return out;
}

constexpr DWORD kNewsBytes = 64 * 1024;

}  // namespace

struct Win32FileSystem::Folder {
  std::string path;  // full, with its trailing "\"
  std::unique_ptr<StemIndex> index;
  bool stale = false;  // news was lost: read the folder again
  bool newsComplete = true;
  unsigned long long readAt = 0;    // when the index was last read
  unsigned long long readCost = 0;  // and how long that took
  HANDLE handle = INVALID_HANDLE_VALUE;
  HANDLE event = nullptr;
  OVERLAPPED overlapped{};
  std::vector<DWORD> news = std::vector<DWORD>(kNewsBytes / sizeof(DWORD));
  bool listening = false;
  // What our own moves are about to be reported as, in order, so that it
  // need not be checked against the disk.
  std::deque<std::pair<DWORD, std::string>> expected;

  ~Folder() {
    if (handle != INVALID_HANDLE_VALUE) {
      ::CancelIo(handle);
      if (listening) {
        DWORD ignored = 0;
        ::GetOverlappedResult(handle, &overlapped, &ignored, TRUE);
      }
      ::CloseHandle(handle);
    }
    if (event != nullptr) ::CloseHandle(event);
  }

  bool Listen() {
    ::ResetEvent(event);
    overlapped = OVERLAPPED{};
    overlapped.hEvent = event;
    listening = ::ReadDirectoryChangesW(handle, news.data(), kNewsBytes, FALSE,
                                        FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME,
                                        nullptr, &overlapped, nullptr) != 0;
    return listening;
  }

  // Opens the folder for news before it is read, so nothing that changes
  // while it is read goes unheard.
  void StartListening() {
    handle = ::CreateFileA(
        path.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return;
    event = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (event == nullptr || !Listen()) {
      ::CloseHandle(handle);
      handle = INVALID_HANDLE_VALUE;
    }
  }

  void Check(const std::string& name) {
    if (index == nullptr) return;
    if (HoldsExactly(path, name)) {
      index->AddIfAbsent(name);
    } else {
      index->RemoveIfHeld(name);
    }
  }
};

std::string Win32FileName(const std::string& path) {
  return std::string(FileNameOf(path, kWindowsFolderEnds));
}

std::string WhyWin32RefusesName(const std::string& name) {
  const int units = name.empty() ? 0
                                 : ::MultiByteToWideChar(CP_ACP, 0, name.data(),
                                                         static_cast<int>(name.size()), nullptr, 0);
  return WhyWindowsRefusesName(name, units > 0 ? static_cast<std::size_t>(units) : name.size());
}

Win32FileSystem::Win32FileSystem() : clock_(SteadyMilliseconds) {}
Win32FileSystem::~Win32FileSystem() = default;

void Win32FileSystem::BeginBatch() {
  EndBatch();
  inBatch_ = true;
}

void Win32FileSystem::EndBatch() {
  inBatch_ = false;
  spellings_.Clear();
  byFullPath_.clear();
}

Win32FileSystem::Folder* Win32FileSystem::FolderFor(std::string_view spelling, bool build) {
  if (Folder* known = spellings_.Find(spelling)) return known;
  std::string fullPath = FoldedFullPath(std::string(spelling));
  if (fullPath.empty()) return nullptr;
  Folder* folder = nullptr;
  if (auto known = byFullPath_.find(fullPath); known != byFullPath_.end()) {
    folder = known->second.get();
  } else {
    if (!build) return nullptr;
    auto created = std::make_unique<Folder>();
    created->path = fullPath;
    created->newsComplete = NewsComplete(fullPath);
    if (newsWanted_) created->StartListening();
    created->index = Read(*created);
    if (created->index == nullptr) return nullptr;
    folder = created.get();
    byFullPath_.emplace(std::move(fullPath), std::move(created));
  }
  spellings_.Add(spelling, folder);
  return folder;
}

void Win32FileSystem::Pump(Folder& folder) {
  while (folder.listening && ::WaitForSingleObject(folder.event, 0) == WAIT_OBJECT_0) {
    DWORD bytes = 0;
    const bool got = ::GetOverlappedResult(folder.handle, &folder.overlapped, &bytes, FALSE) != 0;
    folder.listening = false;
    if (!got || bytes == 0) {
      // The news did not fit, or no more comes: read the folder again.
      folder.stale = true;
      folder.expected.clear();
    } else {
      const auto* base = reinterpret_cast<const BYTE*>(folder.news.data());
      for (DWORD at = 0;;) {
        const auto* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(base + at);
        const std::string name =
            Narrow(info->FileName, static_cast<int>(info->FileNameLength / sizeof(WCHAR)));
        if (!folder.expected.empty() && folder.expected.front().first == info->Action &&
            folder.expected.front().second == name) {
          folder.expected.pop_front();
        } else {
          folder.Check(name);
          // Out of step (it should not happen): checking everything against
          // the disk is slower but never wrong.
          if (folder.expected.size() > 4096) folder.expected.clear();
        }
        if (info->NextEntryOffset == 0) break;
        at += info->NextEntryOffset;
      }
    }
    if (!folder.Listen()) folder.stale = true;
  }
  // Without news that can be believed, the index is believed for a bounded
  // time; see the class.
  if (!folder.stale && folder.listening && folder.newsComplete) return;
  const unsigned long long bound = std::max(kStaleMilliseconds, kReadsPerBound * folder.readCost);
  if (!folder.stale && clock_() - folder.readAt <= bound) return;
  if (std::unique_ptr<StemIndex> read = Read(folder)) {
    folder.index = std::move(read);
    folder.stale = false;
    folder.expected.clear();
  }
}

std::unique_ptr<StemIndex> Win32FileSystem::Read(Folder& folder) {
  const unsigned long long start = clock_();
  std::unique_ptr<StemIndex> index = ReadFolder(folder.path);
  ++folderReads_;
  folder.readAt = start;
  folder.readCost = clock_() - start;
  return index;
}

bool Win32FileSystem::AwaitNewsForTesting(unsigned milliseconds) {
  std::vector<HANDLE> events;
  for (const auto& [path, folder] : byFullPath_)
    if (folder->listening) events.push_back(folder->event);
  if (events.empty()) return false;
  return ::WaitForMultipleObjects(static_cast<DWORD>(events.size()), events.data(), FALSE,
                                  milliseconds) < WAIT_OBJECT_0 + events.size();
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
    // does. A folder it cannot read, or of which no news comes, is
    // searched afresh.
    if (Folder* folder = FolderFor(SplitFolder(stem).directory, true)) {
      Pump(*folder);
      return folder->index->Contains(stemName);
    }
  }
  // The stem comes from the user's common name, so it may hold "*" or "?".
  // No file can be named so, and the search would take them as wildcards;
  // checking each answer against the literal stem also throws out what the
  // search matched through a short 8.3 alias or with non-ASCII case folding.
  return FindFile(stem + ".*",
                  [&stemName](const char* name) { return NameAnswersStem(name, stemName); });
}

MoveResult Win32FileSystem::Move(const std::string& from, const std::string& to) {
  // MoveFileA would give a name ending in a dot or a space without them,
  // and some volumes would take "a:b" as a stream of "a": the list would
  // show a name the file does not have. The preview refuses by the same rule.
  if (!WhyWin32RefusesName(std::string(FileNameOf(to, kWindowsSeparators))).empty())
    return MoveResult::Failed;
  const auto [fromSpelling, fromName] = SplitFolder(from);
  const auto [toSpelling, toName] = SplitFolder(to);
  Folder* fromFolder = inBatch_ ? FolderFor(fromSpelling, false) : nullptr;
  Folder* toFolder = inBatch_ ? FolderFor(toSpelling, false) : nullptr;
  // The old name as the folder holds it, which the entry may spell in
  // another case: that is the name the index and the news know.
  std::string heldName(fromName);
  if (fromFolder != nullptr && !fromFolder->index->HasName(heldName)) {
    WIN32_FIND_DATAA data;
    HANDLE search = ::FindFirstFileA(from.c_str(), &data);
    if (search != INVALID_HANDLE_VALUE) {
      heldName = data.cFileName;
      ::FindClose(search);
    }
  }
  // MoveFileA never replaces an existing target; that is the whole point.
  if (!::MoveFileA(from.c_str(), to.c_str())) {
    const DWORD error = ::GetLastError();
    // The index thought the name free: it is behind the folder.
    if (toFolder != nullptr && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS))
      toFolder->stale = true;
    return MoveResult::Failed;
  }
  if (fromFolder != nullptr) fromFolder->index->RemoveIfHeld(heldName);
  if (toFolder != nullptr) toFolder->index->AddIfAbsent(toName);
  if (fromFolder != nullptr && fromFolder == toFolder) {
    fromFolder->expected.emplace_back(FILE_ACTION_RENAMED_OLD_NAME, heldName);
    fromFolder->expected.emplace_back(FILE_ACTION_RENAMED_NEW_NAME, std::string(toName));
  } else {
    if (fromFolder != nullptr) fromFolder->expected.emplace_back(FILE_ACTION_REMOVED, heldName);
    if (toFolder != nullptr)
      toFolder->expected.emplace_back(FILE_ACTION_ADDED, std::string(toName));
  }
  return MoveResult::Moved;
}

FileStamp Win32FileSystem::Identify(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (HasWildcard(Win32FileName(path)) ||
      !::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return {};
  const auto join = [](DWORD high, DWORD low) { return (std::uint64_t{high} << 32) | low; };
  FileStamp stamp;
  stamp.kind = FileStamp::Kind::Changed;
  stamp.file = join(data.ftCreationTime.dwHighDateTime, data.ftCreationTime.dwLowDateTime);
  stamp.time = join(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime);
  stamp.size = join(data.nFileSizeHigh, data.nFileSizeLow);
  return stamp;
}

}  // namespace tavorin
