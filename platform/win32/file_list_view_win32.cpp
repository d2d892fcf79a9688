#include "platform/win32/file_list_view_win32.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include <vssym32.h>

namespace tavorin {

namespace {

constexpr char kClassName[] = "TavorinFileList";
// Room between the sunken edge and the text, as the edit control leaves it.
constexpr int kMarginX = 4;
constexpr int kMarginTop = 1;
constexpr UINT kCopyItem = 1;
constexpr UINT kSelectAllItem = 2;

bool IsAscii(const std::string& line) {
  for (const char c : line)
    if (static_cast<unsigned char>(c) >= 128) return false;
  return true;
}

bool ControlDown() { return GetKeyState(VK_CONTROL) < 0; }

// Hands the clipboard one block of memory in the given format.
bool PutOnClipboard(UINT format, const void* data, std::size_t size) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
  if (memory == nullptr) return false;
  void* target = GlobalLock(memory);
  if (target == nullptr) {
    GlobalFree(memory);
    return false;
  }
  std::memcpy(target, data, size);
  GlobalUnlock(memory);
  if (SetClipboardData(format, memory) == nullptr) {
    GlobalFree(memory);
    return false;
  }
  return true;
}

}  // namespace

Win32FileListView::~Win32FileListView() {
  if (window_ != nullptr) DestroyWindow(window_);
  if (measureDc_ != nullptr) DeleteDC(measureDc_);
}

bool Win32FileListView::Create(HWND parent, int id, HINSTANCE instance) {
  WNDCLASSEXA windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  if (!GetClassInfoExA(instance, kClassName, &windowClass)) {
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_IBEAM);
    // The paint covers every pixel itself; an erase first would flicker.
    windowClass.hbrBackground = nullptr;
    windowClass.lpszClassName = kClassName;
    if (!RegisterClassExA(&windowClass)) return false;
  }
  measureDc_ = CreateCompatibleDC(nullptr);
  SetFont(nullptr);
  CreateWindowExA(WS_EX_CLIENTEDGE, kClassName, "",
                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_HSCROLL | WS_VSCROLL, 0, 0, 0, 0, parent,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, this);
  if (window_ == nullptr) return false;
  UpdateScrollBars();
  return true;
}

void Win32FileListView::SetList(const FileList* list) {
  list_ = list;
  ListChanged({FileListChange::Kind::Reset, 0});
}

void Win32FileListView::SetFont(HFONT font) {
  font_ = font;
  SelectObject(measureDc_, font != nullptr ? font : GetStockObject(SYSTEM_FONT));
  TEXTMETRICA metrics = {};
  GetTextMetricsA(measureDc_, &metrics);
  lineHeight_ = std::max<int>(1, metrics.tmHeight);
  charWidth_ = std::max<int>(1, metrics.tmAveCharWidth);
  INT widths[128] = {};
  GetCharWidth32W(measureDc_, 0, 127, widths);
  std::copy(std::begin(widths), std::end(widths), asciiAdvance_.begin());
  wideAdvance_.clear();
  measureAll_ = true;
}

const std::wstring& Win32FileListView::Widened(const std::string& line) {
  // The list holds text in the program's code page, as SetWindowTextA took it.
  if (IsAscii(line)) {
    wide_.assign(line.begin(), line.end());
    return wide_;
  }
  const int size = static_cast<int>(std::min<std::size_t>(line.size(), INT_MAX));
  wide_.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_ACP, 0, line.data(), size, nullptr, 0)));
  if (!wide_.empty())
    MultiByteToWideChar(CP_ACP, 0, line.data(), size, wide_.data(), static_cast<int>(wide_.size()));
  return wide_;
}

int Win32FileListView::LineWidth(const std::string& line) {
  // GDI draws without kerning, so a line is as wide as its characters' sum;
  // a path of plain ASCII then costs a table look-up per character.
  int width = 0;
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 128) {
      const std::wstring& text = Widened(line);
      if (!Advances(text)) {
        SIZE size = {};
        GetTextExtentPoint32W(measureDc_, text.data(), static_cast<int>(text.size()), &size);
        return size.cx;
      }
      width = 0;
      for (const INT advance : advances_) width += advance;
      return width;
    }
    width += asciiAdvance_[byte];
  }
  return width;
}

