// The model stands on its own: a catalogue made in memory, a PRA over it and
// an area's model, with no database anywhere.
#include "TestSupport.h"
#include "core/model/TPRA.h"
#include "core/model/TVariableList.h"

#include <QSqlDatabase>
#include <gtest/gtest.h>

namespace {

TVariable Variable(const char* name, TVariableTopic topic, TVariableType type, double constant = UNDEFINED_VALUE,
                   double fallback = UNDEFINED_VALUE) {
  TVariable v;
  v.Name = QLatin1String(name);
  v.Topic = topic;
  v.VarType = type;
  v.Constant = constant;
  v.Default = fallback;
  v.Required.Include(ttBees);
  return v;
}

std::shared_ptr<const TVariableList> BeesCatalogue() {
  std::vector<TVariable> variables;
  variables.push_back(Variable("LD50_T_BEE", toPesticide, vtInput));
  variables.push_back(Variable("M", toApplication, vtInput));
  variables.push_back(Variable("EF_B", toScenario, vtInput, UNDEFINED_VALUE, 50));
  for (const char* name : {"PECBEE", "NECBEE", "ETRBEE"})
    variables.push_back(Variable(name, toScenario, vtOutput));
  return TVariableList::Make(std::move(variables));
}

} // namespace

TEST(CatalogueInMemory, APRAOverItCalculatesAnAreaWithoutAnyDatabase) {
  TRecordingDialogs dialogs;
  ASSERT_TRUE(QSqlDatabase::connectionNames().isEmpty());
  auto pra = std::make_unique<TPRA>(*BeesCatalogue()); // the PRA keeps the catalogue alive
  EXPECT_EQ(pra->Catalogue().Count(), 6);
  EXPECT_EQ(pra->Bees.ScenarioCount, 4);
  EXPECT_EQ(pra->Aquatic.ScenarioCount, 0);

  TInputDataRec rec;
  pra->Bees.GetInputData(rec);
  EXPECT_EQ(rec.Status, 0); // the pesticide and the dose are missing; EF_B has its default
  EXPECT_EQ(rec.Pesticide.Missing, " LD50_T_BEE");
  EXPECT_EQ(rec.Application.Missing, " M");

  // Each (dose, LD50, EF_B) with the ratio and class it must give.
  struct TCase {
    double M, LD50, EFB, Etr;
    std::uint8_t RiskClass;
  };
  const TCase cases[] = {{0.5, 10, 50, 0.001, 1}, {2, 4, 0.5, 1, 2}, {300, 1, 2, 150, 3}};
  for (const TCase& c : cases) {
    pra->ApplicationTopic.SetValue("M", c.M);
    pra->PesticideTopic.SetValue("LD50_T_BEE", c.LD50);
    pra->Bees.Scenario.SetValue("EF_B", c.EFB);
    pra->Bees.GetInputData(rec);
    EXPECT_EQ(rec.Status, 1);
    const TCalcResultRec result = pra->Bees.Calculate();
    EXPECT_DOUBLE_EQ(pra->Bees.Scenario.GetValue("PECBEE"), c.M);
    EXPECT_DOUBLE_EQ(pra->Bees.Scenario.GetValue("NECBEE"), c.LD50 * c.EFB);
    EXPECT_NEAR(pra->Bees.Scenario.GetValue("ETRBEE"), c.Etr, 1e-12 * c.Etr);
    EXPECT_EQ(result.RiskClass1, c.RiskClass) << c.M;
    EXPECT_TRUE(pra->Bees.Scenario.Messages.isEmpty());
  }
  pra.reset();
  EXPECT_TRUE(dialogs.Shown.isEmpty());
  EXPECT_TRUE(QSqlDatabase::connectionNames().isEmpty());
}
