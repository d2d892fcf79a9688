#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "platform/posix/file_system_posix.h"
#include "platform/posix/workspace_posix.h"
#include "platform/qt/about_box_qt.h"
#include "platform/qt/dialogs_qt.h"
#include "platform/qt/dropped_paths_qt.h"
#include "platform/qt/file_list_view_qt.h"
#include "platform/qt/main_window_qt.h"
#include "tests/conformance/main_window_conformance.h"
#include "tests/fakes/fake_view.h"
#include "tests/fakes/memory_hive.h"
#include "tests/fakes/memory_journal.h"
#include "tests/fakes/scripted_prompter.h"
#include "tests/qt/foreign_drop_data.h"
#include "tests/qt/qt_test_app.h"
#include "tests/qt/window_driver_qt.h"
#include "tests/qt/work_wait.h"

namespace tavorin::testing {
namespace {

using ::testing::ElementsAre;

// Runs `answer` on the first modal dialog that comes up, from inside its
// own event loop. A dialog of the wrong kind is closed, so no test hangs.
template <typename Dialog>
void WhenDialogOpens(std::function<void(Dialog*)> answer) {
  // Must be called before the action that opens the dialog: that action blocks in a nested event
  // loop, and this timer still fires there. The timer is on the heap because it has to outlive
  // this function, and it disposes of itself in its own callback.
  auto* poll = new QTimer;
  // A plain int captured by value would be const inside the lambda, so the tick count lives behind
  // a shared pointer.
  auto polls = std::make_shared<int>(0);
  QObject::connect(poll, &QTimer::timeout, [poll, polls, answer] {
    QWidget* open = QApplication::activeModalWidget();
    if (!open || !open->isVisible()) {
      // The count goes up before the comparison, so the 401st empty tick gives up, about two
      // seconds in at 5 ms a tick.
      if (++*polls > 400) {
        ADD_FAILURE() << "no dialog came up";
        poll->deleteLater();
        poll->stop();
      }
      return;
    }
    // Stopped before the answer runs, so that a tick arriving while the dialog is still up cannot
    // answer it twice. deleteLater keeps the timer alive until control is back in an event loop,
    // since this code runs inside the timer's own signal.
    poll->stop();
    poll->deleteLater();
    auto* dialog = qobject_cast<Dialog*>(open);
    if (!dialog) {
      ADD_FAILURE() << "unexpected dialog " << open->metaObject()->className();
      // Closing it lets the blocked call return; the test then goes on and fails on its own checks
      // too.
      open->close();
      return;
    }
    answer(dialog);
  });
  poll->start(5);
}

// Returns the bytes unchanged. A file that cannot be opened gives an empty string rather than an
// exception, so a missing file shows up as a failed comparison of content.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class MainFormWindow : public ::testing::Test {
 protected:
  void SetUp() override { Start(); }

  // A fresh folder and a freshly created window in it; rows of a table each
  // start here.
  void Start() {
    // Qt needs its application object before the first widget is made.
    TestApplication();
    // The old window goes first, because the lines below destroy its workspace and folder and
    // overwrite the hive and the prompter it was given.
    window.reset();
    folder = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(folder->isValid());
    root = folder->path().toStdString();
    workspace = std::make_unique<FakeWorkspace>(root);
    hive = MemoryHive();
    prompter = ScriptedPrompter();
    helpRequests.clear();
    aboutShown = 0;
    quits = 0;
    window = std::make_unique<QtMainWindow>(*workspace, fileSystem, hive);
    // Starting from an empty set drops an open or input answer that an earlier row may have left
    // behind.
    standIns = {};
    standIns.prompter = &prompter;
    standIns.help = [this](const std::string& file, int context) {
      helpRequests.emplace_back(file, context);
    };
    standIns.about = [this] { ++aboutShown; };
    standIns.quit = [this] { ++quits; };
    window->SetModalStandIns(standIns);
    // Construction alone leaves the window refusing drops and its width items unmarked; two tests
    // below stop at that stage on purpose.
    window->Create();
    window->show();
    // show() merely asks the platform for the window; sizes, focus and visibility are worth
    // checking once it is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  void TearDown() override { window.reset(); }

  // The name is used as raw bytes, so a name that is not UTF-8 works too. The temporary stream
  // closes at the end of the statement, so the file is complete on return; a subfolder in the name
  // must exist already.
  void MakeFile(const std::string& name, const std::string& content = {}) {
    std::ofstream(root + "/" + name, std::ios::binary) << content;
  }

  // Lists files and subfolders alike, without looking inside the subfolders.
  std::vector<std::string> FilesOnDisk() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root))
      names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order. Sorting by bytes gives the tests one to rely on,
    // with capitals before small letters.
    std::sort(names.begin(), names.end());
    return names;
  }

  void Choose(std::vector<std::string> paths) {
    standIns.open = [paths = std::move(paths)](const OpenArgs&) {
      OpenResult result;
      result.status = OpenResult::Status::Chosen;
      result.paths = paths;
      return result;
    };
    window->SetModalStandIns(standIns);
    window->MenuItem(CommandId::SelectFiles)->trigger();
  }

  // The reference belongs to the current window, so it must not be kept across a call of Start.
  MainForm& Form() { return window->Form(); }

  std::unique_ptr<QTemporaryDir> folder;
  std::string root;
  std::unique_ptr<FakeWorkspace> workspace;
  PosixFileSystem fileSystem;
  // Takes the place of the stored settings. Its list of writes lets a test count what was saved.
  MemoryHive hive;
  ScriptedPrompter prompter;
  // The set as the test wants it. After changing a field, pass it to SetModalStandIns again, as
  // Choose does.
  ModalStandIns standIns;
  std::unique_ptr<QtMainWindow> window;
  // File and context number of each help request, in the order they came.
  std::vector<std::pair<std::string, int>> helpRequests;
  int aboutShown = 0;
  int quits = 0;
};

// What every main window does alike, shrinking and the close box among it.
INSTANTIATE_TYPED_TEST_SUITE_P(Qt, MainWindowConformance, QtWindowDriver, WindowName);

