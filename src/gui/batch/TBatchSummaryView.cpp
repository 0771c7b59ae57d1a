/*
 * Summarises a run's cases by one or two keys, with a row per group and area that gives the counts
 * of each risk class and the shares at risk. When the year is one of the keys, it also draws a
 * yearly trend of those shares per area, which can be saved as PNG or SVG. SetRun stores the
 * cases, their per-area classes and the summaries the run already gathered. Rebuild reuses the
 * summary whose grouping matches the combo boxes, or gathers a new one case by case, and feeds its
 * groups to TSummaryTableModel behind a sorting and area-filtering proxy. A chosen group goes out
 * through the ShowGroup signal as its grouping and raw key texts. UpdateTrend builds a new chart
 * from a year-only summary, either of every case or of the chosen group's other key.
 */
#include "gui/batch/TBatchSummaryView.h"

#include "core/model/TTopicType.h"
#include "core/report/uSafeWrite.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QSvgGenerator>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>
#include <map>

namespace {

// A group cell's key as the cases have it ("(none)" shows an empty one).
constexpr int KeyRole = Qt::UserRole + 1;

// Indexed by TSummaryKey; used for the key column titles and, in lower case, for the combo-box
// entries.
const char* const KeyTitles[SummaryKeyCount] = {"Crop", "Pesticide", "Location", "Farm", "Year"};

// One colour per area, apart from the risk-class colours.
const QColor AreaColours[AREA_COUNT] = {QColor(0x1f, 0x77, 0xb4), QColor(0x8c, 0x56, 0x4b), QColor(0xe3, 0xa0, 0x08),
                                        QColor(0x2c, 0xa0, 0x2c), QColor(0x17, 0xbe, 0xcf), QColor(0x94, 0x67, 0xbd)};

// Shows a share from 0 to 1 as a percentage with one decimal, so 0.1234 becomes "12.3 %". Without
// a share (nothing calculated) it shows an en dash.
QString Percent(const std::optional<double>& share) {
  return share ? QStringLiteral("%1 %").arg(*share * 100, 0, 'f', 1) : QStringLiteral("\u2013");
}

// Years sort as numbers, "no date" after them.
QVariant KeyOrder(TSummaryKey key, const QString& text) {
  // Other keys sort without regard to letter case. Years sort by their number, so "2019" sorts as
  // 2019, and NoDateText maps to 1e9 so it follows every year.
  if (key != skYear) return text.toLower();
  return text == QLatin1String(NoDateText) ? 1e9 : text.toDouble();
}

} // namespace

