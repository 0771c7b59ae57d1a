// Batch sources, their validation and the batch run, on copies of the
// reference databases.
#include "BatchFixture.h"
#include "core/batch/TBatchSource.h"
#include "core/batch/uBatchRun.h"
#include "core/batch/uBatchValidation.h"
#include "core/calc/uCalc.h"
#include "core/data/TDataSet.h"
#include "core/data/TPRALoader.h"
#include "core/model/TPRA.h"
#include "core/report/TXlsWriter.h"
#include "core/report/uExport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cstring>
#include <numeric>

TEST_F(BatchFixture, SpreadsheetRowsAreCheckedOneByOne) {
  const QString csv = Write("cases.csv", (Header + "North,F1,P1,wheat,1,Glyphosate,1000,500,2,14,,\n"  // fine
                                                   "North,F1,P2,wheat,0,x,1000,500,1,0,,\n"            // id zero
                                                   "North,F1,P3,wheat,,x,1000,500,1,0,,\n"             // id missing
                                                   "North,F1,P4,wheat,2.5, atrazine ,1000,500,1,0,,\n" // 2 = Atrazine
                                                   "North,F1,P5,wheat,3.5,\"2,4-D\",1000,500,1,0,,\n"  // 4 = MCPA
                                                   "North,F1,P6,wheat,999,x,1000,500,1,0,,\n"          // unknown id
                                                   "North,F1,P7,wheat,1,Glyphosate,-1,500,1,0,,\n"
                                                   "North,F1,P8,wheat,1,Glyphosate,1000,500,1,7,,\n"
                                                   "North,F1,P9,wheat,1,Glyphosate,1000,500,3,0.4,,\n"
                                                   "North,F1,P10,wheat,1,Glyphosate,1000,500,3,,,\n"
                                                   "North,F1,P11,wheat,1,Glyphosate,1000,500,1,0,-1,150\n"
                                                   "North,F1,P12,wheat,1,Glyphosate,1000,abc,1,0,,\n"
                                                   "North,F1,P13,wheat,1,Glyphosate,1000,500,1,0,5,5\n")
                                             .toUtf8());
  ASSERT_EQ(Open(csv), "");
  const TBatchValidation v = Validate(bkSpreadsheet);
  EXPECT_FALSE(v.Empty);
  EXPECT_EQ(v.Report, ReportHead + QStringList({
                                       "Row 3 (record 2):",
                                       " - Pesticide id: zero",
                                       "Row 4 (record 3):",
                                       " - Pesticide id: missing or not an integer",
                                       "Row 6 (record 5):",
                                       " - Pesticide name: Name as in input (\"2,4-D\") does not match name as in "
                                       "AI db (\"MCPA\").",
                                       "Row 7 (record 6):",
                                       " - Pesticide id: invalid (does not exist in AI database).",
                                       "Row 8 (record 7):",
                                       " - M Stacked: value outside valid range: 0 - +oo",
                                       "Row 9 (record 8):",
                                       " - N = 1: dT has to be zero!",
                                       "Row 10 (record 9):",
                                       " - N > 0: dT can not be zero!",
                                       "Row 11 (record 10):",
                                       " - N > 0: dT can not be zero!",
                                       "Row 12 (record 11):",
                                       " - DriftDitch: value outside valid range: 0 - 100",
                                       "Row 13 (record 12):",
                                       " - M: missing or not an integer",
                                   }));
}

TEST_F(BatchFixture, MissingColumnsAreReportedInsteadOfRows) {
  struct Case {
    QByteArray csv;
    QStringList lines;
  };
  const Case cases[] = {
      {"location,farm,plot,crop,pesticide_id,pesticide,MSTACKED,M,N,DT,DRIFTDITCH\nN,F,P,C,0,x,-5,1,1,1,\n",
       {"Field \"DRIFT\" missing in input file"}},
      {"LOCATION,Farm,plot,crop,pesticide_id,MSTACKED,m,n,dt,DRIFT,DRIFTDITCH\nN,F,P,C,1,1,1,1,0,,\n",
       {"Field \"pesticide\" missing in input file"}},
      {"location,crop\nN,C\n",
       {"Field \"FARM\" missing in input file", "Field \"PLOT\" missing in input file",
        "Field \"pesticide_id\" missing in input file", "Field \"MSTACKED\" missing in input file",
        "Field \"M\" missing in input file", "Field \"N\" missing in input file", "Field \"DT\" missing in input file",
        "Field \"DRIFT\" missing in input file", "Field \"DRIFTDITCH\" missing in input file",
        "Field \"pesticide\" missing in input file"}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Open(Write("columns.csv", c.csv)), "");
    EXPECT_EQ(Validate(bkSpreadsheet).Report, ReportHead + c.lines) << c.csv.toStdString();
  }
  // Column names match without regard to case; a source without rows is empty.
  ASSERT_EQ(Open(Write("empty.csv", Header.toUtf8())), "");
  EXPECT_TRUE(Validate(bkSpreadsheet).Empty);
}

