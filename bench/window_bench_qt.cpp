// What the window adds to the program's work: the whole batch over 100,000
// files with the window showing the list, against the same batch with no
// window at all, once more with the window telling a listening screen
// reader of its changes, and how loading a dropped list grows from 10,000 to
// 100,000 paths. Everything runs headless on this machine, so the ratios
// hold whatever the machine; each measurement runs in a child process of
// its own, so no run finds memory an earlier one left behind.

#include <QAccessible>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QToolButton>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "bench/bench_util.h"
#include "bench/window_fakes.h"
#include "core/ascii.h"
#include "core/file_list.h"
#include "core/rename_batch.h"
#include "core/sequence_numbers.h"
#include "platform/posix/file_system_posix.h"
#include "platform/qt/file_list_view_qt.h"
#include "platform/qt/main_window_qt.h"
#include "tests/qt/foreign_drop_data.h"

namespace tavorin::bench {
namespace {

constexpr int kBatchFiles = 100000;
constexpr int kSmallLoad = 10000;
constexpr int kRounds = 3;
constexpr int kLoadRounds = 5;  // a drop takes a fraction of a second

QByteArray UriList(const std::vector<std::string>& paths, std::size_t count) {
  QByteArray list;
  for (std::size_t i = 0; i < count; ++i)
    list += "file://" + QByteArray::fromStdString(paths[i]).toPercentEncoding("/") + "\r\n";
  return list;
}

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The main window on the headless screen, created and shown, sorting new selections
// and renaming at width 5 without asking.
struct ShownWindow {
  ShownWindow() : window(workspace, fileSystem, hive) {
    ModalStandIns standIns;
    standIns.prompter = &prompter;
    standIns.quit = [] {};
    window.SetModalStandIns(standIns);
    window.Create();
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) std::_Exit(4);
    window.MenuItem(CommandId::SortByName)->trigger();
    window.MenuItem(CommandId::Width5)->trigger();
    window.MenuItem(CommandId::Confirm)->trigger();
  }

  double Drop(const QByteArray& uriList) {
    testing::ForeignDropData mime(uriList);
    return Seconds([&] {
      QDragEnterEvent enter(QPoint(50, 150), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(&window, &enter);
      QDropEvent drop(QPointF(50, 150), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(&window, &drop);
      // A big selection is sorted on the window's worker.
      while (window.Form().Busy()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    });
  }

  FixedWorkspace workspace;
  PosixFileSystem fileSystem;
  NoHive hive;
  SilentPrompter prompter;
  QtMainWindow window;
};

struct Timing {
  double seconds = 0;
  long paints = 0;
};

// Runs `work` in a child with an application of its own and returns what it
// measured.
Timing InChildWithApplication(const std::function<Timing()>& work) {
  int fds[2];
  if (::pipe(fds) != 0) std::exit(1);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    static int argc = 1;
    static char name[] = "window_bench_qt";
    static char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    const Timing timing = work();
    if (::write(fds[1], &timing, sizeof timing) != sizeof timing) ::_exit(2);
    ::_exit(0);
  }
  ::close(fds[1]);
  Timing timing;
  const bool read = ::read(fds[0], &timing, sizeof timing) == sizeof timing;
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "benchmark child failed\n");
    std::exit(1);
  }
  return timing;
}

Timing Load(const std::vector<std::string>& paths, std::size_t count) {
  return InChildWithApplication([&] {
    ShownWindow form;
    const QByteArray uriList = UriList(paths, count);
    const double seconds = form.Drop(uriList);
    if (form.window.Form().fileList.Count() != count) std::_Exit(5);
    return Timing{seconds, 0};
  });
}

// With `screenReader`, as with assistive technology listening: the window
// then also tells it of every change it shows.
Timing Windowed(const std::vector<std::string>& paths, const char* commonName,
                bool screenReader = false) {
  return InChildWithApplication([&] {
    ShownWindow form;
    QAccessible::setActive(screenReader);
    form.window.nameBox()->setText(QString::fromLatin1(commonName));
    form.Drop(UriList(paths, paths.size()));
    if (form.window.Form().fileList.Count() != paths.size()) std::_Exit(5);
    QApplication::processEvents();
    const long paintsBefore = form.window.fileList()->PaintCount();
    // The batch runs on the window's worker; it is done when the window
    // has shown its end.
    const double seconds = Seconds([&] {
      form.window.ToolButton(CommandId::RenameFiles)->click();
      while (form.window.Form().Busy())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    });
    return Timing{seconds, form.window.fileList()->PaintCount() - paintsBefore};
  });
}

Timing Headless(std::vector<std::string> paths, const char* commonName) {
  return InChildWithApplication([&] {
    // The order the window's sorted staging list gives, so both do one work.
    std::stable_sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
      return LessIgnoreAsciiCase(a, b);
    });
    FileList list;
    list.Assign(std::move(paths));
    PosixFileSystem fileSystem;
    SilentPrompter prompter;
    RenameOptions options;
    options.width = 5;
    options.separator = '/';
    return Timing{Seconds([&] { RenameAll(list, fileSystem, prompter, commonName, 1, options); }),
                  0};
  });
}

