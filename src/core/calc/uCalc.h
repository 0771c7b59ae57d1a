#pragma once

#include "core/calc/TFloat.h"
#include "core/model/TCalcRecords.h"
#include "core/model/TTopic.h"

#include <atomic>
#include <cstddef>
#include <functional>

class TPRA;

// The six model routines. Each reads its inputs by name from the PRA's
// pesticide, application and own scenario topic, writes every result back by
// name, fills `result` (message lists and risk classes) and finally runs
// DeriveValues for every variable of its scenario topic.
void CalcAquatic(TPRA& pra, TCalcResultRec& result);
void CalcTerrestrial(TPRA& pra, TCalcResultRec& result);
void CalcBees(TPRA& pra, TCalcResultRec& result);
void CalcNTA(TPRA& pra, TCalcResultRec& result);
void CalcGroundwater(TPRA& pra, TCalcResultRec& result);
void CalcDietary(TPRA& pra, TCalcResultRec& result);

// Time-weighted average concentration over a window of `window` days for
// `count` applications `interval` days apart, each raising the concentration
// by c1, with first-order dissipation k (per day). -9999 on an arithmetic fault.
double CalcTWA(int interval, int count, int window, double c1, double k);

// Recomputes the values that follow from the named variable (KOM <-> KOC,
// DT50S <-> KS, ADI_CALC, and the concentrations the dietary scenario copies).
// Empties the message lists of the pesticide, application and aquatic,
// terrestrial, groundwater and dietary topics first, unless a model calls it:
// a model's own messages (an arithmetic fault above all) must survive its run
// and the runs after it. Raises nothing.
void DeriveValues(TPRA& pra, const QString& name, bool clearMessages = true);
// The same for a catalogue variable, whose rule is looked up only once.
void DeriveValuesOf(TPRA& pra, const TVariable& variable, bool clearMessages);
// What a model's run of DeriveValues("PECGW") and ("PECNWATER") does, without
// looking the rule up by its name on every calculation.
void DeriveGroundwaterCopy(TPRA& pra);
void DeriveSurfaceWaterCopy(TPRA& pra);
inline void DeriveValues(TPRA& pra, const TVariable& variable, bool clearMessages = true) {
  if (!clearMessages && std::atomic_ref(variable.DerivedRule).load(std::memory_order_relaxed) == 0)
    return; // known to start no rule
  DeriveValuesOf(pra, variable, clearMessages);
}

// The variables of an area's first and second result (the second is nullptr
// for areas with one result); both nullptr outside 0..5.
struct TResultNames {
  const char* Etr1;
  const char* Etr2;
};
TResultNames ResultNames(int area);

// Risk class of an ETR: 1 below 1, 2 from 1 to 100 inclusive, 3 above 100.
std::uint8_t RiskClassOf(double etr);

// A variable name fixed when the program is built: Get<"KOM">(PE).
template <std::size_t N> struct TFixedName {
  char Text[N];
  constexpr TFixedName(const char (&text)[N]) {
    for (std::size_t i = 0; i < N; ++i)
      Text[i] = text[i];
  }
};

// The value of a fixed name in a topic, nullptr when the topic holds none:
// the name gets a number on its first use, and each layout keeps the index
// of that number once looked up, so a read is a direct index. The cache
// belongs to the layout: a freed catalogue takes its indexes with it.
// The number is drawn when the program starts, so a read needs no guard.
template <TFixedName Name> inline const int FixedNumber = TTopicLayout::FixedName();

template <TFixedName Name> TVariableValue* FixedSlot(TTopic& topic) {
  const int index = topic.Layout->FixedIndex(FixedNumber<Name>, Name.Text);
  return index >= 0 ? &topic.Values[index] : nullptr;
}

// What a model routine's formulas work on: the three topics, with reads and
// writes by name in checked arithmetic.
class TModel {
 public:
  TModel(TPRA& pra, TTopic& scenario);
  TPRA& PRA;
  TTopic& PE;
  TTopic& AP;
  TTopic& SC;

  TFloat Get(TTopic& topic, const char* name) { return topic.GetValue(name); }
  void Set(TTopic& topic, const char* name, TFloat value) { topic.SetValue(name, value.Value()); }
  bool IsUndefined(TTopic& topic, const char* name) { return topic.IsUndefined(name); }
  // The same for a name fixed in the formulas; behaviour and messages are
  // those of the topic's GetValue, SetValue and IsUndefined.
  template <TFixedName Name> TFloat Get(TTopic& topic) {
    const TVariableValue* v = FixedSlot<Name>(topic);
    return v && v->Value != UNDEFINED_VALUE ? TFloat(v->Value) : TFloat(topic.GetValue(Name.Text));
  }
  template <TFixedName Name> void Set(TTopic& topic, TFloat value) {
    if (TVariableValue* v = FixedSlot<Name>(topic))
      topic.StoreValue(*v, value.Value());
    else
      topic.SetValue(Name.Text, value.Value());
  }
  template <TFixedName Name> bool IsUndefined(TTopic& topic) {
    const TVariableValue* v = FixedSlot<Name>(topic);
    return !v || v->Value == UNDEFINED_VALUE;
  }

  // ADI_CALC := NOAEL_T_M / EF_M when both are defined.
  void CalcAdiFromNoael();
  // The given ADI, else ADI_CALC, else -9999.
  TFloat AdiInForce();
};

// The frame every model routine shares: messages cleared, formulas run with
// any fault turned into a message of the scenario topic, risk classes from
// the area's result variables, message lists handed over, and the pass over
// derived values.
void RunModel(TPRA& pra, TCalcResultRec& result, TTopicType area, const std::function<void(TModel&)>& formulas);
