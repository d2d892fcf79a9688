// Renders the main window, its Options menu in both numbering modes, every
// message box a batch can raise, the input box, the About box and the help
// window, each to a PNG file, so a person can look at them. Drives the real
// window over real files in a scratch folder, and the status line through
// a batch on a slowed disk. Run under a virtual X server
// with a window manager, so the pictures have title bars (Debian package
// openbox); tests/qt/take_screenshots.sh does, for every theme and text
// size:
//   tavorin_screenshots OUTPUT_DIR                  every picture, light
//   tavorin_screenshots OUTPUT_DIR SUFFIX [dark]    the main window, the About
//       box and the help window only, named qt_main SUFFIX .png and so on, in
//       a dark theme when asked

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include <cstdio>
#include <fstream>
#include <functional>

#include "platform/posix/disk_reader_posix.h"
#include "platform/posix/file_dates_posix.h"
#include "platform/posix/file_system_posix.h"
#include "platform/posix/journal_storage_posix.h"
#include "platform/qt/about_box_qt.h"
#include "platform/qt/help_viewer_qt.h"
#include "platform/qt/layout_scale_qt.h"
#include "platform/qt/main_window_qt.h"
#include "tests/core/photo_samples.h"
#include "tests/fakes/fake_view.h"
#include "tests/fakes/memory_hive.h"
#include "tests/fakes/slowed_file_system.h"
#include "tests/qt/dark_palette.h"

namespace {

using namespace tavorin;

QString outputDir;
QString suffix;  // set for the pictures of one theme and text size

// "qt_main.png" as it is, or with the suffix before its extension.
QString FileName(const char* name) {
  QString file = QString::fromLatin1(name);
  if (!suffix.isEmpty()) file.insert(file.lastIndexOf('.'), suffix);
  return file;
}

void Settle(int ms = 250) { QTest::qWait(ms); }

void Save(const QRect& area, const char* name) {
  QScreen* screen = QGuiApplication::primaryScreen();
  const QPixmap shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
  const QString path = outputDir + "/" + FileName(name);
  if (!shot.save(path)) std::fprintf(stderr, "could not write %s\n", qPrintable(path));
  std::printf("%s\n", qPrintable(path));
}

QRect Around(const QList<QWidget*>& windows) {
  QRect area;
  for (QWidget* w : windows)
    if (w && w->isVisible()) area |= w->frameGeometry();
  return area.adjusted(-4, -4, 4, 4);
}

// Shows the Options menu with one of its submenus open.
void ShotOfOptionsMenu(QtMainWindow& window, const char* name,
                       const char* submenuName = "numberFilesAsMenu") {
  QMenu* options = nullptr;
  for (QAction* top : window.menuBar()->actions())
    if (top->text() == "&Options") options = top->menu();
  window.menuBar()->setActiveAction(options->menuAction());
  Settle();
  auto* submenu = window.findChild<QMenu*>(submenuName);
  options->setActiveAction(submenu->menuAction());
  Settle(600);
  Save(Around({&window, options, submenu}), name);
  submenu->hide();
  options->hide();
  Settle();
}

void ShotOfFileMenu(QtMainWindow& window, const char* name) {
  QMenu* file = window.menuBar()->actions().front()->menu();
  window.menuBar()->setActiveAction(file->menuAction());
  Settle();
  Save(Around({&window, file}), name);
  file->hide();
  Settle();
}

// Takes a picture of the next modal dialog, then answers it with `key`.
void ShotOfNextDialog(const char* name, Qt::Key key) {
  QTimer::singleShot(400, [name, key] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog) {
      std::fprintf(stderr, "no dialog for %s\n", name);
      return;
    }
    Save(Around({dialog}), name);
    QTest::keyClick(dialog, key);
  });
}

// The help window at its top and at the numbering table, in the palette the
// application has now.
void ShotsOfHelp(const std::string& start, const char* top, const char* table) {
  ShowHelpViewer(nullptr, start + "/Tavorin.hlp", 1);
  Settle(600);
  QWidget* viewer = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "TavorinHelpViewer" && w->isVisible()) viewer = w;
  if (!viewer) {
    std::fprintf(stderr, "no help window\n");
    return;
  }
  Save(Around({viewer}), top);
  viewer->findChild<QTextBrowser*>()->scrollToAnchor("numbers");
  Settle();
  Save(Around({viewer}), table);
}

void Touch(const std::string& path) { std::ofstream(path, std::ios::binary) << "x"; }

// Lets the window's long work (a batch, a preview, reading dates) end, as
// a user waits for it; its boxes are answered meanwhile as scheduled.
void Finish(QtMainWindow& window) {
  while (window.Form().Busy()) QApplication::processEvents(QEventLoop::AllEvents, 20);
  Settle();
}

