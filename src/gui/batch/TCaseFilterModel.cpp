/*
 * Maps the case list's rows onto a flat source table. It keeps either no mapping at all (every
 * row, in source order) or a vector of shown source rows, built by filtering on the group's flags
 * and the text, then stably sorting by a column's Qt::UserRole values. Changes of group, filter or
 * source structure rebuild the vector inside a model reset through Refresh. sort re-orders it
 * inside a layout change so persistent indexes follow their cases, and mapFromSource builds the
 * reverse map lazily.
 */
#include "gui/batch/TCaseFilterModel.h"

#include <algorithm>
#include <numeric>

namespace {

// The order of two sort values as item views sort them (undefined last up,
// numbers as numbers, texts by their code points).
bool Less(const QVariant& left, const QVariant& right) {
  // An invalid value never precedes anything and precedes every valid one, so rows without a sort
  // value end up last when ascending; the left value's type alone picks the comparison.
  if (!left.isValid()) return false;
  if (!right.isValid()) return true;
  switch (left.typeId()) {
  case QMetaType::Int:
    return left.toInt() < right.toInt();
  case QMetaType::LongLong:
    return left.toLongLong() < right.toLongLong();
  case QMetaType::Double:
    return left.toDouble() < right.toDouble();
  default:
    return left.toString().compare(right.toString(), Qt::CaseSensitive) < 0;
  }
}

} // namespace

void TCaseFilterModel::setSourceModel(QAbstractItemModel* source) {
  // The old source's connections are dropped first, so a source no longer shown cannot reach this
  // model.
  beginResetModel();
  for (const QMetaObject::Connection& c : connections_)
    disconnect(c);
  connections_.clear();
  QAbstractProxyModel::setSourceModel(source);
  if (source) {
    connections_.push_back(
        connect(source, &QAbstractItemModel::modelAboutToBeReset, this, &TCaseFilterModel::beginResetModel));
    connections_.push_back(connect(source, &QAbstractItemModel::modelReset, this, [this] {
      Refresh();
      endResetModel();
    }));
    // The cases' model changes only by a reset; should rows move anyway,
    // everything is shown again.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved,
                        &QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved})
      connections_.push_back(connect(source, signal, this, [this] {
        // Any structural change is handled as a full reset, since shown_ holds source row numbers
        // that the change would shift.
        beginResetModel();
        Refresh();
        endResetModel();
      }));
    connections_.push_back(connect(source, &QAbstractItemModel::layoutChanged, this, [this] {
      beginResetModel();
      Refresh();
      endResetModel();
    }));
    connections_.push_back(connect(source, &QAbstractItemModel::dataChanged, this, [this] {
      // Changed cells are not mapped one by one: every shown cell is reported changed, which needs
      // no row mapping.
      if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }));
    connections_.push_back(
        connect(source, &QAbstractItemModel::headerDataChanged, this, &TCaseFilterModel::headerDataChanged));
  }
  Refresh();
  endResetModel();
}

void TCaseFilterModel::SetRows(std::vector<char> rows) {
  beginResetModel();
  group_ = std::move(rows);
  Refresh();
  endResetModel();
}

void TCaseFilterModel::SetFilterText(const QString& text) {
  beginResetModel();
  // Escaping makes the text match literally, not as a pattern; an empty text leaves an empty
  // pattern, which Accepts and Refresh read as no filter.
  filter_ = QRegularExpression(QRegularExpression::escape(text), QRegularExpression::CaseInsensitiveOption);
  Refresh();
  endResetModel();
}

bool TCaseFilterModel::Accepts(int sourceRow) const {
  // With a group set, a source row past the end of the flags counts as outside the group.
  if (!group_.empty() && (sourceRow >= static_cast<int>(group_.size()) || !group_[static_cast<size_t>(sourceRow)]))
    return false;
  if (filter_.pattern().isEmpty()) return true;
  const int columns = sourceModel()->columnCount();
  for (int column = 0; column < columns; ++column)
    if (sourceModel()->index(sourceRow, column).data(Qt::DisplayRole).toString().contains(filter_)) return true;
  return false;
}

void TCaseFilterModel::Refresh() {
  // back_ is dropped so mapFromSource rebuilds it for the new shown rows.
  back_.clear();
  shown_.clear();
  const int rows = sourceModel() ? sourceModel()->rowCount() : 0;
  all_ = group_.empty() && filter_.pattern().isEmpty() && Natural();
  // With nothing to filter or sort, no vector is built, so even a very large source is shown at
  // once.
  if (all_) return;
  for (int row = 0; row < rows; ++row)
    if (Accepts(row)) shown_.push_back(row);
  SortShown();
}

