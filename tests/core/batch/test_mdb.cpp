// The Access reader on real .mdb files Debian ships (fetched by
// scripts/fetch-test-data.sh, not committed).
#include "TestSupport.h"
#include "core/batch/TBatchSource.h"
#include "core/batch/uMdbReader.h"
#include "core/data/TDataSet.h"
#include "core/data/uAccessConversion.h"

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace {

// Builds the path of a named sample under the directory given by ZELVAN_TEST_MDB. It does not
// check that the file exists; HaveSamples does that.
QString Sample(const char* name) {
  return QStringLiteral(ZELVAN_TEST_MDB "/") + QLatin1String(name);
}

// Both samples must be present, because the skipping tests read one or both of them. If either is
// missing, those tests are skipped rather than failed.
bool HaveSamples() {
  return QFile::exists(Sample("testodbc.mdb")) && QFile::exists(Sample("Monitor.mdb"));
}

} // namespace

// Reads one table from each sample and checks the column names and order, the values of the first
// row, and that numbers, dates and digit-only texts keep the forms the rest of the program relies
// on.
TEST(MdbReader, ReadsTheTablesOfRealAccessFiles) {
  if (!HaveSamples()) GTEST_SKIP() << "no sample .mdb files: run scripts/fetch-test-data.sh " ZELVAN_TEST_MDB;
  const TSourceTable people = ReadMdbTable(Sample("testodbc.mdb"), "FPdev");
  EXPECT_EQ(people.Columns, QStringList({"id", "UserName", "InstEmail"}));
  ASSERT_FALSE(people.Rows.empty());
  // The id is compared with QVariant(1.0), not QVariant(1), because the reader hands every number
  // over as a double.
  EXPECT_EQ(people.Rows[0][0], QVariant(1.0));
  EXPECT_EQ(people.Rows[0][1].toString(), "Michael Van Canneyt");

  const TSourceTable lines = ReadMdbTable(Sample("Monitor.mdb"), "Monitor_Authenticate");
  ASSERT_FALSE(lines.Rows.empty());
  // Finds cells by column name through indexOf, so these checks do not depend on where the reader
  // puts each column.
  const auto cell = [&](const char* column) { return lines.Rows[0][lines.Columns.indexOf(column)]; };
  // 33600 comes back as a double too, not as an integer.
  EXPECT_EQ(cell("LineSpeed"), QVariant(33600.0));
  EXPECT_EQ(cell("LastVisit").toString(), "2000-06-17 20:36:24"); // ISO, as julianday() reads it
  EXPECT_EQ(cell("LinePassword").toString(), "12345678");         // a text of digits stays a text
}

// Each case pairs a file with a fragment its error must contain. The two cut copies must name
// their own file, the plain text must be called no Access database, and the intact sample must
// report the missing table.
TEST(MdbReader, WrongAndDamagedFilesAreNamedNotCrashedOn) {
  if (!HaveSamples()) GTEST_SKIP() << "no sample .mdb files: run scripts/fetch-test-data.sh " ZELVAN_TEST_MDB;
  QTemporaryDir dir;
  QFile whole(Sample("Monitor.mdb"));
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  const QByteArray bytes = whole.readAll();
  // Writes the content to the temporary directory and returns the full path, so the case table
  // below can hold the file directly.
  const auto write = [&](const char* name, const QByteArray& content) {
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return f.fileName();
  };
  // A cut at a third of the file and a cut at 3000 bytes give two different truncations of the
  // same sample.
  const std::pair<QString, const char*> cases[] = {
      {write("cut.mdb", bytes.left(bytes.size() / 3)), "cut.mdb"},
      {write("head.mdb", bytes.left(3000)), "head.mdb"},
      {write("text.mdb", "this is no database"), "not an Access (.mdb) database"},
      {Sample("Monitor.mdb"), "no table FLOW_PESTICIDE_AI"},
  };
  // Every case must throw EZelvanError. Returning normally is recorded as a failure, and an
  // exception of any other type escapes to gtest, which also fails the test.
  for (const auto& [path, message] : cases) {
    try {
      ReadMdbTable(path, "FLOW_PESTICIDE_AI");
      ADD_FAILURE() << "no error for " << path;
    } catch (const EZelvanError& e) {
      EXPECT_TRUE(e.Message().contains(message)) << e.Message();
    }
  }
}

