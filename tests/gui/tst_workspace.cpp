/*
 * Drives the real main window, TfrmMain, on copies of the main and AI databases, and compares what
 * it shows with rows read back through QueryDatabase, with the command line tool and with changes
 * made by another connection. init writes settings naming both copies before each test; each test
 * then calls Start itself, so it can first change a database or rewrite the settings, as several
 * do. Widgets are reached by object name through Find, editors through Editor, and values are
 * entered with Type, which gives the edit focus, sets the text and moves the focus away so the
 * editor takes the value. Messages go through dialogs: tests set dialogs.Answers to the buttons
 * the next questions get and read back dialogs.Texts, while modal item dialogs are answered by
 * AnswerItemDialog.
 */
#include "GuiTestSupport.h"
#include "TOtherProgram.h"
#include "core/data/TDataSet.h"
#include "core/data/TDialogs.h"
#include "core/data/TManager.h"
#include "core/data/Tdm.h"
#include "core/report/uValueText.h"
#include "gui/app/TLookupCombo.h"
#include "gui/app/TfrmMain.h"
#include "gui/app/uUtils.h"
#include "gui/workspace/TWorkspace.h"
#include "gui/workspace/TfrSelectScenario.h"
#include "gui/workspace/TframeAssessment.h"
#include "gui/workspace/TframeManageItem.h"
#include "gui/workspace/TframeVariableData.h"
#include "gui/workspace/TfrmEditItem.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

// Answers the next modal dialog of the item editor with OK or Cancel,
// after setting its texts.
void AnswerItemDialog(bool ok, const QString& name = QString(), const QString& descr = QString()) {
  // A zero-time timer fires only once the event loop runs, which is inside the modal dialog the
  // next click opens, so this is called just before that click.
  QTimer::singleShot(0, [=] {
    auto* dialog = qobject_cast<TfrmEditItem*>(QApplication::activeModalWidget());
    // Without an open item editor the answer is dropped and nothing else happens.
    if (!dialog) return;
    // A null string leaves the field as the dialog filled it; an empty but non-null string would
    // clear it.
    if (!name.isNull()) Find<QLineEdit>(*dialog, "edtName")->setText(name);
    if (!descr.isNull()) Find<QPlainTextEdit>(*dialog, "mmDescr")->setPlainText(descr);
    if (ok)
      dialog->accept();
    else
      dialog->reject();
  });
}

} // namespace

// The real main window on copies of the reference databases.
class TestWorkspace : public QObject, public TMainWindowFixture {
  Q_OBJECT

  TWorkspace& ws() { return *w->Workspace(); }
  // The home-page assessment panel of one area, such as ttAquatic.
  TframeAssessment* Panel(int area) { return ws().AssessmentFrame(area); }
  // Finds an editor by box, then by group within that box, then by the frame named frameVariable_
  // plus the variable, giving nullptr when any step finds nothing; the group is needed because one
  // variable can have editors in several groups, as KOM does.
  TframeVariableData* Editor(const char* box, const char* group, const char* variable) {
    QWidget* b = Find<QWidget>(*w, box);
    auto* g = b ? b->findChild<QWidget*>(QLatin1String(group)) : nullptr;
    return g ? TWorkspace::FindVariableFrame(g, QStringLiteral("frameVariable_") + QLatin1String(variable)) : nullptr;
  }
  // The value edit of an editor (every editor names its own "edtValue").
  static QLineEdit* ValueEdit(const TframeVariableData* editor) { return Find<QLineEdit>(*editor, "edtValue"); }
  // Acts as a user would: focus in, text set, focus out. QLineEdit::setText resets the modified
  // flag, so it is set again to look like typing; an empty text clears the value.
  void Type(TframeVariableData* editor, const QString& text) {
    Focus(editor);
    ValueEdit(editor)->setText(text);
    ValueEdit(editor)->setModified(true);
    ValueEdit(editor)->clearFocus(); // the focus moves on: the editor takes its value
  }
  // The editor holds the focus of the shown, active window, as when a user
  // clicks into it.
  void Focus(TframeVariableData* editor) {
    // Focus is only given in a shown, active window, so the window is shown and waited for the
    // first time.
    if (!w->isVisible()) {
      w->show();
      QVERIFY(QTest::qWaitForWindowActive(w.get()));
    }
    ValueEdit(editor)->setFocus();
    // Focus arrives through events; QTRY_VERIFY waits for it.
    QTRY_VERIFY(ValueEdit(editor)->hasFocus());
  }
  // Chooses a saved PRA by name as picking it in the PRA list would, through its id in the pra
  // table.
  void ChoosePRA(const QString& name) {
    const int id = QueryDatabase(main, QStringLiteral("SELECT id FROM pra WHERE name = '%1'").arg(name)).toInt();
    Find<TLookupCombo>(*w, "frameManagePRA/dbLkp")->SetKeyValue(id);
  }
  // The aquatic page on an item, and its water depth editor.
  TframeVariableData* AquaticDepthOf(int id) {
    // The page is switched before the item is selected; the same H editor then shows whichever
    // item is selected.
    Find<QAction>(*w, "actPageAquatic")->trigger();
    ws().ItemFrame(ttAquatic)->SelectItemById(id);
    return Editor("AQ_box", "frameINPUT_SC_AQ", "H");
  }
  // Reads the stored water depth from the file, not from the window.
  double StoredDepth(int id) {
    return QueryDatabase(main, QStringLiteral("SELECT H FROM sc_aquatic WHERE id = %1").arg(id)).toDouble();
  }

 private slots:
  void init() {
    Prepare();
    // The settings name the copies before Start, so the window opens them.
    QVERIFY(WriteSettings(*home, main, ai));
  }
  void cleanup() { Finish(); }

  void choosingASavedPRAShowsWhatTheCommandLineComputes() {
    // The command line tool assesses the same PRA from the same files; the window must show the
    // same items, ratios and risk classes.
    QProcess cli;
    cli.start(QStringLiteral(ZELVAN_CLI),
              {"assess", "--main", main, "--ai", ai, "--pra", "Chlorpyrifos, vegetables", "--format", "json"});
    // Allows the command line up to a minute.
    QVERIFY(cli.waitForFinished(60000));
    QCOMPARE(cli.exitCode(), 0);
    const QJsonObject expected = QJsonDocument::fromJson(cli.readAllStandardOutput()).object();

    Start();
    ChoosePRA(QStringLiteral("Chlorpyrifos, vegetables"));
    QCOMPARE(Find<TLookupCombo>(*w, "lkpAI")->currentText(), QStringLiteral("Chlorpyrifos"));
    QCOMPARE(Find<TLookupCombo>(*w, "lkpAP")->currentText(), expected["application"]["name"].toString());
    const std::pair<TLookupCombo*, const char*> lookups[] = {
        {Find<TLookupCombo>(*w, "lkpAQ"), "aquatic"},     {Find<TLookupCombo>(*w, "lkpTE"), "terrestrial"},
        {Find<TLookupCombo>(*w, "lkpBE"), "bees"},        {Find<TLookupCombo>(*w, "lkpNT"), "nta"},
        {Find<TLookupCombo>(*w, "lkpGW"), "groundwater"}, {Find<TLookupCombo>(*w, "lkpDI"), "dietary"}};
    // Each lookup's key must equal the id of the item the JSON names for that area.
    for (const auto& [lookup, item] : lookups)
      QCOMPARE(lookup->KeyValue(), expected[item]["id"].toInt());

    // Listed in the order of the six entries of the "assessments" array.
    const int areas[] = {ttAquatic, ttTerrestrial, ttBees, ttNTA, ttGroundwater, ttDietary};
    const QJsonArray assessments = expected["assessments"].toArray();
    for (int i = 0; i < 6; ++i) {
      const QJsonObject a = assessments[i].toObject();
      TframeAssessment* panel = Panel(areas[i]);
      // Both sides go through FormatETR, so the label is compared as text, with the same rounding.
      QCOMPARE(Find<QLabel>(*panel, "lblETR1")->text(), FormatETR(a["etr1"]["value"].toDouble()));
      QCOMPARE(panel->RiskPicture1, a["riskClass1"].toInt());
      // Areas with a second ratio show it; the others hide that label.
      if (a["etr2"].isObject()) {
        QCOMPARE(Find<QLabel>(*panel, "lblETR2")->text(), FormatETR(a["etr2"]["value"].toDouble()));
        QCOMPARE(panel->RiskPicture2, a["riskClass2"].toInt());
        QVERIFY(!Find<QLabel>(*panel, "lblETR2")->isHidden());
      } else {
        QVERIFY(Find<QLabel>(*panel, "lblETR2")->isHidden());
      }
      QCOMPARE(Find<QLabel>(*panel, "btnAssess1")->toolTip(), RiskClassText(a["riskClass1"].toInt()));
    }
  }

