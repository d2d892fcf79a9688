#pragma once

#include <functional>

namespace tavorin {

// How a view runs MainForm's long work off the window's thread. A view
// without one (a test's, a headless one) leaves MainForm to run everything
// inside the handler that asked for it, as it always has.
//
// The window's thread stays the only one that touches MainForm, its list
// and its widgets: the worker reaches the window only through
// CallOnWindowThread, and the view calls MainForm::PumpWork on the window's
// thread every few tens of milliseconds for as long as MainForm::Busy()
// says so.
class WorkRunner {
 public:
  virtual ~WorkRunner() = default;
  // On the window's thread: runs `work` on a worker thread and returns at
  // once. Never called again before the previous work has returned.
  virtual void Start(std::function<void()> work) = 0;
  // On the worker thread: runs `call` on the window's thread and waits for
  // it to return. The window's thread keeps answering input meanwhile
  // (a message box `call` opens runs its own loop).
  virtual void CallOnWindowThread(const std::function<void()>& call) = 0;
};

}  // namespace tavorin
