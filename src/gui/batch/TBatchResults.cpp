/*
 * Shows a finished batch run as a sortable grid of cases, with one ETR column per area and ratio,
 * and a stacked bar chart of the cases per risk class in each area. TBatchResultsView::SetRun
 * gives the run to TBatchResultsModel, which builds each cell only when asked. It also gives the
 * run to TBatchSummaryView, and both share one list of per-case classes. The grid reads the model
 * through TCaseFilterModel, which applies the text filter and the group chosen in the summary. The
 * chart is rebuilt from the tally's counts on every run. A double-click recalculates that case's
 * PRA, keeps it in shownCase_ and emits its pointer, which lives until the next double-click or
 * the next run.
 */
#include "gui/batch/TBatchResults.h"

#include "gui/batch/TBatchSummaryView.h"
#include "gui/batch/TCaseFilterModel.h"

#include "core/batch/uBatchRun.h"
#include "core/calc/uCalc.h"
#include "core/model/TPRA.h"
#include "core/report/uValueText.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHorizontalStackedBarSeries>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

namespace {

// Areas[a] is the topic type of area index a; that index is the one the result arrays (Etr, Class)
// and the chart rows use.
constexpr const auto& Areas = HomeAreaOrder;
const char* const CaseColumns[] = {"case", "location", "farm", "plot", "crop", "pesticide"};
// Must equal the number of names in CaseColumns, since the ratio columns start at this index.
constexpr int CaseColumnCount = 6;

// The ratio columns: area index and which ratio, only where the area has it.
struct TRatioColumn {
  int Area;
  int Ratio;
};
// Built once, on first use. Each area gets a column for its first ratio, and an area whose result
// names have a second ETR gets a second column right after it, so the columns run area by area.
// Grid column c, at or past CaseColumnCount, is RatioColumns()[c - CaseColumnCount].
const std::vector<TRatioColumn>& RatioColumns() {
  static const std::vector<TRatioColumn> columns = [] {
    std::vector<TRatioColumn> c;
    for (int a = 0; a < 6; ++a) {
      c.push_back({a, 0});
      if (ResultNames(Areas[a]).Etr2) c.push_back({a, 1});
    }
    return c;
  }();
  return columns;
}

// Colour of a risk class: 1 green, 2 orange, 3 red, and anything else (0, not calculated) grey.
// `strong` gives the full shade for the chart bars; otherwise the pale shade is used for grid
// backgrounds under black text.
QColor ClassColour(int riskClass, bool strong) {
  switch (riskClass) {
  case 1:
    return strong ? QColor(0x4c, 0xaf, 0x50) : QColor(0xc8, 0xeb, 0xc0);
  case 2:
    return strong ? QColor(0xf0, 0x9a, 0x1a) : QColor(0xff, 0xdd, 0x99);
  case 3:
    return strong ? QColor(0xe5, 0x39, 0x35) : QColor(0xff, 0xb3, 0xb3);
  default:
    return strong ? QColor(0x9e, 0x9e, 0x9e) : QColor(0xe6, 0xe6, 0xe6);
  }
}

} // namespace

// Tries 1, 2, 5, 10, 20, 50 and so on, and returns the first step whose five multiples reach
// `largest`. For 37, the products 5, 10 and 25 fall short and 1·10·5 = 50 does not, so the step is
// 10. The power is a long long, so the product passes any int value without overflowing. A
// `largest` of 1 gives a step of 1.
int CaseAxisStep(int largest) {
  for (long long power = 1;; power *= 10)
    for (int factor : {1, 2, 5})
      if (factor * power * 5 >= largest) return static_cast<int>(factor * power);
}

// Resets the model around the swap so the views drop every cached row and header; the classes are
// only read by ClassCounts.
void TBatchResultsModel::SetRun(std::shared_ptr<const TBatchRun> run,
                                std::shared_ptr<const std::vector<TCaseClasses>> classes) {
  beginResetModel();
  run_ = std::move(run);
  classes_ = std::move(classes);
  endResetModel();
}

