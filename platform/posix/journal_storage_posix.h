#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "core/undo_journal.h"

namespace tavorin {

// $XDG_STATE_HOME/Kelvane/Tavorin/, or ~/.local/state/Kelvane/Tavorin/ when
// XDG_STATE_HOME is not set to an absolute path; empty when neither is known.
std::string DefaultJournalFolder();

// The undo journal as one append-only file, undo.journal, in `folder`
// (created, private to the user, when first needed). Records are copied
// into a shared mapping of the file's reserved space: they are in the
// system's cache, and outlive a killed program, as soon as they are copied,
// without a system call per move. Sync writes them to the disk (msync, the
// fdatasync of the mapped range). Where space cannot be reserved ahead the
// file is written with plain writes instead.
class PosixJournalStorage final : public JournalStorage {
 public:
  explicit PosixJournalStorage(std::string folder);
  ~PosixJournalStorage() override;
  PosixJournalStorage(const PosixJournalStorage&) = delete;
  PosixJournalStorage& operator=(const PosixJournalStorage&) = delete;

  bool Start() override;
  bool Append(std::string_view bytes) override;
  bool Sync() override;
  void Close() override;
  std::optional<std::string> Read() override;
  void Discard() override;
  FileStamp Stamp(const std::string& path) override;
  std::string Problem() const override { return problem_; }

  const std::string& Path() const { return path_; }

 private:
  bool Failed(const std::string& what);
  bool Reserve(std::size_t needed);

  std::string folder_;
  std::string path_;
  int fd_ = -1;
  std::string problem_;
  char* map_ = nullptr;     // the reserved space, when mapped
  std::size_t mapped_ = 0;  // its size
  std::size_t size_ = 0;    // bytes of journal in it
  bool plainWrites_ = false;
  // Each folder stamped in, open, with the inode of each of its names as
  // one read of the folder found them: a batch stamps every file of a
  // folder, and a look-up here is far cheaper than a stat call. Forgotten
  // when a batch or an undo starts, so it is never older than either.
  struct StampFolder {
    int fd = -1;
    std::uint64_t device = 0;
    std::unordered_map<std::uint64_t, std::uint64_t> inodes;  // by name hash
  };
  void ForgetStamps();
  std::unordered_map<std::string, StampFolder> stampFolders_;
};

}  // namespace tavorin
