#include "core/model/TAssessment.h"

#include "core/calc/uCalc.h"
#include "core/data/TDialogs.h"
#include "core/model/TPRA.h"

namespace {

const TVariableValue& Deref(const TVariableValue* v) {
  return *v;
}
const TVariableValue& Deref(const TVariableValue& v) {
  return v;
}

// Counts the INPUT and INPHID values the area requires, over a list of value
// pointers or a topic's own block alike.
template <class TValues> TCountRec Count(const TValues& values, int area) {
  TCountRec rec;
  for (const auto& item : values) {
    const TVariableValue& v = Deref(item);
    const TVariable* var = v.Variable;
    if ((var->VarType != vtInput && var->VarType != vtInpHid) || !var->Required.Contains(area)) continue;
    bool alternative = false;
    // Another value of the choice group only matters for a value not filled.
    if (!v.Defined && var->HasChoice()) {
      for (const auto& otherItem : values) {
        const TVariableValue& other = Deref(otherItem);
        if (&other != &v && other.Variable->ChoiceId == var->ChoiceId && other.Defined) {
          alternative = true;
          break;
        }
      }
    }
    ++rec.Total;
    if (v.Defined || alternative)
      ++rec.Filled;
    else if (var->OptionId > 0)
      ++rec.Optional;
    else
      rec.Missing += QLatin1Char(' ') + var->Name;
  }
  rec.Status = rec.Total == rec.Filled ? 1 : rec.Total == rec.Filled + rec.Optional ? 2 : 0;
  return rec;
}

} // namespace

TAssessment::TAssessment(TPRA* pra, TTopicType area, const TVariableList& catalogue, TTopic* pesticideTopic,
                         TTopic* applicationTopic, TValueBlock& block)
    : PRA(pra), PesticideValues(pesticideTopic, &pesticideTopic->Layout->RequiredBy(area)),
      ApplicationValues(applicationTopic, &applicationTopic->Layout->RequiredBy(area)),
      Scenario(pra, catalogue, area, block), TopicType(area), PesticideCount(static_cast<int>(PesticideValues.size())),
      ApplicationCount(static_cast<int>(ApplicationValues.size())), ScenarioCount(Scenario->Count) {}

void TAssessment::GetInputData(TInputDataRec& rec) const {
  rec.Pesticide = Count(PesticideValues, TopicType);
  rec.Application = Count(ApplicationValues, TopicType);
  rec.Scenario = Count(Scenario->Values, TopicType);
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
  switch (TopicType) {
  case ttAquatic:
    CalcAquatic(*PRA, rec);
    break;
  case ttTerrestrial:
    CalcTerrestrial(*PRA, rec);
    break;
  case ttGroundwater:
    CalcGroundwater(*PRA, rec);
    break;
  case ttDietary:
    CalcDietary(*PRA, rec);
    break;
  case ttBees:
    CalcBees(*PRA, rec);
    break;
  case ttNTA:
    CalcNTA(*PRA, rec);
    break;
  default:
    ShowError(QStringLiteral("error: function TAssessment.Calculate: TCalcResultRec;"));
  }
  Result = rec;
  return rec;
}
