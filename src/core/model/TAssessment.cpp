/*
 * Keeps one area's assessment. The constructor gives it views onto the pesticide and application
 * values the area requires, and builds the area's own scenario topic in the PRA's shared value
 * block. GetInputData counts each of the three lists against the layout's counted values and
 * merges the counts into one status. Calculate runs the area's model through the topic-type table
 * and keeps the record. TPRA::CalculateAll calls GetInputData and then Calculate for each area.
 */
#include "core/model/TAssessment.h"

#include "core/base/TDialogs.h"
#include "core/calc/uCalc.h"
#include "core/model/TPRA.h"

namespace {

// Counts the INPUT and INPHID values the area requires of a topic: a value
// not filled counts as filled when another of its choice group is.
TCountRec Count(const TTopic& topic, int area) {
  TCountRec rec;
  const std::vector<int>& mates = topic.Layout->ChoiceMates(area);
  int total = 0, filled = 0, optional = 0; // locals: the record's strings would keep them in memory
  for (const TTopicLayout::TCounted& c : topic.Layout->Counted(area)) {
    const TVariableValue& v = topic.Values[c.Index];
    // A value's choice mates are searched only when it is undefined itself, and the search stops
    // at the first defined mate.
    bool alternative = false;
    if (!v.Defined)
      for (int m = c.MatesBegin; m < c.MatesEnd && !alternative; ++m)
        alternative = topic.Values[mates[m]].Defined;
    ++total;
    if (v.Defined || alternative)
      ++filled;
    else if (c.Variable->OptionId > 0)
      ++optional, rec.OptionalMissing += QLatin1Char(' ') + c.Variable->Name;
    else
      rec.Missing += QLatin1Char(' ') + c.Variable->Name;
  }
  rec.Total = total;
  rec.Filled = filled;
  rec.Optional = optional;
  // Example: total 5, filled 3, optional 2 gives status 2; total 5, filled 3, optional 1 gives 0,
  // because one required non-optional value is still missing.
  rec.Status = total == filled ? 1 : total == filled + optional ? 2 : 0;
  return rec;
}

} // namespace

TAssessment::TAssessment(TPRA* pra, TTopicType area, const TVariableList& catalogue, TTopic* pesticideTopic,
                         TTopic* applicationTopic, TValueBlock& block)
    : PRA(pra), PesticideValues(pesticideTopic, &pesticideTopic->Layout->RequiredBy(area)),
      ApplicationValues(applicationTopic, &applicationTopic->Layout->RequiredBy(area)),
      Scenario(pra, catalogue, area, block), TopicType(area), PesticideCount(static_cast<int>(PesticideValues.size())),
      ApplicationCount(static_cast<int>(ApplicationValues.size())), ScenarioCount(Scenario.Count) {}

void TAssessment::GetInputData(TInputDataRec& rec) const {
  rec.Pesticide = Count(PRA->PesticideTopic, TopicType);
  rec.Application = Count(PRA->ApplicationTopic, TopicType);
  rec.Scenario = Count(Scenario, TopicType);
  // Application and scenario get no optional allowance: only the pesticide list may fall short by
  // optional values and still give status 2.
  const bool restComplete =
      rec.Application.Filled == rec.Application.Total && rec.Scenario.Filled == rec.Scenario.Total;
  if (restComplete && rec.Pesticide.Filled == rec.Pesticide.Total)
    rec.Status = 1;
  else if (restComplete && rec.Pesticide.Filled + rec.Pesticide.Optional == rec.Pesticide.Total)
    rec.Status = 2;
  else
    rec.Status = 0;
}

TCalcResultRec TAssessment::Calculate() {
  TCalcResultRec rec;
  const TTopicTypeInfo* info = TopicTypeInfoOf(TopicType);
  // Without a model for the area, an error is shown, and Result is still overwritten with a
  // default record whose message pointers are null.
  if (info && info->Model)
    info->Model(*PRA, rec);
  else
    ShowError(QStringLiteral("error: function TAssessment.Calculate: TCalcResultRec;"));
  Result = rec;
  return rec;
}
