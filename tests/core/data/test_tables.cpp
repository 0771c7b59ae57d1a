/*
 * Tests what connecting does to the database files and how the data module writes to them.
 * Connecting adds one column per input variable to each item table, appends a readonly column to
 * the pesticide table, and takes a backup of that table that RestorePesticide later copies rows
 * back from. The assertions read the files directly through ColumnsOf and QueryFile, so they see
 * what was stored rather than what a dataset shows. The recorded dialogs show which failures were
 * reported. The last test covers TMessageBatch, which gathers every message raised while it lives
 * into one dialog.
 */
#include "TestSupport.h"
#include "core/data/TManager.h"
#include "core/data/Tdm.h"

#include <gtest/gtest.h>

namespace {

struct Tables : TConnectedFixture {};

} // namespace

TEST_F(Tables, CheckTableAddsEachMissingInputColumnOnceAndNeverExtendsBeesOrNTA) {
  Connect();
  // Four fixed columns come first, then one column for each input variable of the application
  // topic.
  EXPECT_EQ(ColumnsOf(main.Path(), "application"), QStringList({"id", "name", "descr", "readonly", "M", "N", "APOPT"}));
  // Inputs only: TMPX (INTER) and PECSW (OUTPUT) get no column.
  EXPECT_EQ(ColumnsOf(main.Path(), "sc_aquatic"), QStringList({"id", "name", "descr", "readonly", "V", "FOC", "CONV"}));
  EXPECT_EQ(ColumnsOf(main.Path(), "sc_terrestrial"), QStringList({"id", "name", "descr", "readonly", "FOC"}));
  EXPECT_EQ(ColumnsOf(main.Path(), "sc_groundwater"), QStringList({"id", "name", "descr", "readonly", "GWDEPTH"}));
  EXPECT_EQ(ColumnsOf(main.Path(), "sc_dietary"), QStringList({"id", "name", "descr", "readonly", "DIETX"}));
  EXPECT_EQ(ColumnsOf(main.Path(), "sc_bees"), QStringList({"id", "name", "descr", "readonly"}));
  EXPECT_EQ(ColumnsOf(main.Path(), "sc_nta"), QStringList({"id", "name", "descr", "readonly"}));
  // On the pesticide table the readonly column is added after the catalogue's columns rather than
  // before them.
  EXPECT_EQ(ColumnsOf(ai.Path(), "EXPORT_0"),
            QStringList({"ID", "AI_NAME", "CASNR", "KOC", "DT50S", "KOM", "MMOL", "UNUSED", "readonly"}));

  // A second run finds every column and adds nothing.
  manager.CreatePRAs();
  // Running the check again must find every column present and leave the table at seven columns,
  // with no dialog.
  manager.CreatePRAs();
  EXPECT_EQ(ColumnsOf(main.Path(), "application").size(), 7);
  EXPECT_TRUE(dialogs.Shown.isEmpty());
  // The datasets opened before the columns were added show them.
  EXPECT_TRUE(data.aqryAP->HasField("APOPT"));
  EXPECT_TRUE(data.aqryAI->HasField("KOM"));
}

TEST_F(Tables, CheckTableOnAMissingTableReportsAndGoesOn) {
  Connect();
  // Two errors are expected: the specific one for the missing table, then the general update error
  // that wraps it.
  data.CheckTable(dkMain, "sc_nowhere", manager.Service->VariableList, vtInput, ttGroundwater);
  const QStringList errors = dialogs.Texts(TDialogKind::Error);
  ASSERT_EQ(errors.size(), 2);
  EXPECT_EQ(errors[0], "Error: Adding fields to table\r\nCannot open table sc_nowhere or table does not exist.");
  EXPECT_TRUE(errors[1].startsWith("Error updating database due to:\r\n"));
}

