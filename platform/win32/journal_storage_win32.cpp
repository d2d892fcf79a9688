/*
 * Keeps the undo journal of a batch as one file per window in a folder, and hands a batch left
 * behind to a window opened later. TakeOverLeftBatch adopts the newest journal that still holds an
 * undoable move, or Start creates a fresh one; Append and Sync then fill it until Close ends the
 * writing. The open handle file_ is both the data channel and the lock against other windows, so
 * it outlives Close and goes only with Discard or the destructor. Operations that fail leave their
 * reason in problem_.
 */
#include "platform/win32/journal_storage_win32.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/path.h"
#include "tavorin_version.h"

namespace tavorin {

namespace {

// Start builds names from these and JournalTime takes them apart, as in
// "batch-01dc000000000000-42.journal": sixteen hex digits of time, a dash, the process id. Both
// must change together, or left journals are no longer found.
constexpr char kPrefix[] = "batch-";
constexpr char kSuffix[] = ".journal";

// Reading, writing and removing, shared with readers only: a second window
// asking for the same is refused while this one holds it.
constexpr DWORD kAccess = GENERIC_READ | GENERIC_WRITE | DELETE;
constexpr DWORD kShare = FILE_SHARE_READ;

// The time in a journal's name, which orders the batches; false for any
// other name.
bool JournalTime(const std::string& name, unsigned long long& time) {
  const std::string prefix = kPrefix;
  const std::string suffix = kSuffix;
  // The shortest name that passes has 6 + 16 + 2 + 8 = 32 characters, the 2 being the dash and at
  // least one character after it. Checking the size first keeps the later positions inside the
  // name.
  if (name.size() < prefix.size() + 16 + 2 + suffix.size() ||
      name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0 ||
      name[prefix.size() + 16] != '-')
    return false;
  time = 0;
  for (std::size_t i = prefix.size(); i < prefix.size() + 16; ++i) {
    const char c = name[i];
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return false;
    // Sixteen digits of four bits fill the 64 bits exactly, so nothing overflows; "1f" at the end
    // adds 1 * 16 + 15 = 31.
    time = time << 4 | static_cast<unsigned long long>(digit);
  }
  return true;
}

unsigned long long Now() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

bool IsLink(DWORD attributes) {
  // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing folder would
  // count as a link.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Marks an open file for removal: it goes when its last handle closes.
bool RemoveOpen(HANDLE file) {
  FILE_DISPOSITION_INFO remove{};
  remove.DeleteFile = TRUE;
  return SetFileInformationByHandle(file, FileDispositionInfo, &remove, sizeof remove) != 0;
}

// When either query fails the answer is false, and the folder is treated as writable.
bool OnReadOnlyVolume(const std::string& folder) {
  char volume[MAX_PATH + 1] = {};
  DWORD flags = 0;
  return GetVolumePathNameA(folder.c_str(), volume, sizeof volume) &&
         GetVolumeInformationA(volume, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) &&
         (flags & FILE_READ_ONLY_VOLUME) != 0;
}

}  // namespace

std::string DefaultJournalFolder() {
  const char* local = std::getenv("LOCALAPPDATA");
  if (local == nullptr || *local == '\0') return {};
  return std::string(local) + "\\" TAVORIN_VENDOR "\\Tavorin";
}

Win32JournalStorage::Win32JournalStorage(std::string folder) : folder_(std::move(folder)) {}

Win32JournalStorage::~Win32JournalStorage() {
  Close();
  // The journal stays for a window opened later.
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  for (HANDLE held : held_) CloseHandle(held);
}

std::string Win32JournalStorage::Path() const {
  return name_.empty() ? std::string() : folder_ + "\\" + name_;
}

// Reads GetLastError, so call it right after the call that failed. Always returns false, so that a
// caller can return its result directly.
bool Win32JournalStorage::Failed(const std::string& what, const std::string& path) {
  problem_ = what + " \"" + path + "\" (error " + std::to_string(GetLastError()) + ")";
  return false;
}

// Checks the journal folder and the one directly above it. A folder that does not exist yet
// passes, which lets this run before the first batch.
bool Win32JournalStorage::FoldersOwn() {
  std::string_view parent = SplitPath(folder_, '\\').directory;
  if (!parent.empty()) parent.remove_suffix(1);
  for (const std::string& folder : {std::string(parent), folder_}) {
    if (folder.empty()) continue;
    if (IsLink(GetFileAttributesA(folder.c_str()))) {
      problem_ = "\"" + folder + "\" is not a folder of its own (it is a link)";
      return false;
    }
  }
  return true;
}

// True means no obstacle, not that a batch was found: file_ tells whether one was taken over.
bool Win32JournalStorage::TakeOverLeftBatch() {
  if (file_ != INVALID_HANDLE_VALUE) return true;
  problem_.clear();
  if (folder_.empty()) return true;
  if (!FoldersOwn()) return false;
  const DWORD attributes = GetFileAttributesA(folder_.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;  // no batch was ever left
  // Where no journal can be removed, which one is the last batch cannot be
  // told.
  if (OnReadOnlyVolume(folder_)) return true;

  struct Candidate {
    unsigned long long time;
    std::string name;
  };
  std::vector<Candidate> candidates;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder_ + "\\" + kPrefix + "*" + kSuffix).c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      unsigned long long time = 0;
      // The search pattern fixes only the two ends of the name; the middle is checked here.
      if (!JournalTime(found.cFileName, time)) continue;
      if (found.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) {
        FindClose(search);
        problem_ =
            "the undo journal \"" + folder_ + "\\" + found.cFileName + "\" is not a regular file";
        return false;
      }
      candidates.push_back({time, found.cFileName});
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  // Newest first, so the first journal kept below is the last batch. Equal times fall back to the
  // name, which makes the order definite.
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    return a.time != b.time ? a.time > b.time : a.name > b.name;
  });
  for (const Candidate& candidate : candidates) {
    const std::string path = folder_ + "\\" + candidate.name;
    // A running window holds its own: the open is refused.
    HANDLE file = CreateFileA(path.c_str(), kAccess, kShare, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) continue;
    // Asked again through the handle, since the name may have changed hands after the search.
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself instead of its target, so a link shows up
    // here.
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))) {
      CloseHandle(file);
      // Lets go of a newer journal already taken over; closing without RemoveOpen leaves it on
      // disk.
      if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
      file_ = INVALID_HANDLE_VALUE;
      name_.clear();
      problem_ = "the undo journal \"" + path + "\" is not a regular file";
      return false;
    }
    if (file_ != INVALID_HANDLE_VALUE) {
      // Older than the batch taken over, which outdates it.
      RemoveOpen(file);
      CloseHandle(file);
      continue;
    }
    // Set before the question below, because HoldsUndoableMove is given this object and Read works
    // on file_. If the answer is no, both are reset and the next older journal gets its turn.
    file_ = file;
    name_ = candidate.name;
    if (!HoldsUndoableMove(*this)) {
      // Nothing in it can be undone: nobody will want it.
      RemoveOpen(file_);
      CloseHandle(file_);
      file_ = INVALID_HANDLE_VALUE;
      name_.clear();
    }
  }
  return true;
}

