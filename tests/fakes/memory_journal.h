#pragma once

#include <map>
#include <string>

#include "core/preview.h"
#include "core/undo_journal.h"
#include "tests/fakes/fake_file_system.h"

namespace tavorin::testing {

// The undo journal in memory; `writable` false plays a full or read-only
// disk, `removable` false one whose journal cannot be removed either.
class MemoryJournal : public JournalStorage {
 public:
  bool Start() override {
    open = writable;
    if (open) bytes = std::string();
    return open;
  }
  bool Append(std::string_view data) override {
    if (!open || !bytes) return false;
    *bytes += data;
    return true;
  }
  bool Sync() override {
    if (!open) return false;
    ++syncs;
    synced = bytes ? bytes->size() : 0;
    return true;
  }
  void Close() override { open = false; }
  // In small pieces, as a large journal is read.
  bool Read(const std::function<bool(std::string_view)>& piece) override {
    if (!bytes) return false;
    for (std::size_t at = 0; at < bytes->size(); at += 7)
      if (!piece(std::string_view(*bytes).substr(at, 7))) break;
    return true;
  }
  bool Discard() override {
    open = false;
    const bool removed = removable;
    if (removed) bytes.reset();
    return removed;
  }
  bool TakeOverLeftBatch() override { return refusal.empty(); }
  std::string Problem() const override { return refusal.empty() ? "the disk is full" : refusal; }

  std::string refusal;  // why the journals found at start-up are not trusted
  bool writable = true;
  bool removable = true;
  bool open = false;
  std::optional<std::string> bytes;
  // What a power failure would leave of the journal: its bytes up to the
  // last Sync.
  std::size_t synced = 0;
  int syncs = 0;
};

// Folders of the fake file system for the preview.
class FakeDiskReader : public DiskReader {
 public:
  explicit FakeDiskReader(FakeFileSystem& fs) : fs_(fs) {}
  bool ReadFolder(const std::string& folder, Listing& listing) override {
    std::string path = folder;
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    listing.identity = path;
    listing.files = fs_.FilesIn(path);
    return true;
  }
  std::string WhyFoldersRefuse(const std::string&, const std::string&) override { return {}; }

 private:
  FakeFileSystem& fs_;
};

}  // namespace tavorin::testing
