/*
 * Exercises the ttTerrestrial, ttBees, ttNTA, ttGroundwater and ttDietary assessments, the risk
 * class boundaries and the rules for derived values. Run calculates a single area's assessment and
 * returns its result record. CalculateAll is used where a forced run or all topics matter. Values
 * are read by name, with -9999 marking an undefined result, and RiskClassOf maps a ratio to
 * classes 1 to 3.
 */
#include "TestSupport.h"
#include "core/calc/uCalc.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

struct Models : ::testing::Test, TCalcFixture {
  double Value(TTopic& topic, const char* name) { return topic.FindValue(QLatin1String(name))->Value; }
  // Calculates only the given area's assessment and returns its record of risk classes and
  // scenario messages.
  TCalcResultRec Run(int area) { return pra().GetAssessment(area)->Calculate(); }
};

} // namespace

TEST(RiskClasses, OneAndHundredBelongToTheMiddleClass) {
  // A ratio below 1 is class 1, from 1 up to and including 100 it is class 2, and above 100 it is
  // class 3. The undefined value -9999 falls in class 1.
  const std::pair<double, int> cases[] = {{-9999, 1}, {0, 1},   {0.999999, 1}, {1, 2},
                                          {50, 2},    {100, 2}, {100.0001, 3}, {INFINITY, 3}};
  for (const auto& [etr, cls] : cases)
    EXPECT_EQ(RiskClassOf(etr), cls) << etr;
}

TEST_F(Models, TerrestrialConcentrationAndAccumulation) {
  TTopic& TE = Scenario(ttTerrestrial);
  Set(AP(), {{"M", 1000}, {"N", 1}, {"DT", 0}});
  Set(PE(), {{"DT50S", 10}, {"LC50_T_E", 100}, {"NOEC_T_E", 1}});
  Set(TE, {{"DEPTHF", 0.05}, {"PB", 1.5}, {"EF_S_A", 0.1}, {"EF_S_C", 0.2}});
  Run(ttTerrestrial);
  EXPECT_DOUBLE_EQ(Value(TE, "CSOIL"), 2000);
  // The expected PEC1SOIL is CSOIL 2000 over PB 1.5 times 1000.
  EXPECT_DOUBLE_EQ(Value(TE, "PEC1SOIL"), 2000.0 / 1500);
  EXPECT_EQ(Value(TE, "PECNSOIL"), Value(TE, "PEC1SOIL"));

  Set(AP(), {{"N", 3}, {"DT", 10}});
  Run(ttTerrestrial);
  EXPECT_NEAR(Value(PE(), "KS"), 0.0693147, 1e-7);
  // KS = ln2/10 and the interval is 10 days, so each application has halved by the next. Three
  // applications give 1 + 0.5 + 0.25 = 1.75 times PEC1SOIL.
  EXPECT_DOUBLE_EQ(Value(TE, "PECNSOIL"), 1.75 * 2000.0 / 1500);

  // A chronic ratio of exactly 100 is possible risk.
  Set(PE(), {{"NOEC_T_E", 1.75 * 2000.0 / 1500 / 100 / 0.2}});
  const TCalcResultRec r = Run(ttTerrestrial);
  EXPECT_NEAR(Value(TE, "ETRSOIL_C"), 100, 1e-9);
  EXPECT_EQ(r.RiskClass2, RiskClassOf(Value(TE, "ETRSOIL_C")));
}

TEST_F(Models, TerrestrialWithoutAcuteEndpointLeavesTheAcuteRatioUndefined) {
  TTopic& TE = Scenario(ttTerrestrial);
  Set(AP(), {{"M", 1000}, {"N", 1}, {"DT", 0}});
  Set(PE(), {{"DT50S", 10}, {"NOEC_T_E", 1}});
  Set(TE, {{"DEPTHF", 0.05}, {"PB", 1.5}});
  // The run is forced because the acute inputs are missing.
  pra().CalculateAll(true);
  EXPECT_EQ(Value(TE, "NECSOIL_A"), -9999);
  EXPECT_EQ(Value(TE, "ETRSOIL_A"), -9999);
  EXPECT_NE(Value(TE, "ETRSOIL_C"), -9999);
}

TEST_F(Models, BeesRatioAndItsFault) {
  TTopic& BE = Scenario(ttBees);
  Set(AP(), {{"M", 100}});
  Set(PE(), {{"LD50_T_BEE", 50}});
  const struct {
    double EF_B, etr;
    int cls;
  } cases[] = {{0.02, 100, 2}, {0.019, 100 / (50 * 0.019), 3}};
  for (const auto& c : cases) {
    Set(BE, {{"EF_B", c.EF_B}});
    EXPECT_EQ(Run(ttBees).RiskClass1, c.cls);
    EXPECT_NEAR(Value(BE, "ETRBEE"), c.etr, 1e-9);
  }
  // EF_B 0 divides by zero. The message is reported, ETRBEE keeps the previous run's value and
  // RiskClass2 is 0.
  Set(BE, {{"EF_B", 0}});
  const TCalcResultRec r = Run(ttBees);
  EXPECT_EQ(*r.ScenarioMessages, QStringList({"Floating point division by zero"}));
  EXPECT_NEAR(Value(BE, "ETRBEE"), 100 / (50 * 0.019), 1e-9); // kept from the run before
  EXPECT_EQ(r.RiskClass2, 0);
}