bool Win32JournalStorage::Start() {
  Close();
  if (file_ != INVALID_HANDLE_VALUE) Discard();
  problem_.clear();
  if (folder_.empty()) {
    problem_ = "no folder for the undo journal (LOCALAPPDATA is not set)";
    return false;
  }
  // Creates each level in turn, starting after the drive's "C:\". For "C:\Users\x" it stops at 8
  // for "C:\Users" and at 10 for the whole path. Results are ignored: an existing folder is no
  // error, and a missing one makes CreateFileA fail below.
  for (std::size_t at = 3; at <= folder_.size(); ++at) {
    if (at != folder_.size() && folder_[at] != '\\') continue;
    CreateDirectoryA(folder_.substr(0, at).c_str(), nullptr);
  }
  if (!FoldersOwn()) return false;
  unsigned long long time = Now();
  const std::string process = std::to_string(GetCurrentProcessId());
  // CREATE_NEW refuses an existing file, so no other journal is overwritten. A taken name moves
  // the time on by one and tries again, sixteen times at most; any other error ends it at once.
  for (int attempt = 0; attempt < 16; ++attempt, ++time) {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", time);
    const std::string name = std::string(kPrefix) + hex + "-" + process + kSuffix;
    const std::string path = folder_ + "\\" + name;
    file_ = CreateFileA(path.c_str(), kAccess, kShare, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                        nullptr);
    if (file_ != INVALID_HANDLE_VALUE) {
      name_ = name;
      writing_ = true;
      return true;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) return Failed("cannot write", path);
  }
  return Failed("cannot write in", folder_);
}

bool Win32JournalStorage::Append(std::string_view bytes) {
  if (!writing_) return false;
  // WriteFile may take only part of the bytes, so the rest is offered again. A write of zero bytes
  // counts as failure, or this loop would never end.
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(file_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written == 0)
      return Failed("cannot write", Path());
    bytes.remove_prefix(written);
  }
  return true;
}

bool Win32JournalStorage::Sync() {
  if (!writing_) return false;
  return FlushFileBuffers(file_) || Failed("cannot save", Path());
}

// Only stops Append and Sync. The handle stays open, so the journal can still be read and other
// windows are still kept out.
void Win32JournalStorage::Close() { writing_ = false; }

// False means only that no journal is held. Pieces are cut at up to 64 KB wherever that falls, so
// `piece` must cope with a record split across two calls; returning false from it ends the reading
// early.
bool Win32JournalStorage::Read(const std::function<bool(std::string_view)>& piece) {
  if (file_ == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(file_, start, nullptr, FILE_BEGIN)) return true;
  std::vector<char> buffer(64 * 1024);
  DWORD got = 0;
  while (ReadFile(file_, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) &&
         got > 0)
    if (!piece(std::string_view(buffer.data(), got))) break;
  return true;
}

// Also true when the file could only be emptied; problem_ then still tells why the removal failed.
// Either way file_ is free afterwards for Start.
bool Win32JournalStorage::Discard() {
  Close();
  if (file_ == INVALID_HANDLE_VALUE) return true;
  bool gone = RemoveOpen(file_);
  if (!gone) {
    Failed("cannot remove", Path());
    // Emptied, it holds no batch a window could take over later. Failing
    // that, it stays held while this window runs.
    LARGE_INTEGER start{};
    gone = SetFilePointerEx(file_, start, nullptr, FILE_BEGIN) && SetEndOfFile(file_);
  }
  if (gone) {
    CloseHandle(file_);
  } else {
    // Kept open until the destructor, so that another window's attempt to take it over is refused.
    held_.push_back(file_);
  }
  file_ = INVALID_HANDLE_VALUE;
  name_.clear();
  return gone;
}

}  // namespace tavorin
