#include "platform/win32/file_list_view_win32.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace tavorin {

namespace {

constexpr UINT kCopyItem = 1;
constexpr UINT kSelectAllItem = 2;

bool ControlDown() { return GetKeyState(VK_CONTROL) < 0; }

std::wstring Widened(const std::string& line) {
  // The list holds text in the program's code page, as the A functions take it.
  const int size = static_cast<int>(std::min<std::size_t>(line.size(), INT_MAX));
  std::wstring wide(
      static_cast<std::size_t>(MultiByteToWideChar(CP_ACP, 0, line.data(), size, nullptr, 0)),
      L'\0');
  if (!wide.empty())
    MultiByteToWideChar(CP_ACP, 0, line.data(), size, wide.data(), static_cast<int>(wide.size()));
  return wide;
}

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

bool Win32FileListView::Create(HWND parent, int id, HINSTANCE instance, const char* name) {
  measureDc_ = CreateCompatibleDC(nullptr);
  SetFont(nullptr);
  // One column without a header: a list of lines, each a whole path.
  window_ = CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEWA, name,
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA |
                                LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS,
                            0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                            instance, nullptr);
  if (window_ == nullptr) return false;
  ListView_SetExtendedListViewStyle(window_, LVS_EX_DOUBLEBUFFER);
  LVCOLUMNA column = {};
  column.mask = LVCF_WIDTH;
  column.cx = 0;
  SendMessageA(window_, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
  SetWindowSubclass(window_, ListProc, 1, reinterpret_cast<DWORD_PTR>(this));
  // The list asks its parent for every line it shows; the answers are here.
  parent_ = parent;
  SetWindowSubclass(parent_, ParentProc, reinterpret_cast<UINT_PTR>(this),
                    reinterpret_cast<DWORD_PTR>(this));
  return true;
}

void Win32FileListView::SetList(const FileList* list) {
  list_ = list;
  ListChanged({FileListChange::Kind::Reset, 0});
}

void Win32FileListView::SetFont(HFONT font) {
  font_ = font;
  SelectObject(measureDc_, font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT));
  INT widths[128] = {};
  GetCharWidth32W(measureDc_, 0, 127, widths);
  std::copy(std::begin(widths), std::end(widths), advance_.begin());
  // Any byte above 127 pushes the sum past kNotAscii, whatever the line's length.
  std::fill(advance_.begin() + 128, advance_.end(), kNotAscii);
  measureAll_ = true;
}

int Win32FileListView::LineWidth(const std::string& line) {
  // A path of plain ASCII costs a table look-up per character and not one
  // branch, so a batch can measure every line it rewrites.
  std::int64_t width = 0;
  for (const char c : line) width += advance_[static_cast<unsigned char>(c)];
  if (width < kNotAscii) return static_cast<int>(width);
  // Measured by the list itself, which turns the bytes into characters and
  // draws them its own way.
  if (window_ != nullptr) return ListView_GetStringWidth(window_, line.c_str());
  const std::wstring wide = Widened(line);
  SIZE size = {};
  GetTextExtentPoint32W(measureDc_, wide.data(), static_cast<int>(wide.size()), &size);
  return size.cx;
}

void Win32FileListView::MeasureAll() {
  measureAll_ = false;
  contentWidth_ = 0;
  if (list_ == nullptr) return;
  for (const std::string& line : list_->Entries())
    contentWidth_ = std::max(contentWidth_, LineWidth(line));
}

void Win32FileListView::ListChanged(const FileListChange& change) {
  if (change.kind == FileListChange::Kind::Reset) {
    reset_ = true;
    // Measured once, when the list is next shown, however often it is
    // reset before that.
    measureAll_ = true;
  }
  // A rewritten or new line is measured when the list first shows it: a
  // batch rewrites thousands of lines nobody looks at.
  pending_ = true;
}