// The status line through a batch on a disk as slow as a camera card: its
// progress with the bar and Stop once the batch has run a while, what the
// batch did once it has ended, and where a stopped batch stopped.
void ShotsOfLongWork(const std::string& scratch, const QPoint& at) {
  const std::string card = scratch + "/DCIM/100CANON";
  QDir().mkpath(QString::fromStdString(card));
  std::vector<std::string> photos;
  for (int i = 1; i <= 400; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "IMG_%04d.JPG", 5000 + i);
    photos.push_back(card + "/" + name);
    Touch(photos.back());
  }
  testing::FakeWorkspace workspace(scratch);
  PosixFileSystem disk;
  testing::SlowedFileSystem slowed(disk, std::chrono::milliseconds(8));
  testing::MemoryHive hive;
  QtMainWindow window(workspace, slowed, hive);
  ModalStandIns standIns;
  standIns.quit = [] {};
  window.SetModalStandIns(standIns);
  window.Create();
  window.move(at);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return;
  window.MenuItem(CommandId::Confirm)->trigger();
  QTest::keyClicks(window.nameBox(), "Card ");
  window.DropFiles(photos);
  window.ToolButton(CommandId::RenameFiles)->click();
  Settle(1500);
  Save(Around({&window}), "qt_status_progress.png");
  window.stopButton()->click();
  Finish(window);
  Save(Around({&window}), "qt_status_stopped.png");

  // A batch that meets a number taken outside the list and a file that
  // already has its name.
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < photos.size(); ++i)
    if (::access(photos[i].c_str(), F_OK) == 0 && rest.size() < 14) rest.push_back(photos[i]);
  const std::string named = card + "/Trip 01.JPG";
  std::rename(rest.front().c_str(), named.c_str());
  rest.front() = named;
  Touch(card + "/Trip 03.txt");
  window.nameBox()->setText("Trip ");
  window.DropFiles(rest);
  window.ToolButton(CommandId::RenameFiles)->click();
  Finish(window);
  Save(Around({&window}), "qt_status_summary.png");
}

