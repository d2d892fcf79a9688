#pragma once

#include <string>

#include "core/undo_journal.h"
#include "platform/win32/win32_api.h"

namespace tavorin {

// %LOCALAPPDATA%\Kelvane\Tavorin; empty when LOCALAPPDATA is not set.
std::string DefaultJournalFolder();

// The undo journal as one file, undo.journal, in `folder`. Every record is
// written with WriteFile before its move, so a program that is killed loses
// none; Sync is FlushFileBuffers.
class Win32JournalStorage final : public JournalStorage {
 public:
  explicit Win32JournalStorage(std::string folder);
  ~Win32JournalStorage() override;
  Win32JournalStorage(const Win32JournalStorage&) = delete;
  Win32JournalStorage& operator=(const Win32JournalStorage&) = delete;

  bool Start() override;
  bool Append(std::string_view bytes) override;
  bool Sync() override;
  void Close() override;
  std::optional<std::string> Read() override;
  void Discard() override;
  FileStamp Stamp(const std::string& path) override;
  std::string Problem() const override { return problem_; }

 private:
  bool Failed(const std::string& what);

  std::string folder_;
  std::string path_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
  std::string problem_;
};

}  // namespace tavorin
