#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/journal_storage_win32.h"
#include "platform/win32/main_window_win32.h"
#include "platform/win32/workspace_win32.h"
#include "tests/conformance/window_driver.h"
#include "tests/win32/win32_sandbox.h"
#include "tests/win32/window_loop.h"
#include "ui/form_layout.h"

namespace tavorin::testing {

// The Win32 main window under Wine, for the suites every main window
// passes. It runs in the program's folder as the program does: the
// process's current folder is the driver's folder until the driver goes.
class Win32WindowDriver {
 public:
  static constexpr char kName[] = "Win32MainWindow";

  Win32WindowDriver() : previous_(workspace_.CurrentDirectory()) {
    workspace_.SetCurrentDirectory(folder_.Root());
  }
  ~Win32WindowDriver() {
    Destroy();
    workspace_.SetCurrentDirectory(previous_);
  }
  Win32WindowDriver(const Win32WindowDriver&) = delete;
  Win32WindowDriver& operator=(const Win32WindowDriver&) = delete;

  Sandbox& Folder() { return folder_; }
  FileSystem& Disk() { return folder_.Fs(); }
  JournalStorage& Journal() { return journal_; }

  void Open(FileSystem& files, SettingsHive& hive, const ModalStandIns& standIns) {
    window_ = std::make_unique<Win32MainWindow>(GetModuleHandleA(nullptr), ApplicationInfo{}, files,
                                                workspace_, hive);
    window_->SetModalStandIns(standIns);
    ASSERT_TRUE(window_->Create());
    handle_ = window_->Handle();
    window_->Show(SW_SHOWNORMAL);
  }
  void SetStandIns(const ModalStandIns& standIns) { window_->SetModalStandIns(standIns); }
  MainForm& Form() { return window_->Form(); }
  void Destroy() {
    window_.reset();
    // A window destroyed without a stand-in for the end of the program asks
    // the loop to end; no loop runs any more, and the next test's boxes must
    // not find that request waiting.
    MSG quit;
    while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }

  void Command(CommandId command) {
    Post(handle_, WM_COMMAND, MAKEWPARAM(Win32MainWindow::CommandControlId(command), 0), 0);
  }
  void DropPaths(const std::vector<std::string>& paths) { window_->DropPaths(paths); }
  void TypeCommonName(const std::string& text) { SetWindowTextA(window_->nameBox(), text.c_str()); }
  // Sent, not posted: the window has answered it before anything else
  // happens, as on the Qt window.
  void PressCloseBox() { SendMessageA(handle_, WM_SYSCOMMAND, SC_CLOSE, 0); }
  void Stop(StopWay way) {
    switch (way) {
      case StopWay::StopButton: Post(window_->statusLine().StopButton(), BM_CLICK, 0, 0); break;
      case StopWay::EscapeInTheNameBox: Post(window_->nameBox(), WM_KEYDOWN, VK_ESCAPE, 1); break;
      case StopWay::EscapeInTheList:
        Post(window_->fileList().Handle(), WM_KEYDOWN, VK_ESCAPE, 1);
        break;
      case StopWay::AltS: Post(window_->nameBox(), WM_SYSKEYDOWN, 'S', 0x20000001); break;
    }
  }
  void ResizeTo(int width, int height) {
    SetWindowPos(handle_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
  }

  bool Closed() const { return IsWindow(handle_) == 0; }
  bool Enabled(CommandId command) const {
    return (GetMenuState(window_->Menu(), MenuId(command), MF_BYCOMMAND) & MF_GRAYED) == 0;
  }
  std::string MenuCaption(CommandId command) const {
    char text[256] = {};
    GetMenuStringA(window_->Menu(), MenuId(command), text, sizeof(text), MF_BYCOMMAND);
    const std::string caption = text;
    return caption.substr(0, caption.find('\t'));
  }
  StatusSeen Status() const {
    const Win32StatusLine& line = window_->statusLine();
    StatusSeen seen;
    seen.shown = line.Visible();
    char text[256] = {};
    GetWindowTextA(line.Text(), text, sizeof(text));
    seen.text = text;
    seen.progress = IsWindowVisible(line.Bar()) != 0;
    seen.stop = IsWindowVisible(line.StopButton()) != 0;
    return seen;
  }
  std::size_t ListLines() const { return window_->fileList().LineCount(); }
  WindowParts Parts() const {
    auto where = [this](HWND part) {
      RECT r = {};
      GetWindowRect(part, &r);
      MapWindowPoints(HWND_DESKTOP, handle_, reinterpret_cast<POINT*>(&r), 2);
      return PartRect{r.left, r.top, r.right, r.bottom};
    };
    WindowParts parts;
    RECT client = {};
    GetClientRect(handle_, &client);
    parts.client = PartRect{client.left, client.top, client.right, client.bottom};
    for (const ToolButtonRow& button : ToolbarButtons()) {
      if (button.image < 0) continue;
      RECT r = {};
      SendMessageA(window_->Toolbar(), TB_GETRECT,
                   static_cast<WPARAM>(Win32MainWindow::CommandControlId(button.command)),
                   reinterpret_cast<LPARAM>(&r));
      MapWindowPoints(window_->Toolbar(), handle_, reinterpret_cast<POINT*>(&r), 2);
      parts.toolButtons[button.command] = PartRect{r.left, r.top, r.right, r.bottom};
    }
    parts.nameLabel = where(FindWindowExA(handle_, nullptr, "STATIC", kNameLabelCaption));
    parts.nameBox = where(window_->nameBox());
    parts.fileList = where(window_->fileList().Handle());
    parts.visibleLines = static_cast<int>(window_->fileList().VisibleLineCount());
    return parts;
  }
  bool OnWindowThread() const {
    return GetCurrentThreadId() == GetWindowThreadProcessId(handle_, nullptr);
  }

  bool RunUntil(const std::function<bool()>& done) { return LoopUntil(*window_, done); }

 private:
  static UINT MenuId(CommandId command) {
    return static_cast<UINT>(Win32MainWindow::CommandControlId(command));
  }
  // Posts as the keyboard, the mouse and the menu do, and lets the window
  // handle it.
  void Post(HWND target, UINT message, WPARAM wParam, LPARAM lParam) {
    PostMessageA(target, message, wParam, lParam);
    LoopUntil(*window_, [] { return true; });
  }

  Win32Sandbox folder_;
  Win32Sandbox state_;  // the journal's folder, apart from the files
  Win32JournalStorage journal_{state_.Root()};
  Win32Workspace workspace_;
  std::string previous_;
  std::unique_ptr<Win32MainWindow> window_;
  HWND handle_ = nullptr;
};

}  // namespace tavorin::testing
