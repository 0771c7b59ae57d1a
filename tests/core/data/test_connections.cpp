/*
 * Tests how TManager and Tdm open, refuse and explain database files: main, AI and Tavex
 * databases; files that are missing, not databases, lacking their tables, write-protected or
 * locked by another connection. Each fixture test records every dialog through TRecordingDialogs,
 * so a test can check that a refusal is silent or shows exactly one warning. A main connection
 * alone leaves the manager not ready, and connecting the AI database afterwards makes it ready.
 * The file also checks that a failing SQL statement is reported and rolled back, how the Tavex
 * query groups records into cases, and how each topic type maps to its two datasets.
 */
#include "TOtherProgram.h"
#include "TestSupport.h"
#include "core/data/SqlTexts.h"
#include "core/data/TManager.h"
#include "core/data/Tdm.h"
#include "core/report/uSafeWrite.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <gtest/gtest.h>

namespace {

// Members are built in declaration order, so data exists before manager is constructed on it; each
// test gets a fresh recorder, data module and manager.
struct Connections : ::testing::Test {
  TRecordingDialogs dialogs;
  Tdm data;
  TManager manager{data};
};

} // namespace

TEST_F(Connections, AFileThatIsNotADatabaseIsRefusedWithTheOpenWarning) {
  // Only the fixture's folder is used here; the non-database file is written beside it.
  TFixtureFile dir("", "unused.sqlite");
  const QString path = dir.Folder() + "/notes.sqlite";
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // 4096 bytes of 'x' make a file that no opener accepts; the size is checked again at the end to
  // show that every open attempt left it unchanged.
  f.write(QByteArray(4096, 'x'));
  f.close();
  // Each of the three openers is called through a member-function pointer, and each must refuse
  // the file with exactly one warning.
  for (bool (TManager::*open)(const QString&) :
       {&TManager::OpenZelvanDatabase, &TManager::OpenAIDatabase, &TManager::OpenTavexDatabase}) {
    // The recorder is cleared so that only this opener's warnings are counted.
    dialogs.Shown.clear();
    EXPECT_FALSE((manager.*open)(path));
    const QStringList warnings = dialogs.Texts(TDialogKind::Warning);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith("Error db1: Cannot open Database notes.sqlite\n\rWindows system message: "))
        << warnings[0].toStdString();
  }
  EXPECT_FALSE(data.IsConnected(dkMain));
  EXPECT_TRUE(manager.ZelvanDatabaseName.isEmpty());
  EXPECT_EQ(QFile(path).size(), 4096); // the file is left as it was
}

TEST_F(Connections, AMissingFileOrOneWithoutItsTableFailsSilently) {
  TFixtureFile other("CREATE TABLE something (x INTEGER);\n");
  EXPECT_FALSE(manager.OpenZelvanDatabase(other.Folder() + "/missing.sqlite"));
  EXPECT_FALSE(QFile::exists(other.Folder() + "/missing.sqlite")); // nothing is created
  EXPECT_FALSE(manager.OpenZelvanDatabase(other.Path()));
  // The file opens as a database and stays connected even though it lacks the expected table; the
  // manager still records no name and is not ready.
  EXPECT_TRUE(data.IsConnected(dkMain)); // the connection stays on the file
  EXPECT_FALSE(manager.OpenAIDatabase(other.Path()));
  EXPECT_FALSE(manager.OpenTavexDatabase(other.Path()));
  EXPECT_TRUE(dialogs.Shown.isEmpty());
  EXPECT_TRUE(manager.ZelvanDatabaseName.isEmpty());
  EXPECT_FALSE(manager.IsReady());

  // An AI database chosen as the main database is just as wrong.
  TFixtureFile ai(PesticideFixtureSql);
  // The pesticide fixture lacks the main database's tables, so it is refused the same silent way.
  EXPECT_FALSE(manager.OpenZelvanDatabase(ai.Path()));
  EXPECT_TRUE(dialogs.Shown.isEmpty());
}

