/*
 * Drives a real QtMainWindow by the routes a user takes, such as menu actions, key and mouse
 * events, drops and the close box, and reads back what the window shows as plain values. Open
 * builds and shows the window over the caller's file system and hive; calls that reach through
 * window_ need Open to have run and no Destroy since. Input helpers return without waiting for
 * work they start, so a caller follows them with RunUntil, which turns the event loop until a
 * condition holds.
 */
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/posix/journal_storage_posix.h"
#include "platform/qt/file_list_view_qt.h"
#include "platform/qt/main_window_qt.h"
#include "tests/conformance/window_driver.h"
#include "tests/fakes/fake_view.h"
#include "tests/posix/disk_sandbox.h"
#include "tests/qt/qt_test_app.h"

namespace tavorin::testing {

// The Qt main window on the headless screen, for the suites every main
// window passes.
class QtWindowDriver {
 public:
  static constexpr char kName[] = "QtMainWindow";

  QtWindowDriver() { TestApplication(); }
  // Ends the window while the folders, journal and workspace still exist.
  ~QtWindowDriver() { Destroy(); }
  QtWindowDriver(const QtWindowDriver&) = delete;
  QtWindowDriver& operator=(const QtWindowDriver&) = delete;

  Sandbox& Folder() { return folder_; }
  FileSystem& Disk() { return folder_.Fs(); }
  JournalStorage& Journal() { return journal_; }

  void Open(FileSystem& files, SettingsHive& hive, const ModalStandIns& standIns) {
    window_ = std::make_unique<QtMainWindow>(workspace_, files, hive);
    window_->SetModalStandIns(standIns);
    window_->Create();
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }
  void SetStandIns(const ModalStandIns& standIns) { window_->SetModalStandIns(standIns); }
  MainForm& Form() { return window_->Form(); }
  void Destroy() { window_.reset(); }

  void Command(CommandId command) { window_->MenuItem(command)->trigger(); }
  void DropPaths(const std::vector<std::string>& paths) { window_->DropFiles(paths); }
  void TypeCommonName(const std::string& text) {
    // Selecting first makes the typed text replace the old name; an empty text sends no keys and
    // leaves the old name there.
    window_->nameBox()->selectAll();
    QTest::keyClicks(window_->nameBox(), QString::fromStdString(text));
  }
  void PressCloseBox() { window_->close(); }
  void Stop(StopWay way) {
    switch (way) {
      case StopWay::StopButton: QTest::mouseClick(window_->stopButton(), Qt::LeftButton); break;
      case StopWay::EscapeInTheNameBox: QTest::keyClick(window_->nameBox(), Qt::Key_Escape); break;
      case StopWay::EscapeInTheList: QTest::keyClick(window_->fileList(), Qt::Key_Escape); break;
      case StopWay::AltS: QTest::keyClick(window_->nameBox(), Qt::Key_S, Qt::AltModifier); break;
    }
  }
  // Headless there is no frame: the outer size is the window's own.
  void ResizeTo(int width, int height) { window_->resize(width, height); }

  // A closed window is only hidden, so its form can still be examined; a refused close leaves it
  // visible.
  bool Closed() const { return !window_->isVisible(); }
  bool Enabled(CommandId command) const { return window_->MenuItem(command)->isEnabled(); }
  std::string MenuCaption(CommandId command) const {
    return window_->MenuItem(command)->text().toStdString();
  }
  StatusSeen Status() const {
    StatusSeen seen;
    // Qt's isVisible() is false for a widget with a hidden ancestor, so these flags tell what is
    // really on show.
    seen.shown = window_->statusBar()->isVisible();
    seen.text = window_->statusText()->text().toStdString();
    seen.progress = window_->progressBar()->isVisible();
    seen.stop = window_->stopButton()->isVisible();
    return seen;
  }
  std::size_t ListLines() const {
    return static_cast<std::size_t>(window_->fileList()->model()->rowCount());
  }
  WindowParts Parts() const {
    const QWidget* central = window_->centralWidget();
    // Corners are relative to the central widget, which must be an ancestor of the part. The last
    // two values are exclusive edges: x 10 with width 30 gives 40.
    auto where = [central](const QWidget* part) {
      const QPoint at = part->mapTo(central, QPoint(0, 0));
      return PartRect{at.x(), at.y(), at.x() + part->width(), at.y() + part->height()};
    };
    WindowParts parts;
    parts.client = PartRect{0, 0, central->width(), central->height()};
    for (const ToolButtonRow& button : ToolbarButtons())
      if (button.image >= 0)
        parts.toolButtons[button.command] = where(window_->ToolButton(button.command));
    // Found by object name, so the label must keep the name "nameLabel".
    parts.nameLabel = where(window_->namePanel()->findChild<QLabel*>("nameLabel"));
    parts.nameBox = where(window_->nameBox());
    parts.fileList = where(window_->fileList());
    parts.visibleLines = window_->fileList()->VisibleLineCount();
    return parts;
  }
  bool OnWindowThread() const { return QThread::currentThread() == window_->thread(); }

  bool RunUntil(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    // The condition is tested before the clock, so one that already holds succeeds without
    // handling an event. Running out of time returns false and leaves the reporting to the caller.
    while (!done()) {
      if (waited.elapsed() > 10000) return false;
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
  }

 private:
  DiskSandbox folder_;
  DiskSandbox state_;  // the journal's folder, apart from the files
  // Built from state_, as workspace_ is from folder_, so the folders must stay declared above
  // them.
  PosixJournalStorage journal_{state_.Root()};
  FakeWorkspace workspace_{folder_.Root()};
  std::unique_ptr<QtMainWindow> window_;
};

}  // namespace tavorin::testing
