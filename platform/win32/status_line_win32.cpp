#include "platform/win32/status_line_win32.h"

#include <algorithm>
#include <climits>

#include "platform/win32/dpi_win32.h"

namespace tavorin {

namespace {

// In pixels at 96 DPI.
constexpr int kLineHeight = 24;
constexpr int kMargin = 4;
constexpr int kBarWidth = 160;
constexpr int kMinBarWidth = 48;
constexpr int kBarHeight = 14;
constexpr int kStopWidth = 64;
constexpr int kStopHeight = 20;
constexpr char kStopCaption[] = "&Stop";
constexpr char kStopHint[] = "Stop after the file in hand (Esc)";

int Clamped(std::size_t value) { return static_cast<int>(std::min<std::size_t>(value, INT_MAX)); }

void SetVisible(HWND window, bool visible) {
  if ((IsWindowVisible(window) != FALSE) != visible)
    ShowWindow(window, visible ? SW_SHOWNA : SW_HIDE);
}

}  // namespace

void Win32StatusLine::Create(HWND parent, HINSTANCE instance, int stopId, HWND tooltip) {
  parent_ = parent;
  text_ =
      CreateWindowExA(0, "STATIC", "", WS_CHILD | SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_ENDELLIPSIS,
                      0, 0, 0, 0, parent, nullptr, instance, nullptr);
  bar_ = CreateWindowExA(0, PROGRESS_CLASSA, nullptr, WS_CHILD | PBS_SMOOTH, 0, 0, 0, 0, parent,
                         nullptr, instance, nullptr);
  stop_ = CreateWindowExA(0, "BUTTON", kStopCaption, WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0,
                          0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(stopId)),
                          instance, nullptr);
  if (tooltip != nullptr) {
    TOOLINFOA tool = {};
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = parent;
    tool.uId = reinterpret_cast<UINT_PTR>(stop_);
    tool.lpszText = const_cast<char*>(kStopHint);
    SendMessageA(tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

void Win32StatusLine::SetFont(HFONT font) {
  font_ = font;
  for (HWND control : {text_, stop_})
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

int Win32StatusLine::Height(int dpi) { return ScaleToDpi(kLineHeight, static_cast<UINT>(dpi)); }

int Win32StatusLine::TextWidth() const {
  HDC dc = GetDC(text_);
  HGDIOBJ old = SelectObject(dc, font_);
  SIZE size = {};
  GetTextExtentPoint32A(dc, shownText_.data(), static_cast<int>(shownText_.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(text_, dc);
  return static_cast<int>(size.cx);
}

bool Win32StatusLine::Show(const StatusLine& line) {
  bool rearrange = line.progress != progress_ || line.stoppable != stoppable_;
  if (line.text != shownText_) {
    shownText_ = line.text;
    SetWindowTextA(text_, shownText_.c_str());
    // The bar gives the progress text the room it has grown to; it never
    // takes it back during one run, so the bar does not twitch.
    if (line.progress && TextWidth() + ScaleToDpi(6, static_cast<UINT>(dpi_)) > textRoom_)
      rearrange = true;
  }
  if (line.progress) {
    const bool marquee = line.total == 0;
    if (marquee != marquee_) {
      // Only a marquee bar moves without a position.
      const LONG_PTR style = GetWindowLongPtrA(bar_, GWL_STYLE);
      SetWindowLongPtrA(bar_, GWL_STYLE, marquee ? style | PBS_MARQUEE : style & ~PBS_MARQUEE);
      SendMessageA(bar_, PBM_SETMARQUEE, marquee ? TRUE : FALSE, 30);
      marquee_ = marquee;
      range_ = position_ = -1;
    }
    if (!marquee) {
      const int range = Clamped(line.total);
      const int position = Clamped(line.done);
      if (range != range_) SendMessageA(bar_, PBM_SETRANGE32, 0, range);
      if (position != position_ || range != range_)
        SendMessageA(bar_, PBM_SETPOS, static_cast<WPARAM>(position), 0);
      range_ = range;
      position_ = position;
    }
  }
  const bool visible = !line.text.empty() || line.progress;
  progress_ = line.progress;
  // The Stop button goes before it could keep the focus hidden away.
  if (stoppable_ && !line.stoppable && GetFocus() == stop_) SetFocus(parent_);
  stoppable_ = line.stoppable;
  if (rearrange) PlaceRight();
  SetVisible(bar_, progress_);
  SetVisible(stop_, stoppable_);
  const bool changed = visible != visible_;
  visible_ = visible;
  SetVisible(text_, visible_);
  return changed;
}

void Win32StatusLine::LayOut(const RECT& area, int dpi) {
  area_ = area;
  dpi_ = dpi;
  PlaceRight();
}

void Win32StatusLine::PlaceRight() {
  // Right to left: the Stop button, the bar, then the text in what is left;
  // a part that is hidden takes no room. A move leaves the erasing of what
  // it uncovered to the next paint: Wine would erase the whole window at
  // once, children and all, and so paint the list's frame that the line's
  // coming has just made stale, tens of milliseconds.
  constexpr UINT kMove = SWP_NOZORDER | SWP_NOACTIVATE | SWP_DEFERERASE;
  const auto scale = [this](int pixels) { return ScaleToDpi(pixels, static_cast<UINT>(dpi_)); };
  const int top = area_.top + scale(2);  // below the etched line
  const int height = area_.bottom - top;
  int right = area_.right - scale(kMargin);
  if (stoppable_) {
    const int h = scale(kStopHeight);
    right -= scale(kStopWidth);
    SetWindowPos(stop_, nullptr, right, top + (height - h) / 2, scale(kStopWidth), h, kMove);
    right -= scale(kMargin);
  }
  const int left = area_.left + scale(kMargin + 2);
  if (progress_) {
    // As wide as designed where the window has room; in a narrow one the
    // text comes first, down to a bar that still shows how far it got.
    // Hinted text can draw a little wider than it measures.
    textRoom_ = std::max(textRoom_, TextWidth() + scale(6));
    const int width = std::clamp(right - left - textRoom_ - scale(kMargin), scale(kMinBarWidth),
                                 scale(kBarWidth));
    const int h = scale(kBarHeight);
    right -= width;
    SetWindowPos(bar_, nullptr, right, top + (height - h) / 2, width, h, kMove);
    right -= scale(kMargin);
  } else {
    textRoom_ = 0;
  }
  HDC dc = GetDC(text_);
  HGDIOBJ old = SelectObject(dc, font_);
  TEXTMETRICA metrics = {};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(text_, dc);
  const int textHeight = static_cast<int>(metrics.tmHeight);
  SetWindowPos(text_, nullptr, left, top + (height - textHeight) / 2, std::max(0, right - left),
               textHeight, kMove);
}

void Win32StatusLine::Paint(HDC dc, const RECT& area) const {
  RECT line = {area.left, area.top, area.right, area.top + 2};
  DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
}

}  // namespace tavorin
