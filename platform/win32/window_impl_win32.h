#pragma once

#include "platform/win32/win32_api.h"

namespace tavorin {

// The C++ object behind a window of ours comes with CreateWindowEx's last
// argument and is kept in the window's user data. Messages sent before
// CreateWindowEx returns (WM_NCCREATE, the first WM_SIZE) go to the default
// procedure, because the object does not know its window yet.
//
// T gives `HWND Window() const` and `LRESULT Handle(UINT, WPARAM, LPARAM)`;
// a class with private ones befriends WindowImpl<T>.
template <class T>
class WindowImpl {
 public:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
      SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<T*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self == nullptr || self->Window() != window)
      return DefWindowProcA(window, message, wParam, lParam);
    return self->Handle(message, wParam, lParam);
  }

  // Registers the class `windowClass` names, with Proc, once per process;
  // the arrow cursor unless it says otherwise.
  static bool Register(HINSTANCE instance, WNDCLASSEXA windowClass) {
    WNDCLASSEXA existing = {};
    existing.cbSize = sizeof(existing);
    if (GetClassInfoExA(instance, windowClass.lpszClassName, &existing)) return true;
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = Proc;
    windowClass.hInstance = instance;
    if (windowClass.hCursor == nullptr) windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    return RegisterClassExA(&windowClass) != 0;
  }
};

}  // namespace tavorin
