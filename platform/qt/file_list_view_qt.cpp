#include "platform/qt/file_list_view_qt.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

#include "platform/qt/text_qt.h"

namespace tavorin {

namespace {

// Room between the frame and the text, as an edit control leaves it.
constexpr int kMargin = 2;

}  // namespace

QtFileListView::QtFileListView(QWidget* parent) : QAbstractScrollArea(parent) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  flushTimer_.setSingleShot(true);
  connect(&flushTimer_, &QTimer::timeout, this, &QtFileListView::Flush);
  MeasureFont();
  UpdateScrollRanges();
}

void QtFileListView::SetList(const FileList* list) {
  list_ = list;
  ListChanged({FileListChange::Kind::Reset, 0});
}

void QtFileListView::MeasureFont() {
  textFont_ = font();
  textFont_.setKerning(false);
  const QFontMetrics metrics(textFont_);
  lineHeight_ = std::max(1, metrics.height());
  ascent_ = metrics.ascent();
  const int blank = metrics.horizontalAdvance(QLatin1Char(' '));
  for (int c = 0; c < 128; ++c)
    asciiAdvance_[static_cast<std::size_t>(c)] =
        c < 32 || c == 127 ? blank : metrics.horizontalAdvance(QLatin1Char(static_cast<char>(c)));
}

int QtFileListView::LineWidth(const std::string& line) const {
  int width = 0;
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 128)
      return QFontMetrics(textFont_).horizontalAdvance(qt::ToQString(line));
    width += asciiAdvance_[byte];
  }
  return width;
}

void QtFileListView::MeasureAll() {
  contentWidth_ = 0;
  if (!list_) return;
  for (const std::string& line : list_->Entries())
    contentWidth_ = std::max(contentWidth_, LineWidth(line));
}

void QtFileListView::ListChanged(const FileListChange& change) {
  using Kind = FileListChange::Kind;
  switch (change.kind) {
    case Kind::Reset:
      anchor_.reset();
      cursor_ = {};
      follow_.reset();
      scrollToTop_ = true;
      MeasureAll();
      break;
    case Kind::Replaced:
    case Kind::Inserted:
      // Lines only ever widen the range between two resets, as a text box's
      // scroll range does; shrinking it would mean measuring every line.
      contentWidth_ = std::max(contentWidth_, LineWidth(list_->At(change.index)));
      follow_ = change.index;
      break;
    case Kind::Deleted:
    case Kind::Moved:  // the same lines in another order: no width changes
      follow_ = change.index;
      break;
  }
  pending_ = true;
  if (!sinceFlush_.isValid() || sinceFlush_.elapsed() >= kRepaintInterval)
    Flush();
  else
    ScheduleFlush();
}

void QtFileListView::ScheduleFlush() {
  // Fires once the event loop runs again: after the handler, or as soon as
  // a message box opens in the middle of a batch.
  if (!flushTimer_.isActive())
    flushTimer_.start(std::max<qint64>(0, kRepaintInterval - sinceFlush_.elapsed()));
}

void QtFileListView::Flush() {
  flushTimer_.stop();
  pending_ = false;
  UpdateScrollRanges();
  if (scrollToTop_) {
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    scrollToTop_ = false;
  }
  if (follow_ && Count() > 0) {
    const int line = static_cast<int>(std::min(*follow_, Count() - 1));
    const int first = FirstVisibleLine();
    const int visible = VisibleLineCount();
    if (line < first)
      verticalScrollBar()->setValue(line);
    else if (line >= first + visible)
      verticalScrollBar()->setValue(line - visible + 1);
  }
  follow_.reset();
  // A batch keeps the event loop waiting, so only a paint made now shows
  // its progress.
  viewport()->repaint();
  sinceFlush_.restart();
}

int QtFileListView::FirstVisibleLine() const { return verticalScrollBar()->value(); }

int QtFileListView::VisibleLineCount() const {
  return std::max(1, viewport()->height() / lineHeight_);
}

void QtFileListView::UpdateScrollRanges() {
  const int count = static_cast<int>(std::min<std::size_t>(Count(), INT32_MAX));
  const int visible = VisibleLineCount();
  QScrollBar* vertical = verticalScrollBar();
  vertical->setRange(0, std::max(0, count - visible));
  vertical->setPageStep(visible);
  vertical->setSingleStep(1);
  vertical->setEnabled(vertical->maximum() > 0);

  QScrollBar* horizontal = horizontalScrollBar();
  const int width = viewport()->width();
  horizontal->setRange(0, std::max(0, contentWidth_ + 2 * kMargin - width));
  horizontal->setPageStep(std::max(1, width));
  horizontal->setSingleStep(std::max(1, asciiAdvance_['x']));
  horizontal->setEnabled(horizontal->maximum() > 0);
}

QString QtFileListView::Line(std::size_t index) const {
  return qt::ToQString(list_->At(index));
}

