/*
 * A sort-and-filter proxy over the batch grid's rows. SortBy edits the list of keys and re-sorts,
 * and lessThan compares two rows key by key. AddFilter and ClearFilter edit the column-value
 * pairs, and filterAcceptsRow requires all of them to match. headerData swaps field names for grid
 * captions, which FilterText then uses.
 */
#include "gui/batch/TBatchGridModel.h"

#include <QString>
#include <algorithm>
#include <numeric>

namespace {

// Compares two cells: numbers as numbers, the rest as text; empty first.
int CompareCells(const QVariant& a, const QVariant& b) {
  // Nulls sort before everything else and equal each other.
  if (a.isNull() || b.isNull()) return a.isNull() == b.isNull() ? 0 : a.isNull() ? -1 : 1;
  bool na = false, nb = false;
  const double x = a.toDouble(&na), y = b.toDouble(&nb);
  // Only values that are both numeric and not strings compare as numbers, so the strings "10" and
  // "9" compare as text.
  if (na && nb && a.typeId() != QMetaType::QString && b.typeId() != QMetaType::QString)
    return x < y ? -1 : x > y ? 1 : 0;
  return QString::localeAwareCompare(a.toString(), b.toString());
}

} // namespace

void TBatchGridModel::SortBy(int column, bool add) {
  auto known = std::find_if(keys_.begin(), keys_.end(), [column](const TKey& k) { return k.Column == column; });
  if (!add) {
    // A plain click turns the column to descending only when it is the single ascending key;
    // otherwise it becomes the single key, ascending. Example: keys [2 asc] clicked on 2 give [2
    // desc], and a further click gives [2 asc].
    const Qt::SortOrder order = known != keys_.end() && known->Order == Qt::AscendingOrder && keys_.size() == 1
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    keys_ = {{column, order}};
  } else if (known != keys_.end()) {
    known->Order = known->Order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
  } else {
    keys_.push_back({column, Qt::AscendingOrder});
  }
  // Column -1 returns the proxy to source order first. Ascending is always passed because lessThan
  // applies each key's own order itself.
  sort(-1);
  sort(keys_.front().Column, Qt::AscendingOrder);
  invalidate();
}

bool TBatchGridModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
  for (const TKey& k : keys_) {
    const int c = CompareCells(sourceModel()->index(left.row(), k.Column).data(),
                               sourceModel()->index(right.row(), k.Column).data());
    if (c != 0) return k.Order == Qt::AscendingOrder ? c < 0 : c > 0;
  }
  return left.row() < right.row(); // stable: the source order decides last
}

void TBatchGridModel::AddFilter(int column, const QString& value) {
  // A new filter on a column replaces the one it had, so each column requires one value and every
  // filter must match.
  filters_.erase(
      std::remove_if(filters_.begin(), filters_.end(), [column](const auto& f) { return f.first == column; }),
      filters_.end());
  filters_.emplace_back(column, value);
  invalidateFilter();
}

void TBatchGridModel::ClearFilter() {
  filters_.clear();
  invalidateFilter();
}

QVariant TBatchGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  const QVariant field = QSortFilterProxyModel::headerData(section, orientation, role);
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return field;
  // Field names match regardless of case: "mstacked" shows as "M stacked", and unknown fields keep
  // their names.
  for (const auto& [f, caption] : GridColumns)
    if (field.toString().compare(QLatin1String(f), Qt::CaseInsensitive) == 0) return QLatin1String(caption);
  return field;
}

QString TBatchGridModel::FilterText() const {
  QStringList parts;
  for (const auto& [column, value] : filters_)
    parts << QStringLiteral("%1 = \"%2\"").arg(headerData(column, Qt::Horizontal).toString(), value);
  return parts.join(QStringLiteral(" AND "));
}

bool TBatchGridModel::filterAcceptsRow(int row, const QModelIndex& parent) const {
  for (const auto& [column, value] : filters_)
    if (sourceModel()->index(row, column, parent).data().toString() != value) return false;
  return true;
}

std::vector<int> TBatchGridModel::VisibleSourceRows() const {
  std::vector<int> rows;
  // Nothing filtered out: every row, in source order, whatever the sort.
  if (sourceModel() && rowCount() == sourceModel()->rowCount()) {
    rows.resize(static_cast<size_t>(rowCount()));
    std::iota(rows.begin(), rows.end(), 0);
    return rows;
  }
  rows.reserve(rowCount());
  for (int r = 0; r < rowCount(); ++r)
    rows.push_back(mapToSource(index(r, 0)).row());
  // Sorting returns the rows to source order: filtered rows shown as 4, 1 come out as 1, 4.
  std::sort(rows.begin(), rows.end());
  return rows;
}