  // The reference assessment is read only: choosing it empties every lookup, key 0 and no row, and
  // leaves no PRA chosen, PraId 0.
  void choosingTheReadOnlyPRAClearsTheSelection() {
    Start();
    ChoosePRA(QStringLiteral("Glyphosate, field crop"));
    QCOMPARE(Find<TLookupCombo>(*w, "lkpAI")->currentText(), QStringLiteral("Glyphosate"));
    ChoosePRA(QStringLiteral("Reference assessment"));
    for (TLookupCombo* l :
         {Find<TLookupCombo>(*w, "lkpAI"), Find<TLookupCombo>(*w, "lkpAP"), Find<TLookupCombo>(*w, "lkpAQ"),
          Find<TLookupCombo>(*w, "lkpTE"), Find<TLookupCombo>(*w, "lkpBE"), Find<TLookupCombo>(*w, "lkpNT"),
          Find<TLookupCombo>(*w, "lkpGW"), Find<TLookupCombo>(*w, "lkpDI")}) {
      QCOMPARE(l->KeyValue(), 0);
      QCOMPARE(l->currentIndex(), -1);
    }
    QCOMPARE(Find<TLookupCombo>(*w, "frameManagePRA/dbLkp")->KeyValue(), 0);
    QCOMPARE(w->Manager().CurrentPRA->PraId, 0);
  }

  void editingAScenarioValueWritesTheRowAndChangesTheHomePage() {
    Start();
    ChoosePRA(QStringLiteral("Glyphosate, field crop"));
    // An editable scenario: the reference ditch of the PRA is protected.
    Find<TLookupCombo>(*w, "lkpAQ")->SetKeyValue(2);
    // The home page ratio before the edit, to compare with afterwards.
    const QString before = Find<QLabel>(*Panel(ttAquatic), "lblETR1")->text();
    Find<QAction>(*w, "actPageAquatic")->trigger();
    QCOMPARE(w->CurrentPage(), Find<QWidget>(*w, "tsAquatic"));
    TframeVariableData* depth = Editor("AQ_box", "frameINPUT_SC_AQ", "H");
    QVERIFY(depth);
    QCOMPARE(ValueEdit(depth)->text(), QStringLiteral("0.4"));
    // The id of the scenario in the lookup, to read its row directly.
    const int id = Find<TLookupCombo>(*w, "lkpAQ")->KeyValue();

    // Out of range: a warning with Retry, the row keeps its value.
    dialogs.Answers = {mbRetry};
    Type(depth, QStringLiteral("50"));
    QCOMPARE(dialogs.Texts.last(),
             QStringLiteral("Variable \"Water depth\" out of range.\r\nAllowed range: 0.01 - 10"));
    // The refused value never reaches the row.
    QCOMPARE(QueryDatabase(main, QStringLiteral("SELECT H FROM sc_aquatic WHERE id = %1").arg(id)).toDouble(), 0.4);

    Type(depth, QStringLiteral("0.15"));
    QCOMPARE(QueryDatabase(main, QStringLiteral("SELECT H FROM sc_aquatic WHERE id = %1").arg(id)).toDouble(), 0.15);
    // The accepted value goes both to the file and to the PRA being edited.
    QCOMPARE(w->Manager().EditPRA->Aquatic.Scenario.FindValue("H")->Value, 0.15);
    Find<QAction>(*w, "actPageHome")->trigger();
    QVERIFY(Find<QLabel>(*Panel(ttAquatic), "lblETR1")->text() != before); // a shallower ditch: a higher concentration
    // Back on the home page the current PRA carries the edit too.
    QCOMPARE(w->Manager().CurrentPRA->Aquatic.Scenario.FindValue("H")->Value, 0.15);
  }

  // Typing KOM 100 stores a KOC of 172.4 in the PRA, 1.724 times what was typed, marks the editor
  // with "(1)" and writes the typed KOM into the AI database.
  void komEnteredGivesKoc() {
    Start();
    ChoosePRA(QStringLiteral("Glyphosate, field crop"));
    Find<QAction>(*w, "actPagePesticide")->trigger();
    TframeVariableData* kom = Editor("PE_box_left", "frameINPUT_PE_AQ", "KOM");
    QVERIFY(kom);
    // The same variable has an editor in every area group that needs it.
    QVERIFY(Editor("PE_box_right", "frameINPUT_PE_GW", "KOM"));
    Type(kom, QStringLiteral("100"));
    QCOMPARE(w->Manager().EditPRA->PesticideTopic.FindValue("KOC")->Value, 172.4);
    QCOMPARE(Find<QLabel>(*kom, "lblChoice")->text(), QStringLiteral("(1)"));
    // The hint separates its lines with "\n\r" and gives the value with two decimals.
    QVERIFY(kom->BuildHint().startsWith("variable \n\r name: KOM \n\r descr: "));
    QVERIFY(kom->BuildHint().endsWith("\n\r value: 100.00"));
    QCOMPARE(QueryDatabase(ai, QStringLiteral("SELECT KOM FROM EXPORT_0 WHERE AI_NAME = 'Glyphosate'")).toDouble(),
             100.0);
  }

  // The page asks before it restores a pesticide's original values and
  // says how it went; the data module asks nothing.
  void restoringAPesticideAsksFirstAndSaysHowItWent() {
    Start();
    ChoosePRA(QStringLiteral("Glyphosate, field crop"));
    Find<QAction>(*w, "actPagePesticide")->trigger();
    const QString kom = QStringLiteral("SELECT KOM FROM EXPORT_0 WHERE AI_NAME = 'Glyphosate'");
    // The value before the edit, to check that restoring brings it back.
    const double original = QueryDatabase(ai, kom).toDouble();
    Type(Editor("PE_box_left", "frameINPUT_PE_AQ", "KOM"), QStringLiteral("100"));
    QCOMPARE(QueryDatabase(ai, kom).toDouble(), 100.0);
    auto* restore = Find<QPushButton>(*w, "btnRestore");
    const QString question =
        "Are you sure you want to replace the current values by the original values for this pesticide?";
    dialogs.Texts.clear();
    dialogs.Answers = {mbCancel};
    restore->click();
    // Cancel: asked once, nothing restored.
    QCOMPARE(dialogs.Texts, QStringList({question}));
    QCOMPARE(QueryDatabase(ai, kom).toDouble(), 100.0);
    dialogs.Answers = {mbYes};
    restore->click();
    // Texts was not cleared in between, so it holds the first question, the second one and then
    // "Ready!".
    QCOMPARE(dialogs.Texts, QStringList({question, question, "Ready!"}));
    QCOMPARE(QueryDatabase(ai, kom).toDouble(), original);
    // Without the restore table: said at once, nothing asked.
    QueryDatabase(ai, QStringLiteral("DROP TABLE EXPORT_0_ORG"));
    dialogs.Texts.clear();
    restore->click();
    QCOMPARE(dialogs.Texts, QStringList({"The restore table \"EXPORT_0_ORG\" is not present in the selected AI db. "
                                         "\r\nValues cannot be restored."}));
  }

