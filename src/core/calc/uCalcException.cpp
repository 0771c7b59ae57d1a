/*
 * Keeps related pesticide and dietary values consistent after an edit. The changed variable's name
 * picks a rule, and that rule recomputes the partner value (KOM and KOC, DT50S and KS), fills
 * ADI_CALC from NOAEL, or copies groundwater and surface-water PECs into the dietary scenario.
 * Exceptions from a rule are swallowed, so the edit itself never fails on a derivation.
 */
#include "core/calc/uCalc.h"

#include "core/model/TPRA.h"

namespace {

// The rules of derived values, by the name of the variable that changed.
enum TDerivation : std::int8_t { drNone, drKOM, drKOC, drNOAEL, drEFM, drDT50S, drKS, drPECGW, drPECNWATER };

// Matching is exact and case-sensitive; any name not in the table gets drNone.
TDerivation DerivationOf(const QString& name) {
  static const std::pair<const char*, TDerivation> rules[] = {
      {"KOM", drKOM},     {"KOC", drKOC}, {"NOAEL_T_M", drNOAEL}, {"EF_M", drEFM},
      {"DT50S", drDT50S}, {"KS", drKS},   {"PECGW", drPECGW},     {"PECNWATER", drPECNWATER}};
  for (const auto& [text, rule] : rules)
    if (name == QLatin1String(text)) return rule;
  return drNone;
}

void Derive(TPRA& pra, TDerivation rule) {
  TTopic& PE = pra.PesticideTopic;
  TTopic& DI = pra.Dietary.Scenario;
  TModel m(pra, DI);
  switch (rule) {
  case drKOM:
    // KOM 10 gives KOC 17.24; the reverse rule divides by the same 1.724.
    if (!m.IsUndefined<"KOM">(PE)) m.Set<"KOC">(PE, m.Get<"KOM">(PE) * TFloat(1.724));
    break;
  case drKOC:
    if (!m.IsUndefined<"KOC">(PE)) m.Set<"KOM">(PE, m.Get<"KOC">(PE) / TFloat(1.724));
    break;
  case drNOAEL:
  case drEFM:
    // ADI_CALC is filled only when it is still empty, unlike TModel::CalcAdiFromNoael, which
    // overwrites it.
    if (m.IsUndefined<"ADI_CALC">(PE) && !m.IsUndefined<"NOAEL_T_M">(PE) && !m.IsUndefined<"EF_M">(PE))
      m.Set<"ADI_CALC">(PE, m.Get<"NOAEL_T_M">(PE) / m.Get<"EF_M">(PE));
    break;
  case drDT50S:
    // For example, DT50S 10 gives KS = ln2/10, about 0.0693, and the KS rule inverts this exactly.
    if (!m.IsUndefined<"DT50S">(PE)) m.Set<"KS">(PE, TFloat(LN2) / m.Get<"DT50S">(PE));
    break;
  case drKS:
    if (!m.IsUndefined<"KS">(PE)) m.Set<"DT50S">(PE, TFloat(LN2) / m.Get<"KS">(PE));
    break;
  case drPECGW: {
    TTopic& GW = pra.Groundwater.Scenario;
    // An undefined source writes UNDEFINED_VALUE, so a stale copy never survives.
    m.Set<"PECGW_GW">(DI, !m.IsUndefined<"PECGW">(GW) ? m.Get<"PECGW">(GW) : TFloat(UNDEFINED_VALUE));
    break;
  }
  case drPECNWATER: {
    TTopic& AQ = pra.Aquatic.Scenario;
    m.Set<"PECNWATER_AQ">(DI, !m.IsUndefined<"PECNWATER">(AQ) ? m.Get<"PECNWATER">(AQ) : TFloat(UNDEFINED_VALUE));
    break;
  }
  case drNone:
    break;
  }
}

void DeriveByRule(TPRA& pra, TDerivation rule, bool clearMessages) {
  // With drNone and clearMessages set, messages are still cleared even though nothing is derived.
  if (rule == drNone && !clearMessages) return; // most variables start no rule
  try {
    if (clearMessages)
      for (TTopic* t : {&pra.Aquatic.Scenario, &pra.Groundwater.Scenario, &pra.Terrestrial.Scenario,
                        &pra.Dietary.Scenario, &pra.PesticideTopic, &pra.ApplicationTopic})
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

void DeriveGroundwaterCopy(TPRA& pra) {
  DeriveByRule(pra, drPECGW, false);
}

void DeriveSurfaceWaterCopy(TPRA& pra) {
  DeriveByRule(pra, drPECNWATER, false);
}

void DeriveValuesOf(TPRA& pra, const TVariable& variable, bool clearMessages) {
  // The rule of a catalogue variable is looked up once.
  std::atomic_ref rule(variable.DerivedRule);
  std::int8_t known = rule.load(std::memory_order_relaxed);
  // A negative value means the rule has not been looked up yet. Concurrent callers can only store
  // the same result, so relaxed ordering is enough.
  if (known < 0) {
    known = static_cast<std::int8_t>(DerivationOf(variable.Name));
    rule.store(known, std::memory_order_relaxed);
  }
  DeriveByRule(pra, static_cast<TDerivation>(known), clearMessages);
}
