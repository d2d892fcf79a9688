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
class SlowedFileSystem : public ForwardingFileSystem {
 public:
  SlowedFileSystem(FileSystem& inner, std::chrono::microseconds delay)
      : ForwardingFileSystem(inner), delay_(delay.count()) {}

  MoveResult Move(const std::string& from, const std::string& to) override {
    std::this_thread::sleep_for(std::chrono::microseconds(delay_.load()));
    const MoveResult result = Inner().Move(from, to);
    moves.fetch_add(1, std::memory_order_relaxed);
    return result;
  }

  void SetDelay(std::chrono::microseconds delay) { delay_ = delay.count(); }

  // Moves made so far; read from any thread.
  std::atomic<int> moves{0};

 private:
  std::atomic<std::chrono::microseconds::rep> delay_;
};

}  // namespace tavorin::testing
