// The aggregation of a Tavex database into cases gives, cell for cell, what
// the statement it replaced gave: the same rows in the same order, the same
// types, numbers bit for bit, the same NULLs; the data set the batch source
// fills holds exactly those cells.
#include "BatchFixture.h"
#include "core/batch/TBatchSource.h"
#include "core/batch/uTavexCases.h"
#include "core/data/SqlTexts.h"
#include "core/data/TDataSet.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The check and the statement before the check was made cheaper, as they
// read then: the reference for every value.
const char OldNotANumber[] =
    "(typeof(AIQUANT) = 'text' AND (trim(AIQUANT) GLOB '*[^0-9.eE+-]*' OR NOT trim(AIQUANT) GLOB '*[0-9]*'))";
const QString OldTavexCases =
    QStringLiteral(
        "SELECT FLOW_PESTICIDE_AI.LOC3NAME AS location, FLOW_PESTICIDE_AI.AECODE AS farm, FLOW_PESTICIDE_AI.LA AS "
        "PLOT, "
        "FLOW_PESTICIDE_AI.CROP1 AS CROP, FLOW_PESTICIDE_AI.AIID AS pesticide_id, FLOW_PESTICIDE_AI.AINAME AS "
        "pesticide, "
        "CASE WHEN Max(%1) THEN NULL ELSE Sum([AIQUANT])/([AREAM2]/10000.0) END AS MSTACKED, "
        "CASE WHEN Max(%1) THEN NULL ELSE (Sum([AIQUANT])/([AREAM2]/10000.0))/Count([AEID]) END AS M, "
        "Count(FLOW_PESTICIDE_AI.AEID) AS N, "
        "CASE WHEN Count(FLOW_PESTICIDE_AI.AEID)>1 "
        "THEN (julianday(Max([DATE]))-julianday(Min([DATE])))/(Count(FLOW_PESTICIDE_AI.AEID)-1) ELSE Null END AS DT, "
        "CAST(strftime('%Y', julianday(Min([DATE]))) AS INTEGER) AS year, FLOW_PESTICIDE_AI.AREAM2/10000.0 AS area_ha "
        "FROM FLOW_PESTICIDE_AI GROUP BY FLOW_PESTICIDE_AI.LOC3NAME, FLOW_PESTICIDE_AI.AECODE, FLOW_PESTICIDE_AI.LA, "
        "FLOW_PESTICIDE_AI.CROP1, FLOW_PESTICIDE_AI.AIID, FLOW_PESTICIDE_AI.AINAME, FLOW_PESTICIDE_AI.AREAM2 "
        "ORDER BY FLOW_PESTICIDE_AI.LOC3NAME, FLOW_PESTICIDE_AI.AECODE, FLOW_PESTICIDE_AI.LA, FLOW_PESTICIDE_AI.CROP1, "
        "FLOW_PESTICIDE_AI.AIID, FLOW_PESTICIDE_AI.AINAME, FLOW_PESTICIDE_AI.AREAM2;")
        .arg(QLatin1String(OldNotANumber));

// The rows of a statement on the file, through the driver, each cell as it
// reads; a failure of the statement fails the test.
struct TRows {
  QStringList Fields;
  std::vector<QVariantList> Rows;
};
TRows Query(const QString& path, const QString& sql) {
  TRows result;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reference"));
    db.setDatabaseName(path);
    EXPECT_TRUE(db.open());
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    for (int i = 0; i < q.record().count(); ++i)
      result.Fields << q.record().fieldName(i);
    while (q.next()) {
      QVariantList row;
      for (int i = 0; i < result.Fields.size(); ++i)
        row << q.value(i);
      result.Rows.push_back(row);
    }
  }
  QSqlDatabase::removeDatabase(QStringLiteral("reference"));
  return result;
}

// The same cell, a null text and an empty one told apart.
bool Same(const QVariant& a, const QVariant& b) {
  return SameCell(a, b) && (a.typeId() != QMetaType::QString || a.toString().isNull() == b.toString().isNull());
}

// Every cell of a data set, row by row.
TRows CellsOf(const TDataSet& cases) {
  TRows cells{cases.FieldNames(), {}};
  for (int r = 0; r < cases.RecordCount(); ++r) {
    QVariantList row;
    for (int f = 0; f < cases.FieldNames().size(); ++f)
      row << cases.RowValue(r, f);
    cells.Rows.push_back(row);
  }
  return cells;
}

