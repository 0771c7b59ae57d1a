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
#include <QPageSize>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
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
    Find<TLookupCombo>(*w, "frameManagePRA/dbLkp")->SetKeyValue(id);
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
    const TAssessment& a = pra.Aquatic;
    const QStringList captions = {"type", "topic", "name", "label", "value", "unit", "description"};
    auto* summary = Find<QTableWidget>(*w, "sgOutputVarVals");
    auto* values = Find<QTableWidget>(*w, "sgAllVarVals");
    QCOMPARE(Row(*summary, 0), captions);
    QCOMPARE(Row(*values, 0), captions);
    QVERIFY(summary->item(0, 0)->font().bold());

    // The summary lists the scenario's outputs and hidden values; the values
    // grid the pesticide, application and scenario values but no hidden one.
    QStringList outputs, all = {QString()};
    for (const TVariableValue& v : a.Scenario.Values)
      if (v.Variable->VarType == vtOutput || v.Variable->VarType == vtInpHid) outputs << v.Variable->Name;
    QCOMPARE(Column(*summary, 2).mid(1), outputs);
    QCOMPARE(Row(*values, 1), QStringList({"", "", "", "Pesticide:", "", "", "Chlorpyrifos"}));
    const QStringList types = Column(*values, 0).mid(2);
    QVERIFY(!types.contains("INPHID"));
    QVERIFY(types.contains("INTER") && types.contains("OUTPUT") && types.contains("INPUT"));
    QVERIFY(!Column(*summary, 0).contains("INTER"));
    const TVariableValue* ctot = a.Scenario.FindValue("CTOT");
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

  // The printout names the assessment and holds every value, readably, on
  // as many pages as it takes: printed to PDF and read back as text.
  void thePrintoutNamesTheAssessmentAndHoldsEveryValue() {
    Start();
    ChoosePRA(QStringLiteral("Chlorpyrifos, vegetables"));
    ShowResults(ttAquatic);
    const QString pdf = qEnvironmentVariable("ZELVAN_KEEP_PRINTOUT", home->filePath(QStringLiteral("summary.pdf")));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setOutputFileName(pdf);
    Find<TResultsPage>(*w, "tsResults")->PrintSummary(printer);
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY2(pdftotext.waitForFinished(30000) && pdftotext.exitCode() == 0, "pdftotext (poppler-utils) is needed");
    QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    for (const auto& [ligature, letters] :
         {std::pair{u"\ufb01", "fi"}, {u"\ufb00", "ff"}, {u"\ufb03", "ffi"}, {u"\ufb02", "fl"}})
      text.replace(QString::fromUtf16(ligature), QLatin1String(letters));
    const QString flat = text.simplified();
    const QStringList lines = text.split(QLatin1Char('\n'));
    const TPRA& pra = *w->Manager().CurrentPRA;
    const QStringList named = {QStringLiteral("Chlorpyrifos, vegetables"),
                               pra.PesticideName,
                               pra.ApplicationName,
                               pra.Aquatic.Scenario.Name,
                               QStringLiteral("Zelvan %1.%2 Build").arg(ZELVAN_VERSION_MAJOR).arg(ZELVAN_VERSION_MINOR),
                               QFileInfo(main).fileName(),
                               QFileInfo(ai).fileName(),
                               QDate::currentDate().toString(QLocale().dateFormat(QLocale::ShortFormat))};
    for (const QString& name : named)
      QVERIFY2(!name.isEmpty() && flat.contains(name), qPrintable(name + " not in\n" + text.left(2000)));
    // Every value of the area, summary and values grid, as the page shows it.
    const auto* values = Find<QTableWidget>(*w, "sgAllVarVals");
    const auto* summary = Find<QTableWidget>(*w, "sgOutputVarVals");
    int checked = 0;
    for (const QTableWidget* grid : {summary, values})
      for (int r = 1; r < grid->rowCount(); ++r)
        if (grid->item(r, 2) && grid->item(r, 4) && !grid->item(r, 2)->text().isEmpty()) {
          // The name and its value on one line of the page (the label may wrap).
          const QString name = grid->item(r, 2)->text(), value = grid->item(r, 4)->text();
          const QRegularExpression row(QStringLiteral("(^|\\s)%1\\s.*\\s%2(\\s|$)")
                                           .arg(QRegularExpression::escape(name), QRegularExpression::escape(value)));
          QVERIFY2(std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return row.match(l).hasMatch(); }),
                   qPrintable(name + " " + value));
          ++checked;
        }
    QVERIFY(checked > 40);
    // More than one page, each at a readable size (not 7 pt squeezed onto one).
    QVERIFY2(text.count(QLatin1Char('\f')) >= 2, qPrintable(QString::number(text.count(QLatin1Char('\f')))));
  }

  void theRiskProfileShowsEveryRatioAndMarksForcedOnes() {
    Start();
    ChoosePRA(QStringLiteral("Chlorpyrifos, vegetables"));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->resize(1400, 900); // room for the profile beside the panels
    auto* profile = Find<QWidget>(*w, "tsHome")->findChild<TRiskProfile*>("chtRiskProfile");
    QVERIFY(profile);
    QTRY_VERIFY(profile->isVisible());           // the layout has taken the new size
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

  // At 1024x768 the grids show every label and value whole, and the
  // description fills the width instead of an empty band.
  void theResultsGridsShowTheirTextsWhole() {
    Start();
    ChoosePRA(QStringLiteral("Chlorpyrifos, vegetables"));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->resize(1024, 768);
    ShowResults(ttAquatic);
    // Once the layout has taken the new size: the first text cut or a grid
    // short of the width, none when all is well.
    const auto firstFault = [&] {
      for (const char* name : {"sgOutputVarVals", "sgAllVarVals"}) {
        const auto* grid = Find<QTableWidget>(*w, name);
        for (int c = 0; c + 1 < grid->columnCount(); ++c)
          for (int r = 0; r < grid->rowCount(); ++r)
            if (const QTableWidgetItem* item = grid->item(r, c)) {
              const QFontMetrics fm(item->font());
              if (fm.horizontalAdvance(item->text()) >= grid->columnWidth(c))
                return QStringLiteral("%1 row %2: %3").arg(name).arg(r).arg(item->text());
            }
        int total = 0;
        for (int c = 0; c < grid->columnCount(); ++c)
          total += grid->columnWidth(c);
        if (total < grid->viewport()->width() - 2) return QStringLiteral("%1 narrower than its view").arg(name);
      }
      return QString();
    };
    QTRY_COMPARE(firstFault(), QString());
  }

  // Copper oxychloride leaves four areas without ratios: Home states no
  // overall safe dose but which areas are missing, and the profile keeps a
  // labelled, empty row for each ratio not calculated. At 1024x768 the safe
  // dose no longer runs over the panels' column captions.
  void anIncompleteAssessmentHasNoOverallSafeDose() {
    Start();
    ChoosePRA(QStringLiteral("Chlorpyrifos, vegetables"));
    const int copper =
        QueryDatabase(ai, QStringLiteral("SELECT ID FROM EXPORT_0 WHERE AI_NAME = 'Copper oxychloride'")).toInt();
    Find<TLookupCombo>(*w, "lkpAI")->SetKeyValue(copper);
    QCOMPARE(Find<TLookupCombo>(*w, "lkpAI")->currentText(), QStringLiteral("Copper oxychloride"));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->resize(1024, 768);
    auto* safe = Find<QWidget>(*w, "tsHome")->findChild<QLabel*>("lblSafeDose");
    QVERIFY2(safe->text().contains("incomplete: aquatic, terrestrial, groundwater, dietary not calculated") &&
                 !safe->text().contains("&le;"),
             qPrintable(safe->text()));
    // Once the layout has taken the new size, no caption under the safe dose.
    const QWidget* heading = Find<QWidget>(*w, "pnlAssessmentHeading");
    const auto captionUnder = [&] {
      for (const QLabel* caption : heading->findChildren<QLabel*>()) {
        const QRect at(caption->mapTo(w.get(), QPoint(0, 0)), caption->size());
        const QRect dose(safe->mapTo(w.get(), QPoint(0, 0)), safe->size());
        if (at.intersects(dose)) return caption->text();
      }
      return QString();
    };
    QTRY_COMPARE(captionUnder(), QString());
    QVERIFY(safe->isVisible() && safe->height() >= safe->heightForWidth(safe->width()) - 1); // not cut
    auto* profile = Find<QWidget>(*w, "tsHome")->findChild<TRiskProfile*>("chtRiskProfile");
    QCOMPARE(profile->Bars().size(), size_t(9));
    QStringList empty;
    for (const auto& bar : profile->Bars())
      if (!bar.Calculated) empty << bar.Label;
    QCOMPARE(empty, QStringList({"Aquatic ETRWATER_A", "Aquatic ETRWATER_C", "Terrestrial ETRSOIL_A",
                                 "Terrestrial ETRSOIL_C", "Groundwater ETRGW", "Dietary ETRDIET"}));
    const TRiskProfile::TLayout l = profile->Layout(QRect(0, 0, 520, 260));
    for (const QString& label : empty)
      QVERIFY2(std::count(l.TextStrings.begin(), l.TextStrings.end(), label) == 1, qPrintable(label));
    QCOMPARE(std::count(l.TextStrings.begin(), l.TextStrings.end(), QStringLiteral("not calculated")), 6);
  }

  // The axis keeps a readable window: a ratio of 5.9E-24 no longer stretches
  // it to 1E-24 but ends in an arrow with its number; no text overlaps another
  // or a line, and everything stays inside the chart.
  void theRiskProfileIsReadable() {
    TRiskProfile profile;
    profile.SetBars({{"Aquatic ETRWATER_A", 0.35, false},
                     {"Aquatic ETRWATER_C", 150, true},
                     {"Groundwater ETRGW", 5.9e-24, false},
                     {"Bees ETRBEE", 2e-5, false}, // just outside: widens the axis
                     {"NTA ETRNTA_IF", 3e7, false},
                     {"Dietary ETRDIET", UNDEFINED_VALUE, false, false}},
                    "PRA: p \u00b7 Pesticide: q \u00b7 Application scheme: r");
    for (const QRect rect : {QRect(0, 0, 300, 180), QRect(0, 0, 520, 260), QRect(0, 0, 900, 400)}) {
      const TRiskProfile::TLayout l = profile.Layout(rect, true);
      QCOMPARE(l.LowDecade, -5);
      QCOMPARE(l.HighDecade, 4);
      QCOMPARE(l.Beyond, (std::vector<int>{0, 0, -1, 0, 1, 0}));
      for (size_t i = 0; i < l.Texts.size(); ++i) {
        QVERIFY2(QRectF(rect).contains(l.Texts[i]), qPrintable(l.TextStrings[i]));
        for (double x : l.Lines)
          QVERIFY2(i == 0 || !(l.Texts[i].left() < x && x < l.Texts[i].right() && l.Texts[i].bottom() > l.Plot.top() &&
                               l.Texts[i].top() < l.Plot.bottom()),
                   qPrintable(l.TextStrings[i]));
        for (size_t j = i + 1; j < l.Texts.size(); ++j)
          QVERIFY2(!l.Texts[i].intersects(l.Texts[j]), qPrintable(l.TextStrings[i] + " / " + l.TextStrings[j]));
      }
      for (const char* shown : {"ETR 1", "ETR 100", "5.9E-24", "3E07", "1.5E02 forced", "forced: inputs incomplete",
                                "not calculated", "1E-05"})
        QVERIFY2(std::count(l.TextStrings.begin(), l.TextStrings.end(), QString::fromUtf8(shown)) == 1, shown);
    }
    // Saved: titled, the extension added, the title inside the picture.
    QTemporaryDir dir;
    const QString png = profile.SaveChart(dir.filePath("chart"), "png");
    QCOMPARE(png, dir.filePath("chart.png"));
    QVERIFY(QImage(png).height() > 0);
    const QString svg = profile.SaveChart(dir.filePath("chart.SVG"), "png");
    QCOMPARE(svg, dir.filePath("chart.SVG"));
    QFile file(svg);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.contains("Risk profile: PRA: p"));
    QVERIFY2(text.contains(QDate::currentDate().toString(Qt::ISODate).toUtf8()), "the date");
    QVERIFY(profile.Title().startsWith("PRA: p \u00b7 Pesticide: q \u00b7 Application scheme: r \u00b7 "));
  }

  void aForcedRatioIsHatchedAndSaysSo() {
    Start();
    ChoosePRA(QStringLiteral("Chlorpyrifos, vegetables"));
    TPRA pra(w->Manager().Service->VariableList);
    for (int t = 0; t < TOPIC_TYPE_COUNT; ++t)
      pra.GetTopic(t)->CopyLoaded(*w->Manager().CurrentPRA->GetTopic(t));
    // The half-life of the water-sediment system only feeds the averages over
    // time: without it the inputs are incomplete, yet the acute ratio comes out.
    pra.PesticideTopic.SetValue("DT50_SYSTEM", UNDEFINED_VALUE);
    pra.CalculateAll(false);
    QVERIFY(pra.Aquatic.Scenario.IsUndefined("ETRWATER_A"));
    pra.Aquatic.Calculate(); // forced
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
    pra.PesticideTopic.AddMessage(QStringLiteral("pesticide message"));
    pra.Groundwater.Scenario.AddMessage(QStringLiteral("scenario message"));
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
    QCOMPARE(w->statusBar()->currentMessage(), QStringLiteral("Exported to \"%1\"").arg(path));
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

  // "Open file?" answered Yes on a desktop without a program for the file
  // (the offscreen platform has none): the user learns that the file was
  // written, where, and that nothing could open it.
  void openingAnExportWithoutAProgramSaysWhereTheFileIs() {
    Start();
    ChoosePRA(QStringLiteral("Chlorpyrifos, vegetables"));
    ShowResults(ttBees);
    const QString path = home->filePath(QStringLiteral("results.xls"));
    chosenExports << path;
    dialogs.Answers << mbYes;
    Find<QPushButton>(*w, "btnExportResults")->click();
    QCOMPARE(dialogs.Texts.size(), 2);
    QCOMPARE(dialogs.Texts.first(), QStringLiteral("Ready exporting!\n\rOpen file?"));
    const QString told = dialogs.Texts.last();
    QVERIFY2(told.startsWith("The file was written:") && told.contains(QDir::toNativeSeparators(path)) &&
                 told.contains("No application could open it"),
             qPrintable(told));
    QVERIFY(QFile::exists(path));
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
