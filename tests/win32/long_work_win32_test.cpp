// The real main window under Wine while a batch runs on its worker thread:
// a disk that takes 15 ms a move keeps a batch of 60 files going for most
// of a second, long enough to see its progress, stop it and close the
// window in the middle of it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/undo_journal.h"
#include "platform/win32/journal_storage_win32.h"
#include "platform/win32/main_window_win32.h"
#include "platform/win32/workspace_win32.h"
#include "tests/fakes/memory_hive.h"
#include "tests/fakes/scripted_prompter.h"
#include "tests/fakes/slowed_file_system.h"
#include "tests/fakes/work_runners.h"
#include "tests/win32/win32_sandbox.h"
#include "tests/win32/window_loop.h"

namespace tavorin::testing {
namespace {

using namespace std::chrono_literals;

constexpr int kFiles = 60;

std::string TextOf(HWND window) {
  char text[256] = {};
  GetWindowTextA(window, text, sizeof(text));
  return text;
}

class SlowBatchWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = workspace.CurrentDirectory();
    workspace.SetCurrentDirectory(box.Root());
    for (int i = 0; i < kFiles; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "f%03d.jpg", i);
      box.MakeFile(name, name);
      original.insert(box.Path(name));
    }
    window = std::make_unique<Win32MainWindow>(GetModuleHandleA(nullptr), ApplicationInfo{}, gated,
                                               workspace, hive);
    Win32MainWindow::TestHooks hooks;
    hooks.prompter = &prompter;
    window->SetTestHooks(hooks);
    ASSERT_TRUE(window->Create());
    window->Form().SetUndoJournal(&journal);
    window->Show(SW_SHOWNORMAL);
    Command(CommandId::Confirm);  // no question before the batch
    window->DropPaths({original.begin(), original.end()});
    SetWindowTextA(window->nameBox(), "trip");
    ASSERT_TRUE(Settle(*window));
  }
  void TearDown() override {
    window.reset();
    MSG quit;
    while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    workspace.SetCurrentDirectory(previous_);
  }

  HWND Main() const { return window->Handle(); }
  void Command(CommandId command) {
    PostMessageA(Main(), WM_COMMAND, MAKEWPARAM(Win32MainWindow::CommandControlId(command), 0), 0);
  }
  bool Grey(CommandId command) const {
    return (GetMenuState(window->Menu(),
                         static_cast<UINT>(Win32MainWindow::CommandControlId(command)),
                         MF_BYCOMMAND) &
            MF_GRAYED) != 0;
  }
  std::set<std::string> OnDisk() {
    std::set<std::string> paths;
    for (const std::string& name : box.Files("")) paths.insert(box.Path(name));
    return paths;
  }
  std::set<std::string> Shown() const {
    const auto& entries = window->Form().fileList.Entries();
    return {entries.begin(), entries.end()};
  }
  const Win32StatusLine& Status() const { return window->statusLine(); }

  Win32Sandbox box;
  Win32Sandbox state;  // the journal's folder, apart from the files
  std::set<std::string> original;
  Win32FileSystem disk;
  SlowedFileSystem slowed{disk, 15ms};
  GatedFileSystem gated{slowed};  // open unless a test holds a move
  Win32JournalStorage journal{state.Root()};
  Win32Workspace workspace;
  MemoryHive hive;
  ScriptedPrompter prompter;
  std::unique_ptr<Win32MainWindow> window;

 private:
  std::string previous_;
};