// The cases of a file as the quick grouping reads them, unless it leaves the
// file to the statement.
struct TGrouped {
  bool Taken = false;
  bool Untouched = false; // the data set is as it was when it is left
  TRows Cases;
};
TGrouped Group(const QString& path, std::int64_t halvesFrom = 400000) {
  TGrouped result;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("grouped"));
    db.setDatabaseName(path);
    EXPECT_TRUE(db.open());
    TDataSet cases;
    result.Taken = AggregateTavexCases(db, cases, halvesFrom);
    result.Untouched = !cases.Active() && cases.FieldNames().isEmpty();
    result.Cases = CellsOf(cases);
  }
  QSqlDatabase::removeDatabase(QStringLiteral("grouped"));
  return result;
}

// Every row and cell of `now` is that of `before`.
void ExpectSameCases(const TRows& now, const TRows& before) {
  ASSERT_EQ(now.Fields, before.Fields);
  ASSERT_EQ(now.Rows.size(), before.Rows.size());
  for (size_t r = 0; r < before.Rows.size(); ++r)
    for (int f = 0; f < before.Fields.size(); ++f)
      ASSERT_TRUE(Same(now.Rows[r][f], before.Rows[r][f]))
          << r << "/" << before.Fields[f].toStdString() << ": " << Shown(now.Rows[r][f]).toStdString() << " not "
          << Shown(before.Rows[r][f]).toStdString();
}

// Quantities that are numbers, texts that are numbers with blanks around
// them, and texts that are none, in columns of every type affinity.
const char* const AwkwardQuantities[] = {"' 54.1 '",
                                         "'54,1'",
                                         "'abc'",
                                         "'1e3'",
                                         "''",
                                         "NULL",
                                         "7",
                                         "2.5",
                                         "'+-'",
                                         "'.'",
                                         "'  '",
                                         "'-3'",
                                         "'1.2.3'",
                                         "'e'",
                                         "x'00'",
                                         "x'3534'",
                                         "'12abc'",
                                         "'٣'",
                                         "'inf'",
                                         "'NaN'",
                                         "'0x10'",
                                         "char(9) || '5'",
                                         "'1e'",
                                         "'-'",
                                         "9223372036854775807",
                                         "-0.0",
                                         "1e308",
                                         "'５'",
                                         "' 5 '",
                                         "'5 kg'",
                                         "'-.5E-3'",
                                         "'5' || char(10)",
                                         "-12",
                                         "'0'",
                                         "'+0.0'"};

} // namespace

// The check of a quantity gives 0 or 1 exactly as the one it replaced on
// every kind of value, whatever the column's type.
TEST_F(BatchFixture, TheQuantityCheckAgreesWithTheOneItReplaced) {
  QString sql;
  for (const char* type : {"", "REAL", "TEXT", "INTEGER", "NUMERIC", "BLOB"}) {
    sql += QStringLiteral("CREATE TABLE \"t%1\" (AIQUANT %1);\n").arg(QLatin1String(type));
    for (const char* value : AwkwardQuantities)
      sql += QStringLiteral("INSERT INTO \"t%1\" VALUES (%2);\n").arg(QLatin1String(type), QString::fromUtf8(value));
  }
  const TFixtureFile file(sql, "quantities.sqlite");
  for (const char* type : {"", "REAL", "TEXT", "INTEGER", "NUMERIC", "BLOB"}) {
    const TRows rows = Query(file.Path(), QStringLiteral("SELECT quote(AIQUANT), typeof(%1), %1, typeof(%2), %2 "
                                                         "FROM \"t%3\" ORDER BY rowid")
                                              .arg(QLatin1String(OldNotANumber),
                                                   QStringLiteral("(%1)").arg(QLatin1String(TAVEX_NOT_A_NUMBER)),
                                                   QLatin1String(type)));
    ASSERT_EQ(rows.Rows.size(), std::size(AwkwardQuantities)) << type;
    int notANumber = 0;
    for (const QVariantList& row : rows.Rows) {
      EXPECT_EQ(row[1], row[3]) << type << " " << row[0].toString().toStdString();
      EXPECT_TRUE(Same(row[2], row[4])) << type << " " << row[0].toString().toStdString() << ": "
                                        << Shown(row[2]).toStdString() << " not " << Shown(row[4]).toStdString();
      notANumber += row[2].toInt();
    }
    // The table says something in every column: some values are numbers, some are not.
    EXPECT_GT(notANumber, 5) << type;
  }
}

