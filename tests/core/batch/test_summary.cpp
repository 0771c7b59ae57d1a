// The summary of a batch run: cases per group, area and risk class.
#include "BatchFixture.h"
#include "core/batch/uBatchRun.h"
#include "core/batch/uBatchSummary.h"
#include "core/data/TDataSet.h"
#include "core/data/TPRALoader.h"
#include "core/model/TPRA.h"

#include <QDate>
#include <iterator>
#include <limits>

namespace {

TBatchCase Case(const QString& crop, std::optional<int> year, std::optional<double> area) {
  TBatchCase c;
  c.Crop = crop;
  c.Year = year;
  c.AreaHa = area;
  return c;
}

// Only the aquatic and terrestrial classes vary; the other areas are no risk.
TCaseClasses Classes(int aquatic, int terrestrial) {
  return {aquatic, terrestrial, 1, 1, 1, 1};
}

} // namespace

TEST(BatchSummary, YearsAreTakenFromYearAndDateCells) {
  const struct {
    QVariant Cell;
    bool DateColumn;
    std::optional<int> Year;
  } cases[] = {
      {2024, false, 2024},
      {2024.0, false, 2024},
      {"2024", false, 2024},
      {2024.5, false, std::nullopt},
      {"twenty", false, std::nullopt},
      {45000.0, true, 2023}, // a spreadsheet's day number: 2023-03-15
      {1.0, true, 1900},
      {59.0, true, 1900}, // 1900-02-28
      {61.0, true, 1900}, // 1900-03-01
      {367.0, true, 1901},
      {-3.0, true, std::nullopt},
      {"2024-05-16", true, 2024},
      {"16.05.2024", true, 2024},
      {"5/16/2024", true, 2024},
      {"05/16/24", true, std::nullopt},     // a two-digit year says no year
      {"2023 to 2024", true, std::nullopt}, // two years: which one is not known
      {QDate(2021, 12, 31), true, 2021},
      {QString(), true, std::nullopt},
      {QVariant(), false, std::nullopt},
  };
  for (const auto& [cell, dateColumn, year] : cases)
    EXPECT_EQ(YearOfCell(cell, dateColumn), year) << cell.toString().toStdString() << " " << dateColumn;
}

// Counts and shares worked out by hand: five cases over two crops and
// three year groups, one without a date, one without an area.
TEST(BatchSummary, CasesAreCountedPerGroupAreaAndClass) {
  TBatchSummary summary({skCrop, skYear});
  summary.Add(Case("Wheat", 2022, std::nullopt), Classes(0, 1));
  summary.Add(Case("apple", 2023, 0.5), Classes(3, 3));
  summary.Add(Case("apple", 2022, 1.0), Classes(1, 3));
  summary.Add(Case("Wheat", std::nullopt, 4.0), Classes(1, 0));
  summary.Add(Case("apple", 2022, 2.0), Classes(2, 0));
  EXPECT_EQ(summary.Cases(), 5);
  ASSERT_TRUE(summary.HasArea());
  const std::vector<TSummaryGroup> groups = summary.Groups();
  ASSERT_EQ(groups.size(), 4u);
  // Texts without regard to case, years from the earliest, "no date" last.
  const QStringList keys[] = {{"apple", "2022"}, {"apple", "2023"}, {"Wheat", "2022"}, {"Wheat", "no date"}};
  for (int g = 0; g < 4; ++g)
    EXPECT_EQ(groups[g].Keys, keys[g]) << g;

  const TSummaryGroup& apple2022 = groups[0];
  EXPECT_EQ(apple2022.Cases, 2);
  EXPECT_DOUBLE_EQ(apple2022.AreaHa, 3.0);
  const auto& aquatic = apple2022.Areas[0];
  EXPECT_EQ(aquatic.Classes, (std::array<int, 4>{0, 1, 1, 0}));
  EXPECT_DOUBLE_EQ(*aquatic.ShareAtRisk(), 0.5);
  EXPECT_DOUBLE_EQ(*aquatic.AreaShareAtRisk(), 2.0 / 3.0);
  // Terrestrial: one risk, one not calculated: the share is of the
  // calculated case alone, and so is the area.
  const auto& terrestrial = apple2022.Areas[1];
  EXPECT_EQ(terrestrial.Classes, (std::array<int, 4>{1, 0, 0, 1}));
  EXPECT_DOUBLE_EQ(*terrestrial.ShareAtRisk(), 1.0);
  EXPECT_DOUBLE_EQ(terrestrial.AreaCalculatedHa, 1.0);
  EXPECT_DOUBLE_EQ(*terrestrial.AreaShareAtRisk(), 1.0);

  // No calculated case: no share, not a share of 0.
  const TSummaryGroup& wheat2022 = groups[2];
  EXPECT_EQ(wheat2022.Areas[0].Classes, (std::array<int, 4>{1, 0, 0, 0}));
  EXPECT_FALSE(wheat2022.Areas[0].ShareAtRisk());
  EXPECT_EQ(wheat2022.CasesWithArea, 0);
  EXPECT_FALSE(wheat2022.Areas[1].AreaShareAtRisk()); // calculated, but no area given

  // The table: a row per group and area, the columns as the command line names them.
  EXPECT_EQ(summary.TableColumns(), QStringList({"crop", "year", "area", "cases", "no_risk", "possible_risk", "risk",
                                                 "not_calculated", "share_at_risk", "treated_area_ha"}));
  const std::vector<QVariantList> rows = summary.TableRows();
  ASSERT_EQ(rows.size(), 4u * AREA_COUNT);
  EXPECT_EQ(rows[0], QVariantList({"apple", "2022", "aquatic", 2, 1, 1, 0, 0, 0.5, 3.0}));
  EXPECT_EQ(rows[1], QVariantList({"apple", "2022", "terrestrial", 2, 0, 0, 1, 1, 1.0, 3.0}));
  EXPECT_EQ(rows[5][2], "dietary");
  EXPECT_EQ(rows[12], QVariantList({"Wheat", "2022", "aquatic", 1, 0, 0, 0, 1, QVariant(), QVariant()}));
  EXPECT_EQ(rows[18], QVariantList({"Wheat", "no date", "aquatic", 1, 1, 0, 0, 0, 0.0, 4.0}));
}

