// Several windows at once, each with a journal of its own in one state
// folder: every Undo takes back its own window's batch, and a window opened
// later takes over the newest batch no open window holds.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/undo_journal.h"
#include "platform/posix/journal_storage_posix.h"
#include "tests/core/rename_batch_cases.h"
#include "tests/fakes/fake_view.h"
#include "tests/fakes/memory_hive.h"
#include "tests/posix/disk_sandbox.h"
#include "ui/main_form.h"

namespace tavorin::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A window of the program without a screen, on the real disk and journal.
class Window {
 public:
  explicit Window(const std::string& stateHome) : journal(stateHome) {
    form.SetUndoJournal(&journal);
    form.FormCreate();
    form.ConfirmBeforeRenameClick();
    form.NameBoxChange("pic");
    form.Width1Click();
  }
  void Rename(const std::vector<std::string>& paths) {
    form.WMDropFiles(paths);
    form.RenameFilesClick();
  }
  std::string UndoCaption() const { return form.Item(CommandId::Undo)->caption; }

  FakeView view;
  FakeWorkspace workspace{"/"};
  PosixFileSystem fileSystem;
  MemoryHive hive;
  PosixJournalStorage journal;
  MainForm form{view, workspace, fileSystem, hive, '/'};
};

TEST(UndoWindows, EachWindowUndoesItsOwnBatchAndAWindowOpenedLaterTheNewestLeft) {
  DiskSandbox state;
  DiskSandbox cards;
  cards.MakeDirectory("a");
  cards.MakeDirectory("b");
  for (const char* name : {"a/x.jpg", "a/y.jpg", "a/z.jpg", "b/u.jpg", "b/v.jpg"})
    cards.MakeFile(name, name);

  auto first = std::make_unique<Window>(state.Root());
  auto second = std::make_unique<Window>(state.Root());
  first->Rename({cards.Path("a/x.jpg"), cards.Path("a/y.jpg"), cards.Path("a/z.jpg")});
  second->Rename({cards.Path("b/u.jpg"), cards.Path("b/v.jpg")});
  EXPECT_EQ(first->UndoCaption(), "&Undo Rename of 3 Files");
  EXPECT_EQ(second->UndoCaption(), "&Undo Rename of 2 Files");
  {
    // Both batches are held by open windows.
    Window third(state.Root());
    EXPECT_EQ(third.UndoCaption(), "&Undo Last Rename");
    EXPECT_FALSE(third.form.Enabled(CommandId::Undo));
  }

  first->form.Execute(CommandId::Undo);
  EXPECT_THAT(cards.Files("a"), ElementsAre("x.jpg", "y.jpg", "z.jpg"));
  EXPECT_THAT(cards.Files("b"), ElementsAre("pic1.jpg", "pic2.jpg"));
  EXPECT_THAT(first->view.prompter.Shown(), IsEmpty());

  second.reset();  // closed: its batch is left for a window opened later
  Window later(state.Root());
  EXPECT_EQ(later.UndoCaption(), "&Undo Rename of 2 Files");
  Window yetLater(state.Root());  // the batch is the earlier window's now
  EXPECT_EQ(yetLater.UndoCaption(), "&Undo Last Rename");
  later.form.Execute(CommandId::Undo);
  EXPECT_THAT(cards.Files("b"), ElementsAre("u.jpg", "v.jpg"));
  EXPECT_EQ(cards.Read("b/u.jpg"), "b/u.jpg");
  EXPECT_THAT(later.view.prompter.Shown(), IsEmpty());
}

