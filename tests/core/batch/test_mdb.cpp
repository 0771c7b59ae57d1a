// The Access reader on real .mdb files Debian ships (fetched by
// scripts/fetch-test-data.sh, not committed).
#include "TestSupport.h"
#include "core/batch/TBatchSource.h"
#include "core/batch/uMdbReader.h"
#include "core/data/TDataSet.h"

#include <QFile>
#include <algorithm>

namespace {

QString Sample(const char* name) {
  return QStringLiteral(ZELVAN_TEST_MDB "/") + QLatin1String(name);
}

bool HaveSamples() {
  return QFile::exists(Sample("testodbc.mdb")) && QFile::exists(Sample("Monitor.mdb"));
}

} // namespace

TEST(MdbReader, ReadsTheTablesOfRealAccessFiles) {
  if (!HaveSamples()) GTEST_SKIP() << "no sample .mdb files: run scripts/fetch-test-data.sh " ZELVAN_TEST_MDB;
  const TSourceTable people = ReadMdbTable(Sample("testodbc.mdb"), "FPdev");
  EXPECT_EQ(people.Columns, QStringList({"id", "UserName", "InstEmail"}));
  ASSERT_FALSE(people.Rows.empty());
  EXPECT_EQ(people.Rows[0][0], QVariant(1.0));
  EXPECT_EQ(people.Rows[0][1].toString(), "Michael Van Canneyt");

  const TSourceTable lines = ReadMdbTable(Sample("Monitor.mdb"), "Monitor_Authenticate");
  ASSERT_FALSE(lines.Rows.empty());
  const auto cell = [&](const char* column) { return lines.Rows[0][lines.Columns.indexOf(column)]; };
  EXPECT_EQ(cell("LineSpeed"), QVariant(33600.0));
  EXPECT_EQ(cell("LastVisit").toString(), "2000-06-17 20:36:24"); // ISO, as julianday() reads it
  EXPECT_EQ(cell("LinePassword").toString(), "12345678");         // a text of digits stays a text
}

TEST(MdbReader, WrongAndDamagedFilesAreNamedNotCrashedOn) {
  if (!HaveSamples()) GTEST_SKIP() << "no sample .mdb files: run scripts/fetch-test-data.sh " ZELVAN_TEST_MDB;
  QTemporaryDir dir;
  QFile whole(Sample("Monitor.mdb"));
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  const QByteArray bytes = whole.readAll();
  const auto write = [&](const char* name, const QByteArray& content) {
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return f.fileName();
  };
  const std::pair<QString, const char*> cases[] = {
      {write("cut.mdb", bytes.left(bytes.size() / 3)), "cut.mdb"},
      {write("head.mdb", bytes.left(3000)), "head.mdb"},
      {write("text.mdb", "this is no database"), "not an Access (.mdb) database"},
      {Sample("Monitor.mdb"), "no table FLOW_PESTICIDE_AI"},
  };
  for (const auto& [path, message] : cases) {
    try {
      ReadMdbTable(path, "FLOW_PESTICIDE_AI");
      ADD_FAILURE() << "no error for " << path;
    } catch (const EZelvanError& e) {
      EXPECT_TRUE(e.Message().contains(message)) << e.Message();
    }
  }
}

TEST(MdbReader, AReadingThatHangsIsGivenUp) {
  if (!HaveSamples()) GTEST_SKIP() << "no sample .mdb files: run scripts/fetch-test-data.sh " ZELVAN_TEST_MDB;
  // A damaged copy on which libmdb loops for ever (found by corrupting the
  // sample at random).
  QFile whole(Sample("Monitor.mdb"));
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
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
  SetMdbStallLimit(1000);
  try {
    ReadMdbTable(damaged.fileName(), "Monitor_Authenticate");
    ADD_FAILURE() << "no error";
  } catch (const EZelvanError& e) {
    EXPECT_TRUE(e.Message().contains("stopped making progress")) << e.Message();
  }
  SetMdbStallLimit(20000);
}

TEST(MdbReader, ADamagedFileThatCrashesTheLibraryGivesAMessage) {
  if (!HaveSamples()) GTEST_SKIP() << "no sample .mdb files: run scripts/fetch-test-data.sh " ZELVAN_TEST_MDB;
  // One byte of the catalogue page changed makes libmdb crash (SIGSEGV) on
  // Monitor.mdb; more single-byte changes of that page around it must each
  // end as a table or a message, never take the program down.
  QFile whole(Sample("Monitor.mdb"));
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  const QByteArray bytes = whole.readAll();
  QTemporaryDir dir;
  const auto damaged = [&](int at, int value) {
    QByteArray copy = bytes;
    copy[at] = static_cast<char>(value);
    QFile f(dir.filePath(QStringLiteral("flip-%1-%2.mdb").arg(at).arg(value)));
    f.open(QIODevice::WriteOnly);
    f.write(copy);
    return f.fileName();
  };
  try {
    ReadMdbTable(damaged(8247, 189), "Monitor_Authenticate");
    ADD_FAILURE() << "no error";
  } catch (const EZelvanError& e) {
    EXPECT_TRUE(e.Message().contains("flip-8247-189.mdb")) << e.Message();
    EXPECT_TRUE(e.Message().contains("the Access file is damaged")) << e.Message();
    EXPECT_FALSE(e.Message().contains('\n')) << e.Message();
  }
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

TEST(MdbReader, ReadsEveryUserTableWithItsTypes) {
  if (!HaveSamples()) GTEST_SKIP() << "no sample .mdb files: run scripts/fetch-test-data.sh " ZELVAN_TEST_MDB;
  const std::vector<TMdbTable> tables = ReadMdbTables(Sample("testodbc.mdb"));
  ASSERT_FALSE(tables.empty());
  for (const TMdbTable& t : tables) {
    EXPECT_FALSE(t.Name.startsWith("MSys")) << t.Name.toStdString();
    EXPECT_EQ(t.Types.size(), t.Data.Columns.size()) << t.Name.toStdString();
  }
  const auto people = std::find_if(tables.begin(), tables.end(), [](const TMdbTable& t) { return t.Name == "FPdev"; });
  ASSERT_NE(people, tables.end());
  EXPECT_EQ(people->Data.Rows.size(), ReadMdbTable(Sample("testodbc.mdb"), "FPdev").Rows.size());
}

TEST(MdbReader, AnAccessFileWithoutApplicationsIsNoBatchSource) {
  if (!HaveSamples()) GTEST_SKIP() << "no sample .mdb files: run scripts/fetch-test-data.sh " ZELVAN_TEST_MDB;
  TRecordingDialogs dialogs;
  QTemporaryDir dir;
  const QString main = dir.filePath("main.sqlite"), ai = dir.filePath("ai.sqlite");
  ASSERT_TRUE(QFile::copy(ZELVAN_REFERENCE_DATABASES "/zelvan-main.sqlite", main));
  ASSERT_TRUE(QFile::copy(ZELVAN_REFERENCE_DATABASES "/zelvan-ai.sqlite", ai));
  for (const QString& f : {main, ai})
    QFile::setPermissions(f, QFile::ReadOwner | QFile::WriteOwner);
  Tdm data;
  TManager manager(data);
  ASSERT_TRUE(manager.ConnectMainDatabase(main));
  ASSERT_TRUE(manager.ConnectAIDatabase(ai));
  const QString error = OpenBatchSource(data, manager, Sample("Monitor.mdb"), bkTavex);
  EXPECT_TRUE(error.contains("no table FLOW_PESTICIDE_AI")) << error;
  EXPECT_FALSE(data.aqryAPSbatch->Active());
}
