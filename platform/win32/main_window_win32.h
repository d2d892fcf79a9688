#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/file_list_view_win32.h"
#include "platform/win32/list_box_order_win32.h"
#include "platform/win32/status_line_win32.h"
#include "platform/win32/taskbar_progress_win32.h"
#include "platform/win32/win32_api.h"
#include "platform/win32/window_impl_win32.h"
#include "platform/win32/work_runner_win32.h"
#include "ui/form_layout.h"
#include "ui/main_form.h"
#include "ui/modal_stand_ins.h"

namespace tavorin {

class Win32AboutBox;

// What the program entry sets on the application object.
struct ApplicationInfo {
  std::string title = "Tavorin";
  std::string helpFile = "Tavorin.hlp";
};

// The main window on plain Win32: it owns the controls, mirrors MainForm's
// state onto them and routes every event into one MainForm handler.
class Win32MainWindow final : public FormView {
 public:
  Win32MainWindow(HINSTANCE instance, const ApplicationInfo& application, FileSystem& fileSystem,
                  Workspace& workspace, SettingsHive& hive);
  ~Win32MainWindow() override;
  Win32MainWindow(const Win32MainWindow&) = delete;
  Win32MainWindow& operator=(const Win32MainWindow&) = delete;

  // Creates the window and its controls, runs FormCreate and, when that got
  // so far, registers the window as a drop target. The window stays hidden.
  bool Create();
  void Show(int showCommand);
  // The program's own About box, made once at start-up: no stand-in, the
  // program sets it. Without one, About shows nothing.
  void SetAboutBox(Win32AboutBox* aboutBox) { aboutBox_ = aboutBox; }
  // Paths from elsewhere than a drag (the command line) take the drop's
  // road through WMDropFiles.
  void DropPaths(const std::vector<std::string>& paths);
  // Stand-ins for the boxes and windows that wait for a person and for the
  // end of the program, so tests and benchmarks drive the real window; the
  // program sets none.
  void SetModalStandIns(ModalStandIns standIns) { standIns_ = std::move(standIns); }

  // Keyboard handling that has to see a message before it is dispatched:
  // the F1 accelerator and Tab between the two fields.
  bool PreTranslateMessage(MSG& message);

  MainForm& Form() { return form_; }
  HWND Handle() const { return window_; }
  HWND Toolbar() const { return toolbar_; }
  HWND nameBox() const { return nameBox_; }
  Win32FileListView& fileList() { return fileList_; }
  const Win32FileListView& fileList() const { return fileList_; }
  HMENU Menu() const { return menu_; }
  // The DPI the window is laid out for.
  int Dpi() const { return dpi_; }
  // The menu and toolbar ID of a command.
  static int CommandControlId(CommandId command);
  // How often the list was brought up to date on screen; a big batch must
  // not do it per entry.
  int FileListRefreshes() const { return fileListRefreshes_; }
  // The line at the window's foot: the progress, Stop and the summary.
  const Win32StatusLine& statusLine() const { return statusLine_; }

  // FormView.
  Button Ask(const MessageArgs& args) override;
  void StateChanged() override;
  void FileListChanged(const FileListChange& change) override;
  std::optional<std::string> InputText(const InputArgs& args) override;
  OpenResult OpenFiles(const OpenArgs& args) override;
  void ShowError(const std::string& message) override;
  void ShowHelp(const std::string& helpFile, int context) override;
  void ShowAbout() override;
  void ShowPreview(const Preview& preview) override;
  void Quit() override;
  // Long work runs on a thread of the window's own.
  WorkRunner* Runner() override { return &runner_; }

 private:
  friend class WindowImpl<Win32MainWindow>;
  HWND Window() const { return window_; }
  static LRESULT CALLBACK NameBoxProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR id, DWORD_PTR self);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

  // Runs one MainForm handler. The file list shown catches up when the
  // outermost handler returns, and so does a requested quit.
  template <typename F>
  void Run(F&& handler);

  void CreateControls();
  void BuildMenu();
  void BuildToolbar();
  // Font, glyphs and button sizes for the window's DPI.
  void SizeToolbar();
  void SetIcons();
  void DpiChanged(int dpi, LPARAM suggestedRect);
  void LayOut();
  // The list and the status line below it: all that moves when the line
  // comes or goes.
  void LayOutList();
  void Paint(HDC dc);
  void DropFiles(HDROP drop);
  void RefreshFileList();
  // Ends the message loop, or calls the stand-in that takes its place.
  void EndProgram();
  void OnToolTip(NMHDR* header);
  // The status line, the task bar button and the pump's timer as the
  // form's work stands.
  void ShowWork();
  // Runs the loop until the form's work has ended.
  void WaitForWork();
  // WM_ENDSESSION of a session that ends: the window closes as by its close
  // box, without the question, and returns once nothing is in hand.
  void EndSession();
  // Where the status line goes; empty while it is hidden.
  RECT StatusArea() const;
  int Scale(int pixels) const { return MulDiv(pixels, dpi_, 96); }

  HINSTANCE instance_;
  ApplicationInfo application_;
  // Before form_, which keeps a pointer to it.
  Win32ListBoxOrder listBoxOrder_;
  MainForm form_;
  ModalStandIns standIns_;
  Win32AboutBox* aboutBox_ = nullptr;
  // After form_: its worker may use the form until it has been joined.
  Win32WorkRunner runner_;
  Win32StatusLine statusLine_;
  Win32TaskbarProgress taskbar_;
  bool pumpTimer_ = false;
  // What each command item of the menu shows, in the menu table's order.
  std::vector<std::optional<std::pair<UINT, std::string>>> menuShown_;

  HWND window_ = nullptr;
  HWND toolbar_ = nullptr;
  HWND nameLabel_ = nullptr;
  HWND nameBox_ = nullptr;
  Win32FileListView fileList_;
  HWND tooltip_ = nullptr;
  HWND lastFocus_ = nullptr;
  HMENU menu_ = nullptr;
  HACCEL accelerators_ = nullptr;
  // The keys of the command rows, each with its command, as the table has them.
  std::vector<std::pair<ACCEL, CommandId>> keys_;
  HFONT font_ = nullptr;
  HIMAGELIST images_ = nullptr;
  HICON bigIcon_ = nullptr;
  HICON smallIcon_ = nullptr;
  int dpi_ = 96;

  int handlerDepth_ = 0;
  // Calls of the worker's this thread is inside of: the worker waits for
  // them to return.
  int workerWaiting_ = 0;
  bool quitRequested_ = false;
  bool quitPosted_ = false;
  bool settingNameBox_ = false;

  // The file list is the truth; fileList shows it at most every refreshGap_
  // while a handler is busy, and always once it has returned.
  bool listDirty_ = false;
  int fileListRefreshes_ = 0;
  // In GetTickCount64 milliseconds: the clock is read at every change of the
  // list, and this one costs nanoseconds where steady_clock costs a tenth of
  // a microsecond under Wine, as much as renaming one entry does.
  ULONGLONG lastRefresh_ = 0;
  ULONGLONG refreshGap_ = kListCatchUpMs;
};

// The application's message loop; returns the exit code of WM_QUIT.
int RunMessageLoop(Win32MainWindow& window);

}  // namespace tavorin
