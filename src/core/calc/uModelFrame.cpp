/*
 * Runs one area's formulas against the shared pesticide, application and scenario topics. RunModel
 * clears their messages, calls the formulas, and turns an exception into a scenario message. It
 * then maps the area's one or two ETRs to risk classes, exposes the messages, and reruns
 * derivations for every scenario value.
 */
#include "core/calc/uCalc.h"

#include "core/model/TPRA.h"

#include <array>

TModel::TModel(TPRA& pra, TTopic& scenario)
    : PRA(pra), PE(pra.PesticideTopic), AP(pra.ApplicationTopic), SC(scenario) {}

// Overwrites ADI_CALC on every call whenever both inputs are defined.
void TModel::CalcAdiFromNoael() {
  if (!IsUndefined<"NOAEL_T_M">(PE) && !IsUndefined<"EF_M">(PE))
    Set<"ADI_CALC">(PE, Get<"NOAEL_T_M">(PE) / Get<"EF_M">(PE));
}

// A user-entered ADI takes precedence over the one calculated from NOAEL.
TFloat TModel::AdiInForce() {
  if (!IsUndefined<"ADI">(PE)) return Get<"ADI">(PE);
  if (!IsUndefined<"ADI_CALC">(PE)) return Get<"ADI_CALC">(PE);
  return UNDEFINED_VALUE;
}

std::uint8_t RiskClassOf(double etr) {
  // For example, 0.5 gives class 1, both 1 and 100 give class 2, and 100.5 gives class 3.
  if (etr < 1) return 1;
  if (etr <= 100) return 2;
  return 3;
}

TResultNames ResultNames(int area) {
  // Types other than areas get no ratio names.
  if (!IsAreaTopicType(area)) return {nullptr, nullptr};
  const TTopicTypeInfo& info = *TopicTypeInfoOf(area);
  return {info.Etr1, info.Etr2};
}

void RunModel(TPRA& pra, TCalcResultRec& result, TTopicType area, const std::function<void(TModel&)>& formulas) {
  const TResultNames etr = ResultNames(area);
  TTopic& scenario = pra.GetAssessment(area)->Scenario;
  TModel model(pra, scenario);
  // RiskClass2 stays 0 for areas that have only one ratio.
  result.RiskClass1 = 0;
  result.RiskClass2 = 0;
  try {
    scenario.ClearMessages();
    model.PE.ClearMessages();
    model.AP.ClearMessages();
    formulas(model);
  } catch (const EZelvanError& e) {
    scenario.AddMessage(e.Message());
  } catch (const std::exception& e) {
    scenario.AddMessage(QString::fromLocal8Bit(e.what()));
  }
  // The ratios by numbers of their own, as the formulas' fixed names: the
  // layout keeps their indexes.
  static const std::array<int, 2 * AREA_COUNT> numbers = [] {
    std::array<int, 2 * AREA_COUNT> n{};
    for (int& number : n)
      number = TTopicLayout::FixedName();
    return n;
  }();
  const auto ratio = [&](int k, const char* name) {
    const int index = scenario.Layout->FixedIndex(numbers[static_cast<size_t>(2 * area + k)], name);
    const double value = index >= 0 ? scenario.Values[index].Value : UNDEFINED_VALUE;
    // When the indexed value is undefined, it falls back to a lookup by name.
    return value != UNDEFINED_VALUE ? value : scenario.GetValue(name); // the messages
  };
  result.RiskClass1 = RiskClassOf(ratio(0, etr.Etr1));
  if (etr.Etr2) result.RiskClass2 = RiskClassOf(ratio(1, etr.Etr2));
  // These point into the PRA's own topics, because the model holds references, so they outlive
  // model.
  result.PesticideMessages = &model.PE.Messages;
  result.ApplicationMessages = &model.AP.Messages;
  result.ScenarioMessages = &scenario.Messages;
  // Derivations run after the formulas, so values they changed (KS, ADI_CALC) reach their
  // partners.
  for (const TVariableValue& v : scenario.Values)
    DeriveValues(pra, *v.Variable, false);
}