  // An item list refuses to edit or delete a protected item, copies or starts empty on New,
  // renames on Edit, deletes on OK and sees outside rows on Refresh. The row count: the copy and
  // the empty item add two, the cancelled copy goes again, the delete removes the renamed copy and
  // the outside insert adds one, so count + 2.
  void itemsAreMadeCopiedEditedAndDeletedButNotWhenReadOnly() {
    Start();
    TframeManageItem* frame = ws().ItemFrame(ttApplication);
    Find<QAction>(*w, "actPageApplication")->trigger();
    const int count = QueryDatabase(main, QStringLiteral("SELECT count(*) FROM application")).toInt();

    // The first row is the protected reference application.
    frame->SelectItemById(1);
    QVERIFY(frame->IsReadOnlyItem());
    frame->btnEditClick();
    frame->btnDeleteClick();
    QCOMPARE(dialogs.Texts, QStringList({"Cannot edit this item.", "Cannot edit this item."}));
    QCOMPARE(QueryDatabase(main, QStringLiteral("SELECT count(*) FROM application")).toInt(), count);

    // New as a copy of an editable item.
    frame->SelectItemById(2);
    // Yes makes the new item a copy of the selected one; the item dialog then names it.
    dialogs.Answers = {mbYes};
    AnswerItemDialog(true, QStringLiteral("Copied scheme"), QStringLiteral("copy"));
    frame->btnNewClick();
    // The copy has the M of item 2, 500, and is not read only.
    QCOMPARE(QueryDatabase(main, QStringLiteral("SELECT M FROM application WHERE name = 'Copied scheme'")).toDouble(),
             500.0);
    QCOMPARE(
        QueryDatabase(main, QStringLiteral("SELECT readonly FROM application WHERE name = 'Copied scheme'")).toInt(),
        0);
    QVERIFY(w->Manager().DataChanged);

    // New as a copy, then Cancel: the copy goes again.
    dialogs.Answers = {mbYes};
    // Cancel in the item dialog removes the copy just made, so only the first copy counts.
    AnswerItemDialog(false);
    frame->btnNewClick();
    QCOMPARE(QueryDatabase(main, QStringLiteral("SELECT count(*) FROM application")).toInt(), count + 1);

    // New and empty.
    dialogs.Answers = {mbNo};
    AnswerItemDialog(true, QStringLiteral("Empty scheme"));
    frame->btnNewClick();
    QVERIFY(QueryDatabase(main, QStringLiteral("SELECT M FROM application WHERE name = 'Empty scheme'")).isNull());

    // Edit renames.
    const int copied =
        QueryDatabase(main, QStringLiteral("SELECT id FROM application WHERE name = 'Copied scheme'")).toInt();
    frame->SelectItemById(copied);
    AnswerItemDialog(true, QStringLiteral("Renamed scheme"));
    frame->btnEditClick();
    QCOMPARE(QueryDatabase(main, QStringLiteral("SELECT name FROM application WHERE id = %1").arg(copied)).toString(),
             QStringLiteral("Renamed scheme"));

    // Delete, asked first.
    dialogs.Answers = {mbOK};
    frame->btnDeleteClick();
    QCOMPARE(QueryDatabase(main, QStringLiteral("SELECT count(*) FROM application WHERE id = %1").arg(copied)).toInt(),
             0);
    QCOMPARE(dialogs.Texts.last(), QStringLiteral("Are you sure you want to delete \"Renamed scheme\"?"));

    // Refresh sees rows added behind the program's back.
    QueryDatabase(main, QStringLiteral("INSERT INTO application (name, readonly) VALUES ('Outside', 0)"));
    frame->btnRefreshClick();
    // Two more rows than at the start, as counted above.
    QCOMPARE(data->aqryAP->RecordCount(), count + 2);
  }

  // Saving the PRA writes its chosen items, and choosing it again after another PRA brings them
  // back.
  void aSavedPRARestoresItsItems() {
    Start();
    ChoosePRA(QStringLiteral("Glyphosate, field crop"));
    Find<TLookupCombo>(*w, "lkpAQ")->SetKeyValue(3); // the stream
    Find<TLookupCombo>(*w, "lkpGW")->SetKeyValue(2);
    QCOMPARE(w->Manager().CurrentPRA->AqId, 3);
    ws().btnSavePRAClick();
    QCOMPARE(QueryDatabase(main, QStringLiteral("SELECT aq_id FROM pra WHERE name = 'Glyphosate, field crop'")).toInt(),
             3);
    QCOMPARE(QueryDatabase(main, QStringLiteral("SELECT gw_id FROM pra WHERE name = 'Glyphosate, field crop'")).toInt(),
             2);
    // Another PRA in between replaces the lookups, here with its own aquatic scenario, 2.
    ChoosePRA(QStringLiteral("Azoxystrobin, Mediterranean"));
    QCOMPARE(Find<TLookupCombo>(*w, "lkpAQ")->KeyValue(), 2);
    ChoosePRA(QStringLiteral("Glyphosate, field crop"));
    QCOMPARE(Find<TLookupCombo>(*w, "lkpAQ")->KeyValue(), 3);
    QCOMPARE(Find<TLookupCombo>(*w, "lkpGW")->KeyValue(), 2);
    QCOMPARE(Find<TLookupCombo>(*w, "lkpAI")->currentText(), QStringLiteral("Glyphosate"));
  }

  // Missing required pesticide values turn the terrestrial lamp off and the tooltip names them;
  // the ratio then reads n.a. and its risk is undefined.
  void aMissingValueTurnsItsLampOffAndForcingShowsErrors() {
    Start();
    ChoosePRA(QStringLiteral("Glyphosate, field crop"));
    Find<QAction>(*w, "actPageTerrestrial")->trigger();
    Type(Editor("TE_box", "frameINPUT_SC_TE", "DEPTHF"), QString()); // cleared: the default comes back on load
    Find<QAction>(*w, "actPagePesticide")->trigger();
    Type(Editor("PE_box_right", "frameINPUT_PE_TE", "DT50S"), QString());
    Type(Editor("PE_box_right", "frameINPUT_PE_TE", "KS"), QString());
    Find<QAction>(*w, "actPageHome")->trigger();
    TframeAssessment* panel = Panel(ttTerrestrial);
    QVERIFY(!Find<TLed>(*panel, "ledAI")->Lit());
    QVERIFY(Find<TLed>(*panel, "ledAI")->toolTip().contains(QStringLiteral("DT50S KS")));
    QCOMPARE(Find<QLabel>(*panel, "lblETR1")->text(), QStringLiteral("n.a."));
    QCOMPARE(Find<QLabel>(*panel, "btnAssess1")->toolTip(), QStringLiteral("undefined"));

    // Without its endpoint the arthropod model writes no ratio: forcing shows the error.
    Find<QAction>(*w, "actPagePesticide")->trigger();
    Type(Editor("PE_box_right", "frameINPUT_PE_NT", "LR50_T_NTA"), QString());
    Find<QAction>(*w, "actPageHome")->trigger();
    TframeAssessment* nta = Panel(ttNTA);
    QVERIFY(!Find<TLed>(*nta, "ledAI")->Lit());
    QCOMPARE(Find<QLabel>(*nta, "lblETR1")->text(), QStringLiteral("n.a."));
    // Forcing the calculation runs the model anyway, so both ratios and the tooltip say Error! and
    // the risk picture stays 0.
    Find<QCheckBox>(*nta, "chkForceCalc")->click();
    QCOMPARE(Find<QLabel>(*nta, "lblETR1")->text(), QStringLiteral("Error!"));
    QCOMPARE(Find<QLabel>(*nta, "lblETR2")->text(), QStringLiteral("Error!"));
    QCOMPARE(Find<QLabel>(*nta, "btnAssess1")->toolTip(),
             QStringLiteral("Error! Calculation could not be completed due to missing input data"));
    QCOMPARE(nta->RiskPicture1, 0);
  }