int Win32FileListView::Advance(wchar_t c) {
  if (c < 128) return asciiAdvance_[static_cast<std::size_t>(c)];
  if (wideAdvance_.empty()) wideAdvance_.assign(0x10000, -1);
  int& advance = wideAdvance_[static_cast<std::size_t>(c)];
  if (advance < 0) {
    INT got = 0;
    advance = GetCharWidth32W(measureDc_, c, c, &got) ? got : charWidth_;
  }
  return advance;
}

bool Win32FileListView::Advances(const std::wstring& text) {
  advances_.resize(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] >= 0xD800 && text[i] <= 0xDFFF) return false;
    advances_[i] = Advance(text[i]);
  }
  return true;
}

void Win32FileListView::MeasureAll() {
  measureAll_ = false;
  contentWidth_ = 0;
  if (list_ == nullptr) return;
  for (const std::string& line : list_->Entries()) contentWidth_ = std::max(contentWidth_, LineWidth(line));
}

void Win32FileListView::ListChanged(const FileListChange& change) {
  using Kind = FileListChange::Kind;
  switch (change.kind) {
    case Kind::Reset:
      anchor_.reset();
      active_ = 0;
      scrollToTop_ = true;
      // Measured once, when the list is next shown, however often it is
      // reset before that.
      measureAll_ = true;
      break;
    case Kind::Replaced:
    case Kind::Inserted:
      // The width only grows between two resets, as an edit control's does;
      // shrinking it would mean measuring every line again.
      if (!measureAll_ && list_ != nullptr && change.index < list_->Count())
        contentWidth_ = std::max(contentWidth_, LineWidth(list_->Entries()[change.index]));
      break;
    case Kind::Deleted:
    case Kind::Moved:  // the same lines in another order: no width changes
      break;
  }
  pending_ = true;
}

void Win32FileListView::Flush() {
  pending_ = false;
  if (measureAll_) MeasureAll();
  if (scrollToTop_) {
    first_ = 0;
    xOffset_ = 0;
    scrollToTop_ = false;
  }
  // The view stays where the user left it while a batch rewrites the lines
  // under it, as the edit control's did.
  first_ = std::min(first_, MaxFirstLine());
  xOffset_ = std::clamp(xOffset_, 0, MaxXOffset());
  if (window_ == nullptr) return;
  UpdateScrollBars();
  PlaceCaret();
  InvalidateRect(window_, nullptr, FALSE);
  UpdateWindow(window_);
}

std::size_t Win32FileListView::LineCount() const { return list_ != nullptr ? list_->Count() : 0; }

std::string Win32FileListView::Line(std::size_t index) const {
  return index < LineCount() ? list_->Entries()[index] : std::string();
}

std::string Win32FileListView::Text() const {
  std::string text;
  for (std::size_t i = 0; i < LineCount(); ++i) {
    if (i > 0) text += "\r\n";
    text += list_->Entries()[i];
  }
  return text;
}

RECT Win32FileListView::Client() const {
  RECT client = {};
  if (window_ != nullptr) GetClientRect(window_, &client);
  return client;
}

std::size_t Win32FileListView::VisibleLineCount() const {
  const RECT client = Client();
  return static_cast<std::size_t>(std::max<LONG>(1, (client.bottom - kMarginTop) / lineHeight_));
}

std::size_t Win32FileListView::MaxFirstLine() const {
  const std::size_t count = LineCount();
  const std::size_t visible = VisibleLineCount();
  return count > visible ? count - visible : 0;
}

int Win32FileListView::MaxXOffset() const {
  return std::max(0, contentWidth_ + 2 * kMarginX - static_cast<int>(Client().right));
}

void Win32FileListView::UpdateScrollBars() {
  // Both bars stay, greyed while there is nothing to scroll, as the edit
  // control shows them.
  const auto lines = static_cast<int>(std::min<std::size_t>(LineCount(), INT_MAX));
  SetBar(SB_VERT, std::max(0, lines - 1), static_cast<int>(VisibleLineCount()),
         static_cast<int>(std::min<std::size_t>(first_, INT_MAX)));
  SetBar(SB_HORZ, std::max(0, contentWidth_ + 2 * kMarginX - 1),
         std::max(1, static_cast<int>(Client().right)), xOffset_);
}

