// The batch page on the real main window, with copies of the reference
// databases and the shipped template.
#include "GuiTestSupport.h"
#include "core/data/TManager.h"
#include "core/data/Tdm.h"
#include "core/model/TPRA.h"
#include "core/report/uValueText.h"
#include "gui/app/TLookupCombo.h"
#include "gui/app/TfrmMain.h"
#include "gui/batch/TBatchGridModel.h"
#include "gui/batch/TBatchPage.h"
#include "gui/batch/TBatchResults.h"
#include "gui/batch/TBatchSummaryView.h"
#include "gui/batch/TCaseFilterModel.h"
#include "gui/report/uExportUI.h"
#include "support/XlsDump.h"

#include <QAbstractBarSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QValueAxis>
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
  // A run's cases are calculated off the window's thread: wait for its end.
  void WaitForRun() { QTRY_VERIFY_WITH_TIMEOUT(!Page().IsRunning(), 30000); }
  QString Count() { return Find<QLabel>(*w, "lblBatchCaseCount1")->text(); }
  // Step 3 with only these lookups chosen (item 1 each).
  void ChooseOnly(std::initializer_list<const char*> chosen) {
    for (const char* lookup : {"lkpAP2", "lkpAQ2", "lkpTE2", "lkpBE2", "lkpNT2", "lkpGW2", "lkpDI2"}) {
      auto* combo = Find<TLookupCombo>(*w, lookup);
      combo->ClearSelection();
      for (const char* c : chosen)
        if (QByteArray(c) == lookup) combo->SetKeyValue(1);
    }
  }
  // The text items of the chart that show, in scene coordinates.
  static QList<QPair<QString, QRectF>> ChartTexts(QChartView& view) {
    QList<QPair<QString, QRectF>> texts;
    for (QGraphicsItem* item : view.scene()->items())
      if (auto* text = dynamic_cast<QGraphicsTextItem*>(item);
          text && text->isVisible() && !text->toPlainText().isEmpty())
        texts.append({text->toPlainText(), text->sceneBoundingRect()});
    return texts;
  }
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
    // Only the aquatic scenario chosen: the run asks first, then offers to open the workbook.
    dialogs.Answers << mbYes << mbNo;
    ChooseOnly({"lkpAQ2"});
    Find<QPushButton>(*w, "btnExportToExcel")->click();
    WaitForRun();
    QCOMPARE(w->Manager().BatchRun->Count(), 3);
    // In source order, whatever the grid's order.
    QCOMPARE(w->Manager().BatchRun->PRA(0)->Farm, QStringLiteral("F2"));
    QCOMPARE(w->Manager().BatchRun->PRA(1)->Farm, QStringLiteral("F3"));
    QCOMPARE(dialogs.Texts.last(), QStringLiteral("Ready exporting!\n\rOpen file?"));
    const QJsonObject book = ReadWorkbook(out);
    // The summary of the cases (by crop, the view's first grouping) follows them.
    QCOMPARE(SheetNames(book), QStringList({"meta data", "batch 1, case 1 - 3", "summary", "Sheet1"}));
    QCOMPARE(CellText(Sheet(book, 2), 0, 0), QStringLiteral("crop"));
    QCOMPARE(CellText(Sheet(book, 2), 1, 0), QStringLiteral("Apple"));
    QCOMPARE(CellText(Sheet(book, 2), 1, 1), QStringLiteral("aquatic"));
    QCOMPARE(CellText(Sheet(book, 2), 1, 2), QStringLiteral("3")); // cases
    QCOMPARE(CellText(Sheet(book, 0), 4, 0), QStringLiteral("filter : Crop = \"Apple\""));
    // The scenario rows say which scenario each case had, and that none was chosen.
    QCOMPARE(CellText(Sheet(book, 1), 4, 0), QStringLiteral("sc. Aquatic"));
    QCOMPARE(CellText(Sheet(book, 1), 4, 1), QStringLiteral("Ditch, temperate"));
    QCOMPARE(CellText(Sheet(book, 1), 5, 0), QStringLiteral("sc. Terrestrial"));
    QCOMPARE(CellText(Sheet(book, 1), 5, 1), QStringLiteral("not chosen"));
    QCOMPARE(Find<QPushButton>(*w, "btnExportToExcel")->text(), QStringLiteral("Process batch"));
    QCOMPARE(Find<QLabel>(*w, "lblBatchProgress")->text(), QString());
    // The status bar says what was done.
    QCOMPARE(w->statusBar()->currentMessage(), QStringLiteral("3 cases run, exported to \"%1\"").arg(out));
  }

  void theResultsTabShowsEveryCaseAndOpensItsResults() {
    Start("ApplicationScenarioBatchFileType=1\nDatabaseNameTavex_ASB=" + tavex.toUtf8() + "\n");
    for (const char* lookup : {"lkpAP2", "lkpAQ2", "lkpTE2", "lkpBE2", "lkpNT2", "lkpGW2", "lkpDI2"})
      Find<TLookupCombo>(*w, lookup)->SetKeyValue(1);
    Find<QPushButton>(*w, "btnExportToExcel")->click();
    WaitForRun(); // the save dialog is cancelled: no workbook
    auto& view = *Find<TBatchResultsView>(*w, "tsBatchResults");
    TBatchResultsModel& model = *view.Model();
    QCOMPARE(model.rowCount(), 100);
    QCOMPARE(w->statusBar()->currentMessage(), QStringLiteral("100 cases run"));
    QCOMPARE(model.headerData(6, Qt::Horizontal).toString(), QStringLiteral("Aquatic ETR1"));
    // Each ratio as the Home panels write it, coloured by its class.
    const std::unique_ptr<TPRA> kept = w->Manager().BatchRun->PRA(0);
    TPRA& first = *kept;
    const double etr = first.Aquatic.Scenario.GetValue("ETRWATER_A");
    QCOMPARE(model.index(0, 6).data().toString(), FormatETR(etr));
    QCOMPARE(model.index(0, 6).data(Qt::ToolTipRole).toString(), RiskClassText(first.Aquatic.Result.RiskClass1));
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
    QCOMPARE(values->item(1, 6)->text(), w->Manager().BatchRun->PRA(1)->PesticideName);

    // Sorted by a ratio and back: by the case number the cases stand in source order, either way round.
    QAbstractItemModel& shown = *grid->model();
    grid->sortByColumn(6, Qt::DescendingOrder);
    QVERIFY(shown.index(0, 6).data(Qt::UserRole).toDouble() >= shown.index(1, 6).data(Qt::UserRole).toDouble());
    grid->sortByColumn(0, Qt::AscendingOrder);
    for (int row : {0, 1, 99})
      QCOMPARE(shown.index(row, 0).data().toString(), QString::number(row + 1));
    QCOMPARE(grid->horizontalHeader()->sortIndicatorSection(), 0);
    grid->sortByColumn(0, Qt::DescendingOrder);
    QCOMPARE(shown.index(0, 0).data().toString(), QStringLiteral("100"));
    QCOMPARE(shown.index(99, 0).data().toString(), QStringLiteral("1"));
  }

  void theButtonCancelsARunAndThePreviousResultsStay() {
    Start("ApplicationScenarioBatchFileType=1\nDatabaseNameTavex_ASB=" + tavex.toUtf8() + "\n");
    auto* button = Find<QPushButton>(*w, "btnExportToExcel");
    button->click(); // a first run, not exported (the save dialog is cancelled)
    WaitForRun();
    QCOMPARE(w->Manager().BatchRun->Count(), 100);
    const TBatchRun* first = w->Manager().BatchRun.get();
    button->click();
    QVERIFY(Page().IsRunning());
    button->click(); // pressed while the run goes on
    WaitForRun();
    QCOMPARE(w->Manager().BatchRun.get(), first);
    QCOMPARE(Find<QLabel>(*w, "lblBatchProgress")->text(), QStringLiteral("Run cancelled; nothing exported."));
    QCOMPARE(button->text(), QStringLiteral("Process batch"));
  }

  void theGridGivesARunItsRowsInSourceOrder() {
    QStandardItemModel source(5, 1);
    const char* crops[] = {"Maize", "Apple", "Maize", "Wheat", "Maize"};
    for (int r = 0; r < 5; ++r)
      source.setItem(r, 0, new QStandardItem(QLatin1String(crops[r])));
    TBatchGridModel grid;
    grid.setSourceModel(&source);
    grid.SortBy(0, false);
    grid.SortBy(0, false); // descending: the rows stand in another order
    QCOMPARE(grid.index(0, 0).data().toString(), QStringLiteral("Wheat"));
    QCOMPARE(grid.VisibleSourceRows(), std::vector<int>({0, 1, 2, 3, 4}));
    grid.AddFilter(0, QStringLiteral("Maize"));
    QCOMPARE(grid.rowCount(), 3);
    QCOMPARE(grid.VisibleSourceRows(), std::vector<int>({0, 2, 4}));
  }

  // The case list shows the rows, in the order, that a QSortFilterProxyModel
  // filtering every column without regard to case would, step by step: sorts
  // with equal values (which keep the order of the sort before), texts that
  // differ in case, undefined ratios, a filter, a group, and back.
  void theCaseListFiltersAndSortsAsAProxyModelWould() {
    // A case number, a crop and a ratio (infinite: undefined), as the results model gives them.
    const struct {
      const char* Crop;
      double Ratio;
    } rows[] = {{"Maize", 0.5}, {"apple", 2.0},    {"Apple", 0.5}, {"maize", qInf()}, {"Wheat", 2.0},
                {"", 0.1},      {"Apple", qInf()}, {"wheat", 0.5}, {"Maize", 2.0},    {"apple", 0.1}};
    QStandardItemModel source(10, 3);
    for (int r = 0; r < 10; ++r) {
      const auto set = [&](int column, const QString& text, const QVariant& order) {
        auto* item = new QStandardItem(text);
        item->setData(order, Qt::UserRole);
        source.setItem(r, column, item);
      };
      set(0, QString::number(r + 1), r + 1);
      set(1, QLatin1String(rows[r].Crop), QLatin1String(rows[r].Crop));
      set(2, std::isinf(rows[r].Ratio) ? QStringLiteral("n.a.") : QString::number(rows[r].Ratio), rows[r].Ratio);
    }
    // The proxy the case list had: up by the case number is the source's order.
    struct TReference : QSortFilterProxyModel {
      std::vector<char> Group;
      void sort(int column, Qt::SortOrder order) override {
        QSortFilterProxyModel::sort(column == 0 && order == Qt::AscendingOrder ? -1 : column, order);
      }
      bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        if (!Group.empty() && !Group[static_cast<size_t>(row)]) return false;
        return QSortFilterProxyModel::filterAcceptsRow(row, parent);
      }
    } reference;
    reference.setSourceModel(&source);
    reference.setSortRole(Qt::UserRole);
    reference.setFilterKeyColumn(-1);
    reference.setFilterCaseSensitivity(Qt::CaseInsensitive);
    TCaseFilterModel shown;
    shown.setSourceModel(&source);
    const auto order = [](const QAbstractProxyModel& m) {
      QList<int> order;
      for (int r = 0; r < m.rowCount(); ++r)
        order << m.mapToSource(m.index(r, 0)).row();
      return order;
    };
    const std::vector<char> group = {1, 1, 0, 1, 1, 1, 1, 0, 1, 1};
    const struct {
      const char* What;
      std::function<void()> Reference, Shown;
    } steps[] = {
        {"up by number", [&] { reference.sort(0, Qt::AscendingOrder); }, [&] { shown.sort(0, Qt::AscendingOrder); }},
        {"down by ratio", [&] { reference.sort(2, Qt::DescendingOrder); }, [&] { shown.sort(2, Qt::DescendingOrder); }},
        {"up by crop", [&] { reference.sort(1, Qt::AscendingOrder); }, [&] { shown.sort(1, Qt::AscendingOrder); }},
        {"up by ratio", [&] { reference.sort(2, Qt::AscendingOrder); }, [&] { shown.sort(2, Qt::AscendingOrder); }},
        {"down by number", [&] { reference.sort(0, Qt::DescendingOrder); },
         [&] { shown.sort(0, Qt::DescendingOrder); }},
        {"filter", [&] { reference.setFilterFixedString("APP"); }, [&] { shown.SetFilterText("APP"); }},
        {"down by crop", [&] { reference.sort(1, Qt::DescendingOrder); }, [&] { shown.sort(1, Qt::DescendingOrder); }},
        {"a text of the ratio column", [&] { reference.setFilterFixedString("n.a"); },
         [&] { shown.SetFilterText("n.a"); }},
        {"no filter", [&] { reference.setFilterFixedString(""); }, [&] { shown.SetFilterText(""); }},
        {"up by number again", [&] { reference.sort(0, Qt::AscendingOrder); },
         [&] { shown.sort(0, Qt::AscendingOrder); }},
        {"group",
         [&] {
           reference.Group = group;
           reference.invalidate();
         },
         [&] { shown.SetRows(group); }},
        {"group, down by ratio", [&] { reference.sort(2, Qt::DescendingOrder); },
         [&] { shown.sort(2, Qt::DescendingOrder); }},
        {"group, filter", [&] { reference.setFilterFixedString("maize"); }, [&] { shown.SetFilterText("maize"); }},
    };
    for (const auto& step : steps) {
      step.Reference();
      step.Shown();
      const auto text = [](const QList<int>& rows) {
        QStringList t;
        for (int r : rows)
          t << QString::number(r);
        return t.join(' ');
      };
      QVERIFY2(order(shown) == order(reference),
               qPrintable(QStringLiteral("%1: %2, not %3").arg(step.What, text(order(shown)), text(order(reference)))));
    }
    QCOMPARE(order(shown), QList<int>({3, 8, 0}));
    QCOMPARE(shown.index(0, 1).data().toString(), QStringLiteral("maize"));
    QCOMPARE(shown.headerData(1, Qt::Horizontal), source.headerData(1, Qt::Horizontal));
    QCOMPARE(shown.mapFromSource(source.index(8, 2)), shown.index(1, 2));
    QVERIFY(!shown.mapFromSource(source.index(2, 0)).isValid()); // not in the group
  }

  void theChartCountsEveryCaseOnceAtWholeSteps() {
    // Round whole steps, at most five to the top.
    const std::pair<int, int> steps[] = {{1, 1},  {2, 1},   {5, 1},    {6, 2},    {10, 2},      {11, 5},
                                         {25, 5}, {26, 10}, {100, 20}, {101, 50}, {20002, 5000}};
    for (const auto& [largest, step] : steps)
      QCOMPARE(CaseAxisStep(largest), step);

    Start("ApplicationScenarioBatchFileType=1\nDatabaseNameTavex_ASB=" + tavex.toUtf8() + "\n");
    ChooseOnly({"lkpAP2", "lkpAQ2", "lkpGW2"});
    dialogs.Answers = {mbYes};
    Find<QPushButton>(*w, "btnExportToExcel")->click();
    WaitForRun(); // the save dialog is cancelled
    QCOMPARE(dialogs.Texts.value(0), QStringLiteral("No scenario is chosen in Step 3 for: Terrestrial, Bees, NTA, "
                                                    "Dietary.\nThese areas will not be calculated for any case. Go on "
                                                    "with the run?"));
    QCOMPARE(w->Manager().BatchRun->Count(), 100);
    auto& view = *Find<TBatchResultsView>(*w, "tsBatchResults");
    QChart& chart = *view.Chart()->chart();
    auto* series = qobject_cast<QAbstractBarSeries*>(chart.series().value(0));
    QVERIFY(series);
    QVERIFY(series->isLabelsVisible()); // the count on each segment
    QCOMPARE(series->labelsFormat(), QStringLiteral("@value"));
    QStringList names;
    for (const QBarSet* set : series->barSets())
      names << set->label();
    QCOMPARE(names, QStringList({"No Risk", "Possible Risk", "Risk", "not calculated"}));
    // Every case once per area; the areas without their scenario all grey.
    const TBatchResultsModel& model = *view.Model();
    const auto counts = model.ClassCounts();
    QBarCategoryAxis* areas = nullptr;
    for (QAbstractAxis* a : chart.axes())
      if (auto* c = qobject_cast<QBarCategoryAxis*>(a)) areas = c;
    QVERIFY(areas);
    QCOMPARE(areas->count(), 6);
    for (int a = 0; a < 6; ++a) {
      const int bar = int(areas->categories().indexOf(TopicTypeToName(HomeAreaOrder[a])));
      QVERIFY(bar >= 0);
      int total = 0;
      for (int c = 0; c < 4; ++c) {
        QCOMPARE(series->barSets()[c]->at(bar), double(counts[a][c == 3 ? 0 : c + 1]));
        total += int(series->barSets()[c]->at(bar));
      }
      QCOMPARE(total, 100);
      const bool chosen = HomeAreaOrder[a] == ttAquatic || HomeAreaOrder[a] == ttGroundwater;
      QCOMPARE(series->barSets()[3]->at(bar) == 100, !chosen);
    }
    for (int column = 0; column < model.columnCount(); ++column)
      if (model.AreaOfColumn(column) == ttTerrestrial) QCOMPARE(model.index(0, column).data().toString(), "n.a.");
    // Whole counts at a round step from zero, up to the largest bar.
    QValueAxis* axis = nullptr;
    for (QAbstractAxis* a : chart.axes())
      if (auto* v = qobject_cast<QValueAxis*>(a)) axis = v;
    QVERIFY(axis);
    QCOMPARE(axis->tickType(), QValueAxis::TicksDynamic);
    QCOMPARE(axis->tickAnchor(), 0.0);
    QCOMPARE(axis->tickInterval(), 20.0);
    QCOMPARE(axis->min(), 0.0);
    QCOMPARE(axis->max(), 105.0); // the last tick 100, and room for a count at the end of a bar

    // Answered No: nothing runs, the last results stay.
    const TBatchRun* first = w->Manager().BatchRun.get();
    dialogs.Answers = {mbNo};
    Find<QPushButton>(*w, "btnExportToExcel")->click();
    WaitForRun();
    QCOMPARE(w->Manager().BatchRun.get(), first);
  }

  void stepThreeStartsFromTheHomeSelectionThenFromTheLastChoices() {
    TMainWindowFixture::Start(); // the very first start: Home shows the reference assessment's items
    const TPRA& home = *w->Manager().CurrentPRA;
    const int homeIds[] = {home.ApId, home.AqId, home.TeId, home.BeId, home.NtId, home.GwId, home.DiId};
    const char* const lookups[] = {"lkpAP2", "lkpAQ2", "lkpTE2", "lkpBE2", "lkpNT2", "lkpGW2", "lkpDI2"};
    QVERIFY(home.TeId != 0);
    for (int i = 0; i < 7; ++i)
      QCOMPARE(Find<TLookupCombo>(*w, lookups[i])->KeyValue(), homeIds[i]);
    // A choice of this session is where the next one starts.
    Find<TLookupCombo>(*w, "lkpTE2")->SetKeyValue(home.TeId == 2 ? 3 : 2);
    const int chosen = Find<TLookupCombo>(*w, "lkpTE2")->KeyValue();
    Find<TLookupCombo>(*w, "lkpBE2")->ClearSelection();
    dialogs.Answers = {mbYes, mbYes};
    Find<QPushButton>(*w, "btnExportToExcel")->click();
    WaitForRun(); // a run remembers the cleared one too
    dialogs.Answers = {mbYes};
    QVERIFY(w->close());
    Stop();
    TMainWindowFixture::Start();
    QCOMPARE(Find<TLookupCombo>(*w, "lkpTE2")->KeyValue(), chosen);
    QCOMPARE(Find<TLookupCombo>(*w, "lkpBE2")->KeyValue(), 0);
    QCOMPARE(Find<TLookupCombo>(*w, "lkpAQ2")->KeyValue(), homeIds[1]);
  }

  void theStepsAndTheResultsFitA1024x768Window() {
    Start("ApplicationScenarioBatchFileType=1\nDatabaseNameTavex_ASB=" + tavex.toUtf8() + "\n");
    for (const char* lookup : {"lkpAP2", "lkpAQ2", "lkpTE2", "lkpBE2", "lkpNT2", "lkpGW2", "lkpDI2"})
      Find<TLookupCombo>(*w, lookup)->SetKeyValue(1);
    Find<QPushButton>(*w, "btnExportToExcel")->click();
    WaitForRun();
    w->resize(1024, 768);
    w->show();
    Find<QTabWidget>(*w, "pcApplication")->setCurrentWidget(&Page());
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QTest::qWait(50);
    // Steps 3 and 4 show whole without scrolling.
    for (const char* step : {"grpBatchStep3", "grpBatchStep4"}) {
      auto* group = Find<QWidget>(Page(), step);
      QScrollArea* scroll = nullptr;
      for (QWidget* p = group->parentWidget(); p && !scroll; p = p->parentWidget())
        scroll = qobject_cast<QScrollArea*>(p);
      QVERIFY(scroll);
      QCOMPARE(scroll->verticalScrollBar()->value(), 0);
      const QRect inViewport(group->mapTo(scroll->viewport(), QPoint(0, 0)), group->size());
      QVERIFY2(scroll->viewport()->rect().contains(inViewport) && group->isVisible(), step);
    }
    // Steps 1 and 2 need no sideways scrolling either, whichever view of
    // the results is shown.
    Find<QTabWidget>(Page(), "pcASB")->setCurrentWidget(Find<QWidget>(Page(), "tsBatchResults"));
    for (int view : {0, 1}) {
      Find<QTabWidget>(Page(), "tabsBatchResults")->setCurrentIndex(view);
      QScrollArea* left = nullptr;
      for (QWidget* p = Find<QWidget>(Page(), "grpBatchStep2")->parentWidget(); p && !left; p = p->parentWidget())
        left = qobject_cast<QScrollArea*>(p);
      QVERIFY(left);
      QTRY_COMPARE(left->horizontalScrollBar()->maximum(), 0);
    }
    // Every tab caption whole.
    auto* tabs = Find<QTabWidget>(Page(), "pcASB")->tabBar();
    for (int i = 0; i < tabs->count(); ++i)
      QVERIFY2(tabs->tabRect(i).width() > tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)) &&
                   tabs->rect().contains(tabs->tabRect(i)),
               qPrintable(tabs->tabText(i)));
    // The chart's texts (area names, ticks, counts, legend) never overlap,
    // even where the window has half the room (as at scale 2).
    Find<QTabWidget>(Page(), "pcASB")->setCurrentWidget(Find<QWidget>(Page(), "tsBatchResults"));
    for (const QSize size : {QSize(1024, 768), QSize(512, 384)}) {
      w->resize(size);
      QTest::qWait(50);
      QChartView& view = *Find<TBatchResultsView>(*w, "tsBatchResults")->Chart();
      const auto texts = ChartTexts(view);
      QVERIFY(texts.size() > 10);
      QStringList shown;
      for (const auto& t : texts)
        shown << t.first;
      for (TTopicType area : HomeAreaOrder) // whole, not cut to "..."
        QVERIFY2(shown.contains(TopicTypeToName(area)), qPrintable(shown.join(", ")));
      for (int i = 0; i < texts.size(); ++i)
        for (int j = i + 1; j < texts.size(); ++j)
          QVERIFY2(!texts[i].second.intersects(texts[j].second), qPrintable(QStringLiteral("%1 / %2 at %3x%4")
                                                                                .arg(texts[i].first, texts[j].first)
                                                                                .arg(size.width())
                                                                                .arg(size.height())));
    }
  }

  // Two crops over three years, one case without a year: the Summary view
  // counts them per group and area, its trend marks the years of few cases,
  // and a group opens its cases in the case list.
  void theSummaryCountsTheCasesPerGroupAndShowsTheTrend() {
    Start();
    QFile f(home->filePath("years.csv"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("location,farm,plot,crop,pesticide_id,pesticide,MSTACKED,M,N,DT,year,area_ha\n"
            "A,F1,P1,Apple,1,Glyphosate,10,5,2,7,2022,1\n"
            "A,F1,P2,Apple,8,Chlorpyrifos,2000,1000,2,7,2022,3\n"
            "A,F2,P1,Apple,1,Glyphosate,10,5,2,7,2023,1\n"
            "A,F2,P2,Pear,8,Chlorpyrifos,2000,1000,2,7,2024,2\n"
            "A,F3,P1,Pear,1,Glyphosate,10,5,2,7,,0.5\n");
    f.close();
    QVERIFY(Page().OpenSource(f.fileName(), bkSpreadsheet));
    ChooseOnly({"lkpAP2", "lkpAQ2"});
    dialogs.Answers = {mbYes};
    Find<QPushButton>(*w, "btnExportToExcel")->click();
    WaitForRun(); // the save dialog is cancelled
    QCOMPARE(w->Manager().BatchRun->Count(), 5);
    auto& results = *Find<TBatchResultsView>(*w, "tsBatchResults");
    TBatchSummaryView& view = *results.Summary();
    view.SetGrouping({skCrop, skYear});
    const QAbstractItemModel& grid = *view.Grid()->model();
    // Apple 2022, Apple 2023, Pear 2024, Pear no date: six areas each.
    QCOMPARE(grid.rowCount(), 4 * 6);
    QCOMPARE(grid.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Crop"));
    QCOMPARE(grid.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Year"));
    const auto cell = [&](int row, int column) { return grid.index(row, column).data().toString(); };
    QCOMPARE(cell(0, 0), QStringLiteral("Apple"));
    QCOMPARE(cell(0, 1), QStringLiteral("2022"));
    QCOMPARE(cell(0, 2), QStringLiteral("Aquatic"));
    QCOMPARE(cell(0, 3), QStringLiteral("2"));
    QCOMPARE(cell(18, 1), QStringLiteral("no date"));
    // Each area counts every case of its group once; unchosen areas are all not calculated.
    for (int r = 0; r < grid.rowCount(); ++r) {
      int sum = 0;
      for (int c = 4; c <= 7; ++c)
        sum += cell(r, c).toInt();
      QCOMPARE(sum, cell(r, 3).toInt());
      if (cell(r, 2) == QLatin1String("Terrestrial")) QCOMPARE(cell(r, 7), cell(r, 3));
      if (cell(r, 2) == QLatin1String("Terrestrial")) QCOMPARE(cell(r, 8), QStringLiteral("\u2013"));
    }
    QCOMPARE(cell(0, 9), QLocale().toString(4.0, 'f', 2)); // treated area of Apple 2022, ha

    // The trend: one line per area, the years of few cases marked.
    QVERIFY(view.Trend()->isVisibleTo(&view));
    QChart& chart = *view.Trend()->chart();
    QCOMPARE(chart.series().size(), 6);
    QCategoryAxis* years = nullptr;
    for (QAbstractAxis* a : chart.axes())
      if (auto* c = qobject_cast<QCategoryAxis*>(a)) years = c;
    QVERIFY(years);
    QCOMPARE(years->categoriesLabels(), QStringList({"2022*", "2023*", "2024*"}));
    const QString note = Find<QLabel>(view, "lblTrendNote")->text();
    QVERIFY2(note.contains("Fewer than 30 cases in 2022 (2), 2023 (1), 2024 (1)"), qPrintable(note));
    QVERIFY2(note.contains("1 case without a date is not in the trend"), qPrintable(note));
    QVERIFY(chart.title().contains("years.csv"));
    // The aquatic line: Apple 2022 has one case of two at risk or possible risk, or none.
    auto* aquatic = qobject_cast<QLineSeries*>(chart.series().first());
    QVERIFY(aquatic);
    QCOMPARE(aquatic->name(), QStringLiteral("Aquatic"));
    QCOMPARE(aquatic->count(), 3);
    for (const QPointF& p : aquatic->points())
      QVERIFY(p.y() >= 0 && p.y() <= 100);
    // No year grouping, no trend.
    view.SetGrouping({skCrop});
    QVERIFY(!view.Trend()->isVisibleTo(&view));
    QCOMPARE(grid.rowCount(), 2 * 6);

    // A group's cases in the case list, and back to all.
    view.SetGrouping({skCrop, skYear});
    view.Grid()->setCurrentIndex(grid.index(0, 0)); // Apple 2022
    Find<QPushButton>(view, "btnSummaryShowCases")->click();
    QCOMPARE(results.ShownCases(), 2);
    QCOMPARE(Find<QLabel>(results, "lblResultsGroup")->text(),
             QStringLiteral("Only the cases of crop \"Apple\", year \"2022\" are shown."));
    QCOMPARE(Find<QTabWidget>(results, "tabsBatchResults")->currentIndex(), 0);
    Find<QPushButton>(results, "btnResultsAllCases")->click();
    QCOMPARE(results.ShownCases(), 5);

    // Saved as PNG (an extension added) and SVG, titled.
    const QString png = view.SaveTrend(home->filePath("trend"));
    QCOMPARE(png, home->filePath("trend.png"));
    QImage image(png);
    QCOMPARE(image.width(), 2000);
    QVERIFY(image.height() > 1240); // the chart and the note under it
    const QString svg = view.SaveTrend(home->filePath("trend.svg"));
    QFile svgFile(svg);
    QVERIFY(svgFile.open(QIODevice::ReadOnly));
    const QByteArray svgText = svgFile.readAll();
    QVERIFY(svgText.contains("years.csv"));
  }

  // A summary too long for an .xls sheet (11,000 farms) leaves the sheet
  // out, says so, and the cases are still written.
  void aSummaryTooLongForTheSheetIsLeftOutAndSaidSo() {
    Start();
    QByteArray rows;
    for (int f = 0; f < 11000; ++f)
      rows += "N,F" + QByteArray::number(f) + ",P,C,1,Glyphosate,10,5,2,7,,\n";
    QVERIFY(Page().OpenSource(WriteCsv("farms.csv", rows), bkSpreadsheet));
    Find<TBatchResultsView>(*w, "tsBatchResults")->Summary()->SetGrouping({skFarm});
    const QString out = home->filePath(QStringLiteral("farms.xls"));
    chosenExports << out;
    ChooseOnly({});
    dialogs.Answers << mbYes << mbNo; // run without scenarios; do not open the workbook
    Find<QPushButton>(*w, "btnExportToExcel")->click();
    WaitForRun();
    QVERIFY(QFile::exists(out));
    QVERIFY2(dialogs.Texts.join('|').contains("The summary has 66001 rows, more than a sheet of \"farms.xls\" holds, "
                                              "so the workbook has no summary sheet."),
             qPrintable(dialogs.Texts.join('|')));
  }

  void anotherSourceMarksTheResultsAsThePreviousOnes() {
    Start("ApplicationScenarioBatchFileType=1\nDatabaseNameTavex_ASB=" + tavex.toUtf8() + "\n");
    dialogs.Answers = {mbYes};
    Find<QPushButton>(*w, "btnExportToExcel")->click();
    WaitForRun();
    auto* source = Find<QLabel>(*w, "lblResultsSource");
    QCOMPARE(source->text(), QStringLiteral("Results of the run on \"%1\".").arg(tavex));
    QVERIFY(Page().OpenSource(WriteCsv("other.csv", "B,F2,P1,Apple,1,Glyphosate,10,5,2,7,,\n"), bkSpreadsheet));
    QCOMPARE(source->text(),
             QStringLiteral("These results belong to the previous source: they are of the run on \"%1\", made "
                            "before the source now open was opened. Process the batch again for results of the "
                            "open source.")
                 .arg(tavex));
    QCOMPARE(Find<TBatchResultsView>(*w, "tsBatchResults")->Model()->rowCount(), 100);
    dialogs.Answers = {mbYes};
    Find<QPushButton>(*w, "btnExportToExcel")->click();
    WaitForRun();
    QVERIFY(source->text().startsWith("Results of the run on"));
    QCOMPARE(Find<TBatchResultsView>(*w, "tsBatchResults")->Model()->rowCount(), 1);
  }

  void emptyAndBrokenSourcesSaySo() {
    Start();
    QVERIFY(Page().OpenSource(WriteCsv("empty.csv", ""), bkSpreadsheet));
    QCOMPARE(dialogs.Texts.last(), QStringLiteral("The selected Application Scenario Batch file does not contain any "
                                                  "records.\r\nSelect another file."));
    Find<QPushButton>(*w, "btnExportToExcel")->click();
    WaitForRun();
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
