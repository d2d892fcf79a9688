#include "platform/win32/main_window_win32.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>

#include <shlobj.h>

#include "platform/win32/about_box_win32.h"
#include "platform/win32/dialogs_win32.h"
#include "platform/win32/dpi_win32.h"
#include "platform/win32/dropped_paths_win32.h"
#include "platform/win32/help_win32.h"
#include "platform/win32/preview_window_win32.h"
#include "platform/win32/resource_ids.h"
#include "platform/win32/toolbar_images_win32.h"
#include "platform/win32/workspace_win32.h"
#include "ui/form_layout.h"

namespace tavorin {

namespace {

constexpr char kMainClass[] = "MainForm";
constexpr int kCommandBase = 100;
constexpr int kToolbarId = 10;
constexpr int kNameBoxId = 11;
constexpr int kFileListId = 12;
constexpr int kStopButtonId = 13;
// Brings the work's results over to the list while it runs.
constexpr UINT_PTR kPumpTimerId = 1;
constexpr UINT kPumpMilliseconds = 25;

HICON LoadProgramIcon(HINSTANCE instance, int size) {
  return static_cast<HICON>(
      LoadImageA(instance, MAKEINTRESOURCEA(IDI_TAVORIN), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

std::string MenuText(std::string_view caption, std::string_view shortcut) {
  std::string text(caption);
  if (!shortcut.empty()) {
    text += '\t';
    text += shortcut;
  }
  return text;
}

// The accelerator of a command row's shortcut text ("F1", "Ctrl+Z"); its
// command is the caller's to fill in.
std::optional<ACCEL> AcceleratorFor(std::string_view shortcut) {
  if (shortcut.empty()) return std::nullopt;
  ACCEL accel = {};
  accel.fVirt = FVIRTKEY;
  for (const auto& [prefix, flag] :
       {std::pair<std::string_view, BYTE>{"Ctrl+", FCONTROL}, {"Shift+", FSHIFT}, {"Alt+", FALT}}) {
    if (shortcut.substr(0, prefix.size()) == prefix) {
      accel.fVirt |= flag;
      shortcut.remove_prefix(prefix.size());
    }
  }
  if (shortcut.size() == 1 &&
      ((shortcut[0] >= 'A' && shortcut[0] <= 'Z') || (shortcut[0] >= '0' && shortcut[0] <= '9'))) {
    accel.key = static_cast<WORD>(shortcut[0]);
  } else if (shortcut.size() >= 2 && shortcut[0] == 'F') {
    const int n = std::atoi(std::string(shortcut.substr(1)).c_str());
    if (n < 1 || n > 24) return std::nullopt;
    accel.key = static_cast<WORD>(VK_F1 + n - 1);
  } else {
    return std::nullopt;
  }
  return accel;
}

std::string WindowText(HWND window) {
  std::string text(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1, '\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace

int Win32MainWindow::CommandControlId(CommandId command) {
  return kCommandBase + static_cast<int>(command);
}

Win32MainWindow::Win32MainWindow(HINSTANCE instance, const ApplicationInfo& application,
                                 FileSystem& fileSystem, Workspace& workspace, SettingsHive& hive)
    : instance_(instance), application_(application), form_(*this, workspace, fileSystem, hive) {
  // A sorted selection comes in the order the system's sorted list box gives.
  form_.stagingList.SetOrder(&listBoxOrder_);
}

Win32MainWindow::~Win32MainWindow() {
  // A batch ends after its file in hand before the window goes.
  if (form_.Busy()) {
    Run([this] { form_.StopClick(); });
    WaitForWork();
  }
  runner_.Join();
  if (window_ != nullptr) DestroyWindow(window_);
  if (accelerators_ != nullptr) DestroyAcceleratorTable(accelerators_);
  if (images_ != nullptr) ImageList_Destroy(images_);
  if (font_ != nullptr) DeleteObject(font_);
  for (HICON icon : {bigIcon_, smallIcon_})
    if (icon != nullptr) DestroyIcon(icon);
}

void Win32MainWindow::WaitForWork() {
  // The worker may be waiting for an answer from this thread: the loop goes
  // on until the work has ended. A quit that comes meanwhile is the
  // caller's, and stays for its loop.
  std::optional<WPARAM> quit;
  while (form_.Busy()) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        quit = message.wParam;
        continue;
      }
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    Run([this] { form_.PumpWork(); });
    if (form_.Busy()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  if (quit) PostQuitMessage(static_cast<int>(*quit));
}

void Win32MainWindow::EndSession() {
  // A box of the batch's that this thread is inside of holds the worker
  // between two files: nothing is in hand, and nothing moves until the box
  // has its answer, which waiting here would never give it. The settings
  // are saved now instead, and the batch stops after the box.
  if (workerWaiting_ > 0) {
    Run([this] {
      form_.StopClick();
      form_.SaveSettings();
    });
    return;
  }
  Run([this] { form_.WMEndSession(); });
  // The system may end the process as soon as this returns: not before the
  // file in hand has been moved.
  WaitForWork();
}

bool Win32MainWindow::Create() {
  WNDCLASSEXA windowClass = {};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.hIcon = LoadProgramIcon(instance_, GetSystemMetrics(SM_CXICON));
  windowClass.hIconSm = LoadProgramIcon(instance_, GetSystemMetrics(SM_CXSMICON));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kMainClass;
  if (!WindowImpl<Win32MainWindow>::Register(instance_, windowClass)) return false;
  dpi_ = static_cast<int>(SystemDpi());
  BuildMenu();
  // Placed where it was designed, not where the system would cascade it.
  window_ = CreateWindowExA(0, kMainClass, kMainFormCaption, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                            kMainFormBounds.left, kMainFormBounds.top, Scale(kMainFormBounds.width),
                            Scale(kMainFormBounds.height), nullptr, menu_, instance_, this);
  if (window_ == nullptr) return false;
  runner_.SetWindow(window_);
  // The monitor the window landed on may be scaled otherwise than the system.
  const int dpi = static_cast<int>(WindowDpi(window_));
  if (dpi != dpi_) {
    dpi_ = dpi;
    SetWindowPos(window_, nullptr, 0, 0, Scale(kMainFormBounds.width),
                 Scale(kMainFormBounds.height), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  font_ = CreateUiFont(static_cast<UINT>(dpi_));
  SetIcons();
  CreateControls();
  std::vector<ACCEL> keys;
  for (const MenuLayout& menu : MainMenu())
    for (const MenuItemRow& item : menu.items)
      if (const std::optional<ACCEL> key = AcceleratorFor(item.shortcut)) {
        ACCEL accel = *key;
        accel.cmd = static_cast<WORD>(CommandControlId(item.command));
        keys.push_back(accel);
        keys_.emplace_back(accel, item.command);
      }
  if (!keys.empty())
    accelerators_ = CreateAcceleratorTableA(keys.data(), static_cast<int>(keys.size()));
  LayOut();

  Run([this] { form_.FormCreate(); });
  if (form_.acceptsDrops) DragAcceptFiles(window_, TRUE);
  StateChanged();
  return true;
}

void Win32MainWindow::Show(int showCommand) {
  ShowWindow(window_, showCommand);
  UpdateWindow(window_);
  SetFocus(nameBox_);
}

void Win32MainWindow::BuildMenu() {
  menu_ = CreateMenu();
  for (const MenuLayout& entry : MainMenu()) {
    HMENU popup = CreatePopupMenu();
    HMENU target = popup;
    for (const MenuItemRow& item : entry.items) {
      switch (item.kind) {
        case MenuItemKind::Separator: AppendMenuA(target, MF_SEPARATOR, 0, nullptr); break;
        case MenuItemKind::SubmenuBegin: {
          HMENU submenu = CreatePopupMenu();
          AppendMenuA(target, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(submenu),
                      std::string(item.caption).c_str());
          target = submenu;
          break;
        }
        case MenuItemKind::SubmenuEnd: target = popup; break;
        case MenuItemKind::Command:
          AppendMenuA(target, MF_STRING, static_cast<UINT_PTR>(CommandControlId(item.command)),
                      MenuText(item.caption, item.shortcut).c_str());
          if (item.radio) {
            // One of a group of which exactly one is checked: a radio mark.
            MENUITEMINFOA info = {};
            info.cbSize = sizeof(info);
            info.fMask = MIIM_FTYPE;
            info.fType = MFT_STRING | MFT_RADIOCHECK;
            SetMenuItemInfoA(target, static_cast<UINT>(CommandControlId(item.command)), FALSE,
                             &info);
          }
          break;
      }
    }
    AppendMenuA(menu_, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup),
                std::string(entry.caption).c_str());
  }
}

void Win32MainWindow::BuildToolbar() {
  toolbar_ = CreateWindowExA(0, TOOLBARCLASSNAMEA, nullptr,
                             WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS |
                                 CCS_NODIVIDER | CCS_NORESIZE | CCS_NOPARENTALIGN,
                             0, 0, 0, Scale(kToolBarHeight), window_,
                             reinterpret_cast<HMENU>(kToolbarId), instance_, nullptr);
  SendMessageA(toolbar_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);

  std::vector<TBBUTTON> buttons;
  std::vector<std::string> captions;
  captions.reserve(ToolbarButtons().size());
  for (const ToolButtonRow& entry : ToolbarButtons()) {
    TBBUTTON button = {};
    if (entry.image < 0) {
      button.iBitmap = Scale(kToolSeparatorWidth);
      button.fsStyle = BTNS_SEP;
    } else {
      captions.emplace_back(entry.caption);
      button.iBitmap = entry.image;
      button.idCommand = CommandControlId(entry.command);
      button.fsState = TBSTATE_ENABLED;
      button.fsStyle = BTNS_BUTTON;
      button.iString = reinterpret_cast<INT_PTR>(captions.back().c_str());
    }
    buttons.push_back(button);
  }
  SendMessageA(toolbar_, TB_ADDBUTTONSA, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
  SizeToolbar();
}

void Win32MainWindow::SizeToolbar() {
  SendMessageA(toolbar_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  const int imageSize = Scale(kToolImageSize);
  HIMAGELIST images = LoadToolbarImages(instance_, imageSize, 4);
  SendMessageA(toolbar_, TB_SETBITMAPSIZE, 0, MAKELPARAM(imageSize, imageSize));
  SendMessageA(toolbar_, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
  if (images_ != nullptr) ImageList_Destroy(images_);
  images_ = images;

  // A separator's width lives in its image index.
  const int count = static_cast<int>(SendMessageA(toolbar_, TB_BUTTONCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    TBBUTTON button = {};
    if (!SendMessageA(toolbar_, TB_GETBUTTON, static_cast<WPARAM>(i),
                      reinterpret_cast<LPARAM>(&button)) ||
        !(button.fsStyle & BTNS_SEP))
      continue;
    TBBUTTONINFOA info = {};
    info.cbSize = sizeof(info);
    info.dwMask = TBIF_BYINDEX | TBIF_IMAGE | TBIF_SIZE;
    info.iImage = Scale(kToolSeparatorWidth);
    info.cx = static_cast<WORD>(Scale(kToolSeparatorWidth));
    SendMessageA(toolbar_, TB_SETBUTTONINFOA, static_cast<WPARAM>(i),
                 reinterpret_cast<LPARAM>(&info));
  }
  const int width = Scale(kToolButtonWidth);
  SendMessageA(toolbar_, TB_SETBUTTONWIDTH, 0, MAKELPARAM(width, width));
  SendMessageA(toolbar_, TB_SETBUTTONSIZE, 0, MAKELPARAM(width, Scale(kToolButtonHeight)));
}

void Win32MainWindow::SetIcons() {
  HICON big = LoadProgramIcon(instance_, SystemMetricForDpi(SM_CXICON, static_cast<UINT>(dpi_)));
  HICON little =
      LoadProgramIcon(instance_, SystemMetricForDpi(SM_CXSMICON, static_cast<UINT>(dpi_)));
  SendMessageA(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  SendMessageA(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(little));
  for (HICON icon : {bigIcon_, smallIcon_})
    if (icon != nullptr) DestroyIcon(icon);
  bigIcon_ = big;
  smallIcon_ = little;
}

void Win32MainWindow::DpiChanged(int dpi, LPARAM suggested) {
  dpi_ = dpi;
  HFONT old = font_;
  font_ = CreateUiFont(static_cast<UINT>(dpi_));
  for (HWND control : {nameLabel_, nameBox_, fileList_.Handle()})
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
  statusLine_.SetFont(font_);
  SizeToolbar();
  SetIcons();
  if (old != nullptr) DeleteObject(old);
  MoveToSuggestedRect(window_, suggested);
  LayOut();
  InvalidateRect(window_, nullptr, TRUE);
}

void Win32MainWindow::CreateControls() {
  BuildToolbar();

  nameLabel_ = CreateWindowExA(0, "STATIC", kNameLabelCaption,
                               WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0, 0, 0, 0,
                               window_, nullptr, instance_, nullptr);
  nameBox_ = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "",
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, 0, 0, 0,
                             0, window_, reinterpret_cast<HMENU>(kNameBoxId), instance_, nullptr);
  // One entry per line, never wrapped: a long path scrolls sideways.
  fileList_.Create(window_, kFileListId, instance_);
  fileList_.SetList(&form_.fileList);
  for (HWND control : {nameLabel_, nameBox_, fileList_.Handle()})
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  SetWindowSubclass(nameBox_, NameBoxProc, 1, reinterpret_cast<DWORD_PTR>(this));

  tooltip_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_,
                             nullptr, instance_, nullptr);
  TOOLINFOA tool = {};
  tool.cbSize = TTTOOLINFOA_V2_SIZE;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = window_;
  tool.uId = reinterpret_cast<UINT_PTR>(nameBox_);
  tool.lpszText = const_cast<char*>(kNameBoxHint);
  SendMessageA(tooltip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));

  statusLine_.Create(window_, instance_, kStopButtonId, tooltip_);
  statusLine_.SetFont(font_);
}

void Win32MainWindow::LayOut() {
  if (toolbar_ == nullptr) return;
  RECT client;
  GetClientRect(window_, &client);
  const int width = client.right;
  const int namePanelTop = Scale(kToolBarHeight + kBevelHeight);
  SetWindowPos(toolbar_, nullptr, 0, 0, width, Scale(kToolBarHeight), SWP_NOZORDER);

  HDC dc = GetDC(nameLabel_);
  HGDIOBJ old = SelectObject(dc, font_);
  SIZE label = {};
  GetTextExtentPoint32A(dc, kNameLabelCaption, static_cast<int>(std::strlen(kNameLabelCaption)),
                        &label);
  TEXTMETRICA metrics = {};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(nameLabel_, dc);
  // Hinted text can draw a few pixels wider than it measures (Wine's does at
  // 125 %): a character's width to spare.
  const int labelWidth = static_cast<int>(label.cx + metrics.tmAveCharWidth);
  SetWindowPos(nameLabel_, nullptr, Scale(kNameLabelLeft), namePanelTop + Scale(kNameLabelTop),
               labelWidth, label.cy, SWP_NOZORDER);

  // Scaled text is not always as wide as scaled pixels: the label keeps its
  // whole caption and nameBox moves right when it must.
  const int nameBoxLeft =
      std::max(Scale(kNameBoxBounds.left), Scale(kNameLabelLeft) + labelWidth + Scale(2));
  SetWindowPos(nameBox_, nullptr, nameBoxLeft, namePanelTop + Scale(kNameBoxBounds.top),
               std::max(0, NameBoxWidthFor(width, nameBoxLeft)), Scale(kNameBoxBounds.height),
               SWP_NOZORDER);
  LayOutList();
}

void Win32MainWindow::LayOutList() {
  HWND list = fileList_.Handle();
  if (list == nullptr) return;
  RECT client;
  GetClientRect(window_, &client);
  const int listPanelTop = Scale(kToolBarHeight + kBevelHeight + kNamePanelHeight);
  // Inside listPanel's one-pixel bevel, above the status line.
  const RECT status = StatusArea();
  // A list view resized while shown paints its frame and themed scroll bars
  // at once, twice over, even while WM_SETREDRAW has stopped its lines: up
  // to a tenth of a second under Wine, inside the message that brings the
  // status line mid-batch. Hidden from drawing as DefWindowProc's
  // WM_SETREDRAW hides a window (the list view keeps that message for
  // itself), it is resized unseen and painted once, at its next WM_PAINT.
  const bool shown = (GetWindowLongPtrA(list, GWL_STYLE) & WS_VISIBLE) != 0;
  if (shown) DefWindowProcA(list, WM_SETREDRAW, FALSE, 0);
  SetWindowPos(list, nullptr, 1, listPanelTop + 1, std::max(0, static_cast<int>(client.right) - 2),
               std::max(0, static_cast<int>(status.top) - listPanelTop - 2),
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_DEFERERASE);
  if (shown) DefWindowProcA(list, WM_SETREDRAW, TRUE, 0);
  RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
  // Laid out while hidden too, so that the line appears in its place and
  // nothing of it moves once it shows.
  const RECT line = {0, client.bottom - Win32StatusLine::Height(dpi_), client.right, client.bottom};
  statusLine_.LayOut(line, dpi_);
}

RECT Win32MainWindow::StatusArea() const {
  RECT client;
  GetClientRect(window_, &client);
  const int height = statusLine_.Visible() ? Win32StatusLine::Height(dpi_) : 0;
  return {0, client.bottom - height, client.right, client.bottom};
}

void Win32MainWindow::Paint(HDC dc) {
  RECT client;
  GetClientRect(window_, &client);
  const int bevelTop = Scale(kToolBarHeight);
  const int namePanelTop = Scale(kToolBarHeight + kBevelHeight);
  const int listPanelTop = namePanelTop + Scale(kNamePanelHeight);
  RECT bevel = {0, bevelTop, client.right, bevelTop + 2};
  DrawEdge(dc, &bevel, EDGE_ETCHED, BF_TOP);
  RECT namePanel = {0, namePanelTop, client.right, listPanelTop};
  DrawEdge(dc, &namePanel, BDR_RAISEDINNER, BF_RECT);
  const RECT status = StatusArea();
  RECT listPanel = {0, listPanelTop, client.right, status.top};
  DrawEdge(dc, &listPanel, BDR_RAISEDINNER, BF_RECT);
  if (statusLine_.Visible()) statusLine_.Paint(dc, status);
}

template <typename F>
void Win32MainWindow::Run(F&& handler) {
  ++handlerDepth_;
  try {
    handler();
  } catch (const std::exception& e) {
    // No exception may unwind through the system's window procedures.
    ShowError(e.what());
  }
  --handlerDepth_;
  if (handlerDepth_ > 0) return;
  // A command clears the last batch's summary without any other change the
  // form would announce.
  ShowWork();
  // While work runs, its results come over every few tens of milliseconds;
  // the list on screen follows them no oftener than a refresh allows.
  if (listDirty_ && (!form_.Busy() || GetTickCount64() - lastRefresh_ >= refreshGap_))
    RefreshFileList();
  if (quitRequested_ && !quitPosted_) {
    quitPosted_ = true;
    EndProgram();
  }
}

void Win32MainWindow::DropFiles(HDROP drop) {
  DropRelease release(drop);
  DropPaths(DroppedPaths(drop));
}

void Win32MainWindow::DropPaths(const std::vector<std::string>& paths) {
  // The shell only drops on a window that registered for drops.
  if (!form_.acceptsDrops) return;
  Run([&] {
    if (!paths.empty()) form_.WMDropFiles(paths);
  });
}

void Win32MainWindow::RefreshFileList() {
  const ULONGLONG started = GetTickCount64();
  fileList_.Flush();
  listDirty_ = false;
  ++fileListRefreshes_;
  lastRefresh_ = GetTickCount64();
  // A slow display must not spend most of a batch on painting.
  refreshGap_ = std::max<ULONGLONG>(kListCatchUpMs, 2 * (lastRefresh_ - started));
}

void Win32MainWindow::OnToolTip(NMHDR* header) {
  for (const ToolButtonRow& entry : ToolbarButtons()) {
    if (entry.image < 0 || CommandControlId(entry.command) != static_cast<int>(header->idFrom))
      continue;
    if (header->code == TTN_GETDISPINFOA) {
      auto* info = reinterpret_cast<NMTTDISPINFOA*>(header);
      info->hinst = nullptr;
      info->lpszText = const_cast<char*>(entry.hint.data());  // the table's texts end in NUL
    } else {
      auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
      MultiByteToWideChar(CP_ACP, 0, entry.hint.data(), static_cast<int>(entry.hint.size()),
                          info->szText, static_cast<int>(std::size(info->szText)) - 1);
      info->szText[std::min<std::size_t>(entry.hint.size(), std::size(info->szText) - 1)] = L'\0';
      info->lpszText = info->szText;
    }
    return;
  }
}

bool Win32MainWindow::PreTranslateMessage(MSG& message) {
  if (window_ == nullptr || (message.hwnd != window_ && !IsChild(window_, message.hwnd)))
    return false;
  // Escape stops the work wherever the focus is; a box that is open has
  // its own loop and keeps Escape for itself. Alt+S is the Stop button's.
  if ((message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE && form_.Busy()) ||
      (message.message == WM_SYSKEYDOWN && message.wParam == 'S' && statusLine_.Stoppable())) {
    Run([this] { form_.StopClick(); });
    return true;
  }
  // The key of a command that is not available now is left to the focused
  // control: with no rename to undo, Ctrl+Z is the name box's own undo.
  bool disabledKey = false;
  if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) {
    BYTE modifiers = FVIRTKEY;
    if (GetKeyState(VK_CONTROL) & 0x8000) modifiers |= FCONTROL;
    if (GetKeyState(VK_SHIFT) & 0x8000) modifiers |= FSHIFT;
    if (GetKeyState(VK_MENU) & 0x8000) modifiers |= FALT;
    for (const auto& [key, command] : keys_)
      if (key.key == message.wParam && key.fVirt == modifiers && !form_.Enabled(command))
        disabledKey = true;
  }
  if (accelerators_ != nullptr && !disabledKey &&
      TranslateAcceleratorA(window_, accelerators_, &message))
    return true;
  if (message.message == WM_KEYDOWN && message.wParam == VK_TAB &&
      (message.hwnd == nameBox_ || message.hwnd == fileList_.Handle())) {
    // nameBox comes first in the tab order and fileList after it; there is
    // nothing else to tab to.
    HWND next = message.hwnd == nameBox_ ? fileList_.Handle() : nameBox_;
    SetFocus(next);
    if (next == nameBox_) SendMessageA(nameBox_, EM_SETSEL, 0, -1);
    return true;
  }
  return false;
}

LRESULT CALLBACK Win32MainWindow::NameBoxProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                              UINT_PTR, DWORD_PTR data) {
  auto* self = reinterpret_cast<Win32MainWindow*>(data);
  if (message == WM_CHAR) {
    const char key = static_cast<char>(wParam);
    self->Run([self, key] { self->form_.NameBoxKeyPress(key); });
    // The key goes on as usual; a single-line edit has no use for Enter
    // except a beep, so that one ends here.
    if (key == '\r') return 0;
  } else if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(edit, NameBoxProc, 1);
  }
  return DefSubclassProc(edit, message, wParam, lParam);
}

LRESULT Win32MainWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE: LayOut(); return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window_, &paint);
      Paint(dc);
      EndPaint(window_, &paint);
      return 0;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (reinterpret_cast<HWND>(lParam) == nameBox_) {
        if (HIWORD(wParam) == EN_CHANGE) {
          const std::string text = WindowText(nameBox_);
          Run([&] { form_.NameBoxChange(text); });
        }
        return 0;
      }
      if (lParam != 0 && reinterpret_cast<HWND>(lParam) == statusLine_.StopButton()) {
        if (HIWORD(wParam) == BN_CLICKED) Run([this] { form_.StopClick(); });
        return 0;
      }
      if (lParam != 0 && reinterpret_cast<HWND>(lParam) != toolbar_) break;
      const auto command = static_cast<CommandId>(id - kCommandBase);
      if (FindCommand(command) != nullptr) {
        Run([&] { form_.Execute(command); });
        return 0;
      }
      break;
    }
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header->code == TTN_GETDISPINFOA || header->code == TTN_GETDISPINFOW) {
        OnToolTip(header);
        return 0;
      }
      break;
    }
    case WM_DPICHANGED: DpiChanged(static_cast<int>(DpiFromMessage(wParam)), lParam); return 0;
    case WM_DROPFILES: DropFiles(reinterpret_cast<HDROP>(wParam)); return 0;
    case WM_GETMINMAXINFO: {
      // No smaller than every toolbar button, the whole name box and a few
      // lines of the list need.
      const int toolbarWidth = 4 * Scale(kToolButtonWidth) + 4 * Scale(kToolSeparatorWidth);
      const int listHeight = 3 * fileList_.LineHeight() + GetSystemMetrics(SM_CYHSCROLL) +
                             4 * GetSystemMetrics(SM_CYEDGE);
      RECT minimum = {0, 0, toolbarWidth,
                      Scale(kToolBarHeight + kBevelHeight + kNamePanelHeight) + listHeight};
      AdjustWindowRectEx(&minimum, static_cast<DWORD>(GetWindowLongPtrA(window_, GWL_STYLE)),
                         menu_ != nullptr,
                         static_cast<DWORD>(GetWindowLongPtrA(window_, GWL_EXSTYLE)));
      // Never more than the designed size, whatever frame this scaling has.
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      limits->ptMinTrackSize.x =
          std::min<LONG>(minimum.right - minimum.left, Scale(kMainFormBounds.width));
      limits->ptMinTrackSize.y =
          std::min<LONG>(minimum.bottom - minimum.top, Scale(kMainFormBounds.height));
      return 0;
    }
    case WM_MOUSEWHEEL: {
      // The wheel turns the focused window, and nameBox hands it up here;
      // over the list it is meant for the list.
      const POINT at = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      RECT list;
      GetWindowRect(fileList_.Handle(), &list);
      if (PtInRect(&list, at)) return SendMessageA(fileList_.Handle(), message, wParam, lParam);
      break;
    }
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(window_, focus)) lastFocus_ = focus;
      } else if (HIWORD(wParam) == 0) {
        SetFocus(lastFocus_ != nullptr ? lastFocus_ : nameBox_);
      }
      return 0;
    case WM_SETFOCUS:
      // Not to the Stop button once it has gone.
      SetFocus(lastFocus_ != nullptr && IsWindowVisible(lastFocus_) ? lastFocus_ : nameBox_);
      return 0;
    case WM_TIMER:
      if (wParam != kPumpTimerId) break;
      Run([this] { form_.PumpWork(); });
      return 0;
    case kRunOnWindowThreadMessage:
      ++workerWaiting_;
      Run([lParam] { Win32WorkRunner::RunCall(lParam); });
      --workerWaiting_;
      return 0;
    case WM_QUERYENDSESSION:
      // Answered at once, as the system asks; the batch stops after the file
      // in hand meanwhile, and the rest waits for WM_ENDSESSION.
      Run([this] { form_.StopClick(); });
      return TRUE;
    case WM_ENDSESSION:
      if (wParam != FALSE) EndSession();
      return 0;
    case WM_CLOSE: {
      bool mayClose = true;
      Run([&] { mayClose = form_.FormCloseQuery(); });
      if (mayClose) DestroyWindow(window_);
      return 0;
    }
    case WM_DESTROY: EndProgram(); return 0;
    case WM_NCDESTROY: window_ = nullptr; break;
  }
  if (message == Win32TaskbarProgress::ButtonCreatedMessage()) {
    taskbar_.ButtonCreated(window_);
    taskbar_.Show(form_.Status());
    return 0;
  }
  return DefWindowProcA(window_, message, wParam, lParam);
}