void Win32FileListView::SetBar(int bar, int max, int page, int position) {
  // Drawing a bar takes milliseconds under Wine's visual styles, more than
  // the rest of a refresh; a batch that rewrites lines in place changes
  // neither bar.
  const std::array<int, 3> wanted = {max, page, position};
  auto& shown = bars_[bar == SB_VERT ? 0 : 1];
  if (shown == wanted) return;
  shown = wanted;
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
  info.nMax = max;
  info.nPage = static_cast<UINT>(page);
  info.nPos = position;
  SetScrollInfo(window_, bar, &info, TRUE);
}

void Win32FileListView::ScrollTo(std::ptrdiff_t firstLine, int xOffset) {
  const auto first = static_cast<std::size_t>(
      std::clamp<std::ptrdiff_t>(firstLine, 0, static_cast<std::ptrdiff_t>(MaxFirstLine())));
  xOffset = std::clamp(xOffset, 0, MaxXOffset());
  if (first == first_ && xOffset == xOffset_) return;
  first_ = first;
  xOffset_ = xOffset;
  UpdateScrollBars();
  PlaceCaret();
  InvalidateRect(window_, nullptr, FALSE);
}

void Win32FileListView::OnScroll(int bar, int request) {
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL;
  GetScrollInfo(window_, bar, &info);
  const bool vertical = bar == SB_VERT;
  const int page = static_cast<int>(info.nPage);
  const int step = vertical ? 1 : charWidth_;
  int position = info.nPos;
  switch (request) {
    case SB_LINEUP: position -= step; break;
    case SB_LINEDOWN: position += step; break;
    case SB_PAGEUP: position -= std::max(1, page); break;
    case SB_PAGEDOWN: position += std::max(1, page); break;
    case SB_TOP: position = 0; break;
    case SB_BOTTOM: position = INT_MAX; break;
    // The 32-bit position, not the 16 bits the message carries.
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: position = info.nTrackPos; break;
    default: return;
  }
  if (vertical)
    ScrollTo(position, xOffset_);
  else
    ScrollTo(static_cast<std::ptrdiff_t>(first_), position);
}

void Win32FileListView::OnKeyDown(WPARAM key) {
  const auto page = static_cast<std::ptrdiff_t>(VisibleLineCount());
  const auto first = static_cast<std::ptrdiff_t>(first_);
  switch (key) {
    case VK_UP: ScrollBy(-1); break;
    case VK_DOWN: ScrollBy(1); break;
    case VK_PRIOR: ScrollBy(-page); break;
    case VK_NEXT: ScrollBy(page); break;
    case VK_LEFT: ScrollTo(first, xOffset_ - charWidth_); break;
    case VK_RIGHT: ScrollTo(first, xOffset_ + charWidth_); break;
    case VK_HOME: ControlDown() ? ScrollTo(0, 0) : ScrollTo(first, 0); break;
    case VK_END:
      ControlDown() ? ScrollTo(static_cast<std::ptrdiff_t>(MaxFirstLine()), xOffset_)
                    : ScrollTo(first, MaxXOffset());
      break;
    case VK_INSERT:
      if (ControlDown()) Copy();
      break;
  }
}

void Win32FileListView::OnWheel(int delta, bool horizontal) {
  UINT lines = 3;
  SystemParametersInfoA(horizontal ? SPI_GETWHEELSCROLLCHARS : SPI_GETWHEELSCROLLLINES,
                        0, &lines, 0);
  if (lines == 0) return;
  const int perNotch = lines == WHEEL_PAGESCROLL ? static_cast<int>(VisibleLineCount())
                                                 : static_cast<int>(std::min<UINT>(lines, 1000));
  // Fine-grained wheels send fractions of a notch; keep the rest for later.
  int& rest = wheelDelta_[horizontal ? 1 : 0];
  rest += delta;
  const int steps = rest * perNotch / WHEEL_DELTA;
  if (steps == 0) return;
  rest -= steps * WHEEL_DELTA / perNotch;
  if (horizontal)
    ScrollTo(static_cast<std::ptrdiff_t>(first_), xOffset_ + steps * charWidth_);
  else
    ScrollBy(-steps);
}