// What a batch leaves behind: the files numbered in their sorted order.
std::vector<std::string> Renamed(const std::string& dir, const char* commonName, int count) {
  std::vector<std::string> paths;
  for (int i = 1; i <= count; ++i)
    paths.push_back(dir + "/" + commonName + FormatNumber(i, 5, false) + ".JPG");
  struct stat st {};
  if (::lstat(paths.back().c_str(), &st) != 0) {
    std::fprintf(stderr, "the batch did not produce %s\n", paths.back().c_str());
    std::exit(1);
  }
  return paths;
}

}  // namespace
}  // namespace tavorin::bench

int main() {
  using namespace tavorin::bench;
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // The headless platform says this at every resize; it tells nothing.
  static QtMessageHandler previous = qInstallMessageHandler(
      [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (message.contains(QLatin1String("does not support propagateSizeHints"))) return;
        previous(type, context, message);
      });

  const std::string windowedDir = MakeScratchDir("window");
  const std::string headlessDir = MakeScratchDir("headless");
  const std::string readerDir = MakeScratchDir("reader");
  std::vector<std::string> windowedPaths = MakeRandomFiles(windowedDir, kBatchFiles, 21);
  std::vector<std::string> headlessPaths = MakeRandomFiles(headlessDir, kBatchFiles, 22);
  std::vector<std::string> readerPaths = MakeRandomFiles(readerDir, kBatchFiles, 23);

  // Loading: the drop of 10,000 and of 100,000 paths, sorted on the way.
  double small = 1e9, large = 1e9;
  for (int round = 0; round < kLoadRounds; ++round) {
    small = std::min(small, Load(windowedPaths, kSmallLoad).seconds);
    large = std::min(large, Load(windowedPaths, windowedPaths.size()).seconds);
  }

  // The batch, taking turns so none gets the warmer machine; each round
  // renames what the round before produced.
  const char* names[] = {"holiday ", "trip ", "holiday "};
  Timing windowed{1e9, 0}, headless{1e9, 0}, reader{1e9, 0};
  for (int round = 0; round < kRounds; ++round) {
    const Timing h = Headless(headlessPaths, names[round]);
    const Timing w = Windowed(windowedPaths, names[round]);
    const Timing r = Windowed(readerPaths, names[round], true);
    headlessPaths = Renamed(headlessDir, names[round], kBatchFiles);
    windowedPaths = Renamed(windowedDir, names[round], kBatchFiles);
    readerPaths = Renamed(readerDir, names[round], kBatchFiles);
    if (h.seconds < headless.seconds) headless = h;
    if (w.seconds < windowed.seconds) windowed = w;
    if (r.seconds < reader.seconds) reader = r;
  }
  RemoveTree(windowedDir);
  RemoveTree(headlessDir);
  RemoveTree(readerDir);

  std::printf("folder: %s, headless Qt; drops best of %d, batches best of %d\n",
              ScratchBase().c_str(), kLoadRounds, kRounds);
  std::printf(
      "drop, sorted:   %6d paths %8.3f s   %6d paths %8.3f s   growth %.2fx "
      "(target <= 12x)\n",
      kSmallLoad, small, kBatchFiles, large, large / small);
  std::printf(
      "batch, %d files: window %.3f s (%ld repaints), headless %.3f s, ratio %.2fx "
      "(target <= 1.2x)\n",
      kBatchFiles, windowed.seconds, windowed.paints, headless.seconds,
      windowed.seconds / headless.seconds);
  std::printf(
      "  with a screen reader listening: window %.3f s (%ld repaints), ratio %.2fx "
      "(target <= 1.2x)\n",
      reader.seconds, reader.paints, reader.seconds / headless.seconds);
  return 0;
}
