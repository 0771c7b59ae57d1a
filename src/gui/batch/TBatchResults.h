#pragma once

#include "core/batch/uBatchRun.h"
#include "core/batch/uBatchSummary.h"

#include <QAbstractTableModel>
#include <QWidget>
#include <memory>
#include <vector>

class QChartView;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class TBatchSummaryView;
class TCaseFilterModel;
class TPRA;

// The step between the ticks of a count axis that reaches `largest`: a
// whole 1, 2 or 5 times a power of ten, with at most five steps to the top.
int CaseAxisStep(int largest);

// The cases of the last batch run with the ETRs of every area, for a grid:
// text as the Home panels show ETRs, the background in the colour of the
// risk class, numbers for sorting.
class TBatchResultsModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;
  // The run and each case's class per area (CaseClasses), in case order.
  void SetRun(std::shared_ptr<const TBatchRun> run, std::shared_ptr<const std::vector<TCaseClasses>> classes);
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  const TBatchRun* Run() const { return run_.get(); }
  // The area (a TTopicType) of a column, -1 for the columns of the case.
  int AreaOfColumn(int column) const;
  // Cases per risk class (0 not calculated, 1 no risk .. 3 risk) and area:
  // every case once per area, by CaseAreaClass.
  std::vector<std::array<int, 4>> ClassCounts() const;

 private:
  std::shared_ptr<const TBatchRun> run_;
  std::shared_ptr<const std::vector<TCaseClasses>> classes_ = std::make_shared<std::vector<TCaseClasses>>();
};

// The Results tab of the batch page: the cases with their ratios, sortable
// and filterable, and a chart of how many cases fall in each risk class per
// area (a double-click opens a case's results for the area clicked); beside
// them the Summary view of the cases per group.
class TBatchResultsView : public QWidget {
  Q_OBJECT
 public:
  explicit TBatchResultsView(QWidget* parent = nullptr);
  // The cases of a run on `source` and their results, tallied (TRunTally;
  // its summary is shown if its grouping is the Summary view's); `title`
  // names the source, scheme and scenarios for the trend chart.
  void SetRun(std::shared_ptr<const TBatchRun> run, TRunTally tally, const QString& source, const QString& title);
  // Another source was opened: the cases shown are still those of the run
  // on the previous one, and say so.
  void MarkPreviousSource();
  TBatchResultsModel* Model() const { return model_; }
  QChartView* Chart() const { return chart_; }
  TBatchSummaryView* Summary() const { return summary_; }
  // The case list shows only the cases of one group of the summary; an
  // empty `by` shows them all again.
  void ShowGroup(const std::vector<TSummaryKey>& by, const QStringList& keys);
  // Cases the list shows, after the text filter and the group.
  int ShownCases() const;

 signals:
  void ShowCaseResults(const TPRA* pra, int area);

 private:
  void UpdateChart();
  void ShowCount();
  TBatchResultsModel* model_;
  TCaseFilterModel* proxy_;
  std::shared_ptr<const std::vector<TBatchCase>> cases_ = std::make_shared<std::vector<TBatchCase>>();
  std::vector<std::array<int, 4>> counts_; // the chart's: cases per area and class
  std::unique_ptr<TPRA> shownCase_;        // the case whose results were opened last, calculated again
  QTabWidget* tabs_;
  TBatchSummaryView* summary_;
  QLabel* group_;
  QPushButton* allCases_;
  QTableView* grid_;
  QLineEdit* filter_;
  QLabel* count_;
  QLabel* source_;
  QString sourceName_;
  QChartView* chart_;
};