// The summary as rows of a group and an area, made as the grid asks for
// them: a national source grouped by farm has hundreds of thousands.
class TSummaryTableModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;
  // Replaces the keys, the groups and the area flag in one reset, because the column count depends
  // on both `by` and `hasArea`.
  void Set(std::vector<TSummaryKey> by, std::vector<TSummaryGroup> groups, bool hasArea) {
    beginResetModel();
    by_ = std::move(by);
    groups_ = std::move(groups);
    hasArea_ = hasArea;
    endResetModel();
  }
  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    // Each group takes AREA_COUNT consecutive rows: row r is group r / AREA_COUNT and area r %
    // AREA_COUNT.
    return parent.isValid() ? 0 : static_cast<int>(groups_.size()) * AREA_COUNT;
  }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override {
    // The key columns come first, then seven columns from Area to At risk. The treated-area and
    // area-at-risk columns follow only when some case has an area.
    return parent.isValid() ? 0 : Keys() + 7 + (hasArea_ ? 2 : 0);
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal) return {};
    // c counts from the first column after the keys, so a negative c is a key column.
    const int c = section - Keys();
    if (role == Qt::ToolTipRole) {
      // What the shares are of.
      if (c == 6) return QStringLiteral("Cases at possible risk or risk, of the cases calculated in the area");
      if (c == 8)
        return QStringLiteral("Treated area at possible risk or risk, of the treated area of the calculated cases");
      return {};
    }
    if (role != Qt::DisplayRole) return {};
    // A key column takes the title of its key, so the titles follow the grouping.
    if (c < 0) return QLatin1String(KeyTitles[by_[section]]);
    const char* const titles[] = {"Area",           "Cases",   "No Risk",           "Possible Risk", "Risk",
                                  "not calculated", "At risk", "Treated area (ha)", "Area at risk"};
    return c < 9 ? QVariant(QLatin1String(titles[c])) : QVariant();
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const TSummaryGroup& g = groups_[index.row() / AREA_COUNT];
    const int a = index.row() % AREA_COUNT;
    const TSummaryGroup::TArea& area = g.Areas[a];
    const int c = index.column() - Keys();
    if (c < 0) {
      // In a key column, the column number itself is the key's position in g.Keys and by_.
      const QString& key = g.Keys[index.column()];
      // An empty key shows as "(none)", but KeyRole still yields the empty text, so a chosen group
      // is matched against the cases' own text rather than the label.
      if (role == Qt::DisplayRole) return key.isEmpty() ? QStringLiteral("(none)") : key;
      if (role == Qt::UserRole) return KeyOrder(by_[index.column()], key);
      if (role == KeyRole) return key;
      return {};
    }
    // The area column keeps the default alignment; every number is aligned right.
    if (role == Qt::TextAlignmentRole) return c == 0 ? QVariant() : QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
    if (role != Qt::DisplayRole && role != Qt::UserRole) return {};
    const bool display = role == Qt::DisplayRole;
    // DisplayRole gives text, and UserRole (the proxy's sort role) gives the number behind it, so
    // 10 sorts after 9.
    const auto count = [&](int n) { return display ? QVariant(QString::number(n)) : QVariant(n); };
    // Shares sort with "none" below 0 %.
    const auto share = [&](const std::optional<double>& v) {
      return display ? QVariant(Percent(v)) : QVariant(v ? *v : -1.0);
    };
    switch (c) {
    case 0:
      // An area sorts by its position in HomeAreaOrder, not by its name.
      return display ? QVariant(TopicTypeToName(HomeAreaOrder[a])) : QVariant(a);
    case 1:
      // Counts every case of the group, and is the same on each of its area rows.
      return count(g.Cases);
    case 2:
      // The class columns run from class 1 to 3 and end with class 0, not calculated.
      return count(area.Classes[1]);
    case 3:
      return count(area.Classes[2]);
    case 4:
      return count(area.Classes[3]);
    case 5:
      return count(area.Classes[0]);
    case 6:
      return share(area.ShareAtRisk());
    case 7: {
      const double ha = RoundedAreaSum(g.AreaHa);
      // The sum is rounded by RoundedAreaSum before it is shown or sorted. A group where no case
      // has an area shows a dash and sorts as -1, below every sum.
      if (!g.CasesWithArea) return display ? QVariant(QStringLiteral("\u2013")) : QVariant(-1.0);
      return display ? QVariant(QLocale().toString(ha, 'f', 2)) : QVariant(ha);
    }
    case 8:
      return share(area.AreaShareAtRisk());
    default:
      return {};
    }
  }

 private:
  int Keys() const { return static_cast<int>(by_.size()); }
  std::vector<TSummaryKey> by_;
  std::vector<TSummaryGroup> groups_;
  bool hasArea_ = false;
};