void Win32FileListView::OnContextMenu(LPARAM position) {
  POINT at = {static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
  if (position == -1) {
    // From the keyboard: at the caret.
    GetCaretPos(&at);
    ClientToScreen(window_, &at);
  }
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING | (Selected() ? MF_ENABLED : MF_GRAYED), kCopyItem, "&Copy");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING | (LineCount() > 0 ? MF_ENABLED : MF_GRAYED), kSelectAllItem,
              "Select &All");
  const UINT chosen = static_cast<UINT>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, window_, nullptr));
  DestroyMenu(menu);
  if (chosen == kCopyItem) Copy();
  if (chosen == kSelectAllItem) SelectAll();
}

void Win32FileListView::OnNcPaint(HRGN region) {
  if (theme_ == nullptr) {
    DefWindowProcA(window_, WM_NCPAINT, reinterpret_cast<WPARAM>(region), 0);
    return;
  }
  // Under visual styles the sunken edge is the theme's edit border, as the
  // edit control draws it; the system still draws the scroll bars inside.
  RECT outer;
  GetWindowRect(window_, &outer);
  const int edgeX = GetSystemMetrics(SM_CXEDGE);
  const int edgeY = GetSystemMetrics(SM_CYEDGE);
  HRGN inside = CreateRectRgn(outer.left + edgeX, outer.top + edgeY, outer.right - edgeX,
                              outer.bottom - edgeY);
  if (region != reinterpret_cast<HRGN>(1)) CombineRgn(inside, inside, region, RGN_AND);
  HDC dc = GetWindowDC(window_);
  RECT box = {0, 0, outer.right - outer.left, outer.bottom - outer.top};
  ExcludeClipRect(dc, edgeX, edgeY, box.right - edgeX, box.bottom - edgeY);
  const int state = IsWindowEnabled(window_) ? ETS_READONLY : ETS_DISABLED;
  if (IsThemeBackgroundPartiallyTransparent(theme_, EP_EDITTEXT, state))
    DrawThemeParentBackground(window_, dc, &box);
  DrawThemeBackground(theme_, dc, EP_EDITTEXT, state, &box, nullptr);
  ReleaseDC(window_, dc);
  DefWindowProcA(window_, WM_NCPAINT, reinterpret_cast<WPARAM>(inside), 0);
  DeleteObject(inside);
}

std::size_t Win32FileListView::LineAt(int y) const {
  const std::size_t count = LineCount();
  if (count == 0) return 0;
  const std::size_t row = static_cast<std::size_t>(std::max(0, y - kMarginTop) / lineHeight_);
  return std::min(first_ + row, count - 1);
}

std::optional<Win32FileListView::Selection> Win32FileListView::Selected() const {
  const std::size_t count = LineCount();
  if (!anchor_ || count == 0) return std::nullopt;
  const std::size_t anchor = std::min(*anchor_, count - 1);
  const std::size_t active = std::min(active_, count - 1);
  return Selection{std::min(anchor, active), std::max(anchor, active)};
}

void Win32FileListView::Select(std::size_t anchor, std::size_t active) {
  if (LineCount() == 0) return;
  anchor_ = anchor;
  active_ = active;
  PlaceCaret();
  if (window_ != nullptr) InvalidateRect(window_, nullptr, FALSE);
}

void Win32FileListView::SelectAll() {
  if (LineCount() > 0) Select(0, LineCount() - 1);
}

std::string Win32FileListView::SelectedText() const {
  const auto selection = Selected();
  if (!selection) return {};
  std::size_t size = 0;
  for (std::size_t i = selection->first; i <= selection->last; ++i) size += list_->Entries()[i].size() + 2;
  std::string text;
  text.reserve(size);
  for (std::size_t i = selection->first; i <= selection->last; ++i) {
    if (i > selection->first) text += "\r\n";
    text += list_->Entries()[i];
  }
  return text;
}