  // A lamp's tooltip names what is not filled, optional values too: "13 out of
  // 14 complete ()" told the user nothing.
  void theLampTooltipNamesTheValuesNotFilled() {
    Start();
    ChoosePRA(QStringLiteral("Glyphosate, field crop"));
    Find<QAction>(*w, "actPagePesticide")->trigger();
    Type(Editor("PE_box_right", "frameINPUT_PE_TE", "NOEC_T_E"), QString()); // optional
    Find<QAction>(*w, "actPageHome")->trigger();
    // With only an optional value missing, the tooltip lists it as optional.
    const QString optional = Find<TLed>(*Panel(ttTerrestrial), "ledAI")->toolTip();
    QVERIFY2(optional.contains(QStringLiteral("complete (optional: NOEC_T_E)")), qPrintable(optional));
    Find<QAction>(*w, "actPagePesticide")->trigger();
    Type(Editor("PE_box_right", "frameINPUT_PE_TE", "DT50S"), QString());
    Type(Editor("PE_box_right", "frameINPUT_PE_TE", "KS"), QString());
    Find<QAction>(*w, "actPageHome")->trigger();
    const QString both = Find<TLed>(*Panel(ttTerrestrial), "ledAI")->toolTip();
    // Both lists appear, missing first, separated by a semicolon.
    QVERIFY2(both.contains(QStringLiteral("complete (missing: DT50S KS; optional: NOEC_T_E)")), qPrintable(both));
  }

  // Reopening both databases binds the existing editors anew instead of making more of them.
  void reopeningTheDatabasesReusesTheEditors() {
    Start();
    const int before = w->findChildren<TframeVariableData*>().size();
    // Well over fifty editors exist, so an unchanged count means something.
    QVERIFY(before > 50);
    w->LoadDatabase(ai, dkAI);
    w->LoadDatabase(main, dkMain);
    QCOMPARE(w->findChildren<TframeVariableData*>().size(), before);
    // The editors are bound to the new page PRA.
    TframeVariableData* m = Editor("AP_box_left", "frameINPUT_AP_AQ", "M");
    // The very value object of the PRA being edited, compared by pointer.
    QCOMPARE(m->VariableValue, w->Manager().EditPRA->ApplicationTopic.FindValue("M"));
    // An INPHID variable never gets an editor; a scenario variable of one area gets one.
    QCOMPARE(w->findChildren<TframeVariableData*>(QStringLiteral("frameVariable_PECGW_GW")).size(), 0);
    QCOMPARE(w->findChildren<TframeVariableData*>(QStringLiteral("frameVariable_CFISH")).size(), 1);
    QVERIFY(Editor("DI_box", "frameINPUT_SC_DI", "CFISH"));
  }

  // The value edit drops keys that cannot be part of a number, the help button toggles the
  // precision buttons, and those buttons change the variable's Precision.
  void theValueEditTakesOnlyNumbersAndThePrecisionButtonsToggle() {
    Start();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    Find<QAction>(*w, "actPageApplication")->trigger();
    ws().ItemFrame(ttApplication)->SelectItemById(2); // an editable item: protected ones take no keys
    TframeVariableData* m = Editor("AP_box_left", "frameINPUT_AP_AQ", "M");
    ValueEdit(m)->setFocus();
    ValueEdit(m)->clear();
    QTest::keyClicks(ValueEdit(m), QStringLiteral("1x2e3-"));
    // The letter x is dropped; digits, e and - stay, giving "12e3-".
    QCOMPARE(ValueEdit(m)->text(), QStringLiteral("12e3-"));
    QVERIFY(Find<QWidget>(*m, "UpDown")->isHidden());
    Find<QToolButton>(*m, "btnHelp")->click();
    QVERIFY(!Find<QWidget>(*m, "UpDown")->isHidden());
    Find<QToolButton>(*m, "btnHelp")->click();
    QVERIFY(Find<QWidget>(*m, "UpDown")->isHidden());
    const std::uint8_t precision = m->Variable->Precision;
    m->UpDownClick(false);
    // Precision is an unsigned byte, so a step down from 0 wraps to 255, hence (precision + 255) %
    // 256.
    QCOMPARE(int(m->Variable->Precision), (precision + 255) % 256);
    m->UpDownClick(true);
    QCOMPARE(m->Variable->Precision, precision);
    QCOMPARE(m->RangeText(), QStringLiteral("0 - 100000"));
  }

  // Copying SOREL parameters needs an editable groundwater scenario; on the protected one it only
  // warns.
  void sorelParametersAreCopiedIntoAnEditableScenarioOnly() {
    Start();
    Find<QAction>(*w, "actPageGroundwater")->trigger();
    TframeManageItem* frame = ws().ItemFrame(ttGroundwater);
    frame->SelectItemById(1); // the protected reference scenario
    ws().btnCopyClick();
    QCOMPARE(dialogs.Texts.last(), QStringLiteral("You should select a valid scenario first!"));
    frame->SelectItemById(2);
    // The SOREL row for the Mediterranean is the one copied: A0 2.5 and A2 0.09 go into scenario 2
    // and into its editor.
    QVERIFY(data->aqrySOREL_meta->Locate(QStringLiteral("region"), QStringLiteral("Mediterranean")));
    ws().btnCopyClick();
    QCOMPARE(QueryDatabase(main, QStringLiteral("SELECT A0 FROM sc_groundwater WHERE id = 2")).toDouble(), 2.5);
    QCOMPARE(QueryDatabase(main, QStringLiteral("SELECT A2 FROM sc_groundwater WHERE id = 2")).toDouble(), 0.09);
    QCOMPARE(ValueEdit(Editor("GW_box", "frameINPUT_SC_GW", "A0"))->text(), QStringLiteral("2.5"));
  }

  // A TfrSelectScenario set up on its own TPRA loads the chosen scenario into that PRA, not into
  // the window's.
  void aScenarioChoiceLoadsItsOwnPRA() {
    Start();
    TPRA pra(w->Manager().Service->VariableList);
    TfrSelectScenario choice;
    choice.Setup(&pra, ttAquatic, data->aqryAQ2);
    data->aqryAQ2->Open();
    Find<TLookupCombo>(choice, "lkpScen")->SetKeyValue(2);
    QCOMPARE(pra.Aquatic.Scenario.Name, QStringLiteral("Ditch, Mediterranean"));
    QCOMPARE(pra.AqId, 2);
    QCOMPARE(pra.Aquatic.Scenario.FindValue("T")->Value, 293.15);
    // RefreshLeds is false while pesticide and application are missing; only the scenario lamp is
    // lit.
    QVERIFY(!choice.RefreshLeds()); // no pesticide or application yet
    QVERIFY(Find<TLed>(choice, "ledSC")->Lit());
    QVERIFY(!Find<TLed>(choice, "ledAP")->Lit());
    QVERIFY(Find<TLed>(choice, "ledAP")->toolTip().startsWith(QStringLiteral("Application: ")));
  }

