#pragma once

#include <QSortFilterProxyModel>
#include <utility>
#include <vector>

// The grid's columns: field and caption.
inline constexpr std::pair<const char*, const char*> GridColumns[] = {{"location", "location"},
                                                                      {"farm", "farm"},
                                                                      {"plot", "Plot"},
                                                                      {"crop", "Crop"},
                                                                      {"pesticide_id", "(id)"},
                                                                      {"pesticide", "pesticide"},
                                                                      {"MSTACKED", "M stacked"},
                                                                      {"M", "M"},
                                                                      {"N", "n"},
                                                                      {"DT", "Dt"},
                                                                      {"DRIFT", "drift"},
                                                                      {"DRIFTDITCH", "DRIFTDITCH"}};

// The cases of the batch grid as the user arranged them: sorted by any
// columns (each ascending or descending, the first one given deciding
// first) and filtered to rows whose columns hold chosen values.
class TBatchGridModel : public QSortFilterProxyModel {
  Q_OBJECT
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;
  // A click on a column title: sorts by that column alone, or, with `add`
  // (Shift held), adds it as a further key; a column already a key turns.
  void SortBy(int column, bool add);
  void AddFilter(int column, const QString& value);
  void ClearFilter();
  // The filter as text, for the run description: `crop = "Apple" AND ...`.
  QString FilterText() const;
  // The source rows the filter lets through, in source order.
  std::vector<int> VisibleSourceRows() const;
  // Column titles as the batch grid names them ("(id)", "M stacked", ...).
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 protected:
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override;

 private:
  struct TKey {
    int Column;
    Qt::SortOrder Order;
  };
  std::vector<TKey> keys_;
  std::vector<std::pair<int, QString>> filters_;
};