void ShotOfAboutBox(const char* name) {
  AboutBox logic;
  QtAboutBox box(logic);
  box.ShowBox();
  if (!QTest::qWaitForWindowExposed(&box)) std::fprintf(stderr, "no About box\n");
  Settle(400);
  Save(Around({&box}), name);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  application.setApplicationName("Tavorin");
  application.setFont(MainFormFont(qt::LayoutScale(QGuiApplication::primaryScreen())));
  outputDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
  QDir().mkpath(outputDir);
  suffix = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
  if (argc > 3 && QByteArray(argv[3]) == "dark") {
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setPalette(testing::DarkPalette());
  }

  QTemporaryDir scratch;
  const std::string pics = scratch.path().toStdString() + "/Pictures/Holiday 2009";
  QDir().mkpath(QString::fromStdString(pics));
  std::vector<std::string> chosen;
  for (const char* name :
       {"IMG_2041.JPG", "IMG_2042.JPG", "IMG_2043.JPG", "IMG_2044.JPG", "IMG_2045.JPG",
        "IMG_2046.JPG", "IMG_2047.JPG", "IMG_2048.JPG", "IMG_2049.JPG", "IMG_2050.JPG",
        "beach panorama, left half.jpg", "beach panorama, right half.jpg", "DSC00017.jpeg"}) {
    chosen.push_back(pics + "/" + name);
    Touch(chosen.back());
  }

  testing::FakeWorkspace workspace(scratch.path().toStdString());
  PosixFileSystem fileSystem;
  testing::MemoryHive hive;
  QtMainWindow window(workspace, fileSystem, hive);
  ModalStandIns standIns;
  standIns.quit = [] {};
  window.SetModalStandIns(standIns);
  PosixDiskReader diskReader;
  PosixJournalStorage journal(scratch.path().toStdString() + "/state");
  window.Form().SetDiskReader(&diskReader);
  window.Form().SetUndoJournal(&journal);
  window.Create();
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return 1;
  Settle();
  Save(Around({&window}), "qt_main_empty.png");

  QTest::keyClicks(window.nameBox(), "Holiday ");
  standIns.open = [&](const OpenArgs&) {
    OpenResult result;
    result.status = OpenResult::Status::Chosen;
    result.paths = chosen;
    return result;
  };
  window.SetModalStandIns(standIns);
  window.MenuItem(CommandId::SelectFiles)->trigger();
  Settle();
  Save(Around({&window}), "qt_main.png");
  ShotOfAboutBox("qt_about.png");
  if (!suffix.isEmpty()) {
    ShowHelpViewer(&window, std::string(TAVORIN_HELP_PAGE_DIR) + "/Tavorin.hlp", 1);
    Settle(600);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "TavorinHelpViewer" && w->isVisible())
        Save(Around({w}), "qt_help.png");
    return 0;
  }

  // A number taken by a file outside the list, and a file further down
  // that already carries its number.
  Touch(pics + "/Holiday 02.txt");
  std::rename(chosen[8].c_str(), (pics + "/Holiday 05.JPG").c_str());
  chosen[8] = pics + "/Holiday 05.JPG";
  window.Form().WMDropFiles(chosen);
  ShotOfNextDialog("qt_preview.png", Qt::Key_Escape);
  window.MenuItem(CommandId::Preview)->trigger();
  Finish(window);

  // Photos from two cameras and a phone, in the order they were taken.
  const std::string summer = scratch.path().toStdString() + "/Pictures/Summer 2026";
  QDir().mkpath(QString::fromStdString(summer));
  std::vector<std::string> holiday;
  for (const samples::SampleFile& file : samples::MixedCameraFolder()) {
    holiday.push_back(summer + "/" + file.name);
    std::ofstream(holiday.back(), std::ios::binary)
        .write(reinterpret_cast<const char*>(file.content.data()),
               static_cast<std::streamsize>(file.content.size()));
  }
  const timespec modified[2] = {{samples::kUndatedFileModified, 0},
                                {samples::kUndatedFileModified, 0}};
  ::utimensat(AT_FDCWD, (summer + "/notes.txt").c_str(), modified, 0);
  PosixFileDateReader dates;
  window.Form().SetFileDateReader(&dates);
  window.MenuItem(CommandId::SortByName)->trigger();
  window.MenuItem(CommandId::SortKeyDateTaken)->trigger();
  ShotOfOptionsMenu(window, "qt_menu_sort_key.png", "sortNewFilesByMenu");
  window.DropFiles(holiday);
  Finish(window);
  ShotOfNextDialog("qt_preview_dates.png", Qt::Key_Escape);
  window.MenuItem(CommandId::Preview)->trigger();
  Finish(window);
  window.MenuItem(CommandId::SortKeyName)->trigger();
  window.MenuItem(CommandId::SortByName)->trigger();
  window.Form().WMDropFiles(chosen);

  ShotOfOptionsMenu(window, "qt_menu_digits.png");
  window.MenuItem(CommandId::Letters)->trigger();
  ShotOfOptionsMenu(window, "qt_menu_letters.png");
  window.MenuItem(CommandId::Letters)->trigger();

  ShotOfNextDialog("qt_input_number.png", Qt::Key_Escape);
  window.MenuItem(CommandId::StartNumber)->trigger();
  window.MenuItem(CommandId::Letters)->trigger();
  ShotOfNextDialog("qt_input_letters.png", Qt::Key_Escape);
  window.MenuItem(CommandId::StartNumber)->trigger();
  window.MenuItem(CommandId::Letters)->trigger();

  // A vanished file and a move to another volume, in one batch.
  std::vector<std::string> troubled = {chosen[0], pics + "/IMG_1999.JPG"};
  const QString otherVolume = QDir::tempPath() == "/dev/shm" ? "/tmp" : "/dev/shm";
  QTemporaryDir elsewhere(otherVolume + "/tavorin-shots-XXXXXX");
  troubled.push_back(elsewhere.path().toStdString() + "/scan.tif");
  Touch(troubled.back());
  standIns.open = [&](const OpenArgs&) {
    OpenResult result;
    result.status = OpenResult::Status::Chosen;
    result.paths = troubled;
    return result;
  };
  window.SetModalStandIns(standIns);
  window.MenuItem(CommandId::SelectFiles)->trigger();
  ShotOfNextDialog("qt_box_confirm.png", Qt::Key_Return);
  QTimer::singleShot(900, [] { ShotOfNextDialog("qt_box_vanished.png", Qt::Key_Return); });
  QTimer::singleShot(1800, [] { ShotOfNextDialog("qt_box_rename_failed.png", Qt::Key_Return); });
  window.ToolButton(CommandId::RenameFiles)->click();
  Finish(window);
  Save(Around({&window}), "qt_main_after_batch.png");

  // The undo, with the old name of one file taken meanwhile.
  Touch(chosen[0]);
  ShotOfFileMenu(window, "qt_menu_file.png");
  ShotOfNextDialog("qt_box_confirm_undo.png", Qt::Key_Return);
  QTimer::singleShot(900, [] { ShotOfNextDialog("qt_box_undo.png", Qt::Key_Return); });
  window.MenuItem(CommandId::Undo)->trigger();
  Finish(window);

  ShotOfNextDialog("qt_box_error.png", Qt::Key_Return);
  window.ShowError("Failed to set data for 'LastDir'");

  window.hide();
  ShotsOfLongWork(scratch.path().toStdString(), window.pos());

  // The same page in a light and in a dark theme; the window follows a
  // change of theme while it is open.
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  QApplication::setPalette(QApplication::style()->standardPalette());
  ShotsOfHelp(TAVORIN_HELP_PAGE_DIR, "qt_help.png", "qt_help_table.png");
  QApplication::setPalette(testing::DarkPalette());
  Settle();
  ShotsOfHelp(TAVORIN_HELP_PAGE_DIR, "qt_help_dark.png", "qt_help_table_dark.png");
  return 0;
}
