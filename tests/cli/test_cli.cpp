// End to end: the built zelvan-cli on copies of the built reference databases.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/XlsDump.h"

namespace {

// Exit code and the whole standard output and error of one run of the command-line program, both
// decoded as UTF-8.
struct TRun {
  int Code;
  QString Out;
  QString Err;
};

// Each test starts from fresh copies of the two reference databases in its own temporary folder,
// which is removed with the fixture. Runs that write to or damage a database therefore never touch
// the built ones.
class Cli : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString main, ai;

  void SetUp() override {
    main = dir.filePath("main.sqlite");
    ai = dir.filePath("ai.sqlite");
    // The path macro is a string literal joined to the file name. A failed copy stops the test
    // before any run.
    ASSERT_TRUE(QFile::copy(ZELVAN_REFERENCE_DATABASES "/zelvan-main.sqlite", main));
    ASSERT_TRUE(QFile::copy(ZELVAN_REFERENCE_DATABASES "/zelvan-ai.sqlite", ai));
  }

  // Blocks for up to a minute; the output is read only once the process has ended.
  static TRun Run(const QStringList& args) {
    QProcess p;
    p.start(ZELVAN_CLI, args);
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
  }
  // Every assess run gets the copied main and pesticide databases ahead of the test's own options.
  TRun Assess(QStringList extra) { return Run(QStringList{"assess", "--main", main, "--ai", ai} + extra); }
  // Output that is not a JSON object gives an empty object, so the field checks that follow fail
  // instead of crashing.
  static QJsonObject Json(const TRun& r) { return QJsonDocument::fromJson(r.Out.toUtf8()).object(); }
};

} // namespace

TEST_F(Cli, TheReadOnlyReferencePRACalculatesAllSixAreas) {
  const TRun r = Assess({"--pra", "Reference assessment", "--format", "json"});
  ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
  const QJsonObject o = Json(r);
  EXPECT_EQ(o["pra"]["name"].toString(), "Reference assessment");
  EXPECT_EQ(o["pesticide"]["name"].toString(), "Imidacloprid");
  // Each item the saved PRA refers to must come back with a positive id.
  for (const char* item : {"application", "aquatic", "terrestrial", "bees", "nta", "groundwater", "dietary"})
    EXPECT_GT(o[item]["id"].toInt(), 0) << item;
  const QJsonArray a = o["assessments"].toArray();
  ASSERT_EQ(a.size(), 6);
  const char* areas[] = {"Aquatic", "Terrestrial", "Bees", "NTA", "Groundwater", "Dietary"};
  // Per area, in the order of areas: the areas marked true must have a second ratio and class, and
  // the others a null etr2.
  const bool twoResults[] = {true, true, false, true, false, false};
  for (int i = 0; i < 6; ++i) {
    const QJsonObject x = a[i].toObject();
    EXPECT_EQ(x["area"].toString(), areas[i]);
    EXPECT_GT(x["status"].toInt(), 0) << areas[i];
    EXPECT_TRUE(x["calculated"].toBool()) << areas[i];
    EXPECT_TRUE(x["etr1"]["value"].isDouble()) << areas[i];
    EXPECT_GE(x["riskClass1"].toInt(), 1);
    if (twoResults[i]) {
      EXPECT_TRUE(x["etr2"]["value"].isDouble()) << areas[i];
      EXPECT_GE(x["riskClass2"].toInt(), 1);
    } else {
      EXPECT_TRUE(x["etr2"].isNull());
    }
    // Every assessment lists the values it used, split into the pesticide, application and
    // scenario lists.
    for (const char* list : {"pesticide", "application", "scenario"})
      EXPECT_TRUE(x["values"][list].isObject());
  }
  // The dietary scenario took the concentrations of the other two areas.
  const QJsonObject aquatic = a[0]["values"]["scenario"].toObject();
  const QJsonObject dietary = a[5]["values"]["scenario"].toObject();
  EXPECT_EQ(dietary["PECNWATER_AQ"].toDouble(), aquatic["PECNWATER"].toDouble());
  // Equality, not nearness: each dietary value must be exactly the number the other area computed.
  EXPECT_EQ(dietary["PECGW_GW"].toDouble(), a[4]["values"]["scenario"]["PECGW"].toDouble());
}

TEST_F(Cli, NamedItemsOverrideThePRAAndUndefinedValuesAreNull) {
  // "#1" picks the PRA by its id; --pesticide replaces the pesticide that PRA names.
  const TRun r = Assess({"--pra", "#1", "--pesticide", "Atrazine", "--format", "json"});
  ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
  const QJsonObject o = Json(r);
  EXPECT_EQ(o["pesticide"]["name"].toString(), "Atrazine");
  // Atrazine has no arthropod endpoint: that area is not calculated.
  const QJsonObject nta = o["assessments"].toArray()[3].toObject();
  EXPECT_EQ(nta["status"].toInt(), 0);
  EXPECT_FALSE(nta["calculated"].toBool());
  EXPECT_EQ(nta["missing"]["pesticide"].toArray(), QJsonArray({"LR50_T_NTA"}));
  EXPECT_TRUE(nta["values"]["pesticide"]["LR50_T_NTA"].isNull());
  EXPECT_TRUE(nta["etr1"]["value"].isNull());
}

TEST_F(Cli, TextAndCsvFormatsAreReadable) {
  // With no --format the result comes as plain text, naming the PRA with its id.
  const TRun text = Assess({});
  ASSERT_EQ(text.Code, 0) << text.Err.toStdString();
  EXPECT_TRUE(text.Out.contains("Reference assessment (#1)"));
  for (const char* line : {"Aquatic", "Terrestrial", "Bees", "NTA", "Groundwater", "Dietary", "ETRWATER_C", "ETRDIET"})
    EXPECT_TRUE(text.Out.contains(line)) << line;
  const TRun csv = Assess({"--format", "csv"});
  ASSERT_EQ(csv.Code, 0);
  EXPECT_TRUE(csv.Out.startsWith("area,list,name,value\n"));
  // A CSV row names the area, the value list, the variable and its value. A whole number such as
  // 750 is written without a fraction.
  EXPECT_TRUE(csv.Out.contains("\nAquatic,application,M,750\n"));
}

TEST_F(Cli, ItemsAndCatalogueListTheDatabases) {
  // items prints each list's name on its own line, and each entry as its id and name separated by
  // tabs, with read-only entries marked.
  const TRun items = Run({"items", "--main", main, "--ai", ai});
  ASSERT_EQ(items.Code, 0) << items.Err.toStdString();
  for (const char* s : {"pra\n", "1\tReference assessment\t(read only)", "9\tImidacloprid", "dietary\n"})
    EXPECT_TRUE(items.Out.contains(s)) << s;
  const TRun catalogue = Run({"catalogue", "--main", main, "--format", "json"});
  ASSERT_EQ(catalogue.Code, 0);
  const QJsonArray vars = QJsonDocument::fromJson(catalogue.Out.toUtf8()).array();
  EXPECT_GT(vars.size(), 100);
}