// Builds two rows of choices above a splitter holding the grid and the trend box, and wires the
// combos to Rebuild and the area filter. It then calls Rebuild once, so the grid has its columns
// before any run.
TBatchSummaryView::TBatchSummaryView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("tsBatchSummary"));
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  first_ = new QComboBox(this);
  first_->setObjectName(QStringLiteral("cbSummaryBy"));
  second_ = new QComboBox(this);
  second_->setObjectName(QStringLiteral("cbSummaryThenBy"));
  // "(nothing)" carries -1, which Grouping reads as no second key; every other entry carries its
  // TSummaryKey.
  second_->addItem(QStringLiteral("(nothing)"), -1);
  for (int k = 0; k < SummaryKeyCount; ++k) {
    first_->addItem(QLatin1String(KeyTitles[k]).toString().toLower(), k);
    second_->addItem(QLatin1String(KeyTitles[k]).toString().toLower(), k);
  }
  area_ = new QComboBox(this);
  area_->setObjectName(QStringLiteral("cbSummaryArea"));
  // -1 stands for no area filter.
  area_->addItem(QStringLiteral("all areas"), -1);
  for (int a = 0; a < AREA_COUNT; ++a)
    area_->addItem(TopicTypeToName(HomeAreaOrder[a]), a);
  showCases_ = new QPushButton(QStringLiteral("Show these cases"), this);
  showCases_->setObjectName(QStringLiteral("btnSummaryShowCases"));
  showCases_->setToolTip(QStringLiteral("Show the cases of the chosen group in the case list (or double-click it)"));
  auto* by = new QLabel(QStringLiteral("Group by"), this);
  by->setBuddy(first_);
  auto* then = new QLabel(QStringLiteral("then by"), this);
  then->setBuddy(second_);
  auto* area = new QLabel(QStringLiteral("Area"), this);
  area->setBuddy(area_);
  // Two short rows: the batch page gives the Results tab half a 1024-pixel
  // window, and one long row would widen the page beyond it.
  bar->addWidget(by);
  bar->addWidget(first_);
  bar->addWidget(then);
  bar->addWidget(second_);
  bar->addStretch(1);
  auto* bar2 = new QHBoxLayout;
  bar2->addWidget(area);
  bar2->addWidget(area_);
  bar2->addStretch(1);
  bar2->addWidget(showCases_);
  layout->addLayout(bar);
  layout->addLayout(bar2);

  model_ = new TSummaryTableModel(this);
  proxy_ = new QSortFilterProxyModel(this);
  proxy_->setSourceModel(model_);
  // Sorting uses the model's UserRole values, not the shown text.
  proxy_->setSortRole(Qt::UserRole);
  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("grdBatchSummary"));
  grid_->setModel(proxy_);
  grid_->setSortingEnabled(true);
  // The groups in the order of their keys until a column title is clicked
  // (the sort keeps that order among equals).
  grid_->sortByColumn(0, Qt::AscendingOrder);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // With a single selection, the current row names exactly one group.
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->verticalHeader()->hide();
  grid_->verticalHeader()->setDefaultSectionSize(20);

  trendBox_ = new QWidget(this);
  auto* trendLayout = new QVBoxLayout(trendBox_);
  trendLayout->setContentsMargins(0, 0, 0, 0);
  auto* trendBar = new QHBoxLayout;
  measure_ = new QComboBox(trendBox_);
  measure_->setObjectName(QStringLiteral("cbTrendMeasure"));
  measure_->addItem(QStringLiteral("share of the cases"));
  measure_->addItem(QStringLiteral("share of the treated area"));
  auto* measure = new QLabel(QStringLiteral("Trend of the"), trendBox_);
  measure->setBuddy(measure_);
  save_ = new QPushButton(QStringLiteral("Save chart..."), trendBox_);
  save_->setObjectName(QStringLiteral("btnSaveTrend"));
  trendBar->addWidget(measure);
  trendBar->addWidget(measure_);
  trendBar->addStretch(1);
  trendBar->addWidget(save_);
  trendLayout->addLayout(trendBar);
  chart_ = new QChartView(trendBox_);
  chart_->setObjectName(QStringLiteral("chtBatchTrend"));
  chart_->setRenderHint(QPainter::Antialiasing);
  // Room for the title's lines, the plot and the legend.
  chart_->setMinimumSize(380, 420);
  trendLayout->addWidget(chart_, 1);
  note_ = new QLabel(trendBox_);
  note_->setObjectName(QStringLiteral("lblTrendNote"));
  note_->setWordWrap(true);
  trendLayout->addWidget(note_);

  auto* split = new QSplitter(Qt::Vertical, this);
  split->addWidget(grid_);
  split->addWidget(trendBox_);
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 1);
  layout->addWidget(split, 1);

  connect(first_, &QComboBox::currentIndexChanged, this, &TBatchSummaryView::Rebuild);
  connect(second_, &QComboBox::currentIndexChanged, this, &TBatchSummaryView::Rebuild);
  connect(area_, &QComboBox::currentIndexChanged, this, [this] {
    // The area column sits right after the key columns. The pattern is the escaped area name,
    // anchored at both ends, so only that exact name passes; an empty pattern lets every row
    // through.
    const int a = area_->currentData().toInt();
    const int column = static_cast<int>(shownBy_.size());
    proxy_->setFilterKeyColumn(column);
    proxy_->setFilterRegularExpression(
        a < 0 ? QString() : QStringLiteral("^%1$").arg(QRegularExpression::escape(TopicTypeToName(HomeAreaOrder[a]))));
  });
  connect(measure_, &QComboBox::currentIndexChanged, this, &TBatchSummaryView::UpdateTrend);
  connect(grid_, &QTableView::doubleClicked, this, &TBatchSummaryView::ShowCurrentGroup);
  connect(showCases_, &QPushButton::clicked, this, &TBatchSummaryView::ShowCurrentGroup);
  connect(save_, &QPushButton::clicked, this, [this] {
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save the trend chart"), QString(),
                                                      QStringLiteral("PNG image (*.png);;SVG image (*.svg)"));
    if (path.isEmpty()) return;
    // An empty return means nothing was written.
    const QString written = SaveTrend(path);
    if (written.isEmpty())
      QMessageBox::warning(this, QStringLiteral("Save chart"),
                           QStringLiteral("The chart could not be written to \"%1\". Choose another file or folder.")
                               .arg(QDir::toNativeSeparators(path)));
  });
  // The trend follows the group chosen when the years are crossed with another key.
  connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
    // With the year alone, the chosen row does not change the trend, so the chart is not redrawn.
    if (shownBy_.size() > 1) UpdateTrend();
  });
  Rebuild();
}

