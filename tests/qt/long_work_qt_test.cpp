#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/undo_journal.h"
#include "platform/posix/file_system_posix.h"
#include "platform/posix/journal_storage_posix.h"
#include "platform/qt/file_list_view_qt.h"
#include "platform/qt/main_window_qt.h"
#include "tests/fakes/fake_view.h"
#include "tests/fakes/memory_hive.h"
#include "tests/fakes/scripted_prompter.h"
#include "tests/fakes/slowed_file_system.h"
#include "tests/qt/qt_test_app.h"
#include "tests/qt/work_wait.h"

namespace tavorin::testing {
namespace {

using namespace std::chrono_literals;

constexpr int kFiles = 60;

// The real window over a real folder on a disk that takes 15 ms a move, so
// a batch of 60 files lasts most of a second.
class SlowBatchWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    ASSERT_TRUE(folder.isValid() && state.isValid());
    root = folder.path().toStdString();
    for (int i = 0; i < kFiles; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "f%03d.jpg", i);
      std::ofstream(root + "/" + name) << name;
      original.push_back(root + "/" + name);
    }
    window = std::make_unique<QtMainWindow>(workspace, slowed, hive);
    standIns.prompter = &prompter;
    standIns.quit = [this] { ++quits; };
    window->SetModalStandIns(standIns);
    window->Form().SetUndoJournal(&journal);
    window->Create();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->MenuItem(CommandId::Confirm)->trigger();
    window->DropFiles(original);
    QTest::keyClicks(window->nameBox(), "trip");
  }

  std::set<std::string> OnDisk() const {
    std::set<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator(root))
      paths.insert(entry.path().string());
    return paths;
  }
  std::set<std::string> Shown() const {
    const auto& entries = window->Form().fileList.Entries();
    return {entries.begin(), entries.end()};
  }
  // Runs the window's loop until `done` holds, for at most ten seconds.
  bool LoopUntil(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
      if (waited.elapsed() > 10000) return false;
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
  }

  QTemporaryDir folder;
  QTemporaryDir state;
  std::string root;
  std::vector<std::string> original;
  FakeWorkspace workspace{"/"};
  PosixFileSystem disk;
  SlowedFileSystem slowed{disk, 15ms};
  PosixJournalStorage journal{state.path().toStdString()};
  MemoryHive hive;
  ScriptedPrompter prompter;
  ModalStandIns standIns;
  int quits = 0;
  std::unique_ptr<QtMainWindow> window;
};