void Win32FileListView::Flush() {
  pending_ = false;
  if (measureAll_) MeasureAll();
  if (window_ == nullptr) return;
  const std::size_t count = LineCount();
  const auto items = static_cast<WPARAM>(std::min<std::size_t>(count, INT_MAX));
  if (reset_) {
    reset_ = false;
    SendMessageA(window_, LVM_SETITEMCOUNT, items, 0);
    ListView_SetItemState(window_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    // A new list shows from its top left.
    if (count > 0) ListView_EnsureVisible(window_, 0, FALSE);
    ListView_Scroll(window_, -HorizontalOffset(), 0);
  } else if (count != shownCount_) {
    // The view stays where the user left it while a batch rewrites the
    // lines under it, as the edit control's did.
    SendMessageA(window_, LVM_SETITEMCOUNT, items, LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
  }
  shownCount_ = count;
  FitColumn();
  InvalidateRect(window_, nullptr, FALSE);
  UpdateWindow(window_);
  // Lines shown for the first time may have been wider than any before.
  if (FitColumn()) UpdateWindow(window_);
}

bool Win32FileListView::FitColumn() {
  // The column is as wide as the widest line, so no line is ever cut short
  // and the list scrolls sideways instead. It only grows between two
  // resets, as an edit control's range does.
  TEXTMETRICA metrics = {};
  GetTextMetricsA(measureDc_, &metrics);
  const int width = contentWidth_ + 2 * metrics.tmAveCharWidth + 4;
  if (width == columnWidth_ || window_ == nullptr) return false;
  columnWidth_ = width;
  ListView_SetColumnWidth(window_, 0, width);
  return true;
}

void Win32FileListView::Shown(const std::string& line) {
  const int width = LineWidth(line);
  if (width <= contentWidth_) return;
  contentWidth_ = width;
  // Not while the list paints: once it is done, or at the next Flush.
  if (!fitPosted_ && window_ != nullptr)
    fitPosted_ = PostMessageA(window_, FitMessage(), 0, 0) != 0;
}

UINT Win32FileListView::FitMessage() {
  static const UINT message = RegisterWindowMessageA("TavorinFitFileListColumn");
  return message;
}

LRESULT Win32FileListView::OnNotify(NMHDR* header) {
  switch (header->code) {
    case LVN_GETDISPINFOA: {
      auto* info = reinterpret_cast<NMLVDISPINFOA*>(header);
      LVITEMA& item = info->item;
      if (!(item.mask & LVIF_TEXT) || item.pszText == nullptr || item.cchTextMax <= 0) return 0;
      const auto row = static_cast<std::size_t>(std::max(0, item.iItem));
      const std::string line = Line(row);
      const std::size_t length =
          std::min<std::size_t>(line.size(), static_cast<std::size_t>(item.cchTextMax - 1));
      std::memcpy(item.pszText, line.data(), length);
      item.pszText[length] = '\0';
      Shown(line);
      return 0;
    }
    case LVN_GETDISPINFOW: {
      auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
      LVITEMW& item = info->item;
      if (!(item.mask & LVIF_TEXT) || item.pszText == nullptr || item.cchTextMax <= 0) return 0;
      const std::string bytes = Line(static_cast<std::size_t>(std::max(0, item.iItem)));
      const std::wstring line = Widened(bytes);
      const std::size_t length =
          std::min<std::size_t>(line.size(), static_cast<std::size_t>(item.cchTextMax - 1));
      std::copy_n(line.data(), length, item.pszText);
      item.pszText[length] = L'\0';
      Shown(bytes);
      return 0;
    }
    case LVN_ODFINDITEMA:
    case LVN_ODFINDITEMW:
      // Every line starts with the same folder; typing finds nothing useful.
      return -1;
  }
  return 0;
}

bool Win32FileListView::OnKey(WPARAM key) {
  if (!ControlDown()) return false;
  if (key == 'A') {
    SelectAll();
    return true;
  }
  if (key == 'C' || key == VK_INSERT) {
    Copy();
    return true;
  }
  return false;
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

std::size_t Win32FileListView::FirstVisibleLine() const {
  return window_ != nullptr ? static_cast<std::size_t>(std::max(0, ListView_GetTopIndex(window_)))
                            : 0;
}

std::size_t Win32FileListView::VisibleLineCount() const {
  return window_ != nullptr
             ? static_cast<std::size_t>(std::max(1, ListView_GetCountPerPage(window_)))
             : 1;
}

int Win32FileListView::LineHeight() const {
  RECT line = {};
  line.left = LVIR_BOUNDS;
  if (window_ != nullptr && LineCount() > 0 &&
      SendMessageA(window_, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&line)))
    return line.bottom - line.top;
  TEXTMETRICA metrics = {};
  GetTextMetricsA(measureDc_, &metrics);
  return metrics.tmHeight;
}

int Win32FileListView::HorizontalOffset() const {
  return window_ != nullptr ? GetScrollPos(window_, SB_HORZ) : 0;
}

std::vector<std::size_t> Win32FileListView::SelectedLines() const {
  std::vector<std::size_t> lines;
  if (window_ == nullptr) return lines;
  lines.reserve(static_cast<std::size_t>(ListView_GetSelectedCount(window_)));
  for (int i = ListView_GetNextItem(window_, -1, LVNI_SELECTED); i >= 0;
       i = ListView_GetNextItem(window_, i, LVNI_SELECTED)) {
    if (static_cast<std::size_t>(i) >= LineCount()) break;
    lines.push_back(static_cast<std::size_t>(i));
  }
  return lines;
}

void Win32FileListView::SelectAll() {
  if (window_ != nullptr && LineCount() > 0)
    ListView_SetItemState(window_, -1, LVIS_SELECTED, LVIS_SELECTED);
}

std::string Win32FileListView::SelectedText() const {
  std::string text;
  for (const std::size_t line : SelectedLines()) {
    if (!text.empty()) text += "\r\n";
    text += list_->Entries()[line];
  }
  return text;
}

bool Win32FileListView::Copy() {
  const std::vector<std::size_t> lines = SelectedLines();
  if (lines.empty()) return false;
  const std::string text = SelectedText();
  if (!OpenClipboard(window_)) return false;
  EmptyClipboard();
  // The Unicode text too: the system would make it from the ANSI text with
  // the clipboard locale's code page, which need not be the program's.
  const std::wstring wide = Widened(text);
  const bool copied = PutOnClipboard(CF_TEXT, text.c_str(), text.size() + 1);
  if (copied) PutOnClipboard(CF_UNICODETEXT, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
  CloseClipboard();
  return copied;
}

void Win32FileListView::OnContextMenu(LPARAM position) {
  POINT at = {static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
  if (position == -1) {
    // From the keyboard: at the focused line, or the list's corner.
    RECT line = {};
    line.left = LVIR_LABEL;
    const int focused = ListView_GetNextItem(window_, -1, LVNI_FOCUSED);
    if (focused < 0 || !SendMessageA(window_, LVM_GETITEMRECT, static_cast<WPARAM>(focused),
                                     reinterpret_cast<LPARAM>(&line)))
      line = RECT{};
    at = {line.left, line.bottom};
    ClientToScreen(window_, &at);
  }
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING | (ListView_GetSelectedCount(window_) > 0 ? MF_ENABLED : MF_GRAYED),
              kCopyItem, "&Copy\tCtrl+C");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING | (LineCount() > 0 ? MF_ENABLED : MF_GRAYED), kSelectAllItem,
              "Select &All\tCtrl+A");
  const UINT chosen = static_cast<UINT>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, window_, nullptr));
  DestroyMenu(menu);
  if (chosen == kCopyItem) Copy();
  if (chosen == kSelectAllItem) SelectAll();
}