Button Win32MainWindow::Ask(const MessageArgs& args) {
  // The box appears over the list as the batch has left it so far.
  if (listDirty_) RefreshFileList();
  if (standIns_.prompter != nullptr) return standIns_.prompter->Ask(args);
  return ShowMessageDialog(window_, args);
}

void Win32MainWindow::StateChanged() {
  if (menu_ == nullptr) return;
  std::size_t row = 0;
  for (const MenuLayout& entry : MainMenu()) {
    for (const MenuItemRow& item : entry.items) {
      if (item.kind != MenuItemKind::Command) continue;
      const UINT id = static_cast<UINT>(CommandControlId(item.command));
      const std::optional<MenuItemState> state = form_.Item(item.command);
      const bool enabled = form_.Enabled(item.command);
      MENUITEMINFOA info = {};
      info.cbSize = sizeof(info);
      info.fMask = MIIM_STATE;
      info.fState = (enabled ? MFS_ENABLED : MFS_DISABLED) |
                    (state && state->checked ? MFS_CHECKED : MFS_UNCHECKED);
      std::string text;
      if (state) {
        text = MenuText(state->caption, item.shortcut);
        info.fMask |= MIIM_STRING;
        info.dwTypeData = text.data();
      }
      // As with the toolbar: an item that stays as it is is left alone.
      std::pair<UINT, std::string> shown{info.fState, text};
      if (row >= menuShown_.size()) menuShown_.resize(row + 1);
      if (menuShown_[row] != shown) {
        SetMenuItemInfoA(menu_, id, FALSE, &info);
        menuShown_[row] = std::move(shown);
      }
      ++row;
    }
  }
  if (toolbar_ != nullptr)
    for (const ToolButtonRow& entry : ToolbarButtons()) {
      if (entry.image < 0) continue;
      const auto id = static_cast<WPARAM>(CommandControlId(entry.command));
      const bool enabled = form_.Enabled(entry.command);
      // Called every few tens of milliseconds while work runs: a button
      // that stays as it is is not drawn again.
      if ((SendMessageA(toolbar_, TB_ISBUTTONENABLED, id, 0) != 0) != enabled)
        SendMessageA(toolbar_, TB_ENABLEBUTTON, id, MAKELPARAM(enabled ? TRUE : FALSE, 0));
    }
  ShowWork();
}