TEST_F(Tables, ThePesticideBackupIsTakenBeforeTheReadonlyColumnAndPlaceholder) {
  Connect();
  // The backup follows the catalogue's columns but has no readonly column.
  EXPECT_EQ(ColumnsOf(ai.Path(), "EXPORT_0_ORG"),
            QStringList({"ID", "AI_NAME", "CASNR", "KOC", "DT50S", "KOM", "MMOL", "UNUSED"}));
  // The backup keeps the two original rows, while EXPORT_0 has a third row, the placeholder, added
  // after the backup was taken.
  EXPECT_EQ(QueryFile(ai.Path(), "SELECT count(*) FROM EXPORT_0_ORG").toInt(), 2);
  // The placeholder is marked with readonly -1; its CASNR carries the warning text checked next.
  EXPECT_EQ(QueryFile(ai.Path(), "SELECT readonly FROM EXPORT_0 WHERE AI_NAME = '<select pesticide>'").toInt(), -1);
  EXPECT_EQ(QueryFile(ai.Path(), "SELECT CASNR FROM EXPORT_0 WHERE readonly <> 0").toString(),
            "Default empty item. Do not remove.");
  // Protected rows come first in the browse list, which renames its columns.
  data.aqryAI->First();
  EXPECT_EQ(data.aqryAI->AsString("name"), "<select pesticide>");
  EXPECT_EQ(data.aqryAI->FieldNames().mid(0, 3), QStringList({"name", "descr", "ID"}));

  // Connecting again adds neither a second placeholder nor a new backup.
  ASSERT_TRUE(manager.ConnectAIDatabase(ai.Path()));
  // Counts of 3 and 2 are unchanged after a second connection.
  EXPECT_EQ(QueryFile(ai.Path(), "SELECT count(*) FROM EXPORT_0").toInt(), 3);
  EXPECT_EQ(QueryFile(ai.Path(), "SELECT count(*) FROM EXPORT_0_ORG").toInt(), 2);
}

TEST_F(Tables, RestoringAPesticideCopiesTheFirstConnectionValuesBack) {
  Connect();
  TDataSet& ai0 = *data.aqryAI;
  ASSERT_TRUE(ai0.Locate("name", "Adsorbin"));
  ai0.Edit();
  ai0.SetValue("KOC", 1);
  ai0.SetValue("DT50S", 2);
  ai0.SetValue("name", "Renamed");
  ai0.Post();
  const int id = ai0.AsInteger("ID");

  // The edit really reached the file before the restore.
  EXPECT_EQ(QueryFile(ai.Path(), "SELECT KOC FROM EXPORT_0 WHERE ID = 2").toInt(), 1);
  // The data module asks nothing: the page asks first.
  EXPECT_EQ(data.RestorePesticide(id), Tdm::TRestore::Restored);
  EXPECT_TRUE(dialogs.Shown.isEmpty());
  EXPECT_EQ(QueryFile(ai.Path(), "SELECT KOC FROM EXPORT_0 WHERE ID = 2").toInt(), 5000);
  EXPECT_TRUE(QueryFile(ai.Path(), "SELECT DT50S FROM EXPORT_0 WHERE ID = 2").isNull()); // NULL copied too
  EXPECT_EQ(QueryFile(ai.Path(), "SELECT AI_NAME FROM EXPORT_0 WHERE ID = 2").toString(), "Adsorbin");
  EXPECT_EQ(QueryFile(ai.Path(), "SELECT readonly FROM EXPORT_0 WHERE ID = 2").toInt(), 0);
  // The open dataset is refreshed too, so the current row shows the restored name.
  EXPECT_EQ(ai0.AsString("name"), "Adsorbin");
}

TEST_F(Tables, RestoreWithoutBackupOrOfANewPesticideChangesNothing) {
  Connect();
  data.aqryAI->Last();
  // 999 has no row in the backup, so it is treated as a new pesticide.
  EXPECT_EQ(data.RestorePesticide(999), Tdm::TRestore::NotOriginal);
  QueryFile(ai.Path(), "DROP TABLE EXPORT_0_ORG");
  // With the backup table gone, even an original id reports NoRestoreTable, and no dialog is shown
  // in either case.
  EXPECT_EQ(data.RestorePesticide(1), Tdm::TRestore::NoRestoreTable);
  EXPECT_TRUE(dialogs.Shown.isEmpty());
}