TEST(BatchSummary, WithoutAreasTheTableHasNoAreaColumn) {
  TBatchSummary summary({skPesticide});
  TBatchCase named, byId;
  named.Pesticide = "Glyphosate";
  byId.PeId = 7;
  summary.Add(named, Classes(1, 1));
  summary.Add(byId, Classes(1, 1));
  EXPECT_FALSE(summary.HasArea());
  EXPECT_FALSE(summary.TableColumns().contains("treated_area_ha"));
  const std::vector<TSummaryGroup> groups = summary.Groups();
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].Keys, QStringList{"7"}); // no name: the id
  EXPECT_EQ(groups[1].Keys, QStringList{"Glyphosate"});
}

// Groups are of equal texts: texts that differ only in case are groups of
// their own, next to each other; an empty and a missing text are one group;
// a pesticide named "22" and one without a name but of id 22 are one. Each
// group's counts and areas by hand; no case, no group.
TEST(BatchSummary, CasesOfEqualTextsAreOneGroupAndTiesAreOrderedByCase) {
  struct TInput {
    QString Crop, Pesticide;
    std::optional<long long> PeId;
    std::optional<int> Year;
    std::optional<double> Area;
    int Aquatic, Terrestrial;
  };
  const TInput inputs[] = {
      {"Wheat", "", 22, 2023, 1.0, 1, 1},
      {"apple", "Glyphosate", 1, std::nullopt, 2.0, 2, 0},
      {"Apple", "22", 5, 2023, std::nullopt, 3, 1},
      {QString(), "", std::nullopt, 2022, -1.0, 0, 0},
      {"", "glyphosate", 1, 2022, std::numeric_limits<double>::infinity(), 1, 2},
      {"wheat", "Glyphosate", 1, 2022, 0.5, 1, 3},
      {"Apple", "", 22, 2023, 0.5, 2, 2},
  };
  TBatchSummary byPesticide({skPesticide, skYear}), byCrop({skCrop});
  for (const TInput& in : inputs) {
    TBatchCase c;
    c.Crop = in.Crop;
    c.Pesticide = in.Pesticide;
    c.PeId = in.PeId;
    c.Year = in.Year;
    c.AreaHa = in.Area;
    byPesticide.Add(c, Classes(in.Aquatic, in.Terrestrial));
    byCrop.Add(c, Classes(in.Aquatic, in.Terrestrial));
  }
  const struct {
    QStringList Keys;
    int Cases, CasesWithArea;
    std::array<int, 4> Aquatic, Terrestrial;
    double AreaHa, AquaticAreaCalculatedHa, AquaticAreaAtRiskHa;
  } expected[] = {
      {{"", "2022"}, 1, 0, {1, 0, 0, 0}, {1, 0, 0, 0}, 0, 0, 0},
      {{"22", "2023"}, 3, 2, {0, 1, 1, 1}, {0, 2, 1, 0}, 1.5, 1.5, 0.5},
      {{"Glyphosate", "2022"}, 1, 1, {0, 1, 0, 0}, {0, 0, 0, 1}, 0.5, 0.5, 0},
      {{"Glyphosate", "no date"}, 1, 1, {0, 0, 1, 0}, {1, 0, 0, 0}, 2.0, 2.0, 2.0},
      {{"glyphosate", "2022"}, 1, 0, {0, 1, 0, 0}, {0, 0, 1, 0}, 0, 0, 0},
  };
  const std::vector<TSummaryGroup> groups = byPesticide.Groups();
  ASSERT_EQ(groups.size(), std::size(expected));
  for (size_t g = 0; g < groups.size(); ++g) {
    const auto& want = expected[g];
    EXPECT_EQ(groups[g].Keys, want.Keys) << g;
    EXPECT_EQ(groups[g].Cases, want.Cases) << g;
    EXPECT_EQ(groups[g].CasesWithArea, want.CasesWithArea) << g;
    EXPECT_EQ(groups[g].Areas[0].Classes, want.Aquatic) << g;
    EXPECT_EQ(groups[g].Areas[1].Classes, want.Terrestrial) << g;
    EXPECT_EQ(groups[g].Areas[2].Classes, (std::array<int, 4>{0, want.Cases, 0, 0})) << g;
    EXPECT_DOUBLE_EQ(groups[g].AreaHa, want.AreaHa) << g;
    EXPECT_DOUBLE_EQ(groups[g].Areas[0].AreaCalculatedHa, want.AquaticAreaCalculatedHa) << g;
    EXPECT_DOUBLE_EQ(groups[g].Areas[0].AreaAtRiskHa, want.AquaticAreaAtRiskHa) << g;
  }
  EXPECT_EQ(byPesticide.Cases(), 7);
  // The table in the same order, a row per group and area.
  const std::vector<QVariantList> rows = byPesticide.TableRows();
  ASSERT_EQ(rows.size(), std::size(expected) * AREA_COUNT);
  EXPECT_EQ(rows[6], QVariantList({"22", "2023", "aquatic", 3, 1, 1, 1, 0, 2.0 / 3.0, 1.5}));
  EXPECT_EQ(rows[24], QVariantList({"glyphosate", "2022", "aquatic", 1, 1, 0, 0, 0, 0.0, QVariant()}));

  // By crop: the missing and the empty crop together, under the first one's text.
  const std::vector<TSummaryGroup> crops = byCrop.Groups();
  QStringList keys;
  QList<int> cases;
  for (const TSummaryGroup& g : crops) {
    keys << g.Keys;
    cases << g.Cases;
  }
  EXPECT_EQ(keys, QStringList({"", "Apple", "apple", "Wheat", "wheat"}));
  EXPECT_EQ(cases, QList<int>({2, 2, 1, 1, 1}));
  EXPECT_TRUE(crops[0].Keys[0].isNull());

  const TBatchSummary none({skFarm, skCrop});
  EXPECT_TRUE(none.Groups().empty());
  EXPECT_TRUE(none.TableRows().empty());
  EXPECT_EQ(none.TableColumns().mid(0, 3), QStringList({"farm", "crop", "area"}));
}