  // With the database locked by another program, New fails; the list, the data set and the editors
  // stay on the item shown, so the next edit changes item 2 and leaves item 3 at 0.5.
  void aFailedNewLeavesTheListAndTheEditorsOnTheItemShown() {
    Start();
    TframeVariableData* depth = AquaticDepthOf(2);
    TframeManageItem* frame = ws().ItemFrame(ttAquatic);
    QCOMPARE(Find<TLookupCombo>(*frame, "dbLkp")->currentText(), QStringLiteral("Ditch, Mediterranean"));
    {
      TOtherProgram other(main);
      // BEGIN EXCLUSIVE keeps every other connection from reading or writing until the ROLLBACK.
      QVERIFY(other.Run(QStringLiteral("BEGIN EXCLUSIVE")));
      dialogs.Answers = {mbYes}; // a copy of the displayed item
      frame->btnNewClick();
      QVERIFY(other.Run(QStringLiteral("ROLLBACK")));
    }
    QVERIFY(dialogs.Texts.last().startsWith(QStringLiteral("Cannot create the new item.")));
    QVERIFY2(dialogs.Texts.last().contains(main), qPrintable(dialogs.Texts.last())); // which file
    QCOMPARE(Find<TLookupCombo>(*frame, "dbLkp")->currentText(), QStringLiteral("Ditch, Mediterranean"));
    QCOMPARE(data->aqryAQ->AsString(QStringLiteral("name")), QStringLiteral("Ditch, Mediterranean"));
    // Still three scenarios: nothing was made.
    QCOMPARE(QueryDatabase(main, QStringLiteral("SELECT count(*) FROM sc_aquatic")).toInt(), 3);
    // The next edit lands in the item on screen.
    Type(depth, QStringLiteral("0.25"));
    QCOMPARE(StoredDepth(2), 0.25);
    QCOMPARE(StoredDepth(3), 0.5);
  }

  // A value typed while another program holds the main database locked:
  // after the engine's wait, a message saying who holds the file and what
  // to do, under the normal cursor again; the file keeps its value.
  void aValueTypedIntoALockedFileSaysAnotherProgramHoldsIt() {
    Start();
    TframeVariableData* depth = AquaticDepthOf(2);
    const double before = StoredDepth(2);
    {
      TOtherProgram other(main);
      QVERIFY(other.Run(QStringLiteral("BEGIN EXCLUSIVE")));
      dialogs.Texts.clear();
      // BusyCursor is emptied together with Texts so that both hold this edit's entries alone.
      dialogs.BusyCursor.clear();
      Type(depth, QStringLiteral("0.75"));
      QVERIFY(other.Run(QStringLiteral("ROLLBACK")));
    }
    QCOMPARE(dialogs.Texts.size(), 1);
    // The message gives the path with native separators.
    QVERIFY2(dialogs.Texts[0].startsWith(QStringLiteral("Another program holds \"%1\" locked: close that program (or "
                                                        "wait until it is done), then try again.")
                                             .arg(QDir::toNativeSeparators(main))),
             qPrintable(dialogs.Texts[0]));
    // One entry, false, beside the one message, and no override cursor left on the application.
    QCOMPARE(dialogs.BusyCursor, QList<bool>{false});
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(StoredDepth(2), before);
  }

  // A protected item shows its values in a read-only edit under a notice, and typing changes
  // nothing.
  void protectedItemsShowTheirValuesButTakeNoEdit() {
    Start();
    TframeVariableData* depth = AquaticDepthOf(1); // the reference ditch
    auto* notice = Find<QLabel>(*Find<QWidget>(*w, "tsAquatic"), "lblProtected");
    QVERIFY(ValueEdit(depth)->isReadOnly());
    QVERIFY(!notice->isHidden());
    Type(depth, QStringLiteral("0.05"));
    // The reference ditch keeps 0.3.
    QCOMPARE(StoredDepth(1), 0.3);
    // The pesticide placeholder is protected too, derived values included.
    Find<QAction>(*w, "actPagePesticide")->trigger();
    ws().ItemFrame(ttPesticide)
        ->SelectItemById(QueryDatabase(ai, QStringLiteral("SELECT ID FROM EXPORT_0 WHERE readonly <> 0")).toInt());
    QVERIFY(ValueEdit(Editor("PE_box_left", "frameINPUT_PE_AQ", "KOM"))->isReadOnly());
    // No protected pesticide row holds any of KOM, KOC or DT50S.
    QCOMPARE(QueryDatabase(ai, QStringLiteral("SELECT count(*) FROM EXPORT_0 WHERE readonly <> 0 AND "
                                              "coalesce(KOM, KOC, DT50S) IS NOT NULL"))
                 .toInt(),
             0);
    AquaticDepthOf(2);
    // The same editor turns editable again for item 2, and the notice hides.
    QVERIFY(!ValueEdit(depth)->isReadOnly());
    QVERIFY(notice->isHidden());
  }

  // In the United States locale "0,2" is refused with a message on how to write it, the row keeps
  // 0.4 and the edit keeps the text; in the German locale the comma is the decimal separator, and
  // "0.35" is taken as 0.35 too.
  void aWrongDecimalSeparatorIsRefusedNotDropped() {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Start();
    TframeVariableData* depth = AquaticDepthOf(2);
    dialogs.Answers = {mbRetry};
    Type(depth, QStringLiteral("0,2"));
    // Not a range message: 0.2 is in range; the message says how to write it.
    QCOMPARE(dialogs.Texts.last(),
             QStringLiteral("Variable \"Water depth\": \"0,2\" is ambiguous: \",\" separates thousands here. Write the "
                            "decimal separator as \".\", without thousands separators."));
    QCOMPARE(StoredDepth(2), 0.4);                             // not 2
    QCOMPARE(ValueEdit(depth)->text(), QStringLiteral("0,2")); // nothing typed is lost
    Type(depth, QStringLiteral("0.2"));
    QCOMPARE(StoredDepth(2), 0.2);
    // German locale from here on.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Type(depth, QStringLiteral("0,3"));
    QCOMPARE(StoredDepth(2), 0.3);
    Type(depth, QStringLiteral("0.35"));
    QCOMPARE(StoredDepth(2), 0.35);
    // The locale from before the test comes back.
    QLocale::setDefault(saved);
  }

  // What a reader of the locale means, or a message: "1.000" is one thousand
  // to a German reader and must never be stored as 1; text that is no number
  // is told so, not given the range.
  void numbersTypedInTheUsersLocale() {
    const QLocale saved;
    Start();
    TframeVariableData* depth = AquaticDepthOf(2); // range 0.01 - 10, holds 0.4
    // One typed text in one locale, with what the row holds after it.
    struct TCase {
      QLocale Locale;
      const char* Typed;
      double Stored;       // what the database holds afterwards
      const char* Message; // the start of the message after the variable's name, or nullptr
    };
    const QLocale de(QLocale::German, QLocale::Germany), en(QLocale::English, QLocale::UnitedStates);
    // The cases run in order and each starts from the row the last one left: the German refusals
    // keep 0.4, "2,5" stores 2.5 and the refusals after it keep 2.5, "1.5" stores 1.5 and the
    // out-of-range "12" leaves 1.5.
    const std::vector<TCase> cases = {
        {de, "1.000", 0.4,
         "\"1.000\" is ambiguous: \".\" separates thousands here. Write the decimal separator as \",\""},
        {de, "1.000,5", 0.4, "\"1.000,5\" is ambiguous"},
        {de, "2,5", 2.5, nullptr},
        {de, "2.5", 2.5, nullptr},
        {de, "abc", 2.5, "\"abc\" is not a number."},
        {de, "-", 2.5, "\"-\" is not a number."},
        {en, "2,5", 2.5, "\"2,5\" is ambiguous: \",\" separates thousands here. Write the decimal separator as \".\""},
        {en, "1,000", 2.5, "\"1,000\" is ambiguous"},
        {en, "1.5", 1.5, nullptr},
        {en, "1.5.1", 1.5, "\"1.5.1\" is not a number."},
        {en, "12", 1.5, "\"Water depth\" out of range."},
    };
    for (const TCase& c : cases) {
      QLocale::setDefault(c.Locale);
      dialogs.Texts.clear();
      dialogs.Answers = {mbRetry};
      Type(depth, QString::fromUtf8(c.Typed));
      QCOMPARE(StoredDepth(2), c.Stored);
      if (!c.Message) {
        QVERIFY2(dialogs.Texts.isEmpty(), qPrintable(c.Typed));
        continue;
      }
      QCOMPARE(dialogs.Texts.size(), 1);
      const QString text = dialogs.Texts.last();
      // The range message has no name-and-colon form, "Variable \"Water depth\" out of range.", so
      // either prefix passes.
      QVERIFY2(text.startsWith(QStringLiteral("Variable \"Water depth\": ") + QString::fromUtf8(c.Message)) ||
                   text.startsWith(QStringLiteral("Variable ") + QString::fromUtf8(c.Message)),
               qPrintable(text));
    }
    QLocale::setDefault(saved);
  }

