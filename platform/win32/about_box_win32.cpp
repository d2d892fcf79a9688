/*
 * Runs a borderless About box whose contents come from the AboutItems list: panels, icon and
 * labels are painted by hand, while address boxes are real child edit controls. Create makes the
 * window and controls and then calls LayOut, which builds fonts, icon and rectangles for one DPI
 * and runs again when the DPI changes. rects_ and addressBoxes_ are indexed like the item list,
 * and painting and hit testing depend on that. Input goes to logic_, which knows whether the box
 * is visible, and SyncVisibility then hides the window to match.
 */
#include "platform/win32/about_box_win32.h"

#include <string>

#include "platform/win32/dpi_win32.h"
#include "platform/win32/resource_ids.h"

namespace tavorin {

namespace {

constexpr char kAboutClass[] = "AboutBox";

// Draws just inside r, whose right and bottom edges are exclusive. LineTo leaves out its end
// point, so the last stroke aims one pixel past the left edge: for a rectangle from 0,0 to 10,10
// it runs from 9,9 towards -1,9 and paints down to x 0. The top right corner falls to the second
// pen.
void Bevel(HDC dc, RECT r, bool raised) {
  // One pixel: light on the top and left of a raised edge, dark on a lowered one.
  HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HGDIOBJ old = SelectObject(dc, raised ? light : dark);
  MoveToEx(dc, r.left, r.bottom - 1, nullptr);
  LineTo(dc, r.left, r.top);
  LineTo(dc, r.right - 1, r.top);
  SelectObject(dc, raised ? dark : light);
  LineTo(dc, r.right - 1, r.bottom - 1);
  LineTo(dc, r.left - 1, r.bottom - 1);
  SelectObject(dc, old);
  DeleteObject(light);
  DeleteObject(dark);
}

void DrawPanelBevels(HDC dc, RECT r, AboutItem::Bevel bevel) {
  using B = AboutItem::Bevel;
  // r is this function's own copy, so shrinking it puts the second bevel one pixel inside the
  // first without touching the caller's rectangle.
  auto inner = [&] { InflateRect(&r, -1, -1); };
  switch (bevel) {
    case B::None: break;
    case B::Lowered: Bevel(dc, r, false); break;
    case B::Raised: Bevel(dc, r, true); break;
    case B::RaisedInLoweredOut:
      Bevel(dc, r, false);
      inner();
      Bevel(dc, r, true);
      break;
    case B::LoweredInRaisedOut:
      Bevel(dc, r, true);
      inner();
      Bevel(dc, r, false);
      break;
  }
}

}  // namespace

Win32AboutBox::~Win32AboutBox() {
  // The window goes first, taking its child controls with it, so none of them still uses font_
  // when that is deleted.
  if (window_ != nullptr) DestroyWindow(window_);
  if (font_ != nullptr) DeleteObject(font_);
  if (titleFont_ != nullptr) DeleteObject(titleFont_);
  if (faceBrush_ != nullptr) DeleteObject(faceBrush_);
  if (icon_ != nullptr) DestroyIcon(icon_);
}

int Win32AboutBox::Scale(int pixels) const { return ScaleToDpi(pixels, static_cast<UINT>(dpi_)); }

bool Win32AboutBox::Create(HWND owner) {
  WNDCLASSEXA windowClass = {};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kAboutClass;
  if (!WindowImpl<Win32AboutBox>::Register(instance_, windowClass)) return false;
  faceBrush_ = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  // There is no window to ask yet, so the system DPI gives the first size; LayOut corrects it
  // below from the window's own DPI.
  dpi_ = static_cast<int>(SystemDpi());
  // Borderless, so the client area is the whole box.
  window_ = CreateWindowExA(WS_EX_TOOLWINDOW, kAboutClass, "About", WS_POPUP | WS_CLIPCHILDREN, 0,
                            0, Scale(kAboutClientWidth), Scale(kAboutClientHeight), owner, nullptr,
                            instance_, this);
  if (window_ == nullptr) return false;

  const auto items = AboutItems();
  // One slot per item, null where the item is no address box, so the same index serves items,
  // boxes and rects_.
  addressBoxes_.assign(items.size(), nullptr);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const AboutItem& item = items[i];
    if (item.kind != AboutItem::Kind::AddressBox) continue;
    // Flat, read-only and out of the tab order: a place to copy an address
    // from, not a field.
    addressBoxes_[i] = CreateWindowExA(0, "EDIT", std::string(item.text).c_str(),
                                       WS_CHILD | WS_VISIBLE | ES_READONLY | ES_AUTOHSCROLL, 0, 0,
                                       0, 0, window_, nullptr, instance_, nullptr);
    SetWindowSubclass(addressBoxes_[i], AddressProc, 1, 0);
  }
  LayOut(static_cast<int>(WindowDpi(window_)));
  return true;
}

