#pragma once

#include <QAbstractProxyModel>
#include <QRegularExpression>
#include <vector>

// The case list's rows over a flat table: those of one group of the
// summary, if one is chosen, whose columns hold the filter text, sorted by
// a column's Qt::UserRole values. It does what a QSortFilterProxyModel set
// to filter every column without regard to case would, but while it shows
// every row in the source's order it holds no row mapping at all: a new
// run of a million cases is shown at once, not after mapping every row.
class TCaseFilterModel : public QAbstractProxyModel {
  Q_OBJECT
 public:
  using QAbstractProxyModel::QAbstractProxyModel;
  void setSourceModel(QAbstractItemModel* source) override;
  // One flag per source row; empty: every row.
  void SetRows(std::vector<char> rows);
  bool Grouped() const { return !group_.empty(); }
  // Rows with a column whose text holds `text`, whatever its case (empty: every row).
  void SetFilterText(const QString& text);
  // Up by the first column is the source's order: the first column numbers
  // the cases in it.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
  QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;

 private:
  // The shown rows again, from the source's rows, the group and the filter,
  // in the order sorted.
  void Refresh();
  bool Accepts(int sourceRow) const;
  // Sorts the shown rows stably, as they stand, by the sort column.
  void SortShown();
  bool Natural() const { return column_ < 0 && order_ == Qt::AscendingOrder; }
  int SourceRow(int row) const { return all_ ? row : shown_[static_cast<size_t>(row)]; }

  std::vector<char> group_;
  QRegularExpression filter_;
  int column_ = -1;
  Qt::SortOrder order_ = Qt::AscendingOrder;
  bool all_ = true;               // every source row, in its order: shown_ is not used
  std::vector<int> shown_;        // the source row of each shown row
  mutable std::vector<int> back_; // the shown row of each source row (-1: not shown), made when asked
  std::vector<QMetaObject::Connection> connections_;
};
