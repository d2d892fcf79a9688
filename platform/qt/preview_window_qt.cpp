/*
 * Shows a prepared rename preview as a read-only table, with a summary above it and a Close button
 * below. The window takes the preview by value, makes the summary from it and then hands it to the
 * model, which owns it from there on. Window and model both derive their columns from that one
 * preview, so a column index means the same in each. The view then asks the model for text, fonts
 * and alignment as it needs them.
 */
#include "platform/qt/preview_window_qt.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/qt/text_qt.h"

namespace tavorin {

namespace {

// Rows that need the user's attention stand out without a colour of their
// own, so they read on every palette.
bool NeedsAttention(PreviewRow::Kind kind) {
  return kind == PreviewRow::Kind::NotFound || kind == PreviewRow::Kind::CannotRename;
}

}  // namespace

// The columns are worked out from preview_, not from the parameter, which has been moved from by
// then. This relies on preview_ being declared before columns_ in the class, since members are
// initialised in that order.
QtPreviewModel::QtPreviewModel(Preview preview, char separator, QObject* parent)
    : QAbstractTableModel(parent),
      preview_(std::move(preview)),
      columns_(PreviewColumns(preview_)),
      separator_(separator) {}

int QtPreviewModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and the cells of a table have no children, so the answer there is
  // zero.
  return parent.isValid() ? 0 : static_cast<int>(preview_.rows.size());
}

int QtPreviewModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant QtPreviewModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
  const PreviewRow& row = preview_.rows[static_cast<std::size_t>(index.row())];
  const PreviewColumn column = columns_[static_cast<std::size_t>(index.column())];
  switch (role) {
    case Qt::DisplayRole:
    // The tooltip repeats the cell's full text, so a path elided in its middle can still be read.
    case Qt::ToolTipRole: return qt::ToQString(PreviewCell(row, column, separator_));
    case Qt::FontRole:
      if (NeedsAttention(row.kind)) {
        QFont bold;
        bold.setBold(true);
        return bold;
      }
      if (row.kind == PreviewRow::Kind::Skipped) {
        QFont italic;
        italic.setItalic(true);
        return italic;
      }
      return {};
    case Qt::TextAlignmentRole:
      if (column == PreviewColumn::Number) return int(Qt::AlignRight | Qt::AlignVCenter);
      return {};
    default: return {};
  }
}

QVariant QtPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= columnCount())
    return {};
  return qt::ToQString(PreviewColumnTitle(preview_, columns_[static_cast<std::size_t>(section)]));
}

QtPreviewWindow::QtPreviewWindow(Preview preview, char separator, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("PreviewWindow"));
  setWindowTitle(QStringLiteral("Preview"));
  // Taken before the preview is moved into the model below, after which the parameter can no
  // longer be relied on.
  const std::string summary = PreviewSummary(preview);
  auto* layout = new QVBoxLayout(this);
  summary_ = new QLabel(qt::ToQString(summary), this);
  summary_->setObjectName(QStringLiteral("Summary"));
  summary_->setWordWrap(true);
  layout->addWidget(summary_);

  table_ = new QTableView(this);
  table_->setObjectName(QStringLiteral("Rows"));
  // setModel does not take ownership, so the table is made the model's parent and deletes it.
  auto* model = new QtPreviewModel(std::move(preview), separator, table_);
  table_->setModel(model);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setWordWrap(false);
  table_->setTextElideMode(Qt::ElideMiddle);
  table_->setShowGrid(false);
  table_->setAlternatingRowColors(true);
  // Rows of one height, and no column measured by its contents: the view
  // then asks only for the rows on screen.
  QHeaderView* rows = table_->verticalHeader();
  rows->hide();
  rows->setSectionResizeMode(QHeaderView::Fixed);
  rows->setDefaultSectionSize(fontMetrics().height() + 6);
  QHeaderView* columns = table_->horizontalHeader();
  columns->setStretchLastSection(true);
  columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  const int em = fontMetrics().horizontalAdvance(QLatin1Char('M'));
  // Wide enough that the notes, which carry the explanations, are seldom
  // cut; the paths give way first, in their middle. A date is never cut.
  const std::vector<PreviewColumn> shown = PreviewColumns(model->Rows());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const QString title = qt::ToQString(PreviewColumnTitle(model->Rows(), shown[i]));
    int width = 0;
    switch (shown[i]) {
      case PreviewColumn::Number:
        // At least four Ms, or the title with two Ms to spare: with an M of 10 pixels and a title
        // of 50, the larger of 40 and 70 gives 70.
        width = std::max(em * 4, fontMetrics().horizontalAdvance(title) + em * 2);
        break;
      case PreviewColumn::File: width = em * 30; break;
      case PreviewColumn::Date:
        width =
            fontMetrics().horizontalAdvance(QStringLiteral("2026-07-12 18:15:03.250 (modified)")) +
            em;
        break;
      case PreviewColumn::NewName: width = em * 13; break;
      case PreviewColumn::Note: continue;  // the last one takes the rest
    }
    table_->setColumnWidth(static_cast<int>(i), width);
  }
  setAccessibleName(QStringLiteral("Preview"));
  table_->setAccessibleName(QStringLiteral("What the rename would do"));
  layout->addWidget(table_, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("&Close"));
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  QSize size(em * 96, em * 34);
  // With an M of 10 pixels the window asks for 960 by 340; a parent's screen with 1000 by 700
  // available allows 900 by 630, so it opens at 900 by 340. Without a parent no limit is applied.
  if (const QScreen* screen = parent != nullptr ? parent->screen() : nullptr)
    size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
  resize(size);
  table_->setFocus();
}

}  // namespace tavorin