// --- The window as designed ----------------------------------------------------

TEST_F(MainFormWindow, SitsAndMeasuresAsDesigned) {
  EXPECT_EQ(window->windowTitle(), "Tavorin");
  // Headless there is no frame, so the outer size is the window's own.
  EXPECT_EQ(window->frameGeometry(), QRect(154, 113, 324, 308));
  EXPECT_EQ(window->font().pixelSize(), 11);
  EXPECT_FALSE(window->windowIcon().isNull());

  auto* toolBar = window->findChild<QWidget*>("toolBar");
  auto* bevel = window->findChild<QWidget*>("bevel");
  QWidget* namePanel = window->namePanel();
  ASSERT_TRUE(toolBar && bevel);
  EXPECT_EQ(toolBar->height(), 38);
  EXPECT_EQ(bevel->height(), 9);
  EXPECT_EQ(namePanel->height(), 34);
  // bottom() is the last row inside a rectangle, y + height - 1, so a neighbour that touches it
  // starts at bottom() + 1.
  EXPECT_EQ(bevel->y(), toolBar->geometry().bottom() + 1);
  EXPECT_EQ(namePanel->y(), bevel->geometry().bottom() + 1);

  auto* label = namePanel->findChild<QLabel*>("nameLabel");
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), "Common FileName");
  EXPECT_EQ(label->pos(), QPoint(8, 8));

  // At 104, or further right where this font's caption needs the room, but
  // never glued to the caption.
  QLineEdit* edit = window->nameBox();
  EXPECT_EQ(edit->y(), 8);
  EXPECT_GE(edit->x(), 104);
  // Counts the free pixels between the two: a caption whose last column is 99 and a box at 104
  // leave 104 - 99 - 1 = 4.
  EXPECT_GE(edit->x() - label->geometry().right() - 1, 4) << "the caption runs into nameBox";
  EXPECT_EQ(edit->height(), 21);
  EXPECT_EQ(edit->toolTip(), "The Common Name for all the renamed files");
  EXPECT_EQ(QApplication::focusWidget(), edit) << "nameBox is first in tab order";

  // The list fills everything below the panel.
  QtFileListView* memo = window->fileList();
  // The list's own position is relative to its parent, so its corner is mapped to the central
  // widget before the edges are compared.
  const QRect memoArea(memo->mapTo(window->centralWidget(), QPoint(0, 0)), memo->size());
  EXPECT_EQ(memoArea.top(), namePanel->geometry().bottom() + 1);
  EXPECT_EQ(memoArea.bottom(), window->centralWidget()->height() - 1);
  EXPECT_EQ(memoArea.width(), window->centralWidget()->width());
  // Empty, it has nothing to scroll and shows no scroll bar.
  EXPECT_FALSE(memo->horizontalScrollBar()->isVisible());
  EXPECT_FALSE(memo->verticalScrollBar()->isVisible());

  // Only the window takes drops, wherever they land.
  EXPECT_TRUE(window->acceptDrops());
  EXPECT_FALSE(edit->acceptDrops());
  // In a scroll area the viewport is the widget under the pointer, so it is the one that must
  // refuse drops and leave them to the window.
  EXPECT_FALSE(memo->viewport()->acceptDrops());
}

// A desktop with larger text reports a logical DPI above 96; the layout
// grows with it, as the Windows program's grows with its display's DPI.
TEST_F(MainFormWindow, TheLayoutScalesWithTheDesktopsTextSize) {
  struct Row {
    double scale;  // logical DPI / 96
    int font, toolBar, bevel, namePanel, nameLabel, nameBoxTop, nameBoxHeight;
    QSize button, separator, icon, outer;
  };
  // Each size is the first row's times the scale, rounded to the nearest pixel with halves going
  // up: the font gives 11 * 1.25 = 13.75, so 14, and 11 * 1.5 = 16.5, so 17; the bevel gives 9 *
  // 1.25 = 11.25, so 11.
  const Row rows[] = {
      {96 / 96.0, 11, 38, 9, 34, 8, 8, 21, {71, 36}, {8, 36}, {16, 16}, {324, 308}},
      {120 / 96.0, 14, 48, 11, 43, 10, 10, 26, {89, 45}, {10, 45}, {20, 20}, {405, 385}},
      {144 / 96.0, 17, 57, 14, 51, 12, 12, 32, {107, 54}, {12, 54}, {24, 24}, {486, 462}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.scale * 96);
    // A new window for each row, so that each scale is applied to the design sizes and not on top
    // of the row before.
    Start();
    window->ScaleLayout(row.scale);
    // Exact comparison of doubles holds here, since 1, 1.25 and 1.5 have exact binary forms.
    EXPECT_EQ(window->LayoutScale(), row.scale);
    EXPECT_EQ(window->font().pixelSize(), row.font);
    EXPECT_EQ(window->fileList()->font().pixelSize(), row.font);
    EXPECT_EQ(window->frameGeometry().size(), row.outer);
    EXPECT_EQ(window->findChild<QWidget*>("toolBar")->height(), row.toolBar);
    EXPECT_EQ(window->findChild<QWidget*>("bevel")->height(), row.bevel);
    EXPECT_EQ(window->namePanel()->height(), row.namePanel);
    QToolButton* button = window->ToolButton(CommandId::SelectFiles);
    EXPECT_EQ(button->size(), row.button);
    EXPECT_EQ(button->iconSize(), row.icon);
    EXPECT_EQ(window->findChild<QWidget*>("toolSeparator1")->size(), row.separator);
    auto* label = window->namePanel()->findChild<QLabel*>("nameLabel");
    EXPECT_EQ(label->pos(), QPoint(row.nameLabel, row.nameLabel));
    QLineEdit* box = window->nameBox();
    EXPECT_EQ(box->y(), row.nameBoxTop);
    EXPECT_EQ(box->height(), row.nameBoxHeight);
    // The left limit scales as well: 104 becomes 130 at 1.25 and 156 at 1.5. It is a lower bound
    // because a wide caption may push the box further right.
    EXPECT_GE(box->x(), static_cast<int>(std::lround(104 * row.scale)));
    EXPECT_GT(box->x(), label->geometry().right() + 1) << "the caption runs into nameBox";
    // The margin of 4 pixels at the right is the same at each of the three scales; width() - 1 is
    // the panel's last column.
    EXPECT_EQ(box->geometry().right(), window->namePanel()->width() - 1 - 4);
  }
}