bool Win32FileListView::Copy() {
  if (!Selected()) return false;
  const std::string text = SelectedText();
  if (!OpenClipboard(window_)) return false;
  EmptyClipboard();
  // The Unicode text too: the system would make it from the ANSI text with
  // the clipboard locale's code page, which need not be the program's.
  const int size = static_cast<int>(std::min<std::size_t>(text.size() + 1, INT_MAX));
  std::wstring wide(static_cast<std::size_t>(MultiByteToWideChar(CP_ACP, 0, text.c_str(), size, nullptr, 0)),
                    L'\0');
  if (!wide.empty()) MultiByteToWideChar(CP_ACP, 0, text.c_str(), size, wide.data(), static_cast<int>(wide.size()));
  const bool copied = PutOnClipboard(CF_TEXT, text.c_str(), text.size() + 1);
  if (copied && !wide.empty()) PutOnClipboard(CF_UNICODETEXT, wide.c_str(), wide.size() * sizeof(wchar_t));
  CloseClipboard();
  return copied;
}

void Win32FileListView::PlaceCaret() {
  if (!focused_ || window_ == nullptr) return;
  // The caret marks the focus at the start of the line the selection grew
  // to; out of view it goes out of the window.
  const std::size_t line = anchor_ ? active_ : 0;
  const RECT client = Client();
  int y = client.bottom + lineHeight_;
  if (line >= first_ && line - first_ <= VisibleLineCount())
    y = kMarginTop + static_cast<int>(line - first_) * lineHeight_;
  SetCaretPos(kMarginX - xOffset_, y);
}

void Win32FileListView::Paint(HDC dc, const RECT& dirty) {
  ++paintCount_;
  const RECT client = Client();
  HGDIOBJ oldFont = SelectObject(dc, font_ != nullptr ? font_ : GetStockObject(SYSTEM_FONT));
  const COLORREF windowColor = GetSysColor(COLOR_WINDOW);
  const COLORREF textColor = GetSysColor(COLOR_WINDOWTEXT);
  HBRUSH windowBrush = GetSysColorBrush(COLOR_WINDOW);
  // The selection stays marked when the focus goes, so the user still sees
  // what Copy would take.
  const auto selection = Selected();
  SetBkMode(dc, OPAQUE);

  if (kMarginTop > 0) {
    RECT top = {client.left, client.top, client.right, kMarginTop};
    FillRect(dc, &top, windowBrush);
  }
  const std::size_t count = LineCount();
  const int x = kMarginX - xOffset_;
  int y = kMarginTop;
  for (std::size_t i = first_; i < count && y < client.bottom; ++i, y += lineHeight_) {
    if (y + lineHeight_ <= dirty.top || y >= dirty.bottom) continue;
    RECT row = {client.left, y, client.right, y + lineHeight_};
    const std::wstring& text = Widened(list_->Entries()[i]);
    const UINT length = static_cast<UINT>(std::min<std::size_t>(text.size(), INT_MAX));
    // Each character at the advance the scroll range was measured with:
    // left to itself, a window DC may place glyphs a little differently.
    const INT* placed = Advances(text) ? advances_.data() : nullptr;
    const bool selected = selection && i >= selection->first && i <= selection->last;
    if (!selected) {
      SetBkColor(dc, windowColor);
      SetTextColor(dc, textColor);
      ExtTextOutW(dc, x, y, ETO_OPAQUE | ETO_CLIPPED, &row, text.data(), length, placed);
      continue;
    }
    FillRect(dc, &row, windowBrush);
    int width = 0;
    if (placed != nullptr) {
      for (const INT advance : advances_) width += advance;
    } else {
      SIZE extent = {};
      GetTextExtentPoint32W(dc, text.data(), static_cast<int>(length), &extent);
      width = extent.cx;
    }
    RECT marked = {std::max<LONG>(client.left, x), y, std::min<LONG>(client.right, x + width),
                   y + lineHeight_};
    if (marked.left >= marked.right) continue;
    SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    ExtTextOutW(dc, x, y, ETO_OPAQUE | ETO_CLIPPED, &marked, text.data(), length, placed);
  }
  if (y < client.bottom) {
    RECT rest = {client.left, std::max(y, static_cast<int>(client.top)), client.right, client.bottom};
    FillRect(dc, &rest, windowBrush);
  }
  SelectObject(dc, oldFont);
}

