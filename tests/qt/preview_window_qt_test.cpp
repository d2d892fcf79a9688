#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>

#include "platform/posix/disk_reader_posix.h"
#include "platform/posix/file_system_posix.h"
#include "platform/posix/journal_storage_posix.h"
#include "platform/qt/file_list_view_qt.h"
#include "platform/qt/main_window_qt.h"
#include "platform/qt/preview_window_qt.h"
#include "tests/fakes/fake_view.h"
#include "tests/fakes/memory_hive.h"
#include "tests/fakes/scripted_prompter.h"
#include "tests/qt/qt_test_app.h"

namespace tavorin::testing {
namespace {

using ::testing::ElementsAre;

class PreviewAndUndoWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(state.isValid());
    root = folder.path().toStdString();
    window = std::make_unique<QtMainWindow>(workspace, fileSystem, hive);
    window->SetPrompter(&prompter);
    window->Form().SetDiskReader(&reader);
    window->Form().SetUndoJournal(&journal);
    window->Create();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void TearDown() override { window.reset(); }

  void Make(std::initializer_list<const char*> names) {
    for (const char* name : names) std::ofstream(root + "/" + name) << name;
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  void Drop(std::initializer_list<const char*> names) {
    std::vector<std::string> paths;
    for (const char* name : names) paths.push_back(root + "/" + name);
    window->Form().WMDropFiles(paths);
    window->StateChanged();
  }

  QTemporaryDir folder;
  QTemporaryDir state;
  std::string root;
  FakeWorkspace workspace{"/"};
  PosixFileSystem fileSystem;
  PosixDiskReader reader;
  PosixJournalStorage journal{state.path().toStdString()};
  MemoryHive hive;
  ScriptedPrompter prompter;
  std::unique_ptr<QtMainWindow> window;
};

TEST_F(PreviewAndUndoWindow, PreviewOpensItsWindowWithARowPerFileAndNumber) {
  Make({"a.jpg", "b.jpg", "01.txt"});
  Drop({"a.jpg", "b.jpg"});
  QAction* preview = window->MenuItem(CommandId::Preview);
  ASSERT_TRUE(preview->isEnabled());
  std::vector<std::string> rows;
  std::string summary;
  QTimer::singleShot(0, [&] {
    auto* open = qobject_cast<QtPreviewWindow*>(QApplication::activeModalWidget());
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->windowTitle().toStdString(), "Preview");
    summary = open->Summary()->text().toStdString();
    QAbstractItemModel* model = open->Table()->model();
    for (int r = 0; r < model->rowCount(); ++r) {
      std::string line;
      for (int c = 0; c < model->columnCount(); ++c)
        line += (c ? " | " : "") + model->index(r, c).data().toString().toStdString();
      rows.push_back(line);
    }
    EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString().toStdString(), "What happens");
    open->reject();
  });
  preview->trigger();
  EXPECT_EQ(summary, "2 files: 2 renamed; 1 number skipped. Nothing has been changed yet.");
  EXPECT_THAT(rows, ElementsAre("01 | " + root +
                                    "/01.txt |  | number 01 skipped: 01.txt already carries it",
                                "02 | " + root + "/a.jpg | 02.jpg | renamed",
                                "03 | " + root + "/b.jpg | 03.jpg | renamed"));
  EXPECT_THAT(Files(), ElementsAre("01.txt", "a.jpg", "b.jpg"));
}

TEST_F(PreviewAndUndoWindow, CtrlZUndoesTheLastRename) {
  Make({"a.jpg", "b.jpg"});
  Drop({"a.jpg", "b.jpg"});
  window->Form().ConfirmBeforeRenameClick();
  window->MenuItem(CommandId::RenameFiles)->trigger();
  ASSERT_THAT(Files(), ElementsAre("01.jpg", "02.jpg"));
  ASSERT_TRUE(window->MenuItem(CommandId::Undo)->isEnabled());
  // Even from the name box, where Ctrl+Z otherwise undoes typing.
  QTest::keyClicks(window->nameBox(), "x");
  window->nameBox()->setFocus();
  QTest::keyClick(window->nameBox(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_THAT(Files(), ElementsAre("a.jpg", "b.jpg"));
  EXPECT_THAT(window->Form().fileList.Entries(), ElementsAre(root + "/a.jpg", root + "/b.jpg"));
  EXPECT_FALSE(window->MenuItem(CommandId::Undo)->isEnabled());
  EXPECT_TRUE(prompter.Shown().empty());
  EXPECT_EQ(window->nameBox()->text().toStdString(), "x");
  QTest::keyClick(window->nameBox(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(window->nameBox()->text().toStdString(), "");  // nothing left to undo but typing
}

TEST_F(PreviewAndUndoWindow, CtrlZInTheNameBoxAsksFirstWhileConfirmationIsOn) {
  Make({"a.jpg", "b.jpg", "c.jpg"});
  Drop({"a.jpg", "b.jpg", "c.jpg"});
  prompter.Push(Button::Yes);
  window->MenuItem(CommandId::RenameFiles)->trigger();
  ASSERT_THAT(Files(), ElementsAre("01.jpg", "02.jpg", "03.jpg"));
  window->nameBox()->setFocus();
  prompter.Push(Button::Cancel);
  QTest::keyClick(window->nameBox(), Qt::Key_Z, Qt::ControlModifier);
  ASSERT_EQ(prompter.Shown().size(), 2u);
  EXPECT_EQ(prompter.Shown()[1].text, "Undo the rename of 3 files?");
  EXPECT_THAT(Files(), ElementsAre("01.jpg", "02.jpg", "03.jpg"));
  prompter.Push(Button::Yes);
  QTest::keyClick(window->nameBox(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_THAT(Files(), ElementsAre("a.jpg", "b.jpg", "c.jpg"));
}

TEST_F(PreviewAndUndoWindow, WhatCannotBeUndoneShowsInOneBox) {
  Make({"a.jpg", "b.jpg"});
  Drop({"a.jpg", "b.jpg"});
  window->Form().ConfirmBeforeRenameClick();
  window->MenuItem(CommandId::RenameFiles)->trigger();
  Make({"a.jpg"});
  window->MenuItem(CommandId::Undo)->trigger();
  ASSERT_EQ(prompter.Shown().size(), 1u);
  EXPECT_EQ(prompter.Shown()[0].text, "One file was left as it is:\n\n\"" + root +
                                          "/01.jpg\": its old name \"" + root +
                                          "/a.jpg\" is taken");
  EXPECT_THAT(Files(), ElementsAre("01.jpg", "a.jpg", "b.jpg"));
}

}  // namespace
}  // namespace tavorin::testing