TEST_F(Connections, AWriteProtectedFileIsMadeWritableFirst) {
  TFixtureFile main(MainFixtureSql);
  // With every write bit removed, opening must show the information text below and then give the
  // owner write permission again.
  QFile::setPermissions(main.Path(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
  ASSERT_TRUE(manager.OpenZelvanDatabase(main.Path()));
  EXPECT_EQ(dialogs.Texts(TDialogKind::Information),
            QStringList({QStringLiteral("Database (%1) is write-protected. The read-only attribute will be removed."
                                        "\n\rIf this fails, copy the file to writeable media (hard disk) and set to "
                                        "readable.")
                             .arg(main.Path())}));
  EXPECT_TRUE(QFile::permissions(main.Path()) & QFile::WriteOwner);
}

TEST_F(Connections, TheMainDatabaseAloneMakesNoPRAsUntilTheAIDatabaseComes) {
  TFixtureFile main(MainFixtureSql, "main.sqlite");
  TFixtureFile ai(PesticideFixtureSql, "ai.sqlite");
  ASSERT_TRUE(manager.ConnectMainDatabase(main.Path()));
  EXPECT_TRUE(manager.Service);
  EXPECT_FALSE(manager.IsReady());
  EXPECT_EQ(manager.ZelvanDatabaseName, main.Path());
  // The raw pointer is kept only so it can be compared after the AI connection; it is never
  // dereferenced.
  const TService* first = manager.Service.get();
  ASSERT_TRUE(manager.ConnectAIDatabase(ai.Path()));
  EXPECT_TRUE(manager.IsReady());
  EXPECT_NE(manager.Service.get(), first); // the catalogue was loaded again
  EXPECT_TRUE(manager.EditPRA);
  EXPECT_EQ(manager.AIDatabaseName, ai.Path());
  EXPECT_TRUE(data.aqryPRA->Active() && data.aqryDI2->Active() && data.aqrySOREL_meta->Active());
  EXPECT_TRUE(dialogs.Shown.isEmpty());
}

TEST_F(Connections, UnknownKindsRaiseTheirMessage) {
  try {
    // 3 is passed as a kind that GetConnection has no case for, so it throws with the fixed
    // message checked below.
    data.GetConnection(3);
    FAIL() << "no exception";
  } catch (const EZelvanError& e) {
    EXPECT_EQ(e.Message(), "ZELVAN: Unknown Database Type.");
  }
}

TEST_F(Connections, AFailingStatementIsReportedAndRolledBack) {
  TFixtureFile main(MainFixtureSql);
  ASSERT_TRUE(data.OpenDatabase(dkMain, main.Path()));
  // The table does not exist, so one Error dialog is expected, and its text includes the engine's
  // message naming the table.
  data.ExecuteSQL(data.GetConnection(dkMain), "INSERT INTO nowhere VALUES (1)");
  const QStringList errors = dialogs.Texts(TDialogKind::Error);
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].startsWith("Error updating database due to:\r\n"));
  EXPECT_TRUE(errors[0].contains("nowhere"));
  // The connection is usable afterwards: no transaction was left open.
  data.ExecuteSQL(data.GetConnection(dkMain), "UPDATE application SET M = 1 WHERE name = 'Zeta spray'");
  // The dialog count is still 1, so the second statement raised no error and its write reached the
  // file.
  EXPECT_EQ(dialogs.Shown.size(), 1);
  EXPECT_EQ(QueryFile(main.Path(), "SELECT M FROM application WHERE name = 'Zeta spray'").toInt(), 1);
}

// The three North records share location, farm, plot, crop and AI, so they form one case; the
// South record forms a second case.
TEST_F(Connections, TheTavexQueryTurnsRecordsIntoApplicationCases) {
  TFixtureFile tavex(R"SQL(
CREATE TABLE FLOW_PESTICIDE_AI (LOC3NAME TEXT, AEID INTEGER, AECODE TEXT, LA TEXT, CROP1 TEXT, AIID INTEGER,
  AINAME TEXT, AREAM2 INTEGER, AIQUANT REAL, "DATE" TEXT);
INSERT INTO FLOW_PESTICIDE_AI VALUES ('North', 1, 'F1', 'P1', 'Maize', 3, 'Atrazine', 20000, 1000, '2024-05-01'),
  ('North', 2, 'F1', 'P1', 'Maize', 3, 'Atrazine', 20000, 600, '2024-05-11'),
  ('North', 3, 'F1', 'P1', 'Maize', 3, 'Atrazine', 20000, 400, '2024-05-31'),
  ('South', 4, 'F2', 'P9', 'Wheat', 5, 'MCPA', 5000, 250, '2024-04-02');
)SQL");
  ASSERT_TRUE(manager.ConnectTavexDatabase(tavex.Path()));
  data.OpenQueryInto(dkTavex, QLatin1String(Sql::TavexCases), *data.aqryAPSbatch);
  TDataSet& cases = *data.aqryAPSbatch;
  ASSERT_EQ(cases.RecordCount(), 2);
  ASSERT_TRUE(cases.Locate("location", "North"));
  // North: 1000 + 600 + 400 = 2000 g over 20000 m², which is 2 ha, gives 1000 g/ha stacked, and M
  // is that divided by N = 3.
  EXPECT_EQ(cases.AsFloat("MSTACKED"), 1000); // 2000 g on 2 ha
  EXPECT_NEAR(cases.AsFloat("M"), 1000.0 / 3, 1e-9);
  EXPECT_EQ(cases.AsInteger("N"), 3);
  // The first and last North records are 30 days apart, with N − 1 = 2 intervals, which gives 15.
  EXPECT_EQ(cases.AsFloat("DT"), 15); // 30 days over 2 intervals
  ASSERT_TRUE(cases.Locate("location", "South"));
  EXPECT_EQ(cases.AsFloat("MSTACKED"), 500);
  // A single application has no interval, so DT is null.
  EXPECT_TRUE(cases.IsNull("DT"));
  EXPECT_EQ(cases.AsString("farm"), "F2");
}

