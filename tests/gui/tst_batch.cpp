// The batch page on the real main window, with copies of the reference
// databases and the shipped template.
#include "GuiTestSupport.h"
#include "core/data/TManager.h"
#include "core/data/Tdm.h"
#include "core/model/TPRA.h"
#include "core/report/uValueText.h"
#include "gui/app/TLookupCombo.h"
#include "gui/app/TfrmMain.h"
#include "gui/batch/TBatchPage.h"
#include "gui/batch/TBatchResults.h"
#include "gui/report/uExportUI.h"
#include "support/XlsDump.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

class TestBatch : public QObject, public TMainWindowFixture {
  Q_OBJECT

  QString tavex;

  void Start(const QByteArray& extraSettings = QByteArray()) {
    QVERIFY(WriteSettings(*home, main, ai,
                          "UseApplicationScenarioBatchFile=true\nLoadInputDatabase=true\n" + extraSettings));
    TMainWindowFixture::Start();
  }
  TBatchPage& Page() { return *Find<TBatchPage>(*w, "tsASB"); }
  QString Count() { return Find<QLabel>(*w, "lblBatchCaseCount1")->text(); }
  QString WriteCsv(const QString& name, const QByteArray& rows) {
    QFile f(home->filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write("location,farm,plot,crop,pesticide_id,pesticide,MSTACKED,M,N,DT,DRIFT,DRIFTDITCH\n" + rows);
    return f.fileName();
  }

 private slots:
  void init() {
    Prepare();
    tavex = CopyReference(*home, QStringLiteral("tavex-sample.sqlite"), QStringLiteral("tavex.sqlite"));
  }
  void cleanup() { Finish(); }

  void startUpReopensTheLastSourceAndCountsItsCases() {
    Start("ApplicationScenarioBatchFileType=1\nDatabaseNameTavex_ASB=" + tavex.toUtf8() + "\n");
    QCOMPARE(Find<QLineEdit>(*w, "edtASBFileName")->text(), tavex);
    QCOMPARE(Count(), QStringLiteral("  no. scenario(s) selected : 100"));
    QVERIFY(Find<QPlainTextEdit>(*w, "mmWarnings")->toPlainText().isEmpty());
    auto* grid = Find<QTableView>(*w, "cxgrdBatch");
    QCOMPARE(grid->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("(id)"));
    QCOMPARE(grid->model()->headerData(6, Qt::Horizontal).toString(), QStringLiteral("M stacked"));
  }

  void sortingAndFilteringChooseTheCasesARunTakes() {
    Start();
    const QString csv = WriteCsv("cases.csv", "B,F2,P1,Apple,1,Glyphosate,10,5,2,7,,\n"
                                              "A,F1,P2,Pear,9,Imidacloprid,10,5,2,7,,\n"
                                              "A,F3,P3,Apple,8,Chlorpyrifos,10,5,2,7,,\n"
                                              "C,F9,P4,Apple,0,x,10,5,2,7,,\n");
    QVERIFY(Page().OpenSource(csv, bkSpreadsheet));
    QCOMPARE(Count(), QStringLiteral("  no. scenario(s) selected : 4"));
    // The problem of row 5 is on the Warnings tab, which comes to the front.
    const QString warnings = Find<QPlainTextEdit>(*w, "mmWarnings")->toPlainText();
    QVERIFY2(warnings.contains("Row 5 (record 4):\n - Pesticide id: zero"), qPrintable(warnings));
    auto* grid = Find<QTableView>(*w, "cxgrdBatch");
    auto* model = static_cast<TBatchGridModel*>(grid->model());
    const auto column = [&](int c) {
      QStringList cells;
      for (int r = 0; r < model->rowCount(); ++r)
        cells << model->index(r, c).data().toString();
      return cells;
    };
    model->SortBy(3, false); // crop
    model->SortBy(0, true);  // then location
    QCOMPARE(column(1), QStringList({"F3", "F2", "F9", "F1"}));
    model->SortBy(3, false); // crop again, without Shift: the only key
    QCOMPARE(column(3).first(), QStringLiteral("Apple"));
    model->SortBy(3, false); // and once more: turned
    QCOMPARE(column(3).first(), QStringLiteral("Pear"));

    Find<QComboBox>(*w, "cbFilterColumn")->setCurrentIndex(3);
    Find<QComboBox>(*w, "cbFilterValue")->setCurrentText(QStringLiteral("Apple"));
    Find<QPushButton>(*w, "btnAddFilter")->click();
    QCOMPARE(Count(), QStringLiteral("  no. scenario(s) selected : 3"));
    QCOMPARE(Find<QLabel>(*w, "lblFilter")->text(), QStringLiteral("Crop = \"Apple\""));

    const QString out = home->filePath(QStringLiteral("run.xls"));
    chosenExports << out;
    dialogs.Answers << mbNo;
    Find<TLookupCombo>(*w, "lkpAQ2")->SetKeyValue(1);
    Find<QPushButton>(*w, "btnExportToExcel")->click();
    QCOMPARE(w->Manager().BatchPRAs.size(), size_t(3));
    // In source order, whatever the grid's order.
    QCOMPARE(w->Manager().BatchPRAs[0]->Farm, QStringLiteral("F2"));
    QCOMPARE(w->Manager().BatchPRAs[1]->Farm, QStringLiteral("F3"));
    QCOMPARE(dialogs.Texts.last(), QStringLiteral("Ready exporting!\n\rOpen file?"));
    const QJsonObject book = ReadWorkbook(out);
    QCOMPARE(SheetNames(book), QStringList({"meta data", "batch 1, case 1 - 3", "Sheet1"}));
    QCOMPARE(CellText(Sheet(book, 0), 4, 0), QStringLiteral("filter : Crop = \"Apple\""));
    QCOMPARE(Find<QPushButton>(*w, "btnExportToExcel")->text(), QStringLiteral("Process batch"));
    QCOMPARE(Find<QLabel>(*w, "lblBatchProgress")->text(), QString());
  }

  void theResultsTabShowsEveryCaseAndOpensItsResults() {
    Start("ApplicationScenarioBatchFileType=1\nDatabaseNameTavex_ASB=" + tavex.toUtf8() + "\n");
    for (const char* lookup : {"lkpAP2", "lkpAQ2", "lkpTE2", "lkpBE2", "lkpNT2", "lkpGW2", "lkpDI2"})
      Find<TLookupCombo>(*w, lookup)->SetKeyValue(1);
    Find<QPushButton>(*w, "btnExportToExcel")->click(); // the save dialog is cancelled: no workbook
    auto& view = *Find<TBatchResultsView>(*w, "tsBatchResults");
    TBatchResultsModel& model = *view.Model();
    QCOMPARE(model.rowCount(), 100);
    QCOMPARE(model.headerData(6, Qt::Horizontal).toString(), QStringLiteral("Aquatic ETR1"));
    // Each ratio as the Home panels write it, coloured by its class.
    const TPRA& first = *w->Manager().BatchPRAs.front();
    const double etr = first.Aquatic->Scenario->GetValue("ETRWATER_A");
    QCOMPARE(model.index(0, 6).data().toString(), FormatETR(etr));
    QCOMPARE(model.index(0, 6).data(Qt::ToolTipRole).toString(), RiskClassText(first.Aquatic->Result.RiskClass1));
    // The chart counts every case once per area.
    for (const auto& area : model.ClassCounts())
      QCOMPARE(area[0] + area[1] + area[2] + area[3], 100);
    QCOMPARE(view.Chart()->chart()->series().size(), 1);
    // A double-click on a case's groundwater ratio opens its groundwater results.
    auto* grid = Find<QTableView>(view, "grdBatchResults");
    int column = 0;
    while (model.AreaOfColumn(column) != ttGroundwater)
      ++column;
    emit grid->doubleClicked(grid->model()->index(1, column));
    QCOMPARE(Find<QStackedWidget>(*w, "pcMain")->currentWidget()->objectName(), QStringLiteral("tsResults"));
    QCOMPARE(Find<QLabel>(*w, "lblResults2")->text(),
             QStringLiteral("Physical Scenario: Groundwater assessment input data"));
    auto* values = Find<QTableWidget>(*w, "sgAllVarVals");
    QCOMPARE(values->item(1, 6)->text(), w->Manager().BatchPRAs[1]->PesticideName);
  }

  void theButtonCancelsARunAndThePreviousResultsStay() {
    Start("ApplicationScenarioBatchFileType=1\nDatabaseNameTavex_ASB=" + tavex.toUtf8() + "\n");
    auto* button = Find<QPushButton>(*w, "btnExportToExcel");
    button->click(); // a first run, not exported (the save dialog is cancelled)
    QCOMPARE(w->Manager().BatchPRAs.size(), size_t(100));
    const TPRA* first = w->Manager().BatchPRAs.front().get();
    QTimer::singleShot(0, button, &QPushButton::click); // pressed while the run goes on
    button->click();
    QCOMPARE(w->Manager().BatchPRAs.front().get(), first);
    QCOMPARE(Find<QLabel>(*w, "lblBatchProgress")->text(), QStringLiteral("Run cancelled; nothing exported."));
    QCOMPARE(button->text(), QStringLiteral("Process batch"));
  }

  void emptyAndBrokenSourcesSaySo() {
    Start();
    QVERIFY(Page().OpenSource(WriteCsv("empty.csv", ""), bkSpreadsheet));
    QCOMPARE(dialogs.Texts.last(), QStringLiteral("The selected Application Scenario Batch file does not contain any "
                                                  "records.\r\nSelect another file."));
    Find<QPushButton>(*w, "btnExportToExcel")->click();
    QCOMPARE(dialogs.Texts.last(), QStringLiteral("No Application Scenarios are selected. Select these first"));
    QFile bad(home->filePath(QStringLiteral("bad.xls")));
    bad.open(QIODevice::WriteOnly);
    bad.write("PK\x03\x04 not really");
    bad.close();
    QVERIFY(!Page().OpenSource(bad.fileName(), bkSpreadsheet));
    QVERIFY(dialogs.Texts.last().contains("not an Excel 97-2003 workbook"));
    // No kind chosen: the dialog is not even offered.
    Start();
    Page().SelectSource();
  }
};

QTEST_MAIN(TestBatch)
#include "tst_batch.moc"
