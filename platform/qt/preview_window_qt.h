#pragma once

#include <QAbstractTableModel>
#include <QDialog>

#include <vector>

#include "core/preview.h"

class QLabel;
class QTableView;

namespace tavorin {

// The preview's rows for a view that asks only for the rows it shows, so a
// preview of 100,000 files opens as fast as one of ten.
class QtPreviewModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  QtPreviewModel(Preview preview, char separator, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  const Preview& Rows() const { return preview_; }

 private:
  Preview preview_;
  std::vector<PreviewColumn> columns_;
  char separator_;
};

// What the rename command would do now, one row per file and per skipped
// number, in the order the batch goes. Closing it changes nothing.
class QtPreviewWindow : public QDialog {
  Q_OBJECT

 public:
  QtPreviewWindow(Preview preview, char separator, QWidget* parent = nullptr);

  QTableView* Table() const { return table_; }
  QLabel* Summary() const { return summary_; }

 private:
  QLabel* summary_;
  QTableView* table_;
};

}  // namespace tavorin
