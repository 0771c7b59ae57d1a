/*
 * Presents a dataset's records as a flat, read-only table. Each model column maps to a dataset
 * field index held in columns_, and the row count is cached in rows_ at every Reset. The dataset's
 * RowsChanged signal rebuilds both through a full model reset, while DataChanged only repaints the
 * row of the current record.
 */
#include "gui/app/TDataSetModel.h"

#include "core/data/TDataSet.h"

TDataSetModel::TDataSetModel(TDataSet* dataset, const QStringList& fields, QObject* parent)
    : QAbstractTableModel(parent), dataset_(dataset), wanted_(fields) {
  connect(dataset, &TDataSet::RowsChanged, this, &TDataSetModel::Reset);
  connect(dataset, &TDataSet::DataChanged, this, [this] {
    // A negative RecNo means no current record, and with no columns there is no valid cell range,
    // so nothing is signalled in either case.
    if (dataset_->RecNo() >= 0 && !columns_.isEmpty())
      emit dataChanged(index(dataset_->RecNo(), 0), index(dataset_->RecNo(), columnCount() - 1));
  });
  // Runs once here so the model has its columns and rows before any view attaches.
  Reset();
}

void TDataSetModel::Reset() {
  beginResetModel();
  columns_.clear();
  if (dataset_ && dataset_->Active()) {
    // An empty field list shows every field in dataset order. Otherwise names the dataset does not
    // know are dropped, so a list of three names with one unknown gives two columns.
    if (wanted_.isEmpty()) {
      for (int i = 0; i < dataset_->FieldCount(); ++i)
        columns_ << i;
    } else {
      for (const QString& f : wanted_) {
        const int i = dataset_->FieldIndex(f);
        if (i >= 0) columns_ << i;
      }
    }
  }
  // rows_ is a snapshot: rowCount reports it until the next reset, whatever the dataset holds
  // meanwhile.
  rows_ = dataset_ && dataset_->Active() ? dataset_->RecordCount() : 0;
  endResetModel();
}

int TDataSetModel::FieldColumn(const QString& field) const {
  if (!dataset_) return -1;
  const int i = dataset_->FieldIndex(field);
  // Returns -1 both for a field the dataset lacks and for a real field that is not among the shown
  // columns.
  return i < 0 ? -1 : columns_.indexOf(i);
}

int TDataSetModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int TDataSetModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant TDataSetModel::data(const QModelIndex& index, int role) const {
  // Rows are also checked against the live RecordCount, so a stale rows_ never reads past the
  // dataset's end.
  if (!dataset_ || !index.isValid() || index.row() >= dataset_->RecordCount() || index.column() >= columns_.size())
    return {};
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  // Read the row without moving the dataset's cursor.
  return dataset_->RowValue(index.row(), columns_[index.column()]);
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return section + 1;
  if (!dataset_ || section < 0 || section >= columns_.size()) return {};
  return dataset_->FieldNames().value(columns_[section]);
}
