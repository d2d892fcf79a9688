#pragma once

#include <QAbstractListModel>
#include <QElapsedTimer>
#include <QFont>
#include <QListView>
#include <QTimer>

#include <array>
#include <cstddef>
#include <optional>

#include "core/file_list.h"
#include "ui/form_layout.h"

namespace tavorin {

// The FileList as rows of a model. The list stays the truth: every row is
// read from it when asked, nothing is copied. The list tells of a change
// after making it, so the model keeps the row count the views last heard
// of and reports structure changes at once; rewritten lines are reported
// together when the owner says so, which is all a batch of thousands of
// renames a second can afford.
class FileListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  using QAbstractListModel::QAbstractListModel;

  void SetList(const FileList* list);
  void ListChanged(const FileListChange& change);
  // Reports the lines rewritten since the last call that lie between the
  // two rows given.
  void ReportRewrites(int firstShown, int lastShown);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  const FileList* list_ = nullptr;
  int rows_ = 0;
  int rewrittenFirst_ = -1;
  int rewrittenLast_ = -1;
};

// The read-only list that shows the file list: the platform's list view,
// so screen readers, themes and the keyboard work as in any other list. One
// line per entry, never wrapped, never cut short; every line has one
// height and one width, the widest path's, so 100,000 entries are laid out
// without measuring each through the style. A batch changes the list
// thousands of times a second, so changes are shown at most every
// kRepaintInterval ms while a handler runs; Flush() shows the rest.
class QtFileListView : public QListView {
  Q_OBJECT

 public:
  static constexpr int kRepaintInterval = kListCatchUpMs;

  explicit QtFileListView(QWidget* parent = nullptr);

  void SetList(const FileList* list);
  // Called for every change of the list.
  void ListChanged(const FileListChange& change);
  // Brings rows, scroll ranges and the picture up to date at once.
  void Flush();

  int FirstVisibleLine() const;
  int VisibleLineCount() const;
  int LineHeight() const { return lineHeight_; }
  // Widest line in pixels, as far as the scroll range knows.
  int ContentWidth() const { return contentWidth_; }
  // The size every line is laid out with.
  QSize LineSize() const;
  bool HasPendingChanges() const { return pending_; }
  // How often the lines were actually painted; the benchmark reads it.
  long PaintCount() const { return paintCount_; }

  // The selected lines in list order, one per line.
  QString SelectedText() const;
  void SelectAll();
  void Copy() const;

 protected:
  void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                   const QList<int>& roles) override;
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void MeasureFont();
  int LineWidth(const std::string& line) const;
  void MeasureAll();
  void ScheduleFlush();
  std::size_t Count() const { return list_ ? list_->Count() : 0; }

  const FileList* list_ = nullptr;
  FileListModel* model_;
  // The widget's font without kerning, so a line is as wide as the sum of
  // its characters and the widths of 100,000 lines cost no text layout.
  QFont textFont_;
  int lineHeight_ = 13;
  std::array<int, 128> asciiAdvance_{};
  int contentWidth_ = 0;
  bool widthChanged_ = false;

  bool pending_ = false;
  bool scrollToTop_ = false;
  std::optional<std::size_t> follow_;  // last line a change touched
  QElapsedTimer sinceFlush_;
  QTimer flushTimer_;
  long paintCount_ = 0;
};

}  // namespace tavorin