void TBatchSummaryView::SetRun(std::shared_ptr<const std::vector<TBatchCase>> cases,
                               std::shared_ptr<const std::vector<TCaseClasses>> classes, bool anyArea,
                               std::optional<TBatchSummary> summary, std::optional<TBatchSummary> years,
                               const QString& title) {
  cases_ = std::move(cases);
  classes_ = std::move(classes);
  // The classes are padded with default entries to the number of cases, on a copy because the
  // shared list is const. This keeps every (*classes_)[i] below in range.
  if (classes_->size() != cases_->size()) {
    auto all = std::make_shared<std::vector<TCaseClasses>>(*classes_);
    all->resize(cases_->size());
    classes_ = std::move(all);
  }
  title_ = title;
  hasArea_ = anyArea;
  // The run's summaries replace any kept from before; Rebuild and UpdateTrend use them while the
  // grouping fits.
  summary_ = std::move(summary);
  years_ = std::move(years);
  Rebuild();
}

std::vector<TSummaryKey> TBatchSummaryView::Grouping() const {
  // The first key is always taken. The second is added only when one is chosen and it differs from
  // the first, so year then year gives {skYear}.
  std::vector<TSummaryKey> by{static_cast<TSummaryKey>(first_->currentData().toInt())};
  const int second = second_->currentData().toInt();
  if (second >= 0 && second != by.front()) by.push_back(static_cast<TSummaryKey>(second));
  return by;
}

void TBatchSummaryView::SetGrouping(const std::vector<TSummaryKey>& by) {
  if (by.empty()) return;
  // The first combo is blocked so its change does not rebuild for a half-set grouping. The second
  // combo's change rebuilds with both keys set, and the explicit Rebuild covers the case where the
  // second combo's index does not change.
  const QSignalBlocker block(first_);
  first_->setCurrentIndex(first_->findData(static_cast<int>(by[0])));
  second_->setCurrentIndex(by.size() > 1 ? second_->findData(static_cast<int>(by[1])) : 0); // rebuilds
  Rebuild();
}

TSheetTable TBatchSummaryView::Table() const {
  // The grid's summary is of the grouping chosen: Rebuild follows every choice.
  if (summary_ && summary_->By() == Grouping())
    return {QStringLiteral("summary"), summary_->TableColumns(), summary_->TableRows()};
  // Otherwise a summary is gathered from all cases for this call alone, since the method is const
  // and cannot keep it.
  TBatchSummary summary(Grouping());
  for (size_t i = 0; i < cases_->size(); ++i)
    summary.Add((*cases_)[i], (*classes_)[i]);
  return {QStringLiteral("summary"), summary.TableColumns(), summary.TableRows()};
}

void TBatchSummaryView::Rebuild() {
  shownBy_ = Grouping();
  // A run gathers the summary of the grouping shown when it started.
  if (!summary_ || summary_->By() != shownBy_) {
    summary_.emplace(shownBy_);
    for (size_t i = 0; i < cases_->size(); ++i)
      summary_->Add((*cases_)[i], (*classes_)[i]);
  }
  model_->Set(shownBy_, summary_->Groups(), hasArea_);
  grid_->resizeColumnsToContents();
  // The area filter names the column by position, which the grouping moves.
  proxy_->setFilterKeyColumn(static_cast<int>(shownBy_.size()));
  // The trend box shows only when the year is one of the keys.
  const bool byYear = std::find(shownBy_.begin(), shownBy_.end(), skYear) != shownBy_.end();
  trendBox_->setVisible(byYear);
  showCases_->setEnabled(!cases_->empty());
  measure_->setEnabled(hasArea_);
  // Without any treated area, only the share of cases can be charted.
  if (!hasArea_) measure_->setCurrentIndex(0);
  if (byYear) UpdateTrend();
}