int TBatchResultsModel::rowCount(const QModelIndex& parent) const {
  // A flat table: child indexes have no rows, and there are none before the first SetRun.
  return parent.isValid() || !run_ ? 0 : run_->Count();
}

int TBatchResultsModel::columnCount(const QModelIndex& parent) const {
  // The column count is the same with or without a run, so the header can be laid out before any
  // case exists.
  return parent.isValid() ? 0 : CaseColumnCount + static_cast<int>(RatioColumns().size());
}

// Returns the area's topic type rather than its index, so the value can go straight into
// ShowCaseResults.
int TBatchResultsModel::AreaOfColumn(int column) const {
  if (column < CaseColumnCount || column >= columnCount()) return -1;
  return Areas[RatioColumns()[column - CaseColumnCount].Area];
}

QVariant TBatchResultsModel::data(const QModelIndex& index, int role) const {
  // The row check also covers the state without a run, where rowCount() is 0.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const TCaseResult& row = run_->Result(index.row());
  const TBatchCase& source = run_->Cases()[static_cast<size_t>(index.row())];
  const int c = index.column();
  if (c < CaseColumnCount) {
    // Case columns answer DisplayRole with text and UserRole with the sort value. Only the case
    // number differs between the two: it sorts as an int, so case 10 follows case 9.
    if (role != Qt::DisplayRole && role != Qt::UserRole) return {};
    switch (c) {
    case 0:
      return role == Qt::UserRole ? QVariant(index.row() + 1) : QVariant(QString::number(index.row() + 1));
    case 1:
      return source.Location;
    case 2:
      return source.Farm;
    case 3:
      return source.Plot;
    case 4:
      return source.Crop;
    default:
      // The pesticide shows as its id in brackets, followed by its name.
      return QStringLiteral("(%1) %2").arg(run_->PesticideId(index.row())).arg(run_->PesticideName(index.row()));
    }
  }
  const TRatioColumn& rc = RatioColumns()[c - CaseColumnCount];
  const double etr = row.Etr[rc.Area][rc.Ratio];
  const int riskClass = row.Class[rc.Area][rc.Ratio];
  // An ETR equal to UNDEFINED_VALUE was not calculated. It shows "n.a.", sorts as infinity, and
  // takes the grey colour and the class-0 text, whatever class is stored for it.
  const bool defined = etr != UNDEFINED_VALUE;
  switch (role) {
  case Qt::DisplayRole:
    return defined ? FormatETR(etr) : QStringLiteral("n.a.");
  case Qt::UserRole: // for sorting: undefined ratios last
    return defined ? etr : std::numeric_limits<double>::infinity();
  case Qt::BackgroundRole:
    return ClassColour(defined ? riskClass : 0, false);
  case Qt::ToolTipRole:
    return RiskClassText(defined ? riskClass : 0);
  case Qt::TextAlignmentRole:
    return int(Qt::AlignRight | Qt::AlignVCenter);
  default:
    return {};
  }
}

QVariant TBatchResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Only horizontal display titles are given; the view hides the vertical header.
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  if (section < CaseColumnCount) return QLatin1String(CaseColumns[section]);
  const TRatioColumn& rc = RatioColumns().at(section - CaseColumnCount);
  const bool two = ResultNames(Areas[rc.Area]).Etr2 != nullptr;
  // An area with one ratio is titled "<area> ETR"; an area with two is titled "<area> ETR1" and
  // "<area> ETR2".
  return TopicTypeToName(Areas[rc.Area]) + (two ? QStringLiteral(" ETR%1").arg(rc.Ratio + 1) : QStringLiteral(" ETR"));
}