// Shows that a read which stops advancing ends with an error instead of hanging the test.
TEST(MdbReader, AReadingThatHangsIsGivenUp) {
  if (!HaveSamples()) GTEST_SKIP() << "no sample .mdb files: run scripts/fetch-test-data.sh " ZELVAN_TEST_MDB;
  // A damaged copy on which libmdb loops for ever (found by corrupting the
  // sample at random).
  QFile whole(Sample("Monitor.mdb"));
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  // The cut length and the seven position and value pairs below reproduce the looping copy
  // described above exactly. Other values may give a file that reads or fails in another way.
  QByteArray bytes = whole.readAll().left(109309);
  const std::pair<int, int> changes[] = {{28205, 29},  {36352, 129},  {38148, 96},  {73087, 202},
                                         {74907, 226}, {105565, 127}, {105807, 179}};
  for (const auto& [at, value] : changes)
    bytes[at] = static_cast<char>(value);
  QTemporaryDir dir;
  QFile damaged(dir.filePath("loops.mdb"));
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write(bytes);
  damaged.close();
  // SetMdbStallLimit changes state shared by every later read. A smaller limit makes the loop be
  // given up quickly, and the call after the try block puts back 20000 for the tests that follow.
  SetMdbStallLimit(1000);
  try {
    ReadMdbTable(damaged.fileName(), "Monitor_Authenticate");
    ADD_FAILURE() << "no error";
  } catch (const EZelvanError& e) {
    EXPECT_TRUE(e.Message().contains("stopped making progress")) << e.Message();
  }
  // This is reached whether or not the read threw an EZelvanError, so the limit is restored in
  // both cases.
  SetMdbStallLimit(20000);
}

// The known crashing byte must produce one clean error. Its neighbours must either read or fail
// with a message, and none of them may end the process.
TEST(MdbReader, ADamagedFileThatCrashesTheLibraryGivesAMessage) {
  if (!HaveSamples()) GTEST_SKIP() << "no sample .mdb files: run scripts/fetch-test-data.sh " ZELVAN_TEST_MDB;
  // One byte of the catalogue page changed makes libmdb crash (SIGSEGV) on
  // Monitor.mdb; more single-byte changes of that page around it must each
  // end as a table or a message, never take the program down.
  QFile whole(Sample("Monitor.mdb"));
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  const QByteArray bytes = whole.readAll();
  QTemporaryDir dir;
  // Copies the whole sample, changes one byte and names the file after the position and value, for
  // example flip-8247-189.mdb. Each message can then be checked to name the exact copy it came
  // from.
  const auto damaged = [&](int at, int value) {
    QByteArray copy = bytes;
    copy[at] = static_cast<char>(value);
    QFile f(dir.filePath(QStringLiteral("flip-%1-%2.mdb").arg(at).arg(value)));
    f.open(QIODevice::WriteOnly);
    f.write(copy);
    return f.fileName();
  };
  // The known case must fail. Its message must name the file and the damage, and it must stay on
  // one line.
  try {
    ReadMdbTable(damaged(8247, 189), "Monitor_Authenticate");
    ADD_FAILURE() << "no error";
  } catch (const EZelvanError& e) {
    EXPECT_TRUE(e.Message().contains("flip-8247-189.mdb")) << e.Message();
    EXPECT_TRUE(e.Message().contains("the Access file is damaged")) << e.Message();
    EXPECT_FALSE(e.Message().contains('\n')) << e.Message();
  }
  // Covers every third byte from 8192 through 8285, each set to 0, 189 and 255: 32 positions times
  // 3 values gives 96 copies. A read may succeed here; only a thrown message is checked, and it
  // must name its copy.
  for (int at = 8192; at < 8192 + 96; at += 3) {
    for (const int value : {0, 189, 255}) {
      try {
        ReadMdbTable(damaged(at, value), "Monitor_Authenticate");
      } catch (const EZelvanError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("flip-%1-%2.mdb").arg(at).arg(value))) << e.Message();
      }
    }
  }
}

