// The Compare page on the real main window with copies of the reference
// databases.
#include "GuiTestSupport.h"
#include "TOtherProgram.h"
#include "core/data/TManager.h"
#include "core/data/Tdm.h"
#include "core/model/TPRA.h"
#include "gui/app/TLookupCombo.h"
#include "gui/app/TfrmMain.h"
#include "gui/app/uUtils.h"
#include "gui/report/TComparePage.h"
#include "gui/report/TfrComparePRA.h"
#include "gui/report/TfrCompareResults.h"
#include "gui/report/uExportUI.h"
#include "gui/workspace/TfrSelectScenario.h"
#include "support/XlsDump.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

class TestCompare : public QObject, public TMainWindowFixture {
  Q_OBJECT

  TComparePage& Page() { return *Find<TComparePage>(*w, "tsCompare"); }
  // Columns are indexed 0 to 2, matching the three columns the first test expects on the page.
  TfrComparePRA& Column(int i) { return *Page().Columns().at(i); }
  // A column's choice list ("lkpPRA", "lkpAP", "lkpAI": each column names its own after its number).
  TLookupCombo* Lookup(int column, const char* name) {
    // Each column's combo name ends with the column number, so Lookup(1, "lkpAI") finds the child
    // named "lkpAI_1" inside column 1.
    return Find<TLookupCombo>(Column(column), QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(column));
  }
  // A column's result panel of an area, by the area's place on the page (0: aquatic).
  TfrCompareResults* Panel(int column, int area) {
    // The area index selects an entry of CompareAreas, and the panel's object name is "frAsmt"
    // followed by that topic's name.
    return Find<TfrCompareResults>(Column(column), QStringLiteral("frAsmt") + TopicTypeToName(CompareAreas[area]));
  }
  // Reads the value cell (grid column 1) of every row, hidden rows included, so two columns can be
  // compared row by row.
  QStringList Values(int column, int panel) {
    QStringList values;
    const QTableWidget* grid = Panel(column, panel)->Grid();
    for (int r = 0; r < grid->rowCount(); ++r)
      values << grid->item(r, 1)->text();
    return values;
  }
  // Scans the PRA list of column 0 for a matching name and returns its id; an unknown name yields
  // 0, which callers then pass on to SetKeyValue.
  int SavedPRA(const QString& name) {
    TDataSet* list = Lookup(0, "lkpPRA")->DataSet();
    for (int r = 0; r < list->RecordCount(); ++r)
      if (list->RowValue(r, list->FieldIndex("name")).toString() == name)
        return list->RowValue(r, list->FieldIndex("id")).toInt();
    return 0;
  }

 private slots:
  // Runs before every test, so each test starts on a freshly started main window that is already
  // showing the Compare page.
  void init() {
    Prepare();
    QVERIFY(WriteSettings(*home, main, ai));
    Start();
    Find<QAction>(*w, "actCompare")->trigger();
  }
  void cleanup() { Finish(); }

  // On a first visit all three columns show the same read-only assessment, and their six area
  // panels hold identical values.
  void theFirstVisitShowsTheReadOnlyPRAInEveryColumn() {
    QCOMPARE(Page().Columns().size(), size_t(3));
    for (int c = 0; c < 3; ++c) {
      QCOMPARE(Lookup(c, "lkpPRA")->currentText(), QStringLiteral("Reference assessment"));
      QCOMPARE(Lookup(c, "lkpAI")->currentText(), QStringLiteral("Imidacloprid"));
      for (int p = 0; p < 6; ++p)
        QCOMPARE(Values(c, p), Values(0, p));
    }
    // Results first, in bold, with the hidden values among them.
    const TfrCompareResults& aquatic = *Panel(0, 0);
    QVERIFY(aquatic.ResultRowCount > 0);
    QVERIFY(aquatic.Grid()->item(0, 0)->font().bold());
    // Rows 0 to ResultRowCount-1 are the bold results, so the row at index ResultRowCount is the
    // first of the plain rows that follow them.
    QVERIFY(!aquatic.Grid()->item(aquatic.ResultRowCount, 0)->font().bold());
    // The manager keeps one PRA per column.
    QCOMPARE(w->Manager().ComparePRAs.size(), size_t(3));
  }