// The state folder turns read-only between two batches of a window: the
// second cannot be journaled, and the first, whose journal cannot be
// removed any more, must not be offered in its place, by this window or by
// one opened later. Runs in a child of its own, which makes the folder
// read-only for itself alone (a mount namespace) where it may.
TEST(UndoWindows, AfterABatchThatCouldNotBeJournaledNoWindowOffersTheOneBefore) {
  DiskSandbox state;
  DiskSandbox cards;
  for (const char* name : {"a.jpg", "b.jpg"}) cards.MakeFile(name, name);
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(report[0]);
    std::string failures;
    const auto expect = [&](bool ok, const std::string& what) {
      if (!ok) failures += what + "\n";
    };
    {
      auto window = std::make_unique<Window>(state.Root());
      window->Rename({cards.Path("a.jpg")});
      expect(window->UndoCaption() == "&Undo Rename of 1 File",
             "first batch: " + window->UndoCaption());
      const std::string folder = state.Root() + "/Kelvane/Tavorin";
      bool readOnly = false;
      if (::geteuid() == 0) {
        readOnly = ::unshare(CLONE_NEWNS) == 0 &&
                   ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                   ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                           nullptr) == 0;
      } else {
        for (const auto& entry : std::filesystem::directory_iterator(folder))
          ::chmod(entry.path().c_str(), 0400);
        readOnly = ::chmod(folder.c_str(), 0500) == 0;
      }
      if (!readOnly) {
        const char skip[] = "SKIP";
        if (::write(report[1], skip, 4) != 4) ::_exit(2);
        ::_exit(0);
      }
      window->Rename({cards.Path("b.jpg")});
      expect(window->UndoCaption() == "&Undo Last Rename",
             "second batch: " + window->UndoCaption());
      expect(!window->form.Enabled(CommandId::Undo), "second batch: Undo enabled");
      const auto& boxes = window->view.prompter.Shown();
      expect(boxes.size() == 1 &&
                 boxes[0].text.find("Undo Last Rename is not available") != std::string::npos,
             "second batch: no warning");
    }
    Window later(state.Root());
    expect(later.UndoCaption() == "&Undo Last Rename",
           "a window opened later: " + later.UndoCaption());
    if (!failures.empty() && ::write(report[1], failures.data(), failures.size()) < 0) ::_exit(2);
    ::_exit(0);
  }
  ::close(report[1]);
  std::string failures;
  char buffer[512];
  for (ssize_t got; (got = ::read(report[0], buffer, sizeof buffer)) > 0;)
    failures.append(buffer, static_cast<std::size_t>(got));
  ::close(report[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (failures == "SKIP") GTEST_SKIP() << "the state folder cannot be made read-only here";
  EXPECT_EQ(failures, "");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Outside the child the folder was never read-only: its own files.
  EXPECT_EQ(cards.Files(""), (std::vector<std::string>{"pic1.jpg", "pic2.jpg"}));
}

// Two programs, each running batches and undos as fast as it can in a
// folder of its own, with one state folder between them.
TEST(UndoWindows, TwoProcessesRenameAndUndoAtOnceAndNeitherTouchesTheOthersFiles) {
  DiskSandbox state;
  DiskSandbox cards;
  cards.MakeDirectory("one");
  cards.MakeDirectory("two");
  constexpr int kRounds = 60;
  constexpr int kFiles = 25;
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  std::vector<pid_t> children;
  for (const char* folder : {"one", "two"}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(start[1]);
      char go;
      if (::read(start[0], &go, 1) < 0) ::_exit(3);  // both start together
      ::setenv("XDG_STATE_HOME", state.Root().c_str(), 1);
      const std::string path = cards.Path(folder);
      const std::string rounds = std::to_string(kRounds);
      const std::string files = std::to_string(kFiles);
      ::execl(TAVORIN_WINDOW_PROBE, "window_probe", path.c_str(), rounds.c_str(), files.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(4);
    }
    children.push_back(child);
  }
  ::close(start[0]);
  ::close(start[1]);
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }

  // Each left its last batch; a window opened now takes over the newer one
  // and puts back that program's files only.
  Window later(state.Root());
  EXPECT_EQ(later.UndoCaption(), "&Undo Rename of 25 Files");
  later.form.Execute(CommandId::Undo);
  EXPECT_THAT(later.view.prompter.Shown(), IsEmpty());
  int putBack = 0;
  for (const char* folder : {"one", "two"}) {
    const std::vector<std::string> names = cards.Files(folder);
    ASSERT_EQ(names.size(), static_cast<std::size_t>(kFiles)) << folder;
    const bool back = names[0] == "f0.dat";
    putBack += back;
    for (const std::string& name : names)
      EXPECT_EQ(name.substr(0, 1), back ? "f" : "p") << folder << " " << name;
  }
  EXPECT_EQ(putBack, 1);
  Window after(state.Root());
  EXPECT_EQ(after.UndoCaption(), "&Undo Last Rename");
}

}  // namespace
}  // namespace tavorin::testing