TEST_F(BatchFixture, TavexApplicationsAreAggregatedIntoCases) {
  TFixtureFile tavex(R"SQL(
CREATE TABLE FLOW_PESTICIDE_AI (LOC3NAME VARCHAR(50), AEID INTEGER, AECODE VARCHAR(15), LA VARCHAR(10),
  CROP1 VARCHAR(30), AIID INTEGER, AINAME VARCHAR(50), AREAM2 REAL, AIQUANT REAL, "DATE" TEXT);
INSERT INTO FLOW_PESTICIDE_AI VALUES
 ('West', 1, 'F2', 'P1', 'Apple', 1, 'Glyphosate', 5000, 100, '2024-05-01'),
 ('West', 2, 'F2', 'P1', 'Apple', 1, 'Glyphosate', 5000, 50, '2024-05-11'),
 ('West', 3, 'F2', 'P1', 'Apple', 1, 'Glyphosate', 5000, 50, '2024-05-21'),
 ('East', 4, 'F1', 'P9', 'Wheat', 2, 'Atrazine', 20000, 300, '2024-04-01'),
 ('East', 5, 'F1', 'P8', 'Wheat', 77, 'Unknown', 0, 10, '2024-04-01'),
 ('East', 6, 'F1', 'P7', 'Wheat', 2, 'Atrazine', NULL, 10, '2024-04-01');
)SQL",
                     "tavex.sqlite");
  ASSERT_EQ(Open(tavex.Path()), "");
  TDataSet& s = *data.aqryAPSbatch;
  ASSERT_EQ(s.RecordCount(), 4);
  // In the order of the grouping columns: East/F1/P7, P8, P9, then West.
  EXPECT_EQ(s.RowValue(2, s.FieldIndex("plot")).toString(), "P9");
  EXPECT_DOUBLE_EQ(s.RowValue(2, s.FieldIndex("MSTACKED")).toDouble(), 150.0); // 300 g on 2 ha
  EXPECT_TRUE(s.RowValue(2, s.FieldIndex("DT")).isNull());                     // one application
  EXPECT_DOUBLE_EQ(s.RowValue(3, s.FieldIndex("MSTACKED")).toDouble(), 400.0);
  EXPECT_DOUBLE_EQ(s.RowValue(3, s.FieldIndex("M")).toDouble(), 400.0 / 3);
  EXPECT_EQ(s.RowValue(3, s.FieldIndex("N")).toInt(), 3);
  EXPECT_DOUBLE_EQ(s.RowValue(3, s.FieldIndex("DT")).toDouble(), 10.0);
  // Never a DRIFT line; headings by record; no area gives no dose.
  EXPECT_EQ(Validate(bkTavex).Report,
            ReportHead + QStringList({"Record 1:", " - M Stacked: missing or not an integer",
                                      " - M: missing or not an integer", "Record 2:",
                                      " - Pesticide id: invalid (does not exist in AI "
                                      "database).",
                                      " - M Stacked: missing or not an integer", " - M: missing or not an integer"}));
}

// A Tavex table without a column the cases are made of is refused when it is
// opened, naming the column and the file, not with the engine's words when
// the cases are read; column names match without regard to case.
TEST_F(BatchFixture, ATavexTableWithoutAColumnTheCasesNeedIsRefusedNamingIt) {
  const QStringList columns = {"LOC3NAME", "AEID",   "AECODE", "LA",      "CROP1",
                               "AIID",     "AINAME", "AREAM2", "AIQUANT", "\"DATE\""};
  const struct {
    QString Dropped;
    QString Said; // empty: opened
  } cases[] = {
      {"\"DATE\"", "has no column DATE (the date of the application)"},
      {"AREAM2", "has no column AREAM2 (the plot's area in square metres)"},
      {"AEID", "has no column AEID"},
      {"", ""},
  };
  for (const auto& c : cases) {
    QStringList kept = columns;
    kept.removeAll(c.Dropped);
    // Lower case names: SQLite, and the cases' statement, ignore the case.
    TFixtureFile tavex(QStringLiteral("CREATE TABLE FLOW_PESTICIDE_AI (%1);\n"
                                      "INSERT INTO FLOW_PESTICIDE_AI (%1) VALUES (%2);")
                           .arg(kept.join(", ").toLower(), QStringList(kept.size(), "1").join(", ")),
                       "tavex.sqlite");
    const QString message = Open(tavex.Path());
    if (c.Said.isEmpty()) {
      EXPECT_EQ(message, "");
      EXPECT_EQ(data.aqryAPSbatch->RecordCount(), 1);
      continue;
    }
    EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot connect to Tavex RDB \"%1\": its table FLOW_PESTICIDE_AI ")
                                       .arg(QDir::toNativeSeparators(tavex.Path()))))
        << message.toStdString();
    EXPECT_TRUE(message.contains(c.Said)) << message.toStdString();
    EXPECT_TRUE(message.contains("or add the column")) << message.toStdString();
    EXPECT_FALSE(message.contains("no such column")) << message.toStdString();
    EXPECT_FALSE(data.aqryAPSbatch->Active());
    EXPECT_TRUE(manager.TavexDatabaseName.isEmpty());
  }
}

