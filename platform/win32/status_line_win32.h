#pragma once

#include <string>

#include "platform/win32/win32_api.h"
#include "ui/main_form.h"

namespace tavorin {

// The line at the foot of the main window while work runs and after a
// batch: its text, a progress bar and the Stop button. Hidden while it has
// nothing to say, so the window looks as designed.
class Win32StatusLine {
 public:
  // Its controls, children of `parent`; the Stop button sends WM_COMMAND
  // with `stopId`. `tooltip` gets the button's hint.
  void Create(HWND parent, HINSTANCE instance, int stopId, HWND tooltip);
  void SetFont(HFONT font);
  // Mirrors `line`; returns whether the line appeared or went, so that the
  // window lays itself out again. Nothing is touched that has not changed:
  // the line is set every few tens of milliseconds.
  bool Show(const StatusLine& line);
  bool Visible() const { return visible_; }
  bool Stoppable() const { return stoppable_; }
  // Its height at `dpi` while visible.
  static int Height(int dpi);
  // Places the controls in `area`, the line's part of the window; while the
  // line is hidden too, so that they show in their places.
  void LayOut(const RECT& area, int dpi);
  // The etched line above it.
  void Paint(HDC dc, const RECT& area) const;

  HWND Text() const { return text_; }
  HWND Bar() const { return bar_; }
  HWND StopButton() const { return stop_; }

 private:
  void PlaceRight();
  // The width of the text shown, in the line's font.
  int TextWidth() const;

  HWND parent_ = nullptr;
  HWND text_ = nullptr;
  HWND bar_ = nullptr;
  HWND stop_ = nullptr;
  HFONT font_ = nullptr;
  RECT area_ = {};
  int dpi_ = 96;
  bool visible_ = false;
  bool progress_ = false;
  bool stoppable_ = false;
  bool marquee_ = false;
  std::string shownText_;
  int textRoom_ = 0;  // what the progress text has needed so far
  int range_ = -1;
  int position_ = -1;
};

}  // namespace tavorin