void TCaseFilterModel::SortShown() {
  if (column_ < 0) {
    // Without a sort column, shown_ holds source rows, so sorting the numbers themselves gives the
    // source order or its reverse.
    if (order_ == Qt::AscendingOrder)
      std::sort(shown_.begin(), shown_.end());
    else
      std::sort(shown_.begin(), shown_.end(), std::greater<int>());
    return;
  }
  // Each row's value once, not once per comparison.
  std::vector<std::pair<QVariant, int>> values;
  values.reserve(shown_.size());
  for (int row : shown_)
    values.emplace_back(sourceModel()->index(row, column_).data(Qt::UserRole), row);
  if (order_ == Qt::AscendingOrder)
    std::stable_sort(values.begin(), values.end(), [](const auto& a, const auto& b) { return Less(a.first, b.first); });
  else
    std::stable_sort(values.begin(), values.end(), [](const auto& a, const auto& b) { return Less(b.first, a.first); });
  for (size_t i = 0; i < values.size(); ++i)
    shown_[i] = values[i].second;
}

void TCaseFilterModel::sort(int column, Qt::SortOrder order) {
  // Folding this case into column -1 lets the check below return the model to all_ with no vector.
  if (column == 0 && order == Qt::AscendingOrder) column = -1;
  if (column == column_ && order == order_) return;
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // The selection and the current row follow their cases.
  const QModelIndexList before = persistentIndexList();
  // The persistent indexes are saved as source indexes before column_, order_ and shown_ change,
  // and mapped back afterwards.
  QList<QPersistentModelIndex> sources;
  sources.reserve(before.size());
  for (const QModelIndex& i : before)
    sources << QPersistentModelIndex(mapToSource(i));
  column_ = column;
  order_ = order;
  // A sort starts from the rows as they stand: equal values keep the order
  // of the sort before.
  if (all_) {
    // With no vector held, the source order is written out as 0..n-1 so the stable sort has an
    // order to start from.
    shown_.resize(static_cast<size_t>(sourceModel() ? sourceModel()->rowCount() : 0));
    std::iota(shown_.begin(), shown_.end(), 0);
  }
  back_.clear();
  if (Natural() && group_.empty() && filter_.pattern().isEmpty()) {
    all_ = true;
    shown_.clear();
  } else {
    all_ = false;
    SortShown();
  }
  QModelIndexList after;
  after.reserve(before.size());
  for (const QPersistentModelIndex& s : sources)
    after << mapFromSource(s);
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QModelIndex TCaseFilterModel::index(int row, int column, const QModelIndex& parent) const {
  if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) return {};
  return createIndex(row, column);
}

QModelIndex TCaseFilterModel::parent(const QModelIndex&) const {
  return {};
}

int TCaseFilterModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() || !sourceModel()) return 0;
  return all_ ? sourceModel()->rowCount() : static_cast<int>(shown_.size());
}

int TCaseFilterModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid() || !sourceModel()) return 0;
  return sourceModel()->columnCount();
}

bool TCaseFilterModel::hasChildren(const QModelIndex& parent) const {
  return rowCount(parent) > 0 && columnCount(parent) > 0;
}

QVariant TCaseFilterModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (!sourceModel()) return {};
  if (orientation == Qt::Horizontal) return sourceModel()->headerData(section, orientation, role);
  if (section < 0 || section >= rowCount()) return {};
  // Vertical headers are those of the source rows, so a row's header follows its case through
  // filtering and sorting.
  return sourceModel()->headerData(SourceRow(section), orientation, role);
}

QModelIndex TCaseFilterModel::mapToSource(const QModelIndex& proxyIndex) const {
  // Indexes of another model, or rows past the shown count, map to an invalid index.
  if (!proxyIndex.isValid() || !sourceModel() || proxyIndex.model() != this || proxyIndex.row() >= rowCount())
    return {};
  return sourceModel()->index(SourceRow(proxyIndex.row()), proxyIndex.column());
}

QModelIndex TCaseFilterModel::mapFromSource(const QModelIndex& sourceIndex) const {
  if (!sourceIndex.isValid() || !sourceModel() || sourceIndex.model() != sourceModel()) return {};
  if (all_) return index(sourceIndex.row(), sourceIndex.column());
  if (back_.empty()) {
    // Built once per change of the shown rows: shown_ = {5, 2} gives back_[5] = 0, back_[2] = 1
    // and -1 for every other source row.
    back_.assign(static_cast<size_t>(sourceModel()->rowCount()), -1);
    for (size_t row = 0; row < shown_.size(); ++row)
      back_[static_cast<size_t>(shown_[row])] = static_cast<int>(row);
  }
  const int row =
      sourceIndex.row() < static_cast<int>(back_.size()) ? back_[static_cast<size_t>(sourceIndex.row())] : -1;
  return row < 0 ? QModelIndex() : index(row, sourceIndex.column());
}
