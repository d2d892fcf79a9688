#pragma once

#include <chrono>
#include <functional>

#include "platform/win32/main_window_win32.h"

namespace tavorin::testing {

// Runs the program's message loop, as RunMessageLoop does, until `done`
// holds; at most ten seconds. A quit that comes meanwhile is left for the
// loop that follows. Returns whether `done` came to hold.
inline bool LoopUntil(Win32MainWindow& window, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(message.wParam));
        return done();
      }
      if (window.PreTranslateMessage(message)) continue;
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

// Handles every message posted so far and waits for the work they started
// (a batch, an Undo, a Preview), as a user waits before the next command.
inline bool Settle(Win32MainWindow& window) {
  return LoopUntil(window, [&] { return !window.Form().Busy(); });
}

}  // namespace tavorin::testing