TEST_F(Cli, BadInputGivesAClearMessageAndANonZeroExit) {
  QFile junk(dir.filePath("junk.sqlite"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not a database at all, just some text that is long enough to look like a file");
  junk.close();
  // A main database whose arthropod table lost its key column.
  const QString damaged = dir.filePath("damaged.sqlite");
  ASSERT_TRUE(QFile::copy(main, damaged));
  // Made writable, because the copy can keep the reference file's read-only permissions and
  // sqlite3 must alter it.
  QFile::setPermissions(damaged, QFile::ReadOwner | QFile::WriteOwner);
  // Needs the sqlite3 program on the path. Renaming the key column leaves a file that opens but
  // lacks a column the program needs.
  ASSERT_EQ(QProcess::execute("sqlite3", {damaged, "ALTER TABLE sc_nta RENAME COLUMN id TO nr"}), 0);
  // Exit code 1 stands for a database or item that cannot be used, and 2 for wrong arguments. The
  // damaged file appears twice because both the general and the specific message must be in its
  // error output.
  const struct {
    QStringList Args;
    int Code;
    const char* Text;
  } cases[] = {
      {{"assess", "--main", dir.filePath("missing.sqlite"), "--ai", ai}, 1, "cannot open main database"},
      {{"assess", "--main", junk.fileName(), "--ai", ai}, 1, "cannot open main database"},
      {{"assess", "--main", ai, "--ai", ai}, 1, "cannot open main database"},
      {{"assess", "--main", main, "--ai", main}, 1, "cannot open pesticide database"},
      {{"assess", "--main", damaged, "--ai", ai}, 1, "cannot open main database"},
      {{"assess", "--main", damaged, "--ai", ai}, 1, "table sc_nta has no column id"},
      {{"assess", "--main", main, "--ai", ai, "--aquatic", "Nowhere"}, 1, "unknown aquatic \"Nowhere\""},
      {{"assess", "--main", main, "--ai", ai, "--pra", "#99"}, 1, "unknown PRA"},
      {{"assess", "--main", main, "--ai", ai, "--format", "xml"}, 2, "unknown format"},
      {{"assess", "--main", main}, 2, "--ai FILE"},
      {{"assess", "--bogus"}, 2, "bogus"},
      {{"frobnicate"}, 2, "usage"},
  };
  for (const auto& c : cases) {
    const TRun r = Run(c.Args);
    EXPECT_EQ(r.Code, c.Code) << c.Args.join(' ').toStdString();
    EXPECT_TRUE(r.Err.contains(c.Text)) << r.Err.toStdString();
  }
  // Each command's --help exits 0 and prints to standard output, mentioning --main.
  for (const char* command : {"assess", "catalogue", "items"}) {
    const TRun help = Run({command, "--help"});
    EXPECT_EQ(help.Code, 0);
    EXPECT_TRUE(help.Out.contains("--main")) << command;
  }
}

// The QCoreApplication lives for the whole run and is made before googletest starts any test. The
// tests defined after this function still run, because TEST_F registers them at static
// initialisation.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

TEST_F(Cli, ExportWritesTheSavedPRAsSideBySide) {
  // Two --pra options put both PRAs into one comparison sheet, in the order given.
  const QString out = dir.filePath("compare.xls");
  const TRun r =
      Run({"export", "--main", main, "--ai", ai, "--pra", "Glyphosate, field crop", "--pra", "#1", "--out", out});
  ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
  const QJsonObject book = ReadWorkbook(out);
  ASSERT_EQ(SheetNames(book), QStringList({"compare 1, case 1 - 2", "Sheet1"}));
  const QJsonObject s = Sheet(book, 0);
  EXPECT_EQ(CellText(s, 1, 1), "Glyphosate, field crop"); // in the order given
  EXPECT_EQ(CellText(s, 1, 2), "Reference assessment");
  EXPECT_EQ(CellText(s, 3, 1), "(1) Glyphosate");
  EXPECT_EQ(CellText(s, 15, 0), "Aquatic");

  // The same values as assess computes, at full precision in the CSV table.
  const QString csv = dir.filePath("compare.csv");
  // With --format csv the export is a flat table whose CTOT value must match what assess reports.
  ASSERT_EQ(
      Run({"export", "--main", main, "--ai", ai, "--pra", "#1", "--out", csv, "--format", "csv", "--prefix", "x"}).Code,
      0);
  QFile f(csv);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  EXPECT_EQ(lines.first(), "case,pra,area,topic,name,label,value,unit");
  const QJsonObject assessed = Json(Assess({"--pra", "#1", "--format", "json"}));
  const double ctot = assessed["assessments"][0]["values"]["scenario"]["CTOT"].toDouble();
  // The expected text is the shortest form that reads back as the same double, so the check holds
  // only if the CSV carries full precision.
  EXPECT_TRUE(lines.contains(QStringLiteral("1,Reference assessment,aquatic,scenario,CTOT,Total concentration,%1,ug/L")
                                 .arg(QString::number(ctot, 'g', QLocale::FloatingPointShortest))))
      << lines.mid(0, 3).join('\n').toStdString();
}

TEST_F(Cli, ExportFailuresHaveExitCodesAndLeaveNoFile) {
  const QString out = dir.filePath("x.xls");
  struct Case {
    QStringList args;
    int code;
    const char* message;
  };
  // Options left out or wrong exit 2, and a PRA or folder that cannot be used exits 1; in no case
  // may the output file appear. The missing folder is worded per format: "does not exist" for a
  // workbook, "cannot write" for CSV.
  const Case cases[] = {
      {{"--pra", "#1"}, 2, "--out FILE"},
      {{"--out", out}, 2, "--pra NAME"},
      {{"--pra", "#1", "--out", out, "--format", "pdf"}, 2, "unknown format"},
      {{"--pra", "#1", "--pra", "No such PRA", "--out", out}, 1, "unknown PRA \"No such PRA\""},
      {{"--pra", "#1", "--out", dir.filePath("missing/x.xls")}, 1, "does not exist"},
      {{"--pra", "#1", "--out", dir.filePath("missing/x.csv"), "--format", "csv"}, 1, "cannot write"},
  };
  for (const Case& c : cases) {
    const TRun r = Run(QStringList{"export", "--main", main, "--ai", ai} + c.args);
    EXPECT_EQ(r.Code, c.code) << c.args.join(' ').toStdString();
    EXPECT_TRUE(r.Err.contains(c.message)) << r.Err.toStdString();
    EXPECT_FALSE(QFile::exists(out));
  }
  // A main database that is not there also fails with exit 1.
  const TRun bad = Run({"export", "--main", dir.filePath("none.sqlite"), "--ai", ai, "--pra", "#1", "--out", out});
  EXPECT_EQ(bad.Code, 1);
  EXPECT_TRUE(Run({"export", "--help"}).Out.contains("--prefix"));
}

namespace {

// Header of a batch source: the case fields first, then the application values. DRIFT and
// DRIFTDITCH stay empty in the rows below.
const QByteArray BatchHeader = "location,farm,plot,crop,pesticide_id,pesticide,MSTACKED,M,N,DT,DRIFT,DRIFTDITCH\n";

// Returns the path so the call can go straight into an argument list. The file is closed when f
// goes out of scope, before any run reads it.
QString WriteFile(const QString& path, const QByteArray& content) {
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(content);
  return path;
}

} // namespace

TEST_F(Cli, ValidatePrintsTheReportAndExitCodesSayWhatFailed) {
  // The first row is valid. The second has pesticide id 0, and N = 1 with a DT of 3, which makes
  // two findings.
  const QString csv = WriteFile(dir.filePath("cases.csv"), BatchHeader + "N,F,P1,C,1,Glyphosate,10,5,2,7,,\n"
                                                                         "N,F,P2,C,0,x,10,5,1,3,,\n");
  TRun r = Run({"validate", "--main", main, "--ai", ai, "--source", csv});
  // Findings do not change the exit code.
  EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
  // The report lines past the first three are the findings. The header is row 1, so the second
  // record is row 3.
  EXPECT_EQ(r.Out.split('\n', Qt::SkipEmptyParts).mid(3),
            QStringList({"Row 3 (record 2):", " - Pesticide id: zero", " - N = 1: dT has to be zero!"}));
  r = Run({"validate", "--main", main, "--ai", ai, "--source",
           WriteFile(dir.filePath("ok.csv"), BatchHeader + "N,F,P1,C,1,Glyphosate,10,5,2,7,,\n")});
  EXPECT_EQ(r.Code, 0);
  // A source without findings prints nothing at all.
  EXPECT_EQ(r.Out, "");
  r = Run({"validate", "--main", main, "--ai", ai, "--source", WriteFile(dir.filePath("none.csv"), BatchHeader)});
  EXPECT_EQ(r.Code, 1);
  EXPECT_TRUE(r.Err.contains("does not contain any records")) << r.Err.toStdString();
  // An .xls name over bytes that are not an Excel 97-2003 workbook is refused with exit 1.
  r = Run({"validate", "--main", main, "--ai", ai, "--source", WriteFile(dir.filePath("x.xls"), "PK\x03\x04 zip")});
  EXPECT_EQ(r.Code, 1);
  EXPECT_TRUE(r.Err.contains("not an Excel 97-2003 workbook")) << r.Err.toStdString();
  // No --source, or a source with a .txt name, is a usage error.
  EXPECT_EQ(Run({"validate", "--main", main, "--ai", ai}).Code, 2);
  EXPECT_EQ(Run({"validate", "--main", main, "--ai", ai, "--source", dir.filePath("cases.txt")}).Code, 2);
}

TEST_F(Cli, ABatchCaseGivesWhatAssessGivesForTheSameItems) {
  // These outputs are the expected result for the batch case built from them.
  const QJsonObject assessed = Json(Assess({"--pra", "Reference assessment", "--format", "json"}));
  // The application values of the saved PRA, from whichever areas need them.
  QJsonObject values;
  // Each area lists only the application values it uses. Merged, they give all of the PRA's
  // application values, with a later area overwriting an equal name.
  for (const QJsonValue& a : assessed["assessments"].toArray()) {
    const QJsonObject application = a["values"]["application"].toObject();
    for (auto it = application.begin(); it != application.end(); ++it)
      values.insert(it.key(), it.value());
  }
  // Seventeen significant digits make the CSV text read back as the same double. A value the PRA
  // lacks becomes an empty cell.
  const auto number = [&](const char* name) {
    return values[name].isDouble() ? QString::number(values[name].toDouble(), 'g', 17) : QString();
  };
  const QString csv = WriteFile(
      dir.filePath("run.csv"),
      BatchHeader +
          QStringLiteral("North,F1,P1,Apple,%1,%2,%3,%4,%5,%6,,\n")
              .arg(assessed["pesticide"]["id"].toInt())
              .arg(assessed["pesticide"]["name"].toString(), number("MSTACKED"), number("M"), number("N"), number("DT"))
              .toUtf8() +
          "South,F2,P2,Pear,1,Glyphosate,100,50,2,10,,\nEast,F3,P3,Corn,1,Glyphosate,100,100,1,0,,\n");
  const QString out = dir.filePath("batch.xls");
  const TRun r = Run({"batch", "--main", main, "--ai", ai, "--source", csv, "--pra", "Reference assessment", "--format",
                      "json", "--out", out});
  ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
  const QJsonArray cases = Json(r)["cases"].toArray();
  ASSERT_EQ(cases.size(), 3);
  const QJsonObject first = cases[0].toObject();
  EXPECT_EQ(first["case"].toInt(), 1);
  EXPECT_EQ(first["plot"].toString(), "P1");
  EXPECT_TRUE(first["drift"].isNull());
  // The whole assessments array must match, so the batch case computes exactly what assess does.
  EXPECT_EQ(first["assessments"].toArray(), assessed["assessments"].toArray());
  // The "m" of case 2 comes from its M column, 50.
  EXPECT_EQ(cases[1]["m"].toDouble(), 50.0);

  const QJsonObject book = ReadWorkbook(out);
  EXPECT_EQ(SheetNames(book), QStringList({"meta data", "batch 1, case 1 - 3", "Sheet1"}));
  EXPECT_EQ(CellText(Sheet(book, 0), 3, 0), "Application Scenario Batch file : " + csv);
  EXPECT_EQ(CellText(Sheet(book, 1), 11, 2), "F2"); // farm of case 2

  // Shards of a source together are the whole run, each case once, numbered as in the source.
  QStringList whole = Run({"batch", "--main", main, "--ai", ai, "--source", csv, "--pra", "#1", "--format", "csv"})
                          .Out.split('\n', Qt::SkipEmptyParts);
  QStringList parts;
  // With --shard k/n each shard prints the header and some of the cases. Sorted together, their
  // rows must equal the unsharded run's rows, with none missing or repeated.
  for (const char* shard : {"1/2", "2/2"}) {
    const TRun part =
        Run({"batch", "--main", main, "--ai", ai, "--source", csv, "--pra", "#1", "--format", "csv", "--shard", shard});
    ASSERT_EQ(part.Code, 0) << part.Err.toStdString();
    const QStringList lines = part.Out.split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.first(), whole.first());
    parts += lines.mid(1);
  }
  std::sort(parts.begin(), parts.end());
  QStringList rows = whole.mid(1);
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(parts, rows);
  // Rows start with the case number from the source, so after sorting the first one is case 1,
  // North.
  EXPECT_TRUE(parts.first().startsWith("1,North,F1,P1,Apple"));
  // A shard number above the shard count is a usage error.
  EXPECT_EQ(Run({"batch", "--main", main, "--ai", ai, "--source", csv, "--shard", "3/2"}).Code, 2);
}

TEST_F(Cli, BatchLeavesAnAreaWithoutItsScenarioNotCalculated) {
  // Catalogue defaults would complete some areas; without a chosen scenario
  // none is calculated, and stderr names them.
  const QString csv = WriteFile(dir.filePath("run.csv"), BatchHeader + "South,F2,P2,Pear,1,Glyphosate,100,50,2,10,,\n");
  // There is no --pra here, so no scenario is chosen for any area.
  const TRun r = Run({"batch", "--main", main, "--ai", ai, "--source", csv, "--format", "json"});
  ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
  EXPECT_TRUE(r.Err.contains("Not calculated, as no scenario is chosen: Aquatic, Terrestrial, Bees, NTA, Groundwater, "
                             "Dietary"))
      << r.Err.toStdString();
  const QJsonArray assessments = Json(r)["cases"][0]["assessments"].toArray();
  ASSERT_EQ(assessments.size(), 6);
  for (const QJsonValue& a : assessments) {
    EXPECT_FALSE(a["calculated"].toBool()) << a["area"].toString().toStdString();
    EXPECT_TRUE(a["etr1"]["value"].isNull()) << a["area"].toString().toStdString();
    // An area that is not calculated has class 0.
    EXPECT_EQ(a["riskClass1"].toInt(), 0);
  }
}

TEST_F(Cli, SafeDoseNamesTheLimitOfEachAreaAndOverall) {
  const TRun r = Run({"safe-dose", "--main", main, "--ai", ai, "--pra", "Reference assessment", "--format", "json"});
  ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
  const QJsonObject o = Json(r);
  EXPECT_EQ(o["dose"]["name"].toString(), "M");
  EXPECT_EQ(o["dose"]["unit"].toString(), "g/ha");
  const double m = o["dose"]["value"].toDouble();
  const QJsonArray areas = o["areas"].toArray();
  ASSERT_EQ(areas.size(), 6);
  const char* order[] = {"Aquatic", "Terrestrial", "Bees", "NTA", "Groundwater", "Dietary"};
  // Starts above any limit, so it ends as the smallest noRisk among the areas that have one.
  double smallest = 1e300;
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(areas[i]["area"].toString(), order[i]);
    if (areas[i]["noRisk"].isDouble()) smallest = std::min(smallest, areas[i]["noRisk"].toDouble());
  }
  // Bees are proportional to the dose: the limit is M / ETRBEE.
  const QJsonObject assessed = Json(Assess({"--pra", "Reference assessment", "--format", "json"}));
  const double etrBee = assessed["assessments"][2]["etr1"]["value"].toDouble();
  // The tolerance is relative: one part in ten million of the expected limit.
  EXPECT_NEAR(areas[2]["noRisk"].toDouble(), m / etrBee, 1e-7 * m / etrBee);
  EXPECT_EQ(areas[2]["limitedBy"].toString(), "Bees ETRBEE");
  // Overall is exactly the smallest area limit.
  EXPECT_EQ(o["overall"]["noRisk"].toDouble(), smallest);
  EXPECT_TRUE(o["notCalculated"].toArray().isEmpty());
  // safe-dose without --ai is a usage error.
  EXPECT_EQ(Run({"safe-dose", "--main", main}).Code, 2);
}