LRESULT CALLBACK Win32FileListView::ParentProc(HWND parent, UINT message, WPARAM wParam,
                                               LPARAM lParam, UINT_PTR id, DWORD_PTR self) {
  auto* view = reinterpret_cast<Win32FileListView*>(self);
  if (message == WM_NOTIFY && view->window_ != nullptr &&
      reinterpret_cast<NMHDR*>(lParam)->hwndFrom == view->window_)
    return view->OnNotify(reinterpret_cast<NMHDR*>(lParam));
  if (message == WM_NCDESTROY) RemoveWindowSubclass(parent, ParentProc, id);
  return DefSubclassProc(parent, message, wParam, lParam);
}

LRESULT CALLBACK Win32FileListView::ListProc(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam, UINT_PTR, DWORD_PTR self) {
  auto* view = reinterpret_cast<Win32FileListView*>(self);
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(window, ListProc, 1);
    if (view->parent_ != nullptr)
      RemoveWindowSubclass(view->parent_, ParentProc, reinterpret_cast<UINT_PTR>(view));
    view->parent_ = nullptr;
    view->window_ = nullptr;
    return DefSubclassProc(window, message, wParam, lParam);
  }
  return view->OnMessage(message, wParam, lParam);
}

LRESULT Win32FileListView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == FitMessage()) {
    fitPosted_ = false;
    FitColumn();
    return 0;
  }
  switch (message) {
    case WM_PAINT: ++paintCount_; break;
    case WM_SETFONT: SetFont(reinterpret_cast<HFONT>(wParam)); break;
    case WM_KEYDOWN:
      if (OnKey(wParam)) return 0;
      break;
    case WM_CHAR:
      // Ctrl+A and Ctrl+C have been handled as keys; the list would only
      // beep at them as characters.
      if (wParam < 32) return 0;
      break;
    case WM_COPY: Copy(); return 0;
    case WM_CONTEXTMENU: OnContextMenu(lParam); return 0;
    case WM_SETFOCUS: {
      const LRESULT result = DefSubclassProc(window_, message, wParam, lParam);
      // The focus always shows: on a line of those in view, selecting nothing.
      SendMessageA(window_, WM_UPDATEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
      if (LineCount() > 0 && ListView_GetNextItem(window_, -1, LVNI_FOCUSED) < 0)
        ListView_SetItemState(window_, static_cast<int>(FirstVisibleLine()), LVIS_FOCUSED,
                              LVIS_FOCUSED);
      return result;
    }
  }
  return DefSubclassProc(window_, message, wParam, lParam);
}

}  // namespace tavorin
