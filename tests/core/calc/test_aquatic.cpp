/*
 * Checks the aquatic scenario against a worked example and its edge cases. The fixture fills the
 * substance, application and aquatic topics before each test and reads results back by name. Each
 * test changes a few inputs with Set or SetValue, reruns CalculateAll and compares topic values,
 * messages and the risk classes in pra().Aquatic.Result. A value of -9999 marks a result that is
 * undefined or was cleared.
 */
#include "TestSupport.h"
#include "core/calc/uCalc.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// The published aquatic example, inputs of both halves.
struct Aquatic : ::testing::Test, TCalcFixture {
  TTopic& AQ() { return Scenario(ttAquatic); }
  // SetUp runs before every test, so each test starts from the full example and changes only what
  // it names.
  void SetUp() override {
    Set(PE(), {{"DT50_SYSTEM", 10},
               {"TREFKW", 293.15},
               {"VPTREF", 1},
               {"TREFP", 293.15},
               {"SOLTREF", 100},
               {"TREFC", 293.15},
               {"MMOL", 300},
               {"KOM", 100},
               {"LEC50_W_F", 1},
               {"LEC50_W_D", 2},
               {"EC50_W_A", 0.5},
               {"NOEC_W_F", 0.1},
               {"NOEC_W_D", 0.2}});
    // Three applications seven days apart, so the multiple-application and time-weighted values
    // are computed. Later tests vary N and DT from here.
    Set(AP(), {{"M", 1000}, {"DRIFTDITCH", 1}, {"N", 3}, {"DT", 7}});
    Set(AQ(), {{"T", 283.15},
               {"H", 0.3},
               {"B", 0.4},
               {"S1", 1},
               {"L", 100},
               {"V", 10},
               {"SS", 0.000015},
               {"MOMSS", 0.09},
               {"EF_W_A_F", 0.01},
               {"EF_W_A_D", 0.01},
               {"EF_W_A_A", 0.1},
               {"EF_W_C_F", 0.1},
               {"EF_W_C_D", 0.1}});
  }
  // Dereferences what FindValue returns, so the name must be one the topic holds.
  double Value(TTopic& topic, const char* name) { return topic.FindValue(QLatin1String(name))->Value; }
};

// Equal when both round to the same five significant digits.
::testing::AssertionResult SameToFiveDigits(double actual, double expected) {
  // Rounds through the text form with five significant digits and then compares exactly. For
  // example, 0.0693147 prints as 0.069315 and parses back equal to that literal, so expected
  // values must be written with at most five significant digits.
  const double a = QString::number(actual, 'g', 5).toDouble();
  if (a == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " rounds to " << a << ", expected " << expected;
}

} // namespace

TEST_F(Aquatic, WorkedExampleToFiveSignificantDigits) {
  pra().CalculateAll(false);
  // KWTREFKW lies in the substance topic; every name in the list below is read from the aquatic
  // topic.
  EXPECT_TRUE(SameToFiveDigits(Value(PE(), "KWTREFKW"), 0.069315));
  const std::pair<const char*, double> expected[] = {{"KWT", 0.031697},
                                                     {"VPT", 0.25245},
                                                     {"CSOLT", 67.623},
                                                     {"OX", 1},
                                                     {"A", 0.21},
                                                     {"KL", 1.8383},
                                                     {"KG", 176.36},
                                                     {"KH", 4.7573E-7},
                                                     {"KV", 0.00039951},
                                                     {"TRES", 10},
                                                     {"KDIL", 0.1},
                                                     {"KDIS", 0.13210},
                                                     {"DT50", 5.2473},
                                                     {"V1", 0.21},
                                                     {"CTOT", 4.7619},
                                                     {"PEC1WATER", 4.7613},
                                                     {"PECNWATER", 7.3990},
                                                     {"TWA_F", 3.5471},
                                                     {"TWA_D", 4.0911},
                                                     {"NEC_W_A", 10},
                                                     {"NEC_W_C_F", 10},
                                                     {"NEC_W_C_D", 20},
                                                     {"ETRWATER_A", 0.73990},
                                                     {"ETRWATER_C_F", 0.35471},
                                                     {"ETRWATER_C_D", 0.20456},
                                                     {"ETRWATER_C", 0.20456}};
  for (const auto& [name, value] : expected)
    EXPECT_TRUE(SameToFiveDigits(Value(AQ(), name), value)) << name;
  // The acute ratio 0.73990 and the chronic ratio 0.20456 are both below 1, so both fall in class
  // 1.
  EXPECT_EQ(pra().Aquatic.Result.RiskClass1, 1);
  EXPECT_EQ(pra().Aquatic.Result.RiskClass2, 1);
  // A run without faults leaves the aquatic topic with no messages.
  EXPECT_TRUE(AQ().Messages.isEmpty());
}

TEST_F(Aquatic, AZeroFlowVelocityEndsTheFormulasWithAMessage) {
  pra().CalculateAll(false);
  // V is set to 0 only after one full run, so the checks below can tell kept intermediate values
  // from cleared results.
  Set(AQ(), {{"V", 0}});
  pra().CalculateAll(false);
  // The fault comes first; the undefined ratios read by the frame follow.
  ASSERT_FALSE(AQ().Messages.isEmpty());
  EXPECT_EQ(AQ().Messages.first(), "Floating point division by zero");
  // The result record carries the same message list as the topic.
  EXPECT_EQ(*pra().Aquatic.Result.ScenarioMessages, AQ().Messages);
  EXPECT_EQ(Value(AQ(), "TRES"), 10);            // intermediate values keep the last run's
  EXPECT_EQ(Value(AQ(), "ETRWATER_A"), -9999);   // results were cleared and not computed again
  EXPECT_EQ(pra().Aquatic.Result.RiskClass1, 1); // an undefined ETR falls in class 1
}