TEST_F(Cli, AnAccessDatabaseIsConvertedOnceAndThenCheckedAsAnyDatabase) {
  const QString sample = ZELVAN_TEST_MDB "/testodbc.mdb";
  // Skipped, not failed, where the sample Access files are absent.
  if (!QFile::exists(sample)) GTEST_SKIP() << "no sample .mdb files: run scripts/fetch-test-data.sh " ZELVAN_TEST_MDB;
  const QString access = dir.filePath("old.mdb");
  ASSERT_TRUE(QFile::copy(sample, access));
  TRun r = Run({"convert", "--from", access, "--to", dir.filePath("new.sqlite")});
  EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
  EXPECT_TRUE(QFile::exists(dir.filePath("new.sqlite")));
  // A second convert to the same file refuses to overwrite it.
  r = Run({"convert", "--from", access, "--to", dir.filePath("new.sqlite")});
  EXPECT_EQ(r.Code, 1);
  EXPECT_TRUE(r.Err.contains("the file exists")) << r.Err.toStdString();
  // A source that is not an Access file, or a missing --from, is a usage error.
  EXPECT_EQ(Run({"convert", "--from", main, "--to", dir.filePath("x.sqlite")}).Code, 2);
  EXPECT_EQ(Run({"convert", "--to", dir.filePath("x.sqlite")}).Code, 2);

  // As --main: converted beside it, then refused as any database without
  // the program's tables would be; the second time the copy is reused.
  r = Run({"items", "--main", access, "--ai", ai});
  // Passing the Access file as --main converts it to old.sqlite beside it. The converted file
  // lacks the program's tables, so the run still fails, naming the copy.
  EXPECT_EQ(r.Code, 1);
  EXPECT_TRUE(r.Err.contains("converted")) << r.Err.toStdString();
  EXPECT_TRUE(r.Err.contains(dir.filePath("old.sqlite"))) << r.Err.toStdString();
  EXPECT_TRUE(r.Err.contains("cannot open main database")) << r.Err.toStdString();
  r = Run({"items", "--main", access, "--ai", ai});
  // The second run finds the copy and says it was converted from the Access file.
  EXPECT_TRUE(r.Err.contains("converted from")) << r.Err.toStdString();

  // A damaged Access file: one line, exit 1, nothing written.
  QFile whole(ZELVAN_TEST_MDB "/Monitor.mdb");
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  QByteArray bytes = whole.readAll();
  // Overwriting one byte of a copy is enough to damage it.
  bytes[8247] = static_cast<char>(189);
  QFile damaged(dir.filePath("damaged.mdb"));
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write(bytes);
  damaged.close();
  r = Run({"convert", "--from", damaged.fileName(), "--to", dir.filePath("damaged.sqlite")});
  EXPECT_EQ(r.Code, 1);
  // Exactly one newline: the failure is a single line of error output.
  EXPECT_EQ(r.Err.count('\n'), 1) << r.Err.toStdString();
  EXPECT_TRUE(r.Err.contains("the Access file is damaged")) << r.Err.toStdString();
  // A failed convert leaves no target file behind.
  EXPECT_FALSE(QFile::exists(dir.filePath("damaged.sqlite")));
}

