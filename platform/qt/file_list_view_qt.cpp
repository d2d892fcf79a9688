#include "platform/qt/file_list_view_qt.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionFocusRect>
#include <QStyledItemDelegate>

#include <algorithm>
#include <climits>
#include <vector>

#include "platform/qt/text_qt.h"

namespace tavorin {

namespace {

// Every line is as big as the view says, so the view lays out 100,000 of
// them from one size; and the line with the keyboard focus always shows
// it, also when the focus came by mouse, where some styles would hide it.
class LineDelegate : public QStyledItemDelegate {
 public:
  explicit LineDelegate(QtFileListView* view) : QStyledItemDelegate(view), view_(view) {}

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return view_->LineSize();
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem shown(option);
    if (shown.state & QStyle::State_HasFocus) shown.state |= QStyle::State_KeyboardFocusChange;
    QStyledItemDelegate::paint(painter, shown, index);
  }

 private:
  QtFileListView* view_;
};

int Clamped(std::size_t count) { return static_cast<int>(std::min<std::size_t>(count, INT_MAX)); }

}  // namespace

void FileListModel::SetList(const FileList* list) {
  beginResetModel();
  list_ = list;
  rows_ = list_ ? Clamped(list_->Count()) : 0;
  rewrittenFirst_ = rewrittenLast_ = -1;
  endResetModel();
}

void FileListModel::ListChanged(const FileListChange& change) {
  using Kind = FileListChange::Kind;
  const int row = Clamped(change.index);
  switch (change.kind) {
    case Kind::Reset: SetList(list_); break;
    case Kind::Replaced:
      if (rewrittenFirst_ < 0) {
        rewrittenFirst_ = rewrittenLast_ = row;
      } else {
        rewrittenFirst_ = std::min(rewrittenFirst_, row);
        rewrittenLast_ = std::max(rewrittenLast_, row);
      }
      break;
    case Kind::Inserted:
      // Rewrites noted so far are told first, at the rows they were made at.
      ReportRewrites(0, rows_ - 1);
      beginInsertRows({}, row, row);
      ++rows_;
      endInsertRows();
      break;
    case Kind::Deleted:
      ReportRewrites(0, rows_ - 1);
      beginRemoveRows({}, row, row);
      --rows_;
      endRemoveRows();
      break;
    case Kind::Moved: {
      // The entry keeps its selection and focus where it goes.
      const int from = Clamped(change.from);
      if (from == row) break;
      ReportRewrites(0, rows_ - 1);
      if (beginMoveRows({}, from, from, {}, row > from ? row + 1 : row)) endMoveRows();
      break;
    }
  }
}

void FileListModel::ReportRewrites(int firstShown, int lastShown) {
  if (rewrittenFirst_ < 0) return;
  const int first = std::max(rewrittenFirst_, firstShown);
  const int last = std::min({rewrittenLast_, lastShown, rows_ - 1});
  rewrittenFirst_ = rewrittenLast_ = -1;
  if (first <= last) emit dataChanged(index(first), index(last), {Qt::DisplayRole});
}

int FileListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !list_ || !index.isValid()) return {};
  const auto row = static_cast<std::size_t>(index.row());
  if (row >= list_->Count()) return {};
  return qt::ToQString(list_->At(row));
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const {
  // Read-only: lines can be selected and copied, never edited.
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QtFileListView::QtFileListView(QWidget* parent)
    : QListView(parent), model_(new FileListModel(this)) {
  setModel(model_);
  setItemDelegate(new LineDelegate(this));
  setUniformItemSizes(true);
  setWordWrap(false);
  setTextElideMode(Qt::ElideNone);
  setEditTriggers(NoEditTriggers);
  setSelectionMode(ExtendedSelection);
  setSelectionBehavior(SelectRows);
  setHorizontalScrollMode(ScrollPerPixel);
  setVerticalScrollMode(ScrollPerItem);
  // Scroll bars for a list that needs them; an empty one shows none.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFocusPolicy(Qt::StrongFocus);
  // Drops belong to the window, wherever they land.
  setAcceptDrops(false);
  viewport()->setAcceptDrops(false);
  setDragEnabled(false);
  flushTimer_.setSingleShot(true);
  connect(&flushTimer_, &QTimer::timeout, this, &QtFileListView::Flush);
  MeasureFont();
}

void QtFileListView::SetList(const FileList* list) {
  list_ = list;
  model_->SetList(list);
  ListChanged({FileListChange::Kind::Reset, 0});
}

void QtFileListView::MeasureFont() {
  textFont_ = font();
  textFont_.setKerning(false);
  const QFontMetrics metrics(textFont_);
  const int blank = metrics.horizontalAdvance(QLatin1Char(' '));
  for (int c = 0; c < 128; ++c)
    asciiAdvance_[static_cast<std::size_t>(c)] =
        c < 32 || c == 127 ? blank : metrics.horizontalAdvance(QLatin1Char(static_cast<char>(c)));
  // As tall as the style makes a line of text in a list.
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.features |= QStyleOptionViewItem::HasDisplay;
  option.text = QStringLiteral("Xg");
  lineHeight_ =
      std::max(metrics.height(),
               style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, {}, this).height());
  horizontalScrollBar()->setSingleStep(std::max(1, asciiAdvance_['x']));
}

QSize QtFileListView::LineSize() const {
  // The text's own margins inside the line, as the style draws them.
  const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
  return {contentWidth_ + 2 * margin + 2, lineHeight_};
}

int QtFileListView::LineWidth(const std::string& line) const {
  int width = 0;
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 128) return QFontMetrics(font()).horizontalAdvance(qt::ToQString(line));
    width += asciiAdvance_[byte];
  }
  return width;
}

void QtFileListView::MeasureAll() {
  contentWidth_ = 0;
  if (list_)
    for (const std::string& line : list_->Entries())
      contentWidth_ = std::max(contentWidth_, LineWidth(line));
  widthChanged_ = true;
}

void QtFileListView::ListChanged(const FileListChange& change) {
  using Kind = FileListChange::Kind;
  switch (change.kind) {
    case Kind::Reset:
      follow_.reset();
      scrollToTop_ = true;
      MeasureAll();
      break;
    case Kind::Replaced:
    case Kind::Inserted:
      // Lines only ever widen the range between two resets, as a text box's
      // scroll range does; shrinking it would mean measuring every line.
      if (list_ && change.index < list_->Count()) {
        const int width = LineWidth(list_->At(change.index));
        if (width > contentWidth_) {
          contentWidth_ = width;
          widthChanged_ = true;
        }
      }
      follow_ = change.index;
      break;
    case Kind::Deleted:
    case Kind::Moved:  // the same lines in another order: no width changes
      follow_ = change.index;
      break;
  }
  model_->ListChanged(change);
  pending_ = true;
  if (!sinceFlush_.isValid() || sinceFlush_.elapsed() >= kRepaintInterval)
    Flush();
  else
    ScheduleFlush();
}

void QtFileListView::ScheduleFlush() {
  // Fires once the event loop runs again: after the handler, or as soon as
  // a message box opens in the middle of a batch.
  if (!flushTimer_.isActive()) {
    // Between 0 and kRepaintInterval, so it fits the timer's int.
    const qint64 wait = std::max<qint64>(0, kRepaintInterval - sinceFlush_.elapsed());
    flushTimer_.start(static_cast<int>(wait));
  }
}

