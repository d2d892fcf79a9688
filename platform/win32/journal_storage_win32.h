#pragma once

#include <string>
#include <vector>

#include "core/undo_journal.h"
#include "platform/win32/win32_api.h"

namespace tavorin {

// %LOCALAPPDATA%\Kelvane\Tavorin; empty when LOCALAPPDATA is not set.
std::string DefaultJournalFolder();

// The undo journals of one user, each window's batch in a file of its own,
// batch-<time>-<process>.journal in `folder`. The window that writes a
// journal keeps it open, sharing neither writing nor deletion, for as long
// as it runs: no other window can write, remove or take it over meanwhile,
// and the system lets go of it however the program ends. Every record is
// written with WriteFile before its move, so a program that is killed loses
// none; Sync is FlushFileBuffers. A folder or a journal that is a link (a
// reparse point) or not a plain file is never followed or read.
class Win32JournalStorage final : public JournalStorage {
 public:
  explicit Win32JournalStorage(std::string folder);
  ~Win32JournalStorage() override;
  Win32JournalStorage(const Win32JournalStorage&) = delete;
  Win32JournalStorage& operator=(const Win32JournalStorage&) = delete;

  bool TakeOverLeftBatch() override;
  bool Start() override;
  bool Append(std::string_view bytes) override;
  bool Sync() override;
  void Close() override;
  bool Read(const std::function<bool(std::string_view)>& piece) override;
  bool Discard() override;
  std::string Problem() const override { return problem_; }

  // This window's journal, or empty when it owns none.
  std::string Path() const;

 private:
  bool Failed(const std::string& what, const std::string& path);
  // The journal folder and its parent are folders of their own; false with
  // the problem set when one is a link.
  bool FoldersOwn();

  std::string folder_;
  std::string problem_;
  HANDLE file_ = INVALID_HANDLE_VALUE;  // held from the journal's start to its discard
  std::string name_;
  bool writing_ = false;
  // Journals this window gave up but could not remove or empty: held, so
  // that no other window takes them over while this one runs.
  std::vector<HANDLE> held_;
};

}  // namespace tavorin
