// Whether the window stays alive through long work: the real Qt window runs
// a batch of 100,000 files on tmpfs and one of 2,000 files on a disk slowed
// by a few milliseconds a move, as a camera card behind FUSE is. It prints
// the longest time the window's event loop went without answering, as a
// window manager measures it (the answer to _NET_WM_PING, on an X server)
// and as a 5 ms timer on the window's thread sees it; the batch's time
// against the same batch with no window, measured in the same run; and the
// time from Stop to the batch's end on the slowed disk.
//
// Needs an X server for the pings: started under Xvfb (xvfb-run) when there
// is no display or Qt is told to run headless; without one, only the timer
// speaks.

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "bench/bench_common.h"
#include "bench/bench_util.h"
#include "bench/window_fakes.h"
#include "core/ascii.h"
#include "core/file_list.h"
#include "core/rename_batch.h"
#include "platform/posix/file_system_posix.h"
#include "platform/qt/main_window_qt.h"
#include "tests/fakes/slowed_file_system.h"

namespace tavorin::bench {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kFastFiles = 100000;
constexpr int kSlowFiles = 2000;
constexpr auto kMoveDelay = 3ms;
constexpr int kStopRounds = 5;
constexpr int kFastRounds = 3;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Plays the window manager: pings the window once its last ping has been
// answered, every 10 ms, on an X connection of its own and a thread of its
// own, and keeps the longest wait for an answer.
class Pinger {
 public:
  explicit Pinger(xcb_window_t window) : window_(window) {
    connection_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection_)) std::_Exit(6);
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    protocols_ = Atom("WM_PROTOCOLS");
    ping_ = Atom("_NET_WM_PING");
    // The window answers by sending the ping on to the root window.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
    thread_ = std::thread([this] { Loop(); });
  }
  ~Pinger() {
    stop_ = true;
    thread_.join();
    xcb_disconnect(connection_);
  }
  // The longest wait so far, counting a ping still unanswered, and the
  // wait 99 pings in 100 were answered within; and starts over.
  std::pair<double, double> TakeLongestMs() {
    const std::lock_guard lock(mutex_);
    std::vector<double> waits = std::move(waits_);
    waits_.clear();
    if (outstanding_) waits.push_back(Ms(Clock::now() - sentAt_));
    if (waits.empty()) return {0, 0};
    std::sort(waits.begin(), waits.end());
    return {waits.back(), waits[waits.size() * 99 / 100]};
  }
  long Answered() const { return answered_; }

 private:
  xcb_atom_t Atom(const char* name) {
    auto cookie =
        xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection_, cookie, nullptr);
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
  }

  void Send(std::uint32_t stamp) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window_;
    event.type = protocols_;
    event.data.data32[0] = ping_;
    event.data.data32[1] = stamp;
    event.data.data32[2] = window_;
    xcb_send_event(connection_, 0, window_, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection_);
  }

  void Loop() {
    std::uint32_t stamp = 0;
    Clock::time_point next = Clock::now();
    pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
    while (!stop_) {
      {
        const std::lock_guard lock(mutex_);
        if (!outstanding_ && Clock::now() >= next) {
          Send(++stamp);
          sentAt_ = Clock::now();
          outstanding_ = true;
        }
      }
      ::poll(&fd, 1, 1);
      while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
          const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
          if (message->type == protocols_ && message->data.data32[0] == ping_ &&
              message->data.data32[1] == stamp) {
            const std::lock_guard lock(mutex_);
            if (outstanding_) {
              waits_.push_back(Ms(Clock::now() - sentAt_));
              outstanding_ = false;
              ++answered_;
              next = Clock::now() + 10ms;
            }
          }
        }
        std::free(event);
      }
    }
  }

  xcb_connection_t* connection_ = nullptr;
  xcb_window_t window_;
  xcb_window_t root_ = 0;
  xcb_atom_t protocols_ = 0;
  xcb_atom_t ping_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  bool outstanding_ = false;
  Clock::time_point sentAt_;
  std::vector<double> waits_;
  std::atomic<long> answered_{0};
};

