#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/undo_journal.h"

namespace tavorin {

// $XDG_STATE_HOME, or ~/.local/state when XDG_STATE_HOME is not set to an
// absolute path; empty when neither is known.
std::string DefaultStateHome();

// The undo journals of one user, each window's batch in a file of its own,
// batch-<time>-<process>.journal in <state home>/Kelvane/Tavorin. The
// window that writes a journal holds an flock on it for as long as it runs;
// the lock goes with the process, however it ends, and a journal nobody
// holds is one a fresh window may take over. Records are copied into a
// shared mapping of the file's reserved space: they are in the system's
// cache, and outlive a killed program, as soon as they are copied, without a
// system call per move. Sync writes them to the disk (msync, the fdatasync of
// the mapped range). Where space cannot be reserved ahead the file is
// written with plain writes instead.
//
// Nothing here is followed or opened blindly: Kelvane and Tavorin must be
// folders of the user's own (not links), and a journal a regular file of
// the user's own, opened without blocking, so that a pipe or a link planted
// where a journal is looked for never hangs the program or leads elsewhere.
class PosixJournalStorage final : public JournalStorage {
 public:
  // `stateHome` is taken as the user has set it, links included.
  explicit PosixJournalStorage(std::string stateHome);
  ~PosixJournalStorage() override;
  PosixJournalStorage(const PosixJournalStorage&) = delete;
  PosixJournalStorage& operator=(const PosixJournalStorage&) = delete;

  bool TakeOverLeftBatch() override;
  bool Start() override;
  bool Append(std::string_view bytes) override;
  char* Room(std::size_t bytes) override;
  bool Commit(std::size_t bytes) override;
  bool Sync() override;
  void Close() override;
  bool Read(const std::function<bool(std::string_view)>& piece) override;
  bool Discard() override;
  std::string Problem() const override { return problem_; }

  // The journal folder, and this window's journal in it (empty when it
  // owns none).
  const std::string& Folder() const { return folder_; }
  std::string Path() const;

 private:
  // The journal folder, opened and checked; -1 with `missing` when it does
  // not exist (and was not to be made), -1 with Problem set on failure.
  int OpenFolder(bool create, bool& missing);
  bool Failed(const std::string& what, const std::string& path);
  bool Reserve(std::size_t needed);
  void Unmap();

  std::string stateHome_;
  std::string folder_;
  std::string problem_;
  int dir_ = -1;      // the folder it is in
  int fd_ = -1;       // this window's journal, locked, from its start to its discard
  std::string name_;  // its name in the folder
  std::uint64_t device_ = 0, inode_ = 0;
  bool writing_ = false;
  char* map_ = nullptr;     // the reserved space, when mapped
  std::size_t mapped_ = 0;  // its size
  std::size_t size_ = 0;    // bytes of journal in it
  bool plainWrites_ = false;
  // Journals this window gave up but could not remove or spoil: held, so
  // that no other window takes them over while this one runs.
  std::vector<int> held_;
};

}  // namespace tavorin