TEST_F(Cli, ReportWritesTheAssessmentWithTheDatabasesHashes) {
  // Hex SHA-256 of a file, or an empty string when it cannot be read.
  const auto sha = [](const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return QString::fromLatin1(h.result().toHex());
  };
  const struct {
    const char* Pra;
    const char* Pesticide;
  } cases[] = {{"Reference assessment", "Imidacloprid"},
               {"Glyphosate, field crop", "Glyphosate"},
               {"Azoxystrobin, Mediterranean", "Azoxystrobin"}};
  for (const auto& c : cases) {
    const QString out = dir.filePath(QStringLiteral("%1.pdf").arg(QLatin1String(c.Pesticide)));
    const TRun r = Run({"report", "--main", main, "--ai", ai, "--pra", c.Pra, "--out", out});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    QProcess text;
    // Needs pdftotext. simplified() folds the layout's runs of spaces and line breaks into single
    // spaces, so a text spread out by the layout still matches.
    text.start("pdftotext", {"-layout", out, "-"});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString pdf = QString::fromUtf8(text.readAllStandardOutput()).simplified();
    // Each report must name its PRA and pesticide and carry the hashes of both database files it
    // read.
    for (const QString& expected : {QString::fromLatin1(c.Pra), QString::fromLatin1(c.Pesticide), sha(main), sha(ai)})
      EXPECT_TRUE(pdf.contains(expected)) << c.Pra << ": " << expected.toStdString();
    for (const char* ratio :
         {"ETRWATER_A", "ETRWATER_C", "ETRSOIL_A", "ETRSOIL_C", "ETRBEE", "ETRNTA_IF", "ETRNTA_OF", "ETRGW", "ETRDIET"})
      EXPECT_TRUE(pdf.contains(QLatin1String(ratio))) << c.Pra << ": " << ratio;
  }
  const QString html = dir.filePath("r.html");
  // With no --pra a report is still written, and an .html report holds an SVG drawing.
  EXPECT_EQ(Run({"report", "--main", main, "--ai", ai, "--out", html}).Code, 0);
  QFile f(html);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().contains("<svg"));
  // Bad arguments and a folder that is not there.
  EXPECT_EQ(Run({"report", "--main", main, "--ai", ai}).Code, 2);
  // An output name with an unsupported extension is a usage error.
  EXPECT_EQ(Run({"report", "--main", main, "--ai", ai, "--out", dir.filePath("r.txt")}).Code, 2);
  const TRun missing = Run({"report", "--main", main, "--ai", ai, "--out", dir.filePath("no/such/r.pdf")});
  EXPECT_EQ(missing.Code, 1);
  // The error names the path that could not be written.
  EXPECT_TRUE(missing.Err.contains("no/such/r.pdf")) << missing.Err.toStdString();
}

