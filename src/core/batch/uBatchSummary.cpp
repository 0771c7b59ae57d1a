/*
 * Turns the per-case results of a batch run into risk-class counts and grouped summary tables.
 * TRunTally keeps each case's per-area classes and counts. It passes each case to an optional
 * TBatchSummary grouped by the chosen keys, and to an extra year-only summary. TBatchSummary gives
 * each key value a small integer id per key position and finds a case's group by the vector of
 * those ids. It then adds up cases, classes and treated area. Order sorts the groups by their key
 * texts for Groups and TableRows. YearOfCell reads a year from a source cell.
 */
#include "core/batch/uBatchSummary.h"

#include "core/calc/uCalc.h"
#include "core/model/TPRA.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

const char* const AreaKeys[AREA_COUNT] = {"aquatic", "terrestrial", "bees", "nta", "groundwater", "dietary"};

// Years a date can name: earlier or later numbers are no year.
constexpr int FirstYear = 1000, LastYear = 9999;

// Only whole finite numbers from FirstYear to LastYear are years: 2021.5, 999 and NaN all give
// nullopt.
std::optional<int> Year(double value) {
  if (!std::isfinite(value) || value != std::floor(value) || value < FirstYear || value > LastYear) return std::nullopt;
  return static_cast<int>(value);
}

} // namespace

// The year-only summary is made only when the year is one of several keys; with the year alone,
// Summary is already grouped by year.
TRunTally::TRunTally(const std::vector<TSummaryKey>& by) {
  if (!by.empty()) Summary.emplace(by);
  if (by.size() > 1 && std::find(by.begin(), by.end(), skYear) != by.end()) Years.emplace(std::vector{skYear});
}

// Counts is indexed by class 0..3 per area. AnyArea becomes true for any present area value, even
// a negative one that the summary's Add ignores.
void TRunTally::Add(const TBatchCase& c, const TCaseResult& result) {
  const TCaseClasses classes = CaseClasses(result);
  Classes.push_back(classes);
  for (int a = 0; a < AREA_COUNT; ++a)
    ++Counts[a][classes[a]];
  AnyArea = AnyArea || c.AreaHa.has_value();
  if (Summary) Summary->Add(c, classes);
  if (Years) Years->Add(c, classes);
}

// Printing to 12 significant digits and parsing back hides float sum noise: 0.1 + 0.2, which is
// 0.30000000000000004, gives 0.3.
double RoundedAreaSum(double hectares) {
  return QString::number(hectares, 'g', 12).toDouble();
}

const char* AreaKey(int areaIndex) {
  return AreaKeys[areaIndex];
}

// Linear, case-sensitive match against SummaryKeyNames; an unknown name gives nullopt.
std::optional<TSummaryKey> SummaryKeyOf(const QString& name) {
  for (int k = 0; k < SummaryKeyCount; ++k)
    if (name == QLatin1String(SummaryKeyNames[k])) return static_cast<TSummaryKey>(k);
  return std::nullopt;
}

// Outside a date column, a number is the year itself. Inside one, a number counts spreadsheet days
// and its fraction (the time) is dropped. Day 1 counts from 1899-12-31 and gives 1900-01-01, so
// its year is 1900.
std::optional<int> YearOfCell(const QVariant& cell, bool dateColumn) {
  if (cell.isNull()) return std::nullopt;
  switch (cell.typeId()) {
  case QMetaType::QDate:
    return Year(cell.toDate().year());
  case QMetaType::QDateTime:
    return Year(cell.toDateTime().date().year());
  case QMetaType::Int:
  case QMetaType::LongLong:
  case QMetaType::Double: {
    const double value = cell.toDouble();
    if (!dateColumn) return Year(value);
    // Spreadsheets count day 1 as 1900-01-01 and hold a 29 February 1900
    // that never was (day 60): from day 61 on, days count from 1899-12-30.
    if (!std::isfinite(value) || value < 1 || value > 2958465) return std::nullopt;
    const QDate origin = value < 61 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    return Year(origin.addDays(static_cast<qint64>(std::floor(value))).year());
  }
  default:
    break;
  }
  // Any other type is read as text. In a date column the text is searched for a year rather than
  // parsed as a date.
  const QString text = cell.toString().trimmed();
  if (!dateColumn) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? Year(value) : std::nullopt;
  }
  // Whatever the order of day and month, the year is the one four-digit
  // number of the text.
  static const QRegularExpression fourDigits(QStringLiteral("(?<!\\d)(\\d{4})(?!\\d)"));
  // Exactly one standalone four-digit run must exist. "12/03/2021" gives 2021; "2020-2021" and
  // "12345" give nullopt.
  QRegularExpressionMatchIterator it = fourDigits.globalMatch(text);
  if (!it.hasNext()) return std::nullopt;
  const int year = it.next().captured(1).toInt();
  if (it.hasNext()) return std::nullopt;
  return Year(year);
}