// ReadMdbTables returns every user table of a file, each with one type per column, and the same
// rows a single-table read gives.
TEST(MdbReader, ReadsEveryUserTableWithItsTypes) {
  if (!HaveSamples()) GTEST_SKIP() << "no sample .mdb files: run scripts/fetch-test-data.sh " ZELVAN_TEST_MDB;
  const std::vector<TMdbTable> tables = ReadMdbTables(Sample("testodbc.mdb"));
  ASSERT_FALSE(tables.empty());
  for (const TMdbTable& t : tables) {
    // Tables whose names start with MSys must not be returned.
    EXPECT_FALSE(t.Name.startsWith("MSys")) << t.Name.toStdString();
    EXPECT_EQ(t.Types.size(), t.Data.Columns.size()) << t.Name.toStdString();
  }
  // FPdev is checked against ReadMdbTable, so reading all tables and reading one table must agree
  // on its row count.
  const auto people = std::find_if(tables.begin(), tables.end(), [](const TMdbTable& t) { return t.Name == "FPdev"; });
  ASSERT_NE(people, tables.end());
  EXPECT_EQ(people->Data.Rows.size(), ReadMdbTable(Sample("testodbc.mdb"), "FPdev").Rows.size());
}

// Opening Monitor.mdb as a Tavex source must report the missing table through the returned text
// and leave the batch query closed.
TEST(MdbReader, AnAccessFileWithoutApplicationsIsNoBatchSource) {
  if (!HaveSamples()) GTEST_SKIP() << "no sample .mdb files: run scripts/fetch-test-data.sh " ZELVAN_TEST_MDB;
  TRecordingDialogs dialogs;
  QTemporaryDir dir;
  const TReferenceCopies copies = CopyReferenceDatabases(dir);
  Tdm data;
  TManager manager(data);
  ASSERT_TRUE(manager.ConnectMainDatabase(copies.Main));
  ASSERT_TRUE(manager.ConnectAIDatabase(copies.AI));
  // OpenBatchSource reports failure in the text it returns; the spreadsheet tests treat an empty
  // text as success.
  const QString error = OpenBatchSource(data, manager, Sample("Monitor.mdb"), bkTavex);
  EXPECT_TRUE(error.contains("no table FLOW_PESTICIDE_AI")) << error;
  EXPECT_FALSE(data.aqryAPSbatch->Active());
}

namespace {

// The tables of a SQLite database as the Access reader would hand them over
// had the database been an Access file: each column's Jet type from its
// declared type (BIT Yes/No, SMALLINT Integer, INTEGER Long, REAL Double,
// others Text; the AUTOINCREMENT key an AutoNumber), numbers as doubles,
// Yes/No as 1/0 (as libmdb gives them), texts as texts. This stands in for
// an Access main database, which no program on Linux can write.
std::vector<TMdbTable> AsAccessTables(const QString& sqlite) {
  // Uses its own connection name, "as-access", so the default connection is left alone. The same
  // name is removed before returning, so the function can be called again.
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("as-access"));
  db.setDatabaseName(sqlite);
  std::vector<TMdbTable> tables;
  // If the database does not open, the result is an empty vector; the caller asserts that it is
  // not empty.
  if (!db.open()) return tables;
  for (const QString& name : db.tables()) {
    // Skips SQLite's internal tables, such as the sqlite_sequence table that AUTOINCREMENT
    // creates.
    if (name.startsWith(QLatin1String("sqlite_"))) continue;
    TMdbTable t;
    t.Name = name;
    QSqlQuery info(QStringLiteral("PRAGMA table_info(\"%1\")").arg(name), db);
    while (info.next()) {
      const QString declared = info.value(2).toString().toUpper();
      t.Data.Columns << info.value(1).toString();
      // A column is an AutoNumber only if it is the first primary-key column and is declared
      // INTEGER. For example, "id INTEGER PRIMARY KEY" gives true and "code TEXT PRIMARY KEY"
      // gives false.
      t.AutoNumbers << (info.value(5).toInt() == 1 && declared == QLatin1String("INTEGER"));
      // The declared type is upper-cased before it is compared, so "integer" matches. Any spelling
      // not listed here, such as INT, VARCHAR or an empty type, falls through to 0x0a and is read
      // as text below.
      t.Types << (declared == "BIT"        ? 0x01
                  : declared == "SMALLINT" ? 0x03
                  : declared == "INTEGER"  ? 0x04
                  : declared == "REAL"     ? 0x07
                                           : 0x0a);
    }
    // SELECT * returns the columns in the order table_info listed them, so the index c lines up
    // with Columns and Types.
    QSqlQuery rows(QStringLiteral("SELECT * FROM \"%1\"").arg(name), db);
    while (rows.next()) {
      QVariantList row;
      for (int c = 0; c < t.Data.Columns.size(); ++c) {
        const QVariant v = rows.value(c);
        // NULL stays a null QVariant whatever the type. Code 0x01 becomes 1.0 or 0.0 (a stored 5
        // gives 1.0), 0x0a becomes a string, and every other code becomes a double, so an INTEGER
        // 3 arrives as 3.0.
        if (v.isNull())
          row << QVariant();
        else if (t.Types[c] == 0x01)
          row << QVariant(v.toInt() != 0 ? 1.0 : 0.0);
        else if (t.Types[c] == 0x0a)
          row << QVariant(v.toString());
        else
          row << QVariant(v.toDouble());
      }
      t.Data.Rows.push_back(row);
    }
    tables.push_back(t);
  }
  // The order matters: close the database, release this handle, then remove the connection. Qt
  // warns that a connection is still in use if removeDatabase runs while a QSqlDatabase for it
  // still exists.
  db.close();
  db = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("as-access"));
  return tables;
}

