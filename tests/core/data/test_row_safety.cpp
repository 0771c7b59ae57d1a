/*
 * Tests that the application list (data.aqryAP) stays consistent when a write cannot go through: a
 * locked file, a row deleted underneath it, a protected row, and an item table missing a column it
 * needs. Each test connects through the fixture, positions the dataset with Locate, and then uses
 * TOtherProgram on the same file to set up the conflict before Post, Edit or Delete. Failures must
 * arrive as EDatabaseError, whose message is checked. The dataset's current row and record count,
 * or the file itself, are checked afterwards to show nothing was half-written.
 */
#include "TOtherProgram.h"
#include "TestSupport.h"
#include "core/data/TManager.h"
#include "core/data/TPRALoader.h"
#include "core/data/TTopicLoader.h"
#include "core/data/Tdm.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct RowSafety : TConnectedFixture {
  // The application list shows: Reference (protected), Alpha spray, Zeta spray.
  TDataSet& ap() { return *data.aqryAP; }
  // Reads the name of whichever row is current, so a test can tell where the cursor ended up after
  // a failure.
  QString Name() { return ap().AsString("name"); }
};

} // namespace

TEST_F(RowSafety, AFailedInsertReturnsToTheRowItStartedFrom) {
  Connect();
  // The lock is certain: waiting out SQLite's busy timeout shows nothing more.
  ASSERT_TRUE(QSqlQuery(QSqlDatabase::database(data.GetConnection(dkMain))).exec("PRAGMA busy_timeout = 50"));
  ap().Locate("name", "Alpha spray");
  TOtherProgram other(main.Path());
  // The exclusive transaction holds the lock until the ROLLBACK at the end, so the Post below has
  // to fail.
  ASSERT_TRUE(other.Run("BEGIN EXCLUSIVE"));
  ap().Append();
  ap().SetValue("name", "New one");
  try {
    ap().Post();
    FAIL() << "a locked database took the insert";
  } catch (const EDatabaseError& e) {
    // The user learns what failed and in which file.
    EXPECT_TRUE(e.Message().contains("locked")) << e.Message();
    EXPECT_TRUE(e.Message().contains(main.Path())) << e.Message();
  }
  // Cancel drops the unsaved appended row; the cursor must return to Alpha spray and the count
  // must stay at the three stored rows.
  ap().Cancel();
  EXPECT_EQ(Name(), "Alpha spray"); // not the last row of the list
  EXPECT_EQ(ap().RecordCount(), 3);
  ASSERT_TRUE(other.Run("ROLLBACK"));
}

TEST_F(RowSafety, AnEditOrDeleteOfARowAnotherProgramDeletedIsAFailure) {
  Connect();
  ap().Locate("name", "Zeta spray");
  TOtherProgram other(main.Path());
  // The dataset still lists Zeta spray, so Edit is accepted locally, but the update at Post
  // matches no row in the file.
  ASSERT_TRUE(other.Run("DELETE FROM application WHERE name = 'Zeta spray'"));
  ap().Edit();
  ap().SetValue("M", 600);
  try {
    ap().Post();
    FAIL() << "an update of no row passed as done";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), ItemGoneMessage);
  }
  ap().Cancel();
  // Delete of the vanished row fails the same way instead of passing silently.
  EXPECT_THROW(ap().Delete(), EDatabaseError);
}

TEST_F(RowSafety, ProtectedRowsRefuseEditAndDelete) {
  Connect();
  ASSERT_TRUE(ap().Locate("name", "Reference"));
  EXPECT_TRUE(ap().IsProtectedRow());
  // Each attempt runs in its own try block, so Edit and Delete must both throw the same message.
  for (const auto& attempt :
       {std::function<void()>([&] { ap().Edit(); }), std::function<void()>([&] { ap().Delete(); })}) {
    try {
      attempt();
      FAIL() << "a protected row was opened for writing";
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.Message(), "Cannot edit this item.");
    }
  }
  // The file still holds three rows, so neither attempt wrote anything.
  EXPECT_EQ(QueryFile(main.Path(), "SELECT count(*) FROM application").toInt(), 3);
  ap().Locate("name", "Alpha spray");
  EXPECT_FALSE(ap().IsProtectedRow());
}

TEST_F(RowSafety, LoadingByIdSeesEditsAndNewItems) {
  Connect();
  TPRALoader loader(data);
  const int alpha = loader.FindItem(ttApplication, "Alpha spray");
  ASSERT_NE(alpha, 0);
  ap().Locate("id", alpha);
  ap().Edit();
  ap().SetValue("M", 1234);
  ap().Post();
  ap().Append();
  ap().SetValue("name", "Brand new");
  ap().Post();

  // Selecting Alpha spray by id and loading must read the M posted through the dataset, not a
  // stale copy.
  TPRA& p = pra();
  p.SetTopicId(ttApplication, alpha);
  loader.LoadItems(p);
  EXPECT_EQ(p.ApplicationTopic.FindValue("M")->Value, 1234);
  EXPECT_NE(loader.FindItem(ttApplication, "Brand new"), 0);
  ASSERT_TRUE(TTopicLoader(data).LoadById(p.ApplicationTopic, alpha));
  EXPECT_EQ(p.ApplicationTopic.FindValue("M")->Value, 1234);
}

TEST_F(RowSafety, AnItemTableWithoutItsColumnsRefusesTheDatabase) {
  const struct {
    const char* Sql;
    bool Main;
    const char* Reason;
  } cases[] = {
      {"ALTER TABLE sc_nta RENAME COLUMN id TO key", true, "table sc_nta has no column id"},
      {"ALTER TABLE application DROP COLUMN descr", true, "table application has no column descr"},
      {"ALTER TABLE EXPORT_0 RENAME COLUMN ID TO NR", false, "table EXPORT_0 has no column ID"},
  };
  for (const auto& c : cases) {
    // A fresh fixture file for every case, so each alteration is checked on its own.
    TFixtureFile file(c.Main ? MainFixtureSql : PesticideFixtureSql);
    ASSERT_TRUE(TOtherProgram(file.Path()).Run(QLatin1String(c.Sql)));
    // Main picks both the fixture and the connect call; LastFailure must name the table and column
    // the alteration removed.
    const bool opened = c.Main ? manager.ConnectMainDatabase(file.Path()) : manager.ConnectAIDatabase(file.Path());
    EXPECT_FALSE(opened) << c.Sql;
    EXPECT_EQ(manager.LastFailure, QLatin1String(c.Reason));
  }
}