TCaseClasses CaseClasses(const TPRA& pra) {
  return CaseClasses(ResultOf(pra));
}

TCaseClasses CaseClasses(const TCaseResult& result) {
  TCaseClasses classes{};
  for (int a = 0; a < AREA_COUNT; ++a)
    classes[a] = CaseAreaClass(result.Etr[a][0], result.Class[a][0], result.Etr[a][1], result.Class[a][1]);
  return classes;
}

QString CaseKeyText(const TBatchCase& c, TSummaryKey key) {
  switch (key) {
  case skCrop:
    return c.Crop;
  case skPesticide:
    // A pesticide is shown by its name, else by its id, else as empty text.
    return !c.Pesticide.isEmpty() ? c.Pesticide : c.PeId ? QString::number(*c.PeId) : QString();
  case skLocation:
    return c.Location;
  case skFarm:
    return c.Farm;
  case skYear:
    return c.Year ? QString::number(*c.Year) : QLatin1String(NoDateText);
  }
  return QString();
}

// The fraction of calculated cases at risk, or nullopt when no case in the area was calculated,
// which avoids dividing by zero.
std::optional<double> TSummaryGroup::TArea::ShareAtRisk() const {
  if (Calculated() == 0) return std::nullopt;
  return static_cast<double>(AtRisk()) / Calculated();
}

std::optional<double> TSummaryGroup::TArea::AreaShareAtRisk() const {
  if (AreaCalculatedHa <= 0) return std::nullopt;
  return AreaAtRiskHa / AreaCalculatedHa;
}

// Years compare as numbers, with the no-date text after every year: "2019" < "2020" < NoDateText.
// Other keys compare case-insensitively first, and case-sensitively only to order texts that
// differ just in case.
bool TBatchSummary::TKeyLess::operator()(const QStringList& a, const QStringList& b) const {
  for (size_t k = 0; k < By.size(); ++k) {
    const QString &x = a[k], &y = b[k];
    if (x == y) continue;
    if (By[k] == skYear) {
      const bool xNone = x == QLatin1String(NoDateText), yNone = y == QLatin1String(NoDateText);
      if (xNone != yNone) return yNone;
      return x.toInt() < y.toInt();
    }
    if (const int c = x.compare(y, Qt::CaseInsensitive); c != 0) return c < 0;
    return x < y;
  }
  return false;
}

TBatchSummary::TBatchSummary(std::vector<TSummaryKey> by)
    : by_(std::move(by)), texts_(by_.size()), years_(by_.size()), scratch_(by_.size()) {}

// Mixes the ids in order, so (1,2) and (2,1) hash differently.
size_t TBatchSummary::TIdsHash::operator()(const std::vector<int>& ids) const {
  size_t h = 0;
  for (int id : ids)
    h = h * 1000003u ^ static_cast<size_t>(id);
  return h;
}

// Ids are given in order of first appearance at each key position: 0, 1, 2 and so on. Cases
// without a year all share the id of the smallest long long, which no int year can equal.
int TBatchSummary::PartId(size_t position, const TBatchCase& c) {
  const TSummaryKey key = by_[position];
  if (key == skYear) {
    // No year is a number no year can be.
    const long long year = c.Year ? *c.Year : std::numeric_limits<long long>::min();
    auto& years = years_[position];
    return years.try_emplace(year, static_cast<int>(years.size())).first->second;
  }
  QHash<QString, int>& texts = texts_[position];
  const auto find = [&](const QString& text) {
    auto found = texts.constFind(text);
    if (found == texts.constEnd()) found = texts.insert(text, static_cast<int>(texts.size()));
    return found.value();
  };
  switch (key) {
  case skCrop:
    return find(c.Crop);
  case skLocation:
    return find(c.Location);
  case skFarm:
    return find(c.Farm);
  default:
    // The pesticide key groups by name, or by the id's text when the name is empty.
    return !c.Pesticide.isEmpty() ? find(c.Pesticide) : find(CaseKeyText(c, key));
  }
}