// Reads the whole file into memory for the byte-for-byte comparisons below.
QByteArray Bytes(const QString& path) {
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

} // namespace

// Converts each sample to SQLite and compares every table, column name, row and value with what
// the Access reader reads. It also checks that the source is left untouched and that a second
// conversion onto the same target is refused.
TEST(AccessConversion, EveryTableRowAndValueOfRealAccessFilesArrives) {
  if (!HaveSamples()) GTEST_SKIP() << "no sample .mdb files: run scripts/fetch-test-data.sh " ZELVAN_TEST_MDB;
  QTemporaryDir dir;
  for (const char* sample : {"testodbc.mdb", "Monitor.mdb"}) {
    const QByteArray before = Bytes(Sample(sample));
    const QString to = dir.filePath(QString::fromLatin1(sample) + ".sqlite");
    ConvertAccessDatabase(Sample(sample), to);
    // The sample's bytes after conversion must equal those read before it.
    EXPECT_EQ(Bytes(Sample(sample)), before) << sample; // only read
    // No file named after the target with ".part" added may remain after a successful conversion.
    EXPECT_FALSE(QFile::exists(to + ".part"));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("converted"));
    db.setDatabaseName(to);
    ASSERT_TRUE(db.open());
    // Rows are matched by position, so the converted table must return its rows in the order the
    // reader gives them.
    for (const TMdbTable& t : ReadMdbTables(Sample(sample))) {
      QSqlQuery q(QStringLiteral("SELECT * FROM \"%1\"").arg(t.Name), db);
      ASSERT_TRUE(q.isActive()) << t.Name.toStdString();
      size_t row = 0;
      for (; q.next(); ++row) {
        // Asserting before indexing stops the table at its first extra converted row, rather than
        // reading past the expected rows.
        ASSERT_LT(row, t.Data.Rows.size());
        for (int c = 0; c < t.Data.Columns.size(); ++c) {
          EXPECT_EQ(q.record().fieldName(c), t.Data.Columns[c]);
          const QVariant want = t.Data.Rows[row][c], got = q.value(c);
          // Yes/No values are read as 1.0 or 0.0 but stored as -1 or 0, so a wanted 1.0 expects
          // -1. Doubles must match exactly, and everything else is compared as text.
          if (t.Types[c] == 0x01)
            EXPECT_EQ(got.toInt(), want.toDouble() != 0 ? -1 : 0) << t.Name.toStdString();
          else if (want.typeId() == QMetaType::Double)
            EXPECT_EQ(got.toDouble(), want.toDouble()) << t.Name.toStdString();
          else
            EXPECT_EQ(got.toString(), want.toString()) << t.Name.toStdString();
        }
      }
      // This catches a converted table with fewer rows than the reader found; extra rows are
      // caught inside the loop.
      EXPECT_EQ(row, t.Data.Rows.size()) << t.Name.toStdString();
    }
    // typeof shows the storage class: LineSpeed is stored as real, LinePassword as text despite
    // being all digits, ID as integer, and the Yes/No column Graph_Day as -1 or 0.
    if (QString(sample) == "Monitor.mdb") {
      QSqlQuery q(QStringLiteral("SELECT typeof(LineSpeed), LineSpeed, typeof(LinePassword), LastVisit, "
                                 "typeof(ID), Graph_Day FROM Monitor_Authenticate"),
                  db);
      ASSERT_TRUE(q.next());
      EXPECT_EQ(q.value(0).toString(), "real");
      EXPECT_EQ(q.value(1).toDouble(), 33600.0);
      EXPECT_EQ(q.value(2).toString(), "text");
      EXPECT_EQ(q.value(3).toString(), "2000-06-17 20:36:24");
      EXPECT_EQ(q.value(4).toString(), "integer");
      EXPECT_TRUE(q.value(5).toInt() == -1 || q.value(5).toInt() == 0);
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("converted"));
    // Converting over an existing file is refused and leaves it as it was.
    const QByteArray converted = Bytes(to);
    EXPECT_THROW(ConvertAccessDatabase(Sample(sample), to), EZelvanError);
    EXPECT_EQ(Bytes(to), converted);
  }
}

