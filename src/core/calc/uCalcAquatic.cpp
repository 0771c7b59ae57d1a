/*
 * Runs the aquatic scenario as a formula pass handed to RunModel. Exposure first derives rates,
 * volatilisation and dilution from the pesticide, application and scenario topics, then the
 * concentrations and two time-weighted averages. Effects then reads what exposure wrote
 * (PECNWATER, TWA_F, TWA_D), so the two must run in that order. All arithmetic is TFloat, so a
 * zero divisor, invalid operation or overflow raises EMathError part way through.
 */
#include "core/calc/uCalc.h"

#include "core/model/TPRA.h"

#include <limits>

namespace {

void AquaticExposure(TModel& m) {
  TTopic &PE = m.PE, &AP = m.AP, &AQ = m.SC;
  // First-order rate at the reference temperature: a DT50_SYSTEM of 10 days gives 0.0693 per day,
  // and a DT50 of 0 raises division by zero.
  m.Set<"KWTREFKW">(PE, TFloat(LN2) / m.Get<"DT50_SYSTEM">(PE));
  // Arrhenius correction of the degradation rate from TREFKW to T.
  m.Set<"KWT">(AQ, Exp((m.Get<"T">(AQ) - m.Get<"TREFKW">(PE)) * TFloat(54000) /
                       (m.Get<"TREFKW">(PE) * TFloat(8.3144) * m.Get<"T">(AQ))) *
                       m.Get<"KWTREFKW">(PE));
  // VPT and CSOLT scale their reference values by an exponential in (1/T - 1/Tref), so at T equal
  // to the reference temperature they equal VPTREF and SOLTREF. KH below needs both, so they must
  // be set first.
  m.Set<"VPT">(AQ, Exp(TFloat(-11425.959780621572) * (TFloat(1) / m.Get<"T">(AQ) - TFloat(1) / m.Get<"TREFP">(PE))) *
                       m.Get<"VPTREF">(PE));
  m.Set<"CSOLT">(AQ, Exp(TFloat(-3247.3780429134995) * (TFloat(1) / m.Get<"T">(AQ) - TFloat(1) / m.Get<"TREFC">(PE))) *
                         m.Get<"SOLTREF">(PE));
  m.Set<"OX">(AQ, m.Get<"H">(AQ) * TFloat(2) * m.Get<"S1">(AQ) + m.Get<"B">(AQ));
  m.Set<"A">(AQ, Power(m.Get<"H">(AQ), 2) * m.Get<"S1">(AQ) + m.Get<"B">(AQ) * m.Get<"H">(AQ));
  m.Set<"KL">(AQ, Sqrt(44) / Sqrt(m.Get<"MMOL">(PE)) * TFloat(4.8));
  m.Set<"KG">(AQ, Sqrt(18) / Sqrt(m.Get<"MMOL">(PE)) * TFloat(720));
  m.Set<"KH">(AQ, (m.Get<"VPT">(AQ) * TFloat(0.001) * m.Get<"MMOL">(PE)) /
                      (m.Get<"CSOLT">(AQ) * (m.Get<"T">(AQ) * TFloat(8.3144))));
  // The resistances 1/KL and 1/(KH*KG) add in series, and the sum's reciprocal is scaled by OX/A.
  m.Set<"KV">(AQ, (m.Get<"OX">(AQ) / m.Get<"A">(AQ)) * TFloat(1) /
                      (TFloat(1) / m.Get<"KL">(AQ) + TFloat(1) / (m.Get<"KH">(AQ) * m.Get<"KG">(AQ))));
  m.Set<"TRES">(AQ, m.Get<"L">(AQ) / m.Get<"V">(AQ));
  m.Set<"KDIL">(AQ, TFloat(1) / m.Get<"TRES">(AQ));
  // The degradation, volatilisation and dilution rates add to one dissipation rate; DT50 and both
  // time-weighted averages use it.
  m.Set<"KDIS">(AQ, (m.Get<"KWT">(AQ) + m.Get<"KV">(AQ)) + m.Get<"KDIL">(AQ));
  m.Set<"DT50">(AQ, TFloat(LN2) / m.Get<"KDIS">(AQ));
  // L cancels, leaving A/OX: H=1, S1=1, B=1 gives 2/3.
  m.Set<"V1">(AQ, (m.Get<"L">(AQ) * (m.Get<"H">(AQ) * (m.Get<"S1">(AQ) * m.Get<"H">(AQ) + m.Get<"B">(AQ)))) /
                      (m.Get<"L">(AQ) * (TFloat(2) * m.Get<"H">(AQ) * m.Get<"S1">(AQ) + m.Get<"B">(AQ))));
  m.Set<"CTOT">(AQ, m.Get<"M">(AP) * m.Get<"DRIFTDITCH">(AP) * TFloat(0.01) * TFloat(0.1) / m.Get<"V1">(AQ));
  m.Set<"PEC1WATER">(AQ, m.Get<"CTOT">(AQ) / (m.Get<"SS">(AQ) * m.Get<"MOMSS">(AQ) * m.Get<"KOM">(PE) + TFloat(1)));
  const TFloat n = m.Get<"N">(AP), dt = m.Get<"DT">(AP);
  // Accumulation over n applications dt apart: n=2 with kdis*dt=ln2 gives (1-0.25)/(1-0.5) = 1.5
  // times PEC1WATER. A dt of 0 is excluded because 1 - Exp(0) would make the divisor zero.
  if (n > 1 && dt > 0) {
    const TFloat kdis = m.Get<"KDIS">(AQ);
    m.Set<"PECNWATER">(AQ, m.Get<"PEC1WATER">(AQ) * (TFloat(1) - Exp(-n * kdis * dt)) / (TFloat(1) - Exp(-kdis * dt)));
  } else {
    m.Set<"PECNWATER">(AQ, m.Get<"PEC1WATER">(AQ));
  }
  // DT and N are rounded halves to even (2.5 -> 2) and passed as plain doubles. A fault inside
  // CalcTWA gives -9999 rather than raising.
  m.Set<"TWA_F">(AQ, CalcTWA(RoundNearest(m.Get<"DT">(AP)), RoundNearest(m.Get<"N">(AP)), 28,
                             m.Get<"PEC1WATER">(AQ).Value(), m.Get<"KDIS">(AQ).Value()));
  m.Set<"TWA_D">(AQ, CalcTWA(RoundNearest(m.Get<"DT">(AP)), RoundNearest(m.Get<"N">(AP)), 21,
                             m.Get<"PEC1WATER">(AQ).Value(), m.Get<"KDIS">(AQ).Value()));
}

void AquaticEffects(TModel& m) {
  TTopic &PE = m.PE, &AQ = m.SC;
  const double infinity = std::numeric_limits<double>::infinity();
  // Acute candidates (fish, daphnia, algae); a group without factor or
  // endpoint has none, and without any the NEC is infinite.
  TFloat nec = infinity;
  const auto consider = [&](TFloat candidate) {
    if (candidate < nec) nec = candidate;
  };
  if (!m.IsUndefined<"EF_W_A_F">(AQ) && !m.IsUndefined<"LEC50_W_F">(PE))
    consider(m.Get<"EF_W_A_F">(AQ) * m.Get<"LEC50_W_F">(PE) * TFloat(1000));
  if (!m.IsUndefined<"EF_W_A_D">(AQ) && !m.IsUndefined<"LEC50_W_D">(PE))
    consider(m.Get<"EF_W_A_D">(AQ) * m.Get<"LEC50_W_D">(PE) * TFloat(1000));
  if (!m.IsUndefined<"EF_W_A_A">(AQ) && !m.IsUndefined<"EC50_W_A">(PE))
    consider(m.Get<"EF_W_A_A">(AQ) * m.Get<"EC50_W_A">(PE) * TFloat(1000));
  m.Set<"NEC_W_A">(AQ, nec);
  if (!m.IsUndefined<"NOEC_W_F">(PE))
    m.Set<"NEC_W_C_F">(AQ, m.Get<"EF_W_C_F">(AQ) * m.Get<"NOEC_W_F">(PE) * TFloat(1000));
  if (!m.IsUndefined<"NOEC_W_D">(PE))
    m.Set<"NEC_W_C_D">(AQ, m.Get<"EF_W_C_D">(AQ) * m.Get<"NOEC_W_D">(PE) * TFloat(1000));
  m.Set<"ETRWATER_A">(AQ, m.Get<"PECNWATER">(AQ) / m.Get<"NEC_W_A">(AQ));
  // Each chronic ETR is written only when its NEC and TWA are both defined.
  if (!m.IsUndefined<"NEC_W_C_F">(AQ) && !m.IsUndefined<"TWA_F">(AQ))
    m.Set<"ETRWATER_C_F">(AQ, m.Get<"TWA_F">(AQ) / m.Get<"NEC_W_C_F">(AQ));
  if (!m.IsUndefined<"NEC_W_C_D">(AQ) && !m.IsUndefined<"TWA_D">(AQ))
    m.Set<"ETRWATER_C_D">(AQ, m.Get<"TWA_D">(AQ) / m.Get<"NEC_W_C_D">(AQ));
  // Decided by the chronic NECs, not by the chronic ETRs.
  const bool noFish = m.IsUndefined<"NEC_W_C_F">(AQ), noDaphnia = m.IsUndefined<"NEC_W_C_D">(AQ);
  // With one chronic NEC missing, the other group's ETR stands alone; with both present, the
  // smaller ETR is taken.
  if (noFish && noDaphnia)
    m.Set<"ETRWATER_C">(AQ, UNDEFINED_VALUE);
  else if (noFish)
    m.Set<"ETRWATER_C">(AQ, m.Get<"ETRWATER_C_D">(AQ));
  else if (noDaphnia)
    m.Set<"ETRWATER_C">(AQ, m.Get<"ETRWATER_C_F">(AQ));
  else
    m.Set<"ETRWATER_C">(AQ, std::min(m.Get<"ETRWATER_C_F">(AQ), m.Get<"ETRWATER_C_D">(AQ)));
}

} // namespace

void CalcAquatic(TPRA& pra, TCalcResultRec& result) {
  RunModel(pra, result, ttAquatic, [](TModel& m) {
    AquaticExposure(m);
    AquaticEffects(m);
  });
}
