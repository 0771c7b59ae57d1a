/*
 * Estimates the groundwater PEC from an exponential leaching term built from degradation rate,
 * percolation Q and sorption, scales it by the stacked dose, and compares it with a drinking-water
 * standard derived from the ADI.
 */
#include "core/calc/uCalc.h"

#include "core/model/TPRA.h"

void CalcGroundwater(TPRA& pra, TCalcResultRec& result) {
  RunModel(pra, result, ttGroundwater, [](TModel& m) {
    TTopic &PE = m.PE, &AP = m.AP, &GW = m.SC;
    m.Set<"KS">(PE, TFloat(LN2) / m.Get<"DT50S">(PE));
    // Annual percolation from annual precipitation, per day.
    m.Set<"Q">(GW, m.Get<"PR">(GW) * TFloat(0.8634) / TFloat(365) + TFloat(-0.2849 / 365));
    m.Set<"X1">(GW, (m.Get<"THETA">(GW) * m.Get<"KS">(PE) * m.Get<"DGW">(GW)) / m.Get<"Q">(GW));
    m.Set<"X2">(GW, (m.Get<"PB">(GW) * m.Get<"KS">(PE) * m.Get<"FOM">(GW) * m.Get<"KOM">(PE) * m.Get<"DGW">(GW)) /
                        m.Get<"Q">(GW));
    const auto e = [&] {
      return (m.Get<"A0">(GW) - m.Get<"A1">(GW) * m.Get<"X1">(GW)) - m.Get<"A2">(GW) * m.Get<"X2">(GW);
    };
    // The lambda recomputes the exponent from the current X1 and X2 on each call.
    m.Set<"PECGW_1KGHA">(GW, e() > 100 ? TFloat(0) : Exp(e()));
    m.Set<"PECGW">(GW, m.Get<"MSTACKED">(AP) * m.Get<"PECGW_1KGHA">(GW) * TFloat(0.001));
    m.CalcAdiFromNoael();
    const TFloat adi = m.AdiInForce();
    // Every input must be defined; otherwise DWS and ETRGW keep their earlier values.
    if (adi != UNDEFINED_VALUE && !m.IsUndefined<"BW">(GW) && !m.IsUndefined<"P">(GW) &&
        !m.IsUndefined<"CONSWATER">(GW) && !m.IsUndefined<"PECGW">(GW)) {
      m.Set<"DWS">(GW, (m.Get<"BW">(GW) * adi * m.Get<"P">(GW)) / m.Get<"CONSWATER">(GW));
      m.Set<"ETRGW">(GW, m.Get<"PECGW">(GW) / (m.Get<"DWS">(GW) * TFloat(1000)));
    }
  });
}