// Turns the tool bar into one line of text per widget, so that one comparison covers order, names,
// sizes, places, captions and tips, and a failure prints them all.
TEST_F(MainFormWindow, ToolbarAsDesigned) {
  auto* toolBar = window->findChild<QWidget*>("toolBar");
  std::vector<std::string> seen;
  for (int i = 0; i < toolBar->layout()->count(); ++i) {
    QWidget* item = toolBar->layout()->itemAt(i)->widget();
    // A layout item that holds no widget, such as a spacer, has nothing to describe.
    if (!item) continue;
    std::string line = item->objectName().toStdString() + " " + std::to_string(item->width()) +
                       "x" + std::to_string(item->height()) + " at " + std::to_string(item->x()) +
                       "," + std::to_string(item->y());
    // Separators fail this cast and are described by name, size and place alone.
    if (auto* button = qobject_cast<QToolButton*>(item)) {
      line += " \"" + button->text().toStdString() + "\" tip \"" + button->toolTip().toStdString() +
              "\"";
      if (!button->isEnabled()) line += " disabled";
      EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
      EXPECT_TRUE(button->autoRaise());
      EXPECT_EQ(button->iconSize(), QSize(16, 16));
      EXPECT_FALSE(button->icon().pixmap(16, 16).isNull());
    }
    seen.push_back(line);
  }
  // The widgets stand edge to edge: a button of 71 and a separator of 8 put the next button at 79,
  // and the same step of 79 leads to 158 and 237. "Tavorin" is disabled because the list is still
  // empty.
  EXPECT_THAT(
      seen, ElementsAre(
                "SelectFiles 71x36 at 0,2 \"Select Files\" tip \"Select some Files to rename\"",
                "toolSeparator1 8x36 at 71,2",
                "RenameFiles 71x36 at 79,2 \"Tavorin\" tip \"Rename All Selected Files\" disabled",
                "toolSeparator4 8x36 at 150,2", "HelpButton 71x36 at 158,2 \"Help\" tip \"Help\"",
                "toolSeparator2 8x36 at 229,2", "exitButton 71x36 at 237,2 \"Exit\" tip \"Exit\"",
                "toolSeparator3 8x36 at 308,2"));
}

// The menu bar as text: one line per item, indented by depth.
void DescribeMenu(QMenu* menu, const std::string& indent, std::vector<std::string>& lines) {
  // Appends to the lines it is given, in the order caption, mark, shortcut, state, as in "&Undo
  // Last Rename Ctrl+Z (disabled)". The menu must not be null.
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) {
      lines.push_back(indent + "-");
      continue;
    }
    std::string line = indent + action->text().toStdString();
    // A mark as the menu draws it: a radio mark in an exclusive group.
    const bool radio = action->actionGroup() != nullptr && action->actionGroup()->isExclusive();
    if (action->isCheckable())
      line += action->isChecked() ? (radio ? " (o)" : " [x]") : (radio ? " ( )" : " [ ]");
    if (!action->shortcut().isEmpty()) line += " " + action->shortcut().toString().toStdString();
    if (!action->isEnabled()) line += " (disabled)";
    lines.push_back(line);
    // A submenu's items follow directly below its own line, two blanks further in.
    if (action->menu()) DescribeMenu(action->menu(), indent + "  ", lines);
  }
}

// Expects a menu behind each entry of the bar, since DescribeMenu goes straight to the menu's
// actions.
std::vector<std::string> DescribeMenuBar(QMenuBar* bar) {
  std::vector<std::string> lines;
  for (QAction* top : bar->actions()) {
    lines.push_back(top->text().toStdString());
    DescribeMenu(top->menu(), "  ", lines);
  }
  return lines;
}

TEST_F(MainFormWindow, MenusAsDesigned) {
  // The whole bar on empty settings and an empty list: two-digit numbers, sorting by Name as the
  // key and confirmation are set, while the commands that need files or an earlier batch are
  // disabled.
  EXPECT_THAT(
      DescribeMenuBar(window->menuBar()),
      ElementsAre("&File", "  &Select Files... Ctrl+O", "  &Tavorin... (disabled)",
                  "  &Preview... (disabled)", "  &Undo Last Rename Ctrl+Z (disabled)", "  -",
                  "  E&xit Ctrl+Q", "&Options", "  &Number Files As", "    1,2,3... ( )",
                  "    01,02,03... (o)", "    001,002... ( )", "    0001,0002... ( )",
                  "    00001,00002... ( )", "  Start renaming &From Number...",
                  "  Use &Letters instead of numbers [ ]", "  -",
                  "  &Sort by name all new inserted files [ ]", "  Sort New Files &By",
                  "    &Name (o)", "    Name with &Numbers in Order ( )", "    Date &Taken ( )",
                  "    Date &Modified ( )", "  &Lowercase extension in all new renamed files [ ]",
                  "  Ask for &confirmation on rename [x]", "&Help", "  &Contents F1", "  -",
                  "  &About..."));
}

// --- Typing, Enter and the menu commands ---------------------------------------

TEST_F(MainFormWindow, TypingSetsTheCommonNameAndEnterRenamesWithoutEatingTheKey) {
  // The spy shows that the box still sends its own returnPressed signal although Enter also starts
  // the rename.
  QSignalSpy returnPressed(window->nameBox(), &QLineEdit::returnPressed);
  QTest::keyClicks(window->nameBox(), "trip");
  EXPECT_EQ(Form().commonName, "trip");
  EXPECT_TRUE(prompter.Shown().empty());

  // The answer must be waiting before the key is pressed, because the question is asked while the
  // key is being handled. Cancel ends the attempt there.
  prompter.Push(Button::Cancel);
  QTest::keyClick(window->nameBox(), Qt::Key_Return);
  ASSERT_EQ(prompter.Shown().size(), 1u);
  EXPECT_EQ(prompter.Shown()[0].text, "Rename selected files ?");
  EXPECT_EQ(returnPressed.count(), 1);
}