TEST_F(BatchFixture, BadSourcesGiveAClearMessageAndLeaveNoSourceOpen) {
  TFixtureFile other("CREATE TABLE something (x INTEGER);", "other.sqlite");
  QString noSheet;
  {
    noSheet = dir.filePath("nosheet.xls");
    TXlsWriter w(noSheet);
    w.AddSheet("Cases");
    w.SetText(0, 0, "location");
    w.Save();
  }
  // A spreadsheet or database that fails closes the source open before; a
  // missing database or a file of no known kind leaves it as it was.
  const std::tuple<QString, const char*, bool> cases[] = {
      {Write("renamed.xls", QByteArray("PK\x03\x04", 4) + QByteArray(100, 'x')), "not an Excel 97-2003 workbook",
       false},
      {Write("noise.xls", QByteArray(600, 'z')), "not an Excel 97-2003 workbook", false},
      {noSheet, "no sheet \"ApplicationScenarios\"", false},
      {Write("open.csv", "location,farm\n\"North,F1\n"), "quoted field is not closed", false},
      {dir.filePath("absent.csv"), "absent.csv", false},
      {other.Path(), "no table FLOW_PESTICIDE_AI", false},
      {dir.filePath("absent.sqlite"), "does not exist", true},
      {Write("notes.txt", "x"), "is not a batch source", true},
  };
  for (const auto& [path, message, stays] : cases) {
    ASSERT_EQ(Open(Write("good.csv", (Header + "N,F,P,C,1,Glyphosate,1,1,1,0,,\n").toUtf8())), "");
    const QString error = Open(path);
    EXPECT_TRUE(error.contains(message)) << path << ": " << error;
    EXPECT_EQ(data.aqryAPSbatch->Active(), stays) << path;
  }
}

// The list of kinds the messages give names every extension a source may
// have, and only those (.mdb was once accepted but not named).
TEST(BatchSourceKindNames, TheMessageNamesExactlyTheExtensionsAccepted) {
  const QString listed = QLatin1String(BatchSourceKinds);
  for (const char* suffix :
       {"xls", "xlsx", "ods", "csv", "sqlite", "db", "mdb", "accdb", "sqlite3", "txt", "tsv", "xlsm", "json"}) {
    const bool named = listed.contains(QRegularExpression(QStringLiteral("\\.%1\\b").arg(QLatin1String(suffix))));
    EXPECT_EQ(named, BatchSourceKindOf(QStringLiteral("cases.") + QLatin1String(suffix)) != bkNone) << suffix;
    EXPECT_EQ(BatchSourceKindOf(QStringLiteral("CASES.") + QString::fromLatin1(suffix).toUpper()),
              BatchSourceKindOf(QStringLiteral("cases.") + QLatin1String(suffix)))
        << suffix;
  }
}

TEST_F(BatchFixture, AWorkbookTemplateIsReadWithItsNumbers) {
  const QString path = dir.filePath("template.xls");
  {
    TXlsWriter w(path);
    w.AddSheet("ApplicationScenarios");
    const QStringList names = Header.trimmed().split(',');
    for (int c = 0; c < names.size(); ++c)
      w.SetText(0, c, names[c]);
    const QVariantList row = {"North", "F1", "P1", "wheat", 1, "Glyphosate", 1000, 500, 2, 14, -1, 3};
    for (int c = 0; c < row.size(); ++c)
      row[c].typeId() == QMetaType::QString ? w.SetText(1, c, row[c].toString()) : w.SetNumber(1, c, row[c].toDouble());
    w.Save();
  }
  ASSERT_EQ(Open(path), "");
  const std::vector<TBatchCase> cases = BuildCases(*data.aqryAPSbatch, AllRows(), bkSpreadsheet);
  ASSERT_EQ(cases.size(), 1u);
  EXPECT_EQ(cases[0].Location, "North");
  EXPECT_EQ(cases[0].PeId, 1);
  EXPECT_EQ(cases[0].M, 500.0);
  EXPECT_EQ(cases[0].DT, 14.0);
  EXPECT_FALSE(cases[0].Drift.has_value()); // -1: not given
  EXPECT_EQ(cases[0].DriftDitch, 3.0);
  EXPECT_TRUE(Validate(bkSpreadsheet).Report.isEmpty());
}

