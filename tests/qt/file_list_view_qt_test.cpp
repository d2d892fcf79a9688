#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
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
  for (int i = 0; i < count; ++i) lines.push_back("/p/line" + std::to_string(i));
  return lines;
}

// A base, so the application exists before any member widget is made.
struct WithApplication {
  WithApplication() { TestApplication(); }
};

class FileListViewTest : public ::testing::Test, public WithApplication {
 protected:
  void SetUp() override {
    view.resize(200, 120);
    list.SetObserver([this](const FileListChange& change) { view.ListChanged(change); });
    view.SetList(&list);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  }

  int Bottom() const { return view.verticalScrollBar()->maximum(); }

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

  list.Assign(Lines(3));
  view.Flush();
  EXPECT_EQ(Bottom(), 0);
  EXPECT_EQ(view.FirstVisibleLine(), 0) << "a new list shows from its top";
  EXPECT_FALSE(view.HasPendingChanges());
}

TEST_F(FileListViewTest, WiderLinesWidenTheHorizontalRange) {
  list.Assign({"/p/a"});
  view.Flush();
  EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);
  list.Replace(0, "/p/" + std::string(200, 'w'));
  view.Flush();
  EXPECT_GT(view.horizontalScrollBar()->maximum(), 0);

  // Names that are not ASCII, or not even UTF-8, are measured as shown.
  const int before = view.ContentWidth();
  list.Insert(0, "/p/" + std::string(300, '\xE9'));
  view.Flush();
  EXPECT_GT(view.ContentWidth(), before);
}

TEST_F(FileListViewTest, SelectedTextCopiesAsLines) {
  list.Assign({"/p/a.jpg", "/p/caf\xC3\xA9.jpg", "/p/z"});
  view.Flush();
  view.SelectAll();
  EXPECT_EQ(view.SelectedText(), QString::fromUtf8("/p/a.jpg\n/p/caf\xC3\xA9.jpg\n/p/z"));

  // A drag from the start of line 2 to past the end of line 3.
  const int line = view.LineHeight();
  QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(0, line + line / 2));
  QTest::mouseMove(view.viewport(), QPoint(190, 2 * line + line / 2));
  QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(190, 2 * line + line / 2));
  EXPECT_EQ(view.SelectedText(), QString::fromUtf8("/p/caf\xC3\xA9.jpg\n/p/z"));

  QApplication::clipboard()->clear();
  QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), view.SelectedText());

  list.Assign({"/p/new"});
  EXPECT_TRUE(view.SelectedText().isEmpty()) << "a new list drops the selection";
}

}  // namespace
}  // namespace tavorin::testing
