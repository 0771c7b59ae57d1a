#pragma once

#include "core/batch/uBatchRun.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <array>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

// What the cases of a run can be grouped by, as the command line names them.
enum TSummaryKey : int { skCrop, skPesticide, skLocation, skFarm, skYear };
inline constexpr int SummaryKeyCount = 5;
inline constexpr const char* SummaryKeyNames[SummaryKeyCount] = {"crop", "pesticide", "location", "farm", "year"};
std::optional<TSummaryKey> SummaryKeyOf(const QString& name);

// The year group of a case whose applications carry no readable date.
inline constexpr char NoDateText[] = "no date";
// A year with fewer cases than this is marked in the trend.
inline constexpr int FewCases = 30;

// The year of a spreadsheet cell: a `year` column holds a whole number, a
// `date` column a date, a day number as spreadsheets count them (1 is
// 1900-01-01) or a text such as "2024-05-16" or "16.05.2024" (its one
// four-digit number). Nothing when the cell says no year.
std::optional<int> YearOfCell(const QVariant& cell, bool dateColumn);

// The risk class of a case in each area, in HomeAreaOrder (0 not
// calculated, 1 no risk .. 3 risk), by CaseAreaClass.
using TCaseClasses = std::array<int, AREA_COUNT>;
TCaseClasses CaseClasses(const TPRA& pra);
TCaseClasses CaseClasses(const TCaseResult& result);

// The text of a case's group under a key: its crop, pesticide (the name the
// source gives, else its id), location, farm, or year (NoDateText without).
QString CaseKeyText(const TBatchCase& c, TSummaryKey key);

// The cases of one group and how they fall in each area.
struct TSummaryGroup {
  QStringList Keys; // one text per grouping, in the order asked
  int Cases = 0;
  int CasesWithArea = 0;
  double AreaHa = 0; // the cases' treated areas, summed (a plot treated with two pesticides counts twice)
  struct TArea {
    std::array<int, 4> Classes{}; // cases per class: 0 not calculated, 1 no risk, 2 possible risk, 3 risk
    double AreaCalculatedHa = 0, AreaAtRiskHa = 0;
    int Calculated() const { return Classes[1] + Classes[2] + Classes[3]; }
    int AtRisk() const { return Classes[2] + Classes[3]; }
    // Possible risk or risk, over the calculated cases; nothing when none is.
    std::optional<double> ShareAtRisk() const;
    // The same over the treated area of the calculated cases that have one.
    std::optional<double> AreaShareAtRisk() const;
  };
  std::array<TArea, AREA_COUNT> Areas{}; // in HomeAreaOrder
};

// The summary of a run, gathered case by case in one pass: memory grows
// with the number of groups, never with the number of cases. A case finds
// its group by numbers given to the texts (and years) met so far; the texts
// of a group are made once, and the groups put in order when asked for.
class TBatchSummary {
 public:
  explicit TBatchSummary(std::vector<TSummaryKey> by);
  const std::vector<TSummaryKey>& By() const { return by_; }
  void Add(const TBatchCase& c, const TCaseClasses& classes);
  // Whether any case gave its treated area.
  bool HasArea() const { return hasArea_; }
  int Cases() const { return cases_; }
  // The groups in order of their keys: texts alphabetically (the empty text
  // first), years from the earliest, "no date" last.
  std::vector<TSummaryGroup> Groups() const;

  // As a table, one row per group and area: a column per grouping (named
  // as the key), then area (lower case), cases, no_risk, possible_risk,
  // risk, not_calculated, share_at_risk (empty when no case is calculated)
  // and, when the source has it, treated_area_ha (a RoundedAreaSum). Numbers stay numbers.
  QStringList TableColumns() const;
  std::vector<QVariantList> TableRows() const;

 private:
  struct TKeyLess {
    std::vector<TSummaryKey> By;
    bool operator()(const QStringList& a, const QStringList& b) const;
  };
  struct TIdsHash {
    size_t operator()(const std::vector<int>& ids) const;
  };
  // The number of a case's text (or year) under the key at `position`.
  int PartId(size_t position, const TBatchCase& c);
  // The groups in the order of their keys.
  std::vector<int> Order() const;
  std::vector<TSummaryKey> by_;
  std::vector<QHash<QString, int>> texts_;                  // per key: the texts met
  std::vector<std::unordered_map<long long, int>> years_;   // per year key: the years met (a sentinel for none)
  std::unordered_map<std::vector<int>, int, TIdsHash> ids_; // the group of each combination of numbers
  std::vector<int> scratch_;                                // a case's numbers
  std::vector<TSummaryGroup> groups_;                       // in the order met
  bool hasArea_ = false;
  int cases_ = 0;
};

// What the views of a finished run show at once, gathered case by case as
// the results come in (a run does it on its own thread, so that the window
// does not wait for it when the run ends): each case's classes, the cases
// per area and class, the summary under one grouping and, when that crosses
// the year with another key, the summary by year alone (the trend of every case).
struct TRunTally {
  // `by`: the grouping of the summary; none gathers no summary.
  explicit TRunTally(const std::vector<TSummaryKey>& by = {});
  void Add(const TBatchCase& c, const TCaseResult& result);
  std::vector<TCaseClasses> Classes; // in case order
  // Cases per area (HomeAreaOrder) and class (0 not calculated, 1 no risk .. 3 risk).
  std::array<std::array<int, 4>, AREA_COUNT> Counts{};
  bool AnyArea = false; // whether any case gives a treated area, even one the summary leaves out
  std::optional<TBatchSummary> Summary, Years;
};

// A sum of areas to twelve digits: every digit the parts give and none of
// the rounding of their sum (70.9 ha, not 70.89999999999999).
double RoundedAreaSum(double hectares);

// The lower-case name of an area, as batch --format csv names its columns.
const char* AreaKey(int areaIndex);
