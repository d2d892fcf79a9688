#pragma once

// What every main window does alike while a batch runs on its worker
// thread: its progress, Stop, closing in the middle of it, the boxes it asks
// from its worker. Each toolkit's long work tests instantiate this suite
// with its driver.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/undo_journal.h"
#include "tests/conformance/window_driver.h"
#include "tests/fakes/memory_hive.h"
#include "tests/fakes/scripted_prompter.h"
#include "tests/fakes/slowed_file_system.h"
#include "tests/fakes/work_runners.h"

namespace tavorin::testing {

inline constexpr int kSlowBatchFiles = 60;

// `text` with its first number put as "N": the progress "Renaming 17 of 60
// ..." reads "Renaming N of 60 ...", whatever the number. GoogleTest's
// regular expressions would not do: Linux knows no \d, Windows no [0-9].
inline std::string NumberAsN(std::string text) {
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  const auto first = std::find_if(text.begin(), text.end(), isDigit);
  if (first == text.end()) return text;
  return text.replace(first, std::find_if_not(first, text.end(), isDigit), "N");
}

// The real window over a real folder of 60 files on a disk that takes 15 ms
// a move, so a batch lasts most of a second: long enough to see its
// progress, stop it and close the window in the middle of it. The files are
// listed, the common name is "trip", and the batch starts without a
// question.
template <typename Driver>
class SlowBatchConformance : public ::testing::Test {
  static_assert(WindowDriver<Driver>);

 protected:
  void SetUp() override {
    for (int i = 0; i < kSlowBatchFiles; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "f%03d.jpg", i);
      driver.Folder().MakeFile(name, name);
      original.insert(Path(name));
    }
    standIns.prompter = &prompter;
    standIns.input = [](const InputArgs&) -> std::optional<std::string> { return std::nullopt; };
    standIns.about = [] {};
    standIns.quit = [this] { ++quits; };
    driver.Open(gated, hive, standIns);
    driver.Form().SetUndoJournal(&driver.Journal());
    driver.Command(CommandId::Confirm);
    driver.DropPaths({original.begin(), original.end()});
    driver.TypeCommonName("trip");
    ASSERT_TRUE(WaitForWork());
  }
  // Before the disks it works on go.
  void TearDown() override { driver.Destroy(); }

  std::string Path(const std::string& name) { return driver.Folder().Path(name); }
  std::set<std::string> OnDisk() {
    std::set<std::string> paths;
    for (const std::string& name : driver.Folder().Files("")) paths.insert(Path(name));
    return paths;
  }
  std::set<std::string> Shown() {
    const auto& entries = driver.Form().fileList.Entries();
    return {entries.begin(), entries.end()};
  }
  bool WaitForWork() {
    return driver.RunUntil([this] { return !driver.Form().Busy(); });
  }
  bool WaitForMoves(int moves) {
    return driver.RunUntil([&] { return slowed.moves.load() >= moves; });
  }

  Driver driver;
  SlowedFileSystem slowed{driver.Disk(), std::chrono::milliseconds(15)};
  GatedFileSystem gated{slowed};  // open unless a test holds a move
  MemoryHive hive;
  ScriptedPrompter prompter;
  ModalStandIns standIns;
  int quits = 0;
  std::set<std::string> original;
};

TYPED_TEST_SUITE_P(SlowBatchConformance);

