#include "platform/win32/journal_storage_win32.h"

#include <cstdlib>

namespace tavorin {

std::string DefaultJournalFolder() {
  const char* local = std::getenv("LOCALAPPDATA");
  if (local == nullptr || *local == '\0') return {};
  return std::string(local) + "\\Kelvane\\Tavorin";
}

Win32JournalStorage::Win32JournalStorage(std::string folder)
    : folder_(std::move(folder)), path_(folder_ + "\\undo.journal") {}

Win32JournalStorage::~Win32JournalStorage() { Close(); }

bool Win32JournalStorage::Failed(const std::string& what) {
  problem_ = what + " \"" + path_ + "\" (error " + std::to_string(GetLastError()) + ")";
  return false;
}

bool Win32JournalStorage::Start() {
  Close();
  problem_.clear();
  if (folder_.empty()) {
    problem_ = "no folder for the undo journal (LOCALAPPDATA is not set)";
    return false;
  }
  for (std::size_t at = 3; at <= folder_.size(); ++at) {
    if (at != folder_.size() && folder_[at] != '\\') continue;
    CreateDirectoryA(folder_.substr(0, at).c_str(), nullptr);
  }
  file_ = CreateFileA(path_.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file_ == INVALID_HANDLE_VALUE) return Failed("cannot write");
  return true;
}

bool Win32JournalStorage::Append(std::string_view bytes) {
  if (file_ == INVALID_HANDLE_VALUE) return false;
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(file_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written == 0)
      return Failed("cannot write");
    bytes.remove_prefix(written);
  }
  return true;
}

bool Win32JournalStorage::Sync() {
  if (file_ == INVALID_HANDLE_VALUE) return false;
  return FlushFileBuffers(file_) || Failed("cannot save");
}

void Win32JournalStorage::Close() {
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  file_ = INVALID_HANDLE_VALUE;
}

std::optional<std::string> Win32JournalStorage::Read() {
  HANDLE file = CreateFileA(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string bytes;
  char buffer[64 * 1024];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

void Win32JournalStorage::Discard() {
  Close();
  DeleteFileA(path_.c_str());
}

FileStamp Win32JournalStorage::Stamp(const std::string& path) {
  // A rename on one volume keeps a file's creation time; another file put
  // under the name since has its own.
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return {};
  const std::uint64_t created =
      (std::uint64_t{data.ftCreationTime.dwHighDateTime} << 32) | data.ftCreationTime.dwLowDateTime;
  return {created, 0, true};
}

}  // namespace tavorin