// A 5 ms timer on the window's thread: the longest gap between two of its
// ticks is the longest the loop was away.
class TimerProbe {
 public:
  TimerProbe() {
    timer_.setInterval(5);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const Clock::time_point now = Clock::now();
      longest_ = std::max(longest_, Ms(now - last_));
      last_ = now;
    });
  }
  void Start() {
    last_ = Clock::now();
    longest_ = 0;
    timer_.start();
  }
  double Stop() {
    timer_.stop();
    return longest_;
  }

 private:
  QTimer timer_;
  Clock::time_point last_;
  double longest_ = 0;
};

struct Window {
  explicit Window(FileSystem& fileSystem) : window(workspace, fileSystem, hive) {
    ModalStandIns standIns;
    standIns.prompter = &prompter;
    standIns.quit = [] {};
    window.SetModalStandIns(standIns);
    window.Create();
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) std::_Exit(4);
    window.MenuItem(CommandId::Width5)->trigger();
    window.MenuItem(CommandId::Confirm)->trigger();
    window.Form().NameBoxChange(kCommonName);
  }
  void List(const std::vector<std::string>& paths) {
    window.Form().WMDropFiles(paths);
    window.StateChanged();
    QApplication::processEvents();
  }
  void WaitUntilIdle() {
    while (window.Form().Busy()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }

  FixedWorkspace workspace;
  NoHive hive;
  SilentPrompter prompter;
  QtMainWindow window;
};

struct Batch {
  double seconds = 0;
  double pingMs = -1;  // -1: no X server to ping through
  double pingP99Ms = -1;
  long pings = 0;
  double timerMs = 0;
};

Batch Windowed(FileSystem& fileSystem, const std::vector<std::string>& paths, bool x11) {
  Window form(fileSystem);
  form.List(paths);
  std::unique_ptr<Pinger> pinger;
  if (x11) pinger = std::make_unique<Pinger>(static_cast<xcb_window_t>(form.window.winId()));
  TimerProbe probe;
  QTest::qWait(100);
  if (pinger) pinger->TakeLongestMs();
  probe.Start();
  const Clock::time_point start = Clock::now();
  form.window.Form().Execute(CommandId::RenameFiles);
  form.WaitUntilIdle();
  Batch batch;
  batch.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  batch.timerMs = probe.Stop();
  if (pinger) {
    std::tie(batch.pingMs, batch.pingP99Ms) = pinger->TakeLongestMs();
    batch.pings = pinger->Answered();
  }
  return batch;
}

// The same batch as the window runs, with no window: the list in the
// order the window's sorted staging list gives.
double Headless(FileSystem& fileSystem, std::vector<std::string> paths) {
  std::stable_sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
    return LessIgnoreAsciiCase(a, b);
  });
  FileList list;
  list.Assign(std::move(paths));
  SilentPrompter prompter;
  RenameOptions options;
  options.width = kWidth;
  options.separator = '/';
  const Clock::time_point start = Clock::now();
  RenameAll(list, fileSystem, prompter, kCommonName, 1, options);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// From the press of Stop to the batch's end, a second into a batch on the
// slowed disk.
double StopLatencyMs(FileSystem& fileSystem, const std::vector<std::string>& paths) {
  Window form(fileSystem);
  form.List(paths);
  form.window.Form().Execute(CommandId::RenameFiles);
  QTest::qWait(1000);
  if (!form.window.Form().Busy()) std::_Exit(7);
  const Clock::time_point pressed = Clock::now();
  form.window.stopButton()->click();
  form.WaitUntilIdle();
  return Ms(Clock::now() - pressed);
}

void Print(const char* name, int files, const Batch& windowed, double headless) {
  std::printf("%-22s %6d files: window %7.3f s, headless %7.3f s, ratio %.3fx (target <= 1.1x)\n",
              name, files, windowed.seconds, headless, windowed.seconds / headless);
  if (windowed.pingMs >= 0)
    std::printf(
        "%-22s longest wait for a _NET_WM_PING answer %6.1f ms over %ld pings (target < 100 ms); "
        "99%% within %.1f ms\n",
        "", windowed.pingMs, windowed.pings, windowed.pingP99Ms);
  std::printf("%-22s longest gap between 5 ms timer ticks  %6.1f ms (target < 100 ms)\n", "",
              windowed.timerMs);
}

}  // namespace
}  // namespace tavorin::bench

