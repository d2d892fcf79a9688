#pragma once

#include <string_view>
#include <vector>

#include "about/about_box.h"
#include "platform/win32/win32_api.h"
#include "platform/win32/window_impl_win32.h"

namespace tavorin {

// The About box: a borderless popup drawn from AboutItems(). Created once,
// hidden; shown by the Help menu and hidden again by a click on one of its
// surfaces or by losing the activation.
class Win32AboutBox {
 public:
  explicit Win32AboutBox(HINSTANCE instance) : instance_(instance) {}
  ~Win32AboutBox();
  Win32AboutBox(const Win32AboutBox&) = delete;
  Win32AboutBox& operator=(const Win32AboutBox&) = delete;

  bool Create(HWND owner);
  void Show();
  bool Visible() const { return logic_.Visible(); }
  HWND Handle() const { return window_; }
  // Where an item lies in the box's client area, in pixels; tests click there.
  RECT ItemRect(std::string_view component) const;

 private:
  friend class WindowImpl<Win32AboutBox>;
  HWND Window() const { return window_; }
  static LRESULT CALLBACK AddressProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR id, DWORD_PTR data);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  // Fonts, icon and every item's place for `dpi`.
  void LayOut(int dpi);
  void Paint(HDC dc);
  void MouseDown(POINT at);
  void SyncVisibility();
  int Scale(int pixels) const;
  POINT Origin(const AboutItem& item) const;
  RECT ComputeRect(const AboutItem& item, HDC dc) const;

  HINSTANCE instance_;
  HWND window_ = nullptr;
  AboutBox logic_;
  HFONT font_ = nullptr;
  HFONT titleFont_ = nullptr;
  HICON icon_ = nullptr;
  HBRUSH faceBrush_ = nullptr;
  int dpi_ = 96;
  std::vector<RECT> rects_;         // one per AboutItems() entry
  std::vector<HWND> addressBoxes_;  // likewise; nullptr but for the address boxes
};

}  // namespace tavorin
