// The results page and the pesticide reference list on the real main window,
// with copies of the reference databases; exports read back by xlrd.
#include "GuiTestSupport.h"
#include "TOtherProgram.h"
#include "core/data/TManager.h"
#include "core/data/Tdm.h"
#include "core/model/TPRA.h"
#include "core/report/uValueText.h"
#include "gui/app/TLookupCombo.h"
#include "gui/app/TfrmMain.h"
#include "gui/app/uUtils.h"
#include "gui/report/TRiskProfile.h"
#include "gui/report/uAssessmentReport.h"
#include "gui/report/uExportUI.h"
#include "gui/workspace/TResultsPage.h"
#include "gui/workspace/TWorkspace.h"
#include "gui/workspace/TframeAssessment.h"
#include "gui/workspace/TframeManageItem.h"
#include "support/XlsDump.h"
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStatusBar>

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

namespace {

QStringList Row(const QTableWidget& grid, int row) {
  QStringList cells;
  for (int c = 0; c < grid.columnCount(); ++c)
    cells << (grid.item(row, c) ? grid.item(row, c)->text() : QString());
  return cells;
}

QStringList Column(const QTableWidget& grid, int column) {
  QStringList cells;
  for (int r = 0; r < grid.rowCount(); ++r)
    cells << (grid.item(r, column) ? grid.item(r, column)->text() : QString());
  return cells;
}

} // namespace

class TestResults : public QObject, public TMainWindowFixture {
  Q_OBJECT

  void ChoosePRA(const QString& name) {
    const int id = QueryDatabase(main, QStringLiteral("SELECT id FROM pra WHERE name = '%1'").arg(name)).toInt();
    Find<TframeManageItem>(*w, "frameManagePRA")->dbLkp->SetKeyValue(id);
  }
  void ShowResults(int area) {
    auto* button = Find<QToolButton>(*w->Workspace()->AssessmentFrame(area), "btnResults");
    button->click();
  }
  QWidget* CurrentPage() { return Find<QStackedWidget>(*w, "pcMain")->currentWidget(); }

 private slots:
  void init() {
    Prepare();
    QVERIFY(WriteSettings(*home, main, ai));
  }
  void cleanup() { Finish(); }

  void theMagnifierShowsTheAssessmentsValues() {
    Start();
    ChoosePRA(QStringLiteral("Chlorpyrifos, vegetables"));
    ShowResults(ttAquatic);
    QCOMPARE(CurrentPage()->objectName(), QStringLiteral("tsResults"));
    QCOMPARE(Find<QLabel>(*w, "lblResults1")->text(), QStringLiteral("Results: "));
    QCOMPARE(Find<QLabel>(*w, "lblResults2")->text(),
             QStringLiteral("Physical Scenario: Aquatic assessment input data"));
    QCOMPARE(Find<QLabel>(*w, "lblResults2")->palette().color(QPalette::Window), QColor(0x8FB7CF));

    const TPRA& pra = *w->Manager().CurrentPRA;
    const TAssessment& a = *pra.Aquatic;
    const QStringList captions = {"type", "topic", "name", "label", "value", "unit", "description"};
    auto* summary = Find<QTableWidget>(*w, "sgOutputVarVals");
    auto* values = Find<QTableWidget>(*w, "sgAllVarVals");
    QCOMPARE(Row(*summary, 0), captions);
    QCOMPARE(Row(*values, 0), captions);
    QVERIFY(summary->item(0, 0)->font().bold());

    // The summary lists the scenario's outputs and hidden values; the values
    // grid the pesticide, application and scenario values but no hidden one.
    QStringList outputs, all = {QString()};
    for (const TVariableValue& v : a.Scenario->Values)
      if (v.Variable->VarType == vtOutput || v.Variable->VarType == vtInpHid) outputs << v.Variable->Name;
    QCOMPARE(Column(*summary, 2).mid(1), outputs);
    QCOMPARE(Row(*values, 1), QStringList({"", "", "", "Pesticide:", "", "", "Chlorpyrifos"}));
    const QStringList types = Column(*values, 0).mid(2);
    QVERIFY(!types.contains("INPHID"));
    QVERIFY(types.contains("INTER") && types.contains("OUTPUT") && types.contains("INPUT"));
    QVERIFY(!Column(*summary, 0).contains("INTER"));
    const TVariableValue* ctot = a.Scenario->FindValue("CTOT");
    const int row = Column(*values, 2).indexOf("CTOT");
    QVERIFY(row > 1);
    QCOMPARE(Row(*values, row).mid(0, 6),
             QStringList({"OUTPUT", "SC", "CTOT", ctot->Variable->Label, GridValueText(*ctot), ctot->Variable->Unit}));

    // The area's safe dose under the header, and the overall one on the Home page.
    const QString safe = Find<QWidget>(*w, "tsResults")->findChild<QLabel*>("lblSafeDose")->text();
    QVERIFY2(safe.startsWith("Safe dose of M") && safe.contains("Aquatic ETRWATER_A"), qPrintable(safe));
    QVERIFY(Find<QWidget>(*w, "tsHome")->findChild<QLabel*>("lblSafeDose")->text().contains("no risk"));

    // A complete calculation leaves no messages: the log stays folded and empty.
    QVERIFY(Find<QPlainTextEdit>(*w, "mmLog")->toPlainText().isEmpty());
    QVERIFY(!Find<QPlainTextEdit>(*w, "mmLog")->isVisibleTo(CurrentPage()));
  }