namespace {

// Empty for a missing or unreadable file, so a file that does not exist compares equal before and
// after.
QByteArray Content(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_F(Cli, AnOutputThatIsOneOfTheRunsFilesOrNotARegularFileIsRefusedAndKept) {
  const QString csv = WriteFile(dir.filePath("cases.csv"), BatchHeader + "N,F,P1,C,1,Glyphosate,10,5,2,7,,\n");
  const QString tavex = dir.filePath("tavex.sqlite");
  ASSERT_TRUE(QFile::copy(ZELVAN_REFERENCE_DATABASES "/tavex-sample.sqlite", tavex));
  QFile::setPermissions(tavex, QFile::ReadOwner | QFile::WriteOwner);
  const QString link = dir.filePath("link.sqlite");
  // A symbolic link to the main database, so the output resolves to an input under another name.
  ASSERT_TRUE(QFile::link(main, link));
  const QString fifo = dir.filePath("fifo.csv");
  // Needs the mkfifo program.
  ASSERT_EQ(QProcess::execute("mkfifo", {fifo}), 0);
  // "/./" gives the same file another spelling.
  const QString dotted = dir.path() + "/./ai.sqlite";
  const QStringList exportArgs{"export", "--main", main, "--ai", ai, "--pra", "#1"};
  const QStringList batchArgs{"batch", "--main", main, "--ai", ai, "--pra", "#1"};
  // Writing straight to an input is refused as "the input file". Reaching an input through a link
  // or a dotted path, or writing over the batch source, is refused as "would be lost". Each case
  // exits 1 and leaves the kept file exactly as it was.
  const struct {
    QStringList Args;
    QString Kept; // a file that must stay as it was
    const char* Text;
  } cases[] = {
      {exportArgs + QStringList{"--out", main}, main, "the input file"},
      {exportArgs + QStringList{"--out", ai, "--format", "csv"}, ai, "the input file"},
      {exportArgs + QStringList{"--out", link}, main, "would be lost"},
      {exportArgs + QStringList{"--out", dotted, "--format", "csv"}, ai, "would be lost"},
      {batchArgs + QStringList{"--source", csv, "--out", csv}, csv, "would be lost"},
      {batchArgs + QStringList{"--source", tavex, "--out", tavex}, tavex, "would be lost"},
      {batchArgs + QStringList{"--source", tavex, "--out",
                               dir.path() + "/../" + QFileInfo(dir.path()).fileName() + "/tavex.sqlite"},
       tavex, "would be lost"},
  };
  for (const auto& c : cases) {
    const QByteArray before = Content(c.Kept);
    const TRun r = Run(c.Args);
    EXPECT_EQ(r.Code, 1) << c.Args.join(' ').toStdString();
    EXPECT_TRUE(r.Err.contains(c.Text)) << r.Err.toStdString();
    EXPECT_EQ(Content(c.Kept), before) << c.Args.join(' ').toStdString();
  }
  // A pipe stays a pipe, whichever format is written to it.
  for (const char* format : {"xls", "csv"}) {
    const TRun r = Run(exportArgs + QStringList{"--out", fifo, "--format", format});
    EXPECT_EQ(r.Code, 1) << format;
    EXPECT_TRUE(r.Err.contains("not a regular file")) << r.Err.toStdString();
    // The pipe must not have been replaced by a regular file, and it must still exist.
    EXPECT_FALSE(QFileInfo(fifo).isFile()) << format;
    EXPECT_TRUE(QFileInfo::exists(fifo));
  }
  // A source that is a pipe is refused, not waited on.
  const TRun piped = Run({"validate", "--main", main, "--ai", ai, "--source", fifo});
  EXPECT_EQ(piped.Code, 1);
  EXPECT_TRUE(piped.Err.contains("not a regular file")) << piped.Err.toStdString();
}

TEST_F(Cli, StrayArgumentsRepeatedOptionsAndAnEmptyShardAreRefused) {
  const QString csv = WriteFile(dir.filePath("cases.csv"), BatchHeader + "N,F,P1,C,1,Glyphosate,10,5,2,7,,\n");
  const QString out = dir.filePath("x.xls");
  const QStringList batch{"batch", "--main", main, "--ai", ai};
  // Each argument error exits 2. A shard that holds no case exits 1. None of them may leave the
  // output file behind.
  const struct {
    QStringList Args;
    int Code;
    const char* Text;
  } cases[] = {
      {{"items", "--main", main, "--ai", ai, "stray"}, 2, "unexpected argument \"stray\""},
      {{"catalogue", "--main", main, "stray"}, 2, "unexpected argument \"stray\""},
      {batch + QStringList{"--source", csv, "--source", csv}, 2, "--source given more than once"},
      {batch + QStringList{"--source", csv, "--out", out, "--out", out}, 2, "--out given more than once"},
      {batch + QStringList{"--source", csv, "--pra", "#1", "--pra", "#2"}, 2, "--pra given more than once"},
      {batch + QStringList{"--source", csv, "--format", "csv", "--format", "json"}, 2, "--format given more than once"},
      {{"catalogue", "--main", main, "--main", ai}, 2, "--main given more than once"},
      {batch + QStringList{"--source", csv, "--out", ""}, 2, "--out needs a file name"},
      {batch + QStringList{"--source", csv, "--pra", "#1", "--shard", "2/2", "--out", out}, 1, "holds no case"},
  };
  for (const auto& c : cases) {
    const TRun r = Run(c.Args);
    EXPECT_EQ(r.Code, c.Code) << c.Args.join(' ').toStdString();
    EXPECT_TRUE(r.Err.contains(c.Text)) << r.Err.toStdString();
    EXPECT_FALSE(QFile::exists(out));
  }
}

// Copper oxychloride leaves four areas without a ratio: no overall limit, and
// the areas named.
TEST_F(Cli, SafeDoseOverAnIncompleteAssessmentNamesTheAreasNotCalculated) {
  const TRun r = Run({"safe-dose", "--main", main, "--ai", ai, "--pra", "Reference assessment", "--pesticide",
                      "Copper oxychloride", "--format", "json"});
  ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
  const QJsonObject o = Json(r);
  EXPECT_TRUE(o["overall"]["noRisk"].isNull());
  EXPECT_TRUE(o["overall"]["possibleRisk"].isNull());
  // Bees and NTA still have ratios, so only the four other areas are listed.
  EXPECT_EQ(o["notCalculated"].toArray(), (QJsonArray{"Aquatic", "Terrestrial", "Groundwater", "Dietary"}));
  EXPECT_EQ(o["overall"]["reason"].toString(), "incomplete: aquatic, terrestrial, groundwater, dietary not calculated");
  const TRun text = Run(
      {"safe-dose", "--main", main, "--ai", ai, "--pra", "Reference assessment", "--pesticide", "Copper oxychloride"});
  EXPECT_TRUE(text.Out.contains("Overall      no risk: incomplete: aquatic, terrestrial, groundwater, dietary not "
                                "calculated"))
      << text.Out.toStdString();
  // The text gives the reason in place of an amount, with no "up to" in front of it.
  EXPECT_FALSE(text.Out.contains("up to not")) << text.Out.toStdString();
}

// The summary's counts are those of batch's own classes, case by case: a
// case's class in an area is the worse of the area's ratios, "not
// calculated" when it has none.
TEST_F(Cli, SummaryCountsWhatBatchClassesPerGroupAndArea) {
  // A source with year and treated area: two Apple rows from 2023, one with an unknown pesticide
  // id 999; one Apple and one Pear row from 2024; and an Apple row with no year or area.
  const QString csv = WriteFile(dir.filePath("cases.csv"),
                                "location,farm,plot,crop,pesticide_id,pesticide,MSTACKED,M,N,DT,year,area_ha\n"
                                "N,F,P1,Apple,1,Glyphosate,1000,500,2,14,2023,1.5\n"
                                "N,F,P2,Apple,2,Atrazine,900,300,3,7,2024,2\n"
                                "N,F,P3,Pear,8,Chlorpyrifos,800,800,1,0,2024,0.25\n"
                                "N,F,P4,Apple,22,Azoxystrobin,100,100,1,0,,\n"
                                "N,F,P5,Apple,999,Unknown,100,100,1,0,2023,1\n");
  const QStringList common{"--main", main, "--ai", ai, "--source", csv, "--pra", "Reference assessment"};
  const TRun batch = Run(QStringList{"batch", "--format", "csv"} + common);
  ASSERT_EQ(batch.Code, 0) << batch.Err.toStdString();
  // Expected counts from batch's CSV: key "crop,year,area" -> counts per class.
  const QStringList areas = {"aquatic", "terrestrial", "bees", "nta", "groundwater", "dietary"};
  const QStringList classes = {"", "No Risk", "Possible Risk", "Risk"};
  // The year of each data row in order, with "no date" where the cell is empty.
  const QStringList years = {"2023", "2024", "2024", "no date", "2023"};
  // Counts indexed like classes: 0 not calculated, 1 No Risk, 2 Possible Risk, 3 Risk.
  QMap<QString, std::array<int, 4>> expected;
  const QStringList lines = batch.Out.split('\n', Qt::SkipEmptyParts);
  // The header plus the five cases.
  ASSERT_EQ(lines.size(), 6);
  for (int c = 1; c < lines.size(); ++c) {
    // A plain split suffices because no field of this source holds a comma. Field 4 is the crop.
    const QStringList f = lines[c].split(',');
    for (int a = 0; a < 6; ++a) {
      // etr1, etr2, class1, class2 of the area; an empty ratio is not calculated.
      const int base = 7 + a * 4;
      // Takes the worst class over the ratios present; a missing ratio adds nothing. Class 2 on
      // etr1 with an empty etr2 gives 2, and two empty ratios stay 0, not calculated.
      int worst = 0;
      for (int r = 0; r < 2; ++r)
        if (!f[base + r].isEmpty()) worst = std::max<int>(worst, classes.indexOf(f[base + 2 + r]));
      ++expected[QStringLiteral("%1,%2,%3").arg(f[4], years[c - 1], areas[a])][worst];
    }
  }
  const TRun r = Run(QStringList{"summary", "--by", "crop", "--by", "year", "--format", "csv"} + common);
  ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
  const QStringList rows = r.Out.split('\n', Qt::SkipEmptyParts);
  EXPECT_EQ(rows.first(), "crop,year,area,cases,no_risk,possible_risk,risk,not_calculated,share_at_risk,"
                          "treated_area_ha");
  // Apple 2023, Apple 2024, Apple no date, Pear 2024: six areas each.
  ASSERT_EQ(rows.size(), 1 + 4 * 6);
  const QStringList groups = {"Apple,2023", "Apple,2024", "Apple,no date", "Pear,2024"};
  const int casesOf[] = {2, 1, 1, 1};
  // Treated area per group: Apple 2023 is 1.5 + 1 = 2.5, Apple 2024 is 2 and Pear 2024 is 0.25.
  // Apple with no year has no area, so its cell is empty.
  const char* areaOf[] = {"2.5", "2", "", "0.25"};
  for (int g = 0; g < 4; ++g)
    for (int a = 0; a < 6; ++a) {
      const QStringList f = rows[1 + g * 6 + a].split(',');
      ASSERT_EQ(f.size(), 10) << rows[1 + g * 6 + a].toStdString();
      const QString key = groups[g] + "," + areas[a];
      EXPECT_EQ(f.mid(0, 3).join(','), key);
      EXPECT_EQ(f[3].toInt(), casesOf[g]) << key.toStdString();
      const std::array<int, 4> counts = expected.value(key);
      // The summary's columns 4 to 7 are no risk, possible risk, risk and not calculated. They are
      // reordered here to match the indices of the counts.
      EXPECT_EQ((std::array<int, 4>{f[7].toInt(), f[4].toInt(), f[5].toInt(), f[6].toInt()}), counts)
          << key.toStdString();
      const int calculated = counts[1] + counts[2] + counts[3];
      // share_at_risk is (possible + risk) / calculated, so 1 Risk among 2 calculated gives 0.5.
      // It is empty when nothing in the group was calculated.
      if (calculated == 0)
        EXPECT_EQ(f[8], "") << key.toStdString();
      else
        EXPECT_NEAR(f[8].toDouble(), double(counts[2] + counts[3]) / calculated, 5e-5) << key.toStdString();
      EXPECT_EQ(f[9], areaOf[g]) << key.toStdString();
    }

  // The same table as a workbook sheet after the cases, numbers as numbers.
  const QString out = dir.filePath("run.xls");
  const TRun withSheet = Run(QStringList{"batch", "--out", out, "--by", "crop", "--by", "year"} + common);
  ASSERT_EQ(withSheet.Code, 0) << withSheet.Err.toStdString();
  const QJsonObject book = ReadWorkbook(out);
  const QStringList names = SheetNames(book);
  ASSERT_TRUE(names.contains("summary")) << names.join('|').toStdString();
  // The summary sheet comes after the sheet of the cases.
  EXPECT_GT(names.indexOf("summary"), names.indexOf("batch 1, case 1 - 5"));
  const QJsonObject sheet = Sheet(book, static_cast<int>(names.indexOf("summary")));
  for (int row = 0; row < rows.size(); ++row) {
    const QStringList f = rows[row].split(',');
    for (int c = 0; c < f.size(); ++c) {
      const QString cell = CellText(sheet, row, c);
      // From column 3 on, data cells are numbers, compared with the CSV within rounding. Text
      // columns and the header row must match exactly.
      if (row > 0 && c >= 3 && !f[c].isEmpty())
        EXPECT_NEAR(cell.toDouble(), f[c].toDouble(), 5e-5) << row << "," << c;
      else
        EXPECT_EQ(cell, f[c]) << row << "," << c;
    }
  }
  // Without --by the workbook is as before: no summary.
  const QString plain = dir.filePath("plain.xls");
  ASSERT_EQ(Run(QStringList{"batch", "--out", plain} + common).Code, 0);
  EXPECT_FALSE(SheetNames(ReadWorkbook(plain)).contains("summary"));
}

TEST_F(Cli, SummaryGroupingsAreChecked) {
  const QString csv = WriteFile(dir.filePath("cases.csv"), BatchHeader + "N,F,P1,C,1,Glyphosate,10,5,2,7,,\n");
  const QStringList common{"--main", main, "--ai", ai, "--source", csv};
  // Wrong groupings are usage errors, and batch takes --by only together with --out.
  const struct {
    QStringList Args;
    int Code;
    const char* Text;
  } cases[] = {
      {QStringList{"summary", "--by", "colour"} + common, 2, "--by takes crop, pesticide, location, farm or year"},
      {QStringList{"summary", "--by", "crop", "--by", "crop"} + common, 2, "--by crop given twice"},
      {QStringList{"batch", "--by", "crop"} + common, 2, "it needs --out"},
  };
  for (const auto& c : cases) {
    const TRun r = Run(c.Args);
    EXPECT_EQ(r.Code, c.Code) << c.Args.join(' ').toStdString();
    EXPECT_TRUE(r.Err.contains(c.Text)) << r.Err.toStdString();
  }
  // Without --by: by crop; no year or area column, so none in the table.
  const TRun r = Run(QStringList{"summary", "--format", "json"} + common);
  ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
  const QJsonObject o = Json(r);
  EXPECT_EQ(o["by"].toArray(), QJsonArray({"crop"}));
  EXPECT_EQ(o["cases"].toInt(), 1);
  const QJsonObject group = o["groups"][0].toObject();
  EXPECT_EQ(group["crop"].toString(), "C");
  // This source has no area_ha column, so the group has no treated area field.
  EXPECT_FALSE(group.contains("treatedAreaHa"));
  // No scenario chosen: every area not calculated, no share.
  EXPECT_EQ(group["areas"]["aquatic"]["notCalculated"].toInt(), 1);
  EXPECT_TRUE(group["areas"]["aquatic"]["shareAtRisk"].isNull());
}

// batch prints its JSON case by case; the text is exactly the document Qt
// writes of the whole, with cases and without.
TEST_F(Cli, BatchJsonPrintedCaseByCaseIsTheWholeDocument) {
  const QString csv = WriteFile(dir.filePath("cases.csv"), BatchHeader + "N,F,P1,C,1,Glyphosate,10,5,2,7,,\n"
                                                                         "N,F,P2,C,8,Chlorpyrifos,10,5,2,7,,\n");
  // Shard 1/1 holds both cases. Shard 3/3 of two cases holds none and must still print a whole
  // document with an empty cases array.
  for (const char* shard : {"1/1", "3/3"}) {
    const TRun r = Run({"batch", "--main", main, "--ai", ai, "--source", csv, "--pra", "Reference assessment",
                        "--format", "json", "--shard", shard});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    const QJsonDocument parsed = QJsonDocument::fromJson(r.Out.toUtf8());
    ASSERT_TRUE(parsed.isObject()) << shard;
    // The output must be, byte for byte, the indented text QJsonDocument writes of what was
    // parsed.
    EXPECT_EQ(r.Out, QString::fromUtf8(parsed.toJson(QJsonDocument::Indented))) << shard;
    EXPECT_EQ(parsed["cases"].toArray().size(), QByteArray(shard) == "1/1" ? 2 : 0);
  }
}

// A summary longer than an .xls sheet (11,000 farms, six rows each) is
// refused with what to do, and no workbook is left; an .xlsx holds it.
TEST_F(Cli, ASummaryTooLongForTheSheetIsRefusedWithWhatToDo) {
  QByteArray rows = BatchHeader;
  // 11,000 farms with six areas each, plus the header row, make 66,001 rows, above the 65,536 an
  // .xls sheet holds.
  for (int f = 0; f < 11000; ++f)
    rows += "N,F" + QByteArray::number(f) + ",P,C,1,Glyphosate,10,5,2,7,,\n";
  const QString csv = WriteFile(dir.filePath("farms.csv"), rows);
  const QString xls = dir.filePath("farms.xls"), xlsx = dir.filePath("farms.xlsx");
  const TRun r =
      Run({"batch", "--main", main, "--ai", ai, "--source", csv, "--format", "csv", "--out", xls, "--by", "farm"});
  EXPECT_EQ(r.Code, 1);
  EXPECT_TRUE(r.Err.contains("would have 66001 rows, more than a sheet of this workbook holds (65536): write an "
                             ".xlsx workbook"))
      << r.Err.toStdString();
  // The refused run leaves no workbook.
  EXPECT_FALSE(QFile::exists(xls));
  EXPECT_EQ(Run({"summary", "--main", main, "--ai", ai, "--source", csv, "--by", "farm", "--out", xlsx}).Code, 0);
  EXPECT_TRUE(QFile::exists(xlsx));
}

// Cases calculated on several threads print what one thread prints, in every
// format and in the summary, also over more cases than one block holds.
TEST_F(Cli, ThreadsChangeNothingInAnyOutput) {
  QString rows = BatchHeader;
  // The fields cycle at different periods, so neighbouring cases differ in location, crop,
  // pesticide, amounts and N, and some of them fail.
  for (int i = 0; i < 2100; ++i)
    rows += QStringLiteral("N%1,F,P%2,C%3,%4,x,%5,%6,%7,%8,,\n")
                .arg(i % 3)
                .arg(i)
                .arg(i % 4)
                .arg(1 + i % 28) // ids past the last pesticide find none
                .arg(100 + i % 50 * 20)
                .arg(i % 19 == 0 ? -5 : 50 + i % 40 * 10) // a negative dose fails
                .arg(1 + i % 3)
                .arg(i % 3 == 0 ? 0 : 7);
  const QString csv = WriteFile(dir.filePath("cases.csv"), rows.toUtf8());
  const QStringList common{"--main", main, "--ai", ai, "--source", csv, "--pra", "Reference assessment"};
  for (const QStringList& command :
       {QStringList{"batch", "--format", "csv"}, QStringList{"batch", "--format", "json"},
        QStringList{"batch", "--format", "text"}, QStringList{"summary", "--by", "crop"}}) {
    const TRun one = Run(command + common + QStringList{"--jobs", "1"});
    ASSERT_EQ(one.Code, 0) << one.Err.toStdString();
    ASSERT_GT(one.Out.size(), 1000);
    for (const char* jobs : {"2", "3"}) {
      const TRun several = Run(command + common + QStringList{"--jobs", jobs});
      EXPECT_EQ(several.Code, 0) << jobs;
      // EXPECT_TRUE on the comparison keeps a failure from printing both large outputs.
      EXPECT_TRUE(several.Out == one.Out) << command.join(' ').toStdString() << ", " << jobs << " threads";
      // Error output, including the messages of failed cases, must not change with the thread
      // count either.
      EXPECT_EQ(several.Err, one.Err) << jobs;
    }
  }
}

TEST_F(Cli, JobsAreAWholeNumberFromOneTo256) {
  const QString csv = WriteFile(dir.filePath("cases.csv"), BatchHeader + "N,F,P1,C,1,Glyphosate,10,5,2,7,,\n");
  // Zero, negatives, non-numbers, fractions and 257 are all refused before any output is written.
  for (const char* jobs : {"0", "-1", "x", "2.5", "257"}) {
    const TRun r = Run({"batch", "--main", main, "--ai", ai, "--source", csv, "--pra", "#1", "--jobs", jobs});
    EXPECT_EQ(r.Code, 2) << jobs;
    EXPECT_TRUE(r.Err.contains("--jobs takes a whole number from 1 to 256")) << r.Err.toStdString();
    EXPECT_TRUE(r.Out.isEmpty());
  }
  // 256, the upper bound, is accepted.
  EXPECT_EQ(Run({"batch", "--main", main, "--ai", ai, "--source", csv, "--pra", "#1", "--jobs", "256"}).Code, 0);
}

// The JSON of batch and assess is exactly the text Qt writes of the same
// document, whatever the texts and numbers: quotes, backslashes, control
// characters, letters beyond ASCII (two, three and four bytes of UTF-8),
// whole numbers of a million and more (which Qt writes as integers, not as
// 1e+06), small fractions, missing values, a pesticide not found (missing
// names and messages).
TEST_F(Cli, JsonIsTheDocumentQtWritesWhateverTheTextsAndNumbers) {
  const QString csv = WriteFile(dir.filePath("cases.csv"),
                                BatchHeader + "\"Say \"\"hi\"\", back\\slash\",Tab\tbed,Ctl\x01\x1f\x7f,"
                                              "\xc3\x84pfel \xe2\x80\x93 \xe8\x8b\xb9\xf0\x9f\x8d\x8e,1,a/b<&>,"
                                              "1000000,0.1,2,7,0.00000025,\n"
                                              "N,F,P,C,99,Nothing,12345678,3000000,1,1,,\n"
                                              "E,F,P,C,1,Glyphosate,,,,,,\n");
  // An ASSERT inside the lambda returns only from the lambda, so a failed parse skips the text
  // comparison while the loops go on.
  const auto expectQtsText = [](const TRun& r, const QString& what) {
    ASSERT_EQ(r.Code, 0) << what.toStdString() << ": " << r.Err.toStdString();
    QJsonParseError error;
    const QJsonDocument parsed = QJsonDocument::fromJson(r.Out.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << what.toStdString() << ": " << error.errorString().toStdString();
    EXPECT_TRUE(r.Out == QString::fromUtf8(parsed.toJson(QJsonDocument::Indented))) << what.toStdString();
  };
  // Four PRAs, each over the same three rows.
  for (const char* pra : {"#1", "#2", "#3", "#4"}) {
    const TRun r = Run({"batch", "--main", main, "--ai", ai, "--source", csv, "--pra", pra, "--format", "json"});
    expectQtsText(r, QStringLiteral("batch --pra %1").arg(pra));
    const QJsonArray cases = Json(r)["cases"].toArray();
    ASSERT_EQ(cases.size(), 3);
    EXPECT_EQ(cases[0]["location"].toString(), "Say \"hi\", back\\slash");
    EXPECT_EQ(cases[0]["crop"].toString(), QString::fromUtf8("\xc3\x84pfel \xe2\x80\x93 \xe8\x8b\xb9\xf0\x9f\x8d\x8e"));
    // One million must appear as an integer in the text itself, not only after parsing.
    EXPECT_TRUE(r.Out.contains("\"mstacked\": 1000000,")) << pra;
  }
  // Four pesticides under two PRAs, run through assess.
  for (const char* pesticide : {"#1", "#7", "#25", "#26"})
    for (const char* pra : {"#1", "#4"})
      expectQtsText(Assess({"--pra", pra, "--pesticide", pesticide, "--format", "json"}),
                    QStringLiteral("assess --pra %1 --pesticide %2").arg(pra, pesticide));
}

// Output that cannot be written is a failure, for every way a command prints.
TEST_F(Cli, AnOutputThatCannotBeWrittenFailsTheCommand) {
  // /dev/full can be opened but fails every write for lack of space. Where it is absent, the test
  // is skipped.
  if (!QFileInfo::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  const QString tavex = dir.filePath("tavex.sqlite");
  ASSERT_TRUE(QFile::copy(ZELVAN_REFERENCE_DATABASES "/tavex-sample.sqlite", tavex));
  const QStringList batch{"batch", "--main", main, "--ai", ai, "--pra", "#1", "--source", tavex, "--format"};
  const QStringList runs[] = {{"assess", "--main", main, "--ai", ai, "--pra", "#1", "--format", "json"},
                              batch + QStringList{"csv"},
                              batch + QStringList{"json"},
                              batch + QStringList{"text"}};
  for (const QStringList& args : runs) {
    QProcess p;
    // Standard output goes to /dev/full, so every write the command makes there fails. Each run
    // must notice this and exit 1.
    p.setStandardOutputFile("/dev/full");
    p.start(ZELVAN_CLI, args);
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1) << args.join(' ').toStdString();
    EXPECT_TRUE(p.readAllStandardError().contains("cannot write the output")) << args.join(' ').toStdString();
  }
}
