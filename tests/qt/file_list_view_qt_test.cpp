/*
 * Drives QtFileListView in a real Qt window and checks that it follows a FileList. The fixture
 * joins the two: each change to the list goes through its observer to ListChanged, and Flush
 * brings the view up to date before a test reads rows, scroll ranges or widths. The tests then
 * look at the view from outside, through its model, scroll bars, simulated keys and mouse, the
 * clipboard, grabbed pictures and the accessibility interface. Tests that depend on keyboard focus
 * first activate the window and wait for it.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <string>
#include <vector>

#include "core/file_list.h"
#include "platform/qt/file_list_view_qt.h"
#include "tests/qt/qt_test_app.h"

namespace tavorin::testing {
namespace {

std::vector<std::string> Lines(int count) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) lines.push_back("/p/line" + std::to_string(i));
  return lines;
}

// A base, so the application exists before any member widget is made.
struct WithApplication {
  WithApplication() { TestApplication(); }
};

// WithApplication has to stay a base: bases are built before members, and Qt aborts when a widget
// is made before the application.
class FileListViewTest : public ::testing::Test, public WithApplication {
 protected:
  // The size is fixed and the window exposed before any test runs, since the number of visible
  // lines and the click positions come from the laid-out view.
  void SetUp() override {
    view.resize(200, 120);
    list.SetObserver([this](const FileListChange& change) { view.ListChanged(change); });
    view.SetList(&list);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  }

  // Scrolling counts in lines, so this is also the number of the first visible line when the view
  // is scrolled to its end.
  int Bottom() const { return view.verticalScrollBar()->maximum(); }

  // Where line `row` shows, in the viewport.
  QPoint LineCentre(int row) const { return view.visualRect(view.model()->index(row, 0)).center(); }

  // Declared before the view, so it is destroyed after it and the view's pointer to the list stays
  // good for the view's whole life.
  FileList list;
  QtFileListView view;
};

TEST_F(FileListViewTest, ScrollRangeFollowsTheListAndChangedLinesComeIntoView) {
  list.Assign(Lines(1000));
  view.Flush();
  const int visible = view.VisibleLineCount();
  EXPECT_EQ(Bottom(), 1000 - visible);
  EXPECT_EQ(view.FirstVisibleLine(), 0);

  list.Replace(999, "/p/renamed");
  view.Flush();
  EXPECT_EQ(view.FirstVisibleLine(), Bottom()) << "the last change is in view";

  for (int i = 0; i < 10; ++i) list.Delete(0);
  view.Flush();
  EXPECT_EQ(Bottom(), 990 - visible);
  EXPECT_EQ(view.model()->rowCount(), 990);

  list.Insert(5, "/p/inserted");
  view.Flush();
  EXPECT_EQ(view.model()->rowCount(), 991);
  EXPECT_EQ(view.model()->index(5, 0).data().toString(), "/p/inserted");
  EXPECT_EQ(view.model()->index(6, 0).data().toString(), "/p/line15");

  list.Assign(Lines(3));
  view.Flush();
  EXPECT_EQ(Bottom(), 0);
  EXPECT_EQ(view.FirstVisibleLine(), 0) << "a new list shows from its top";
  EXPECT_FALSE(view.HasPendingChanges());
}

TEST_F(FileListViewTest, AMovedLineTakesItsSelectionAlong) {
  list.Assign({"/p/a", "/p/b", "/p/c", "/p/d"});
  view.Flush();
  view.setCurrentIndex(view.model()->index(1, 0));  // "/p/b", selected
  // The second number is the row where the line ends up, counted after it is taken out: a b c d
  // without b is a c d, and b at 3 comes last.
  list.Move(1, 3);
  view.Flush();
  QStringList rows;
  for (int i = 0; i < view.model()->rowCount(); ++i)
    rows << view.model()->index(i, 0).data().toString();
  EXPECT_EQ(rows, QStringList({"/p/a", "/p/c", "/p/d", "/p/b"}));
  EXPECT_EQ(view.SelectedText(), "/p/b");
  list.Move(3, 0);
  view.Flush();
  EXPECT_EQ(view.model()->index(0, 0).data().toString(), "/p/b");
  EXPECT_EQ(view.SelectedText(), "/p/b");
}

TEST_F(FileListViewTest, LongLinesScrollSidewaysAndAreNeverCutShort) {
  list.Assign({"/p/a"});
  view.Flush();
  EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);
  EXPECT_FALSE(view.horizontalScrollBar()->isVisible()) << "nothing to scroll, no scroll bar";
  EXPECT_FALSE(view.verticalScrollBar()->isVisible());
  const std::string longName = "/p/" + std::string(200, 'w');
  list.Replace(0, longName);
  view.Flush();
  EXPECT_GT(view.horizontalScrollBar()->maximum(), 0);
  EXPECT_TRUE(view.horizontalScrollBar()->isVisible());
  const QRect line = view.visualRect(view.model()->index(0, 0));
  EXPECT_GE(line.width(), view.fontMetrics().horizontalAdvance(QString::fromStdString(longName)));
  EXPECT_EQ(line.height(), view.LineHeight()) << "one line per entry, never wrapped";

  // Names that are not ASCII, or not even UTF-8, are measured as shown.
  const int before = view.ContentWidth();
  // The byte E9 followed by another E9 is not valid UTF-8, so the width has to come from the text
  // as converted for display.
  list.Insert(0, "/p/" + std::string(300, '\xE9'));
  view.Flush();
  EXPECT_GT(view.ContentWidth(), before);
}

TEST_F(FileListViewTest, LinesAreSelectedAndCopiedByKeyboardAndMouse) {
  list.Assign({"/p/a.jpg", "/p/caf\xC3\xA9.jpg", "/p/z"});
  view.Flush();
  view.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  view.setFocus();

  // Emptied first, so that text left from before cannot pass for a copy.
  QApplication::clipboard()->clear();
  QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(),
            QString::fromUtf8("/p/a.jpg\n/p/caf\xC3\xA9.jpg\n/p/z"));

  // A click on line 2 and a shift-click on line 3, copied in list order
  // whichever way the selection grew.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, LineCentre(2));
  // Rows count from 0 here: the selection starts at row 2 and grows up to row 1, yet row 1 must
  // come first in the copied text.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, LineCentre(1));
  QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("/p/caf\xC3\xA9.jpg\n/p/z"));

  // Read-only: neither a double click nor typing edits a line.
  QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, LineCentre(0));
  // F2 is the usual edit key of Qt's item views, so together with the double click and the typing
  // it covers the common ways into an editor.
  QTest::keyClick(&view, Qt::Key_F2);
  QTest::keyClicks(&view, "x");
  EXPECT_EQ(view.findChild<QLineEdit*>(), nullptr) << "no editor opened";
  EXPECT_EQ(list.At(0), "/p/a.jpg");

  list.Assign({"/p/new"});
  // No Flush stands between this and Assign, so the selection has to read as empty at once.
  EXPECT_TRUE(view.SelectedText().isEmpty()) << "a new list drops the selection";
}

// What the user sees of the focus: the picture with the focus on the list
// differs from the one without, with lines and without.
TEST_F(FileListViewTest, TheFocusShowsOnTheList) {
  QWidget other;
  other.show();
  // With 0 lines there is no row to carry a focus mark, so the empty list must show its focus in
  // some other way.
  for (const int lines : {3, 0}) {
    SCOPED_TRACE(lines);
    list.Assign(Lines(lines));
    view.Flush();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    view.setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(view.hasFocus());
    // Only the viewport is grabbed, so a change in the frame around it would not count.
    const QImage focused = view.viewport()->grab().toImage();
    view.clearFocus();
    ASSERT_FALSE(view.hasFocus());
    const QImage unfocused = view.viewport()->grab().toImage();
    EXPECT_NE(focused, unfocused);
    EXPECT_TRUE(view.SelectedText().isEmpty()) << "focus alone selects nothing";
  }
}

// What a screen reader reads: a list whose items are the paths, and which
// of them has the focus.
TEST_F(FileListViewTest, ScreenReadersSeeTheLines) {
  list.Assign({"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"});
  view.Flush();
  view.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  view.setFocus();
  // The current row decides which child reports the focus, and that child counts as focused only
  // while the view itself has it.
  view.setCurrentIndex(view.model()->index(1, 0));

  // Qt owns this interface and keeps it in its cache, so the test must not delete it.
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&view);
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->role(), QAccessible::List);
  ASSERT_EQ(accessible->childCount(), 3);
  QStringList names;
  for (int i = 0; i < accessible->childCount(); ++i)
    names << accessible->child(i)->text(QAccessible::Name);
  EXPECT_EQ(names, QStringList({"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"}));
  QAccessibleInterface* focused = accessible->focusChild();
  ASSERT_NE(focused, nullptr);
  EXPECT_EQ(focused->text(QAccessible::Name), "/p/b.jpg");
  EXPECT_TRUE(focused->state().focused);
  EXPECT_FALSE(accessible->child(0)->state().editable);
}

}  // namespace
}  // namespace tavorin::testing