TEST_F(SlowBatchWindow, StopEndsTheBatchWithTheListAsTheDiskIsAndUndoTakesItBack) {
  struct Row {
    const char* name;
    std::function<void(QtMainWindow&)> stop;
  } rows[] = {
      {"the Stop button",
       [](QtMainWindow& w) { QTest::mouseClick(w.stopButton(), Qt::LeftButton); }},
      {"Escape", [](QtMainWindow& w) { QTest::keyClick(w.nameBox(), Qt::Key_Escape); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (window->Form().undoEnabled) {
      window->MenuItem(CommandId::Undo)->trigger();
      WaitForWork(*window);
      window->DropFiles(original);
    }
    window->ToolButton(CommandId::RenameFiles)->click();
    ASSERT_TRUE(window->Form().Busy());
    EXPECT_FALSE(window->ToolButton(CommandId::RenameFiles)->isEnabled());
    EXPECT_FALSE(window->MenuItem(CommandId::SelectFiles)->isEnabled());
    EXPECT_TRUE(window->MenuItem(CommandId::About)->isEnabled());

    // Half a second on, the progress shows, and the window still answers.
    ASSERT_TRUE(LoopUntil([&] { return window->stopButton()->isVisible(); }));
    EXPECT_TRUE(window->progressBar()->isVisible());
    EXPECT_THAT(window->statusText()->text().toStdString(),
                ::testing::MatchesRegex("Renaming [0-9]+ of 60 \\.\\.\\."));
    row.stop(*window);
    WaitForWork(*window);

    const int moved = slowed.moves.load();
    ASSERT_GT(moved, 0);
    ASSERT_LT(moved, kFiles);
    EXPECT_EQ(Shown(), OnDisk());
    EXPECT_EQ(window->statusText()->text().toStdString(),
              "Stopped after " + std::to_string(moved) + " of 60 files");
    EXPECT_FALSE(window->progressBar()->isVisible());
    EXPECT_FALSE(window->stopButton()->isVisible());
    // The journal holds exactly the moves made.
    EXPECT_EQ(UndoableFiles(journal), static_cast<std::size_t>(moved));
    EXPECT_EQ(window->MenuItem(CommandId::Undo)->text().toStdString(),
              "&Undo Rename of " + std::to_string(moved) + " Files");

    window->MenuItem(CommandId::Undo)->trigger();
    WaitForWork(*window);
    EXPECT_EQ(OnDisk(), std::set<std::string>(original.begin(), original.end()));
    EXPECT_EQ(Shown(), OnDisk());
    slowed.moves = 0;
  }
}

TEST_F(SlowBatchWindow, ClosingMidBatchAsksThenStopsAndSavesAndEndsTheProgram) {
  window->ToolButton(CommandId::RenameFiles)->click();
  ASSERT_TRUE(LoopUntil([&] { return slowed.moves.load() >= 3; }));
  hive.writes.clear();
  prompter.Push(Button::Yes);
  EXPECT_FALSE(window->close());
  ASSERT_EQ(prompter.Shown().size(), 1u);
  EXPECT_EQ(prompter.Shown()[0].title, "Confirm");
  EXPECT_EQ(quits, 0);
  WaitForWork(*window);
  EXPECT_EQ(quits, 1);
  EXPECT_FALSE(hive.writes.empty());
  EXPECT_LT(slowed.moves.load(), kFiles);
  EXPECT_EQ(Shown(), OnDisk());
}

// The box comes from the worker's batch through a blocking call to the
// window's thread, which shows it over the list as the batch left it.
TEST_F(SlowBatchWindow, TheBatchsBoxIsAskedOnTheWindowsThreadAndTheBatchWaitsForIt) {
  std::filesystem::remove(original[2]);
  window->DropFiles({original[0], original[1], original[2], original[3]});
  std::vector<std::string> listAtBox;
  class Watching : public Prompter {
   public:
    explicit Watching(std::function<void()> seen) : seen_(std::move(seen)) {}
    Button Ask(const MessageArgs& args) override {
      title = args.title;
      seen_();
      return Button::OK;
    }
    std::string title;

   private:
    std::function<void()> seen_;
  } watching([&] { listAtBox = window->Form().fileList.Entries(); });
  standIns.prompter = &watching;
  window->SetModalStandIns(standIns);
  window->ToolButton(CommandId::RenameFiles)->click();
  WaitForWork(*window);
  EXPECT_EQ(watching.title, "Error");
  EXPECT_THAT(listAtBox, ::testing::ElementsAre(root + "/trip01.jpg", root + "/trip02.jpg",
                                                original[2], original[3]));
  EXPECT_EQ(window->statusText()->text().toStdString(), "3 files renamed, 1 not found");
  EXPECT_EQ(Shown(), std::set<std::string>(
                         {root + "/trip01.jpg", root + "/trip02.jpg", root + "/trip03.jpg"}));
  standIns.prompter = &prompter;
  window->SetModalStandIns(standIns);
}

TEST_F(SlowBatchWindow, TheSummaryStaysUntilTheNextCommand) {
  window->DropFiles({original[0], original[1]});
  window->ToolButton(CommandId::RenameFiles)->click();
  WaitForWork(*window);
  EXPECT_EQ(window->statusText()->text().toStdString(), "2 files renamed");
  EXPECT_TRUE(window->statusBar()->isVisible());
  window->MenuItem(CommandId::Width3)->trigger();
  EXPECT_FALSE(window->statusBar()->isVisible());
}

}  // namespace
}  // namespace tavorin::testing