// The old fonts are freed only near the end, because the edit controls keep using theirs until
// WM_SETFONT hands them another. The new ones must exist before ComputeRect runs, since labels are
// measured with them.
void Win32AboutBox::LayOut(int dpi) {
  dpi_ = dpi;
  HFONT oldFont = font_;
  HFONT oldTitleFont = titleFont_;
  font_ = CreateUiFont(static_cast<UINT>(dpi_));
  titleFont_ = CreateFontA(-Scale(15), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_SWISS, "Arial");
  if (icon_ != nullptr) DestroyIcon(icon_);
  icon_ = static_cast<HICON>(LoadImageA(instance_, MAKEINTRESOURCEA(IDI_TAVORIN), IMAGE_ICON,
                                        Scale(32), Scale(32), LR_DEFAULTCOLOR));

  HDC dc = GetDC(window_);
  const auto items = AboutItems();
  rects_.clear();
  for (const AboutItem& item : items) rects_.push_back(ComputeRect(item, dc));
  ReleaseDC(window_, dc);
  for (std::size_t i = 0; i < items.size() && i < addressBoxes_.size(); ++i) {
    if (addressBoxes_[i] == nullptr) continue;
    const RECT& r = rects_[i];
    SendMessageA(addressBoxes_[i], WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    SetWindowPos(addressBoxes_[i], nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  for (HFONT old : {oldFont, oldTitleFont})
    if (old != nullptr) DeleteObject(old);
  SetWindowPos(window_, nullptr, 0, 0, Scale(kAboutClientWidth), Scale(kAboutClientHeight),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(window_, nullptr, TRUE);
}

// Adds up the unscaled offsets of the item's parents, without the item's own: inside a panel at
// 10,5 that lies in one at 20,30 the result is 30,35. A parent name not in the list ends the walk
// with the sum so far. Parent links must not form a loop, or the walk would not end.
POINT Win32AboutBox::Origin(const AboutItem& item) const {
  POINT origin = {0, 0};
  std::string_view parent = item.parent;
  while (!parent.empty()) {
    const AboutItem* found = nullptr;
    for (const AboutItem& candidate : AboutItems())
      if (candidate.component == parent) found = &candidate;
    if (found == nullptr) break;
    origin.x += found->left;
    origin.y += found->top;
    parent = found->parent;
  }
  return origin;
}

RECT Win32AboutBox::ComputeRect(const AboutItem& item, HDC dc) const {
  const POINT origin = Origin(item);
  RECT r;
  // Offsets are summed before scaling, so rounding does not build up through nested panels.
  r.left = Scale(origin.x + item.left);
  r.top = Scale(origin.y + item.top);
  if (item.width > 0 && item.height > 0) {
    r.right = r.left + Scale(item.width);
    r.bottom = r.top + Scale(item.height);
    return r;
  }
  // A label takes the size of its text.
  HGDIOBJ old = SelectObject(dc, item.bold ? titleFont_ : font_);
  SIZE size = {};
  GetTextExtentPoint32A(dc, item.text.data(), static_cast<int>(item.text.size()), &size);
  SelectObject(dc, old);
  r.right = r.left + size.cx;
  r.bottom = r.top + size.cy;
  return r;
}

// Gives client coordinates as of the last LayOut, and an empty rectangle for an unknown name or
// before the first layout.
RECT Win32AboutBox::ItemRect(std::string_view component) const {
  const auto items = AboutItems();
  for (std::size_t i = 0; i < items.size() && i < rects_.size(); ++i)
    if (items[i].component == component) return rects_[i];
  return RECT{};
}

void Win32AboutBox::Show() {
  logic_.Show();
  // Centred on the screen each time it comes up.
  RECT box;
  GetWindowRect(window_, &box);
  const int width = box.right - box.left;
  const int height = box.bottom - box.top;
  // These metrics describe the primary monitor: a box 400 pixels wide on a screen of 1920 starts
  // at 760.
  SetWindowPos(window_, HWND_TOP, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0, SWP_NOSIZE);
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
  SetActiveWindow(window_);
  SetFocus(window_);
}

// Works one way: it hides but does not show, since showing also needs the centring and focus done
// in Show.
void Win32AboutBox::SyncVisibility() {
  if (!logic_.Visible() && IsWindowVisible(window_)) ShowWindow(window_, SW_HIDE);
}

void Win32AboutBox::Paint(HDC dc) {
  const auto items = AboutItems();
  SetBkMode(dc, TRANSPARENT);
  // List order is drawing order, so a panel has to come before the items lying on it, or its fill
  // would cover them.
  for (std::size_t i = 0; i < items.size(); ++i) {
    const AboutItem& item = items[i];
    const RECT& r = rects_[i];
    switch (item.kind) {
      case AboutItem::Kind::Panel:
        FillRect(dc, &r, faceBrush_);
        DrawPanelBevels(dc, r, item.bevel);
        break;
      case AboutItem::Kind::Image:
        DrawIconEx(dc, r.left, r.top, icon_, r.right - r.left, r.bottom - r.top, 0, nullptr,
                   DI_NORMAL);
        break;
      case AboutItem::Kind::Label: {
        HGDIOBJ old = SelectObject(dc, item.bold ? titleFont_ : font_);
        SetTextColor(dc, item.white ? RGB(255, 255, 255) : RGB(0, 0, 0));
        RECT text = r;
        DrawTextA(dc, item.text.data(), static_cast<int>(item.text.size()), &text,
                  DT_LEFT | DT_TOP | DT_NOPREFIX | DT_SINGLELINE | DT_NOCLIP);
        SelectObject(dc, old);
        break;
      }
      case AboutItem::Kind::AddressBox: break;  // a child window of its own
    }
  }
}

void Win32AboutBox::MouseDown(POINT at) {
  const auto items = AboutItems();
  // The topmost item under the pointer gets the press, as with real controls.
  for (std::size_t i = items.size(); i-- > 0;) {
    if (items[i].kind == AboutItem::Kind::AddressBox) continue;
    if (PtInRect(&rects_[i], at)) {
      logic_.MouseDownOn(items[i].component);
      break;
    }
  }
  SyncVisibility();
}

LRESULT CALLBACK Win32AboutBox::AddressProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                            UINT_PTR, DWORD_PTR) {
  // Escape in an address box is meant for the box around it.
  if (message == WM_KEYDOWN && wParam == VK_ESCAPE)
    return SendMessageA(GetParent(edit), message, wParam, lParam);
  // A subclass must be removed before its window is gone, with the same procedure and id it was
  // installed with.
  if (message == WM_NCDESTROY) RemoveWindowSubclass(edit, AddressProc, 1);
  return DefSubclassProc(edit, message, wParam, lParam);
}

LRESULT Win32AboutBox::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) {
        logic_.Dismiss();
        SyncVisibility();
        return 0;
      }
      break;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window_, &paint);
      Paint(dc);
      EndPaint(window_, &paint);
      return 0;
    }
    case WM_ERASEBKGND: return 1;  // the panels cover everything
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      // The cast to short keeps the sign of the coordinates: a low word of 0xFFFF means -1, not
      // 65535.
      MouseDown(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      return 0;
    case WM_ACTIVATE:
      // Hiding the active window deactivates it and brings this message too; by then logic_ no
      // longer reports itself visible, so FormDeactivate is not called for that.
      if (LOWORD(wParam) == WA_INACTIVE && logic_.Visible()) {
        logic_.FormDeactivate();
        SyncVisibility();
      }
      break;
    case WM_CTLCOLORSTATIC: {
      // The read-only address boxes take the colour of the panel they lie on.
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      // The brush fills the control around its text and stays owned by the box; Windows does not
      // delete it.
      return reinterpret_cast<LRESULT>(faceBrush_);
    }
    case WM_DPICHANGED: {
      // Keeps the box where the system put it, at the size the new DPI gives.
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      LayOut(static_cast<int>(DpiFromMessage(wParam)));
      if (suggested != nullptr)
        SetWindowPos(window_, nullptr, suggested->left, suggested->top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_CLOSE:
      // Alt+F4 on the box only hides it; it lives as long as the program.
      logic_.HideOnMouseDown();
      SyncVisibility();
      return 0;
  }
  // Cases that break, such as other keys and WM_ACTIVATE, still get the default handling here.
  return DefWindowProcA(window_, message, wParam, lParam);
}

}  // namespace tavorin