TEST_F(Models, NTAMultipleApplicationFactorByRoundedNumber) {
  TTopic& NT = Scenario(ttNTA);
  Set(AP(), {{"M", 10}, {"DRIFT", 5}});
  Set(PE(), {{"LR50_T_NTA", 10}});
  Set(NT, {{"VEG", 10}, {"EF_NTA", 0.5}});
  // N is rounded half to even before the lookup, so 2.5 takes the factor of 2 and 3.5 the factor
  // of 4. N of 8 or more, 0 and -9999 all take 3.5.
  const std::pair<double, double> cases[] = {{1, 1.0}, {2, 1.7}, {2.5, 1.7}, {3, 2.3},  {3.5, 2.7}, {5, 3.0},
                                             {6, 3.2}, {7, 3.4}, {8, 3.5},   {12, 3.5}, {0, 3.5},   {-9999, 3.5}};
  for (const auto& [n, maf] : cases) {
    AP().SetValue("N", n);
    Run(ttNTA);
    EXPECT_EQ(Value(AP(), "MAF"), maf) << n;
  }
  AP().SetValue("N", 3);
  Run(ttNTA);
  // The expected value equals M 10 times MAF 2.3.
  EXPECT_DOUBLE_EQ(Value(NT, "PECNTA_IF"), 23);
  EXPECT_DOUBLE_EQ(Value(NT, "PECNTA_OF"), 0.115);

  // A zero no-effect rate leaves the ratios unwritten, without a fault.
  pra().CalculateAll(false);
  Set(NT, {{"EF_NTA", 0}});
  pra().CalculateAll(true);
  EXPECT_EQ(Value(NT, "AECNTA"), 0);
  EXPECT_EQ(Value(NT, "ETRNTA_IF"), -9999);
  EXPECT_EQ(Value(NT, "ETRNTA_OF"), -9999);
  EXPECT_FALSE(NT.Messages.contains("Floating point division by zero"));
}

TEST_F(Models, GroundwaterMetamodelCutOffAndDrinkingWaterLevel) {
  TTopic& GW = Scenario(ttGroundwater);
  Set(PE(), {{"DT50S", 20}, {"KOM", 50}, {"ADI", 0.01}});
  Set(AP(), {{"MSTACKED", 1000}});
  Set(GW, {{"PR", 0.65},
           {"THETA", 0.3},
           {"DGW", 1},
           {"PB", 1.5},
           {"FOM", 0.0345},
           {"A0", std::log(0.1)},
           {"A1", 0},
           {"A2", 0},
           {"BW", 60},
           {"P", 0.1},
           {"CONSWATER", 2}});
  // A0 = ln 0.1 with A1 and A2 at 0 gives a PECGW_1KGHA of 0.1. The expected ETRGW of 0.1/30 is
  // PECGW over 1000 times DWS 0.03.
  EXPECT_EQ(Run(ttGroundwater).RiskClass1, 1);
  EXPECT_NEAR(Value(GW, "PECGW_1KGHA"), 0.1, 1e-15);
  EXPECT_NEAR(Value(GW, "PECGW"), 0.1, 1e-15);
  EXPECT_NEAR(Value(GW, "DWS"), 0.03, 1e-15);
  EXPECT_NEAR(Value(GW, "ETRGW"), 0.1 / 30, 1e-15);
  EXPECT_DOUBLE_EQ(Value(GW, "Q"), 0.65 * 0.8634 / 365 - 0.2849 / 365);

  // A0 of exactly 100 still gives exp(100); anything above 100 gives 0.
  Set(GW, {{"A0", 100}});
  Run(ttGroundwater);
  EXPECT_EQ(Value(GW, "PECGW_1KGHA"), std::exp(100.0));
  Set(GW, {{"A0", 100.000001}});
  Run(ttGroundwater);
  EXPECT_EQ(Value(GW, "PECGW_1KGHA"), 0);

  // Without a given ADI the one derived from the NOAEL is used.
  Set(PE(), {{"ADI", UNDEFINED_VALUE}, {"NOAEL_T_M", 10}, {"EF_M", 100}});
  Set(GW, {{"A0", std::log(0.1)}});
  Run(ttGroundwater);
  EXPECT_DOUBLE_EQ(Value(PE(), "ADI_CALC"), 0.1);
  EXPECT_NEAR(Value(GW, "DWS"), 60 * 0.1 * 0.1 / 2, 1e-15);
}

