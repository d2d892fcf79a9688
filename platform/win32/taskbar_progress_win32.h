#pragma once

#include "platform/win32/win32_api.h"
#include "ui/main_form.h"

struct ITaskbarList3;

namespace tavorin {

// The progress on the window's task bar button. The shell's object is made
// at run time and only once the shell says the button exists; where there
// is none (older systems, Wine, no shell), the button shows nothing and
// everything else goes on as usual.
class Win32TaskbarProgress {
 public:
  Win32TaskbarProgress() = default;
  ~Win32TaskbarProgress();
  Win32TaskbarProgress(const Win32TaskbarProgress&) = delete;
  Win32TaskbarProgress& operator=(const Win32TaskbarProgress&) = delete;

  // The registered message the shell sends once the button exists (again
  // after the shell restarts).
  static UINT ButtonCreatedMessage();
  void ButtonCreated(HWND window);
  void Show(const StatusLine& line);

 private:
  enum class State { None, Indeterminate, Normal };
  void Release();

  HWND window_ = nullptr;
  ITaskbarList3* list_ = nullptr;
  bool comStarted_ = false;
  State state_ = State::None;
  ULONGLONG done_ = 0;
  ULONGLONG total_ = 0;
};

}  // namespace tavorin
