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

QtPreviewModel::QtPreviewModel(Preview preview, char separator, QObject* parent)
    : QAbstractTableModel(parent), preview_(std::move(preview)), separator_(separator) {}

int QtPreviewModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(preview_.rows.size());
}

int QtPreviewModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kPreviewColumns;
}

QVariant QtPreviewModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const PreviewRow& row = preview_.rows[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return qt::ToQString(PreviewCell(row, index.column(), separator_));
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
      if (index.column() == 0) return int(Qt::AlignRight | Qt::AlignVCenter);
      return {};
    default: return {};
  }
}

QVariant QtPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return qt::ToQString(PreviewColumnTitle(section));
}

QtPreviewWindow::QtPreviewWindow(Preview preview, char separator, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("PreviewWindow"));
  setWindowTitle(QStringLiteral("Preview"));
  const std::string summary = PreviewSummary(preview);
  auto* layout = new QVBoxLayout(this);
  summary_ = new QLabel(qt::ToQString(summary), this);
  summary_->setObjectName(QStringLiteral("Summary"));
  summary_->setWordWrap(true);
  layout->addWidget(summary_);

  table_ = new QTableView(this);
  table_->setObjectName(QStringLiteral("Rows"));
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
  // cut; the paths give way first, in their middle.
  table_->setColumnWidth(
      0, std::max(em * 4,
                  fontMetrics().horizontalAdvance(qt::ToQString(PreviewColumnTitle(0))) + em * 2));
  table_->setColumnWidth(1, em * 30);
  table_->setColumnWidth(2, em * 13);
  setAccessibleName(QStringLiteral("Preview"));
  table_->setAccessibleName(QStringLiteral("What the rename would do"));
  layout->addWidget(table_, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("&Close"));
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  QSize size(em * 96, em * 34);
  if (const QScreen* screen = parent != nullptr ? parent->screen() : nullptr)
    size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
  resize(size);
  table_->setFocus();
}

}  // namespace tavorin
