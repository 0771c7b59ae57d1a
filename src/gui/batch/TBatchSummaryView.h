#pragma once

#include "core/batch/uBatchSummary.h"
#include "core/report/uExport.h"

#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

class QChartView;
class QComboBox;
class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class TSummaryTableModel;

// The Summary view of a batch run's results: the cases counted per group
// (crop, pesticide, location, farm, year, or two of them crossed) and area
// in each risk class, with the share at risk and the treated area; for a
// grouping by year, a trend chart of the share at possible risk or risk.
class TBatchSummaryView : public QWidget {
  Q_OBJECT
 public:
  explicit TBatchSummaryView(QWidget* parent = nullptr);
  // The cases of a run with their classes, in the same order, whether any
  // gives a treated area, and their summary and summary by year alone if
  // they were gathered (the summary is shown when its grouping is the one
  // chosen); `title` names the source, the application scheme and the scenarios.
  void SetRun(std::shared_ptr<const std::vector<TBatchCase>> cases,
              std::shared_ptr<const std::vector<TCaseClasses>> classes, bool anyArea,
              std::optional<TBatchSummary> summary, std::optional<TBatchSummary> years, const QString& title);
  std::vector<TSummaryKey> Grouping() const;
  void SetGrouping(const std::vector<TSummaryKey>& by);
  // The summary as the workbook's "summary" sheet holds it.
  TSheetTable Table() const;
  // Writes the trend chart as PNG or SVG (by the name's extension, .png
  // added to any other); the file written, or an empty text on failure.
  QString SaveTrend(const QString& path);
  QChartView* Trend() const { return chart_; }
  QTableView* Grid() const { return grid_; }

 signals:
  // The case list is to show only the cases of this group.
  void ShowGroup(const std::vector<TSummaryKey>& by, const QStringList& keys);

 private:
  void Rebuild();
  void UpdateTrend();
  // The group of the grid's current row, if one is chosen.
  QStringList CurrentKeys() const;
  void ShowCurrentGroup();

  std::shared_ptr<const std::vector<TBatchCase>> cases_ = std::make_shared<std::vector<TBatchCase>>();
  std::shared_ptr<const std::vector<TCaseClasses>> classes_ = std::make_shared<std::vector<TCaseClasses>>();
  QString title_;
  bool hasArea_ = false;
  std::vector<TSummaryKey> shownBy_;     // the grouping the grid shows
  std::optional<TBatchSummary> summary_; // the summary the grid shows
  std::optional<TBatchSummary> years_;   // every case by year, once worked out

  QComboBox* first_;
  QComboBox* second_;
  QComboBox* area_;
  QComboBox* measure_;
  QPushButton* showCases_;
  QPushButton* save_;
  TSummaryTableModel* model_;
  QSortFilterProxyModel* proxy_;
  QTableView* grid_;
  QWidget* trendBox_;
  QChartView* chart_;
  QLabel* note_;
};