  // An edit writes what the editor shows even when another program changed the row meanwhile: 0.4
  // replaces the 7 written outside. Once the row is gone the edit reports ItemGoneMessage.
  void afterAnEditTheDatabaseHoldsWhatTheEditorShows() {
    Start();
    TframeVariableData* depth = AquaticDepthOf(2);
    TOtherProgram other(main);
    QVERIFY(other.Run(QStringLiteral("UPDATE sc_aquatic SET H = 7 WHERE id = 2")));
    // The same text the editor shows, yet it is written.
    Type(depth, QStringLiteral("0.4")); // what this window still shows
    QCOMPARE(StoredDepth(2), 0.4);
    QVERIFY(other.Run(QStringLiteral("DELETE FROM sc_aquatic WHERE id = 2")));
    Type(depth, QStringLiteral("0.5"));
    QCOMPARE(dialogs.Texts.last(), ItemGoneMessage);
  }

  void theHintShowsTheValueOnScreenAndCatalogueTextAsWritten() {
    // The database answers before it is changed outside.
    QVERIFY(QueryDatabase(main, QStringLiteral("SELECT 1")).isValid());
    {
      TOtherProgram other(main);
      QVERIFY(other.Run(QStringLiteral("UPDATE variable SET descr = 'Depth %1 of %2' WHERE name = 'H'")));
      // The literal 9e999 is too large for a double, so SQLite stores it as infinity.
      QVERIFY(other.Run(QStringLiteral("UPDATE sc_aquatic SET L = 9e999 WHERE id = 3")));
    }
    // Start comes after the other connection is closed at the end of the block.
    Start();
    TframeVariableData* depth = AquaticDepthOf(2);
    // The catalogue description is shown as stored, with %1 and %2 not filled in.
    QVERIFY2(Find<QToolButton>(*depth, "btnHelp")->toolTip().contains(QStringLiteral("descr: Depth %1 of %2")),
             qPrintable(Find<QToolButton>(*depth, "btnHelp")->toolTip()));
    AquaticDepthOf(3);
    // Item 3's depth, 0.5, shown with two decimals.
    QVERIFY2(Find<QToolButton>(*depth, "btnHelp")->toolTip().endsWith(QStringLiteral("value: 0.50")),
             qPrintable(Find<QToolButton>(*depth, "btnHelp")->toolTip()));
    // An infinite value shows as +oo, and its editor can be left without a word.
    TframeVariableData* length = Editor("AQ_box", "frameINPUT_SC_AQ", "L");
    // Infinity is shown as "+oo".
    QCOMPARE(ValueEdit(length)->text(), QStringLiteral("+oo"));
    dialogs.Texts.clear();
    Focus(length);
    ValueEdit(length)->clearFocus();
    // Leaving the untouched editor brings no range message.
    QVERIFY(dialogs.Texts.isEmpty());
  }

  // After another program deletes the PRA's NTA scenario and the lists are read again, the panel
  // shows no result for it; then a file refused as AI database changes nothing on screen.
  void panelsNeverShowResultsOfItemsNoLongerChosen() {
    Start();
    ChoosePRA(QStringLiteral("Glyphosate, field crop"));
    QVERIFY(Find<QLabel>(*Panel(ttNTA), "lblETR1")->text() != QStringLiteral("n.a."));
    // Another program deletes the PRA's arthropod scenario; the lists are read again.
    QVERIFY(TOtherProgram(main).Run(QStringLiteral("DELETE FROM sc_nta WHERE id = 1")));
    // DataChanged makes the home page read the lists again.
    w->Manager().DataChanged = true;
    Find<QAction>(*w, "actPageHome")->trigger();
    QCOMPARE(Find<TLookupCombo>(*w, "lkpNT")->currentIndex(), -1);
    QCOMPARE(Find<QLabel>(*Panel(ttNTA), "lblETR1")->text(), QStringLiteral("n.a."));
    QVERIFY(!Find<TLed>(*Panel(ttNTA), "ledSC")->Lit());
    QCOMPARE(w->Manager().CurrentPRA->NTA.Scenario.Name, QString());

    // A file that is no pesticide database: refused by name; the working one
    // stays open and everything on screen as it was.
    const QString shownAI = Find<QLineEdit>(*w, "edtDatabaseAI")->text();
    const int chosenAI = Find<TLookupCombo>(*w, "lkpAI")->currentIndex();
    QStringList ratios;
    for (int area : {ttAquatic, ttTerrestrial, ttBees, ttGroundwater, ttDietary})
      ratios << Find<QLabel>(*Panel(area), "lblETR1")->text();
    // The file chooser is replaced so the action gets the main database as its choice.
    TfrmMain::ChooseOpenFile = [this](QWidget*, const QString&, const QString&) { return main; };
    dialogs.Texts.clear();
    Find<QAction>(*w, "actSelectDatabaseAI")->trigger();
    // Refused, with a message naming the file.
    QVERIFY(!dialogs.Texts.isEmpty() && dialogs.Texts.last().contains(main));
    QVERIFY(w->Manager().IsOpen(dkAI) && w->Manager().IsReady());
    QCOMPARE(Find<QLineEdit>(*w, "edtDatabaseAI")->text(), shownAI);
    QCOMPARE(Find<TLookupCombo>(*w, "lkpAI")->currentIndex(), chosenAI);
    QStringList after;
    for (int area : {ttAquatic, ttTerrestrial, ttBees, ttGroundwater, ttDietary})
      after << Find<QLabel>(*Panel(area), "lblETR1")->text();
    QCOMPARE(after, ratios);
  }

  // The same for the main database, and for a main database that is no
  // database at all: the PRA on screen stays, with its description.
  void aRefusedMainDatabaseLeavesTheWorkingOneAndTheScreenAsTheyWere() {
    // PRA 3 has no description, to show the box clears instead of keeping the last text.
    QVERIFY(TOtherProgram(main).Run(QStringLiteral("UPDATE pra SET descr = NULL WHERE id = 3")));
    Start();
    auto* list = Find<TframeManageItem>(*w, "frameManagePRA");
    // The description box follows the PRA on screen, also to one without a description.
    ChoosePRA(QStringLiteral("Glyphosate, field crop"));
    QCOMPARE(Find<QPlainTextEdit>(*list, "mmDescr")->toPlainText(),
             QStringLiteral("Strongly sorbed herbicide, one application"));
    ChoosePRA(QStringLiteral("Chlorpyrifos, vegetables"));
    QCOMPARE(Find<QPlainTextEdit>(*list, "mmDescr")->toPlainText(), QString());
    ChoosePRA(QStringLiteral("Glyphosate, field crop"));
    const QString shown = Find<QLineEdit>(*w, "edtDatabaseZELVAN")->text();
    const QString pra = Find<TLookupCombo>(*list, "dbLkp")->currentText();
    const QString etr = Find<QLabel>(*Panel(ttAquatic), "lblETR1")->text();
    // 4096 bytes of 'x' in a file named .sqlite, which is no database at all.
    const QString text = home->filePath(QStringLiteral("notes.sqlite"));
    QFile f(text);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    // Two refusals: the AI database, a database of the wrong kind, and the text file.
    for (const QString& refused : {ai, text}) {
      // Captures refused by reference; the hook is used within this pass only.
      TfrmMain::ChooseOpenFile = [&](QWidget*, const QString&, const QString&) { return refused; };
      dialogs.Texts.clear();
      Find<QAction>(*w, "actSelectDatabaseZELVAN")->trigger();
      QVERIFY(!dialogs.Texts.isEmpty());
      QVERIFY(w->Manager().IsOpen(dkMain) && w->Manager().IsReady());
      QCOMPARE(Find<QLineEdit>(*w, "edtDatabaseZELVAN")->text(), shown);
      QCOMPARE(Find<TLookupCombo>(*list, "dbLkp")->currentText(), pra);
      QCOMPARE(Find<QPlainTextEdit>(*list, "mmDescr")->toPlainText(),
               QStringLiteral("Strongly sorbed herbicide, one application"));
      QCOMPARE(Find<QLabel>(*Panel(ttAquatic), "lblETR1")->text(), etr);
    }
  }