QStringList TBatchSummaryView::CurrentKeys() const {
  const QModelIndex current = grid_->currentIndex();
  if (!current.isValid()) return {};
  // The proxy row is mapped back so the key columns of the model's own row are read.
  const int row = proxy_->mapToSource(current).row();
  QStringList keys;
  for (size_t k = 0; k < shownBy_.size(); ++k)
    keys << model_->index(row, static_cast<int>(k)).data(KeyRole).toString();
  return keys;
}

void TBatchSummaryView::ShowCurrentGroup() {
  const QStringList keys = CurrentKeys();
  // Without a current row, a tooltip by the button asks for a group instead of emitting.
  if (keys.isEmpty()) {
    QToolTip::showText(QCursor::pos(), QStringLiteral("Choose a group in the table first."), showCases_);
    return;
  }
  emit ShowGroup(shownBy_, keys);
}

void TBatchSummaryView::UpdateTrend() {
  // Crossed with another key, the trend is of the chosen group's value of
  // that key; otherwise of every case.
  int other = -1; // the key crossed with the year, if one is and a group is chosen
  QString otherValue;
  const QStringList keys = CurrentKeys();
  // Grouping never repeats a key, so at most one of the two keys is not the year. That key is used
  // only while a row is current.
  for (size_t k = 0; k < shownBy_.size(); ++k)
    if (shownBy_[k] != skYear && !keys.isEmpty()) {
      other = shownBy_[k];
      otherValue = keys[static_cast<qsizetype>(k)];
    }
  // The trend of every case is the summary by year alone: the grid's, if
  // it is grouped so, else worked out once per run.
  const std::vector<TSummaryKey> yearAlone{skYear};
  // The year-only summary of all cases is gathered here only when neither the run nor the grid
  // provides one. It is then kept in years_ until the next SetRun.
  if (other < 0 && !years_ && !(summary_ && summary_->By() == yearAlone)) {
    years_.emplace(yearAlone);
    for (size_t i = 0; i < cases_->size(); ++i)
      years_->Add((*cases_)[i], (*classes_)[i]);
  }
  TBatchSummary ofGroup(yearAlone);
  // For a chosen group, the cases whose text for the other key equals the group's value, such as
  // every case of one crop, are gathered anew on each call.
  if (other >= 0)
    for (size_t i = 0; i < cases_->size(); ++i)
      if (CaseKeyText((*cases_)[i], static_cast<TSummaryKey>(other)) == otherValue)
        ofGroup.Add((*cases_)[i], (*classes_)[i]);
  // Prefers the chosen group, then the kept year summary, and otherwise uses the grid's summary,
  // which the check above ensures is by year alone in that case.
  const TBatchSummary& byYear = other >= 0 ? ofGroup : years_ ? *years_ : *summary_;
  // The area measure needs treated areas; without them the case share is drawn, whatever the combo
  // shows.
  const bool ofArea = measure_->currentIndex() == 1 && hasArea_;

  auto* chart = new QChart;
  chart->setAnimationOptions(QChart::NoAnimation);
  const QString what = ofArea ? QStringLiteral("Share of the treated area at possible risk or risk, by year")
                              : QStringLiteral("Share of the cases at possible risk or risk, by year");
  const QString scope = other >= 0 ? QStringLiteral("%1 \"%2\"").arg(QLatin1String(KeyTitles[other]), otherValue)
                                   : QStringLiteral("all cases of the run");
  // The run's title, a part to a line (" \u00b7 " parts), so that none is cut off.
  QStringList lines{QStringLiteral("<b>%1</b> (%2)").arg(what, scope.toHtmlEscaped())};
  for (const QString& part : title_.split(QStringLiteral(" \u00b7 ")))
    lines << part.toHtmlEscaped();
  chart->setTitle(lines.join(QStringLiteral("<br>")));

  std::vector<TSummaryGroup> years;
  int undated = 0;
  // The range-for binds non-const groups to what Groups() returns, so that vector is its own, and
  // moving groups out leaves byYear unchanged. The undated group is left out of the points, and
  // only its count is kept for the note.
  for (TSummaryGroup& g : byYear.Groups()) {
    if (g.Keys[0] == QLatin1String(NoDateText))
      undated = g.Cases;
    else
      years.push_back(std::move(g));
  }
  auto* xAxis = new QCategoryAxis(chart);
  xAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  QStringList few;
  for (const TSummaryGroup& g : years) {
    // A year with fewer than FewCases cases gets a "*" on its label and is listed in the note.
    const bool isFew = g.Cases < FewCases;
    if (isFew) few << QStringLiteral("%1 (%2)").arg(g.Keys[0]).arg(g.Cases);
    xAxis->append(g.Keys[0] + (isFew ? QStringLiteral("*") : QString()), g.Keys[0].toDouble());
  }
  const double firstYear = years.empty() ? 0 : years.front().Keys[0].toDouble();
  const double lastYear = years.empty() ? 1 : years.back().Keys[0].toDouble();
  // Takes the first and last group as the axis's ends, with half a year of margin on each side;
  // with no dated case the axis spans -0.5 to 1.5.
  xAxis->setRange(firstYear - 0.5, lastYear + 0.5);
  xAxis->setTitleText(QStringLiteral("year of the first application"));
  auto* yAxis = new QValueAxis(chart);
  // Shares are multiplied by 100 to fit the 0 to 100 axis, and six ticks put a label every 20 %.
  yAxis->setRange(0, 100);
  yAxis->setTickCount(6);
  yAxis->setLabelFormat(QStringLiteral("%d %"));
  yAxis->setTitleText(ofArea ? QStringLiteral("% of area") : QStringLiteral("% of cases"));
  chart->addAxis(xAxis, Qt::AlignBottom);
  chart->addAxis(yAxis, Qt::AlignLeft);

  for (int a = 0; a < AREA_COUNT; ++a) {
    auto* series = new QLineSeries(chart);
    series->setName(TopicTypeToName(HomeAreaOrder[a]));
    QPen pen(AreaColours[a]);
    pen.setWidthF(2);
    series->setPen(pen);
    series->setPointsVisible(true);
    // A year without a calculated case in the area has no point.
    std::map<int, QString> tips;
    for (const TSummaryGroup& g : years) {
      const TSummaryGroup::TArea& area = g.Areas[a];
      const std::optional<double> share = ofArea ? area.AreaShareAtRisk() : area.ShareAtRisk();
      const int year = g.Keys[0].toInt();
      if (share) series->append(year, *share * 100);
      // A tooltip is made for every year, with or without a point. Its first line always gives the
      // case share, whichever measure is drawn.
      QString tip = QStringLiteral("%1, %2: %3 of %4 calculated cases at possible risk or risk (%5)")
                        .arg(series->name(), g.Keys[0])
                        .arg(area.AtRisk())
                        .arg(area.Calculated())
                        .arg(Percent(area.ShareAtRisk()));
      tip += QStringLiteral("\n%1 No Risk, %2 Possible Risk, %3 Risk, %4 not calculated; %5 cases in the year")
                 .arg(area.Classes[1])
                 .arg(area.Classes[2])
                 .arg(area.Classes[3])
                 .arg(area.Classes[0])
                 .arg(g.Cases);
      if (hasArea_)
        tip += QStringLiteral("\nTreated area at possible risk or risk: %1 of %2 ha (%3)")
                   .arg(QLocale().toString(RoundedAreaSum(area.AreaAtRiskHa), 'f', 2),
                        QLocale().toString(RoundedAreaSum(area.AreaCalculatedHa), 'f', 2),
                        Percent(area.AreaShareAtRisk()));
      if (g.Cases < FewCases) tip += QStringLiteral("\nFewer than %1 cases: read with care.").arg(FewCases);
      tips[year] = tip;
    }
    chart->addSeries(series);
    series->attachAxis(xAxis);
    series->attachAxis(yAxis);
    // The tips are copied into the handler. A hover looks up the nearest whole year, because the
    // hovered x need not be exactly on the year.
    connect(series, &QLineSeries::hovered, chart_, [this, tips](const QPointF& point, bool state) {
      if (!state) return QToolTip::hideText();
      const auto found = tips.find(static_cast<int>(std::lround(point.x())));
      if (found != tips.end()) QToolTip::showText(QCursor::pos(), found->second, chart_);
    });
  }
  chart->legend()->setAlignment(Qt::AlignBottom);
  QChart* old = chart_->chart();
  chart_->setChart(chart);
  // setChart releases the previous chart without deleting it, so it is deleted here.
  delete old;

  QStringList notes;
  if (years.empty()) notes << QStringLiteral("No case has a date: there is no trend to show.");
  if (!few.isEmpty())
    notes << QStringLiteral("* Fewer than %1 cases in %2: read these years with care.")
                 .arg(FewCases)
                 .arg(few.join(QStringLiteral(", ")));
  if (undated > 0)
    notes << QStringLiteral("%1 case%2 without a date %3 not in the trend.")
                 .arg(undated)
                 .arg(undated == 1 ? QString() : QStringLiteral("s"))
                 .arg(undated == 1 ? QStringLiteral("is") : QStringLiteral("are"));
  // This explanation always ends the note, which SaveTrend also prints under the chart.
  notes << QStringLiteral("A case counts in the year of its first application, at possible risk or risk when the "
                          "worse of the area's calculated ratios is; cases not calculated in an area are left out of "
                          "its share.");
  note_->setText(notes.join(QLatin1Char(' ')));
  // Saving is offered only when there is at least one dated year.
  save_->setEnabled(!years.empty());
}