TEST_F(SlowBatchWindow, StopEndsTheBatchWithTheListAsTheDiskIsAndUndoTakesItBack) {
  struct Row {
    const char* name;
    std::function<void(Win32MainWindow&)> stop;
  } rows[] = {
      {"the Stop button",
       [](Win32MainWindow& w) { PostMessageA(w.statusLine().StopButton(), BM_CLICK, 0, 0); }},
      {"Escape in the list",
       [](Win32MainWindow& w) { PostMessageA(w.fileList().Handle(), WM_KEYDOWN, VK_ESCAPE, 1); }},
      {"Alt+S",
       [](Win32MainWindow& w) { PostMessageA(w.nameBox(), WM_SYSKEYDOWN, 'S', 0x20000001); }}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    slowed.moves = 0;
    Command(CommandId::RenameFiles);
    ASSERT_TRUE(LoopUntil(*window, [&] { return window->Form().Busy(); }));
    EXPECT_TRUE(Grey(CommandId::RenameFiles));
    EXPECT_TRUE(Grey(CommandId::SelectFiles));
    EXPECT_TRUE(Grey(CommandId::Undo));
    EXPECT_FALSE(Grey(CommandId::About));
    EXPECT_FALSE(Status().Visible()) << "nothing shows in the first half second";

    ASSERT_TRUE(LoopUntil(*window, [&] { return IsWindowVisible(Status().StopButton()) != 0; }));
    EXPECT_TRUE(IsWindowVisible(Status().Bar()));
    EXPECT_THAT(TextOf(Status().Text()), ::testing::MatchesRegex("Renaming \\d+ of 60 \\.\\.\\."));
    row.stop(*window);
    ASSERT_TRUE(Settle(*window));

    const int moved = slowed.moves.load();
    ASSERT_GT(moved, 0);
    ASSERT_LT(moved, kFiles);
    EXPECT_EQ(Shown(), OnDisk());
    EXPECT_EQ(window->fileList().LineCount(), static_cast<std::size_t>(kFiles))
        << "the list on screen has caught up";
    EXPECT_EQ(TextOf(Status().Text()), "Stopped after " + std::to_string(moved) + " of 60 files");
    EXPECT_FALSE(IsWindowVisible(Status().Bar()));
    EXPECT_FALSE(IsWindowVisible(Status().StopButton()));
    EXPECT_TRUE(IsWindowVisible(Status().Text()));
    EXPECT_EQ(UndoableFiles(journal), static_cast<std::size_t>(moved));

    Command(CommandId::Undo);
    ASSERT_TRUE(Settle(*window));
    EXPECT_EQ(OnDisk(), original);
    EXPECT_EQ(Shown(), original);
    EXPECT_TRUE(prompter.Shown().empty());
  }
}

TEST_F(SlowBatchWindow, ClosingMidBatchAsksThenStopsSavesOnceAndEndsTheLoop) {
  Command(CommandId::RenameFiles);
  ASSERT_TRUE(LoopUntil(*window, [&] { return slowed.moves.load() >= 3; }));
  hive.writes.clear();
  prompter.Push(Button::Yes);
  PostMessageA(Main(), WM_CLOSE, 0, 0);
  const UINT_PTR watchdog =
      SetTimer(nullptr, 0, 20000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(99); });
  EXPECT_EQ(RunMessageLoop(*window), 0);
  KillTimer(nullptr, watchdog);

  EXPECT_FALSE(window->Form().Busy());
  ASSERT_EQ(prompter.Shown().size(), 1u);
  EXPECT_EQ(prompter.Shown()[0].title, "Confirm");
  EXPECT_LT(slowed.moves.load(), kFiles);
  EXPECT_EQ(Shown(), OnDisk());
  EXPECT_EQ(UndoableFiles(journal), static_cast<std::size_t>(slowed.moves.load()));
  window.reset();
  EXPECT_EQ(std::count(hive.writes.begin(), hive.writes.end(), "LastDir"), 1);
}