  void thePrintoutIsOnePageWithTheSummary() {
    Start();
    ChoosePRA(QStringLiteral("Chlorpyrifos, vegetables"));
    ShowResults(ttAquatic);
    const QString pdf = qEnvironmentVariable("ZELVAN_KEEP_PRINTOUT", home->filePath(QStringLiteral("summary.pdf")));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    Find<TResultsPage>(*w, "tsResults")->PrintSummary(printer);
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 1);
  }

  void theRiskProfileShowsEveryRatioAndMarksForcedOnes() {
    Start();
    ChoosePRA(QStringLiteral("Chlorpyrifos, vegetables"));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->resize(1400, 900); // room for the profile beside the panels
    QTest::qWait(100);
    auto* profile = Find<QWidget>(*w, "tsHome")->findChild<TRiskProfile*>("chtRiskProfile");
    QVERIFY(profile);
    QCOMPARE(profile->Bars().size(), size_t(9)); // two ratios for three areas, one for the others
    for (const auto& bar : profile->Bars())
      QVERIFY(!bar.Forced);
    if (const QString shot = qEnvironmentVariable("ZELVAN_SCREENSHOT"); !shot.isEmpty())
      w->grab().save(shot + "-home.png");
    // The results page: the area's ratios only; the chart saves as SVG.
    ShowResults(ttNTA);
    auto* areaProfile = Find<QWidget>(*w, "tsResults")->findChild<TRiskProfile*>("chtRiskProfile");
    QCOMPARE(areaProfile->Bars().size(), size_t(2));
    const QString svg = home->filePath(QStringLiteral("profile.svg"));
    QVERIFY(areaProfile->SaveSvg(svg));
    QFile file(svg);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("<svg"));
    if (const QString shot = qEnvironmentVariable("ZELVAN_SCREENSHOT"); !shot.isEmpty())
      w->grab().save(shot + "-results.png");
  }

  void aForcedRatioIsHatchedAndSaysSo() {
    Start();
    ChoosePRA(QStringLiteral("Chlorpyrifos, vegetables"));
    TPRA pra(w->Manager().Service->VariableList);
    for (int t = 0; t < TOPIC_TYPE_COUNT; ++t)
      pra.GetTopic(t)->CopyLoaded(*w->Manager().CurrentPRA->GetTopic(t));
    // The half-life of the water-sediment system only feeds the averages over
    // time: without it the inputs are incomplete, yet the acute ratio comes out.
    pra.PesticideTopic->SetValue("DT50_SYSTEM", UNDEFINED_VALUE);
    pra.CalculateAll(false);
    QVERIFY(pra.Aquatic->Scenario->IsUndefined("ETRWATER_A"));
    pra.Aquatic->Calculate(); // forced
    TRiskProfile profile;
    profile.SetPRA(pra, {ttAquatic});
    bool forced = false;
    for (const auto& bar : profile.Bars())
      forced = forced || (bar.Label == "Aquatic ETRWATER_A" && bar.Forced);
    QVERIFY2(forced, "a forced ratio drawn as calculated");
  }

  void theLogListsTheMessagesOfEachTopic() {
    Start();
    ChoosePRA(QStringLiteral("Chlorpyrifos, vegetables"));
    TPRA& pra = *w->Manager().CurrentPRA;
    pra.PesticideTopic->AddMessage(QStringLiteral("pesticide message"));
    pra.Groundwater->Scenario->AddMessage(QStringLiteral("scenario message"));
    ShowResults(ttGroundwater);
    auto* log = Find<QPlainTextEdit>(*w, "mmLog");
    QCOMPARE(log->toPlainText().split('\n'), QStringList({"Errors occured!", QString(38, '-'), "Pesticide",
                                                          "pesticide message", "Scenario", "scenario message"}));
    QVERIFY(log->isVisibleTo(CurrentPage()));
    QCOMPARE(log->height(), 15 * 6 + 20);
    // The next area replaces the filling: the pesticide's messages again, not
    // the groundwater scenario's.
    ShowResults(ttAquatic);
    QCOMPARE(log->toPlainText().split('\n'),
             QStringList({"Errors occured!", QString(38, '-'), "Pesticide", "pesticide message"}));
  }

  void exportWritesTheValuesGridAndOffersToOpenIt() {
    Start();
    ChoosePRA(QStringLiteral("Chlorpyrifos, vegetables"));
    ShowResults(ttBees);
    auto* values = Find<QTableWidget>(*w, "sgAllVarVals");
    const QString path = home->filePath(QStringLiteral("results.xls"));
    chosenExports << path;
    dialogs.Answers << mbNo;
    Find<QPushButton>(*w, "btnExportResults")->click();
    QCOMPARE(dialogs.Texts, QStringList({"Ready exporting!\n\rOpen file?"}));
    QVERIFY(Find<QPushButton>(*w, "btnExportResults")->isEnabled());
    QCOMPARE(Find<QProgressBar>(*w, "pbMain")->value(), 0);
    const QJsonObject book = ReadWorkbook(path);
    QCOMPARE(SheetNames(book), QStringList({"Sheet2", "Sheet1"}));
    const QJsonObject sheet = Sheet(book, 0);
    for (int r = 0; r < values->rowCount(); ++r)
      for (int c = 0; c < 7; ++c)
        QCOMPARE(CellText(sheet, r, c), values->item(r, c) ? values->item(r, c)->text() : QString());
    QCOMPARE(CellStyle(sheet, 0, 0)["bold"].toBool(), true);

    // A folder that is gone: an error naming it, no question, the button back.
    dialogs.Texts.clear();
    chosenExports << home->filePath(QStringLiteral("gone/results.xls"));
    Find<QPushButton>(*w, "btnExportResults")->click();
    QCOMPARE(dialogs.Texts.size(), 1);
    QVERIFY2(dialogs.Texts.first().startsWith("The export failed.") && dialogs.Texts.first().contains("gone"),
             qPrintable(dialogs.Texts.first()));
    QVERIFY(Find<QPushButton>(*w, "btnExportResults")->isEnabled());
    // A cancelled dialog writes nothing and asks nothing.
    dialogs.Texts.clear();
    Find<QPushButton>(*w, "btnExportResults")->click();
    QVERIFY(dialogs.Texts.isEmpty());
  }

  void thePesticideListShowsAndExportsThePesticideDatabase() {
    Start();
    Find<QAction>(*w, "actPesticideList")->trigger();
    QCOMPARE(CurrentPage()->objectName(), QStringLiteral("tsPesticideList"));
    auto* grid = Find<QTableView>(*w, "cxgrdPesticideList");
    const int count = QueryDatabase(ai, QStringLiteral("SELECT COUNT(*) FROM EXPORT_0")).toInt();
    QCOMPARE(grid->model()->rowCount(), count);
    QCOMPARE(grid->model()->columnCount(), 3);
    QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString().toUpper(), QStringLiteral("AI_NAME"));
    QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);

    const QString path = home->filePath(QStringLiteral("pesticides.xls"));
    chosenExports << path;
    Find<QPushButton>(*w, "btnExportToExcelPesticideList")->click();
    QVERIFY(dialogs.Texts.isEmpty()); // this export asks nothing afterwards
    const QJsonObject sheet = Sheet(ReadWorkbook(path), 0);
    QCOMPARE(CellText(sheet, 0, 1).toUpper(), QStringLiteral("AI_NAME"));
    QCOMPARE(CellText(sheet, 1, 1), grid->model()->index(0, 1).data().toString());
    QCOMPARE(CellText(sheet, count, 0), grid->model()->index(count - 1, 0).data().toString()); // ids as numbers
    QVERIFY(sheet["cells"]["1,0"]["value"].isDouble());
  }

  void aPesticideDatabaseWithoutItsTableSaysSoAndStaysOnThePage() {
    Start();
    QVERIFY(TOtherProgram(ai).Run(QStringLiteral("ALTER TABLE EXPORT_0 RENAME TO gone")));
    Find<QAction>(*w, "actPageHome")->trigger();
    Find<QAction>(*w, "actPesticideList")->trigger();
    QCOMPARE(CurrentPage()->objectName(), QStringLiteral("tsHome"));
    QCOMPARE(dialogs.Texts.size(), 1);
    QVERIFY2(dialogs.Texts.first().startsWith("The pesticide reference list cannot be read."),
             qPrintable(dialogs.Texts.first()));
  }
  // The text of a written PDF, as poppler reads it.
  static QString PdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
  }

  void theReportHoldsTheItemsEveryRatioAsTheResultsPageShowsItAndTheDatabases() {
    Start();
    ChoosePRA(QStringLiteral("Chlorpyrifos, vegetables"));
    // Every ETR as the results page writes it in its values grid.
    QStringList ratios;
    for (int area : HomeAreaOrder) {
      ShowResults(area);
      auto* values = Find<QTableWidget>(*w, "sgAllVarVals");
      for (int r = 1; r < values->rowCount(); ++r)
        if (values->item(r, 2) && values->item(r, 2)->text().startsWith(QLatin1String("ETR")) && values->item(r, 4))
          ratios << values->item(r, 2)->text() + QLatin1Char(' ') + values->item(r, 4)->text();
    }
    QVERIFY(ratios.size() >= 9);
    const QString out = home->filePath(QStringLiteral("report.pdf"));
    TfrmMain::ChooseReportFile = [&](QWidget*) { return out; };
    dialogs.Answers = {mbNo}; // do not open it
    Find<QPushButton>(*Find<QWidget>(*w, "tsHome"), "btnReport")->click();
    QVERIFY(QFileInfo::exists(out));
    QCOMPARE(w->statusBar()->currentMessage(), QStringLiteral("Report written to \"%1\"").arg(out));
    const QString text = PdfText(out).simplified();
    QVERIFY2(!text.isEmpty(), "pdftotext read nothing");
    for (const QString& expected :
         {QStringLiteral("Chlorpyrifos, vegetables"), QStringLiteral("Chlorpyrifos"), FileSha256(main), FileSha256(ai),
          QStringLiteral("Zelvan %1").arg(GetVersionText(true, false))})
      QVERIFY2(text.contains(expected), qPrintable(expected));
    QCOMPARE(FileSha256(main).size(), 64);
    // In the values tables each ratio stands on one line with its name first.
    for (const QString& ratio : ratios) {
      const QString name = ratio.section(QLatin1Char(' '), 0, 0);
      const QString value = ratio.section(QLatin1Char(' '), 1);
      static const QRegularExpression space(QStringLiteral("\\s+"));
      bool found = false;
      for (const QString& line : PdfText(out).split(QLatin1Char('\n')))
        if (line.simplified().startsWith(name + QLatin1Char(' ')) && line.split(space).contains(value)) found = true;
      QVERIFY2(found, qPrintable(ratio));
    }
  }

  void theComparisonReportSetsTheColumnsSideBySide() {
    Start();
    Find<QAction>(*w, "actCompare")->trigger();
    const QString out = home->filePath(QStringLiteral("compare.html"));
    TfrmMain::ChooseReportFile = [&](QWidget*) { return out; };
    dialogs.Answers = {mbNo};
    Find<QPushButton>(*w, "btnCompareReport")->click();
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    QVERIFY(html.contains(QLatin1String("<h2>Comparison</h2>")));
    QCOMPARE(html.count(QLatin1String("<svg")), 3); // a risk profile per column, drawn as vectors
    QVERIFY(html.contains(FileSha256(ai)));
  }
};

QTEST_MAIN(TestResults)
#include "tst_results.moc"
