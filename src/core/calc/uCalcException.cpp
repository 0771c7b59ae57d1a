#include "core/calc/uCalc.h"

#include "core/model/TPRA.h"

namespace {

// The rules of derived values, by the name of the variable that changed.
enum TDerivation : std::int8_t { drNone, drKOM, drKOC, drNOAEL, drEFM, drDT50S, drKS, drPECGW, drPECNWATER };

TDerivation DerivationOf(const QString& name) {
  static const std::pair<const char*, TDerivation> rules[] = {
      {"KOM", drKOM},     {"KOC", drKOC}, {"NOAEL_T_M", drNOAEL}, {"EF_M", drEFM},
      {"DT50S", drDT50S}, {"KS", drKS},   {"PECGW", drPECGW},     {"PECNWATER", drPECNWATER}};
  for (const auto& [text, rule] : rules)
    if (name == QLatin1String(text)) return rule;
  return drNone;
}

void Derive(TPRA& pra, TDerivation rule) {
  TTopic& PE = *pra.PesticideTopic;
  TTopic& DI = *pra.Dietary->Scenario;
  const auto defined = [](TTopic& t, const char* n) { return !t.IsUndefined(n); };
  const auto get = [](TTopic& t, const char* n) { return TFloat(t.GetValue(n)); };
  const auto set = [](TTopic& t, const char* n, TFloat v) { t.SetValue(n, v.Value()); };

  switch (rule) {
  case drKOM:
    if (defined(PE, "KOM")) set(PE, "KOC", get(PE, "KOM") * TFloat(1.724));
    break;
  case drKOC:
    if (defined(PE, "KOC")) set(PE, "KOM", get(PE, "KOC") / TFloat(1.724));
    break;
  case drNOAEL:
  case drEFM:
    if (!defined(PE, "ADI_CALC") && defined(PE, "NOAEL_T_M") && defined(PE, "EF_M"))
      set(PE, "ADI_CALC", get(PE, "NOAEL_T_M") / get(PE, "EF_M"));
    break;
  case drDT50S:
    if (defined(PE, "DT50S")) set(PE, "KS", TFloat(LN2) / get(PE, "DT50S"));
    break;
  case drKS:
    if (defined(PE, "KS")) set(PE, "DT50S", TFloat(LN2) / get(PE, "KS"));
    break;
  case drPECGW: {
    TTopic& GW = *pra.Groundwater->Scenario;
    set(DI, "PECGW_GW", defined(GW, "PECGW") ? get(GW, "PECGW") : TFloat(UNDEFINED_VALUE));
    break;
  }
  case drPECNWATER: {
    TTopic& AQ = *pra.Aquatic->Scenario;
    set(DI, "PECNWATER_AQ", defined(AQ, "PECNWATER") ? get(AQ, "PECNWATER") : TFloat(UNDEFINED_VALUE));
    break;
  }
  case drNone:
    break;
  }
}

void DeriveByRule(TPRA& pra, TDerivation rule, bool clearMessages) {
  try {
    if (clearMessages)
      for (TTopic* t : {pra.Aquatic->Scenario.get(), pra.Groundwater->Scenario.get(), pra.Terrestrial->Scenario.get(),
                        pra.Dietary->Scenario.get(), pra.PesticideTopic.get(), pra.ApplicationTopic.get()})
        t->ClearMessages();
    Derive(pra, rule);
  } catch (const std::exception&) {
    // A fault (a zero half-life, say) leaves the target as it was, silently.
  }
}

} // namespace

void DeriveValues(TPRA& pra, const QString& name, bool clearMessages) {
  DeriveByRule(pra, DerivationOf(name), clearMessages);
}

void DeriveValues(TPRA& pra, const TVariable& variable, bool clearMessages) {
  // The rule of a catalogue variable is looked up once.
  if (variable.DerivedRule < 0) variable.DerivedRule = DerivationOf(variable.Name);
  DeriveByRule(pra, static_cast<TDerivation>(variable.DerivedRule), clearMessages);
}