int main(int argc, char** argv) {
  using namespace tavorin::bench;
  // The pings need an X server: one of our own when there is none to use.
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const bool headlessQt = platform != nullptr && std::strcmp(platform, "offscreen") == 0;
  if ((std::getenv("DISPLAY") == nullptr || headlessQt) &&
      std::getenv("TAVORIN_BENCH_XVFB") == nullptr && ::access("/usr/bin/xvfb-run", X_OK) == 0) {
    setenv("TAVORIN_BENCH_XVFB", "1", 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    std::vector<char*> args = {const_cast<char*>("xvfb-run"),
                               const_cast<char*>("-a"),
                               const_cast<char*>("-s"),
                               const_cast<char*>("-screen 0 1280x1024x24"),
                               argv[0],
                               nullptr};
    ::execv("/usr/bin/xvfb-run", args.data());
  }
  const bool x11 = std::getenv("DISPLAY") != nullptr &&
                   (std::getenv("QT_QPA_PLATFORM") == nullptr ||
                    std::strcmp(std::getenv("QT_QPA_PLATFORM"), "xcb") == 0);
  QApplication application(argc, argv);

  tavorin::PosixFileSystem disk;
  tavorin::testing::SlowedFileSystem slowed(disk, kMoveDelay);

  // Taking turns, so that neither gets the quieter machine; the best of
  // each, as a busy machine only ever adds time.
  double fastAlone = 1e9;
  Batch fast{1e9};
  for (int round = 0; round < kFastRounds; ++round) {
    const std::string fastWindow = MakeScratchDir("longwork-window");
    const std::string fastHeadless = MakeScratchDir("longwork-headless");
    fastAlone = std::min(fastAlone,
                         Headless(disk, MakeRandomFiles(fastHeadless, kFastFiles,
                                                        31u + 2u * static_cast<unsigned>(round))));
    const Batch windowed = Windowed(
        disk, MakeRandomFiles(fastWindow, kFastFiles, 32u + 2u * static_cast<unsigned>(round)),
        x11);
    if (windowed.seconds < fast.seconds) fast = windowed;
    RemoveTree(fastWindow);
    RemoveTree(fastHeadless);
  }

  const std::string slowWindow = MakeScratchDir("longwork-slow-window");
  const std::string slowHeadless = MakeScratchDir("longwork-slow-headless");
  const double slowAlone = Headless(slowed, MakeRandomFiles(slowHeadless, kSlowFiles, 33));
  const Batch slow = Windowed(slowed, MakeRandomFiles(slowWindow, kSlowFiles, 34), x11);
  RemoveTree(slowWindow);
  RemoveTree(slowHeadless);

  std::vector<double> stops;
  for (int round = 0; round < kStopRounds; ++round) {
    const std::string dir = MakeScratchDir("longwork-stop");
    stops.push_back(StopLatencyMs(
        slowed, MakeRandomFiles(dir, kSlowFiles, 40u + static_cast<unsigned>(round))));
    RemoveTree(dir);
  }
  std::sort(stops.begin(), stops.end());

  std::printf("folder: %s; window on %s; slowed disk: %lld ms a move\n", ScratchBase().c_str(),
              x11 ? "an X server (Xvfb)" : "Qt's headless platform",
              static_cast<long long>(kMoveDelay.count()));
  std::printf("batch times: the best of %d on tmpfs, of 1 on the slowed disk\n", kFastRounds);
  Print("batch on tmpfs", kFastFiles, fast, fastAlone);
  Print("batch on slowed disk", kSlowFiles, slow, slowAlone);
  std::printf(
      "%-22s from Stop to the batch's end: median %.1f ms, longest %.1f ms of %d "
      "(target < 200 ms)\n",
      "stop on slowed disk", stops[stops.size() / 2], stops.back(), kStopRounds);
  return 0;
}