  void aSavedPRAChangesItsColumnOnlyAndTheDifferencesShow() {
    Find<QCheckBox>(*w, "chkMarkDifferences")->setChecked(true);
    // While every column agrees, the aquatic roll-out caption reports zero differing rows.
    QVERIFY(Panel(0, 0)->findChild<QToolButton*>("jvRollOut")->text().endsWith("(0 differ)"));
    const QStringList before = Values(2, 0);
    // Changing column 1 must leave column 2's assessment and values untouched.
    Lookup(1, "lkpPRA")->SetKeyValue(SavedPRA("Glyphosate, field crop"));
    QCOMPARE(Lookup(1, "lkpAI")->currentText(), QStringLiteral("Glyphosate"));
    QCOMPARE(Lookup(2, "lkpAI")->currentText(), QStringLiteral("Imidacloprid"));
    QCOMPARE(Values(2, 0), before);
    QVERIFY(Values(1, 0) != before);
    const QString caption = Panel(0, 0)->findChild<QToolButton*>("jvRollOut")->text();
    QVERIFY2(!caption.endsWith("(0 differ)"), qPrintable(caption));
    // Only the differences: the equal rows are hidden in every column.
    Find<QCheckBox>(*w, "chkOnlyDifferences")->setChecked(true);
    const QTableWidget* grid = Panel(2, 0)->Grid();
    int hidden = 0;
    for (int r = 0; r < grid->rowCount(); ++r)
      hidden += grid->isRowHidden(r) ? 1 : 0;
    // Requiring hidden to lie strictly between 0 and the row count shows that some rows were
    // hidden and some kept, and this is checked on column 2 even though only column 1 changed.
    QVERIFY(hidden > 0 && hidden < grid->rowCount());
  }

  // The first column is the baseline: another column's cell is marked where
  // it differs from the first, the first's cell only where every other
  // column differs from it; the caption counts the rows that differ.
  void theMarkingMeasuresAgainstTheFirstColumn() {
    Find<QCheckBox>(*w, "chkMarkDifferences")->setChecked(true);
    Lookup(1, "lkpPRA")->SetKeyValue(SavedPRA("Glyphosate, field crop"));
    // A cell counts as marked when its background brush has any style other than NoBrush.
    const auto marked = [&](int column, int row) {
      const QTableWidgetItem* item = Panel(column, 0)->Grid()->item(row, 1);
      return item->background().style() != Qt::NoBrush;
    };
    QStringList base = Values(0, 0), one = Values(1, 0), two = Values(2, 0);
    int differing = 0;
    for (int r = 0; r < base.size(); ++r) {
      // QStringList::value returns an empty string past the end, so a row that column 1 lacks
      // counts as differing instead of failing.
      const bool differs = one.value(r) != base[r];
      differing += differs ? 1 : 0;
      QCOMPARE(marked(1, r), differs);
      // Column 0 stays unmarked here because column 2 still equals it; the baseline is marked only
      // when every other column differs.
      QVERIFY(!marked(0, r)); // the third column agrees with the first everywhere
      QVERIFY(!marked(2, r));
    }
    QVERIFY(differing > 0);
    QVERIFY(Panel(0, 0)
                ->findChild<QToolButton*>("jvRollOut")
                ->text()
                .endsWith(QStringLiteral("(%1 differ)").arg(differing)));
    // A third assessment: the first column's cell is marked where both differ.
    Lookup(2, "lkpPRA")->SetKeyValue(SavedPRA("Chlorpyrifos, vegetables"));
    // Values are read again because assigning a PRA to column 2 recomputes its panel.
    base = Values(0, 0), one = Values(1, 0), two = Values(2, 0);
    int both = 0;
    for (int r = 0; r < base.size(); ++r) {
      QCOMPARE(marked(1, r), one.value(r) != base[r]);
      QCOMPARE(marked(2, r), two.value(r) != base[r]);
      // For example, a row where column 1 differs but column 2 matches marks column 1 only; a row
      // where both differ marks all three columns.
      QCOMPARE(marked(0, r), one.value(r) != base[r] && two.value(r) != base[r]);
      both += one.value(r) != base[r] && two.value(r) != base[r] ? 1 : 0;
    }
    QVERIFY(both > 0);
  }