// A conversion that fails partway must leave neither the target nor its ".part" file behind.
TEST(AccessConversion, ADamagedAccessFileLeavesNoDatabase) {
  if (!HaveSamples()) GTEST_SKIP() << "no sample .mdb files: run scripts/fetch-test-data.sh " ZELVAN_TEST_MDB;
  QTemporaryDir dir;
  QByteArray bytes = Bytes(Sample("Monitor.mdb"));
  bytes[8247] = static_cast<char>(189); // libmdb crashes on this one
  QFile damaged(dir.filePath("damaged.mdb"));
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write(bytes);
  damaged.close();
  const QString to = dir.filePath("damaged.sqlite");
  try {
    ConvertAccessDatabase(damaged.fileName(), to);
    ADD_FAILURE() << "no error";
  } catch (const EZelvanError& e) {
    EXPECT_TRUE(e.Message().contains("damaged.mdb")) << e.Message();
    EXPECT_TRUE(e.Message().contains("the Access file is damaged")) << e.Message();
  }
  // Neither the target file nor the ".part" file may exist after the failure.
  EXPECT_FALSE(QFile::exists(to));
  EXPECT_FALSE(QFile::exists(to + ".part"));
}

// Needs no sample files. The reference main database is turned into Access-shaped tables, written
// back through WriteConvertedDatabase, then opened and checked the same way as any main database.
TEST(AccessConversion, AConvertedMainDatabaseOpensAndIsCheckedLikeAnyOther) {
  std::vector<TMdbTable> tables = AsAccessTables(ZELVAN_REFERENCE_DATABASES "/zelvan-main.sqlite");
  ASSERT_FALSE(tables.empty());
  QTemporaryDir dir;
  const QString whole = dir.filePath("main.sqlite");
  WriteConvertedDatabase(tables, "main.mdb", whole);
  {
    Tdm data;
    TManager manager(data);
    // Tdm and the manager are destroyed at the closing brace, before the next block opens the same
    // file on its own connection.
    EXPECT_TRUE(manager.ConnectMainDatabase(whole)) << manager.LastFailure.toStdString();
  }
  {
    // New rows are numbered as in the database the program makes itself.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("converted"));
    db.setDatabaseName(whole);
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    // An insert that gives only a name must still get an id and a readonly value of 0 from the
    // converted table.
    ASSERT_TRUE(q.exec("INSERT INTO application (name) VALUES ('new')"));
    ASSERT_TRUE(q.exec("SELECT id, readonly FROM application WHERE name = 'new'") && q.next());
    EXPECT_FALSE(q.value(0).isNull());
    EXPECT_EQ(q.value(1).toInt(), 0);
    // Every readonly value must be -1 or 0, the Yes/No form the conversion writes.
    ASSERT_TRUE(q.exec("SELECT count(*) FROM application WHERE readonly NOT IN (-1, 0)") && q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("converted"));
  }
  // A column missing in the Access file is refused as for any database.
  for (TMdbTable& t : tables) {
    if (t.Name != "application") continue;
    const int m = t.Data.Columns.indexOf("descr");
    ASSERT_GE(m, 0);
    t.Data.Columns.removeAt(m);
    t.Types.removeAt(m);
    t.AutoNumbers.removeAt(m);
    for (QVariantList& row : t.Data.Rows)
      row.removeAt(m);
  }
  const QString lacking = dir.filePath("lacking.sqlite");
  WriteConvertedDatabase(tables, "lacking.mdb", lacking);
  Tdm data;
  TManager manager(data);
  // Connecting must fail, and LastFailure must name both the table and the missing column.
  EXPECT_FALSE(manager.ConnectMainDatabase(lacking));
  EXPECT_TRUE(manager.LastFailure.contains("application") && manager.LastFailure.contains("descr"))
      << manager.LastFailure.toStdString();
}