  // At 1024 by 768 every editor's title and unit fit: no word wider than its label and the wrapped
  // text no taller than it.
  void everyLabelOfEveryPageIsReadableAt1024x768() {
    Start();
    w->showNormal();
    w->setGeometry(0, 0, 1024, 768);
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    for (const char* page : {"actPagePesticide", "actPageApplication", "actPageAquatic", "actPageTerrestrial",
                             "actPageBees", "actPageNTA", "actPageGroundwater", "actPageDietary"}) {
      Find<QAction>(*w, page)->trigger();
      // Lets the page lay out before sizes are read.
      QApplication::processEvents();
      for (TframeVariableData* editor : w->CurrentPage()->findChildren<TframeVariableData*>()) {
        for (QLabel* label : {Find<QLabel>(*editor, "lblTitle"), Find<QLabel>(*editor, "lblUnit")}) {
          const QFontMetrics metrics(label->font());
          // No word wider than its label, and every wrapped line within its height.
          for (const QString& word : label->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
            QVERIFY2(
                metrics.horizontalAdvance(word) <= label->width(),
                qPrintable(QStringLiteral("%1: \"%2\" in %3 px").arg(QLatin1String(page), word).arg(label->width())));
          // One pixel is allowed for rounding.
          QVERIFY2(label->heightForWidth(label->width()) <= label->height() + 1,
                   qPrintable(QStringLiteral("%1: \"%2\" cut").arg(QLatin1String(page), label->text())));
        }
      }
      auto* frame = w->CurrentPage()->findChild<TframeManageItem*>();
      // Each page's item frame title fits its width.
      QVERIFY(QFontMetrics(frame->font()).horizontalAdvance(frame->title()) < frame->width());
    }
  }

  // An edit made, the PRA saved and the program closed with Yes is in the file and shown again
  // after the next start.
  void editedValuesSurviveClosingTheProgram() {
    Start();
    ChoosePRA(QStringLiteral("Glyphosate, field crop"));
    Find<TLookupCombo>(*w, "lkpBE")->SetKeyValue(2); // the reference honeybee is protected
    dialogs.Answers = {mbYes};
    // Yes answers the save question.
    w->Workspace()->btnSavePRAClick();
    Find<QAction>(*w, "actPageBees")->trigger();
    Type(Editor("BE_box", "frameINPUT_SC_BE", "EF_B"), QStringLiteral("40"));
    w->show();
    dialogs.Answers = {mbYes};
    QVERIFY(w->close());
    Stop();
    QCOMPARE(QueryDatabase(main, QStringLiteral("SELECT EF_B FROM sc_bees WHERE id = 2")).toDouble(), 40.0);
    Start();
    QCOMPARE(data->aqryBE->RecordCount() > 0, true);
    ChoosePRA(QStringLiteral("Glyphosate, field crop"));
    QCOMPARE(w->Manager().CurrentPRA->Bees.Scenario.FindValue("EF_B")->Value, 40.0);
  }
  // The saved row of a PRA, one column.
  QVariant PRAColumn(const QString& pra, const char* column) {
    return QueryDatabase(main, QStringLiteral("SELECT %1 FROM pra WHERE name = '%2'").arg(QLatin1String(column), pra));
  }
  // An unsaved PRA is marked by " *" at the end of both the window title and the PRA list's title;
  // Marked needs both.
  bool Marked() {
    return w->windowTitle().endsWith(QStringLiteral(" *")) &&
           Find<TframeManageItem>(*w, "frameManagePRA")->title().endsWith(QStringLiteral(" *"));
  }

  // With periodic saving off, a changed choice marks the PRA, and moving to another PRA or making
  // a new one asks first: Cancel stays, Yes saves and moves on, No discards and moves on.
  void unsavedChoicesAreMarkedAndAskedAboutBeforeAnotherPRA() {
    QVERIFY(WriteSettings(*home, main, ai, "savefilesperiodically=0\n"));
    Start();
    const QString glyphosate = QStringLiteral("Glyphosate, field crop");
    const QString azoxystrobin = QStringLiteral("Azoxystrobin, Mediterranean");
    ChoosePRA(glyphosate);
    QVERIFY(!Marked());
    const QVariant aqBefore = PRAColumn(glyphosate, "aq_id");
    Find<TLookupCombo>(*w, "lkpAQ")->SetKeyValue(3);
    QVERIFY(ws().HasUnsavedChanges());
    QVERIFY(Marked());
    QVERIFY(dialogs.Texts.isEmpty()); // nothing saved, nothing asked yet

    // Cancel refuses the switch; the choices on screen and the stored row stay.
    dialogs.Answers = {mbCancel};
    ChoosePRA(azoxystrobin);
    QCOMPARE(dialogs.Texts.size(), 1);
    QVERIFY(dialogs.Texts.last().contains(glyphosate));
    auto* list = Find<TframeManageItem>(*w, "frameManagePRA");
    QCOMPARE(Find<TLookupCombo>(*list, "dbLkp")->currentText(), glyphosate); // the choices on screen stay
    QCOMPARE(Find<TLookupCombo>(*w, "lkpAQ")->KeyValue(), 3);
    QCOMPARE(PRAColumn(glyphosate, "aq_id"), aqBefore);
    QVERIFY(Marked());

    dialogs.Answers = {mbYes}; // save, then go on
    ChoosePRA(azoxystrobin);
    QCOMPARE(PRAColumn(glyphosate, "aq_id").toInt(), 3);
    QCOMPARE(Find<TLookupCombo>(*list, "dbLkp")->currentText(), azoxystrobin);
    QCOMPARE(Find<TLookupCombo>(*w, "lkpAQ")->KeyValue(), PRAColumn(azoxystrobin, "aq_id").toInt());
    QVERIFY(!Marked());

    // New asks first as well; Cancel makes nothing.
    Find<TLookupCombo>(*w, "lkpDI")->SetKeyValue(PRAColumn(azoxystrobin, "di_id").toInt() == 3 ? 2 : 3);
    const QVariant pras = QueryDatabase(main, QStringLiteral("SELECT COUNT(*) FROM pra"));
    dialogs.Texts.clear();
    dialogs.Answers = {mbCancel};
    // New asks as well; Cancel makes no PRA.
    list->btnNewClick();
    QCOMPARE(dialogs.Texts.size(), 1);
    QVERIFY(dialogs.Texts.last().contains(azoxystrobin));
    QCOMPARE(QueryDatabase(main, QStringLiteral("SELECT COUNT(*) FROM pra")), pras);
    QCOMPARE(Find<TLookupCombo>(*list, "dbLkp")->currentText(), azoxystrobin);
    QVERIFY(Marked());

    const QVariant azoxystrobinGw = PRAColumn(azoxystrobin, "gw_id");
    Find<TLookupCombo>(*w, "lkpGW")->SetKeyValue(azoxystrobinGw.toInt() == 1 ? 2 : 1);
    dialogs.Answers = {mbNo}; // discard
    ChoosePRA(glyphosate);
    QCOMPARE(PRAColumn(azoxystrobin, "gw_id"), azoxystrobinGw);
    QCOMPARE(Find<TLookupCombo>(*list, "dbLkp")->currentText(), glyphosate);
    // Back on glyphosate the aquatic choice 3, saved earlier, shows again.
    QCOMPARE(Find<TLookupCombo>(*w, "lkpAQ")->KeyValue(), 3);
    QVERIFY(!Marked());
  }

  // Save through the action writes the PRA and says so in the status bar; with periodic saving on,
  // each change is written at once without a question, except on a protected PRA.
  void saveSaysWhatItDidAndAutomaticSavingAsksNothing() {
    QVERIFY(WriteSettings(*home, main, ai, "savefilesperiodically=0\n"));
    Start();
    const QString glyphosate = QStringLiteral("Glyphosate, field crop");
    ChoosePRA(glyphosate);
    Find<TLookupCombo>(*w, "lkpGW")->SetKeyValue(2);
    Find<QAction>(*w, "actSavePRA")->trigger(); // Ctrl+S
    QCOMPARE(PRAColumn(glyphosate, "gw_id").toInt(), 2);
    QCOMPARE(w->statusBar()->currentMessage(), QStringLiteral("Saved \"Glyphosate, field crop\""));
    QVERIFY(!Marked());
    Stop();

    QVERIFY(WriteSettings(*home, main, ai, "savefilesperiodically=1\n"));
    Start();
    ChoosePRA(glyphosate);
    Find<TLookupCombo>(*w, "lkpGW")->SetKeyValue(3);
    QCOMPARE(PRAColumn(glyphosate, "gw_id").toInt(), 3); // saved as it changed
    QVERIFY(!Marked());
    QVERIFY(dialogs.Texts.isEmpty());
    // A protected PRA is never written behind the user's back.
    const int reference = QueryDatabase(main, QStringLiteral("SELECT id FROM pra WHERE readonly <> 0")).toInt();
    // ShowSavedPRA opens the protected PRA; changing it marks it but writes nothing.
    QVERIFY(ws().ShowSavedPRA(reference));
    const QVariant referenceGw = PRAColumn(QStringLiteral("Reference assessment"), "gw_id");
    Find<TLookupCombo>(*w, "lkpGW")->SetKeyValue(referenceGw.toInt() == 3 ? 2 : 3);
    QCOMPARE(PRAColumn(QStringLiteral("Reference assessment"), "gw_id"), referenceGw);
    QVERIFY(Marked());
  }

  // Saving the read-only PRA warns, and Yes makes a copy named in the item dialog that carries the
  // choices on screen, is editable and becomes the PRA shown.
  void saveOnTheReadOnlyPRAOffersACopyThatTakesTheChoices() {
    QVERIFY(WriteSettings(*home, main, ai, "savefilesperiodically=0\n"));
    Start();
    const int reference = QueryDatabase(main, QStringLiteral("SELECT id FROM pra WHERE readonly <> 0")).toInt();
    QVERIFY(ws().ShowSavedPRA(reference));
    const QVariant referenceAq = PRAColumn(QStringLiteral("Reference assessment"), "aq_id");
    // An aquatic id different from the reference's.
    const int other = referenceAq.toInt() == 3 ? 2 : 3;
    Find<TLookupCombo>(*w, "lkpAQ")->SetKeyValue(other);
    dialogs.Answers = {mbYes};
    AnswerItemDialog(true, QStringLiteral("My orchard"));
    ws().btnSavePRAClick();
    QVERIFY(dialogs.Texts.last().startsWith(QStringLiteral("\"Reference assessment\" is read only")));
    QCOMPARE(PRAColumn(QStringLiteral("Reference assessment"), "aq_id"), referenceAq);
    QCOMPARE(PRAColumn(QStringLiteral("My orchard"), "aq_id").toInt(), other);
    QCOMPARE(PRAColumn(QStringLiteral("My orchard"), "ai_id"),
             PRAColumn(QStringLiteral("Reference assessment"), "ai_id"));
    QCOMPARE(PRAColumn(QStringLiteral("My orchard"), "readonly").toInt(), 0);
    // The placeholder of the description is not stored as one.
    QCOMPARE(PRAColumn(QStringLiteral("My orchard"), "descr").toString(), QString());
    QCOMPARE(Find<TLookupCombo>(*w, "frameManagePRA/dbLkp")->currentText(), QStringLiteral("My orchard"));
    QCOMPARE(Find<TLookupCombo>(*w, "lkpAQ")->KeyValue(), other);
    QVERIFY(!Marked());
  }

  // Closing with unsaved choices asks about them; after a saving close the next start shows the
  // same PRA, its choices and the page last open.
  void closingAsksAboutUnsavedChoicesAndTheNextStartShowsThePRAAndPage() {
    QVERIFY(WriteSettings(*home, main, ai, "savefilesperiodically=0\n"));
    Start();
    const QString azoxystrobin = QStringLiteral("Azoxystrobin, Mediterranean");
    ChoosePRA(azoxystrobin);
    Find<TLookupCombo>(*w, "lkpDI")->SetKeyValue(3);
    Find<QAction>(*w, "actPageAquatic")->trigger();
    w->show();
    dialogs.Answers = {mbYes, mbCancel}; // close, but not without the choices
    // close returns false, the window stays and the choices stay marked.
    QVERIFY(!w->close());
    QVERIFY(w->isVisible());
    QVERIFY(Marked());
    Find<QAction>(*w, "actPageAquatic")->trigger();
    dialogs.Answers = {mbYes, mbYes}; // close, saving them
    QVERIFY(w->close());
    QCOMPARE(PRAColumn(azoxystrobin, "di_id").toInt(), 3);
    Stop();

    // The next start shows the saved PRA, its diet choice and the page last open.
    Start();
    QCOMPARE(Find<TLookupCombo>(*w, "frameManagePRA/dbLkp")->currentText(), azoxystrobin);
    QCOMPARE(Find<TLookupCombo>(*w, "lkpDI")->KeyValue(), 3);
    QCOMPARE(w->CurrentPage(), Find<QWidget>(*w, "tsAquatic"));
    QCOMPARE(w->Manager().CurrentPRA->PraId,
             QueryDatabase(main, QStringLiteral("SELECT id FROM pra WHERE name = '%1'").arg(azoxystrobin)).toInt());
    w->show();
    dialogs.Answers = {mbYes};
    QVERIFY(w->close());
    Stop();

    // A PRA that is gone meanwhile: the reference assessment instead.
    {
      // An own connection deletes the PRA while the window is stopped.
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("edit"));
      db.setDatabaseName(main);
      QVERIFY(db.open());
      QVERIFY(QSqlQuery(db).exec(QStringLiteral("DELETE FROM pra WHERE name = '%1'").arg(azoxystrobin)));
    }
    // Called after the block so that no QSqlDatabase using the connection is left, as Qt requires
    // before removing it.
    QSqlDatabase::removeDatabase(QStringLiteral("edit"));
    Start();
    // With the last PRA gone, start falls back to the reference assessment, with its pesticide
    // chosen.
    QCOMPARE(Find<TLookupCombo>(*w, "frameManagePRA/dbLkp")->currentText(), QStringLiteral("Reference assessment"));
    QVERIFY(Find<TLookupCombo>(*w, "lkpAI")->KeyValue() != 0);
  }
};

QTEST_MAIN(TestWorkspace)
#include "tst_workspace.moc"