  // At 1024x768 the row captions are whole ("PRA (optiona", "Groundwate" were cut).
  void theRowCaptionsAreNotCut() {
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->resize(1024, 768);
    const QList<QLabel*> labels = Page().findChildren<QLabel*>("lblCompareRow");
    // The page is expected to have nine row captions.
    QCOMPARE(labels.size(), 9);
    // Once the layout has taken the new size, no caption is cut.
    const auto firstCut = [&] {
      for (const QLabel* label : labels)
        if (label->width() < label->fontMetrics().horizontalAdvance(label->text())) return label->text();
      return QString();
    };
    QTRY_COMPARE(firstCut(), QString());
  }

  void aPickedScenarioSurvivesAVisitAndClearGoesBack() {
    TLookupCombo& aquatic = *Find<TLookupCombo>(Column(0), "frSelAQ/lkpScen");
    const int first = aquatic.KeyValue();
    int other = 0;
    // The loop stops at the first scenario id that differs from the current one; if there is none,
    // other stays 0 and the next check fails.
    for (int r = 0; r < aquatic.DataSet()->RecordCount() && !other; ++r) {
      const int id = aquatic.DataSet()->RowValue(r, aquatic.DataSet()->FieldIndex("id")).toInt();
      if (id != first) other = id;
    }
    QVERIFY(other != 0);
    aquatic.SetKeyValue(other);
    // Leaving the page and coming back shows whether the choice survives the visit, both in the
    // combo and in the manager's PRA.
    Find<QAction>(*w, "actPageHome")->trigger();
    Find<QAction>(*w, "actCompare")->trigger();
    QCOMPARE(aquatic.KeyValue(), other);
    QCOMPARE(w->Manager().ComparePRAs[0]->AqId, other);
    Find<QPushButton>(Column(0), "btnClear")->click();
    QCOMPARE(aquatic.KeyValue(), first);
    // After Clear, column 0 shows the same values as the untouched column 1 again.
    QCOMPARE(Values(0, 0), Values(1, 0));
  }

  void exportAsksBeforeReplacingAndWritesTheThreeColumns() {
    const QString path = home->filePath(QStringLiteral("compare.xls"));
    // A file already at the target path forces the replace question.
    QFile existing(path);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("old");
    existing.close();
    chosenExports << path;
    // Answers are consumed in the order the dialogs appear: yes to replacing the file, then no to
    // opening it.
    dialogs.Answers << mbYes << mbNo; // replace it; do not open it
    Find<QPushButton>(*w, "btnExportSelected")->click();
    QCOMPARE(dialogs.Texts.first(),
             QStringLiteral("A file named '%1' already exists in this location. Do you want to replace it?").arg(path));
    QCOMPARE(dialogs.Texts.last(), QStringLiteral("Ready exporting!\n\rOpen file?"));
    const QJsonObject book = ReadWorkbook(path);
    // The workbook is expected to contain exactly these two sheets, in this order.
    QCOMPARE(SheetNames(book), QStringList({"compare 1, case 1 - 3", "Sheet1"}));
    QCOMPARE(CellText(Sheet(book, 0), 1, 3), QStringLiteral("Reference assessment"));
  }