TYPED_TEST_P(SlowBatchConformance, StopEndsTheBatchWithTheListAsTheDiskIsAndUndoTakesItBack) {
  auto& window = this->driver;
  struct Row {
    const char* name;
    StopWay way;
  } rows[] = {
      {"the Stop button", StopWay::StopButton},
      {"Escape in the name box", StopWay::EscapeInTheNameBox},
      {"Escape in the list", StopWay::EscapeInTheList},
      {"Alt+S", StopWay::AltS},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    this->slowed.moves = 0;
    window.Command(CommandId::RenameFiles);
    ASSERT_TRUE(window.RunUntil([&] { return window.Form().Busy(); }));
    EXPECT_FALSE(window.Enabled(CommandId::RenameFiles));
    EXPECT_FALSE(window.Enabled(CommandId::SelectFiles));
    EXPECT_FALSE(window.Enabled(CommandId::Undo));
    EXPECT_TRUE(window.Enabled(CommandId::About));
    EXPECT_FALSE(window.Status().shown) << "nothing shows in the first half second";

    // Half a second on, the progress shows, and the window still answers.
    ASSERT_TRUE(window.RunUntil([&] { return window.Status().stop; }));
    EXPECT_TRUE(window.Status().progress);
    EXPECT_EQ(NumberAsN(window.Status().text), "Renaming N of 60 ...");
    window.Stop(row.way);
    ASSERT_TRUE(this->WaitForWork());

    const int moved = this->slowed.moves.load();
    ASSERT_GT(moved, 0);
    ASSERT_LT(moved, kSlowBatchFiles);
    EXPECT_EQ(this->Shown(), this->OnDisk());
    EXPECT_EQ(window.ListLines(), static_cast<std::size_t>(kSlowBatchFiles))
        << "the list on screen has caught up";
    const StatusSeen status = window.Status();
    EXPECT_TRUE(status.shown);
    EXPECT_EQ(status.text, "Stopped after " + std::to_string(moved) + " of 60 files");
    EXPECT_FALSE(status.progress);
    EXPECT_FALSE(status.stop);
    // The journal holds exactly the moves made.
    EXPECT_EQ(UndoableFiles(window.Journal()), static_cast<std::size_t>(moved));
    EXPECT_EQ(window.MenuCaption(CommandId::Undo),
              "&Undo Rename of " + std::to_string(moved) + " Files");

    window.Command(CommandId::Undo);
    ASSERT_TRUE(this->WaitForWork());
    EXPECT_EQ(this->OnDisk(), this->original);
    EXPECT_EQ(this->Shown(), this->original);
    EXPECT_TRUE(this->prompter.Shown().empty());
  }
}

TYPED_TEST_P(SlowBatchConformance, ClosingMidBatchAsksThenStopsSavesOnceAndEndsTheProgram) {
  auto& window = this->driver;
  window.Command(CommandId::RenameFiles);
  ASSERT_TRUE(this->WaitForMoves(3));
  this->hive.writes.clear();
  this->prompter.Push(Button::Yes);
  window.PressCloseBox();
  ASSERT_EQ(this->prompter.Shown().size(), 1u);
  EXPECT_EQ(this->prompter.Shown()[0].title, "Confirm");
  EXPECT_EQ(this->quits, 0) << "not before the file in hand is done";

  ASSERT_TRUE(this->WaitForWork());
  EXPECT_EQ(this->quits, 1);
  EXPECT_LT(this->slowed.moves.load(), kSlowBatchFiles);
  EXPECT_EQ(this->Shown(), this->OnDisk());
  EXPECT_EQ(UndoableFiles(window.Journal()), static_cast<std::size_t>(this->slowed.moves.load()));
  window.Destroy();
  EXPECT_EQ(std::count(this->hive.writes.begin(), this->hive.writes.end(), "LastDir"), 1);
}

TYPED_TEST_P(SlowBatchConformance, CancelInTheCloseBoxLetsTheBatchFinish) {
  auto& window = this->driver;
  window.Command(CommandId::RenameFiles);
  ASSERT_TRUE(this->WaitForMoves(3));
  this->prompter.Push(Button::Cancel);
  window.PressCloseBox();
  ASSERT_TRUE(this->WaitForWork());
  EXPECT_EQ(this->slowed.moves.load(), kSlowBatchFiles);
  EXPECT_FALSE(window.Closed());
  EXPECT_EQ(window.Status().text, "60 files renamed");
  EXPECT_EQ(this->quits, 0);
}

TYPED_TEST_P(SlowBatchConformance, DestroyingTheWindowMidBatchStopsAfterTheFileInHand) {
  auto& window = this->driver;
  this->gated.Open(2);
  window.Command(CommandId::RenameFiles);
  ASSERT_TRUE(window.RunUntil([&] { return window.Form().Busy(); }));
  ASSERT_TRUE(this->gated.WaitForMove(3));
  // The third move is in hand when the window goes; it is let through a
  // little later, while the window waits for the batch.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    this->gated.Open(-1);
  });
  window.Destroy();
  release.join();
  EXPECT_EQ(this->slowed.moves.load(), 3);
  EXPECT_EQ(UndoableFiles(window.Journal()), 3u);
  std::size_t renamed = 0;
  for (const std::string& path : this->OnDisk()) renamed += this->original.count(path) == 0;
  EXPECT_EQ(renamed, 3u);
}