std::vector<std::array<int, 4>> TBatchResultsModel::ClassCounts() const {
  // One array of four counts per area, indexed by class 0 to 3. Each case's class in an area must
  // lie in that range, because it is used as the index. For two cases with classes 1 and 3 in area
  // 0, counts[0] is {0, 1, 0, 1}.
  std::vector<std::array<int, 4>> counts(6, std::array<int, 4>{});
  for (const TCaseClasses& classes : *classes_)
    for (int a = 0; a < 6; ++a)
      ++counts[a][classes[a]];
  return counts;
}

// Lays out the source note above the tabs. The Cases tab gets the filter bar, the group bar, and a
// splitter with the grid over the chart; the Summary tab follows it.
TBatchResultsView::TBatchResultsView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("tsBatchResults"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("tabsBatchResults"));
  auto* casesPage = new QWidget(tabs_);
  auto* layout = new QVBoxLayout(casesPage);
  auto* bar = new QHBoxLayout;
  filter_ = new QLineEdit(this);
  filter_->setObjectName(QStringLiteral("edtResultsFilter"));
  filter_->setPlaceholderText(QStringLiteral("Show only cases whose location, farm, plot, crop or pesticide holds..."));
  count_ = new QLabel(this);
  count_->setObjectName(QStringLiteral("lblResultsCount"));
  bar->addWidget(filter_, 1);
  bar->addWidget(count_);
  layout->addLayout(bar);
  source_ = new QLabel(this);
  source_->setObjectName(QStringLiteral("lblResultsSource"));
  source_->setWordWrap(true);
  source_->hide();
  outer->addWidget(source_);
  outer->addWidget(tabs_, 1);
  auto* groupBar = new QHBoxLayout;
  group_ = new QLabel(casesPage);
  group_->setObjectName(QStringLiteral("lblResultsGroup"));
  group_->setWordWrap(true);
  allCases_ = new QPushButton(QStringLiteral("Show all cases"), casesPage);
  allCases_->setObjectName(QStringLiteral("btnResultsAllCases"));
  groupBar->addWidget(group_, 1);
  groupBar->addWidget(allCases_);
  group_->hide();
  allCases_->hide();
  layout->addLayout(groupBar);
  // "Show all cases" clears the group by passing an empty grouping.
  connect(allCases_, &QPushButton::clicked, this, [this] { ShowGroup({}, {}); });

  model_ = new TBatchResultsModel(this);
  proxy_ = new TCaseFilterModel(this);
  proxy_->setSourceModel(model_);
  grid_ = new QTableView(casesPage);
  grid_->setObjectName(QStringLiteral("grdBatchResults"));
  grid_->setModel(proxy_);
  grid_->setSortingEnabled(true);
  // The proxy does the sorting, and it starts in case order.
  grid_->sortByColumn(0, Qt::AscendingOrder);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->verticalHeader()->hide();
  grid_->verticalHeader()->setDefaultSectionSize(20);
  // The widths from the first rows: the cases' texts are alike, and
  // measuring a thousand rows a column holds the window up.
  grid_->horizontalHeader()->setResizeContentsPrecision(100);
  // Each change of the filter text refilters the proxy and recounts the shown cases.
  connect(filter_, &QLineEdit::textChanged, this, [this](const QString& text) {
    proxy_->SetFilterText(text);
    ShowCount();
  });
  connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    // The proxy reorders and hides rows, so the row is mapped back to the run's case index before
    // it is used.
    const QModelIndex source = proxy_->mapToSource(index);
    const int area = model_->AreaOfColumn(source.column());
    // Only the results of a case are kept: its PRA is calculated again.
    shownCase_ = model_->Run()->PRA(source.row());
    // A case column has no area (-1), so it opens the results at ttAquatic.
    emit ShowCaseResults(shownCase_.get(), area >= 0 ? area : ttAquatic);
  });

  chart_ = new QChartView(casesPage);
  chart_->setObjectName(QStringLiteral("chtBatchRiskClasses"));
  chart_->setRenderHint(QPainter::Antialiasing);
  // Room for six readable rows of bars with their counts, the axis and the
  // legend, at any scale: below it the tab scrolls.
  chart_->setMinimumSize(380, 250);
  auto* split = new QSplitter(Qt::Vertical, casesPage);
  split->addWidget(grid_);
  split->addWidget(chart_);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);
  layout->addWidget(split, 1);
  tabs_->addTab(casesPage, QStringLiteral("&Cases"));
  summary_ = new TBatchSummaryView(tabs_);
  tabs_->addTab(summary_, QStringLiteral("S&ummary"));
  connect(summary_, &TBatchSummaryView::ShowGroup, this, &TBatchResultsView::ShowGroup);
  // The chart starts empty, because counts_ is still empty and UpdateChart pads it to six rows of
  // zeros.
  UpdateChart();
}