  void aSavedPRAWhoseItemsAreGoneFallsBackToReadOnlyItems() {
    // Glyphosate's saved PRA loses its application scheme to another program.
    const int saved = SavedPRA("Glyphosate, field crop");
    // ap_id is pointed at 99999, which the test expects to match no scheme in the database.
    QVERIFY(TOtherProgram(main).Run(QStringLiteral("UPDATE pra SET ap_id = 99999 WHERE id = %1").arg(saved)));
    // The data is flagged as changed, then the test leaves and re-enters the page so the edited
    // record is read afresh.
    w->Manager().DataChanged = true;
    Find<QAction>(*w, "actPageHome")->trigger();
    Find<QAction>(*w, "actCompare")->trigger();
    Lookup(1, "lkpPRA")->SetKeyValue(saved);
    QCOMPARE(Lookup(1, "lkpAI")->currentText(), QStringLiteral("Glyphosate"));
    QVERIFY(!Lookup(1, "lkpAP")->currentText().isEmpty()); // the first read-only scheme
    // The fallback replaced the dangling scheme id with a real one.
    QVERIFY(w->Manager().ComparePRAs[1]->ApId != 99999);
  }

  void columnsShareTheWidthAndTheMarkingIsRemembered() {
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->resize(1400, 900);
    QTRY_VERIFY(Page().width() > 1024); // the layout has taken the new size
    Page().EqualWidths();
    const QList<int> sizes = Find<QSplitter>(Page(), "splCompare")->sizes();
    QCOMPARE(sizes.size(), 3);
    // A tolerance of 2 pixels allows for rounding when the splitter shares out the width.
    QVERIFY(std::abs(sizes[0] - sizes[1]) <= 2 && std::abs(sizes[1] - sizes[2]) <= 2);
    QVERIFY(sizes[0] > 300); // the room of a wide window shared out
    Find<QCheckBox>(*w, "chkMarkDifferences")->setChecked(true);
    // Closing the window asks one question, which is answered yes so the close can go ahead.
    dialogs.Answers = {mbYes};
    QVERIFY(w->close()); // closing writes the settings
    // The window is destroyed before the data it was built on, and a new window is then built on
    // fresh data so the checkbox state can only come from the written settings.
    w.reset();
    data.reset();
    data = std::make_unique<Tdm>();
    w = std::make_unique<TfrmMain>(*data);
    QVERIFY(Find<QCheckBox>(*w, "chkMarkDifferences")->isChecked());
  }

  void aLampOpensItsItemOnItsTopicPage() {
    Lookup(1, "lkpPRA")->SetKeyValue(SavedPRA("Glyphosate, field crop"));
    // Clicking a lamp switches the main stack to the topic page of that item.
    QTest::mouseClick(Find<TLed>(Column(1), "frSelAQ/ledSC"), Qt::LeftButton);
    QCOMPARE(Find<QStackedWidget>(*w, "pcMain")->currentWidget()->objectName(), QStringLiteral("tsAquatic"));
    // The test returns to Compare first so that column 1's second lamp can be reached.
    Find<QAction>(*w, "actCompare")->trigger();
    QTest::mouseClick(Find<TLed>(Column(1), "frSelAQ/ledAI"), Qt::LeftButton);
    QCOMPARE(Find<QStackedWidget>(*w, "pcMain")->currentWidget()->objectName(), QStringLiteral("tsPesticide"));
  }

  void panelsCopyAndSaveTheirList() {
    const TfrCompareResults& panel = *Panel(0, 0);
    const QStringList lines =
        panel.GridText(QLatin1Char('\t'), false).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), panel.Grid()->rowCount());
    QCOMPARE(lines.first().count('\t'), 2);
    // With the decimal comma a value holding a comma is quoted in the CSV.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Find<QPushButton>(Column(0), "btnClear")->click();
    const QString csv = panel.GridText(QLatin1Char(','), true);
    QLocale::setDefault(QLocale::c());
    QVERIFY2(csv.contains(QRegularExpression("\"[0-9]+,[0-9]+\"")), qPrintable(csv.left(300)));
    const QString file = home->filePath(QStringLiteral("aquatic.csv"));
    Panel(0, 0)->SaveToCsvFile(file);
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The saved file ends with a CRLF line ending.
    QVERIFY(saved.readAll().endsWith("\r\n"));
  }
};

// Creates the application and runs every private slot as a test, calling init before each one and
// cleanup after it.
QTEST_MAIN(TestCompare)
#include "tst_compare.moc"
