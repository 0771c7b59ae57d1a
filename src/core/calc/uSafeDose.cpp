#include "core/calc/uSafeDose.h"

#include "core/calc/uCalc.h"
#include "core/model/TPRA.h"
#include "core/model/TVariableList.h"

#include <QStringList>
#include <cmath>

namespace {

constexpr double LowestFactor = 1e-6, HighestFactor = 1e6, Precision = 1e-9;
constexpr const auto& Areas = HomeAreaOrder;

// A PRA to evaluate on: each evaluation takes the state of the base again.
class TEvaluator {
 public:
  TEvaluator(const TPRA& base, const TVariableList& catalogue) : base_(base), work_(catalogue) {
    m_ = base.ApplicationTopic.FindValue("M")->Value;
    const TVariableValue* stacked = base.ApplicationTopic.FindValue("MSTACKED");
    mStacked_ = stacked ? stacked->Value : UNDEFINED_VALUE;
  }
  // The ETR's value at factor f (undefined: -9999).
  double Etr(double f, int area, const char* name) {
    for (int t = 0; t < TOPIC_TYPE_COUNT; ++t)
      work_.GetTopic(t)->CopyLoaded(*base_.GetTopic(t));
    work_.ApplicationTopic.SetValue("M", m_ * f);
    if (mStacked_ != UNDEFINED_VALUE) work_.ApplicationTopic.SetValue("MSTACKED", mStacked_ * f);
    work_.CalculateAll(false);
    ++Evaluations;
    const TVariableValue* v = work_.GetAssessment(area)->Scenario.FindValue(name);
    return v ? v->Value : UNDEFINED_VALUE;
  }
  double M() const { return m_; }
  int Evaluations = 0;

 private:
  const TPRA& base_;
  TPRA work_;
  double m_, mStacked_;
};

// The largest factor at which the ETR stays below the line.
// No Risk wants an ETR below 1; Possible Risk allows one of 100 itself.
bool Below(double etr, double line) {
  return line >= 100 ? etr <= line : etr < line;
}

TDoseLimit LimitOf(TEvaluator& e, int area, const char* name, double line) {
  TDoseLimit limit;
  limit.LimitedBy = QStringLiteral("%1 %2").arg(TopicTypeToName(area), QLatin1String(name));
  const double low = e.Etr(LowestFactor, area, name);
  if (low == UNDEFINED_VALUE || !std::isfinite(low)) {
    // Calculated at the dose itself only by forcing: the other doses are not forced.
    limit.Kind = TDoseLimitKind::NotCalculated;
    limit.Reason = QStringLiteral("not calculated at other doses (inputs incomplete)");
    return limit;
  }
  if (!Below(low, line)) {
    limit.Kind = TDoseLimitKind::AlwaysAbove;
    limit.Reason = QStringLiteral("above the line even at a millionth of the dose");
    return limit;
  }
  const double high = e.Etr(HighestFactor, area, name);
  if (high != UNDEFINED_VALUE && std::isfinite(high) && Below(high, line)) {
    limit.Kind = TDoseLimitKind::NotReached;
    limit.Reason = QStringLiteral("not reached up to a million times the dose");
    return limit;
  }
  // Bisection on the logarithm of the factor: lo below the line, hi at or above.
  double lo = LowestFactor, hi = HighestFactor;
  while (hi / lo > 1 + Precision) {
    const double mid = std::sqrt(lo * hi);
    const double etr = e.Etr(mid, area, name);
    if (etr != UNDEFINED_VALUE && std::isfinite(etr) && Below(etr, line))
      lo = mid;
    else
      hi = mid;
  }
  limit.Kind = TDoseLimitKind::Found;
  limit.Dose = e.M() * lo;
  return limit;
}

// How strongly a limit binds when limits are combined: a ratio not calculated
// leaves the whole unknown, one above the line at any dose binds more than
// any dose found, and one never reached does not bind at all.
int Rank(TDoseLimitKind kind) {
  switch (kind) {
  case TDoseLimitKind::NotCalculated:
    return 3;
  case TDoseLimitKind::AlwaysAbove:
    return 2;
  case TDoseLimitKind::Found:
    return 1;
  case TDoseLimitKind::NotReached:
    return 0;
  }
  return 3;
}

// The tighter of two limits; `first` tells that `into` holds nothing yet.
void Combine(TDoseLimit& into, const TDoseLimit& limit, bool& first) {
  if (first || Rank(limit.Kind) > Rank(into.Kind) ||
      (limit.Kind == TDoseLimitKind::Found && into.Kind == TDoseLimitKind::Found && *limit.Dose < *into.Dose))
    into = limit;
  first = false;
}

} // namespace