TEST_F(MainFormWindow, OptionsMenuItemsFollowTheirHandlers) {
  window->MenuItem(CommandId::Width4)->trigger();
  window->MenuItem(CommandId::Width4)->trigger();  // clicking it again keeps it
  window->MenuItem(CommandId::Letters)->trigger();
  window->MenuItem(CommandId::SortByName)->trigger();
  window->MenuItem(CommandId::Lowercase)->trigger();
  window->MenuItem(CommandId::Confirm)->trigger();
  // Switching to letters rewrites the captions of all five width items and of the start item, and
  // the chosen width stays marked. IsSupersetOf ignores order and the lines that did not change.
  EXPECT_THAT(
      DescribeMenuBar(window->menuBar()),
      ::testing::IsSupersetOf(
          {"    A,B,C... ( )", "    AA,AB,AC... ( )", "    AAA,AAB... ( )", "    AAAA,AAAB2... (o)",
           "    AAAAA,AAAAB... ( )", "  Start renaming &From Letter...",
           "  Use &Letters instead of numbers [x]", "  &Sort by name all new inserted files [x]",
           "  &Lowercase extension in all new renamed files [x]",
           "  Ask for &confirmation on rename [ ]"}));
  EXPECT_EQ(Form().NumberWidth(), 4);
  EXPECT_TRUE(Form().stagingList.Sorted());

  // Switching letters off again has to bring the number captions back.
  window->MenuItem(CommandId::Letters)->trigger();
  EXPECT_EQ(window->MenuItem(CommandId::Width1)->text(), "1,2,3...");
  EXPECT_EQ(window->MenuItem(CommandId::StartNumber)->text(), "Start renaming &From Number...");
}

// From the keyboard: B opens the submenu; T and M pick their items at once.
// N, which "&Name" and "Name with &Numbers in Order" share, goes from the
// highlighted item to the next one with that letter until Enter picks it;
// a submenu opened from the keyboard starts on its first item, Name.
TEST_F(MainFormWindow, SortKeyItemsAreReachedByTheirMnemonics) {
  QMenu* options = nullptr;
  for (QAction* top : window->menuBar()->actions())
    if (top->text() == "&Options") options = top->menu();
  ASSERT_NE(options, nullptr);
  auto* keys = window->findChild<QMenu*>("sortNewFilesByMenu");
  ASSERT_NE(keys, nullptr);
  // The rows share one window, and each expects a key other than the one in force before it,
  // beginning with Name as the default. A key press that did nothing would therefore fail its row.
  struct Row {
    const char* name;
    std::vector<Qt::Key> typed;
    SortKey chosen;
  } rows[] = {
      {"T", {Qt::Key_T}, SortKey::DateTaken},
      {"M", {Qt::Key_M}, SortKey::DateModified},
      {"N", {Qt::Key_N, Qt::Key_Return}, SortKey::NaturalName},
      {"N twice", {Qt::Key_N, Qt::Key_N, Qt::Key_Return}, SortKey::Name},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Opens the menu from the bar without the mouse, so that the highlight moves as it does for a
    // keyboard user.
    window->menuBar()->setActiveAction(options->menuAction());
    // Popups appear and vanish through the event loop, so visibility is polled; on a timeout the
    // macro fails and leaves the test.
    QTRY_VERIFY(options->isVisible());
    QTest::keyClick(options, Qt::Key_B);
    QTRY_VERIFY(keys->isVisible());
    for (Qt::Key key : row.typed) QTest::keyClick(keys, key);
    // Picking an item closes the whole chain of menus, so Options going away shows that a choice
    // was made.
    QTRY_VERIFY(!options->isVisible());
    EXPECT_EQ(Form().options.sortKey, row.chosen);
  }
}

TEST_F(MainFormWindow, StartNumberComesFromTheInputBox) {
  // Keeps what the box was asked with, to check that it was opened once and proposed the current
  // start number, 1.
  std::vector<InputArgs> asked;
  standIns.input = [&](const InputArgs& args) -> std::optional<std::string> {
    asked.push_back(args);
    return "42";
  };
  window->SetModalStandIns(standIns);
  window->MenuItem(CommandId::StartNumber)->trigger();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].text, "1");
  EXPECT_EQ(Form().startNumber, 42);
}

TEST_F(MainFormWindow, SelectFilesFillsTheListAndEnablesBothRenameCommands) {
  Choose({root + "/b.jpg", root + "/a.jpg"});
  // With sorting off the entries stay in the order they were chosen, b before a.
  EXPECT_THAT(Form().fileList.Entries(), ElementsAre(root + "/b.jpg", root + "/a.jpg"));
  EXPECT_TRUE(window->MenuItem(CommandId::RenameFiles)->isEnabled());
  EXPECT_TRUE(window->ToolButton(CommandId::RenameFiles)->isEnabled());
  // The list shows the lines the moment the handler is done.
  window->fileList()->SelectAll();
  EXPECT_EQ(window->fileList()->SelectedText().toStdString(), root + "/b.jpg\n" + root + "/a.jpg");
}

TEST_F(MainFormWindow, HelpFromMenuToolbarAndF1AndAboutFromMenu) {
  // F1 is a shortcut, and Qt matches shortcuts against the active window, so the window has to be
  // active before the key is sent.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  window->MenuItem(CommandId::Help)->trigger();
  window->ToolButton(CommandId::Help)->click();
  QTest::keyClick(window->nameBox(), Qt::Key_F1);
  // Menu, button and key must ask for the same file and the same context. The path begins with the
  // folder the workspace was built on.
  const std::pair<std::string, int> topic{root + "/Tavorin.hlp", 1};
  EXPECT_THAT(helpRequests, ElementsAre(topic, topic, topic));
  window->MenuItem(CommandId::About)->trigger();
  EXPECT_EQ(aboutShown, 1);
}