TEST_F(Tables, DatasetEditsAppendsAndDeletesReachTheFileAndRequeryKeepsThePlace) {
  Connect();
  TDataSet& ap = *data.aqryAP;
  // Protected rows first, then by name.
  QStringList names;
  // The RecNo check guards an empty list; Next returning false ends the walk at the last row.
  for (ap.First(); ap.RecNo() >= 0;) {
    names << ap.AsString("name");
    if (!ap.Next()) break;
  }
  EXPECT_EQ(names, QStringList({"Reference", "Alpha spray", "Zeta spray"}));

  ap.Append();
  ap.SetValue("name", "Beta spray");
  ap.SetValue("readonly", 0);
  ap.SetValue("M", 12.5);
  ap.Post();
  EXPECT_EQ(ap.AsString("name"), "Beta spray"); // the new row is current, with its key
  EXPECT_GT(ap.AsInteger("id"), 3);
  // RecNo counts from zero: protected Reference is 0, Alpha 1, and the new Beta sorts into place
  // at 2, ahead of Zeta.
  EXPECT_EQ(ap.RecNo(), 2);
  EXPECT_EQ(QueryFile(main.Path(), "SELECT M FROM application WHERE name = 'Beta spray'").toDouble(), 12.5);

  // The row is inserted behind the dataset's back; Aardvark sorts before Beta, yet Requery must
  // keep Beta current and reach five rows.
  QueryFile(main.Path(), "INSERT INTO application (name, readonly) VALUES ('Aardvark', 0)");
  ap.Requery();
  EXPECT_EQ(ap.AsString("name"), "Beta spray");
  EXPECT_EQ(ap.RecordCount(), 5);

  ap.Edit();
  ap.SetValue("M", 99);
  ap.Cancel();
  // Cancel restores the stored 12.5, not the unposted 99.
  EXPECT_EQ(ap.AsFloat("M"), 12.5);

  ap.Delete();
  EXPECT_EQ(QueryFile(main.Path(), "SELECT count(*) FROM application WHERE name = 'Beta spray'").toInt(), 0);
  EXPECT_EQ(ap.RecordCount(), 4);

  // After Delete the dataset is not in edit mode, so SetValue is refused.
  EXPECT_THROW(ap.SetValue("M", 1), EDatabaseError); // not in edit mode
  data.aqrySOREL_meta->First();
  EXPECT_EQ(data.aqrySOREL_meta->AsString("label"), "Base : North");
  data.aqrySOREL_meta->Edit();
  EXPECT_THROW(data.aqrySOREL_meta->SetValue("label", "x"), EDatabaseError); // computed column
  data.aqrySOREL_meta->Cancel();
}

TEST_F(Tables, TheColumnCheckStopsAtItsFirstFailure) {
  Connect();
  // A view takes no column: every one of the three aquatic inputs would fail.
  QueryFile(main.Path(), "CREATE VIEW sc_view AS SELECT id, name FROM sc_aquatic");
  // The first failing column stops the check, giving the same two errors as a missing table rather
  // than one per aquatic input.
  data.CheckTable(dkMain, "sc_view", manager.Service->VariableList, vtInput, ttAquatic);
  EXPECT_EQ(dialogs.Texts(TDialogKind::Error).size(), 2) << dialogs.Texts(TDialogKind::Error).join(" | ");
}

TEST(MessageBatch, TheMessagesOfOneOperationMakeOneDialog) {
  TRecordingDialogs dialogs;
  {
    const TMessageBatch outer;
    ShowWarning("first");
    {
      // A nested batch adds to the outer one, so nothing is shown when it ends; AskConfirmation is
      // not batched and is answered at once.
      const TMessageBatch inner; // joins the outer one
      ShowInformation("second");
      dialogs.Answers = {mbNo};
      EXPECT_EQ(AskConfirmation("still asked at once?", mbYes | mbNo, mbYes), mbNo);
    }
    for (int i = 0; i < 40; ++i)
      ShowError(QStringLiteral("error %1").arg(i));
    // The forty errors are held until the outer batch ends.
    EXPECT_EQ(dialogs.Shown.size(), 1); // only the confirmation so far
  }
  // 1 warning + 1 information + 40 errors make 42 messages in one dialog; its kind is Error, the
  // most severe of them.
  ASSERT_EQ(dialogs.Shown.size(), 2);
  EXPECT_EQ(dialogs.Shown[1].first, TDialogKind::Error); // the most severe kind
  const QString text = dialogs.Shown[1].second;
  EXPECT_TRUE(text.startsWith("42 messages:\n\rfirst\n\rsecond\n\rerror 0")) << text;
  // 42 messages with 17 left out means 25 are listed in full.
  EXPECT_TRUE(text.endsWith("... and 17 more.")) << text;
  {
    // A batch with a single message shows it as it stands, with no count header and with its own
    // kind.
    const TMessageBatch single;
    ShowWarning("alone");
  }
  EXPECT_EQ(dialogs.Shown.last(), std::make_pair(TDialogKind::Warning, QStringLiteral("alone")));
}
