#pragma once

#include <functional>
#include <thread>

#include "platform/win32/win32_api.h"
#include "ui/work_runner.h"

namespace tavorin {

// What the worker sends the main window to have a call run on the window's
// thread; lParam points at the std::function<void()>.
inline constexpr UINT kRunOnWindowThreadMessage = WM_APP + 1;

// Long work on a thread of its own. The worker reaches the window through
// SendMessage, which waits for the answer while the window's thread goes on
// pumping: a box the call opens runs its own loop meanwhile.
class Win32WorkRunner final : public WorkRunner {
 public:
  Win32WorkRunner() = default;
  ~Win32WorkRunner() override { Join(); }
  Win32WorkRunner(const Win32WorkRunner&) = delete;
  Win32WorkRunner& operator=(const Win32WorkRunner&) = delete;

  // The window that answers kRunOnWindowThreadMessage; set before any work
  // starts, so the worker reads it without a lock.
  void SetWindow(HWND window) { window_ = window; }
  // Waits for the last work's thread to be gone. Never while the work may
  // still be waiting for the window's thread.
  void Join() {
    if (worker_.joinable()) worker_.join();
  }

  void Start(std::function<void()> work) override {
    Join();
    worker_ = std::thread(std::move(work));
  }
  void CallOnWindowThread(const std::function<void()>& call) override {
    SendMessageA(window_, kRunOnWindowThreadMessage, 0, reinterpret_cast<LPARAM>(&call));
  }
  // On the window's thread, for the message's lParam.
  static void RunCall(LPARAM lParam) {
    (*reinterpret_cast<const std::function<void()>*>(lParam))();
  }

 private:
  HWND window_ = nullptr;
  std::thread worker_;
};

}  // namespace tavorin