// A refused file never costs the working database: it stays open, its
// datasets on the rows they were on, and no export may replace it.
TEST_F(Connections, ARefusedDatabaseLeavesTheWorkingOneOpen) {
  TFixtureFile main(MainFixtureSql, "main.sqlite");
  TFixtureFile ai(PesticideFixtureSql, "ai.sqlite");
  ASSERT_TRUE(manager.ConnectMainDatabase(main.Path()));
  ASSERT_TRUE(manager.ConnectAIDatabase(ai.Path()));
  ASSERT_GT(data.aqryAP->RecordCount(), 1);
  // The cursor is moved off row 0 so the loop can show that a refused connection does not
  // reposition it.
  data.aqryAP->MoveTo(1);
  const TService* service = manager.Service.get();
  TFixtureFile other("CREATE TABLE something (x INTEGER);\n", "other.sqlite");
  const QString missing = other.Folder() + "/missing.sqlite";
  const QString text = other.Folder() + "/notes.sqlite";
  QFile f(text);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray(4096, 'x'));
  f.close();
  // Four refusals in turn: a database without the main tables, the AI database, a missing path and
  // a non-database file.
  for (const QString& refused : {other.Path(), ai.Path(), missing, text}) {
    EXPECT_FALSE(manager.ConnectMainDatabase(refused)) << refused.toStdString();
    EXPECT_TRUE(manager.IsOpen(dkMain)) << refused.toStdString();
    EXPECT_EQ(data.DatabaseFile(dkMain), main.Path());
    EXPECT_EQ(manager.Service.get(), service);
    EXPECT_TRUE(data.aqryPRA->Active() && data.aqryDI2->Active());
    EXPECT_EQ(data.aqryAP->RecNo(), 1);
    EXPECT_FALSE(WriteRefusal(main.Path()).isEmpty());
  }
  // Neither a table-less file nor the main database is accepted as the AI database, and the open
  // AI dataset stays active through both refusals.
  for (const QString& refused : {other.Path(), main.Path()}) {
    EXPECT_FALSE(manager.ConnectAIDatabase(refused)) << refused.toStdString();
    EXPECT_TRUE(manager.IsOpen(dkAI));
    EXPECT_TRUE(data.aqryAI->Active());
  }
  EXPECT_TRUE(manager.IsReady());
}

// Why a file cannot be opened is said in the user's words, after the
// engine's text: a lock, a folder and a text file are told apart.
TEST_F(Connections, AFileThatCannotBeOpenedIsToldByItsCause) {
  TFixtureFile main(MainFixtureSql, "main.sqlite");
  const QString text = main.Folder() + "/notes.sqlite";
  QFile f(text);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray(4096, 'x'));
  f.close();
  // A second connection takes an exclusive lock on the main file, so the first case below cannot
  // open it.
  TOtherProgram other(main.Path());
  ASSERT_TRUE(other.Run("BEGIN EXCLUSIVE"));
  const std::pair<QString, const char*> cases[] = {
      {main.Path(), "Another program holds"},
      {main.Folder(), "is a folder"},
      {text, "is not a database of this program"},
  };
  // For each case the cause must appear both in the shown warning and in what OpenFailureCause
  // gives from the path and the engine's last error.
  for (const auto& [path, cause] : cases) {
    dialogs.Shown.clear();
    EXPECT_FALSE(data.OpenDatabase(dkMain, path));
    const QStringList warnings = dialogs.Texts(TDialogKind::Warning);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(cause)) << warnings[0].toStdString();
    EXPECT_TRUE(OpenFailureCause(path, data.LastOpenError()).contains(cause));
  }
  ASSERT_TRUE(other.Run("ROLLBACK"));
  // A missing path is told as not existing even when the engine text is empty.
  EXPECT_TRUE(OpenFailureCause(main.Folder() + "/none.sqlite", "").contains("does not exist"));
}

