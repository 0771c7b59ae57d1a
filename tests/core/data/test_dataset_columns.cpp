// A data set that holds its cells by column (TakeColumns) reads as one that
// read the same cells by SQL.
#include "TestSupport.h"
#include "core/data/TDataSet.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

struct DataSetColumns : ::testing::Test {
  const QString connection = QStringLiteral("columns");
  const QStringList fields = {"id", "name", "x"};
  // Rows of id, name, x: null cells, a null text, NaN, -0, a truth value,
  // texts that recur, one with a NUL inside.
  const QList<QVariantList> rows = {
      {1, "Apple", 2.5},
      {2, "Pear", QVariant()},
      {3, QString(), -0.0},
      {qlonglong(1) << 40, "Apple", std::nan("")},
      {QVariant(), QString::fromUtf16(u"a\0b", 3), true},
      {5, "", double(INFINITY)},
      {6, "Pear", QStringLiteral("7")},
  };
  TDataSet queried, columns;

  void SetUp() override {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(QStringLiteral(":memory:"));
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE t (id, name, x)")));
    std::vector<TCellColumn> cells(fields.size());
    for (const QVariantList& row : rows) {
      ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO t VALUES (?, ?, ?)")));
      for (int c = 0; c < row.size(); ++c) {
        q.bindValue(c, row[c]);
        cells[c].Add(row[c]);
      }
      ASSERT_TRUE(q.exec());
    }
    queried.SetConnectionName(connection);
    queried.SetSQL(QStringLiteral("SELECT * FROM t ORDER BY rowid"));
    queried.Open();
    columns.TakeColumns(fields, std::move(cells));
  }
  void TearDown() override {
    queried.Close();
    QSqlDatabase::removeDatabase(connection);
  }
};

} // namespace

TEST_F(DataSetColumns, EveryWayOfReadingACellGivesWhatTheQueryGives) {
  ASSERT_EQ(queried.RecordCount(), static_cast<int>(rows.size()));
  ASSERT_EQ(columns.RecordCount(), queried.RecordCount());
  EXPECT_TRUE(columns.Active());
  EXPECT_EQ(columns.FieldNames(), queried.FieldNames());
  EXPECT_EQ(columns.RecNo(), 0);
  for (int r = 0; r < queried.RecordCount(); ++r) {
    queried.MoveTo(r);
    columns.MoveTo(r);
    for (int f = 0; f < fields.size(); ++f) {
      EXPECT_TRUE(SameCell(columns.RowValue(r, f), queried.RowValue(r, f)))
          << r << "/" << f << ": " << Shown(columns.RowValue(r, f)) << " not " << Shown(queried.RowValue(r, f));
      EXPECT_TRUE(SameCell(columns.Cell(f), queried.Cell(f))) << r << "/" << f;
      EXPECT_TRUE(SameCell(columns.Value(fields[f]), queried.Value(fields[f]))) << r << "/" << f;
      double a = 0, b = 0;
      EXPECT_EQ(columns.NumberCell(f, a), queried.NumberCell(f, b)) << r << "/" << f;
      EXPECT_TRUE(std::memcmp(&a, &b, sizeof a) == 0) << r << "/" << f;
    }
    EXPECT_EQ(columns.AsString("name"), queried.AsString("name")) << r;
    EXPECT_EQ(columns.AsFloat("x"), queried.AsFloat("x")) << r;
    EXPECT_EQ(columns.AsInteger("id"), queried.AsInteger("id")) << r;
  }
  EXPECT_FALSE(SameCell(columns.RowValue(99, 0), QVariant(1)));
  EXPECT_FALSE(columns.RowValue(0, 9).isValid());
}

TEST_F(DataSetColumns, LocateCopyAndCloseWorkAsOnQueriedRows) {
  const std::pair<const char*, QVariant> searches[] = {{"id", 5}, {"id", qlonglong(1) << 40}, {"name", "Pear"},
                                                       {"x", 7},  {"name", "none"},           {"id", 99}};
  for (const auto& [field, value] : searches) {
    queried.First();
    columns.First();
    EXPECT_EQ(columns.Locate(field, value), queried.Locate(field, value)) << field;
    EXPECT_EQ(columns.RecNo(), queried.RecNo()) << field;
  }
  TDataSet copy;
  copy.CopyFrom(columns);
  ASSERT_EQ(copy.RecordCount(), columns.RecordCount());
  for (int r = 0; r < copy.RecordCount(); ++r)
    for (int f = 0; f < fields.size(); ++f)
      EXPECT_TRUE(SameCell(copy.RowValue(r, f), queried.RowValue(r, f))) << r << "/" << f;
  EXPECT_THROW(columns.Edit(), EDatabaseError);
  EXPECT_THROW(columns.Append(), EDatabaseError);
  columns.Close();
  EXPECT_FALSE(columns.Active());
  EXPECT_EQ(columns.RecordCount(), 0);
  EXPECT_EQ(columns.RecNo(), -1);
  EXPECT_FALSE(copy.RowValue(0, 0).isNull()); // the copy keeps its own cells
  // Columns that do not match the fields are refused, and nothing is taken.
  std::vector<TCellColumn> uneven(2);
  uneven[0].AddWhole(1);
  EXPECT_THROW(columns.TakeColumns({"a", "b"}, std::move(uneven)), EDatabaseError);
  EXPECT_FALSE(columns.Active());
}

