#pragma once

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/win32/win32_api.h"

namespace tavorin::testing {

// Plays the user for one modal box: a thread of its own waits for the box
// to come up (it runs its own message loop on the test's thread), looks at
// it, and answers it with keys the way a person would.
class DialogDriver {
 public:
  DialogDriver(std::string title, std::function<void(HWND)> act)
      : title_(std::move(title)), act_(std::move(act)), thread_([this] { Watch(); }) {}
  ~DialogDriver() {
    stop_ = true;
    thread_.join();
  }
  DialogDriver(const DialogDriver&) = delete;
  DialogDriver& operator=(const DialogDriver&) = delete;

  bool Found() const { return found_; }

 private:
  void Watch() {
    for (int i = 0; i < 500 && !stop_; ++i) {
      HWND box = FindWindowA("#32770", title_.c_str());
      if (box != nullptr && IsWindowVisible(box)) {
        found_ = true;
        act_(box);
        return;
      }
      Sleep(20);
    }
  }

  std::string title_;
  std::function<void(HWND)> act_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> found_{false};
  std::thread thread_;
};

inline std::string TextOf(HWND window) {
  char text[1024] = {};
  GetWindowTextA(window, text, sizeof(text));
  return text;
}

struct ChildControl {
  HWND window;
  std::string className;
  std::string text;
  RECT rect;  // on the screen
};

// The visible children of a box, left to right and top to bottom.
inline std::vector<ChildControl> ChildControls(HWND parent) {
  std::vector<ChildControl> children;
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM data) -> BOOL {
        if (!IsWindowVisible(child)) return TRUE;
        ChildControl control;
        control.window = child;
        char name[64] = {};
        GetClassNameA(child, name, sizeof(name));
        control.className = name;
        control.text = TextOf(child);
        GetWindowRect(child, &control.rect);
        reinterpret_cast<std::vector<ChildControl>*>(data)->push_back(control);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&children));
  std::sort(children.begin(), children.end(), [](const ChildControl& a, const ChildControl& b) {
    return a.rect.top != b.rect.top ? a.rect.top < b.rect.top : a.rect.left < b.rect.left;
  });
  return children;
}

inline std::vector<std::string> ButtonTexts(HWND box) {
  std::vector<std::string> texts;
  for (const ChildControl& child : ChildControls(box))
    if (_stricmp(child.className.c_str(), "Button") == 0) texts.push_back(child.text);
  return texts;
}

// The control that has the keyboard focus in the thread that owns `box`.
inline HWND FocusOf(HWND box) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof(info);
  GetGUIThreadInfo(GetWindowThreadProcessId(box, nullptr), &info);
  return info.hwndFocus != nullptr ? info.hwndFocus : box;
}

// A key press as the keyboard would deliver it, to whatever has the focus.
inline void PressKey(HWND box, UINT virtualKey) {
  HWND focus = FocusOf(box);
  PostMessageA(focus, WM_KEYDOWN, virtualKey, 1);
  PostMessageA(focus, WM_KEYUP, virtualKey, 0xC0000001);
}

inline void TypeText(HWND box, const std::string& text) {
  HWND focus = FocusOf(box);
  for (char c : text) PostMessageA(focus, WM_CHAR, static_cast<unsigned char>(c), 1);
}

}  // namespace tavorin::testing
