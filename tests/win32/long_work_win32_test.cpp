// The real main window under Wine while a batch runs on its worker thread:
// the suite every main window passes, on this one, and what only Windows
// does to a window mid-batch: end the user's session. A disk that takes
// 15 ms a move keeps a batch of 60 files going for most of a second.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/undo_journal.h"
#include "platform/win32/journal_storage_win32.h"
#include "platform/win32/main_window_win32.h"
#include "platform/win32/workspace_win32.h"
#include "tests/conformance/long_work_conformance.h"
#include "tests/fakes/memory_hive.h"
#include "tests/fakes/scripted_prompter.h"
#include "tests/fakes/slowed_file_system.h"
#include "tests/fakes/work_runners.h"
#include "tests/win32/win32_sandbox.h"
#include "tests/win32/window_driver_win32.h"
#include "tests/win32/window_loop.h"

namespace tavorin::testing {
namespace {

using namespace std::chrono_literals;

constexpr int kFiles = 60;

class SlowBatchWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = workspace.CurrentDirectory();
    workspace.SetCurrentDirectory(box.Root());
    for (int i = 0; i < kFiles; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "f%03d.jpg", i);
      box.MakeFile(name, name);
      original.insert(box.Path(name));
    }
    window = std::make_unique<Win32MainWindow>(GetModuleHandleA(nullptr), ApplicationInfo{}, gated,
                                               workspace, hive);
    ModalStandIns standIns;
    standIns.prompter = &prompter;
    window->SetModalStandIns(standIns);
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
  std::set<std::string> OnDisk() {
    std::set<std::string> paths;
    for (const std::string& name : box.Files("")) paths.insert(box.Path(name));
    return paths;
  }
  std::set<std::string> Shown() const {
    const auto& entries = window->Form().fileList.Entries();
    return {entries.begin(), entries.end()};
  }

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

INSTANTIATE_TYPED_TEST_SUITE_P(Win32, SlowBatchConformance, Win32WindowDriver, WindowName);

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
  ModalStandIns standIns;
  standIns.prompter = &ending;
  window->SetModalStandIns(standIns);
  window->DropPaths({box.Path("f000.jpg"), box.Path("f001.jpg"), box.Path("f002.jpg")});
  box.RemoveFile("f001.jpg");
  hive.writes.clear();
  Command(CommandId::RenameFiles);
  ASSERT_TRUE(Settle(*window));

  EXPECT_EQ(ending.savesThen, 1);
  EXPECT_EQ(slowed.moves.load(), 1) << "stopped after the box";
  EXPECT_EQ(std::count(hive.writes.begin(), hive.writes.end(), "LastDir"), 1);
}

}  // namespace
}  // namespace tavorin::testing