// A command ends the last batch's summary, even one that ends up changing
// nothing; About is no command on the files.
TYPED_TEST_P(SlowBatchConformance, TheSummaryStaysUntilTheNextCommand) {
  auto& window = this->driver;
  struct Row {
    const char* name;
    CommandId command;
    bool summaryStays;
  } rows[] = {
      {"About", CommandId::About, true},
      {"a Start Number that is cancelled", CommandId::StartNumber, false},
      {"a width", CommandId::Width3, false},
  };
  int next = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    char first[32], second[32], name[32];
    std::snprintf(first, sizeof first, "f%03d.jpg", next++);
    std::snprintf(second, sizeof second, "f%03d.jpg", next++);
    // A name of the row's own, so that no number is taken.
    std::snprintf(name, sizeof name, "row%d_", next / 2);
    window.DropPaths({this->Path(first), this->Path(second)});
    window.TypeCommonName(name);
    window.Command(CommandId::RenameFiles);
    ASSERT_TRUE(this->WaitForWork());
    ASSERT_TRUE(window.Status().shown);
    ASSERT_EQ(window.Status().text, "2 files renamed");
    window.Command(row.command);
    const StatusSeen status = window.Status();
    EXPECT_EQ(status.shown, row.summaryStays);
    if (row.summaryStays) {
      EXPECT_EQ(status.text, "2 files renamed");
    }
  }
}

// A box the batch asks comes from its worker through a blocking call to the
// window's thread, which shows it over the list as the batch has left it so
// far; the batch waits for the answer.
TYPED_TEST_P(SlowBatchConformance, TheBatchsBoxComesOnTheWindowsThreadOverTheListAsItStands) {
  auto& window = this->driver;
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
  bool onWindowThread = false;
  int movedThen = -1;
  std::vector<std::string> listThen;
  std::set<std::string> diskThen;
  Watching watching([&] {
    onWindowThread = window.OnWindowThread();
    movedThen = this->slowed.moves.load();
    listThen = window.Form().fileList.Entries();
    diskThen = this->OnDisk();
  });
  this->standIns.prompter = &watching;
  window.SetStandIns(this->standIns);
  const std::string f000 = this->Path("f000.jpg"), f001 = this->Path("f001.jpg"),
                    f002 = this->Path("f002.jpg"), f003 = this->Path("f003.jpg");
  window.DropPaths({f000, f001, f002, f003});
  window.Folder().RemoveFile("f002.jpg");
  window.Command(CommandId::RenameFiles);
  ASSERT_TRUE(this->WaitForWork());
  this->standIns.prompter = &this->prompter;
  window.SetStandIns(this->standIns);

  const std::string trip01 = this->Path("trip01.jpg"), trip02 = this->Path("trip02.jpg"),
                    trip03 = this->Path("trip03.jpg");
  EXPECT_EQ(watching.titles, (std::vector<std::string>{"Error"}));
  EXPECT_TRUE(onWindowThread);
  EXPECT_EQ(listThen, (std::vector<std::string>{trip01, trip02, f002, f003}));
  EXPECT_TRUE(diskThen.count(trip01) && diskThen.count(trip02) && !diskThen.count(f000));
  EXPECT_EQ(movedThen, 2) << "the batch waits for the answer";
  EXPECT_EQ(window.Status().text, "3 files renamed, 1 not found");
  EXPECT_EQ(this->Shown(), (std::set<std::string>{trip01, trip02, trip03}));
}

REGISTER_TYPED_TEST_SUITE_P(SlowBatchConformance,
                            StopEndsTheBatchWithTheListAsTheDiskIsAndUndoTakesItBack,
                            ClosingMidBatchAsksThenStopsSavesOnceAndEndsTheProgram,
                            CancelInTheCloseBoxLetsTheBatchFinish,
                            DestroyingTheWindowMidBatchStopsAfterTheFileInHand,
                            TheSummaryStaysUntilTheNextCommand,
                            TheBatchsBoxComesOnTheWindowsThreadOverTheListAsItStands);

}  // namespace tavorin::testing