void QtFileListView::paintEvent(QPaintEvent*) {
  ++paintCount_;
  QPainter painter(viewport());
  painter.setFont(textFont_);
  const std::size_t count = Count();
  if (count == 0) return;

  const QPalette& colors = palette();
  const QFontMetrics metrics(textFont_);
  const int x0 = kMargin - horizontalScrollBar()->value();
  const std::size_t first = static_cast<std::size_t>(FirstVisibleLine());
  const std::size_t last =
      std::min(count, first + static_cast<std::size_t>(viewport()->height() / lineHeight_ + 2));

  std::optional<std::pair<Position, Position>> selection;
  if (anchor_ && !(*anchor_ == cursor_))
    selection = std::minmax(*anchor_, cursor_);

  for (std::size_t i = first; i < last; ++i) {
    const int y = static_cast<int>(i - first) * lineHeight_;
    const QString text = Line(i);
    painter.setPen(colors.color(QPalette::Text));
    painter.drawText(x0, y + ascent_, text);
    if (!selection || i < selection->first.line || i > selection->second.line) continue;

    const int from = i == selection->first.line ? std::min<int>(selection->first.column, text.size()) : 0;
    const int to = i == selection->second.line ? std::min<int>(selection->second.column, text.size())
                                               : static_cast<int>(text.size());
    const int left = x0 + metrics.horizontalAdvance(text.left(from));
    const QString part = text.mid(from, to - from);
    // A selection that runs on past the line's end covers its line break.
    const int breakWidth = i < selection->second.line ? asciiAdvance_[' '] : 0;
    painter.fillRect(left, y, metrics.horizontalAdvance(part) + breakWidth, lineHeight_,
                     colors.color(QPalette::Highlight));
    painter.setPen(colors.color(QPalette::HighlightedText));
    painter.drawText(left, y + ascent_, part);
  }
}

void QtFileListView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollRanges();
}

void QtFileListView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    MeasureFont();
    MeasureAll();
    UpdateScrollRanges();
    viewport()->update();
  }
}

QtFileListView::Position QtFileListView::PositionAt(const QPoint& point) const {
  const std::size_t count = Count();
  if (count == 0) return {};
  const int row = FirstVisibleLine() + std::max(0, point.y()) / lineHeight_;
  Position position;
  position.line = std::min(static_cast<std::size_t>(std::max(0, row)), count - 1);
  const QString text = Line(position.line);
  const QFontMetrics metrics(textFont_);
  int x = kMargin - horizontalScrollBar()->value();
  for (position.column = 0; position.column < text.size(); ++position.column) {
    const int advance = metrics.horizontalAdvance(text.at(position.column));
    if (point.x() < x + advance / 2) break;
    x += advance;
  }
  return position;
}

void QtFileListView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  const Position at = PositionAt(event->position().toPoint());
  if (!(event->modifiers() & Qt::ShiftModifier) || !anchor_) anchor_ = at;
  cursor_ = at;
  viewport()->update();
}

void QtFileListView::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton) || !anchor_) return;
  const QPoint point = event->position().toPoint();
  // Dragging past an edge scrolls, so a selection can grow beyond the view.
  if (point.y() < 0)
    verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
  else if (point.y() > viewport()->height())
    verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  cursor_ = PositionAt(point);
  viewport()->update();
}

void QtFileListView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton)
    event->accept();
  else
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void QtFileListView::keyPressEvent(QKeyEvent* event) {
  if (event == QKeySequence::Copy) {
    Copy();
    return;
  }
  if (event == QKeySequence::SelectAll) {
    SelectAll();
    return;
  }
  QScrollBar* vertical = verticalScrollBar();
  QScrollBar* horizontal = horizontalScrollBar();
  const bool control = event->modifiers() & Qt::ControlModifier;
  switch (event->key()) {
    case Qt::Key_Up: vertical->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case Qt::Key_Down: vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case Qt::Key_PageUp: vertical->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case Qt::Key_PageDown: vertical->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    case Qt::Key_Left: horizontal->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case Qt::Key_Right: horizontal->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case Qt::Key_Home:
      (control ? vertical : horizontal)->triggerAction(QAbstractSlider::SliderToMinimum);
      break;
    case Qt::Key_End:
      (control ? vertical : horizontal)->triggerAction(QAbstractSlider::SliderToMaximum);
      break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
  }
}

void QtFileListView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* copy = menu.addAction(tr("&Copy"), this, &QtFileListView::Copy);
  copy->setEnabled(!SelectedText().isEmpty());
  QAction* all = menu.addAction(tr("Select &All"), this, &QtFileListView::SelectAll);
  all->setEnabled(Count() > 0);
  menu.exec(event->globalPos());
}

QString QtFileListView::SelectedText() const {
  if (!anchor_ || *anchor_ == cursor_ || Count() == 0) return {};
  const auto [from, to] = std::minmax(*anchor_, cursor_);
  QStringList parts;
  const std::size_t last = std::min(to.line, Count() - 1);
  for (std::size_t i = from.line; i <= last; ++i) {
    const QString text = Line(i);
    const int begin = i == from.line ? std::min<int>(from.column, text.size()) : 0;
    const int end = i == to.line ? std::min<int>(to.column, text.size()) : static_cast<int>(text.size());
    parts << text.mid(begin, end - begin);
  }
  return parts.join(QLatin1Char('\n'));
}

void QtFileListView::SelectAll() {
  if (Count() == 0) return;
  anchor_ = Position{};
  cursor_ = Position{Count() - 1, static_cast<int>(Line(Count() - 1).size())};
  viewport()->update();
}

void QtFileListView::Copy() const {
  const QString text = SelectedText();
  if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

}  // namespace tavorin
