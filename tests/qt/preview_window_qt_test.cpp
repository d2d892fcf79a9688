/*
 * Drives the real main window over real files in a temporary folder and checks preview, undo and
 * ordering by date taken, both on screen and on disk. A test writes files, hands them to the
 * window, triggers a command by menu or key, lets the worker finish with WaitForWork, and then
 * compares names on disk, list entries and message boxes. Answers to boxes and handlers for
 * dialogs are set up before the command that raises them. The fixture builds new folders, journal
 * and window for each test, while the application is shared.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/posix/disk_reader_posix.h"
#include "platform/posix/file_dates_posix.h"
#include "platform/posix/file_system_posix.h"
#include "platform/posix/journal_storage_posix.h"
#include "platform/qt/file_list_view_qt.h"
#include "platform/qt/main_window_qt.h"
#include "platform/qt/preview_window_qt.h"
#include "tests/core/photo_samples.h"
#include "tests/fakes/fake_view.h"
#include "tests/fakes/memory_hive.h"
#include "tests/fakes/scripted_prompter.h"
#include "tests/qt/foreign_drop_data.h"
#include "tests/qt/qt_test_app.h"
#include "tests/qt/work_wait.h"

namespace tavorin::testing {
namespace {

using ::testing::ElementsAre;

class PreviewAndUndoWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // Qt needs an application object before the first widget; the first call creates it and later
    // calls return the same one.
    TestApplication();
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(state.isValid());
    root = folder.path().toStdString();
    window = std::make_unique<QtMainWindow>(workspace, fileSystem, hive);
    // Message boxes go to the scripted prompter, so a test answers them with Push and reads their
    // texts from Shown.
    ModalStandIns standIns;
    standIns.prompter = &prompter;
    window->SetModalStandIns(standIns);
    window->Form().SetDiskReader(&reader);
    window->Form().SetUndoJournal(&journal);
    window->Create();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  // Destroys the window while the application and the fixture members that SetUp handed to it
  // still exist.
  void TearDown() override { window.reset(); }

  // Each file holds its own name as content. A name that already exists is overwritten, and the
  // stream is closed before the next file is begun.
  void Make(std::initializer_list<const char*> names) {
    for (const char* name : names) std::ofstream(root + "/" + name) << name;
  }
  // Directory order is unspecified, so the names are sorted to let ElementsAre compare them.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Calls the form directly instead of sending a Qt drop event, so the window has to be told of
  // the change by hand.
  void Drop(std::initializer_list<const char*> names) {
    std::vector<std::string> paths;
    for (const char* name : names) paths.push_back(root + "/" + name);
    window->Form().WMDropFiles(paths);
    window->StateChanged();
  }

  QTemporaryDir folder;
  // Kept apart from `folder`, so that nothing stored under the journal's path turns up in Files().
  QTemporaryDir state;
  std::string root;
  FakeWorkspace workspace{"/"};
  PosixFileSystem fileSystem;
  PosixDiskReader reader;
  // Built from state.path(), so `state` must stay declared above it.
  PosixJournalStorage journal{state.path().toStdString()};
  MemoryHive hive;
  ScriptedPrompter prompter;
  // Filled in SetUp, not here, because members are constructed before TestApplication() has run.
  std::unique_ptr<QtMainWindow> window;
};

TEST_F(PreviewAndUndoWindow, PreviewOpensItsWindowWithARowPerFileAndNumber) {
  // 01.txt is on disk but not dropped, so it occupies number 01 without being renamed: a.jpg moves
  // on to 02 and b.jpg to 03.
  Make({"a.jpg", "b.jpg", "01.txt"});
  Drop({"a.jpg", "b.jpg"});
  QAction* preview = window->MenuItem(CommandId::Preview);
  ASSERT_TRUE(preview->isEnabled());
  std::vector<std::string> rows;
  std::string summary;
  // The preview is made on the worker and opens once it is ready.
  WhenModalOpens([&](QWidget* modal) {
    auto* open = qobject_cast<QtPreviewWindow*>(modal);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->windowTitle().toStdString(), "Preview");
    summary = open->Summary()->text().toStdString();
    QAbstractItemModel* model = open->Table()->model();
    for (int r = 0; r < model->rowCount(); ++r) {
      // Joins the cells with " | ". An empty cell still gets its separators, which is why the
      // skipped number's row has two bars with only spaces between them.
      std::string line;
      for (int c = 0; c < model->columnCount(); ++c)
        line += (c ? " | " : "") + model->index(r, c).data().toString().toStdString();
      rows.push_back(line);
    }
    EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString().toStdString(), "What happens");
    // The texts were copied into local strings above, because they are compared after the dialog
    // has closed.
    open->reject();
  });
  preview->trigger();
  WaitForWork(*window);
  EXPECT_EQ(summary, "2 files: 2 renamed; 1 number skipped. Nothing has been changed yet.");
  EXPECT_THAT(rows, ElementsAre("01 | " + root +
                                    "/01.txt |  | number 01 skipped: 01.txt already carries it",
                                "02 | " + root + "/a.jpg | 02.jpg | renamed",
                                "03 | " + root + "/b.jpg | 03.jpg | renamed"));
  // A preview must leave the disk as it was.
  EXPECT_THAT(Files(), ElementsAre("01.txt", "a.jpg", "b.jpg"));
}

TEST_F(PreviewAndUndoWindow, CtrlZUndoesTheLastRename) {
  Make({"a.jpg", "b.jpg"});
  Drop({"a.jpg", "b.jpg"});
  // Turns confirmation off: no answer is pushed in this test, and no box is expected at its end.
  window->Form().ConfirmBeforeRenameClick();
  window->MenuItem(CommandId::RenameFiles)->trigger();
  WaitForWork(*window);
  ASSERT_THAT(Files(), ElementsAre("01.jpg", "02.jpg"));
  ASSERT_TRUE(window->MenuItem(CommandId::Undo)->isEnabled());
  // Even from the name box, where Ctrl+Z otherwise undoes typing.
  QTest::keyClicks(window->nameBox(), "x");
  // The typed x gives the box an undo step of its own, so Ctrl+Z now has two candidates. The
  // rename must win and the x must stay.
  window->nameBox()->setFocus();
  QTest::keyClick(window->nameBox(), Qt::Key_Z, Qt::ControlModifier);
  WaitForWork(*window);
  EXPECT_THAT(Files(), ElementsAre("a.jpg", "b.jpg"));
  EXPECT_THAT(window->Form().fileList.Entries(), ElementsAre(root + "/a.jpg", root + "/b.jpg"));
  // The single recorded batch is used up, which leaves the next Ctrl+Z to the text box.
  EXPECT_FALSE(window->MenuItem(CommandId::Undo)->isEnabled());
  EXPECT_TRUE(prompter.Shown().empty());
  EXPECT_EQ(window->nameBox()->text().toStdString(), "x");
  QTest::keyClick(window->nameBox(), Qt::Key_Z, Qt::ControlModifier);
  WaitForWork(*window);
  EXPECT_EQ(window->nameBox()->text().toStdString(), "");  // nothing left to undo but typing
}

TEST_F(PreviewAndUndoWindow, CtrlZInTheNameBoxAsksFirstWhileConfirmationIsOn) {
  Make({"a.jpg", "b.jpg", "c.jpg"});
  Drop({"a.jpg", "b.jpg", "c.jpg"});
  prompter.Push(Button::Yes);
  window->MenuItem(CommandId::RenameFiles)->trigger();
  WaitForWork(*window);
  ASSERT_THAT(Files(), ElementsAre("01.jpg", "02.jpg", "03.jpg"));
  window->nameBox()->setFocus();
  prompter.Push(Button::Cancel);
  QTest::keyClick(window->nameBox(), Qt::Key_Z, Qt::ControlModifier);
  WaitForWork(*window);
  // The first box confirmed the rename, so the undo question is at index 1.
  ASSERT_EQ(prompter.Shown().size(), 2u);
  EXPECT_EQ(prompter.Shown()[1].text, "Undo the rename of 3 files?");
  EXPECT_THAT(Files(), ElementsAre("01.jpg", "02.jpg", "03.jpg"));
  // Cancelling must not use up the recorded batch: the same key press asks again and this time
  // restores the names.
  prompter.Push(Button::Yes);
  QTest::keyClick(window->nameBox(), Qt::Key_Z, Qt::ControlModifier);
  WaitForWork(*window);
  EXPECT_THAT(Files(), ElementsAre("a.jpg", "b.jpg", "c.jpg"));
}

TEST_F(PreviewAndUndoWindow, WhatCannotBeUndoneShowsInOneBox) {
  Make({"a.jpg", "b.jpg"});
  Drop({"a.jpg", "b.jpg"});
  window->Form().ConfirmBeforeRenameClick();
  window->MenuItem(CommandId::RenameFiles)->trigger();
  WaitForWork(*window);
  // After the rename a.jpg is free again; this new file takes it. The undo can then restore 02.jpg
  // to b.jpg but has to leave 01.jpg alone.
  Make({"a.jpg"});
  window->MenuItem(CommandId::Undo)->trigger();
  WaitForWork(*window);
  ASSERT_EQ(prompter.Shown().size(), 1u);
  EXPECT_EQ(prompter.Shown()[0].text, "One file was left as it is:\n\n\"" + root +
                                          "/01.jpg\": its old name \"" + root +
                                          "/a.jpg\" is taken");
  EXPECT_THAT(Files(), ElementsAre("01.jpg", "a.jpg", "b.jpg"));
}

// Central European time by a rule, so the dates shown are known whatever
// zone the machine is in.
class CentralEuropeanClock {
 public:
  // In a POSIX TZ rule the offset counts westward, so CET-1 is one hour ahead of UTC. tzset makes
  // the C library take up the changed variable.
  CentralEuropeanClock() {
    // Copied at once, since setenv may invalidate the pointer getenv returned.
    if (const char* tz = ::getenv("TZ")) saved_ = tz;
    ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    ::tzset();
  }
  ~CentralEuropeanClock() {
    if (saved_)
      ::setenv("TZ", saved_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

 private:
  // Empty when TZ was not set at all, in which case the destructor removes it rather than setting
  // it to an empty string.
  std::optional<std::string> saved_;
};

// Reads in binary so bytes compare exactly; a file that cannot be opened gives an empty string.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST_F(PreviewAndUndoWindow, MixedCameraFolderDroppedWithDateTakenComesOutInShootingOrder) {
  CentralEuropeanClock clock;
  PosixFileDateReader dates;
  window->Form().SetFileDateReader(&dates);
  QByteArray uriList;
  for (const samples::SampleFile& file : samples::MixedCameraFolder()) {
    const std::string path = root + "/" + file.name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.content.data()),
               static_cast<std::streamsize>(file.content.size()));
    // A URI list has one encoded URL per line, each ended by CR LF.
    uriList += QUrl::fromLocalFile(QString::fromStdString(path)).toEncoded() + "\r\n";
  }
  // Access time, then modification time. Set after the files are written, since writing would
  // change it again; notes.txt is then listed under this fixed date, marked "(modified)".
  const timespec modified[2] = {{samples::kUndatedFileModified, 0},
                                {samples::kUndatedFileModified, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (root + "/notes.txt").c_str(), modified, 0), 0);

  // The order is chosen before the drop, so the files are sorted as they come in.
  window->MenuItem(CommandId::SortByName)->trigger();
  window->MenuItem(CommandId::SortKeyDateTaken)->trigger();
  EXPECT_TRUE(window->MenuItem(CommandId::SortKeyDateTaken)->isChecked());
  EXPECT_FALSE(window->MenuItem(CommandId::SortKeyName)->isChecked());

  // Dropped as a file manager drops them.
  ForeignDropData mime(uriList);
  // A drop target must accept the drag's entry before it gets the drop, so both events are sent in
  // that order.
  QDragEnterEvent enter(QPoint(50, 150), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.get(), &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(50, 150), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.get(), &drop);
  // The dates are read on the worker.
  WaitForWork(*window);

  std::string shown;
  for (const std::string& name : samples::ShootingOrder())
    shown += (shown.empty() ? "" : "\n") + root + "/" + name;
  // Selecting everything makes SelectedText return the whole list, one path per line in the order
  // shown.
  window->fileList()->SelectAll();
  EXPECT_EQ(window->fileList()->SelectedText().toStdString(), shown);

  QTest::keyClicks(window->nameBox(), "Holiday ");
  window->MenuItem(CommandId::Width1)->trigger();
  std::vector<std::string> rows;
  std::string dateTitle;
  // The preview is made on the worker and opens once it is ready.
  WhenModalOpens([&](QWidget* modal) {
    auto* open = qobject_cast<QtPreviewWindow*>(modal);
    ASSERT_NE(open, nullptr);
    QAbstractItemModel* model = open->Table()->model();
    // With dates in use the date is column 2 and the new name moves to column 3, where the first
    // test found "What happens".
    dateTitle = model->headerData(2, Qt::Horizontal).toString().toStdString();
    for (int r = 0; r < model->rowCount(); ++r)
      rows.push_back(model->index(r, 0).data().toString().toStdString() + " " +
                     model->index(r, 2).data().toString().toStdString() + " " +
                     model->index(r, 3).data().toString().toStdString());
    open->reject();
  });
  window->MenuItem(CommandId::Preview)->trigger();
  WaitForWork(*window);
  EXPECT_EQ(dateTitle, "Date taken");
  // Two photos share the second 10:05:10 and are told apart only by their fractions, .250 before
  // .750. The undated text file falls between them and the video by its modification time.
  EXPECT_THAT(
      rows,
      ElementsAre("1 2026-07-12 09:12:44 Holiday 1.jpeg", "2 2026-07-12 09:30:00 Holiday 2.HEIC",
                  "3 2026-07-12 10:05:10.250 Holiday 3.JPG",
                  "4 2026-07-12 10:05:10.750 Holiday 4.JPG",
                  "5 2026-07-13 14:00:00 (modified) Holiday 5.txt",
                  "6 2026-07-14 14:00:00 Holiday 6.mp4", "7 2026-07-16 08:00:00 Holiday 7.jpeg"));

  // The rename numbers them in that order.
  prompter.Push(Button::Yes);
  window->MenuItem(CommandId::RenameFiles)->trigger();
  WaitForWork(*window);
  const std::vector<samples::SampleFile> samplesFolder = samples::MixedCameraFolder();
  // Finds the bytes by the original name. The rename replaced the names, so equal content is what
  // shows which photo received which number.
  const auto content = [&](const std::string& name) {
    for (const samples::SampleFile& file : samplesFolder)
      if (file.name == name) return std::string(file.content.begin(), file.content.end());
    return std::string();
  };
  EXPECT_EQ(Slurp(root + "/Holiday 1.jpeg"), content("DSC00017.jpeg"));
  EXPECT_EQ(Slurp(root + "/Holiday 4.JPG"), content("IMG_2042.JPG"));
  EXPECT_EQ(Slurp(root + "/Holiday 7.jpeg"), content("DSC00018.jpeg"));
}

}  // namespace
}  // namespace tavorin::testing