void Win32MainWindow::ShowWork() {
  if (window_ == nullptr) return;
  const StatusLine line = form_.Status();
  if (statusLine_.Show(line)) {
    LayOutList();
    // The list panel's lower edge moved, and the line's own edge came or went.
    RECT client;
    GetClientRect(window_, &client);
    RECT foot = {0, client.bottom - Win32StatusLine::Height(dpi_) - Scale(4), client.right,
                 client.bottom};
    InvalidateRect(window_, &foot, TRUE);
  }
  taskbar_.Show(line);
  if (form_.Busy() != pumpTimer_) {
    pumpTimer_ = form_.Busy();
    if (pumpTimer_)
      SetTimer(window_, kPumpTimerId, kPumpMilliseconds, nullptr);
    else
      KillTimer(window_, kPumpTimerId);
  }
}

void Win32MainWindow::FileListChanged(const FileListChange& change) {
  fileList_.ListChanged(change);
  listDirty_ = true;
  if (handlerDepth_ == 0 || GetTickCount64() - lastRefresh_ >= refreshGap_) RefreshFileList();
}

std::optional<std::string> Win32MainWindow::InputText(const InputArgs& args) {
  if (standIns_.input) return standIns_.input(args);
  return ShowInputBox(window_, args);
}

OpenResult Win32MainWindow::OpenFiles(const OpenArgs& args) {
  if (standIns_.open) return standIns_.open(args);
  return ShowOpenDialog(window_, args);
}

