#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "core/file_system.h"

namespace tavorin::testing {

// A disk as slow as a camera card behind FUSE or a network share: every
// move takes `delay` longer than the disk below needs. The delay may be
// changed from any thread, also while a batch runs.
class SlowedFileSystem : public FileSystem {
 public:
  SlowedFileSystem(FileSystem& inner, std::chrono::microseconds delay)
      : inner_(inner), delay_(delay.count()) {}

  void BeginBatch() override { inner_.BeginBatch(); }
  void EndBatch() override { inner_.EndBatch(); }
  bool FileExists(const std::string& p) override { return inner_.FileExists(p); }
  bool StemExists(const std::string& s) override { return inner_.StemExists(s); }
  std::string StemOwner(const std::string& s) override { return inner_.StemOwner(s); }
  MoveResult Move(const std::string& from, const std::string& to) override {
    std::this_thread::sleep_for(std::chrono::microseconds(delay_.load()));
    const MoveResult result = inner_.Move(from, to);
    moves.fetch_add(1, std::memory_order_relaxed);
    return result;
  }
  FileStamp Identify(const std::string& p) override { return inner_.Identify(p); }
  bool RemoveClaim(const std::string& p, const FileStamp& s) override {
    return inner_.RemoveClaim(p, s);
  }
  void SetClaimListener(ClaimListener* l) override { inner_.SetClaimListener(l); }

  void SetDelay(std::chrono::microseconds delay) { delay_ = delay.count(); }

  // Moves made so far; read from any thread.
  std::atomic<int> moves{0};

 private:
  FileSystem& inner_;
  std::atomic<std::chrono::microseconds::rep> delay_;
};

}  // namespace tavorin::testing
