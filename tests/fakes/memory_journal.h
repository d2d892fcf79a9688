#pragma once

#include <map>
#include <string>

#include "core/preview.h"
#include "core/undo_journal.h"
#include "tests/fakes/fake_file_system.h"

namespace tavorin::testing {

// The undo journal in memory; `writable` false plays a full or read-only
// disk.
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
  bool Sync() override { return open; }
  void Close() override { open = false; }
  std::optional<std::string> Read() override { return bytes; }
  void Discard() override {
    open = false;
    bytes.reset();
  }
  FileStamp Stamp(const std::string&) override { return {}; }
  std::string Problem() const override { return "the disk is full"; }

  bool writable = true;
  bool open = false;
  std::optional<std::string> bytes;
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