void Win32MainWindow::ShowError(const std::string& message) {
  // The application's error box: its title, a stop sign, one OK.
  Ask(OneButtonBox(MessageType::Error, application_.title, message));
}

void Win32MainWindow::ShowHelp(const std::string& helpFile, int context) {
  if (standIns_.help) {
    standIns_.help(helpFile, context);
    return;
  }
  // The window's own file, or the application's when the window has none.
  OpenHelp(window_, helpFile.empty() ? application_.helpFile : helpFile, context);
}

void Win32MainWindow::ShowAbout() {
  if (standIns_.about)
    standIns_.about();
  else if (aboutBox_ != nullptr)
    aboutBox_->Show();
}

void Win32MainWindow::ShowPreview(const Preview& preview) {
  if (standIns_.preview) return standIns_.preview(preview);
  ShowPreviewWindow(instance_, window_, preview, font_, dpi_);
}

void Win32MainWindow::Quit() {
  quitRequested_ = true;
  // Inside a handler the loop ends once it returns, so that an error box the
  // handler still shows gets its own loop to run in.
  if (handlerDepth_ == 0 && !quitPosted_) {
    quitPosted_ = true;
    EndProgram();
  }
}

void Win32MainWindow::EndProgram() {
  if (standIns_.quit)
    standIns_.quit();
  else
    PostQuitMessage(0);
}

int RunMessageLoop(Win32MainWindow& window) {
  MSG message;
  for (;;) {
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got == 0 || got == -1) break;
    if (window.PreTranslateMessage(message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return message.message == WM_QUIT ? static_cast<int>(message.wParam) : 0;
}

}  // namespace tavorin
