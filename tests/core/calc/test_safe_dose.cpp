// The safe dose on the reference PRA, against hand-worked values and against
// the models themselves at the limits found.
#include "TestSupport.h"
#include "core/calc/uSafeDose.h"
#include "core/data/TPRALoader.h"
#include "core/model/TPRA.h"
#include "core/report/uSafeDoseText.h"
#include "core/report/uValueText.h"

#include <QFile>

namespace {

struct SafeDoseFixture : ::testing::Test {
  TRecordingDialogs dialogs;
  QTemporaryDir dir;
  Tdm data;
  TManager manager{data};
  std::unique_ptr<TPRA> pra;

  void SetUp() override {
    const TReferenceCopies copies = CopyReferenceDatabases(dir);
    ASSERT_TRUE(manager.ConnectMainDatabase(copies.Main));
    ASSERT_TRUE(manager.ConnectAIDatabase(copies.AI));
    pra = std::make_unique<TPRA>(manager.Service->VariableList);
    TPRALoader loader(data);
    loader.SelectPRA(*pra, loader.FindItem(PRA_ITEM_TYPE, "Reference assessment"));
  }
  void Load(int pesticide = 0) {
    if (pesticide) pra->SetTopicId(ttPesticide, pesticide);
    TPRALoader(data).LoadItems(*pra);
    pra->CalculateAll(false);
  }
  const TAreaSafeDose& Area(const TSafeDose& d, int area) {
    for (const TAreaSafeDose& a : d.Areas)
      if (a.Area == area) return a;
    throw std::runtime_error("no such area");
  }
  // The ETR at dose M (and MSTACKED scaled alike) on a copy of the PRA.
  double EtrAt(double dose, int area, const char* name) {
    TPRA copy(manager.Service->VariableList);
    for (int t = 0; t < TOPIC_TYPE_COUNT; ++t)
      copy.GetTopic(t)->CopyLoaded(*pra->GetTopic(t));
    const double m = pra->ApplicationTopic.GetValue("M");
    copy.ApplicationTopic.SetValue("M", dose);
    if (!pra->ApplicationTopic.IsUndefined("MSTACKED"))
      copy.ApplicationTopic.SetValue("MSTACKED", pra->ApplicationTopic.GetValue("MSTACKED") * dose / m);
    copy.CalculateAll(false);
    return copy.GetAssessment(area)->Scenario.GetValue(name);
  }
};

} // namespace

TEST_F(SafeDoseFixture, BeesAreProportionalToTheDose) {
  Load();
  const TSafeDose d = ComputeSafeDose(*pra, manager.Service->VariableList);
  const double m = pra->ApplicationTopic.GetValue("M");
  const double etr = pra->Bees.Scenario.GetValue("ETRBEE");
  // ETRBEE = rate / (LD50 x EF_B): the dose at ETR 1 is M / ETR.
  const TAreaSafeDose& bees = Area(d, ttBees);
  ASSERT_TRUE(bees.NoRisk.Dose && bees.PossibleRisk.Dose);
  EXPECT_NEAR(*bees.NoRisk.Dose, m / etr, 1e-8 * m / etr);
  EXPECT_NEAR(*bees.PossibleRisk.Dose, 100 * m / etr, 1e-6 * m / etr);
  EXPECT_EQ(bees.NoRisk.LimitedBy, "Bees ETRBEE");
  EXPECT_EQ(d.M, m);
  EXPECT_EQ(d.Unit, "g/ha");
}

TEST_F(SafeDoseFixture, EveryLimitFoundBracketsTheLineOnTheModels) {
  Load();
  const TSafeDose d = ComputeSafeDose(*pra, manager.Service->VariableList);
  ASSERT_TRUE(d.NoRisk.Dose);
  // The overall limit is the smallest of the areas'.
  for (const TAreaSafeDose& a : d.Areas)
    if (a.NoRisk.Dose) {
      EXPECT_LE(*d.NoRisk.Dose, *a.NoRisk.Dose);
    }
  for (const TAreaSafeDose& a : d.Areas) {
    for (const auto& [limit, line] : {std::pair{&a.NoRisk, 1.0}, {&a.PossibleRisk, 100.0}}) {
      if (!limit->Dose) continue;
      const QByteArray name = limit->LimitedBy.section(' ', 1).toLatin1();
      EXPECT_LE(EtrAt(*limit->Dose * (1 - 1e-7), a.Area, name.constData()), line) << limit->LimitedBy;
      EXPECT_GE(EtrAt(*limit->Dose * (1 + 1e-7), a.Area, name.constData()), line) << limit->LimitedBy;
    }
  }
}