// Groups are found by their vector of ids rather than by comparing texts. scratch_ is reused to
// avoid an allocation per case.
void TBatchSummary::Add(const TBatchCase& c, const TCaseClasses& classes) {
  for (size_t k = 0; k < by_.size(); ++k)
    scratch_[k] = PartId(k, c);
  auto found = ids_.find(scratch_);
  if (found == ids_.end()) {
    // A group's texts are those of its first case.
    TSummaryGroup group;
    for (TSummaryKey key : by_)
      group.Keys << CaseKeyText(c, key);
    groups_.push_back(std::move(group));
    found = ids_.emplace(scratch_, static_cast<int>(groups_.size()) - 1).first;
  }
  TSummaryGroup& g = groups_[static_cast<size_t>(found->second)];
  ++cases_;
  ++g.Cases;
  // A negative, infinite or missing area is none.
  const bool withArea = c.AreaHa && std::isfinite(*c.AreaHa) && *c.AreaHa >= 0;
  if (withArea) {
    hasArea_ = true;
    ++g.CasesWithArea;
    g.AreaHa += *c.AreaHa;
  }
  for (int a = 0; a < AREA_COUNT; ++a) {
    const int riskClass = classes[a];
    TSummaryGroup::TArea& area = g.Areas[a];
    ++area.Classes[riskClass];
    // Not-calculated cases add no area. Classes 2 and 3 (possible risk and risk) both count as
    // area at risk.
    if (withArea && riskClass != 0) {
      area.AreaCalculatedHa += *c.AreaHa;
      if (riskClass >= 2) area.AreaAtRiskHa += *c.AreaHa;
    }
  }
}

// Returns group indexes sorted by key texts; groups_ itself stays in the order of first
// appearance.
std::vector<int> TBatchSummary::Order() const {
  std::vector<int> order(groups_.size());
  std::iota(order.begin(), order.end(), 0);
  const TKeyLess less{by_};
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    return less(groups_[static_cast<size_t>(a)].Keys, groups_[static_cast<size_t>(b)].Keys);
  });
  return order;
}

std::vector<TSummaryGroup> TBatchSummary::Groups() const {
  std::vector<TSummaryGroup> groups;
  groups.reserve(groups_.size());
  for (int g : Order())
    groups.push_back(groups_[static_cast<size_t>(g)]);
  return groups;
}

// treated_area_ha appears only when some case had a usable area.
QStringList TBatchSummary::TableColumns() const {
  QStringList columns;
  for (TSummaryKey key : by_)
    columns << QLatin1String(SummaryKeyNames[key]);
  columns << QStringLiteral("area") << QStringLiteral("cases") << QStringLiteral("no_risk")
          << QStringLiteral("possible_risk") << QStringLiteral("risk") << QStringLiteral("not_calculated")
          << QStringLiteral("share_at_risk");
  if (hasArea_) columns << QStringLiteral("treated_area_ha");
  return columns;
}

// Each group gives one row per area, with the group's case count repeated in each. The class
// counts follow the order no_risk, possible_risk, risk, not_calculated. The treated area is null
// for a group without any area, and the share is null where nothing was calculated.
std::vector<QVariantList> TBatchSummary::TableRows() const {
  std::vector<QVariantList> rows;
  rows.reserve(groups_.size() * AREA_COUNT);
  for (int index : Order()) {
    const TSummaryGroup& g = groups_[static_cast<size_t>(index)];
    const QStringList& keys = g.Keys;
    for (int a = 0; a < AREA_COUNT; ++a) {
      const TSummaryGroup::TArea& area = g.Areas[a];
      QVariantList row;
      for (const QString& key : keys)
        row << key;
      row << QString::fromLatin1(AreaKeys[a]) << g.Cases << area.Classes[1] << area.Classes[2] << area.Classes[3]
          << area.Classes[0];
      const std::optional<double> share = area.ShareAtRisk();
      row << (share ? QVariant(*share) : QVariant());
      if (hasArea_) row << (g.CasesWithArea > 0 ? QVariant(RoundedAreaSum(g.AreaHa)) : QVariant());
      rows.push_back(std::move(row));
    }
  }
  return rows;
}