// Without a stand-in, About shows the box the program hands the window, as
// app/main_qt.cpp does, or nothing before it has one.
TEST_F(MainFormWindow, AboutShowsTheProgramsOwnBox) {
  standIns.about = nullptr;
  window->SetModalStandIns(standIns);
  window->MenuItem(CommandId::About)->trigger();
  AboutBox logic;
  QtAboutBox box(logic);
  window->SetAboutBox(&box);
  window->MenuItem(CommandId::About)->trigger();
  EXPECT_TRUE(box.isVisible());
  EXPECT_EQ(aboutShown, 0);
  // The box is local and is destroyed when this test body ends, before the fixture's window, so
  // the window has to let go of it first.
  window->SetAboutBox(nullptr);
}

TEST_F(MainFormWindow, ExitEndsTheLoopAfterSavingOnceWithoutTheCloseQuestion) {
  struct Row {
    const char* name;
    std::function<void(QtMainWindow&)> exit;
  } rows[] = {
      {"menu", [](QtMainWindow& w) { w.MenuItem(CommandId::Exit)->trigger(); }},
      {"toolbar", [](QtMainWindow& w) { w.ToolButton(CommandId::Exit)->click(); }},
      {"Ctrl+Q",
       [](QtMainWindow& w) { QTest::keyClick(w.nameBox(), Qt::Key_Q, Qt::ControlModifier); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row needs a window that has not been asked to quit and a hive without writes from the
    // row before.
    Start();
    row.exit(*window);
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(window->QuitRequested());
    // Start replaced the hive, so the count covers this row alone.
    EXPECT_EQ(hive.writes.size(), 7u);
    EXPECT_TRUE(window->isVisible()) << "Exit does not go through closing";
  }
}

// --- Drops -----------------------------------------------------------------------

TEST(DroppedPaths, DecodesTheRawBytesOfAUriList) {
  // Paths are compared as bytes. %C3%A9 decodes to two bytes and %E9 to one, which is not valid
  // UTF-8 and would be replaced if it passed through a QString. Decoding happens once, so %25%23
  // gives "%#". A percent sign without two hex digits behind it stays as it is, and a line that
  // names no local file adds no path.
  struct Row {
    const char* name;
    QByteArray uriList;
    std::vector<std::string> paths;
  } rows[] = {
      {"plain", "file:///tmp/a.jpg\r\n", {"/tmp/a.jpg"}},
      {"several, last line unterminated", "file:///tmp/a\r\nfile:///tmp/b", {"/tmp/a", "/tmp/b"}},
      {"encoded blank", "file:///tmp/a%20b.jpg", {"/tmp/a b.jpg"}},
      {"utf-8 name", "file:///tmp/caf%C3%A9.jpg", {"/tmp/caf\xC3\xA9.jpg"}},
      {"latin-1 byte survives", "file:///tmp/caf%E9.jpg", {"/tmp/caf\xE9.jpg"}},
      {"raw latin-1 byte survives", "file:///tmp/caf\xE9.jpg", {"/tmp/caf\xE9.jpg"}},
      {"percent and hash", "file:///tmp/100%25%23.txt", {"/tmp/100%#.txt"}},
      {"localhost", "file://localhost/tmp/a", {"/tmp/a"}},
      {"no authority", "file:/tmp/a", {"/tmp/a"}},
      {"stray percent", "file:///tmp/50%/x%4", {"/tmp/50%/x%4"}},
      {"query is not the path", "file:///tmp/a?b", {"/tmp/a"}},
      {"encoded NUL ends the name", "file:///tmp/a%00b", {"/tmp/a"}},
      {"comment line", "# from a file manager\r\nfile:///tmp/a", {"/tmp/a"}},
      {"another host", "file://elsewhere.example/tmp/a", {}},
      {"not a file", "https://example.org/a.jpg", {}},
      {"nothing", "", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ForeignDropData mime(row.uriList);
    EXPECT_EQ(DroppedPaths(mime), row.paths);
  }
}

// Plays the part of the platform: an enter event, then the drop if the enter was accepted.
// sendEvent calls the handlers directly, so their work on the list is done when this returns.
// enterAccepted may be null when the caller does not need the outcome.
void Drop(QWidget& target, QMimeData& mime, bool* enterAccepted = nullptr) {
  // Both copy and move are offered, so the window has a real choice, which the last check looks
  // at.
  QDragEnterEvent enter(QPoint(50, 150), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                        Qt::NoModifier);
  QApplication::sendEvent(&target, &enter);
  if (enterAccepted) *enterAccepted = enter.isAccepted();
  // Qt sends no drop to a widget that refused the enter event, so none is sent here either.
  if (!enter.isAccepted()) return;
  QDropEvent drop(QPointF(50, 150), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                  Qt::NoModifier);
  QApplication::sendEvent(&target, &drop);
  EXPECT_EQ(drop.dropAction(), Qt::CopyAction) << "a file manager must not delete what it sent";
}

TEST_F(MainFormWindow, DropOfRealFilesReplacesTheListSorted) {
  // The single byte E9 is not valid UTF-8. It must come through the drop, the sorting and the
  // rename unchanged, or the file would not be found.
  const std::string latin1Name = "caf\xE9.png";
  MakeFile("b.jpg");
  MakeFile("A.JPG");
  MakeFile(latin1Name);
  std::filesystem::create_directory(root + "/sub");
  window->MenuItem(CommandId::SortByName)->trigger();
  // Leaves an entry in the list that the drop has to replace, not add to.
  Choose({root + "/old.jpg"});

  // The folder is encoded by Qt, while the odd name is written as %E9 by hand, because a QString
  // could not carry that byte.
  const QByteArray base = QUrl::fromLocalFile(QString::fromStdString(root)).toEncoded();
  ForeignDropData mime(base + "/b.jpg\r\n" + base + "/sub\r\n" + base + "/caf%E9.png\r\n" + base +
                       "/A.JPG\r\n");
  bool accepted = false;
  Drop(*window, mime, &accepted);
  EXPECT_TRUE(accepted);
  EXPECT_THAT(Form().fileList.Entries(), ElementsAre(root + "/A.JPG", root + "/b.jpg",
                                                     root + "/" + latin1Name, root + "/sub"));

  // The name that is not UTF-8 still names the file on disk.
  prompter.Push(Button::Yes);
  QTest::keyClicks(window->nameBox(), "n");
  window->ToolButton(CommandId::RenameFiles)->click();
  WaitForWork(*window);
  // The numbers follow the sorted list: A.JPG, b.jpg and the third name become 01, 02 and 03, each
  // with its own extension. The dropped folder is listed but keeps its name.
  EXPECT_THAT(FilesOnDisk(), ElementsAre("n01.JPG", "n02.jpg", "n03.png", "sub"));
}

TEST_F(MainFormWindow, NoDropsBeforeTheWindowIsCreated) {
  QtMainWindow early(*workspace, fileSystem, hive);
  ForeignDropData mime("file:///tmp/a\r\n");
  // Starts as true, so that false at the end can come only from the event.
  bool accepted = true;
  Drop(early, mime, &accepted);
  EXPECT_FALSE(accepted);
  // The direct way in has to ignore the files as well, not just the drop events.
  early.DropFiles({"/tmp/a"});
  EXPECT_TRUE(early.Form().fileList.Empty());
}

// Files named on the command line, made full as the program's entry makes
// them, take the drop's road: staging list, sorting, commands, the batch.
TEST_F(MainFormWindow, CommandLineFilesAreListedAsADropAndRenamed) {
  MakeFile("b.jpg", "bee");
  MakeFile("A.JPG", "ay");
  window->MenuItem(CommandId::SortByName)->trigger();
  Choose({root + "/old.jpg"});
  // The entries below show what FullPath yields: the folder is put in front, and the "./" of the
  // second name is gone.
  window->DropFiles({FullPath("b.jpg", root), FullPath("./A.JPG", root)});

  EXPECT_THAT(Form().fileList.Entries(), ElementsAre(root + "/A.JPG", root + "/b.jpg"));
  window->fileList()->SelectAll();
  EXPECT_EQ(window->fileList()->SelectedText().toStdString(), root + "/A.JPG\n" + root + "/b.jpg");
  EXPECT_TRUE(window->ToolButton(CommandId::RenameFiles)->isEnabled());
  EXPECT_TRUE(window->MenuItem(CommandId::RenameFiles)->isEnabled());

  prompter.Push(Button::Yes);
  QTest::keyClicks(window->nameBox(), "trip");
  QTest::keyClick(window->nameBox(), Qt::Key_Return);
  WaitForWork(*window);
  // One question for the whole batch, not one for each file.
  ASSERT_EQ(prompter.Shown().size(), 1u);
  EXPECT_THAT(FilesOnDisk(), ElementsAre("trip01.JPG", "trip02.jpg"));
  // The content tells which file got which number: "ay" came from A.JPG, which sorts first.
  EXPECT_EQ(Read(root + "/trip01.JPG"), "ay");

  // An empty command line changes nothing, as a drop of nothing does.
  window->DropFiles({});
  EXPECT_THAT(Form().fileList.Entries(), ElementsAre(root + "/trip01.JPG", root + "/trip02.jpg"));
}

// The Undo item names the batch it would take back, and goes back to its
// own caption once there is none.
TEST_F(MainFormWindow, TheUndoItemNamesItsBatch) {
  MemoryJournal journal;
  Form().SetUndoJournal(&journal);
  MakeFile("a.jpg", "a");
  MakeFile("b.jpg", "b");
  window->DropFiles({root + "/a.jpg", root + "/b.jpg"});
  // Confirmation is on in a new window, so this click turns it off and the rename needs no answer
  // from the prompter.
  window->MenuItem(CommandId::Confirm)->trigger();
  QTest::keyClicks(window->nameBox(), "trip");
  window->MenuItem(CommandId::RenameFiles)->trigger();
  WaitForWork(*window);
  QAction* undo = window->MenuItem(CommandId::Undo);
  EXPECT_EQ(undo->text().toStdString(), "&Undo Rename of 2 Files");
  EXPECT_TRUE(undo->isEnabled());
  undo->trigger();
  // Undo runs as work too, so the folder and the caption are checked after it has ended.
  WaitForWork(*window);
  EXPECT_EQ(FilesOnDisk(), (std::vector<std::string>{"a.jpg", "b.jpg"}));
  EXPECT_EQ(undo->text().toStdString(), "&Undo Last Rename");
  EXPECT_FALSE(undo->isEnabled());
}

TEST_F(MainFormWindow, WidthItemsCarryNoMarkUntilTheSettingsChooseOne) {
  // A second window beside the fixture's, kept at the stage before Create to see the items as
  // constructed.
  QtMainWindow early(*workspace, fileSystem, hive);
  std::vector<bool> checked;
  for (int width = 1; width <= kWidthCount; ++width)
    checked.push_back(early.MenuItem(WidthCommand(width))->isChecked());
  EXPECT_THAT(checked, ElementsAre(false, false, false, false, false));
  // Create applies the settings. Nothing is stored in the hive, so the default of two digits gets
  // the mark, the second of the five.
  early.Create();
  checked.clear();
  for (int width = 1; width <= kWidthCount; ++width)
    checked.push_back(early.MenuItem(WidthCommand(width))->isChecked());
  EXPECT_THAT(checked, ElementsAre(false, true, false, false, false));
}

// --- What assistive technology and the keyboard see -----------------------------

// The accessible tree as "role name" lines, depth first.
void DescribeAccessible(QAccessibleInterface* node, std::vector<std::string>& lines) {
  // An invisible node is left out with everything below it, so hidden menus and widgets do not
  // count as unnamed controls.
  if (node == nullptr || node->state().invisible) return;
  // The role's name comes from Qt's own enum table, which gives words such as "Button" instead of
  // numbers. A node without a name leaves a line that ends in a blank, and the last check in the
  // test below searches for that.
  lines.push_back(QAccessible::staticMetaObject
                      .enumerator(QAccessible::staticMetaObject.indexOfEnumerator("Role"))
                      .valueToKey(node->role()) +
                  std::string(" ") + node->text(QAccessible::Name).toStdString());
  for (int i = 0; i < node->childCount(); ++i) DescribeAccessible(node->child(i), lines);
}

TEST_F(MainFormWindow, EveryControlHasAnAccessibleNameAndRole) {
  Choose({root + "/a.jpg", root + "/b.jpg"});
  std::vector<std::string> tree;
  DescribeAccessible(QAccessible::queryAccessibleInterface(window.get()), tree);
  // Platform and style may add nodes of their own, so the expected lines need only be among those
  // found.
  EXPECT_THAT(tree, ::testing::IsSupersetOf(std::vector<std::string>{
                        "MenuBar ",
                        "MenuItem File",
                        "MenuItem Options",
                        "MenuItem Help",
                        "ToolBar Toolbar",
                        "Button Select Files",
                        "Button Tavorin",
                        "Button Help",
                        "Button Exit",
                        "Separator ",
                        "EditableText Common FileName",
                        "List Files to rename",
                        "ListItem " + root + "/a.jpg",
                        "ListItem " + root + "/b.jpg",
                    }));
  // Nothing one can press, type in or read is left without a name.
  for (const std::string& line : tree)
    for (const char* role : {"Button", "EditableText", "List", "MenuItem"})
      EXPECT_NE(line, std::string(role) + " ");
}

TEST_F(MainFormWindow, TabGoesFromTheNameBoxToTheListThroughTheToolBarAndBack) {
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  ASSERT_EQ(QApplication::focusWidget(), window->nameBox());
  // "Tavorin" is left out while there is nothing to rename.
  const std::vector<QWidget*> expected = {
      window->fileList(), window->ToolButton(CommandId::SelectFiles),
      window->ToolButton(CommandId::Help), window->ToolButton(CommandId::Exit), window->nameBox()};
  // Five presses lead around the whole circle and end at the name box, where the focus started.
  for (QWidget* next : expected) {
    // The key goes to whatever has the focus at that moment, so the walk depends on the window's
    // real tab order.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
  }
  // Space presses the button that has the focus.
  window->ToolButton(CommandId::Help)->setFocus();
  QTest::keyClick(window->ToolButton(CommandId::Help), Qt::Key_Space);
  EXPECT_EQ(helpRequests.size(), 1u);
}

TEST_F(MainFormWindow, CtrlOOpensTheOpenDialog) {
  int opened = 0;
  standIns.open = [&opened](const OpenArgs&) {
    ++opened;
    return OpenResult{};
  };
  window->SetModalStandIns(standIns);
  // The key is sent to the name box, which has the focus: the shortcut has to work while the user
  // is typing.
  QTest::keyClick(window->nameBox(), Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(opened, 1);
}

// --- Resizing --------------------------------------------------------------------

TEST_F(MainFormWindow, NameBoxFollowsTheWindowWidth) {
  const int before = window->nameBox()->width();
  window->resize(window->width() + 100, window->height() + 50);
  // The box is held at both sides, so it takes up the full 100 pixels of the wider window.
  EXPECT_EQ(window->nameBox()->width(), before + 100);
  EXPECT_EQ(window->nameBox()->geometry().right(), window->namePanel()->width() - 1 - 4);
  QtFileListView* memo = window->fileList();
  // The point at height() is one row below the list's last, so it must equal the central widget's
  // full height.
  EXPECT_EQ(memo->mapTo(window->centralWidget(), QPoint(0, memo->height())).y(),
            window->centralWidget()->height());
}

// --- A typical road, through the window -----------------------------------------

TEST_F(MainFormWindow, TypicalRoadRenamesRealFiles) {
  // The two contents make the files distinguishable after the rename, when their old names are
  // gone.
  MakeFile("b.jpg", "bee");
  MakeFile("a.JPG", "ay");
  QTest::keyClicks(window->nameBox(), "trip");
  window->MenuItem(CommandId::SortByName)->trigger();
  window->MenuItem(CommandId::Lowercase)->trigger();
  Choose({root + "/b.jpg", root + "/a.JPG"});
  EXPECT_THAT(Form().fileList.Entries(), ElementsAre(root + "/a.JPG", root + "/b.jpg"));

  prompter.Push(Button::Yes);
  QTest::mouseClick(window->ToolButton(CommandId::RenameFiles), Qt::LeftButton);
  WaitForWork(*window);

  ASSERT_EQ(prompter.Shown().size(), 1u);
  EXPECT_EQ(prompter.Shown()[0].title, "Confirm");
  // a.JPG sorts before b.jpg and so gets 01, and the Lowercase option turns its extension into
  // jpg.
  EXPECT_THAT(FilesOnDisk(), ElementsAre("trip01.jpg", "trip02.jpg"));
  EXPECT_EQ(Read(root + "/trip01.jpg"), "ay");
  EXPECT_EQ(Read(root + "/trip02.jpg"), "bee");
  window->fileList()->SelectAll();
  EXPECT_EQ(window->fileList()->SelectedText().toStdString(),
            root + "/trip01.jpg\n" + root + "/trip02.jpg");
  // A batch that used the numbers 1 and 2 leaves the start number where it was.
  EXPECT_EQ(Form().startNumber, 1);
}

TEST_F(MainFormWindow, VanishedFileBoxesComeThroughThePrompter) {
  Choose({root + "/gone.jpg"});
  // Turns the confirmation off, so that the error about the missing file is the one box to appear.
  Form().ConfirmBeforeRenameClick();
  prompter.Push(Button::OK);
  window->MenuItem(CommandId::RenameFiles)->trigger();
  WaitForWork(*window);
  ASSERT_EQ(prompter.Shown().size(), 1u);
  EXPECT_EQ(prompter.Shown()[0].title, "Error");
  EXPECT_TRUE(Form().fileList.Empty());
  // With the entry gone from the list, the view must have no range left to scroll.
  EXPECT_EQ(window->fileList()->verticalScrollBar()->maximum(), 0);
}

// --- Real dialogs on screen ------------------------------------------------------

TEST_F(MainFormWindow, ConfirmationBoxOnScreenAnsweredByAKey) {
  struct Row {
    const char* name;
    Qt::Key key;
    bool renamed;
  } rows[] = {
      {"escape cancels", Qt::Key_Escape, false},
      {"enter takes the default", Qt::Key_Return, true},
      {"Y is the mnemonic of &Yes", Qt::Key_Y, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new folder for each row, since some rows rename the file.
    Start();
    // Without a prompter the window puts up its real message box.
    standIns.prompter = nullptr;
    window->SetModalStandIns(standIns);
    MakeFile("a.jpg");
    Choose({root + "/a.jpg"});

    // The box is gone by the time the click returns, so its properties are copied out here while
    // it is open and checked afterwards.
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttonsLeftToRight;
    QString defaultButton, escapeButton;
    QPoint offCentre;
    WhenDialogOpens<QMessageBox>([&](QMessageBox* box) {
      title = box->windowTitle();
      text = box->text();
      icon = box->icon();
      QList<QAbstractButton*> buttons = box->buttons();
      // buttons() promises no screen order, so the buttons are sorted by their left edge.
      std::sort(buttons.begin(), buttons.end(),
                [](QAbstractButton* a, QAbstractButton* b) { return a->x() < b->x(); });
      for (QAbstractButton* button : buttons) buttonsLeftToRight << button->text();
      defaultButton = box->defaultButton()->text();
      escapeButton = box->escapeButton()->text();
      // Distance between the two centres; up to 2 pixels in all are allowed below, as odd and even
      // sizes cannot share an exact centre.
      offCentre = box->frameGeometry().center() - box->screen()->availableGeometry().center();
      // Comes last because the key closes the box.
      QTest::keyClick(box, row.key);
    });
    window->ToolButton(CommandId::RenameFiles)->click();
    WaitForWork(*window);

    EXPECT_EQ(title, "Confirm");
    EXPECT_EQ(text, "Rename selected files ?");
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(buttonsLeftToRight, QStringList({"&Yes", "Cancel"}));
    EXPECT_EQ(defaultButton, "&Yes");
    EXPECT_EQ(escapeButton, "Cancel");
    EXPECT_LE(offCentre.manhattanLength(), 2);
    // No common name was typed, so the new name is the number alone, "01", with the extension.
    EXPECT_EQ(FilesOnDisk(),
              row.renamed ? std::vector<std::string>{"01.jpg"} : std::vector<std::string>{"a.jpg"});
  }
}

TEST_F(MainFormWindow, InputBoxOnScreen) {
  struct Row {
    const char* name;
    std::function<void(QLineEdit*)> answer;
    std::int32_t startNumber;
  } rows[] = {
      {"typing replaces the selected text",
       [](QLineEdit* edit) {
         // The box opens with "1" selected, so typing has to replace it: 42, where adding to it
         // would give 142 or 421.
         QTest::keyClicks(edit, "42");
         QTest::keyClick(edit, Qt::Key_Return);
       },
       42},
      {"escape cancels",
       [](QLineEdit* edit) {
         // Typed but not confirmed, so the start number must stay 1.
         QTest::keyClicks(edit, "42");
         QTest::keyClick(edit, Qt::Key_Escape);
       },
       1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Start();
    QString title, prompt, selected;
    int maxLength = 0;
    bool okIsDefault = false;
    WhenDialogOpens<QtInputBox>([&](QtInputBox* box) {
      title = box->windowTitle();
      prompt = box->findChild<QLabel*>()->text();
      selected = box->Edit()->selectedText();
      maxLength = box->Edit()->maxLength();
      for (auto* button : box->findChildren<QPushButton*>())
        if (button->text() == "OK") okIsDefault = button->isDefault();
      // The answer closes the box, so everything has been read from it before.
      row.answer(box->Edit());
    });
    window->MenuItem(CommandId::StartNumber)->trigger();
    EXPECT_EQ(title, "Number from");
    EXPECT_EQ(prompt, "Starting number");
    EXPECT_EQ(selected, "1");
    EXPECT_EQ(maxLength, 255);
    EXPECT_TRUE(okIsDefault);
    EXPECT_EQ(Form().startNumber, row.startNumber);
  }
}

TEST_F(MainFormWindow, OpenDialogStartsInTheWorkingDirectoryAndLeavesItWhereFilesCameFrom) {
  std::filesystem::create_directory(root + "/sub");
  MakeFile("sub/b.jpg");
  MakeFile("sub/a.jpg");
  // The working directory belongs to the whole process, so it is put back for the tests that
  // follow.
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(root)));

  QString startedIn;
  QStringList filters;
  WhenDialogOpens<QFileDialog>([&](QFileDialog* dialog) {
    // Read before setDirectory below moves the dialog elsewhere.
    startedIn = dialog->directory().absolutePath();
    filters = dialog->nameFilters();
    dialog->setDirectory(QString::fromStdString(root + "/sub"));
    // Several names in one field are written in quotes, as a user would type them.
    dialog->selectFile("\"b.jpg\" \"a.jpg\"");
    // accept() is protected in QFileDialog, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(dialog, "accept");
  });
  OpenArgs args;
  args.filter = "*.*";
  const OpenResult result = qt::ChooseFiles(window.get(), args);
  // Taken after the dialog has closed and before the old directory is restored; otherwise the move
  // into "sub" would be lost.
  const QString after = QDir::currentPath();
  QDir::setCurrent(before);

  EXPECT_EQ(startedIn.toStdString(), root);
  // The filter "*.*" has to turn into "*", because with the dot it would hide names that have no
  // extension.
  EXPECT_EQ(filters, QStringList{"All files (*)"});
  EXPECT_EQ(result.status, OpenResult::Status::Chosen);
  // The paths keep the order in which the names were typed, b before a.
  EXPECT_THAT(result.paths, ElementsAre(root + "/sub/b.jpg", root + "/sub/a.jpg"));
  EXPECT_EQ(after.toStdString(), root + "/sub");
}

}  // namespace
}  // namespace tavorin::testing