// Cases from awkward applications: keys of mixed types and NULL keys,
// quantities as text or none, odd dates and areas, and enough applications
// with fractional quantities that the engine sorts them in several runs.
// The batch source holds exactly what the former statement gave.
TEST_F(BatchFixture, TavexCasesAreCellForCellThoseOfTheFormerStatement) {
  const TFixtureFile tavex(
      R"SQL(
CREATE TABLE FLOW_PESTICIDE_AI (LOC3NAME, AEID INTEGER, AECODE TEXT, LA, CROP1 TEXT, AIID, AINAME TEXT,
  AREAM2, AIQUANT, "DATE");
INSERT INTO FLOW_PESTICIDE_AI VALUES
 ('A', 1, 'F', 'P1', 'Apple', 1, 'Glyphosate', 5000, 100, '2024-05-01'),
 ('A', 2, 'F', 'P1', 'Apple', 1.0, 'Glyphosate', 5000, '50.5', '2024-05-11'),
 ('A', 3, 'F', 'P1', 'Apple', '1', 'Glyphosate', 5000, ' 7 ', '2024-05-21 12:00'),
 ('B', 4, 'F', 'P2', 'Apple', 1, 'Glyphosate', 10000, 'abc', '2024-05-01'),
 ('B', 5, 'F', 'P2', 'Apple', 1, 'Glyphosate', 10000, 3, '2024-02-30'),
 ('C', 6, 'F', 'P3', 'Apple', 1, 'Glyphosate', 10000, '54,1', ''),
 ('C', NULL, 'F', 'P3', 'Apple', 1, 'Glyphosate', 10000, NULL, NULL),
 (NULL, 8, NULL, NULL, NULL, NULL, NULL, NULL, 1.5, '2024-5-1'),
 (NULL, 9, NULL, NULL, NULL, NULL, NULL, NULL, 2.25, 2460000.5),
 ('D', 10, 'F', 'P4', 'Apple', 4294967297, 'Glyphosate', 0, 10, '2024-05-01'),
 ('D', 11, 'F', 'P5', 'Apple', 2, 'Atrazine', '5000', 1e308, '2024-05-01'),
 ('D', 12, 'F', 'P5', 'Apple', 2, 'Atrazine', '5000', 1e308, '2024-06-01'),
 ('E', 13, 'F', 'P6', 'Apple', 2, 'Atrazine', 2500.5, -0.0, '-0001-01-01'),
 ('E', 14, 'F', 'P6', 'Apple', 2, 'Atrazine', 2500.5, '1e3', '9999-12-31 23:59:59.999'),
 (x'41', 15, 'F', 'P7', 'Apple', 2, 'Atrazine', 100, 1, '2024-01-01'),
 (7, 16, 'F', 'P8', 'Apple', 2, 'Atrazine', 100, 1, '2024-01-01');
INSERT INTO FLOW_PESTICIDE_AI
  WITH RECURSIVE c(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM c WHERE n + 1 < 60000)
  SELECT 'L' || (n % 97), 100 + n, 'F' || (n % 1013), 'P' || (n % 7), 'Maize', 1 + n % 3, 'Glyphosate',
    5000 + (n % 7) * 1000, (n % 1000) / 7.0 + 0.1, date('2024-03-01', '+' || (n % 60) || ' days')
  FROM c;
)SQL",
      "tavex.sqlite");
  const TRows before = Query(tavex.Path(), OldTavexCases);
  const TRows now = Query(tavex.Path(), QLatin1String(Sql::TavexCases));
  ASSERT_GT(before.Rows.size(), 8000u);
  ExpectSameCases(now, before);

  ASSERT_EQ(Open(tavex.Path()), "");
  ExpectSameCases(CellsOf(*data.aqryAPSbatch), before);
}

