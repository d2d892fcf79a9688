// What showing the file list costs the Windows program, measured under Wine
// against the same work without a window, in one run:
//   - a batch over 100,000 files with the main window showing the list,
//     against the same batch through a MainForm that has no window at all;
//   - dropping 100,000 files on the window, against dropping 10,000.
// Run: cmake/wine_test_runner.sh build/win64/bench/list_view_bench_win32.exe
//
// The window is shown but placed off the screen, so a run on a desktop does
// not flash it; Wine paints it all the same, and the paint count printed
// says so, since painting is part of what is measured.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <shlobj.h>

#include "platform/win32/main_window_win32.h"
#include "platform/win32/workspace_win32.h"
#include "tests/fakes/memory_hive.h"

namespace tavorin::bench {
namespace {

constexpr int kRuns = 15;

// Every file is there and every new name free: the batch renames all of
// them, and nothing but the program's own work is timed.
class EverythingFits : public FileSystem {
 public:
  bool FileExists(const std::string&) override { return true; }
  bool StemExists(const std::string&) override { return false; }
  MoveResult Move(const std::string&, const std::string&) override { return MoveResult::Moved; }
};

// The headless baseline: MainForm with a view that shows nothing and says Yes.
class NoWindow : public FormView {
 public:
  Button Ask(const MessageArgs& args) override { return args.defaultButton; }
  void StateChanged() override {}
  void FileListChanged(const FileListChange&) override {}
  std::optional<std::string> InputText(const InputArgs&) override { return std::nullopt; }
  OpenResult OpenFiles(const OpenArgs&) override { return {}; }
  void ShowError(const std::string&) override {}
  void ShowHelp(const std::string&, int) override {}
  void ShowAbout() override {}
  void Quit() override {}
};

class SayYes : public Prompter {
 public:
  Button Ask(const MessageArgs& args) override { return args.defaultButton; }
};

std::vector<std::string> Paths(int count) {
  std::vector<std::string> paths;
  paths.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    paths.push_back("C:\\Pictures\\Holiday 2024\\IMG_" + std::to_string(100000 + i) + ".JPG");
  return paths;
}

// What the shell hands over on a drop.
HGLOBAL MakeDrop(const std::vector<std::string>& paths) {
  std::size_t chars = 1;
  for (const auto& path : paths) chars += path.size() + 1;
  HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + chars);
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  char* out = reinterpret_cast<char*>(drop + 1);
  for (const auto& path : paths) {
    std::copy(path.begin(), path.end(), out);
    out += path.size() + 1;
  }
  GlobalUnlock(memory);
  return memory;
}

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Lets the window catch up on whatever the loop owes it, so one
// measurement does not pay for the last.
void Settle() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// The window's loop while the batch runs on its worker, until it has ended.
void RunUntilIdle(Win32MainWindow& window) {
  while (window.Form().Busy()) {
    Settle();
    if (window.Form().Busy()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

int Run() {
  INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_BAR_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  const std::vector<std::string> small = Paths(10000);
  const std::vector<std::string> large = Paths(100000);

  EverythingFits files;
  Win32Workspace workspace;
  testing::MemoryHive hive;
  NoWindow noWindow;
  MainForm headless(noWindow, workspace, files, hive, '\\');
  headless.FormCreate();
  headless.NameBoxChange("trip");

  SayYes yes;
  Win32MainWindow window(GetModuleHandleA(nullptr), ApplicationInfo{}, files, workspace, hive);
  ModalStandIns standIns;
  standIns.prompter = &yes;
  window.SetModalStandIns(standIns);
  if (!window.Create()) {
    std::fprintf(stderr, "no window\n");
    return 1;
  }
  window.Show(SW_SHOWNOACTIVATE);
  SetWindowPos(window.Handle(), nullptr, -3000, -3000, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowTextA(window.nameBox(), "trip");
  Settle();
  HWND main = window.Handle();
  auto drop = [&](const std::vector<std::string>& paths) {
    SendMessageA(main, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(paths)), 0);
  };
  const WPARAM rename = MAKEWPARAM(Win32MainWindow::CommandControlId(CommandId::RenameFiles), 0);

  double headlessBatch = 1e9, windowBatch = 1e9, load10k = 1e9, load100k = 1e9;
  long batchPaints = 0;
  int batchRefreshes = 0;
  for (int run = 0; run < kRuns; ++run) {
    headless.WMDropFiles(large);
    headlessBatch =
        std::min(headlessBatch, Seconds([&] { headless.Execute(CommandId::RenameFiles); }));

    load10k = std::min(load10k, Seconds([&] { drop(small); }));
    Settle();
    load100k = std::min(load100k, Seconds([&] { drop(large); }));
    Settle();
    const long paints = window.fileList().PaintCount();
    const int refreshes = window.FileListRefreshes();
    windowBatch = std::min(windowBatch, Seconds([&] {
                             SendMessageA(main, WM_COMMAND, rename, 0);
                             RunUntilIdle(window);
                           }));
    batchPaints = window.fileList().PaintCount() - paints;
    batchRefreshes = window.FileListRefreshes() - refreshes;
    Settle();
  }
  for (const std::string& last :
       {headless.fileList.Entries().back(), window.fileList().Line(99999)}) {
    if (last.rfind("C:\\Pictures\\Holiday 2024\\trip", 0) != 0) {
      std::fprintf(stderr, "a batch did not run: %s\n", last.c_str());
      return 1;
    }
  }

  const double batchRatio = windowBatch / headlessBatch;
  const double loadRatio = load100k / load10k;
  std::printf(
      "batch over 100,000 files: headless %.1f ms, window showing the list %.1f ms "
      "(%d refreshes, %ld paints)\n",
      headlessBatch * 1e3, windowBatch * 1e3, batchRefreshes, batchPaints);
  std::printf("  ratio window / headless: %.2f (target <= 1.2)\n", batchRatio);
  std::printf("drop on the window: 10,000 files %.1f ms, 100,000 files %.1f ms\n", load10k * 1e3,
              load100k * 1e3);
  std::printf("  ratio 100,000 / 10,000: %.2f (target <= 12)\n", loadRatio);
  return 0;
}

}  // namespace
}  // namespace tavorin::bench

int main() { return tavorin::bench::Run(); }
