/*
 * Builds a modal, resizable window around a report list view and returns once it is dismissed.
 * ShowPreviewWindow keeps a PreviewState on its stack for the whole run, and the message handler,
 * the layout and the message loop all work on that one object. The list view is given a row count
 * and no text; when it needs a cell it sends LVN_GETDISPINFOA and Handle formats that cell on the
 * spot. The children start at zero size, so the columns go in first and LayOut then places
 * everything. Closing just sets a flag that ends the loop, and the window is destroyed after it.
 */
#include "platform/win32/preview_window_win32.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win32/dpi_win32.h"
#include "platform/win32/window_impl_win32.h"

namespace tavorin {

namespace {

constexpr int kSummaryId = 100;

struct PreviewState {
  // Borrowed: the rows are read from it each time a cell is drawn, so it has to outlive the
  // window.
  const Preview* preview = nullptr;
  std::vector<PreviewColumn> columns;
  HWND window = nullptr;
  HWND summary = nullptr;
  HWND list = nullptr;
  HWND close = nullptr;
  int dpi = 96;
  // Ends the loop in ShowPreviewWindow; the handlers set it instead of destroying the window
  // themselves.
  bool done = false;
  std::string cell;  // the text handed to the list view last

  HWND Window() const { return window; }
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
};

int Scale(const PreviewState& state, int pixels) {
  return ScaleToDpi(pixels, static_cast<UINT>(state.dpi));
}

// Needs all three children and the inserted columns. At 96 DPI a client area of 760 by 420 gives a
// list 744 wide from y 28 (8 + 16 + 4) and a button at y 389 (420 - 8 - 23), which leaves the list
// 353 high.
void LayOut(PreviewState& state) {
  RECT client;
  GetClientRect(state.window, &client);
  const int margin = Scale(state, 8);
  const int buttonWidth = Scale(state, 75);
  const int buttonHeight = Scale(state, 23);
  const int summaryHeight = Scale(state, 16);
  const int width = client.right - 2 * margin;
  MoveWindow(state.summary, margin, margin, width, summaryHeight, TRUE);
  const int listTop = margin + summaryHeight + Scale(state, 4);
  const int buttonTop = client.bottom - margin - buttonHeight;
  // In a window too low for all parts the list shrinks to nothing rather than getting a negative
  // height.
  MoveWindow(state.list, margin, listTop, width, std::max(0, buttonTop - margin - listTop), TRUE);
  MoveWindow(state.close, client.right - margin - buttonWidth, buttonTop, buttonWidth, buttonHeight,
             TRUE);
  // The notes take what is left, so no scroll bar comes up for them alone.
  SendMessageA(state.list, LVM_SETCOLUMNWIDTH, state.columns.size() - 1, LVSCW_AUTOSIZE_USEHEADER);
}

LRESULT PreviewState::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  PreviewState* state = this;
  switch (message) {
    case WM_SIZE:
      // A size message can arrive while the window is still being created, before there are
      // children to place; the LayOut call after their creation makes up for it.
      if (state->list != nullptr) LayOut(*state);
      return 0;
    case WM_GETMINMAXINFO: {
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      limits->ptMinTrackSize = {Scale(*state, 300), Scale(*state, 160)};
      return 0;
    }
    case WM_COMMAND:
      // The Close button carries IDCANCEL, so a click on it and Esc, which IsDialogMessageA
      // translates, end here alike; Enter can arrive as IDOK.
      if (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK) {
        state->done = true;
        return 0;
      }
      break;
    // Not passed on to DefWindowProcA, which would destroy the window before the owner is enabled
    // again.
    case WM_CLOSE: state->done = true; return 0;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header->idFrom == kPreviewListId && header->code == LVN_GETDISPINFOA) {
        auto* info = reinterpret_cast<NMLVDISPINFOA*>(lParam);
        const auto row = static_cast<std::size_t>(info->item.iItem);
        const auto column = static_cast<std::size_t>(info->item.iSubItem);
        // A negative index turns into a huge unsigned one and fails the range test as well. The
        // buffer must hold at least the closing NUL.
        if ((info->item.mask & LVIF_TEXT) && row < state->preview->rows.size() &&
            column < state->columns.size() && info->item.cchTextMax > 0) {
          state->cell =
              PreviewCell(state->preview->rows[row], state->columns[column], kNativeSeparator);
          // Long text is cut to fit: a buffer of 260 takes 259 characters and the NUL.
          const std::size_t size =
              std::min(state->cell.size(), static_cast<std::size_t>(info->item.cchTextMax - 1));
          std::copy_n(state->cell.data(), size, info->item.pszText);
          info->item.pszText[size] = '\0';
        }
        return 0;
      }
      break;
    }
    default: break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

// The font stays the caller's and must live until the return. When registering the class or
// creating the window fails, this returns before the owner has been disabled.
void ShowPreviewWindow(HINSTANCE instance, HWND owner, const Preview& preview, HFONT font,
                       int dpi) {
  WNDCLASSEXA windowClass = {};
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kPreviewClass;
  if (!WindowImpl<PreviewState>::Register(instance, windowClass)) return;
  PreviewState state;
  state.preview = &preview;
  state.columns = PreviewColumns(preview);
  state.dpi = dpi;
  // Centred on the owner's screen, as the boxes are.
  MONITORINFO monitor = {};
  // GetMonitorInfoA fails unless the size is filled in.
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoA(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& work = monitor.rcWork;
  // The longest a date cell gets, in the window's font.
  int dateWidth = 0;
  if (std::find(state.columns.begin(), state.columns.end(), PreviewColumn::Date) !=
      state.columns.end()) {
    constexpr char kLongestDate[] = "2026-07-12 18:15:03.250 (modified)";
    HDC dc = GetDC(owner);
    // A fresh DC holds the system font, so the window's own is selected for measuring and the old
    // one put back before the release.
    HGDIOBJ old = SelectObject(dc, font);
    SIZE extent = {};
    GetTextExtentPoint32A(dc, kLongestDate, static_cast<int>(sizeof(kLongestDate) - 1), &extent);
    SelectObject(dc, old);
    ReleaseDC(owner, dc);
    dateWidth = extent.cx + ScaleToDpi(16, static_cast<UINT>(dpi));
  }
  // At 96 DPI without a date column the window is 760 wide; on a work area 800 wide it is held to
  // 720, with 40 left on either side.
  const int width = std::min<int>(ScaleToDpi(760, static_cast<UINT>(dpi)) + dateWidth,
                                  (work.right - work.left) * 9 / 10);
  const int height =
      std::min<int>(ScaleToDpi(420, static_cast<UINT>(dpi)), (work.bottom - work.top) * 9 / 10);
  // Created hidden, with the state as creation parameter; it is shown once the list is filled and
  // laid out.
  state.window =
      CreateWindowExA(WS_EX_DLGMODALFRAME, kPreviewClass, "Preview",
                      WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN,
                      work.left + (work.right - work.left - width) / 2,
                      work.top + (work.bottom - work.top - height) / 2, width, height, owner,
                      nullptr, instance, &state);
  if (state.window == nullptr) return;

  const std::string summary = PreviewSummary(preview);
  state.summary = CreateWindowExA(
      0, "STATIC", summary.c_str(), WS_CHILD | WS_VISIBLE | SS_NOPREFIX, 0, 0, 0, 0, state.window,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kSummaryId)), instance, nullptr);
  state.list = CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEWA, "",
                               WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA |
                                   LVS_SHOWSELALWAYS | LVS_SINGLESEL,
                               0, 0, 0, 0, state.window,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPreviewListId)),
                               instance, nullptr);
  state.close = CreateWindowExA(
      0, "BUTTON", "&Close", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 0, 0,
      state.window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDCANCEL)), instance, nullptr);
  for (HWND child : {state.summary, state.list, state.close})
    SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SendMessageA(state.list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
               LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  // The notes carry the explanations and get the most room; the paths give
  // way first. A date is never cut.
  for (std::size_t column = 0; column < state.columns.size(); ++column) {
    int columnWidth = 260;
    switch (state.columns[column]) {
      case PreviewColumn::Number: columnWidth = 55; break;
      case PreviewColumn::File: columnWidth = 280; break;
      case PreviewColumn::Date: columnWidth = dateWidth; break;
      case PreviewColumn::NewName: columnWidth = 140; break;
      case PreviewColumn::Note: columnWidth = 260; break;
    }
    // A copy, because the header structure wants a writable pointer; it lives until the insert
    // message has returned.
    std::string title(PreviewColumnTitle(preview, state.columns[column]));
    LVCOLUMNA header = {};
    header.mask = LVCF_TEXT | LVCF_WIDTH;
    // The date width was measured in device pixels and must not be scaled twice. The others are
    // meant for 96 DPI: 140 becomes 210 at 144.
    header.cx = state.columns[column] == PreviewColumn::Date
                    ? columnWidth
                    : ScaleToDpi(columnWidth, static_cast<UINT>(dpi));
    header.pszText = title.data();
    SendMessageA(state.list, LVM_INSERTCOLUMNA, column, reinterpret_cast<LPARAM>(&header));
  }
  SendMessageA(state.list, LVM_SETITEMCOUNT, static_cast<WPARAM>(preview.rows.size()),
               LVSICF_NOINVALIDATEALL);
  LayOut(state);

  // Disabling the owner is what makes the window modal; the loop below still dispatches the
  // owner's paint messages.
  EnableWindow(owner, FALSE);
  ShowWindow(state.window, SW_SHOW);
  SetFocus(state.list);
  MSG message = {};
  bool quit = false;
  while (!state.done) {
    // WM_QUIT makes GetMessageA return 0, so the loop can end without `done` being set.
    if (GetMessageA(&message, nullptr, 0, 0) <= 0) {
      quit = true;
      break;
    }
    // Handles Tab, Esc and Enter; what it has processed must not be dispatched a second time.
    if (IsDialogMessageA(state.window, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  // The owner first, so the system does not hand the activation elsewhere.
  EnableWindow(owner, TRUE);
  SetActiveWindow(owner);
  DestroyWindow(state.window);
  // The program's own loop must still see a quit that came in meanwhile.
  if (quit) PostQuitMessage(static_cast<int>(message.wParam));
}

}  // namespace tavorin