// Applications of plain types, grouped without the engine's sort: keys that
// sort by their bytes (capitals first, a prefix before the longer text),
// NULL and blob keys, sums of whole numbers past 2^53 and of fractions
// added in the order stored, zero and missing areas, missing quantities,
// ids and dates, dates the engine cannot read, and thousands of cases whose
// applications lie far apart in the table, so that the engine sorts them in
// several runs, or lie only in the second half of the table. Every cell is
// the statement's.
TEST_F(BatchFixture, TavexCasesGroupedWithoutTheStatementAreItsCells) {
  const TFixtureFile tavex(
      R"SQL(
CREATE TABLE FLOW_PESTICIDE_AI (LOC3NAME TEXT, AEID INTEGER, AECODE TEXT, LA, CROP1 TEXT, AIID INTEGER,
  AINAME TEXT, AREAM2 REAL, AIQUANT, "DATE" TEXT);
INSERT INTO FLOW_PESTICIDE_AI VALUES
 ('a', 1, 'F', 'P1', 'Apple', 1, 'Glyphosate', 5000, 100, '2024-05-01'),
 ('B', 2, 'F', 'P1', 'Apple', 1, 'Glyphosate', 5000, 2.5, '2024-05-11'),
 ('A', 3, 'F', 'P1', 'Apple', 1, 'Glyphosate', 5000, 7, '2024-05-21 12:00'),
 ('A', 4, 'F', 'P1', 'Apple', 1, 'Glyphosate', 5000, 9007199254740993, '2024-02-30'),
 ('A', 5, 'F', 'P1', 'Apple', 1, 'Glyphosate', 5000, 1, ''),
 ('', 6, '', '', '', -3, '', 0, 5, '2024-05-01'),
 ('Zürich', NULL, 'F', x'00', 'Apple', 9223372036854775807, 'Glyphosate', 2500.5, NULL, NULL),
 ('Zürich', NULL, 'F', x'00', 'Apple', 9223372036854775807, 'Glyphosate', 2500.5, NULL, '2024-5-1'),
 (NULL, 8, NULL, NULL, NULL, NULL, NULL, NULL, 1.5, '2024-01-01'),
 (NULL, 9, NULL, NULL, NULL, NULL, NULL, NULL, 2.25, '-0001-01-01'),
 ('Loc', 10, 'F', x'4142', 'Apple', 2, 'Atrazine', 100, -1e308, '9999-12-31 23:59:59.999'),
 ('Loc', 11, 'F', x'4142', 'Apple', 2, 'Atrazine', 100, -1e308, '2024-06-01'),
 ('Loc', 12, 'F', x'4142', 'Apple', 2, 'Atrazine', 100, 3, '2024-06-01'),
 ('Loc1', 13, 'F', 7, 'Apple', 2, 'Atrazine', 100, 0.1, '2024-06-01'),
 ('Loc1', 14, 'F', 7, 'Apple', 2, 'Atrazine', 100, 0.2, '2024-06-01 10:00'),
 ('Loc1', 15, 'F', 7, 'Apple', 2, 'Atrazine', 100, 0.3, '2024-06-01T10:00');
INSERT INTO FLOW_PESTICIDE_AI
  WITH RECURSIVE c(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM c WHERE n + 1 < 60000)
  SELECT 'L' || (n % 4999 % 97), CASE WHEN n % 13 = 0 THEN NULL ELSE 100 + n END, 'F' || (n % 4999 / 97),
    'P' || (n % 4999 % 7), 'Maize', 1 + n % 4999 % 3, 'Glyphosate', 5000 + (n % 4999 % 5) * 1000.5,
    CASE WHEN n % 17 = 0 THEN NULL ELSE (n % 1000) / 7.0 + 0.1 END,
    CASE WHEN n % 11 = 0 THEN NULL ELSE date('2024-03-01', '+' || (n % 60) || ' days') END
  FROM c;
INSERT INTO FLOW_PESTICIDE_AI
  WITH RECURSIVE c(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM c WHERE n + 1 < 600)
  SELECT 'Late', 1000000 + n, 'F', 'P' || (n % 50), 'Maize', 1, 'Glyphosate', 5000, (n % 13) / 3.0 + 0.01,
    '2024-07-01'
  FROM c;
)SQL",
      "tavex.sqlite");
  const TRows statement = Query(tavex.Path(), QLatin1String(Sql::TavexCases));
  ASSERT_GT(statement.Rows.size(), 5000u);
  // Read whole, and in two halves at once whose cases' quantities lie on
  // both sides of the middle.
  for (const std::int64_t halvesFrom : {400000, 1000}) {
    SCOPED_TRACE(halvesFrom);
    const TGrouped grouped = Group(tavex.Path(), halvesFrom);
    ASSERT_TRUE(grouped.Taken);
    ExpectSameCases(grouped.Cases, statement);
  }

  ASSERT_EQ(Open(tavex.Path()), "");
  ExpectSameCases(CellsOf(*data.aqryAPSbatch), statement);
}

