#pragma once

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QFont>
#include <QTimer>

#include <array>
#include <cstddef>
#include <optional>

#include "core/file_list.h"

namespace tavorin {

// The read-only text box that shows the file list. It draws straight from
// the FileList, which stays the truth, and only the visible lines: a list of
// 100,000 paths costs what twenty lines cost. A batch changes the list
// thousands of times a second, so changes are shown at most every
// kRepaintInterval ms while a handler runs; Flush() shows the rest.
class QtFileListView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  static constexpr int kRepaintInterval = 50;

  explicit QtFileListView(QWidget* parent = nullptr);

  void SetList(const FileList* list);
  // Called for every change of the list.
  void ListChanged(const FileListChange& change);
  // Brings scroll ranges and the picture up to date at once.
  void Flush();

  int FirstVisibleLine() const;
  int VisibleLineCount() const;
  int LineHeight() const { return lineHeight_; }
  // Widest line in pixels, as far as the scroll range knows.
  int ContentWidth() const { return contentWidth_; }
  bool HasPendingChanges() const { return pending_; }
  // How often the lines were actually painted; the benchmark reads it.
  long PaintCount() const { return paintCount_; }

  QString SelectedText() const;
  void SelectAll();
  void Copy() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  struct Position {
    std::size_t line = 0;
    int column = 0;  // in QChars of the shown line
    bool operator<(const Position& other) const {
      return line != other.line ? line < other.line : column < other.column;
    }
    bool operator==(const Position& other) const = default;
  };

  void MeasureFont();
  int LineWidth(const std::string& line) const;
  void MeasureAll();
  void UpdateScrollRanges();
  void ScheduleFlush();
  Position PositionAt(const QPoint& viewportPoint) const;
  QString Line(std::size_t index) const;
  std::size_t Count() const { return list_ ? list_->Count() : 0; }

  const FileList* list_ = nullptr;
  // The widget's font without kerning, so a line is as wide as the sum of
  // its characters and the widths of 100,000 lines cost no text layout.
  QFont textFont_;
  int lineHeight_ = 13;
  int ascent_ = 10;
  std::array<int, 128> asciiAdvance_{};
  int contentWidth_ = 0;

  bool pending_ = false;
  bool scrollToTop_ = false;
  std::optional<std::size_t> follow_;  // last line a change touched
  QElapsedTimer sinceFlush_;
  QTimer flushTimer_;
  long paintCount_ = 0;

  std::optional<Position> anchor_;
  Position cursor_;
};

}  // namespace tavorin
