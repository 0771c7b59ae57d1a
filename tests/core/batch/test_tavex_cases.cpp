// The aggregation of a Tavex database into cases gives, cell for cell, what
// the statement it replaced gave: the same rows in the same order, the same
// types, numbers bit for bit, the same NULLs; the data set the batch source
// fills holds exactly those cells.
#include "BatchFixture.h"
#include "core/batch/TBatchSource.h"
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
  ASSERT_EQ(now.Fields, before.Fields);
  ASSERT_EQ(now.Rows.size(), before.Rows.size());
  for (size_t r = 0; r < before.Rows.size(); ++r)
    for (int f = 0; f < before.Fields.size(); ++f)
      ASSERT_TRUE(Same(now.Rows[r][f], before.Rows[r][f]))
          << r << "/" << before.Fields[f].toStdString() << ": " << Shown(now.Rows[r][f]).toStdString() << " not "
          << Shown(before.Rows[r][f]).toStdString();

  ASSERT_EQ(Open(tavex.Path()), "");
  const TDataSet& cases = *data.aqryAPSbatch;
  ASSERT_EQ(cases.FieldNames(), before.Fields);
  ASSERT_EQ(cases.RecordCount(), static_cast<int>(before.Rows.size()));
  for (int r = 0; r < cases.RecordCount(); ++r)
    for (int f = 0; f < before.Fields.size(); ++f)
      ASSERT_TRUE(Same(cases.RowValue(r, f), before.Rows[r][f]))
          << r << "/" << before.Fields[f].toStdString() << ": " << Shown(cases.RowValue(r, f)).toStdString() << " not "
          << Shown(before.Rows[r][f]).toStdString();
}