// Applications the engine reads its own way are left to the statement, and
// the batch source still holds exactly its cells.
TEST_F(BatchFixture, TavexCasesTheGroupingLeavesToTheStatement) {
  const QString table = QStringLiteral(
      "CREATE TABLE FLOW_PESTICIDE_AI (LOC3NAME %1, AEID INTEGER, AECODE TEXT, LA, CROP1 TEXT, AIID, AINAME TEXT, "
      "AREAM2, AIQUANT, \"DATE\");\n");
  const QString rows = QStringLiteral("INSERT INTO FLOW_PESTICIDE_AI VALUES %1;\n");
  const QString Text = QStringLiteral("TEXT");
  const QString plain = QStringLiteral("('A', 1, 'F', 'P', 'Apple', 1, 'Glyphosate', 5000.0, 2.5, '2024-05-01')");
  const struct {
    const char* What;
    QString Sql;
  } cases[] = {
      {"a quantity as text", table.arg(Text) + rows.arg(plain + ", ('A', 2, 'F', 'P', 'Apple', 1, 'Glyphosate', "
                                                                "5000.0, '12', '2024-05-02')")},
      {"a quantity as blob", table.arg(Text) + rows.arg(plain + ", ('A', 2, 'F', 'P', 'Apple', 1, 'Glyphosate', "
                                                                "5000.0, x'3534', '2024-05-02')")},
      {"whole and fractional ids", table.arg(Text) + rows.arg(plain + ", ('B', 2, 'F', 'P', 'Apple', 1.5, "
                                                                      "'Glyphosate', 5000.0, 1, '2024-05-02')")},
      {"the same id whole and fractional",
       table.arg(Text) + rows.arg(plain + ", ('A', 2, 'F', 'P', 'Apple', 1.0, 'Glyphosate', 5000.0, 1, "
                                          "'2024-05-02')")},
      {"a location compared without case",
       table.arg(QStringLiteral("TEXT COLLATE NOCASE")) +
           rows.arg(plain + ", ('a', 2, 'F', 'P', 'Apple', 1, 'Glyphosate', 5000.0, 1, '2024-05-02')")},
      {"an index the engine reads the applications by",
       table.arg(Text) + rows.arg(plain) +
           "CREATE INDEX byCase ON FLOW_PESTICIDE_AI (LOC3NAME, AECODE, LA, CROP1, AIID, AINAME, AREAM2);\n"},
      {"texts stored as UTF-16", "PRAGMA encoding = 'UTF-16le';\n" + table.arg(Text) + rows.arg(plain)},
      {"a date as a day number",
       table.arg(Text) + rows.arg(plain + ", ('A', 2, 'F', 'P', 'Apple', 1, 'Glyphosate', 5000.0, 1, 2460000.5)")},
      {"an area as text", table.arg(Text) + rows.arg("('A', 1, 'F', 'P', 'Apple', 1, 'Glyphosate', '5000', 2.5, "
                                                     "'2024-05-01')")},
      {"a whole sum past the largest whole number",
       table.arg(Text) + rows.arg("('A', 1, 'F', 'P', 'Apple', 1, 'Glyphosate', 5000.0, 9223372036854775807, "
                                  "'2024-05-01'), ('A', 2, 'F', 'P', 'Apple', 1, 'Glyphosate', 5000.0, 1, "
                                  "'2024-05-02')")},
      {"an area of -0", table.arg(Text) + rows.arg("('A', 1, 'F', 'P', 'Apple', 1, 'Glyphosate', -0.0, 2.5, "
                                                   "'2024-05-01')")},
      {"a location that is no UTF-8",
       table.arg(Text) + rows.arg(plain + ", (CAST(x'ff41' AS TEXT), 2, 'F', 'P', 'Apple', 1, 'Glyphosate', "
                                          "5000.0, 1, '2024-05-02')")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const TFixtureFile tavex(c.Sql, "tavex.sqlite");
    const TGrouped grouped = Group(tavex.Path());
    EXPECT_FALSE(grouped.Taken);
    EXPECT_TRUE(grouped.Untouched);

    // An overflowing sum is the engine's failure, and reported as such.
    if (QString(c.What).contains(QLatin1String("past the largest"))) {
      EXPECT_TRUE(Open(tavex.Path()).contains(QLatin1String("integer overflow")));
      continue;
    }
    const TRows statement = Query(tavex.Path(), QLatin1String(Sql::TavexCases));
    ASSERT_EQ(Open(tavex.Path()), "");
    ExpectSameCases(CellsOf(*data.aqryAPSbatch), statement);
  }
}
