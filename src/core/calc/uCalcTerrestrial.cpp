/*
 * Computes the soil concentration after one application from dose, depth and bulk density. It then
 * accumulates that over N applications DT apart with first-order decay, and divides by the acute
 * and chronic no-effect levels.
 */
#include "core/calc/uCalc.h"

#include "core/model/TPRA.h"

void CalcTerrestrial(TPRA& pra, TCalcResultRec& result) {
  RunModel(pra, result, ttTerrestrial, [](TModel& m) {
    TTopic &PE = m.PE, &AP = m.AP, &TE = m.SC;
    m.Set<"CSOIL">(TE, (m.Get<"M">(AP) * TFloat(0.1)) / m.Get<"DEPTHF">(TE));
    m.Set<"PEC1SOIL">(TE, m.Get<"CSOIL">(TE) / (m.Get<"PB">(TE) * TFloat(1000)));
    m.Set<"KS">(PE, TFloat(LN2) / m.Get<"DT50S">(PE));
    const TFloat n = m.Get<"N">(AP), dt = m.Get<"DT">(AP);
    // A single application, or no positive interval, keeps the one-application value.
    if (n > 1 && dt > 0) {
      const TFloat ks = m.Get<"KS">(PE);
      // This is a geometric sum: n 2 with ks·dt = ln2 gives (1 - 0.25)/(1 - 0.5) = 1.5 times
      // PEC1SOIL.
      m.Set<"PECNSOIL">(TE, (TFloat(1) - Exp(-n * ks * dt)) / (TFloat(1) - Exp(-ks * dt)) * m.Get<"PEC1SOIL">(TE));
    } else {
      m.Set<"PECNSOIL">(TE, m.Get<"PEC1SOIL">(TE));
    }
    if (!m.IsUndefined<"LC50_T_E">(PE) && !m.IsUndefined<"EF_S_A">(TE))
      m.Set<"NECSOIL_A">(TE, m.Get<"EF_S_A">(TE) * m.Get<"LC50_T_E">(PE));
    if (!m.IsUndefined<"NOEC_T_E">(PE) && !m.IsUndefined<"EF_S_C">(TE))
      m.Set<"NECSOIL_C">(TE, m.Get<"EF_S_C">(TE) * m.Get<"NOEC_T_E">(PE));
    // Each ratio is written only when its level is defined, so a missing acute or chronic input
    // skips only that ratio.
    if (!m.IsUndefined<"PECNSOIL">(TE) && !m.IsUndefined<"NECSOIL_A">(TE))
      m.Set<"ETRSOIL_A">(TE, m.Get<"PECNSOIL">(TE) / m.Get<"NECSOIL_A">(TE));
    if (!m.IsUndefined<"PECNSOIL">(TE) && !m.IsUndefined<"NECSOIL_C">(TE))
      m.Set<"ETRSOIL_C">(TE, m.Get<"PECNSOIL">(TE) / m.Get<"NECSOIL_C">(TE));
  });
}