void QtFileListView::Flush() {
  flushTimer_.stop();
  pending_ = false;
  if (widthChanged_) {
    widthChanged_ = false;
    scheduleDelayedItemsLayout();
  }
  executeDelayedItemsLayout();
  if (scrollToTop_) {
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    scrollToTop_ = false;
  }
  if (follow_ && Count() > 0) {
    // Only up and down: the user's sideways position stays.
    const int line = Clamped(std::min(*follow_, Count() - 1));
    const int first = FirstVisibleLine();
    const int visible = VisibleLineCount();
    if (line < first)
      verticalScrollBar()->setValue(line);
    else if (line >= first + visible)
      verticalScrollBar()->setValue(line - visible + 1);
  }
  follow_.reset();
  // Told for the lines in view only: telling of thousands a batch rewrote
  // out of view costs more than the renames, and a line out of view is
  // read afresh whenever the view or a screen reader asks for it.
  model_->ReportRewrites(FirstVisibleLine(), FirstVisibleLine() + VisibleLineCount());
  // A batch keeps the event loop waiting, so only a paint made now shows
  // its progress.
  viewport()->repaint();
  sinceFlush_.restart();
}

int QtFileListView::FirstVisibleLine() const { return verticalScrollBar()->value(); }

int QtFileListView::VisibleLineCount() const {
  return std::max(1, viewport()->height() / lineHeight_);
}

void QtFileListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                 const QList<int>& roles) {
  // Every line has one size, set by the view itself, so new text never
  // calls for laying out all lines again, as the list view would.
  // NOLINTNEXTLINE(bugprone-parent-virtual-call): QListView's is skipped on purpose, as said.
  QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

void QtFileListView::paintEvent(QPaintEvent* event) {
  ++paintCount_;
  QListView::paintEvent(event);
  // With no line to carry it, the focus shows around the empty list.
  if (hasFocus() && !currentIndex().isValid()) {
    QPainter painter(viewport());
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.state |= QStyle::State_KeyboardFocusChange;
    option.rect = viewport()->rect().adjusted(1, 1, -1, -1);
    option.backgroundColor = palette().color(QPalette::Base);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
  }
}

void QtFileListView::changeEvent(QEvent* event) {
  QListView::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    MeasureFont();
    MeasureAll();
    Flush();
  }
}

void QtFileListView::focusInEvent(QFocusEvent* event) {
  // The focus mark goes on a line the user can see, without selecting it.
  if (!currentIndex().isValid() && model_->rowCount() > 0)
    selectionModel()->setCurrentIndex(model_->index(FirstVisibleLine()),
                                      QItemSelectionModel::NoUpdate);
  QListView::focusInEvent(event);
}

void QtFileListView::keyPressEvent(QKeyEvent* event) {
  if (event == QKeySequence::Copy) {
    Copy();
    event->accept();
    return;
  }
  // Left and right read on along a long path, as in a text box.
  if (event->modifiers() == Qt::NoModifier &&
      (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
    horizontalScrollBar()->triggerAction(event->key() == Qt::Key_Left
                                             ? QAbstractSlider::SliderSingleStepSub
                                             : QAbstractSlider::SliderSingleStepAdd);
    event->accept();
    return;
  }
  QListView::keyPressEvent(event);
}

void QtFileListView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* copy = menu.addAction(tr("&Copy"), this, &QtFileListView::Copy);
  copy->setShortcut(QKeySequence::Copy);
  copy->setEnabled(selectionModel()->hasSelection());
  menu.addSeparator();
  QAction* all = menu.addAction(tr("Select &All"), this, &QtFileListView::SelectAll);
  all->setShortcut(QKeySequence::SelectAll);
  all->setEnabled(Count() > 0);
  menu.exec(event->globalPos());
}

QString QtFileListView::SelectedText() const {
  std::vector<int> rows;
  for (const QItemSelectionRange& range : selectionModel()->selection())
    for (int row = range.top(); row <= range.bottom(); ++row) rows.push_back(row);
  std::sort(rows.begin(), rows.end());
  QStringList lines;
  lines.reserve(static_cast<qsizetype>(rows.size()));
  for (const int row : rows) lines << model_->data(model_->index(row)).toString();
  return lines.join(QLatin1Char('\n'));
}

void QtFileListView::SelectAll() { selectAll(); }

void QtFileListView::Copy() const {
  const QString text = SelectedText();
  if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

}  // namespace tavorin