// A Tavex database over three years and two crops: doses of a milligram a
// hectare are no risk, of a tonne a hectare risk, and an area without its scenario is not calculated.
TEST_F(BatchFixture, ATavexRunIsSummarisedByCropAndYear) {
  TFixtureFile tavex(R"SQL(
CREATE TABLE FLOW_PESTICIDE_AI (LOC3NAME VARCHAR(50), AEID INTEGER, AECODE VARCHAR(15), LA VARCHAR(10),
  CROP1 VARCHAR(30), AIID INTEGER, AINAME VARCHAR(50), AREAM2 REAL, AIQUANT REAL, "DATE" TEXT);
INSERT INTO FLOW_PESTICIDE_AI VALUES
 ('L', 1, 'F1', 'P1', 'Apple', 1, 'Glyphosate', 10000, 0.001, '2022-05-01'),
 ('L', 2, 'F1', 'P2', 'Apple', 1, 'Glyphosate', 10000, 1000000, '2023-05-01'),
 ('L', 3, 'F1', 'P3', 'Wheat', 1, 'Glyphosate', 20000, 0.001, '2024-04-01'),
 ('L', 4, 'F1', 'P3', 'Wheat', 1, 'Glyphosate', 20000, 0.001, '2025-04-21'),
 ('L', 5, 'F1', 'P4', 'Wheat', 1, 'Glyphosate', 20000, 2000000, '2024-06-01'),
 ('L', 6, 'F1', 'P5', 'Wheat', 1, 'Glyphosate', 5000, 0.001, '16.05.2024');
)SQL",
                     "tavex.sqlite");
  ASSERT_EQ(Open(tavex.Path()), "");
  const std::vector<TBatchCase> cases = BuildCases(*data.aqryAPSbatch, AllRows(), bkTavex);
  ASSERT_EQ(cases.size(), 5u);
  // A case over two seasons has the year of its first application; a date
  // that cannot be read gives none.
  const std::optional<int> years[] = {2022, 2023, 2024, 2024, std::nullopt};
  const double areas[] = {1.0, 1.0, 2.0, 2.0, 0.5};
  for (int c = 0; c < 5; ++c) {
    EXPECT_EQ(cases[c].Year, years[c]) << c;
    EXPECT_EQ(cases[c].AreaHa, areas[c]) << c;
  }

  TPRALoader loader(data);
  TPRA reference(manager.Service->VariableList);
  ASSERT_TRUE(loader.SelectPRA(reference, loader.FindItem(PRA_ITEM_TYPE, "Reference assessment")));
  TBatchChoices choices = ChoicesOf(reference);
  choices.DiId = 0;
  std::vector<std::unique_ptr<TPRA>> pras;
  ASSERT_TRUE(RunBatch(data, cases, choices, manager.Service->VariableList, nullptr, pras));
  TBatchSummary summary({skCrop, skYear});
  for (size_t c = 0; c < cases.size(); ++c)
    summary.Add(cases[c], CaseClasses(*pras[c]));

  const std::vector<QVariantList> rows = summary.TableRows();
  ASSERT_EQ(rows.size(), 4u * AREA_COUNT);
  // Aquatic (the first area of each group) and dietary (the last).
  EXPECT_EQ(rows[0], QVariantList({"Apple", "2022", "aquatic", 1, 1, 0, 0, 0, 0.0, 1.0}));
  EXPECT_EQ(rows[6], QVariantList({"Apple", "2023", "aquatic", 1, 0, 0, 1, 0, 1.0, 1.0}));
  EXPECT_EQ(rows[12], QVariantList({"Wheat", "2024", "aquatic", 2, 1, 0, 1, 0, 0.5, 4.0}));
  EXPECT_EQ(rows[18], QVariantList({"Wheat", "no date", "aquatic", 1, 1, 0, 0, 0, 0.0, 0.5}));
  for (int g = 0; g < 4; ++g) {
    const QVariantList& dietary = rows[g * AREA_COUNT + 5];
    EXPECT_EQ(dietary[2], "dietary");
    EXPECT_EQ(dietary[7], dietary[3]) << g; // every case not calculated
    EXPECT_TRUE(dietary[8].isNull()) << g;  // and so no share
  }
  const std::vector<TSummaryGroup> groups = summary.Groups();
  EXPECT_DOUBLE_EQ(groups[2].Areas[0].AreaAtRiskHa, 2.0);
  EXPECT_DOUBLE_EQ(*groups[2].Areas[0].AreaShareAtRisk(), 0.5);
}