TEST(AccessConversion, EveryValueIsWhatMdbExportPrints) {
  if (!HaveSamples()) GTEST_SKIP() << "no sample .mdb files: run scripts/fetch-test-data.sh " ZELVAN_TEST_MDB;
  // mdbtools' own command-line tools read the Access file, Python's sqlite3
  // the converted one: every table, column name, row and value must agree
  // (Yes/No 1 against -1, numbers as numbers, NULL against an empty field).
  const char* compare = R"(
import csv, io, sqlite3, subprocess, sys
mdb, db = sys.argv[1], sys.argv[2]
run = lambda *a: subprocess.run(a, capture_output=True, text=True, check=True).stdout
con = sqlite3.connect(db)
bad = []
tables = [t for t in run('mdb-tables', '-1', mdb).split('\n') if t]
if not tables: bad.append('no tables')
for t in tables:
    rows = list(csv.reader(io.StringIO(run('mdb-export', '-D', '%Y-%m-%d %H:%M:%S', '-T', '%Y-%m-%d %H:%M:%S', mdb, t))))
    cur = con.execute('SELECT * FROM "%s"' % t.replace('"', '""'))
    names, got = [d[0] for d in cur.description], cur.fetchall()
    if names != rows[0]: bad.append((t, names, rows[0]))
    if len(got) != len(rows) - 1: bad.append((t, len(got), len(rows) - 1))
    for g, e in zip(got, rows[1:]):
        for name, gv, ev in zip(names, g, e):
            if gv is None:
                ok = ev == ''
            elif isinstance(gv, (int, float)):
                try:
                    ok = abs(gv - float(ev)) <= 1e-9 * max(1, abs(gv)) or (gv == -1 and ev == '1')
                except ValueError:
                    ok = False
            else:
                ok = gv == ev
            if not ok: bad.append((t, name, gv, ev))
print(bad[:10])
sys.exit(1 if bad else 0)
)";
  // Launching mdb-export with no arguments only tests whether the program can be started; its exit
  // code is not looked at.
  QProcess probe;
  probe.start(QStringLiteral("mdb-export"), {});
  if (!probe.waitForStarted()) GTEST_SKIP() << "mdb-export (package mdbtools) missing";
  probe.waitForFinished();
  QTemporaryDir dir;
  for (const char* sample : {"testodbc.mdb", "Monitor.mdb"}) {
    const QString to = dir.filePath(QString::fromLatin1(sample) + ".sqlite");
    ConvertAccessDatabase(Sample(sample), to);
    QProcess p;
    // The script receives the Access path as argv[1] and the converted path as argv[2]. It exits
    // with 0 when nothing differs and prints up to ten differences, which are shown if the check
    // fails.
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QLatin1String(compare), Sample(sample), to});
    // Each sample gets 60 seconds; a script still running after that fails the assertion.
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << sample << ": " << p.readAllStandardOutput().toStdString()
                               << p.readAllStandardError().toStdString();
  }
}