void TBatchResultsView::ShowCount() {
  // Reads, for example, "12 of 40 cases": the rows passing the filter and the group, against all
  // cases of the run.
  count_->setText(QStringLiteral("%1 of %2 cases").arg(proxy_->rowCount()).arg(model_->rowCount()));
}

int TBatchResultsView::ShownCases() const {
  return proxy_->rowCount();
}

void TBatchResultsView::ShowGroup(const std::vector<TSummaryKey>& by, const QStringList& keys) {
  // One flag per case, 1 for shown and 0 for hidden; an empty vector tells the proxy to show every
  // case.
  std::vector<char> rows;
  QStringList named;
  if (!by.empty()) {
    // `keys` must hold one text per key in `by`, in the same order. A case stays shown only if
    // each of its key texts matches.
    rows.assign(cases_->size(), 1);
    for (size_t i = 0; i < cases_->size(); ++i)
      for (size_t k = 0; k < by.size(); ++k)
        if (CaseKeyText((*cases_)[i], by[k]) != keys[static_cast<qsizetype>(k)]) rows[i] = 0;
    for (size_t k = 0; k < by.size(); ++k)
      named << QStringLiteral("%1 \"%2\"").arg(QLatin1String(SummaryKeyNames[by[k]]), keys[static_cast<qsizetype>(k)]);
  }
  proxy_->SetRows(std::move(rows));
  // The text is set even for an empty grouping, when the label is hidden anyway.
  group_->setText(QStringLiteral("Only the cases of %1 are shown.").arg(named.join(QStringLiteral(", "))));
  group_->setVisible(!by.empty());
  allCases_->setVisible(!by.empty());
  ShowCount();
  // Choosing a group brings the Cases tab forward; clearing the group leaves the current tab as it
  // is.
  if (!by.empty()) tabs_->setCurrentIndex(0);
}

void TBatchResultsView::SetRun(std::shared_ptr<const TBatchRun> run, TRunTally tally, const QString& source,
                               const QString& title) {
  // The group filter and its bar are cleared before the model is reset, so the old run's flags
  // never apply to the new run's rows.
  proxy_->SetRows({});
  group_->hide();
  allCases_->hide();
  // Frees the PRA last handed out by ShowCaseResults, so a receiver must not keep that pointer
  // past a new run.
  shownCase_.reset();
  cases_ = run->SharedCases();
  // The tally's counts are copied to serve as the chart's data.
  counts_.assign(tally.Counts.begin(), tally.Counts.end());
  // One list of the classes for the case list and the summary: a million
  // cases' are 24 MB.
  const auto classes = std::make_shared<const std::vector<TCaseClasses>>(std::move(tally.Classes));
  model_->SetRun(std::move(run), classes);
  summary_->SetRun(cases_, classes, tally.AnyArea, std::move(tally.Summary), std::move(tally.Years), title);
  sourceName_ = source;
  // Clears the warning style that MarkPreviousSource may have set.
  source_->setStyleSheet(QString());
  source_->setText(QStringLiteral("Results of the run on \"%1\".").arg(source));
  source_->setVisible(!source.isEmpty());
  // Column widths are measured from the first 100 rows only, by the precision set in the
  // constructor.
  grid_->resizeColumnsToContents();
  ShowCount();
  UpdateChart();
}