TEST_F(SafeDoseFixture, NotReachedAndNotCalculatedGiveNoDoseAndSayWhy) {
  Load(3); // 2,4-D: hardly any of it reaches groundwater
  pra->Bees.Scenario.SetValue("EF_B", UNDEFINED_VALUE);
  pra->CalculateAll(false);
  const TSafeDose d = ComputeSafeDose(*pra, manager.Service->VariableList);
  const TAreaSafeDose& groundwater = Area(d, ttGroundwater);
  EXPECT_TRUE(groundwater.Calculated);
  EXPECT_FALSE(groundwater.NoRisk.Dose);
  EXPECT_TRUE(groundwater.NoRisk.Reason.contains("not reached")) << groundwater.NoRisk.Reason;
  const TAreaSafeDose& bees = Area(d, ttBees);
  EXPECT_FALSE(bees.Calculated);
  EXPECT_FALSE(bees.NoRisk.Dose);
  EXPECT_TRUE(bees.NoRisk.Reason.contains("not calculated")) << bees.NoRisk.Reason;
  // Nothing of the evaluations is left in the PRA.
  EXPECT_TRUE(pra->Bees.Scenario.IsUndefined("ETRBEE"));
}

// Copper oxychloride leaves four areas without a ratio: no overall limit may
// be stated over the two that are left, and the text says which are missing.
TEST_F(SafeDoseFixture, NoOverallLimitWhileAnAreaIsNotCalculated) {
  Load(23); // Copper oxychloride
  const TSafeDose d = ComputeSafeDose(*pra, manager.Service->VariableList);
  EXPECT_FALSE(d.NoRisk.Dose);
  EXPECT_FALSE(d.PossibleRisk.Dose);
  EXPECT_EQ(d.NotCalculated, (std::vector<int>{ttAquatic, ttTerrestrial, ttGroundwater, ttDietary}));
  EXPECT_EQ(d.NoRisk.Reason, "incomplete: aquatic, terrestrial, groundwater, dietary not calculated");
  const QString summary = SafeDoseSummary(d);
  EXPECT_TRUE(summary.contains("incomplete: aquatic, terrestrial, groundwater, dietary not calculated")) << summary;
  EXPECT_FALSE(summary.contains("&le;")) << summary;
  // The areas that are calculated keep their own limits.
  EXPECT_TRUE(Area(d, ttBees).Calculated);
  EXPECT_TRUE(Area(d, ttBees).NoRisk.Dose);
  EXPECT_EQ(SafeDoseAreaText(d, ttAquatic).toStdString(),
            "Safe dose of M (now " + FormatGeneral(d.M, 4).toStdString() + " g/ha): not calculated.");
}

// An area with one ratio calculated and one not has no limit of its own: the
// missing ratio could be the one that binds.
TEST_F(SafeDoseFixture, AnAreaWithOneRatioMissingHasNoLimit) {
  Load();
  pra->Aquatic.Scenario.SetValue("ETRWATER_C", UNDEFINED_VALUE);
  const TSafeDose d = ComputeSafeDose(*pra, manager.Service->VariableList);
  const TAreaSafeDose& aquatic = Area(d, ttAquatic);
  EXPECT_FALSE(aquatic.Calculated);
  EXPECT_FALSE(aquatic.NoRisk.Dose);
  EXPECT_EQ(d.NotCalculated, std::vector<int>{ttAquatic});
  EXPECT_EQ(d.NoRisk.Reason, "incomplete: aquatic not calculated");
}

// Sentences a reader can take at their word: no "up to not calculated", and a
// limit beyond what the catalogue allows for M says so.
TEST_F(SafeDoseFixture, SentencesForForcedAndImplausibleLimits) {
  Load();
  TSafeDose d = ComputeSafeDose(*pra, manager.Service->VariableList);
  ASSERT_TRUE(d.NoRisk.Dose);
  EXPECT_EQ(d.LargestM, 100000);
  // The same limits stated as if the dose could go beyond the catalogue's bound.
  TDoseLimit high = d.Areas[2].NoRisk;
  high.Dose = 162300;
  EXPECT_EQ(DoseLimitText(d, high), "up to 1.623E5 g/ha (Bees ETRBEE), above the largest dose M may take, 1E5 g/ha");
  d.NoRisk.Dose = 162300;
  EXPECT_TRUE(SafeDoseSummary(d).contains("above the largest dose M may take, 1E5 g/ha")) << SafeDoseSummary(d);
  high.Dose = 98760;
  EXPECT_EQ(DoseLimitText(d, high), "up to 9.876E4 g/ha (Bees ETRBEE)");

  // Forced calculations: without the half-life of the water-sediment system
  // the aquatic inputs are incomplete, yet the acute ratio comes out; without
  // EF_B the bee ratio comes out as 0. Neither is calculated at other doses.
  pra->PesticideTopic.SetValue("DT50_SYSTEM", UNDEFINED_VALUE);
  pra->Bees.Scenario.SetValue("EF_B", UNDEFINED_VALUE);
  pra->CalculateAll(false);
  pra->Aquatic.Calculate();
  pra->Bees.Calculate();
  ASSERT_FALSE(pra->Aquatic.Scenario.IsUndefined("ETRWATER_A"));
  ASSERT_FALSE(pra->Bees.Scenario.IsUndefined("ETRBEE"));
  d = ComputeSafeDose(*pra, manager.Service->VariableList);
  for (int area : {ttAquatic, ttBees}) {
    const QString text = SafeDoseAreaText(d, area);
    EXPECT_FALSE(text.contains("up to not")) << text.toStdString();
    EXPECT_TRUE(text.contains("not calculated at other doses (inputs incomplete)")) << text.toStdString();
    EXPECT_FALSE(Area(d, area).Calculated);
  }
}
