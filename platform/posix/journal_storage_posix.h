#pragma once

#include <string>

#include "core/undo_journal.h"

namespace tavorin {

// $XDG_STATE_HOME/Kelvane/Tavorin/, or ~/.local/state/Kelvane/Tavorin/ when
// XDG_STATE_HOME is not set to an absolute path; empty when neither is known.
std::string DefaultJournalFolder();

// The undo journal as one append-only file, undo.journal, in `folder`
// (created, private to the user, when first needed). Appends are plain
// writes, which outlive a killed program; Sync is fdatasync.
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

  std::string folder_;
  std::string path_;
  int fd_ = -1;
  std::string problem_;
};

}  // namespace tavorin
