// The Windows window while a batch runs on its worker thread, under Wine:
//   - the longest the window's thread went without answering: another
//     thread sends it WM_NULL every few milliseconds, as the system does
//     to tell a window that does not answer, and times each answer;
//   - the batch through the window against the same batch headless (the
//     core's RenameAll on this thread, no window at all), on the same disk;
//   - the time from Stop to the batch's end.
// Rows: 2,000 files on a disk slowed by a few milliseconds a move (a camera
// card, a network share), and 5,000 on the disk as it is (Wine's file calls
// make more a matter of minutes; list_view_bench_win32 has 100,000 files on
// a disk that costs nothing).
// Run: cmake/wine_test_runner.sh build/win64/bench/long_work_bench_win32.exe
//        [--delay-ms=3] [--slow-files=2000] [--fast-files=5000]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_common.h"
#include "bench/scratch_win32.h"
#include "core/file_list.h"
#include "core/rename_batch.h"
#include "platform/win32/file_system_win32.h"
#include "platform/win32/main_window_win32.h"
#include "platform/win32/workspace_win32.h"
#include "tests/fakes/memory_hive.h"
#include "tests/fakes/slowed_file_system.h"

namespace tavorin::bench {
namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The window's loop until `done` holds.
void LoopUntil(const std::function<bool()>& done) {
  MSG message;
  for (;;) {
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    if (done()) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

// Sends the window WM_NULL every 5 ms from a thread of its own and keeps the
// longest wait for an answer.
class Pinger {
 public:
  explicit Pinger(HWND window)
      : thread_([this, window] {
          while (!stop_) {
            const Clock::time_point sent = Clock::now();
            DWORD_PTR result = 0;
            SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &result);
            const Clock::duration waited = Clock::now() - sent;
            if (waited > longest_) longest_ = waited;
            if (waited > std::chrono::milliseconds(50)) ++slow_;
            ++pings_;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
          }
          finished_ = true;
        }) {}
  ~Pinger() { Stop(); }
  // On the window's thread, which answers the last ping while it waits.
  void Stop() {
    stop_ = true;
    LoopUntil([this] { return finished_.load(); });
    if (thread_.joinable()) thread_.join();
  }
  double LongestMs() const { return Milliseconds(longest_); }
  int Pings() const { return pings_; }
  int SlowAnswers() const { return slow_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<bool> finished_{false};
  Clock::duration longest_{};
  int pings_ = 0;
  int slow_ = 0;  // answers that took over 50 ms
  std::thread thread_;
};

struct Row {
  double headless = 0, window = 0, longestMs = 0, stopMs = 0;
  int pings = 0, slowAnswers = 0, stoppedAfter = 0;
};

Row Measure(int files, int delayMs) {
  Row row;
  Win32FileSystem disk;
  testing::SlowedFileSystem slowed(disk, std::chrono::milliseconds(delayMs));
  Win32Workspace workspace;
  testing::MemoryHive hive;
  SilentPrompter silent;
  Win32MainWindow window(GetModuleHandleA(nullptr), ApplicationInfo{}, slowed, workspace, hive);
  ModalStandIns standIns;
  standIns.prompter = &silent;
  window.SetModalStandIns(standIns);
  if (!window.Create()) {
    std::fprintf(stderr, "no window\n");
    std::exit(1);
  }
  window.Show(SW_SHOWNOACTIVATE);
  MainForm& form = window.Form();
  form.ConfirmBeforeRenameClick();
  form.Width5Click();
  SetWindowTextA(window.nameBox(), kCommonName);
  HWND main = window.Handle();
  const WPARAM rename = MAKEWPARAM(Win32MainWindow::CommandControlId(CommandId::RenameFiles), 0);

  // Headless: the core's batch on this thread, on the same disk.
  {
    const std::string dir = MakeScratchDir("headless");
    FileList list;
    list.Assign(MakeRandomFiles(dir, files, 7));
    RenameOptions options = form.BatchOptions();
    options.separator = '\\';
    const Clock::time_point start = Clock::now();
    RenameAll(list, slowed, silent, kCommonName, 1, options);
    row.headless = Milliseconds(Clock::now() - start) / 1e3;
    RemoveTree(dir);
  }
  // The window: from the command to the batch's end, pinged throughout.
  {
    const std::string dir = MakeScratchDir("window");
    window.DropPaths(MakeRandomFiles(dir, files, 11));
    LoopUntil([] { return true; });
    Pinger pinger(main);
    const Clock::time_point start = Clock::now();
    SendMessageA(main, WM_COMMAND, rename, 0);
    LoopUntil([&] { return !form.Busy(); });
    row.window = Milliseconds(Clock::now() - start) / 1e3;
    pinger.Stop();
    row.longestMs = pinger.LongestMs();
    row.pings = pinger.Pings();
    row.slowAnswers = pinger.SlowAnswers();
    if (window.fileList().Line(static_cast<std::size_t>(files) - 1).find(kCommonName) ==
        std::string::npos) {
      std::fprintf(stderr, "the window's batch did not run\n");
      std::exit(1);
    }
    RemoveTree(dir);
  }
  // Stop a third of the way in, by the Stop button.
  {
    const std::string dir = MakeScratchDir("stop");
    window.DropPaths(MakeRandomFiles(dir, files, 13));
    LoopUntil([] { return true; });
    slowed.moves = 0;
    SendMessageA(main, WM_COMMAND, rename, 0);
    LoopUntil([&] { return slowed.moves.load() >= files / 3 || !form.Busy(); });
    const Clock::time_point stopped = Clock::now();
    PostMessageA(window.statusLine().StopButton(), BM_CLICK, 0, 0);
    LoopUntil([&] { return !form.Busy(); });
    row.stopMs = Milliseconds(Clock::now() - stopped);
    row.stoppedAfter = slowed.moves.load();
    RemoveTree(dir);
  }
  return row;
}

}  // namespace
}  // namespace tavorin::bench

int main(int argc, char** argv) {
  using namespace tavorin::bench;
  int delayMs = 3;
  int slowFiles = 2000;
  int fastFiles = 5000;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--delay-ms=", 0) == 0) delayMs = std::atoi(arg.c_str() + 11);
    if (arg.rfind("--slow-files=", 0) == 0) slowFiles = std::atoi(arg.c_str() + 13);
    if (arg.rfind("--fast-files=", 0) == 0) fastFiles = std::atoi(arg.c_str() + 13);
  }
  INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_BAR_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  std::printf("%7s %-14s %10s %9s %6s %14s %7s %8s\n", "files", "disk", "headless s", "window s",
              "ratio", "unanswered ms", "stop ms", "stopped");
  struct Case {
    int files;
    int delayMs;
  };
  for (const Case c : {Case{slowFiles, delayMs}, Case{fastFiles, 0}}) {
    if (c.files <= 0) continue;
    const Row row = Measure(c.files, c.delayMs);
    const std::string disk =
        c.delayMs > 0 ? "+" + std::to_string(c.delayMs) + " ms/move" : "as it is";
    std::printf("%7d %-14s %10.2f %9.2f %6.2f %14.1f %7.1f %8d\n", c.files, disk.c_str(),
                row.headless, row.window, row.window / row.headless, row.longestMs, row.stopMs,
                row.stoppedAfter);
    std::printf(
        "        %d answers timed, %d of them over 50 ms; targets: ratio <= 1.1, "
        "unanswered < 100 ms, stop < 200 ms\n",
        row.pings, row.slowAnswers);
    std::fflush(stdout);
  }
  return 0;
}