void TBatchResultsView::MarkPreviousSource() {
  // With no cases shown there is nothing to mark.
  if (model_->rowCount() == 0) return;
  source_->setText(QStringLiteral("These results belong to the previous source: they are of the run on \"%1\", "
                                  "made before the source now open was opened. Process the batch again for "
                                  "results of the open source.")
                       .arg(sourceName_));
  source_->setStyleSheet(QStringLiteral("QLabel { background: #fff3c4; color: black; padding: 2px; }"));
  source_->show();
}

void TBatchResultsView::UpdateChart() {
  auto* chart = new QChart;
  chart->setAnimationOptions(QChart::NoAnimation);
  // Works on a copy padded to six areas, so the chart has all its rows before any run, or when a
  // tally holds fewer.
  std::vector<std::array<int, 4>> counts = counts_;
  counts.resize(6);
  // Bars across, one row per area: the area names stand one under another
  // and never run into each other, however large the text.
  auto* series = new QHorizontalStackedBarSeries(chart);
  // The order of the stacked segments from the axis outwards, with not calculated last.
  const std::pair<int, const char*> classes[] = {
      {1, "No Risk"}, {2, "Possible Risk"}, {3, "Risk"}, {0, "not calculated"}};
  for (const auto& [riskClass, name] : classes) {
    auto* set = new QBarSet(QLatin1String(name), series);
    set->setColor(ClassColour(riskClass, true));
    // Black reads on every segment and beside one too narrow for its count.
    set->setLabelColor(Qt::black);
    // Bars rise from the axis: the last area first puts the first on top.
    for (int a = 5; a >= 0; --a)
      *set << counts[a][riskClass];
    // The exact reading of a segment too narrow for its count.
    connect(set, &QBarSet::hovered, chart_, [this, set](bool entered, int index) {
      if (!entered || index < 0 || index >= 6) return QToolTip::hideText();
      QToolTip::showText(
          QCursor::pos(),
          QStringLiteral("%1: %2 cases %3").arg(TopicTypeToName(Areas[index])).arg(set->at(index)).arg(set->label()),
          chart_);
    });
    series->append(set);
  }
  // Each segment carries its count.
  series->setLabelsVisible(true);
  series->setLabelsPosition(QAbstractBarSeries::LabelsCenter);
  series->setLabelsFormat(QStringLiteral("@value"));
  series->setLabelsPrecision(12);
  int largest = 0;
  for (int a = 0; a < 6; ++a)
    largest = std::max(largest, counts[a][0] + counts[a][1] + counts[a][2] + counts[a][3]);
  chart->addSeries(series);
  auto* categories = new QBarCategoryAxis(chart);
  for (int a = 5; a >= 0; --a)
    categories->append(TopicTypeToName(Areas[a]));
  categories->setTruncateLabels(false); // "Groundwater", never "..."
  series->setBarWidth(0.7);
  chart->addAxis(categories, Qt::AlignLeft);
  series->attachAxis(categories);
  // Whole counts at round steps from zero.
  const int step = CaseAxisStep(std::max(1, largest));
  auto* values = new QValueAxis(chart);
  values->setTickType(QValueAxis::TicksDynamic);
  values->setTickAnchor(0);
  values->setTickInterval(step);
  // A little room past the last tick, for the count of a narrow segment
  // at the end of a full bar.
  const int top = step * ((std::max(1, largest) + step - 1) / step);
  values->setRange(0, top + step / 4.0);
  values->setLabelFormat(QStringLiteral("%d"));
  values->setMinorTickCount(0);
  values->setTitleText(QStringLiteral("cases per risk class"));
  chart->addAxis(values, Qt::AlignBottom);
  series->attachAxis(values);
  chart->legend()->setAlignment(Qt::AlignBottom);
  // setChart releases the view's hold on the previous chart without deleting it, so the old chart
  // is deleted here after the swap.
  QChart* old = chart_->chart();
  chart_->setChart(chart);
  delete old;
}