TEST_F(SlowBatchWindow, CancelInTheCloseBoxLetsTheBatchFinish) {
  Command(CommandId::RenameFiles);
  ASSERT_TRUE(LoopUntil(*window, [&] { return slowed.moves.load() >= 3; }));
  prompter.Push(Button::Cancel);
  PostMessageA(Main(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(Settle(*window));
  EXPECT_EQ(slowed.moves.load(), kFiles);
  EXPECT_TRUE(IsWindow(Main()));
  EXPECT_EQ(TextOf(Status().Text()), "60 files renamed");
  MSG quit;
  EXPECT_FALSE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
}

TEST_F(SlowBatchWindow, DestroyingTheWindowMidBatchStopsAfterTheFileInHand) {
  gated.Open(2);
  Command(CommandId::RenameFiles);
  ASSERT_TRUE(LoopUntil(*window, [&] { return window->Form().Busy(); }));
  ASSERT_TRUE(gated.WaitForMove(3));
  // The third move is in hand when the window goes; it is let through a
  // little later, while the window waits for the batch.
  std::thread release([&] {
    Sleep(200);
    gated.Open(-1);
  });
  window.reset();
  release.join();
  EXPECT_EQ(slowed.moves.load(), 3);
  EXPECT_EQ(UndoableFiles(journal), 3u);
  std::size_t renamed = 0;
  for (const std::string& path : OnDisk()) renamed += original.count(path) == 0;
  EXPECT_EQ(renamed, 3u);
}

// A log-off as the system brings it, from a thread of its own: the query,
// then the end of the session or, when another program refused, its
// going on. The third move of the batch is in hand until well after the
// query has been answered.
struct SessionRow {
  const char* name;
  bool batch;
  BOOL sessionEnds;
  int moves;  // made in all
  int saves;
  bool quits;
};

class SessionEnd : public SlowBatchWindow, public ::testing::WithParamInterface<SessionRow> {};

TEST_P(SessionEnd, TheQueryIsAnsweredAtOnceAndTheSessionEndsWithNothingInHand) {
  const SessionRow& row = GetParam();
  gated.Open(2);
  if (row.batch) {
    Command(CommandId::RenameFiles);
    ASSERT_TRUE(LoopUntil(*window, [&] { return window->Form().Busy(); }));
    ASSERT_TRUE(gated.WaitForMove(3));
  }
  hive.writes.clear();
  std::atomic<bool> done{false};
  DWORD_PTR answer = FALSE;
  int movedWhenTheSessionWent = -1;
  std::thread session([&] {
    SendMessageTimeoutA(Main(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 10000,
                        &answer);
    std::thread release([&] {
      Sleep(200);
      gated.Open(-1);
    });
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(Main(), WM_ENDSESSION, static_cast<WPARAM>(row.sessionEnds),
                        ENDSESSION_LOGOFF, SMTO_NORMAL, 10000, &ignored);
    if (row.sessionEnds) movedWhenTheSessionWent = slowed.moves.load();
    release.join();
    done = true;
  });
  // Until the system is done, or until the quit the log-off posts, by when
  // its messages have had their answers.
  LoopUntil(*window, [&] { return done.load(); });
  session.join();
  ASSERT_TRUE(Settle(*window));

  EXPECT_EQ(answer, TRUE);
  EXPECT_EQ(slowed.moves.load(), row.moves) << "the batch ends after the file in hand";
  if (row.sessionEnds) {
    EXPECT_EQ(movedWhenTheSessionWent, row.moves) << "not before the file in hand was moved";
  }
  EXPECT_TRUE(prompter.Shown().empty()) << "nobody may be there to answer";
  EXPECT_EQ(std::count(hive.writes.begin(), hive.writes.end(), "LastDir"), row.saves);
  MSG quit;
  EXPECT_EQ(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE, row.quits);
  EXPECT_EQ(Shown(), OnDisk());
  EXPECT_EQ(UndoableFiles(journal), static_cast<std::size_t>(row.moves));
  if (row.moves > 0) {
    Command(CommandId::Undo);
    ASSERT_TRUE(Settle(*window));
    EXPECT_EQ(OnDisk(), original);
  }
}

INSTANTIATE_TEST_SUITE_P(
    LogOff, SessionEnd,
    ::testing::Values(SessionRow{"MidBatch", true, TRUE, 3, 1, true},
                      SessionRow{"MidBatchAnotherProgramRefuses", true, FALSE, 3, 0, false},
                      SessionRow{"WithNoWork", false, TRUE, 0, 1, true}),
    [](const ::testing::TestParamInfo<SessionRow>& param) { return param.param.name; });

// The session may end while a box of the batch's is up, the worker waiting
// for its answer between two files: the window cannot wait for the batch
// then, and saves the settings at once.
TEST_F(SlowBatchWindow, TheSessionEndingUnderABoxOfTheBatchsSavesAtOnce) {
  class EndingSession : public Prompter {
   public:
    EndingSession(HWND window, MemoryHive& hive) : window_(window), hive_(hive) {}
    Button Ask(const MessageArgs&) override {
      SendMessageA(window_, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
      SendMessageA(window_, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
      savesThen = std::count(hive_.writes.begin(), hive_.writes.end(), "LastDir");
      return Button::OK;
    }
    std::ptrdiff_t savesThen = -1;

   private:
    HWND window_;
    MemoryHive& hive_;
  } ending(Main(), hive);
  Win32MainWindow::TestHooks hooks;
  hooks.prompter = &ending;
  window->SetTestHooks(hooks);
  window->DropPaths({box.Path("f000.jpg"), box.Path("f001.jpg"), box.Path("f002.jpg")});
  box.RemoveFile("f001.jpg");
  hive.writes.clear();
  Command(CommandId::RenameFiles);
  ASSERT_TRUE(Settle(*window));

  EXPECT_EQ(ending.savesThen, 1);
  EXPECT_EQ(slowed.moves.load(), 1) << "stopped after the box";
  EXPECT_EQ(std::count(hive.writes.begin(), hive.writes.end(), "LastDir"), 1);
}

TEST_F(SlowBatchWindow, TheSummaryStaysUntilTheNextCommand) {
  Win32MainWindow::TestHooks hooks;
  hooks.prompter = &prompter;
  hooks.input = [](const InputArgs&) -> std::optional<std::string> { return std::nullopt; };
  window->SetTestHooks(hooks);
  window->DropPaths({box.Path("f000.jpg"), box.Path("f001.jpg")});
  Command(CommandId::RenameFiles);
  ASSERT_TRUE(Settle(*window));
  EXPECT_TRUE(Status().Visible());
  EXPECT_EQ(TextOf(Status().Text()), "2 files renamed");
  Command(CommandId::About);
  ASSERT_TRUE(Settle(*window));
  EXPECT_EQ(TextOf(Status().Text()), "2 files renamed") << "About is no command on the files";
  // A command that ends up changing nothing still ends the summary.
  Command(CommandId::StartNumber);
  ASSERT_TRUE(Settle(*window));
  EXPECT_FALSE(Status().Visible());
}

// A box the batch asks comes on the window's thread, over the list as the
// batch has left it so far, and the batch waits for its answer.
TEST_F(SlowBatchWindow, TheBatchsBoxComesOnTheWindowsThreadOverTheListAsItStands) {
  class Watching : public Prompter {
   public:
    explicit Watching(std::function<void()> look) : look_(std::move(look)) {}
    Button Ask(const MessageArgs& args) override {
      titles.push_back(args.title);
      look_();
      return Button::OK;
    }
    std::vector<std::string> titles;

   private:
    std::function<void()> look_;
  };
  DWORD askedOn = 0;
  int movedThen = -1;
  std::set<std::string> shownThen, diskThen;
  Watching watching([&] {
    askedOn = GetCurrentThreadId();
    movedThen = slowed.moves.load();
    shownThen = Shown();
    diskThen = OnDisk();
  });
  Win32MainWindow::TestHooks hooks;
  hooks.prompter = &watching;
  window->SetTestHooks(hooks);
  window->DropPaths({box.Path("f000.jpg"), box.Path("f001.jpg"), box.Path("f002.jpg")});
  box.RemoveFile("f001.jpg");
  Command(CommandId::RenameFiles);
  ASSERT_TRUE(Settle(*window));

  EXPECT_EQ(watching.titles, (std::vector<std::string>{"Error"}));
  EXPECT_EQ(askedOn, GetWindowThreadProcessId(Main(), nullptr));
  EXPECT_EQ(shownThen, (std::set<std::string>{box.Path("trip01.jpg"), box.Path("f001.jpg"),
                                              box.Path("f002.jpg")}));
  EXPECT_TRUE(diskThen.count(box.Path("trip01.jpg")));
  EXPECT_EQ(movedThen, 1) << "the batch waits for the answer";
}

}  // namespace
}  // namespace tavorin::testing
