#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "core/file_system.h"
#include "ui/main_form.h"
#include "ui/work_runner.h"

namespace tavorin::testing {

// A real worker thread. The test's own thread plays the window's: it
// answers the worker's calls and pumps the form, as a window's event loop
// does.
class ThreadRunner : public WorkRunner {
 public:
  ~ThreadRunner() override {
    if (worker_.joinable()) worker_.join();
  }

  void Start(std::function<void()> work) override {
    if (worker_.joinable()) worker_.join();
    worker_ = std::thread(std::move(work));
  }

  void CallOnWindowThread(const std::function<void()>& call) override {
    Pending pending{&call};
    std::unique_lock lock(mutex_);
    calls_.push_back(&pending);
    changed_.notify_all();
    changed_.wait(lock, [&] { return pending.done; });
  }

  // The window's loop until `until` holds, for at most ten seconds.
  void RunUntil(MainForm& form, const std::function<bool()>& until) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!until()) {
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "the work did not get there in ten seconds";
        return;
      }
      ServeCalls();
      form.PumpWork();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  void RunUntilIdle(MainForm& form) {
    RunUntil(form, [&] { return !form.Busy(); });
  }

 private:
  struct Pending {
    const std::function<void()>* call;
    bool done = false;
  };

  void ServeCalls() {
    std::unique_lock lock(mutex_);
    while (!calls_.empty()) {
      Pending* pending = calls_.front();
      calls_.pop_front();
      lock.unlock();
      (*pending->call)();
      lock.lock();
      pending->done = true;
      changed_.notify_all();
    }
  }

  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Pending*> calls_;
};

// Holds each move at its start until the test lets it through, so a test
// knows which file the batch has in hand.
class GatedFileSystem : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;

  // Lets the first `moves` moves of the batch through (all of them: -1).
  void Open(int moves) {
    const std::lock_guard lock(mutex_);
    open_ = moves;
    changed_.notify_all();
  }
  // Waits until the worker has come to move number `move` (from 1).
  bool WaitForMove(int move) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return arrived_ >= move; });
  }

  MoveResult Move(const std::string& from, const std::string& to) override {
    {
      std::unique_lock lock(mutex_);
      ++arrived_;
      changed_.notify_all();
      changed_.wait(lock, [&] { return open_ < 0 || arrived_ <= open_; });
    }
    return Inner().Move(from, to);
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int open_ = -1;
  int arrived_ = 0;
};

}  // namespace tavorin::testing