TEST_F(Models, DietaryPrefersUserConcentrationsAndBoundsTheTransferFactor) {
  TTopic& DI = Scenario(ttDietary);
  Set(PE(), {{"LOGKOW", 3}, {"SOLTREF", 10000}, {"ADI", 0.01}});
  Set(DI, {{"BW", 60},
           {"CONSWATER", 2},
           {"CFISH", 0},
           {"CMF", 0},
           {"CVEGIT", 0},
           {"PECVEGIT", 0},
           {"PECNWATER_U", 1},
           {"PECGW_U", 60}});
  Scenario(ttGroundwater).SetValue("PECGW", 5);
  EXPECT_EQ(Run(ttDietary).RiskClass1, 1);
  EXPECT_EQ(Value(DI, "PECGW_GW"), 5); // copied, yet the user's value is used
  EXPECT_DOUBLE_EQ(Value(DI, "EDI"), 0.002);
  // ETRDIET is EDI over ADI: 0.002/0.01 = 0.2.
  EXPECT_DOUBLE_EQ(Value(DI, "ETRDIET"), 0.2);
  // 70.794578 equals 10^(0.85·3 − 0.7) for LOGKOW 3.
  EXPECT_NEAR(Value(DI, "BCF"), 70.794578, 1e-6);
  EXPECT_EQ(Value(DI, "CSOLT"), 10000); // aquatic solubility undefined: SOLTREF
  EXPECT_NEAR(Value(DI, "KD"), 0.6, 1e-12);

  // A defined aquatic CSOLT replaces SOLTREF, and KD falls to 0.
  Scenario(ttAquatic).SetValue("CSOLT", 1e6);
  Run(ttDietary);
  EXPECT_EQ(Value(DI, "CSOLT"), 1e6);
  EXPECT_EQ(Value(DI, "KD"), 0);

  DI.SetValue("PECGW_U", UNDEFINED_VALUE);
  Run(ttDietary);
  // Without PECGW_U, the copied groundwater value 5 is used: 2·5/(60·1000).
  EXPECT_DOUBLE_EQ(Value(DI, "EDIDW"), 2 * 5 / (60.0 * 1000));
}

TEST_F(Models, DerivedValuesFollowTheirRulesAndEmptySixMessageLists) {
  TTopic& PEt = PE();
  // Sets one value, then lets CalcDerivedValue fill whatever the rules derive from it.
  const auto derive = [&](const char* name, double value) {
    PEt.SetValue(QLatin1String(name), value);
    pra().CalcDerivedValue(QLatin1String(name));
  };
  derive("KOM", 100);
  // KOC is 1.724 times KOM, and the next step derives KOM back from KOC.
  EXPECT_DOUBLE_EQ(Value(PEt, "KOC"), 172.4);
  derive("KOC", 172.4);
  EXPECT_DOUBLE_EQ(Value(PEt, "KOM"), 100);
  derive("DT50S", 20);
  // KS = ln2/DT50S, and the reverse rule gives DT50S = ln2/KS.
  EXPECT_NEAR(Value(PEt, "KS"), 0.034657, 1e-6);
  derive("KS", 0.1);
  EXPECT_NEAR(Value(PEt, "DT50S"), 6.9315, 1e-4);
  derive("KS", 0); // division by zero: swallowed, target unchanged
  EXPECT_NEAR(Value(PEt, "DT50S"), 6.9315, 1e-4);

  PEt.SetValue("ADI_CALC", 0.5);
  derive("NOAEL_T_M", 10);
  EXPECT_EQ(Value(PEt, "ADI_CALC"), 0.5); // only filled while undefined
  PEt.SetValue("ADI_CALC", UNDEFINED_VALUE);
  derive("EF_M", 50);
  EXPECT_EQ(Value(PEt, "ADI_CALC"), 0.2);

  Scenario(ttDietary).SetValue("PECGW_GW", 3);
  // Deriving from PECGW resets the dietary copy PECGW_GW to undefined.
  pra().CalcDerivedValue("PECGW");
  EXPECT_EQ(Value(Scenario(ttDietary), "PECGW_GW"), -9999);

  // Every topic gets a message first, so the check below shows which lists the derivation empties.
  for (int t = 0; t < TOPIC_TYPE_COUNT; ++t)
    pra().GetTopic(t)->AddMessage("old");
  pra().CalcDerivedValue("kom"); // other case: no rule, but the lists are emptied
  for (int t = 0; t < TOPIC_TYPE_COUNT; ++t)
    EXPECT_EQ(pra().GetTopic(t)->Messages.isEmpty(), t != ttBees && t != ttNTA) << TopicTypeToName(t);
  // KOC is unchanged, so the lowercase name matched none of KOM's rules.
  EXPECT_DOUBLE_EQ(Value(PEt, "KOC"), 172.4);
}