TEST_F(BatchFixture, WorkbookCellsGiveTheirValuesAndFormulasTheirResults) {
  const TSourceTable t = ReadWorkbookSource(ZELVAN_TEST_DATA "/formulas.xls");
  ASSERT_EQ(t.Columns, Header.trimmed().split(','));
  ASSERT_EQ(t.Rows.size(), 3u);
  EXPECT_EQ(t.Rows[0][6], QVariant(1440.0)); // =H2*I2
  EXPECT_EQ(t.Rows[1][4], QVariant(9.0));    // =3*3 as the pesticide id
  EXPECT_EQ(t.Rows[1][7], QVariant(150.0));  // =G3/I3
  EXPECT_TRUE(t.Rows[1][10].isNull());       // an empty cell
  EXPECT_TRUE(t.Rows[2][10].isNull());       // =1/0: an error is no value
  EXPECT_EQ(t.Rows[2][11], QVariant(1.0));   // =1<2

  // Texts of any length and script survive the table's record boundaries.
  const QString path = dir.filePath("texts.xls");
  const QString latin(9000, QChar(0xE9)), wide = QString(5000, QChar(0x20AC)) + "end";
  {
    TXlsWriter w(path);
    w.AddSheet("ApplicationScenarios");
    w.SetText(0, 0, "location");
    w.SetText(0, 1, "farm");
    for (int r = 1; r <= 3000; ++r)
      w.SetText(r, 1, QStringLiteral("farm %1").arg(r));
    w.SetText(1, 0, latin);
    w.SetText(2, 0, wide);
    w.SetNumber(3, 0, 0.1);
    w.Save();
  }
  const TSourceTable texts = ReadWorkbookSource(path);
  ASSERT_EQ(texts.Rows.size(), 3000u);
  EXPECT_EQ(texts.Rows[0][0].toString(), latin);
  EXPECT_EQ(texts.Rows[1][0].toString(), wide);
  EXPECT_EQ(texts.Rows[2][0], QVariant(0.1));
  EXPECT_EQ(texts.Rows[2999][1].toString(), "farm 3000");

  // A workbook cut short is damaged, not a crash.
  QFile whole(path);
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  const QString cut = Write("cut.xls", whole.read(whole.size() / 2));
  try {
    ReadWorkbookSource(cut);
    ADD_FAILURE() << "no error";
  } catch (const EZelvanError& e) {
    EXPECT_TRUE(e.Message().contains("cut.xls")) << e.Message();
  }
}

TEST_F(BatchFixture, TheShippedTemplateReadsCleanly) {
  ASSERT_EQ(Open(ZELVAN_REFERENCE_DATABASES "/ApplicationScenarios.xls"), "");
  EXPECT_EQ(data.aqryAPSbatch->RecordCount(), 5);
  const TBatchValidation v = Validate(bkSpreadsheet);
  EXPECT_FALSE(v.Empty);
  EXPECT_EQ(v.Report, QStringList());
}