QString TBatchSummaryView::SaveTrend(const QString& path) {
  QString target = path;
  const QString suffix = QFileInfo(path).suffix().toLower();
  // Any other suffix gets ".png" added, so "trend.jpg" is written as "trend.jpg.png" and "trend"
  // as "trend.png".
  if (suffix != QLatin1String("png") && suffix != QLatin1String("svg")) target += QStringLiteral(".png");
  // Any text from WriteRefusal means the target is not written.
  if (!WriteRefusal(target).isEmpty()) return QString();
  // A size that reads well on paper, whatever the window's, with the note
  // (what "*" means, the cases left out) under the chart.
  const QSize chartSize(1000, 620);
  QFont noteFont = font();
  noteFont.setPointSizeF(noteFont.pointSizeF() * 0.9);
  // The note is measured wrapped to the image width less 20 pixels on each side, in a font 0.9
  // times the widget's. The image is the chart height plus that note height plus 16 pixels.
  const QRect noteRect =
      QFontMetrics(noteFont).boundingRect(QRect(20, 0, chartSize.width() - 40, 10000), Qt::TextWordWrap, note_->text());
  const QSize size(chartSize.width(), chartSize.height() + noteRect.height() + 16);
  QChart* chart = chart_->chart();
  const QSizeF shown = chart->size();
  // The shown chart is resized to the export size and its layout activated, so the render uses
  // that geometry. Both steps are undone after painting, leaving the view as it was.
  chart->resize(chartSize);
  if (chart->layout()) chart->layout()->activate();
  const auto paint = [&](QPainter& p) {
    p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    // Copies the scene's top-left chartSize region, where the chart lies, into the same region of
    // the output.
    chart->scene()->render(&p, QRectF(QPointF(0, 0), chartSize), QRectF(QPointF(0, 0), chartSize));
    p.setFont(noteFont);
    p.setPen(Qt::black);
    p.drawText(QRect(20, chartSize.height(), chartSize.width() - 40, noteRect.height() + 8), Qt::TextWordWrap,
               note_->text());
  };
  bool ok = false;
  // The format follows the suffix of the final target, after the ".png" default has been applied.
  if (QFileInfo(target).suffix().toLower() == QLatin1String("svg")) {
    QSvgGenerator svg;
    svg.setFileName(target);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(chart->title());
    QPainter p;
    if (p.begin(&svg)) {
      paint(p);
      // For SVG, success is whether the painter finished cleanly.
      ok = p.end();
    }
  } else {
    // The PNG has twice the pixels (2000 wide for 1000 logical) with a device pixel ratio of 2, so
    // the same paint code gives a sharper image; success is whether the image was saved.
    QImage image(size * 2, QImage::Format_ARGB32);
    image.setDevicePixelRatio(2);
    QPainter p(&image);
    paint(p);
    p.end();
    ok = image.save(target, "PNG");
  }
  chart->resize(shown);
  if (chart->layout()) chart->layout()->activate();
  // Returns the path actually written, suffix included, or an empty string, which the save
  // button's handler reports.
  return ok ? target : QString();
}