TSafeDose ComputeSafeDose(const TPRA& pra, const TVariableList& catalogue) {
  TSafeDose result;
  const TVariableValue* m = pra.ApplicationTopic.FindValue("M");
  if (m) result.Unit = m->Variable->Unit;
  result.M = m ? m->Value : UNDEFINED_VALUE;
  result.HasDose = m && m->Value != UNDEFINED_VALUE && m->Value > 0;
  if (m) result.LargestM = m->Variable->RangeMax;
  TEvaluator evaluator(pra, catalogue);
  bool firstNo = true, firstPossible = true;
  for (TTopicType area : Areas) {
    TAreaSafeDose a;
    a.Area = area;
    const TResultNames names = ResultNames(area);
    const TTopic& scenario = pra.GetAssessment(area)->Scenario;
    bool firstAreaNo = true, firstAreaPossible = true;
    for (const char* name : {names.Etr1, names.Etr2}) {
      if (!name) continue;
      const TVariableValue* v = scenario.FindValue(name);
      const QString etrName = QStringLiteral("%1 %2").arg(TopicTypeToName(area), QLatin1String(name));
      TDoseLimit no, possible;
      if (!v || v->Value == UNDEFINED_VALUE || !std::isfinite(v->Value)) {
        no.Reason = possible.Reason = QStringLiteral("not calculated");
      } else if (!result.HasDose) {
        no.Reason = possible.Reason = QStringLiteral("no dose M to scale");
      } else if (v->Value <= 0) {
        // A ratio of 0 stays below every line whatever the dose, unless it
        // came from a forced calculation that the evaluations do not repeat.
        const double unforced = evaluator.Etr(1.0, area, name);
        if (unforced == UNDEFINED_VALUE || !std::isfinite(unforced)) {
          no.Reason = possible.Reason = QStringLiteral("not calculated at other doses (inputs incomplete)");
        } else {
          no.Kind = possible.Kind = TDoseLimitKind::NotReached;
          no.Reason = possible.Reason = QStringLiteral("the ratio is not positive");
        }
      } else {
        no = LimitOf(evaluator, area, name, 1.0);
        possible = LimitOf(evaluator, area, name, 100.0);
      }
      if (no.LimitedBy.isEmpty()) no.LimitedBy = etrName;
      if (possible.LimitedBy.isEmpty()) possible.LimitedBy = etrName;
      Combine(a.NoRisk, no, firstAreaNo);
      Combine(a.PossibleRisk, possible, firstAreaPossible);
    }
    // One ratio unknown leaves the area's limit unknown (Combine lets it win).
    a.Calculated =
        a.NoRisk.Kind != TDoseLimitKind::NotCalculated && a.PossibleRisk.Kind != TDoseLimitKind::NotCalculated;
    if (!a.Calculated) result.NotCalculated.push_back(area);
    Combine(result.NoRisk, a.NoRisk, firstNo);
    Combine(result.PossibleRisk, a.PossibleRisk, firstPossible);
    result.Areas.push_back(a);
  }
  if (!result.NotCalculated.empty()) {
    QStringList names;
    for (int area : result.NotCalculated) {
      const QString name = TopicTypeToName(area);
      names << (name == name.toUpper() ? name : name.toLower()); // "NTA" stays
    }
    for (TDoseLimit* limit : {&result.NoRisk, &result.PossibleRisk}) {
      limit->Dose.reset();
      limit->Kind = TDoseLimitKind::NotCalculated;
      limit->Reason = result.HasDose
                          ? QStringLiteral("incomplete: %1 not calculated").arg(names.join(QStringLiteral(", ")))
                          : QStringLiteral("no dose M to scale");
      limit->LimitedBy.clear();
    }
  }
  result.Evaluations = evaluator.Evaluations;
  return result;
}