TEST_F(BatchFixture, ARunCalculatesEachCaseAsTheSameItemsCalculateAlone) {
  // The reference PRA's scheme and scenarios, chosen for the whole batch.
  TPRA reference(manager.Service->VariableList);
  LoadReference(reference);
  TBatchChoices choices = ChoicesOf(reference);
  choices.AquaticName = reference.AquaticName;
  TTopic& ap = reference.ApplicationTopic;
  const auto text = [](double v) { return QString::number(v, 'g', 17); };
  // Case 1 repeats the scheme's own values; case 2 changes the dose and
  // leaves the rest to the scheme; case 3 has no pesticide.
  const QString csv = Write("run.csv", (Header +
                                        QStringLiteral("North,F1,P1,Apple,%1,x,%2,%3,%4,%5,,\n")
                                            .arg(reference.AiId)
                                            .arg(text(ap.GetValue("MSTACKED")), text(ap.GetValue("M")),
                                                 text(ap.GetValue("N")), text(ap.GetValue("DT"))) +
                                        QStringLiteral("North,F1,P2,Apple,%1,x,,123,,,,\n").arg(reference.AiId) +
                                        "South,F9,P3,Pear,,,,,,,,\n")
                                           .toUtf8());
  ASSERT_EQ(Open(csv), "");
  const std::vector<TBatchCase> cases = BuildCases(*data.aqryAPSbatch, AllRows(), bkSpreadsheet);
  std::vector<std::unique_ptr<TPRA>> pras;
  ASSERT_TRUE(RunBatch(data, cases, choices, manager.Service->VariableList, nullptr, pras));
  ASSERT_EQ(pras.size(), 3u);

  reference.CalculateAll(false);
  for (int area = 0; area < AREA_COUNT; ++area) {
    const TTopic& expected = reference.GetAssessment(area)->Scenario;
    const TTopic& got = pras[0]->GetAssessment(area)->Scenario;
    for (int i = 0; i < expected.Count; ++i)
      EXPECT_EQ(got.Values[i].Value, expected.Values[i].Value) << area << " " << expected.Values[i].Variable->Name;
  }
  EXPECT_EQ(pras[0]->PRAName, "Application Scenario - batch");
  EXPECT_EQ(pras[0]->ApplicationName, "Application Scenarion - batch");
  EXPECT_EQ(pras[0]->PesticideName, reference.PesticideName);
  EXPECT_EQ(pras[0]->AiId, reference.AiId);
  EXPECT_EQ(pras[0]->AquaticName, reference.AquaticName);
  EXPECT_EQ(pras[0]->TerrestrialName, "");
  EXPECT_EQ(pras[1]->Plot, "P2");
  EXPECT_EQ(pras[1]->ApplicationTopic.GetValue("M"), 123.0);
  EXPECT_EQ(pras[1]->ApplicationTopic.GetValue("DT"), ap.GetValue("DT")); // the scheme's
  EXPECT_EQ(pras[2]->AiId, 0);
  EXPECT_EQ(pras[2]->PesticideName, "");

  // A cancelled run leaves the PRAs of the last one.
  class TCancelAtOnce : public TProgress {
   public:
    void SetMaximum(int) override {}
    void SetPosition(int) override {}
    bool Cancelled() override { return true; }
  } cancel;
  const TPRA* first = pras[0].get();
  EXPECT_FALSE(RunBatch(data, cases, choices, manager.Service->VariableList, &cancel, pras));
  EXPECT_EQ(pras[0].get(), first);

  const QStringList lines =
      RunDescription("m.sqlite", "a.sqlite", csv, "", QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
  ASSERT_EQ(lines.size(), 6);
  EXPECT_EQ(lines.mid(0, 5), QStringList({"Settings", "ZELVAN Db : m.sqlite", "AI db : a.sqlite",
                                          "Application Scenario Batch file : " + csv, "filter : "}));
  EXPECT_TRUE(lines[5].startsWith("Date : "));
}

TEST(CaseAreaClass, TakesTheWorseCalculatedRatioAndNotCalculatedWhenNeitherIs) {
  constexpr double none = UNDEFINED_VALUE;
  const struct {
    double Etr1;
    int Class1;
    double Etr2;
    int Class2;
    int Expected;
  } rows[] = {
      {0.01, 1, none, 0, 1}, // one ratio, no risk
      {5.0, 3, none, 0, 3},  // one ratio, risk
      {none, 0, none, 0, 0}, // not calculated
      {0.01, 1, 2.0, 2, 2},  // the worse of two
      {20.0, 3, 0.01, 1, 3}, // the worse of two, whichever comes first
      {none, 0, 2.0, 2, 2},  // only the second calculated
      {0.01, 1, none, 3, 1}, // a class beside an undefined ratio counts for nothing
      {none, 2, none, 3, 0}, // nor do two of them
      {0.0, 1, none, 0, 1},  // a ratio of zero is calculated
  };
  for (const auto& r : rows)
    EXPECT_EQ(CaseAreaClass(r.Etr1, r.Class1, r.Etr2, r.Class2), r.Expected)
        << r.Etr1 << " " << r.Class1 << " " << r.Etr2 << " " << r.Class2;
}

TEST_F(BatchFixture, AnAreaWhoseScenarioIsNotChosenIsNotCalculated) {
  TPRA reference(manager.Service->VariableList);
  TPRALoader loader(data);
  loader.SelectPRA(reference, loader.FindItem(PRA_ITEM_TYPE, "Reference assessment"));
  const TBatchChoices all = ChoicesOf(reference);
  TBatchChoices some = all;
  some.TeId = 0;
  some.BeId = 0;
  some.AquaticName = "my aquatic";
  EXPECT_EQ(UnchosenAreas(all), std::vector<TTopicType>());
  EXPECT_EQ(UnchosenAreas(some), std::vector<TTopicType>({ttTerrestrial, ttBees}));
  EXPECT_EQ(UnchosenAreas(TBatchChoices()).size(), size_t(AREA_COUNT));

  ASSERT_EQ(
      Open(Write("run.csv", (Header + QStringLiteral("North,F1,P1,Apple,%1,x,,,,,,\n").arg(reference.AiId)).toUtf8())),
      "");
  const std::vector<TBatchCase> cases = BuildCases(*data.aqryAPSbatch, AllRows(), bkSpreadsheet);
  std::vector<std::unique_ptr<TPRA>> full, partial;
  ASSERT_TRUE(RunBatch(data, cases, all, manager.Service->VariableList, nullptr, full));
  ASSERT_TRUE(RunBatch(data, cases, some, manager.Service->VariableList, nullptr, partial));
  for (TTopicType area : HomeAreaOrder) {
    TAssessment& got = *partial[0]->GetAssessment(area);
    TAssessment& chosen = *full[0]->GetAssessment(area);
    const TResultNames names = ResultNames(area);
    if (area == ttTerrestrial || area == ttBees) {
      // Catalogue defaults complete these areas, yet nothing is calculated.
      EXPECT_NE(chosen.Scenario.GetValue(names.Etr1), UNDEFINED_VALUE) << area;
      EXPECT_EQ(got.Scenario.GetValue(names.Etr1), UNDEFINED_VALUE) << area;
      if (names.Etr2) {
        EXPECT_EQ(got.Scenario.GetValue(names.Etr2), UNDEFINED_VALUE) << area;
      }
      EXPECT_EQ(got.Result.RiskClass1, 0) << area;
      EXPECT_EQ(got.Result.RiskClass2, 0) << area;
      EXPECT_EQ(got.Result.ScenarioMessages, nullptr) << area; // as a PRA never calculated
    } else {
      // The chosen areas keep every value they have when all are chosen.
      for (int i = 0; i < chosen.Scenario.Count; ++i)
        EXPECT_EQ(got.Scenario.Values[i].Value, chosen.Scenario.Values[i].Value)
            << area << " " << chosen.Scenario.Values[i].Variable->Name;
    }
  }
  EXPECT_EQ(partial[0]->AquaticName, "my aquatic");
  EXPECT_EQ(partial[0]->TerrestrialName, NotChosenText);
  EXPECT_EQ(partial[0]->BeesName, NotChosenText);
  EXPECT_EQ(full[0]->TerrestrialName, "");
}

namespace {

// A workbook of five cases whose texts are long enough that its stream is
// kept in the container's own sectors, not its small-stream area: damage
// done to the file's bytes is damage to the stream.
QByteArray FiveCaseWorkbook(const QString& path) {
  {
    TXlsWriter w(path);
    w.AddSheet("ApplicationScenarios");
    const QStringList names = Header.trimmed().split(',');
    for (int c = 0; c < names.size(); ++c)
      w.SetText(0, c, names[c]);
    for (int r = 1; r <= 5; ++r) {
      w.SetText(r, 0, QStringLiteral("Location %1 ").arg(r) + QString(1500, QChar('a' + r)));
      w.SetText(r, 1, "F");
      w.SetText(r, 2, QStringLiteral("P%1").arg(r));
      w.SetText(r, 3, "wheat");
      w.SetNumber(r, 4, 1);
      w.SetText(r, 5, "Glyphosate");
      w.SetNumber(r, 6, 1000.123456789 + r);
      w.SetNumber(r, 7, 500.123456789 + r);
      w.SetNumber(r, 8, 2);
      w.SetNumber(r, 9, 14);
    }
    w.Save();
  }
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Where a NUMBER cell of the value starts its value bytes in the file.
qsizetype NumberAt(const QByteArray& file, double value) {
  return file.indexOf(QByteArray(reinterpret_cast<const char*>(&value), 8));
}

void PutU16(QByteArray& file, qsizetype at, std::uint16_t v) {
  file[at] = static_cast<char>(v & 0xFF);
  file[at + 1] = static_cast<char>(v >> 8);
}

} // namespace

// A workbook whose records do not fit together is damaged, named so, and
// gives no case at all: never some of them, never a huge allocation.
TEST_F(BatchFixture, ADamagedWorkbookGivesNoCaseAndSaysItIsDamaged) {
  const QByteArray good = FiveCaseWorkbook(dir.filePath("good.xls"));
  ASSERT_EQ(Open(dir.filePath("good.xls")), "");
  ASSERT_EQ(data.aqryAPSbatch->RecordCount(), 5);
  const qsizetype m3 = NumberAt(good, 503.123456789); // M of case 3: the record's value
  ASSERT_GT(m3, 10);
  // The Workbook stream's size in its directory entry.
  const QByteArray name = QByteArray("W\0o\0r\0k\0b\0o\0o\0k\0", 16);
  const qsizetype entry = good.indexOf(name);
  ASSERT_GT(entry, 0);
  std::uint32_t streamSize;
  std::memcpy(&streamSize, good.constData() + entry + 0x78, 4);
  ASSERT_GT(streamSize, 8192u);

  QByteArray farColumn = good;
  PutU16(farColumn, m3 - 4, 65535); // the cell's column
  QByteArray longRecord = good;
  PutU16(longRecord, m3 - 8, 65000); // the record's length
  QByteArray cut = good;
  const std::uint32_t shorter = streamSize - 40; // the sheet's last records and its end are lost
  std::memcpy(cut.data() + entry + 0x78, &shorter, 4);
  QByteArray badText = good;
  // The location of case 2: a text cell (row 2, column 0) pointing past the table of texts.
  const QByteArray label = QByteArray("\xFD\x00\x0A\x00\x02\x00\x00\x00", 8);
  const qsizetype at = good.indexOf(label);
  ASSERT_GT(at, 0);
  badText[at + 10] = '\xFF';
  badText[at + 11] = '\xFF';
  const std::pair<const char*, QByteArray> cases[] = {
      {"column.xls", farColumn}, {"length.xls", longRecord}, {"cut.xls", cut}, {"text.xls", badText}};
  for (const auto& [file, bytes] : cases) {
    ASSERT_EQ(Open(dir.filePath("good.xls")), "");
    const QString error = Open(Write(file, bytes));
    EXPECT_TRUE(error.contains(file)) << file << ": " << error;
    EXPECT_TRUE(error.contains("damaged")) << file << ": " << error;
    EXPECT_TRUE(error.contains("no case was read")) << file << ": " << error;
    EXPECT_FALSE(data.aqryAPSbatch->Active()) << file;
  }
}

// CSV files as spreadsheet programs write them are read as they are meant,
// or refused with the line and the cause; never read shifted or mangled.
TEST_F(BatchFixture, CsvAsSpreadsheetProgramsWriteIt) {
  const QByteArray good = "North,F1,P1,wheat,1,Glyphosate,1000,500,2,14,,\n";
  QByteArray wide = Header.trimmed().toUtf8();
  QByteArray wideRow = good.trimmed();
  for (int c = 0; c < 2500; ++c) {
    wide += ",extra" + QByteArray::number(c);
    wideRow += ",x";
  }
  QByteArray utf16("\xFF\xFE", 2);
  for (const QChar ch : Header + "S\u00fcd,F1,P1,wheat,1,Glyphosate,1000,500,2,14,,\n")
    utf16 += QByteArray(reinterpret_cast<const char*>(&ch), 2);
  const struct {
    const char* File;
    QByteArray Content;
    const char* Location; // of the first case; nullptr: refused
    double M;
    const char* Error;
  } cases[] = {
      {"semicolon.csv",
       QString(Header).replace(',', ';').toUtf8() + "North;F1;P1;wheat;1;Glyphosate;1000;360,5;2;14;;\n", "North",
       360.5, nullptr},
      {"tab.csv",
       QString(Header).replace(',', '\t').toUtf8() + "North\tF1\tP1\twheat\t1\tGlyphosate\t1000\t360.5\t2\t14\t\t\n",
       "North", 360.5, nullptr},
      {"cp1252.csv", Header.toUtf8() + "C\xF4te-d'Or,M\xFCller,P1,wheat,1,Glyphosate,1000,500,2,14,,\n",
       "C\u00f4te-d'Or", 500, nullptr},
      {"bom.csv", "\xEF\xBB\xBF" + Header.trimmed().toUtf8() + "\r\n" + good.trimmed() + "\r\n", "North", 500, nullptr},
      {"utf16.csv", utf16, "S\u00fcd", 500, nullptr},
      {"wide.csv", wide + "\n" + wideRow + "\n", "North", 500, nullptr},
      {"trailing.csv", Header.trimmed().toUtf8() + ",,,\n" + good.trimmed() + ",,,\n", "North", 500, nullptr},
      {"comma.csv", Header.toUtf8() + good + "\nNorth,F1,P2,wheat,1,Glyphosate,1000,360,5,2,14,,\n", nullptr, 0,
       "line 4 has 13 fields"},
      {"twice.csv", "location,farm,plot,crop,pesticide_id,pesticide,MSTACKED,M,N,DT,DRIFT,m\n" + good, nullptr, 0,
       "\"M\" is there twice (columns 8 and 12)"},
  };
  for (const auto& c : cases) {
    const QString error = Open(Write(c.File, c.Content));
    if (!c.Location) {
      EXPECT_TRUE(error.contains(c.Error)) << c.File << ": " << error;
      EXPECT_TRUE(error.contains(c.File)) << error;
      EXPECT_FALSE(data.aqryAPSbatch->Active());
      continue;
    }
    ASSERT_EQ(error, "") << c.File;
    const std::vector<TBatchCase> read = BuildCases(*data.aqryAPSbatch, AllRows(), bkSpreadsheet);
    ASSERT_EQ(read.size(), 1u) << c.File;
    EXPECT_EQ(read[0].Location, QString::fromUtf8(c.Location)) << c.File;
    EXPECT_EQ(read[0].M, c.M) << c.File;
    EXPECT_EQ(read[0].DT, 14.0) << c.File;
    EXPECT_EQ(Validate(bkSpreadsheet).Report, QStringList()) << c.File;
  }
}

// The report names the row a spreadsheet program shows: blank rows before
// a case keep their numbers, in a CSV file and in a workbook.
TEST_F(BatchFixture, TheReportNamesTheFilesOwnRowNumbers) {
  const QString csv = Write("gaps.csv", (Header + "N,F,P1,C,1,Glyphosate,10,5,2,7,,\n"
                                                  "\n"
                                                  ",,,,,,,,,,,\n"
                                                  "N,F,P2,C,0,x,10,5,1,0,,\n")
                                            .toUtf8());
  const QString xls = dir.filePath("gaps.xls");
  {
    TXlsWriter w(xls);
    w.AddSheet("ApplicationScenarios");
    const QStringList names = Header.trimmed().split(',');
    for (int c = 0; c < names.size(); ++c)
      w.SetText(0, c, names[c]);
    const QVariantList rows[] = {{"N", "F", "P1", "C", 1, "Glyphosate", 10, 5, 2, 7},
                                 {"N", "F", "P2", "C", 0, "x", 10, 5, 1, 0}};
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < rows[r].size(); ++c)
        rows[r][c].typeId() == QMetaType::QString ? w.SetText(1 + 3 * r, c, rows[r][c].toString())
                                                  : w.SetNumber(1 + 3 * r, c, rows[r][c].toDouble());
    w.Save();
  }
  for (const QString& path : {csv, xls}) {
    ASSERT_EQ(Open(path), "") << path;
    ASSERT_EQ(data.aqryAPSbatch->RecordCount(), 2);
    EXPECT_EQ(Validate(bkSpreadsheet).Report, ReportHead + QStringList({"Row 5 (record 2):", " - Pesticide id: zero"}))
        << path;
  }
}

// A Tavex table whose columns are all typed TEXT (as a CSV import into SQLite
// makes them) gives the same cases as a typed one; a quantity that is no
// plain number makes the doses missing and is reported, never summed as 0
// or cut to its whole part; an id beyond an int is used as validated.
TEST_F(BatchFixture, TavexTextColumnsAndOddValuesAreReadAsValidated) {
  TFixtureFile tavex(R"SQL(
CREATE TABLE FLOW_PESTICIDE_AI (LOC3NAME TEXT, AEID TEXT, AECODE TEXT, LA TEXT, CROP1 TEXT, AIID TEXT,
  AINAME TEXT, AREAM2 TEXT, AIQUANT TEXT, "DATE" TEXT);
INSERT INTO FLOW_PESTICIDE_AI VALUES
 ('A', '1', 'F', 'P1', 'Apple', '1', 'Glyphosate', '5000', '100', '2024-05-01'),
 ('A', '2', 'F', 'P1', 'Apple', '1', 'Glyphosate', '5000', '50.5', '2024-05-11'),
 ('B', '3', 'F', 'P2', 'Apple', '1', 'Glyphosate', '10000', 'abc', '2024-05-01'),
 ('C', '4', 'F', 'P3', 'Apple', '1', 'Glyphosate', '10000', '54,1', '2024-05-01'),
 ('D', '5', 'F', 'P4', 'Apple', '4294967297', 'Glyphosate', '10000', '10', '2024-05-01');
)SQL",
                     "tavex.sqlite");
  ASSERT_EQ(Open(tavex.Path()), "");
  const std::vector<TBatchCase> cases = BuildCases(*data.aqryAPSbatch, AllRows(), bkTavex);
  ASSERT_EQ(cases.size(), 4u);
  EXPECT_EQ(cases[0].PeId, 1);
  EXPECT_DOUBLE_EQ(*cases[0].MStacked, 301.0); // 150.5 g on half a hectare
  EXPECT_EQ(cases[0].DT, 10.0);
  for (int c : {1, 2}) {
    EXPECT_FALSE(cases[c].M.has_value()) << c;
    EXPECT_FALSE(cases[c].MStacked.has_value()) << c;
  }
  EXPECT_EQ(cases[3].PeId, 4294967297LL);
  EXPECT_EQ(Validate(bkTavex).Report,
            ReportHead +
                QStringList({"Record 2:", " - M Stacked: missing or not an integer", " - M: missing or not an integer",
                             "Record 3:", " - M Stacked: missing or not an integer", " - M: missing or not an integer",
                             "Record 4:", " - Pesticide id: invalid (does not exist in AI database)."}));
  // The run assesses no pesticide for the id that does not exist, not pesticide 1.
  std::vector<std::unique_ptr<TPRA>> pras;
  ASSERT_TRUE(RunBatch(data, cases, TBatchChoices(), manager.Service->VariableList, nullptr, pras));
  EXPECT_EQ(pras[0]->PesticideName, "Glyphosate");
  EXPECT_EQ(pras[3]->PesticideName, "");
  EXPECT_EQ(pras[3]->AiId, 0);
}

// An infinite dose is no dose: reported as missing and not used.
TEST_F(BatchFixture, AnInfiniteDoseIsReportedAndNotUsed) {
  ASSERT_EQ(Open(Write("inf.csv", (Header + "N,F,P1,C,1,Glyphosate,inf,-inf,1,0,,\n").toUtf8())), "");
  const std::vector<TBatchCase> cases = BuildCases(*data.aqryAPSbatch, AllRows(), bkSpreadsheet);
  ASSERT_EQ(cases.size(), 1u);
  EXPECT_FALSE(cases[0].M.has_value());
  EXPECT_FALSE(cases[0].MStacked.has_value());
  EXPECT_EQ(Validate(bkSpreadsheet).Report,
            ReportHead + QStringList({"Row 2 (record 1):", " - M Stacked: missing or not an integer",
                                      " - M: missing or not an integer"}));
}
