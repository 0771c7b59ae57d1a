/*
 * Computes the two non-target-area exposures, PECNTA_IF and PECNTA_OF, from dose times a
 * multiple-application factor. The second is scaled by the drift percentage and divided by VEG.
 * Both are then divided by the no-effect rate EF_NTA times LR50_T_NTA.
 */
#include "core/calc/uCalc.h"

#include "core/model/TPRA.h"

namespace {
// Multiple-application factor by the rounded number of applications; 3.5 for
// anything outside 1..8.
double MultipleApplicationFactor(int n) {
  // For example, N 3 gives 2.3, while N 0 or 9 falls outside the table and gets 3.5.
  static const double Table[] = {1.0, 1.7, 2.3, 2.7, 3.0, 3.2, 3.4, 3.5};
  return n >= 1 && n <= 8 ? Table[n - 1] : 3.5;
}
} // namespace

void CalcNTA(TPRA& pra, TCalcResultRec& result) {
  RunModel(pra, result, ttNTA, [](TModel& m) {
    TTopic &PE = m.PE, &AP = m.AP, &NT = m.SC;
    // N is rounded first, so 2.6 applications count as 3 and give factor 2.3.
    m.Set<"MAF">(AP, MultipleApplicationFactor(RoundNearest(m.Get<"N">(AP))));
    m.Set<"PECNTA_IF">(NT, m.Get<"M">(AP) * m.Get<"MAF">(AP));
    m.Set<"PECNTA_OF">(NT,
                       (m.Get<"DRIFT">(AP) * TFloat(0.01) * (m.Get<"MAF">(AP) * m.Get<"M">(AP))) / m.Get<"VEG">(NT));
    if (!m.IsUndefined<"LR50_T_NTA">(PE) && !m.IsUndefined<"EF_NTA">(NT))
      m.Set<"AECNTA">(NT, m.Get<"EF_NTA">(NT) * m.Get<"LR50_T_NTA">(PE));
    // A zero no-effect rate leaves the ratios unwritten rather than faulting.
    const auto aecUsable = [&] { return !m.IsUndefined<"AECNTA">(NT) && m.Get<"AECNTA">(NT) != 0; };
    if (!m.IsUndefined<"PECNTA_IF">(NT) && aecUsable())
      m.Set<"ETRNTA_IF">(NT, m.Get<"PECNTA_IF">(NT) / m.Get<"AECNTA">(NT));
    if (!m.IsUndefined<"PECNTA_OF">(NT) && aecUsable())
      m.Set<"ETRNTA_OF">(NT, m.Get<"PECNTA_OF">(NT) / m.Get<"AECNTA">(NT));
  });
}