TEST_F(Aquatic, SingleOrSameDayApplicationsTakeTheFirstConcentration) {
  // Each case has one application or an interval of zero or fewer days. In every case PECNWATER
  // must equal PEC1WATER exactly, with no accumulation.
  const struct { double N, DT; } cases[] = {{1, 7}, {1, 0}, {3, 0}, {3, -2}};
  for (const auto& c : cases) {
    Set(AP(), {{"N", c.N}, {"DT", c.DT}});
    pra().CalculateAll(false);
    EXPECT_EQ(Value(AQ(), "PECNWATER"), Value(AQ(), "PEC1WATER")) << c.N << " " << c.DT;
  }
  // Three applications on one day: the interval 0 makes both averages fault.
  Set(AP(), {{"N", 3}, {"DT", 0}});
  pra().CalculateAll(false);
  EXPECT_EQ(Value(AQ(), "TWA_F"), -9999);
  EXPECT_EQ(Value(AQ(), "TWA_D"), -9999);
  EXPECT_EQ(Value(AQ(), "ETRWATER_C"), -9999); // chronic ETRs skipped; both cleared before the run
}

TEST_F(Aquatic, IntervalsAreRoundedToEvenForTheAveragesOnly) {
  // Round-half-to-even takes 2.5 to 2 and 3.5 to 4. The averages use these rounded intervals,
  // while PECNWATER keeps the interval as given.
  for (double dt : {2.5, 3.5}) {
    Set(AP(), {{"DT", dt}});
    pra().CalculateAll(false);
    const double c1 = Value(AQ(), "PEC1WATER"), k = Value(AQ(), "KDIS");
    EXPECT_EQ(Value(AQ(), "TWA_F"), CalcTWA(dt == 2.5 ? 2 : 4, 3, 28, c1, k));
    // The accumulation c1·(1−e^(−3·k·dt))/(1−e^(−k·dt)) for three applications uses the unrounded
    // dt.
    EXPECT_DOUBLE_EQ(Value(AQ(), "PECNWATER"), c1 * (1 - std::exp(-3 * k * dt)) / (1 - std::exp(-k * dt)));
  }
}

TEST_F(Aquatic, ChronicRatioFollowsTheDefinedNoEffectConcentrations) {
  // With NOEC_W_F undefined, the chronic ratio comes from NOEC_W_D alone. With both undefined it
  // stays -9999.
  PE().SetValue("NOEC_W_F", UNDEFINED_VALUE);
  pra().CalculateAll(false);
  EXPECT_EQ(Value(AQ(), "ETRWATER_C"), Value(AQ(), "ETRWATER_C_D"));
  PE().SetValue("NOEC_W_D", UNDEFINED_VALUE);
  pra().CalculateAll(false);
  EXPECT_EQ(Value(AQ(), "ETRWATER_C"), -9999);

  // Only the algae pair defined: the acute NEC is theirs alone.
  Set(PE(), {{"LEC50_W_F", UNDEFINED_VALUE}, {"LEC50_W_D", UNDEFINED_VALUE}});
  pra().CalculateAll(false);
  // 0.1 is EF_W_A_A and 0.5 is EC50_W_A, both as set in SetUp.
  EXPECT_DOUBLE_EQ(Value(AQ(), "NEC_W_A"), 0.1 * 0.5 * 1000);
  // No acute pair at all: infinite NEC, ratio 0, class 1.
  AQ().SetValue("EF_W_A_A", UNDEFINED_VALUE); // a required input now: only a forced run calculates
  // Passing true forces the calculation despite the undefined required input.
  pra().CalculateAll(true);
  // With no acute endpoint the NEC is infinite, the ratio divided by it is 0, and the class is 1.
  EXPECT_TRUE(std::isinf(Value(AQ(), "NEC_W_A")));
  EXPECT_EQ(Value(AQ(), "ETRWATER_A"), 0);
  EXPECT_EQ(pra().Aquatic.Result.RiskClass1, 1);
}

TEST_F(Aquatic, AConstantOnAResultOverridesItForLaterSteps) {
  // This second fixture's database fixes KDIS at 0.5. It shares no topics with this fixture, so
  // the inputs are copied across below.
  TCalcFixture constant("UPDATE variable SET constant = 0.5 WHERE name = 'KDIS';\n");
  // Same inputs in the second fixture's PRA.
  for (TTopic* from : {&PE(), &AP(), &AQ()}) {
    // Topics are matched by TopicType and values are copied by variable name.
    TTopic* to = constant.pra().GetTopic(from->TopicType);
    for (const TVariableValue& v : from->Values)
      to->SetValue(v.Variable->Name, v.Value);
  }
  constant.pra().CalculateAll(false);
  TTopic& aq = constant.Scenario(ttAquatic);
  EXPECT_EQ(aq.FindValue("KDIS")->Value, 0.5);
  // DT50 = ln 2 / 0.5 ≈ 1.386 uses the constant, not the KDIS the formulas give, which is 0.13210
  // in the worked example.
  EXPECT_DOUBLE_EQ(aq.FindValue("DT50")->Value, std::log(2.0) / 0.5);
}
