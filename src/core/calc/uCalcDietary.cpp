/*
 * Computes the dietary ratio: intake from drinking water, fish, MF and vegetables (each
 * concentration times consumption, over body weight) summed, then divided by the ADI in force.
 */
#include "core/calc/uCalc.h"

#include "core/model/TPRA.h"

void CalcDietary(TPRA& pra, TCalcResultRec& result) {
  RunModel(pra, result, ttDietary, [&pra](TModel& m) {
    TTopic &PE = m.PE, &DI = m.SC;
    TTopic& AQ = pra.Aquatic.Scenario;
    // A user value takes precedence over the one copied from the other area.
    DeriveGroundwaterCopy(pra);
    const TFloat cgw = m.IsUndefined<"PECGW_U">(DI) ? m.Get<"PECGW_GW">(DI) : m.Get<"PECGW_U">(DI);
    DeriveSurfaceWaterCopy(pra);
    const TFloat csw = m.IsUndefined<"PECNWATER_U">(DI) ? m.Get<"PECNWATER_AQ">(DI) : m.Get<"PECNWATER_U">(DI);
    m.Set<"EDIDW">(DI, (m.Get<"CONSWATER">(DI) * cgw) / (m.Get<"BW">(DI) * TFloat(1000)));
    // The factor grows tenfold per log unit: LOGKOW 3 gives 10^(2.55 - 0.7) = 10^1.85, about 70.8.
    m.Set<"BCF">(DI, Power(10, m.Get<"LOGKOW">(PE) * TFloat(0.85) - TFloat(0.7)));
    m.Set<"PECF">(DI, m.Get<"BCF">(DI) * csw / TFloat(1000));
    m.Set<"EDIF">(DI, (m.Get<"CFISH">(DI) * m.Get<"PECF">(DI)) / m.Get<"BW">(DI));
    m.Set<"CSOLT">(DI, m.IsUndefined<"CSOLT">(AQ) ? m.Get<"SOLTREF">(PE) : m.Get<"CSOLT">(AQ));
    // Floored at 0: CSOLT 1e5 gives 3.2 - 5·0.65 = -0.05, which becomes 0.
    m.Set<"KD">(DI, std::max(TFloat(0), TFloat(3.2) - Log10(m.Get<"CSOLT">(DI)) * TFloat(0.65)));
    m.Set<"PECMF">(DI, m.Get<"KD">(DI) * csw / TFloat(1000));
    m.Set<"EDIMF">(DI, (m.Get<"CMF">(DI) * m.Get<"PECMF">(DI)) / m.Get<"BW">(DI));
    m.Set<"EDIVEGIT">(DI, (m.Get<"CVEGIT">(DI) * m.Get<"PECVEGIT">(DI)) / m.Get<"BW">(DI));
    m.Set<"EDIVEG">(DI, m.Get<"EDIVEGIT">(DI));
    m.Set<"EDI">(DI, ((m.Get<"EDIDW">(DI) + m.Get<"EDIF">(DI)) + m.Get<"EDIMF">(DI)) + m.Get<"EDIVEG">(DI));
    m.CalcAdiFromNoael();
    const TFloat adi = m.AdiInForce();
    // When either value is undefined, ETRDIET keeps whatever it held before.
    if (!m.IsUndefined<"EDI">(DI) && adi != UNDEFINED_VALUE) m.Set<"ETRDIET">(DI, m.Get<"EDI">(DI) / adi);
  });
}