// A data set that keeps what it reads by column (SetKeepByColumn) holds what
// the driver reads, cell for cell: texts empty, with a NUL, beyond the basic
// plane or not UTF-8 at all, each more than once, blobs, whole numbers at the
// ends of their range, -0 and NULL, field names as the driver gives them; in
// a database of each text encoding; and it reads again.
TEST_F(DataSetColumns, RowsKeptByColumnAreTheCellsTheDriverReads) {
  for (const char* encoding : {"UTF-8", "UTF-16le", "UTF-16be"}) {
    const QString name = QStringLiteral("encoded");
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
      db.setDatabaseName(QStringLiteral(":memory:"));
      ASSERT_TRUE(db.open());
      QSqlQuery q(db);
      ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA encoding = '%1'").arg(QLatin1String(encoding))));
      ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE odd (a, b REAL, c TEXT)")));
      ASSERT_TRUE(q.exec(QStringLiteral(
          "INSERT INTO odd VALUES ('', -0.0, NULL), ('a' || char(0) || 'b', 1e308, 'x'), (char(128512), 5, 5), "
          "(CAST(x'ff41' AS TEXT), 2.5, x'0001'), (x'', NULL, ''), (9223372036854775807, 'text', "
          "-9223372036854775808), ('', 7, 'x'), (CAST(x'ff41' AS TEXT), 1, 'a' || char(0) || 'b'), "
          "(char(128512), 1, char(128512)), (CAST(x'00d84100' AS TEXT), 2, CAST(x'00d84100' AS TEXT))")));
      const QString sql = QStringLiteral("SELECT rowid AS id, a, b AS \"quoted \"\"b\"\"\", c, typeof(a), -b, c || a "
                                         "AS [c&a] FROM odd ORDER BY rowid");
      TDataSet kept, read;
      for (TDataSet* ds : {&kept, &read}) {
        ds->SetConnectionName(name);
        ds->SetSQL(sql);
      }
      kept.SetKeepByColumn(true);
      for (int reading = 0; reading < 2; ++reading) {
        reading == 0 ? (kept.Open(), read.Open()) : (kept.Requery(), read.Requery());
        ASSERT_EQ(kept.FieldNames(), read.FieldNames()) << encoding;
        ASSERT_EQ(kept.RecordCount(), 10) << encoding;
        ASSERT_EQ(read.RecordCount(), 10) << encoding;
        for (int r = 0; r < 10; ++r)
          for (int f = 0; f < read.FieldCount(); ++f) {
            const QVariant a = kept.RowValue(r, f), b = read.RowValue(r, f);
            EXPECT_TRUE(SameCell(a, b)) << encoding << " " << r << "/" << f << ": " << Shown(a) << " not " << Shown(b);
            EXPECT_TRUE(b.typeId() != QMetaType::QString || a.toString().isNull() == b.toString().isNull())
                << encoding << " " << r << "/" << f;
          }
      }
      EXPECT_THROW(kept.Edit(), EDatabaseError);
    }
    QSqlDatabase::removeDatabase(name);
  }
}

// A statement the engine refuses, or that fails while its rows are read,
// fails the opening as it does for the driver, naming the engine's reason.
TEST_F(DataSetColumns, AFailingStatementFailsTheOpeningOfRowsKeptByColumn) {
  for (const char* sql : {"SELECT nothing FROM t", "SELECT sum(x) FROM (SELECT 9223372036854775807 AS x UNION ALL "
                                                   "SELECT 1)"}) {
    TDataSet kept;
    kept.SetConnectionName(connection);
    kept.SetKeepByColumn(true);
    kept.SetSQL(QLatin1String(sql));
    queried.SetSQL(QLatin1String(sql));
    QString keptMessage, queriedMessage;
    try {
      kept.Open();
    } catch (const EDatabaseError& e) {
      keptMessage = e.Message();
    }
    try {
      queried.Open();
    } catch (const EDatabaseError& e) {
      queriedMessage = e.Message();
    }
    EXPECT_EQ(keptMessage, queriedMessage) << sql;
    EXPECT_FALSE(keptMessage.isEmpty()) << sql;
    EXPECT_FALSE(kept.Active()) << sql;
  }
}

// The engine keeps no memory statistics (their lock cost a tenth of a large
// aggregation): the setting took effect before the engine's first use.
TEST_F(DataSetColumns, TheEngineCountsNoMemory) {
  EXPECT_EQ(queried.RecordCount(), static_cast<int>(rows.size()));
  EXPECT_EQ(sqlite3_memory_used(), 0);
}
