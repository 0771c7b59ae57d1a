/*
 * Computes the bee ratio: dose M as exposure, divided by LD50_T_BEE times factor EF_B.
 */
#include "core/calc/uCalc.h"

#include "core/model/TPRA.h"

void CalcBees(TPRA& pra, TCalcResultRec& result) {
  RunModel(pra, result, ttBees, [](TModel& m) {
    TTopic &PE = m.PE, &AP = m.AP, &BE = m.SC;
    m.Set<"PECBEE">(BE, m.Get<"M">(AP));
    m.Set<"NECBEE">(BE, m.Get<"LD50_T_BEE">(PE) * m.Get<"EF_B">(BE));
    m.Set<"ETRBEE">(BE, m.Get<"PECBEE">(BE) / m.Get<"NECBEE">(BE));
  });
}