TEST(DataModule, TheDatasetsOfEachTopicTypeAreTheTablesAndTheNamedOnes) {
  Tdm data;
  // Each row is indexed by topic type: column 0 is the browse dataset and column 1 is the load
  // dataset, and the rows follow the topic type order.
  TDataSet* const named[][2] = {{data.aqryAQ, data.aqryAQ2}, {data.aqryTE, data.aqryTE2}, {data.aqryGW, data.aqryGW2},
                                {data.aqryDI, data.aqryDI2}, {data.aqryBE, data.aqryBE2}, {data.aqryNT, data.aqryNT2},
                                {data.aqryAI, data.aqryAI2}, {data.aqryAP, data.aqryAP2}};
  for (int t = 0; t < TOPIC_TYPE_COUNT; ++t) {
    const TTopicTypeInfo& info = *TopicTypeInfoOf(t);
    ASSERT_NE(data.GetDataSource(t), nullptr);
    EXPECT_EQ(data.GetDataSource(t), named[t][0]) << t;
    EXPECT_EQ(data.GetLoadDataSet(t), named[t][1]) << t;
    EXPECT_EQ(data.GetDataSource(t)->objectName(), QLatin1String(info.BrowseDataSet));
    EXPECT_EQ(data.GetLoadDataSet(t)->objectName(), QLatin1String(info.LoadDataSet));
    EXPECT_NE(data.GetDataSource(t), data.GetLoadDataSet(t));
  }
  // Topic types just past the end and below zero give null rather than a dataset.
  EXPECT_EQ(data.GetDataSource(TOPIC_TYPE_COUNT), nullptr);
  EXPECT_EQ(data.GetLoadDataSet(-1), nullptr);
}

// A pesticide database another program is writing to (it holds the write
// lock) opens for reading, but its first connection must add a column: the
// refusal says that another program holds the file and what to do, never
// that the file is no database; once the lock is gone it connects.
TEST_F(Connections, AFileAnotherProgramIsWritingIsToldSoWhenItCannotBeChanged) {
  TFixtureFile main(MainFixtureSql, "main.sqlite");
  TFixtureFile ai(PesticideFixtureSql, "ai.sqlite");
  ASSERT_TRUE(manager.ConnectMainDatabase(main.Path()));
  {
    TOtherProgram other(ai.Path());
    // BEGIN IMMEDIATE takes the write lock, and the CREATE TABLE leaves a pending write on the AI
    // file while the other connection stays open.
    ASSERT_TRUE(other.Run("BEGIN IMMEDIATE"));
    ASSERT_TRUE(other.Run("CREATE TABLE pending (x INTEGER)"));
    dialogs.Shown.clear();
    EXPECT_FALSE(manager.ConnectAIDatabase(ai.Path()));
    const QString& why = manager.LastFailure;
    // The expected text names the file with native separators, as QDir::toNativeSeparators gives
    // it on the running platform.
    EXPECT_TRUE(why.contains(QStringLiteral("Another program holds \"%1\" locked: close that program (or wait until "
                                            "it is done), then try again.")
                                 .arg(QDir::toNativeSeparators(ai.Path()))))
        << why.toStdString();
    EXPECT_FALSE(why.contains("not a database")) << why.toStdString();
    for (const QString& shown : dialogs.Texts(TDialogKind::Warning))
      EXPECT_FALSE(shown.contains("not a database")) << shown.toStdString();
    // The rollback runs before the other connection is destroyed at the closing brace, which
    // releases the lock so the retry below can connect.
    ASSERT_TRUE(other.Run("ROLLBACK"));
  }
  EXPECT_TRUE(manager.ConnectAIDatabase(ai.Path())) << manager.LastFailure.toStdString();
  EXPECT_TRUE(manager.IsReady());
}