// A spreadsheet's optional year, date and area columns come in; without
// them a case has no year and no area.
TEST_F(BatchFixture, SpreadsheetYearDateAndAreaColumnsAreRead) {
  const QString header = Header.trimmed() + ",date,area_ha,year\n";
  const QString csv = Write("cases.csv", (header + "N,F,P1,wheat,1,G,1,1,1,0,,,2023-04-02,1.5,\n"
                                                   "N,F,P2,wheat,1,G,1,1,1,0,,,2023-04-02,,2021\n"
                                                   "N,F,P3,wheat,1,G,1,1,1,0,,,,,\n")
                                             .toUtf8());
  ASSERT_EQ(Open(csv), "");
  const std::vector<TBatchCase> cases = BuildCases(*data.aqryAPSbatch, AllRows(), bkSpreadsheet);
  ASSERT_EQ(cases.size(), 3u);
  EXPECT_EQ(cases[0].Year, 2023);
  EXPECT_EQ(cases[0].AreaHa, 1.5);
  EXPECT_EQ(cases[1].Year, 2021); // a year column wins over a date
  EXPECT_FALSE(cases[1].AreaHa);
  EXPECT_FALSE(cases[2].Year);

  ASSERT_EQ(Open(Write("plain.csv", (Header + "N,F,P1,wheat,1,G,1,1,1,0,,\n").toUtf8())), "");
  const std::vector<TBatchCase> plain = BuildCases(*data.aqryAPSbatch, AllRows(), bkSpreadsheet);
  EXPECT_FALSE(plain[0].Year);
  EXPECT_FALSE(plain[0].AreaHa);
}