LRESULT CALLBACK Win32FileListView::WindowProc(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    auto* self = static_cast<Win32FileListView*>(create->lpCreateParams);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->window_ = window;
  }
  auto* self = reinterpret_cast<Win32FileListView*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (self == nullptr || self->window_ != window) return DefWindowProcA(window, message, wParam, lParam);
  return self->OnMessage(message, wParam, lParam);
}

LRESULT Win32FileListView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      theme_ = OpenThemeData(window_, L"Edit");
      return 0;
    case WM_THEMECHANGED:
      if (theme_ != nullptr) CloseThemeData(theme_);
      theme_ = OpenThemeData(window_, L"Edit");
      SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    case WM_NCPAINT:
      OnNcPaint(reinterpret_cast<HRGN>(wParam));
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window_, &paint);
      Paint(dc, paint.rcPaint);
      EndPaint(window_, &paint);
      return 0;
    }
    case WM_SIZE:
      first_ = std::min(first_, MaxFirstLine());
      xOffset_ = std::clamp(xOffset_, 0, MaxXOffset());
      UpdateScrollBars();
      PlaceCaret();
      InvalidateRect(window_, nullptr, FALSE);
      return 0;
    case WM_SETFONT:
      SetFont(reinterpret_cast<HFONT>(wParam));
      if (focused_) {
        DestroyCaret();
        CreateCaret(window_, nullptr, 1, lineHeight_);
        ShowCaret(window_);
      }
      Flush();
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    case WM_VSCROLL:
    case WM_HSCROLL:
      OnScroll(message == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      // Ctrl with the wheel zooms elsewhere; there is no zoom here.
      if (!(GET_KEYSTATE_WPARAM(wParam) & MK_CONTROL))
        OnWheel(GET_WHEEL_DELTA_WPARAM(wParam), message == WM_MOUSEHWHEEL);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
      OnKeyDown(wParam);
      return 0;
    case WM_CHAR:
      if (wParam == 1) SelectAll();  // Ctrl+A
      if (wParam == 3) Copy();       // Ctrl+C
      return 0;
    case WM_COPY:
      Copy();
      return 0;
    case WM_SETFOCUS:
      focused_ = true;
      CreateCaret(window_, nullptr, 1, lineHeight_);
      PlaceCaret();
      ShowCaret(window_);
      return 0;
    case WM_KILLFOCUS:
      focused_ = false;
      DestroyCaret();
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      SetFocus(window_);
      if (LineCount() == 0) return 0;
      const std::size_t line = LineAt(static_cast<short>(HIWORD(lParam)));
      // Shift extends the selection from where it began.
      Select((wParam & MK_SHIFT) && anchor_ ? *anchor_ : line, line);
      dragging_ = true;
      SetCapture(window_);
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (!dragging_ || !(wParam & MK_LBUTTON) || !anchor_) return 0;
      const int y = static_cast<short>(HIWORD(lParam));
      // Past an edge the view follows, so a selection can outgrow it.
      if (y < 0) ScrollBy(-1);
      if (y >= Client().bottom) ScrollBy(1);
      const std::size_t line = LineAt(std::clamp(y, 0, static_cast<int>(Client().bottom) - 1));
      if (line != active_) Select(*anchor_, line);
      return 0;
    }
    case WM_LBUTTONUP:
      if (dragging_) ReleaseCapture();
      return 0;
    case WM_CAPTURECHANGED:
      dragging_ = false;
      return 0;
    case WM_CONTEXTMENU:
      OnContextMenu(lParam);
      return 0;
    case WM_NCDESTROY: {
      if (theme_ != nullptr) CloseThemeData(theme_);
      theme_ = nullptr;
      // Before the owner deletes the font, which must not be left selected.
      if (measureDc_ != nullptr) DeleteDC(measureDc_);
      measureDc_ = nullptr;
      HWND window = window_;
      SetWindowLongPtrA(window, GWLP_USERDATA, 0);
      window_ = nullptr;
      return DefWindowProcA(window, message, wParam, lParam);
    }
  }
  return DefWindowProcA(window_, message, wParam, lParam);
}

}  // namespace tavorin
