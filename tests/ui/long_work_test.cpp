/*
 * Checks the form while a batch of renames, an undo or a big sort runs on a worker thread. The
 * test's thread acts as the window's: it issues a command, the worker goes ahead, and RunUntilIdle
 * brings the results back into the form, so the final list and status are read after that call.
 * Where a test needs a moment in the middle, it holds the worker at a move with gate.Open and
 * WaitForMove instead of sleeping. A separate table covers the sentences built from a batch's
 * counts.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fakes/fake_file_system.h"
#include "tests/fakes/fake_view.h"
#include "tests/fakes/memory_hive.h"
#include "tests/fakes/memory_journal.h"
#include "tests/fakes/work_runners.h"
#include "ui/batch_summary.h"
#include "ui/main_form.h"

namespace tavorin::testing {
namespace {

using ::testing::ElementsAre;

TEST(BatchSummary, OneSentenceFromTheCounts) {
  using End = BatchEvent::End;
  // Files and numbers are counted apart. In "every kind" the 13 renamed, 1 already named, 2 moved
  // up, 3 not found and 1 failed add up to the 20 files, while the skipped entry counts a number
  // and is no part of that sum. Once ended is set, the sentence gives the progress out of the
  // total instead of the breakdown.
  struct Row {
    const char* name;
    BatchTally tally;
    const char* sentence;
  } rows[] = {
      {"nothing to do", {.total = 0}, ""},
      {"one file", {.total = 1, .done = 1, .renamed = 1}, "1 file renamed"},
      {"every kind",
       {.total = 20,
        .done = 20,
        .renamed = 13,
        .skipped = 1,
        .alreadyNamed = 1,
        .pulledForward = 2,
        .dropped = 3,
        .failed = 1},
       "13 files renamed, 1 number skipped, 1 already named, 2 moved up in the list, 3 not found, "
       "1 failed"},
      {"plural skips",
       {.total = 2, .done = 2, .renamed = 2, .skipped = 2},
       "2 files renamed, 2 numbers skipped"},
      {"all already named",
       {.total = 2, .done = 2, .alreadyNamed = 2},
       "No file renamed, 2 already named"},
      {"thousands",
       {.total = 1234567, .done = 1234567, .renamed = 1234567},
       "1,234,567 files renamed"},
      {"stopped",
       {.total = 20000, .done = 1234, .renamed = 1234, .ended = true, .end = End::Stopped},
       "Stopped after 1,234 of 20,000 files"},
      {"stopped at a folder that broke off",
       {.total = 5, .done = 2, .renamed = 2, .ended = true, .end = End::FolderUnreadable},
       "Stopped after 2 of 5 files"},
      {"cancelled at a vanished file",
       {.total = 1, .done = 0, .ended = true, .end = End::Cancelled},
       "Cancelled after 0 of 1 file"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(BatchSummaryText(row.tally), row.sentence);
  }
  EXPECT_EQ(RenameProgressText(1234, 20000), "Renaming 1,234 of 20,000 ...");
  EXPECT_EQ(RenameProgressText(0, 999), "Renaming 0 of 999 ...");
}

// The form with its batch on a worker thread, the test's thread playing
// the window's.
class LongWork : public ::testing::Test {
 protected:
  // FormCreate comes first because it puts the settings and the start number in place; the calls
  // after it choose one-digit numbers and the name, so the first file becomes pic1. The clock
  // reads the now member, so time stands still until a test moves it.
  LongWork() {
    fs.AddDirectory("/pics");
    view.runner = &runner;
    form.FormCreate();
    form.Width1Click();
    form.NameBoxChange("pic");
    form.SetClock([this] { return now; });
  }

  // Fills the list directly, past the staging list and its sorting. The enabling that a selection
  // brings along therefore has to be done by hand here.
  void List(std::vector<std::string> entries) {
    form.fileList.Assign(std::move(entries));
    form.renameFilesEnabled = true;
  }

  ThreadRunner runner;
  FakeView view;
  FakeWorkspace workspace{"/pics"};
  FakeFileSystem fs;
  GatedFileSystem gate{fs};
  MemoryHive hive;
  // Built from references to the members above, so it has to be declared after them; gate in turn
  // has to follow the fs it wraps.
  MainForm form{view, workspace, gate, hive, '/'};
  MainForm::Clock::time_point now{};
};

// The window's list is rebuilt from the batch's events alone: it must end
// as the batch's own copy did, whatever the batch did to it.
TEST_F(LongWork, TheListEndsAsTheBatchLeftItAndTheSummarySaysWhatHappened) {
  struct Row {
    const char* name;
    std::vector<std::string> onDisk;
    std::vector<std::string> list;
    std::vector<Button> answers;
    std::vector<std::string> after;
    const char* summary;
  } rows[] = {
      {"renamed",
       {"a.jpg", "b.jpg"},
       {"a.jpg", "b.jpg"},
       {},
       {"pic1.jpg", "pic2.jpg"},
       "2 files renamed"},
      {"a number owned outside the list",
       {"a.jpg", "b.jpg", "pic2.txt"},
       {"a.jpg", "b.jpg"},
       {},
       {"pic1.jpg", "pic3.jpg"},
       "2 files renamed, 1 number skipped"},
      {"a later entry with the number moves up",
       {"x.jpg", "pic1.jpg"},
       {"x.jpg", "pic1.jpg"},
       {},
       {"pic1.jpg", "pic2.jpg"},
       "1 file renamed, 1 moved up in the list"},
      {"already named",
       {"pic1.jpg", "b.jpg"},
       {"pic1.jpg", "b.jpg"},
       {},
       {"pic1.jpg", "pic2.jpg"},
       "1 file renamed, 1 already named"},
      {"a vanished file let go",
       {"a.jpg", "c.jpg"},
       {"a.jpg", "gone.jpg", "c.jpg"},
       {Button::OK},
       {"pic1.jpg", "pic2.jpg"},
       "2 files renamed, 1 not found"},
      {"cancelled at a vanished file",
       {"a.jpg", "c.jpg"},
       {"a.jpg", "gone.jpg", "c.jpg"},
       {Button::Cancel},
       {"pic1.jpg", "gone.jpg", "c.jpg"},
       "Cancelled after 1 of 3 files"},
  };
  // One form serves the rows, so the disk is emptied and refilled for each. In the second row
  // pic2.txt holds number 2 although its extension differs, so b.jpg becomes pic3.jpg. In the
  // third, number 1 is already on pic1.jpg further down the list; that entry moves to the front
  // and x.jpg takes number 2.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const std::string& name : fs.FilesIn("/pics")) fs.Remove("/pics/" + name);
    for (const std::string& name : row.onDisk) fs.AddFile("/pics/" + name);
    std::vector<std::string> list;
    for (const std::string& name : row.list) list.push_back("/pics/" + name);
    List(list);
    for (Button answer : row.answers) view.prompter.Push(answer);

    form.RenameAll();
    runner.RunUntilIdle(form);

    std::vector<std::string> after;
    for (const std::string& entry : form.fileList.Entries()) after.push_back(entry.substr(6));
    EXPECT_EQ(after, row.after);
    EXPECT_EQ(form.Status().text, row.summary);
    EXPECT_FALSE(form.Status().progress);
  }
}

TEST_F(LongWork, ABoxOpensOverTheListAsTheBatchLeftItAndTheBatchWaitsForIt) {
  fs.AddFile("/pics/a.jpg");
  fs.AddFile("/pics/c.jpg");
  List({"/pics/a.jpg", "/pics/gone.jpg", "/pics/c.jpg"});
  // Records the list and the disk at the instant the box opens, then leaves the answer to the
  // fake. The copies show that the events before the question had reached the window: a.jpg
  // already reads pic1.jpg in the list, while c.jpg is untouched because the worker is waiting.
  class WatchingView : public FakeView {
   public:
    Button Ask(const MessageArgs& args) override {
      listAtBox = form->fileList.Entries();
      diskAtBox = fs->FilesIn("/pics");
      return FakeView::Ask(args);
    }
    MainForm* form = nullptr;
    FakeFileSystem* fs = nullptr;
    std::vector<std::string> listAtBox, diskAtBox;
  } watching;
  watching.runner = &runner;
  MainForm watched(watching, workspace, fs, hive, '/');
  watching.form = &watched;
  watching.fs = &fs;
  watched.FormCreate();
  watched.Width1Click();
  watched.NameBoxChange("pic");
  watched.fileList.Assign(form.fileList.Entries());

  watched.RenameAll();
  runner.RunUntilIdle(watched);

  ASSERT_EQ(watching.prompter.Shown().size(), 1u);
  EXPECT_EQ(watching.prompter.Shown()[0].title, "Error");
  EXPECT_THAT(watching.listAtBox, ElementsAre("/pics/pic1.jpg", "/pics/gone.jpg", "/pics/c.jpg"));
  EXPECT_THAT(watching.diskAtBox, ElementsAre("c.jpg", "pic1.jpg"));
}

TEST_F(LongWork, WhileABatchRunsOnlyWhatLeavesTheListAndFilesAloneIsAvailable) {
  fs.AddFile("/pics/a.jpg");
  List({"/pics/a.jpg"});
  MemoryJournal journal;
  form.SetUndoJournal(&journal);
  // Zero lets no move through, so the worker stands at its first rename and the form stays busy
  // for as long as the checks need; Open(-1) further down lifts the limit. Waiting for move 1
  // makes sure the worker has really got there.
  gate.Open(0);
  form.RenameAll();
  ASSERT_TRUE(gate.WaitForMove(1));
  ASSERT_TRUE(form.Busy());
  struct Row {
    CommandId command;
    bool enabled;
  } rows[] = {
      {CommandId::SelectFiles, false}, {CommandId::RenameFiles, false}, {CommandId::Preview, false},
      {CommandId::Undo, false},        {CommandId::Help, true},         {CommandId::About, true},
      {CommandId::Exit, true},
  };
  for (const Row& row : rows) EXPECT_EQ(form.Enabled(row.command), row.enabled);
  // Nor by the routes that bypass the menu.
  form.WMDropFiles({"/pics/other.jpg"});
  // Enter reaches the rename without passing the menu's enabled state, so the form has to refuse
  // it by itself while busy.
  form.NameBoxKeyPress('\r');
  EXPECT_THAT(form.fileList.Entries(), ElementsAre("/pics/a.jpg"));

  // No progress for the first half second, so a short batch shows none.
  EXPECT_EQ(form.Status().text, "");
  // Moving the clock alone changes nothing on the status line; the form looks at the time again
  // when it is pumped.
  now += MainForm::kProgressDelay;
  form.PumpWork();
  EXPECT_EQ(form.Status().text, "Renaming 0 of 1 ...");
  EXPECT_TRUE(form.Status().progress);
  EXPECT_TRUE(form.Status().stoppable);

  gate.Open(-1);
  runner.RunUntilIdle(form);
  EXPECT_TRUE(form.Enabled(CommandId::RenameFiles));
  EXPECT_TRUE(form.Enabled(CommandId::Undo));
  EXPECT_EQ(form.Status().text, "1 file renamed");
  // The summary stays until the next command.
  form.Execute(CommandId::About);
  EXPECT_EQ(form.Status().text, "1 file renamed");
  // Also a command that changes nothing else, such as a cancelled "Number
  // from": the view must hear that the line is blank now.
  const int changesBefore = view.stateChanges;
  form.Execute(CommandId::StartNumber);
  EXPECT_EQ(form.Status().text, "");
  EXPECT_GT(view.stateChanges, changesBefore);
}

TEST_F(LongWork, StopEndsAfterTheFileInHandAndUndoTakesBackExactlyThoseMoves) {
  // The content of each file is its first name, which lets the end of the test tell that c.jpg got
  // its own bytes back and not another file's.
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"})
    fs.AddFile(std::string("/pics/") + name, name);
  List({"/pics/a.jpg", "/pics/b.jpg", "/pics/c.jpg", "/pics/d.jpg", "/pics/e.jpg"});
  MemoryJournal journal;
  form.SetUndoJournal(&journal);
  gate.Open(2);
  form.RenameAll();
  // The third file is in hand when Stop is pressed.
  ASSERT_TRUE(gate.WaitForMove(3));
  // Two moves have passed and the third is held, so the stop arrives in the middle of it. Once
  // released, that move is completed and counted, giving 3 of 5, and d.jpg is not begun.
  form.StopClick();
  gate.Open(-1);
  runner.RunUntilIdle(form);

  EXPECT_THAT(form.fileList.Entries(), ElementsAre("/pics/pic1.jpg", "/pics/pic2.jpg",
                                                   "/pics/pic3.jpg", "/pics/d.jpg", "/pics/e.jpg"));
  EXPECT_THAT(fs.FilesIn("/pics"),
              ElementsAre("d.jpg", "e.jpg", "pic1.jpg", "pic2.jpg", "pic3.jpg"));
  EXPECT_EQ(form.Status().text, "Stopped after 3 of 5 files");
  EXPECT_EQ(form.Item(CommandId::Undo)->caption, "&Undo Rename of 3 Files");

  form.Execute(CommandId::Undo);
  EXPECT_TRUE(form.Busy());
  runner.RunUntilIdle(form);
  EXPECT_THAT(fs.FilesIn("/pics"), ElementsAre("a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"));
  EXPECT_EQ(fs.Content("/pics/c.jpg"), "c.jpg");
  EXPECT_THAT(form.fileList.Entries(), ElementsAre("/pics/a.jpg", "/pics/b.jpg", "/pics/c.jpg",
                                                   "/pics/d.jpg", "/pics/e.jpg"));
  EXPECT_FALSE(form.Enabled(CommandId::Undo));
}

// A big selection is sorted on the worker; a small one as it always was,
// before the handler returns.
TEST_F(LongWork, ABigSelectionIsSortedOffTheWindowsThread) {
  form.SortByNameClick();
  std::vector<std::string> paths;
  // i runs from kBigSelection - 1 down to 0, so the paths arrive in reverse and a list left
  // unsorted would fail at both ends. Adding 100000 keeps the numbers at six digits, which makes
  // order by name the same as order by number; the last name expected, IMG_109999, goes with a
  // threshold of 10000 paths.
  for (std::size_t i = MainForm::kBigSelection; i-- > 0;)
    paths.push_back("/pics/IMG_" + std::to_string(100000 + i) + ".JPG");
  form.WMDropFiles(paths);
  EXPECT_TRUE(form.Busy());
  EXPECT_FALSE(form.Enabled(CommandId::SelectFiles));
  runner.RunUntilIdle(form);
  ASSERT_EQ(form.fileList.Count(), MainForm::kBigSelection);
  EXPECT_EQ(form.fileList.At(0), "/pics/IMG_100000.JPG");
  EXPECT_EQ(form.fileList.At(MainForm::kBigSelection - 1), "/pics/IMG_109999.JPG");
  EXPECT_TRUE(form.Enabled(CommandId::RenameFiles));

  form.WMDropFiles({"/pics/b.jpg", "/pics/A.jpg"});
  EXPECT_FALSE(form.Busy());
  EXPECT_THAT(form.fileList.Entries(), ElementsAre("/pics/A.jpg", "/pics/b.jpg"));
}

TEST_F(LongWork, ClosingDuringABatchAsksThenStopsAndClosesOnceItHasEnded) {
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) fs.AddFile(std::string("/pics/") + name);
  List({"/pics/a.jpg", "/pics/b.jpg", "/pics/c.jpg"});
  gate.Open(0);
  form.RenameAll();
  ASSERT_TRUE(gate.WaitForMove(1));
  hive.writes.clear();

  view.prompter.Push(Button::Cancel);
  EXPECT_FALSE(form.FormCloseQuery());
  ASSERT_EQ(view.prompter.Shown().size(), 1u);
  EXPECT_EQ(view.prompter.Shown()[0].text,
            "Files are still being renamed. Stop after the file in hand and close the window? "
            "What was renamed stays renamed and can be undone.");
  EXPECT_EQ(view.quits, 0);

  view.prompter.Push(Button::Yes);
  // Yes does not close at once: the query still answers false, and the form itself asks the view
  // to quit after the batch has ended. The held rename of a.jpg is finished first, while b.jpg and
  // c.jpg keep their names.
  EXPECT_FALSE(form.FormCloseQuery());
  EXPECT_EQ(view.quits, 0);  // never in the middle of a move
  EXPECT_TRUE(hive.writes.empty());
  gate.Open(-1);
  runner.RunUntilIdle(form);
  EXPECT_EQ(view.quits, 1);
  EXPECT_THAT(fs.FilesIn("/pics"), ElementsAre("b.jpg", "c.jpg", "pic1.jpg"));
  // The settings are saved as a close always saves them.
  EXPECT_FALSE(hive.writes.empty());
}

}  // namespace
}  // namespace tavorin::testing
