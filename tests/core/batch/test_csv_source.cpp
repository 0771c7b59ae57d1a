// The cells of a spreadsheet source as the batch data set holds them, and
// CSV files read in one pass.
#include "BatchFixture.h"
#include "core/batch/TBatchSource.h"
#include "core/data/TDataSet.h"
#include "core/report/TXlsWriter.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <cmath>
#include <cstring>

namespace {

// The cells as an SQL query of a table without column types gives them
// back: the independent measure of what the grid, the validation and the
// cases have always read (a null text for an empty cell and for NaN, whole
// numbers as 64-bit integers).
std::vector<QVariant> Queried(const QVariantList& cells) {
  const QString name = QStringLiteral("queried");
  std::vector<QVariant> back;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(QStringLiteral(":memory:"));
    EXPECT_TRUE(db.open());
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(QStringLiteral("CREATE TABLE t (c)")));
    for (const QVariant& cell : cells) {
      EXPECT_TRUE(q.prepare(QStringLiteral("INSERT INTO t VALUES (?)")));
      q.bindValue(0, cell);
      EXPECT_TRUE(q.exec());
    }
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT c FROM t ORDER BY rowid")));
    while (q.next())
      back.push_back(q.value(0));
  }
  QSqlDatabase::removeDatabase(name);
  return back;
}

// Same type and value; numbers bit for bit (-0 is not 0).
bool SameCell(const QVariant& a, const QVariant& b) {
  if (a.typeId() != b.typeId() || a.isNull() != b.isNull()) return false;
  if (a.typeId() == QMetaType::Double) {
    const double x = a.toDouble(), y = b.toDouble();
    return std::memcmp(&x, &y, sizeof x) == 0;
  }
  return a == b;
}

QString Shown(const QVariant& v) {
  return QStringLiteral("%1 %2%3").arg(v.typeName(), v.toString(), v.isNull() ? QStringLiteral(" (null)") : QString());
}

} // namespace

// Whatever the kind of spreadsheet, each cell the run reads is held as a
// query of the same cell gives it; the file's own row number as a whole
// number.
TEST_F(BatchFixture, ASourcesCellsAreThoseAQueryOfThemGives) {
  const QString csv = Write("kinds.csv", "location,farm,plot,crop,pesticide_id,pesticide,MSTACKED,M,N,DT,DRIFT,other\n"
                                         "North,\"F,1\",  ,wheat,1,Glyphosate,-inf,-0,2,1e400,\" 7 \",x\n"
                                         "\n"
                                         "\"\",F2,P2,,+3,\"say \"\"x\"\"\",.5,0x10,1e-320,-,,\n");
  const QString xls = dir.filePath("kinds.xls");
  {
    TXlsWriter w(xls);
    w.AddSheet(QLatin1String(TemplateSheet));
    const QStringList names = Header.trimmed().split(',');
    for (int c = 0; c < names.size(); ++c)
      w.SetText(0, c, names[c]);
    w.SetText(1, 0, "North");
    w.SetText(1, 1, "");
    w.SetNumber(1, 4, 1);
    w.SetNumber(1, 6, std::nan(""));
    w.SetNumber(1, 7, -0.0);
    w.SetNumber(1, 8, INFINITY);
    w.SetText(1, 9, " 14 ");
    w.Save();
  }
  for (const QString& path : {csv, xls}) {
    const TSourceTable read = path.endsWith(".csv") ? ReadCsvSource(path) : ReadWorkbookSource(path);
    ASSERT_EQ(Open(path), "") << path;
    const TDataSet& s = *data.aqryAPSbatch;
    ASSERT_EQ(s.RecordCount(), static_cast<int>(read.Rows.size())) << path;
    int compared = 0;
    for (int c = 0; c < read.Columns.size(); ++c) {
      const int f = s.FieldIndex(read.Columns[c]);
      if (read.Columns[c] == "other") {
        EXPECT_EQ(f, -1) << "a column the run does not read is left out";
        continue;
      }
      ASSERT_GE(f, 0) << read.Columns[c];
      QVariantList cells;
      for (const QVariantList& row : read.Rows)
        cells << row.value(c);
      const std::vector<QVariant> expected = Queried(cells);
      for (int r = 0; r < s.RecordCount(); ++r, ++compared)
        EXPECT_TRUE(SameCell(s.RowValue(r, f), expected[r]))
            << path << " row " << r << " column " << read.Columns[c] << ": " << Shown(s.RowValue(r, f)) << " not "
            << Shown(expected[r]);
    }
    EXPECT_GE(compared, 10) << path;
    const int own = s.FieldIndex(QLatin1String(SourceRowColumn));
    ASSERT_GE(own, 0);
    const QVariant first = s.RowValue(0, own);
    EXPECT_TRUE(SameCell(first, QVariant(qlonglong(2)))) << Shown(first);
  }
}
