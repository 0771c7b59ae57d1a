/*
 * Drives the real main window, TfrmMain, over a fresh temporary home for each test. init sets up
 * that home, installs scripted dialogs that record every message text and answer from a queue, and
 * replaces the file chooser with a counter that always cancels. The helpers write the settings
 * file and copy the reference databases, so each test chooses how start-up goes before it builds a
 * Tdm and then a TfrmMain over it. The Tdm is always declared first, so it is destroyed after the
 * window that uses it. Tests check settings after a close by reading the ini file directly.
 */
#include "GuiTestSupport.h"
#include "TOtherProgram.h"
#include "core/data/TDialogs.h"
#include "core/data/TManager.h"
#include "core/data/Tdm.h"
#include "gui/app/THelpPage.h"
#include "gui/app/TLanguage.h"
#include "gui/app/TLookupCombo.h"
#include "gui/app/TPropertiesGUI.h"
#include "gui/app/TfrmMain.h"
#include "gui/app/uAccessLetters.h"
#include "gui/app/uUtils.h"
#include "gui/workspace/TWorkspace.h"
#include "gui/workspace/TframeManageItem.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLockFile>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace {} // namespace

// The real main window over a temporary home: settings, lock and databases
// all live in folders of the test.
class TestMainWindow : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> home;
  // Texts collects each message the program shows, in order. Answers supplies the replies to
  // questions, such as mbNo or mbYes.
  TScriptedDialogs dialogs;
  // Counts calls to the replaced file chooser, which are the times the program asked for a
  // database file.
  int prompts = 0;

  // The settings folder the tests expect under the temporary home. It is also where the reference
  // copies, toolbar file and translation file go.
  QString UserFolder() const { return home->filePath(QStringLiteral("config/Zelvan/")); }
  QString IniFile() const { return UserFolder() + QStringLiteral("zelvan.ini"); }
  QString Raw(const QString& key) const {
    QSettings ini(IniFile(), QSettings::IniFormat);
    return ini.value(QStringLiteral("Properties/") + key, QStringLiteral("<none>")).toString();
  }
  // A settings file that names no databases: start-up asks, the test cancels.
  void WriteIni(const QByteArray& extra = {}) {
    QDir().mkpath(UserFolder());
    QFile f(IniFile());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Properties]\nLoadInputDatabase=1\n" + extra);
  }
  // Names fresh copies of both reference databases, so start-up opens them without asking for a
  // file.
  void ReferenceIni() {
    WriteIni("DatabaseNameZELVAN=" + Copy("zelvan-main.sqlite").toUtf8() + "\n" +
             "DatabaseNameAI=" + Copy("zelvan-ai.sqlite").toUtf8() + "\n");
  }
  // Any earlier copy is removed first, because QFile::copy does not overwrite. Owner read and
  // write are then set whatever permissions the reference file had, so the program can write to
  // the copy.
  QString Copy(const QString& name) {
    const QString target = home->filePath(name);
    QFile::remove(target);
    QFile::copy(QStringLiteral(ZELVAN_REFERENCE_BUILD_DIR "/") + name, target);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
  }

 private slots:
  // A new QTemporaryDir per test keeps settings, lock file and databases from leaking between
  // tests.
  void init() {
    home = std::make_unique<QTemporaryDir>();
    IsolateHome(*home);
    dialogs.Texts.clear();
    dialogs.Answers.clear();
    SetDialogs(&dialogs);
    prompts = 0;
    // Returning an empty path acts as a cancelled file dialog, and each call is counted.
    TfrmMain::ChooseOpenFile = [this](QWidget*, const QString&, const QString&) {
      ++prompts;
      return QString();
    };
    // Drops any translation loaded by an earlier test.
    TLanguage::Clear();
  }
  // Detaches the scripted dialogs before the next test's init installs them again.
  void cleanup() { SetDialogs(nullptr); }

  // No settings file exists, so start-up copies the reference databases into the user folder on
  // its own, without prompts or messages.
  void firstStartOpensCopiesOfTheReferenceDatabases() {
    Tdm data;
    TfrmMain w(data);
    QCOMPARE(prompts, 0);
    QVERIFY(dialogs.Texts.isEmpty());
    QCOMPARE(Find<QLineEdit>(w, "edtDatabaseZELVAN")->text(), UserFolder() + QStringLiteral("zelvan-main.sqlite"));
    QCOMPARE(Find<QLineEdit>(w, "edtDatabaseAI")->text(), UserFolder() + QStringLiteral("zelvan-ai.sqlite"));
    QVERIFY(w.Manager().IsReady());
    QCOMPARE(w.windowTitle(), QStringLiteral("Zelvan %1.%2 Build %3")
                                  .arg(ZELVAN_VERSION_MAJOR)
                                  .arg(ZELVAN_VERSION_MINOR)
                                  .arg(ZELVAN_BUILD_NUMBER));
    QCOMPARE(w.CurrentPage(), Find<QWidget>(w, "tsHome"));
  }

  void firstStartListsTheReferencePRAWhoseItemsAreShownAndSaveWritesNothing() {
    Tdm data;
    TfrmMain w(data);
    auto* list = Find<TframeManageItem>(w, "frameManagePRA");
    QCOMPARE(Find<TLookupCombo>(*list, "dbLkp")->currentText(), QStringLiteral("Reference assessment"));
    QCOMPARE(data.aqryPRA->AsString(QStringLiteral("name")), QStringLiteral("Reference assessment"));
    QCOMPARE(Find<TLookupCombo>(w, "lkpAI")->currentText(), QStringLiteral("Imidacloprid"));
    // Reads every column of every row of the pra table, so any write by Save, Edit or Delete would
    // change the list.
    const auto rows = [&data] {
      QStringList all;
      QSqlQuery q(QSqlDatabase::database(data.GetConnection(dkMain)));
      q.exec(QStringLiteral("SELECT * FROM pra ORDER BY id"));
      while (q.next())
        for (int i = 0; i < q.record().count(); ++i)
          all << q.value(i).toString();
      return all;
    };
    const QStringList before = rows();
    // Declines the offer to save a copy, so nothing is written.
    dialogs.Answers = {mbNo}; // no copy
    w.Workspace()->btnSavePRAClick();
    list->btnEditClick();
    list->btnDeleteClick();
    QCOMPARE(rows(), before);
    // Save says why it cannot write and offers a copy.
    QCOMPARE(dialogs.Texts, QStringList({"\"Reference assessment\" is read only and cannot be changed.\n\rSave the "
                                         "choices as a new PRA?",
                                         "Cannot edit this item.", "Cannot edit this item."}));
    // A list that shows nothing acts on nothing.
    Find<TLookupCombo>(*list, "dbLkp")->ClearSelection();
    dialogs.Texts.clear();
    // With nothing selected, Edit shows no message, and only Save adds one.
    list->btnEditClick();
    w.Workspace()->btnSavePRAClick();
    QCOMPARE(rows(), before);
    QCOMPARE(dialogs.Texts.size(), 1); // Save says what to do first
  }

  // The id column of sc_nta is renamed from outside the program, so the copied database fails the
  // start-up check.
  void aDatabaseWithoutAnItemColumnIsRefusedAtStartUpNotAborted() {
    ReferenceIni();
    QVERIFY(TOtherProgram(home->filePath(QStringLiteral("zelvan-main.sqlite")))
                .Run(QStringLiteral("ALTER TABLE sc_nta RENAME COLUMN id TO nr")));
    for (int start = 0; start < 2; ++start) { // the path stays in the settings: every start refuses it
      dialogs.Texts.clear();
      Tdm data;
      TfrmMain w(data);
      QVERIFY(!w.Manager().IsReady());
      QCOMPARE(dialogs.Texts.size(), 1);
      QVERIFY2(dialogs.Texts.first().contains(QStringLiteral("table sc_nta has no column id")),
               qPrintable(dialogs.Texts.first()));
      QVERIFY(dialogs.Texts.first().contains(home->filePath(QStringLiteral("zelvan-main.sqlite"))));
      // The refused database is not kept in the field, which shows the placeholder.
      QCOMPARE(Find<QLineEdit>(w, "edtDatabaseZELVAN")->text(), QStringLiteral("[select a ZELVAN database]"));
    }
  }

  void aCatalogueWithoutLabelsGivesOneMessagePerDatabaseNotHundreds() {
    ReferenceIni();
    // Clears every label and unit, which would give one warning per variable if each were reported
    // on its own.
    QVERIFY(TOtherProgram(home->filePath(QStringLiteral("zelvan-main.sqlite")))
                .Run(QStringLiteral("UPDATE variable SET label = NULL, unit = NULL")));
    Tdm data;
    TfrmMain w(data);
    QVERIFY(w.Manager().IsReady()); // the program still starts on it
    // At most one message per database is allowed, and the first must be a summary listing its
    // messages.
    QVERIFY2(!dialogs.Texts.isEmpty() && dialogs.Texts.size() <= 2, qPrintable(QString::number(dialogs.Texts.size())));
    QVERIFY2(dialogs.Texts.first().contains(QStringLiteral(" messages:")), qPrintable(dialogs.Texts.first().left(200)));
  }

  void startWithoutDatabasesShowsThePlaceholders() {
    WriteIni();
    Tdm data;
    TfrmMain w(data);
    QCOMPARE(prompts, 2); // asked once for the empty name, once more as nothing opened
    QVERIFY(dialogs.Texts.isEmpty());
    QCOMPARE(Find<QLineEdit>(w, "edtDatabaseZELVAN")->text(), QStringLiteral("[select a ZELVAN database]"));
    QCOMPARE(Find<QLineEdit>(w, "edtDatabaseAI")->text(), QStringLiteral("[select an AI database]"));
    QVERIFY(!w.Manager().IsReady());
    Find<QAction>(w, "actPageHome")->trigger();
    // Opening this page without an open database must still switch to it rather than fail.
    Find<QAction>(w, "actConfigVariables")->trigger(); // a page of a missing database opens empty
    QCOMPARE(w.CurrentPage(), Find<QWidget>(w, "tsConfigVars"));
  }

  void answeringNoKeepsTheWindowOnTheHomePage() {
    ReferenceIni();
    Tdm data;
    TfrmMain w(data);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    Find<QAction>(w, "actPageBees")->trigger();
    QCOMPARE(w.CurrentPage(), Find<QWidget>(w, "tsBees"));
    dialogs.Answers = {mbNo};
    // Answering No keeps the window open. close returns false, and the page goes back to Home.
    QVERIFY(!w.close());
    QVERIFY(w.isVisible());
    QCOMPARE(w.CurrentPage(), Find<QWidget>(w, "tsHome"));
    QCOMPARE(dialogs.Texts, QStringList({"Do you want to close Zelvan?"}));
  }

  void minimiseOnCloseWritesOnlyThePosition() {
    ReferenceIni();
    {
      QSettings ini(IniFile(), QSettings::IniFormat);
      // Set before start-up, so the window reads it as it opens.
      ini.setValue(QStringLiteral("Properties/MinimizeOnCloseButton"), QStringLiteral("1"));
    }
    Tdm data;
    TfrmMain w(data);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.Properties().fontsize = 21; // would be written by a real close
    dialogs.Answers = {mbYes};
    // With this setting, closing minimises instead. close returns false and the window stays open.
    QVERIFY(!w.close());
    QTRY_VERIFY(w.isMinimized());
    // fontsize was changed in memory but must not reach the file. Only the window position is
    // written.
    QCOMPARE(Raw(QStringLiteral("fontsize")), QStringLiteral("<none>"));
    QVERIFY(Raw(QStringLiteral("Pos_WindowLeft")) != QStringLiteral("<none>"));
  }

  void settingsAndToolbarLayoutSurviveARestart() {
    ReferenceIni();
    {
      Tdm data;
      TfrmMain w(data);
      w.show();
      QVERIFY(QTest::qWaitForWindowExposed(&w));
      w.Properties().fontsize = 13;
      // Replaces the toolbar with two actions and a separator, to check that the exact layout,
      // separator included, comes back.
      Find<QToolBar>(w, "ActionToolBar1")->clear();
      Find<QToolBar>(w, "ActionToolBar1")->addAction(Find<QAction>(w, "actPageAquatic"));
      Find<QToolBar>(w, "ActionToolBar1")->addSeparator();
      Find<QToolBar>(w, "ActionToolBar1")->addAction(Find<QAction>(w, "actAbout"));
      w.setGeometry(40, 50, 1100, 800);
      dialogs.Answers = {mbYes};
      QVERIFY(w.close());
    }
    QCOMPARE(Raw(QStringLiteral("fontsize")), QStringLiteral("13"));
    QCOMPARE(Raw(QStringLiteral("Pos_WindowWidth")), QStringLiteral("1100"));
    // The saved layout records more than 20 actions in Actioncount.
    QVERIFY(Raw(QStringLiteral("Actioncount")).toInt() > 20);
    Tdm data;
    TfrmMain again(data);
    QCOMPARE(again.Properties().fontsize, 13);
    const QList<QAction*> bar = Find<QToolBar>(again, "ActionToolBar1")->actions();
    QCOMPARE(bar.size(), 3);
    QCOMPARE(bar[0], Find<QAction>(again, "actPageAquatic"));
    QVERIFY(bar[1]->isSeparator());
    QCOMPARE(bar[2], Find<QAction>(again, "actAbout"));
    QCOMPARE(again.geometry().size(), QSize(1100, 800));
  }

  void aMaximisedWindowReopensMaximisedOverItsNormalBounds() {
    ReferenceIni();
    {
      Tdm data;
      TfrmMain w(data);
      w.show();
      QVERIFY(QTest::qWaitForWindowExposed(&w));
      w.setGeometry(30, 40, 1050, 780);
      // Stores the normal bounds while the window is not maximised, so the later close can keep
      // them.
      w.Properties().SaveWindowPosition(w);
      w.showMaximized();
      QTRY_VERIFY(w.isMaximized());
      dialogs.Answers = {mbYes};
      QVERIFY(w.close());
    }
    QCOMPARE(Raw(QStringLiteral("Pos_WindowState")), QStringLiteral("wsMaximized"));
    // The width saved is that of the normal bounds, 1050, not the maximised size.
    QCOMPARE(Raw(QStringLiteral("Pos_WindowWidth")), QStringLiteral("1050"));
    Tdm data;
    TfrmMain again(data);
    QVERIFY(again.windowState() & Qt::WindowMaximized);
  }

  void aStoredPlacementIsHeldWithinTheScreenAndMinimisingKeepsTheState() {
    ReferenceIni();
    {
      QSettings ini(IniFile(), QSettings::IniFormat);
      // Out-of-range sizes and a position far off screen must be clamped when the window is
      // placed.
      ini.setValue(QStringLiteral("Properties/Pos_WindowWidth"), QStringLiteral("2147483647"));
      ini.setValue(QStringLiteral("Properties/Pos_WindowHeight"), QStringLiteral("2147483647"));
      ini.setValue(QStringLiteral("Properties/Pos_WindowLeft"), QStringLiteral("-5000"));
    }
    Tdm data;
    TfrmMain w(data);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QRect screen = w.screen()->availableGeometry();
    // Within the screen, but for the frame the platform may add around it.
    QVERIFY2(
        w.width() <= screen.width() && w.height() <= screen.height() && screen.contains(w.geometry().topLeft()),
        qPrintable(
            QStringLiteral("%1,%2 %3x%4").arg(w.geometry().x()).arg(w.geometry().y()).arg(w.width()).arg(w.height())));
    w.showMinimized();
    QTRY_VERIFY(w.isMinimized());
    // Minimising must not be stored as the window state. It stays wsNormal.
    QCOMPARE(Raw(QStringLiteral("Pos_WindowState")), QStringLiteral("wsNormal"));
  }

  void aHugeToolbarFileIsReadOnlyAsFarAsAToolbarGoes() {
    ReferenceIni();
    QFile f(UserFolder() + QStringLiteral("toolbar.bin"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A valid header followed by 200000 lines naming the same action.
    f.write("zelvan-toolbar 1\n");
    for (int i = 0; i < 200000; ++i)
      f.write("actExit\n");
    f.close();
    Tdm data;
    TfrmMain w(data);
    const int actions = static_cast<int>(w.findChildren<QAction*>(Qt::FindDirectChildrenOnly).size());
    // The bar is capped near every action once, with a separator between each pair. For example,
    // 30 direct actions allow at most 61 entries.
    QVERIFY(Find<QToolBar>(w, "ActionToolBar1")->actions().size() <= 2 * actions + 1);
  }

  void aSecondInstanceIsRefused() {
    ReferenceIni();
    Tdm data;
    // The first window takes the instance lock, and the second must then ask to end without
    // disturbing the first.
    TfrmMain first(data);
    QVERIFY(!first.TerminateRequested());
    Tdm data2;
    TfrmMain second(data2);
    QVERIFY(second.TerminateRequested());
    QVERIFY(dialogs.Texts.contains("You can only have one instance of Zelvan3 running at one time."));
    QVERIFY(!first.TerminateRequested());
  }

  void aTranslationFileReplacesCaptionsHintsAndMenus() {
    ReferenceIni();
    QFile f(UserFolder() + QStringLiteral("translation.lng"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The [Other] section is not read. Within [Texts], the quoted first entry wins over a later
    // "Home", an empty value is skipped, and the lower-case "help" matches nothing.
    f.write("[Other]\nHome=Wrong\n[Texts]\n\"Home\"=\"Thuis\"\nHome=Later\nExit=\nhelp=hulp\n"
            "Select ZELVAN Database=Kies ZELVAN-database\nTools=Extra\n"
            "Do you want to close Zelvan?=Zelvan afsluiten?\n");
    f.close();
    Tdm data;
    TfrmMain w(data);
    QCOMPARE(Find<QAction>(w, "actPageHome")->iconText(), QStringLiteral("Thuis")); // quotes removed, first wins
    QCOMPARE(Find<QAction>(w, "actExit")->iconText(), QStringLiteral("Exit"));      // empty value ignored
    QCOMPARE(Find<QAction>(w, "actShowHelp")->iconText(), QStringLiteral("Help"));  // case-sensitive keys
    QCOMPARE(Find<QLineEdit>(w, "edtDatabaseZELVAN")->toolTip(), QStringLiteral("Kies ZELVAN-database")); // a hint
    QCOMPARE(w.menuBar()->findChild<QMenu*>(QStringLiteral("mnuTools"))->title().remove(QLatin1Char('&')),
             QStringLiteral("Extra"));
    // Loading a translation file leaves the Language setting as it was.
    QCOMPARE(w.Properties().Language, QStringLiteral("english"));
    w.show();
    dialogs.Answers = {mbNo};
    w.close();
    // The close question itself goes through the translation.
    QCOMPARE(dialogs.Texts.last(), QStringLiteral("Zelvan afsluiten?"));
  }

  void translationAndAboutLeaveTheDesignedCaptionsAndAboutCloses() {
    ReferenceIni();
    QFile f(UserFolder() + QStringLiteral("translation.lng"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Texts]\nSelect ZELVAN Database=Kies ZELVAN-database\nProperties=Eigenschappen\n");
    f.close();
    Tdm data;
    TfrmMain w(data);
    auto* select = Find<QToolButton>(w, "btnDatabaseZELVAN");
    auto* options = Find<QToolButton>(w, "nbactShowProperties");
    // Button captions set in the design stay as they are. Only the tooltip, a hint, takes the
    // translation.
    QCOMPARE(select->text(), QStringLiteral(". . ."));
    QCOMPARE(select->toolTip(), QStringLiteral("Kies ZELVAN-database"));
    QCOMPARE(options->text(), QStringLiteral("Options"));
    // About is modal without disabling the window, and Escape closes it.
    bool enabled = false;
    // Runs once the About dialog's modal loop starts. It records whether both the dialog and the
    // main window are still enabled, then closes the dialog with Escape.
    QTimer::singleShot(0, this, [&] {
      QWidget* about = QApplication::activeModalWidget();
      enabled = about && about->isEnabled() && w.isEnabled();
      if (about) QTest::keyClick(about, Qt::Key_Escape);
    });
    QTimer::singleShot(5000, this, [] { // never hang the suite
      if (QWidget* stuck = QApplication::activeModalWidget()) stuck->close();
    });
    Find<QAction>(w, "actAbout")->trigger();
    QVERIFY(enabled);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(select->text(), QStringLiteral(". . ."));
    QCOMPARE(options->text(), QStringLiteral("Options"));
    // Clicking calls the chooser through the button's action. The chooser cancels, so prompts goes
    // to 1.
    select->click(); // still bound to its action
    QCOMPARE(prompts, 1);
  }

  // The Options dialog opens centred on the window, not with its corner there.
  void theOptionsDialogIsCentredOnTheWindow() {
    ReferenceIni();
    Tdm data;
    TfrmMain w(data);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.setGeometry(100, 80, 1024, 768);
    QPoint centre, windowCentre = w.geometry().center();
    // Reads the centre of whatever modal dialog opens, then closes it so trigger returns.
    QTimer::singleShot(0, this, [&] {
      if (QWidget* dialog = QApplication::activeModalWidget()) {
        centre = dialog->geometry().center();
        dialog->close();
      }
    });
    QTimer::singleShot(5000, this, [] {
      if (QWidget* stuck = QApplication::activeModalWidget()) stuck->close();
    });
    Find<QAction>(w, "actShowProperties")->trigger();
    // Allows up to 4 pixels of rounding between the dialog centre and the window centre.
    QVERIFY2((centre - windowCentre).manhattanLength() <= 4, qPrintable(QStringLiteral("%1,%2 against %3,%4")
                                                                            .arg(centre.x())
                                                                            .arg(centre.y())
                                                                            .arg(windowCentre.x())
                                                                            .arg(windowCentre.y())));
  }

  void variableDefinitionPageOpensAndClosesItsQuery() {
    ReferenceIni();
    Tdm data;
    TfrmMain w(data);
    Find<QAction>(w, "actConfigVariables")->trigger();
    // The variables query opens only when its page is shown, and the grid has one row per record.
    QVERIFY(data.aqryVariables->Active());
    QCOMPARE(Find<QTableView>(w, "dbgVariables")->model()->rowCount(), data.aqryVariables->RecordCount());
    QCOMPARE(Find<QTableView>(w, "dbgVariables")->model()->headerData(0, Qt::Horizontal).toString(),
             QStringLiteral("name"));
    QVERIFY(data.aqryVariables->RecordCount() > 100);
    Find<QAction>(w, "actPageHome")->trigger();
    // Leaving the page closes the query again.
    QVERIFY(!data.aqryVariables->Active());
  }

  void escapeMinimisesOnlyFromTheWindowItself() {
    ReferenceIni();
    Tdm data;
    TfrmMain w(data);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    Find<QLineEdit>(w, "edtDatabaseZELVAN")->setFocus();
    // Escape in a child field must not minimise the window.
    QTest::keyClick(Find<QLineEdit>(w, "edtDatabaseZELVAN"), Qt::Key_Escape);
    QVERIFY(!w.isMinimized());
    w.setFocus();
    QTest::keyClick(&w, Qt::Key_Escape);
    QTRY_VERIFY(w.isMinimized());
  }

  void doubleClickingTheToolbarOpensItsCustomisation() {
    ReferenceIni();
    Tdm data;
    TfrmMain w(data);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Double-clicks 5 pixels in from the toolbar's right end and 5 down from its top.
    QTest::mouseDClick(Find<QToolBar>(w, "ActionToolBar1"), Qt::LeftButton, {},
                       QPoint(Find<QToolBar>(w, "ActionToolBar1")->width() - 5, 5));
    QTRY_VERIFY(w.findChild<QDialog*>(QStringLiteral("frmCustomizeToolbar")));
  }

  // taken holds the lower-case letters already used at one menu level. The call adds the letter it
  // picks. "Home" takes its first letter, and "Select AI Database" skips the taken 's' to take the
  // first letter of the next word. "Save PRA", with both first letters taken, takes any free
  // letter, 'a'. A caption that already has a letter keeps it even if that letter is taken, and
  // the letter is added again, giving "xx". A literal "&&" is passed over.
  void accessLettersPreferTheFirstLetterOfAFreeWord_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("taken");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("takenAfter");
    QTest::newRow("first word") << "Home"
                                << ""
                                << "&Home"
                                << "h";
    QTest::newRow("next word") << "Select AI Database"
                               << "s"
                               << "Select &AI Database"
                               << "sa";
    QTest::newRow("any letter") << "Save PRA"
                                << "sp"
                                << "S&ave PRA"
                                << "spa";
    QTest::newRow("own letter kept") << "E&xit"
                                     << "x"
                                     << "E&xit"
                                     << "xx";
    QTest::newRow("literal ampersand") << "Copy && paste"
                                       << "c"
                                       << "Copy && &paste"
                                       << "cp";
    QTest::newRow("nothing free") << "ab"
                                  << "ab"
                                  << "ab"
                                  << "ab";
    QTest::newRow("empty") << ""
                           << ""
                           << ""
                           << "";
  }
  void accessLettersPreferTheFirstLetterOfAFreeWord() {
    QFETCH(QString, caption);
    QFETCH(QString, taken);
    QFETCH(QString, expected);
    QFETCH(QString, takenAfter);
    QCOMPARE(WithAccessLetter(caption, taken), expected);
    QCOMPARE(taken, takenAfter);
  }

  // The letters are worked out after translation, so the translated titles must get them too.
  void everyMenuAndMenuItemHasAnAccessLetterOfItsOwn() {
    ReferenceIni();
    QFile f(UserFolder() + QStringLiteral("translation.lng"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Texts]\nTools=Extra\nExit=Beenden\n"); // letters follow the translated texts
    f.close();
    Tdm data;
    TfrmMain w(data);
    QSet<QKeySequence> menus;
    for (QAction* entry : w.menuBar()->actions()) {
      QMenu* menu = entry->menu();
      QVERIFY(menu);
      // Every menu title needs a letter, and no two titles may share one.
      const QKeySequence title = QKeySequence::mnemonic(menu->title());
      QVERIFY2(!title.isEmpty(), qPrintable(menu->title()));
      QVERIFY2(!menus.contains(title), qPrintable(menu->title()));
      menus.insert(title);
      QSet<QKeySequence> items;
      for (QAction* item : menu->actions()) {
        // Separators and hidden actions take no letter, so they are not counted for clashes.
        if (item->isSeparator() || !item->isVisible()) continue;
        const QKeySequence letter = QKeySequence::mnemonic(item->text());
        QVERIFY2(!letter.isEmpty(), qPrintable(item->text()));
        QVERIFY2(!items.contains(letter), qPrintable(item->text()));
        items.insert(letter);
      }
    }
    QCOMPARE(w.menuBar()->findChild<QMenu*>(QStringLiteral("mnuTools"))->title(), QStringLiteral("&Extra"));
    QCOMPARE(Find<QAction>(w, "actExit")->text(), QStringLiteral("&Beenden"));
  }

  void keysRecalculateQuitOnlyThroughTheQuestionAndOpenTheGuideAtThePage() {
    ReferenceIni();
    Tdm data;
    TfrmMain w(data);
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // F5 recalculates and reports it in the status bar.
    QTest::keyClick(&w, Qt::Key_F5);
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("Recalculated"));
    // Printing belongs to the results page alone.
    QVERIFY(!Find<QAction>(w, "actPrint")->isEnabled());
    Find<QAction>(w, "actResults")->trigger();
    QVERIFY(Find<QAction>(w, "actPrint")->isEnabled());

    auto* guide = Find<QTextBrowser>(w, "tbGuide");
    // Opens a page, presses F1, and returns the guide's scroll position, or -1 if F1 did not open
    // the help page.
    const auto helpAt = [&](const char* action) {
      Find<QAction>(w, action)->trigger();
      QTest::keyClick(&w, Qt::Key_F1);
      if (w.CurrentPage() != Find<QWidget>(w, "tsHelp")) return -1;
      return guide->verticalScrollBar()->value();
    };
    const int home = helpAt("actPageHome");
    const int aquatic = helpAt("actPageAquatic");
    const int compare = helpAt("actCompare");
    QVERIFY(home >= 0);
    // Sections follow the page order in the guide, so help for later pages scrolls further down.
    QVERIFY2(home < aquatic && aquatic < compare,
             qPrintable(QStringLiteral("%1 %2 %3").arg(home).arg(aquatic).arg(compare)));

    Find<QAction>(w, "actPageHome")->trigger();
    dialogs.Answers = {mbNo};
    // Ctrl+Q goes through the same close question as Exit, and No keeps the window.
    QTest::keyClick(&w, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(dialogs.Texts.last(), QStringLiteral("Do you want to close Zelvan?"));
    QVERIFY(w.isVisible());
  }

  void theGuideHasASectionForEveryPageAndItsPictures() {
    QFile file(QStringLiteral(":/guide/guide.html"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    for (const char* page :
         {"tsHome", "tsASB", "tsPesticide", "tsApplication", "tsAquatic", "tsTerrestrial", "tsBees", "tsNTA",
          "tsGroundwater", "tsDietary", "tsResults", "tsCompare", "tsConfigVars", "tsPesticideList", "tsHelp"}) {
      // Maps each page name to its anchor name in the guide.
      const QString section = THelpPage::SectionOf(QLatin1String(page));
      QVERIFY2(html.contains(QStringLiteral("<a name=\"%1\">").arg(section)), page);
    }
    // Every picture the guide shows is shipped with it.
    static const QRegularExpression picture(QStringLiteral("<img src=\"([^\"]+)\""));
    int pictures = 0;
    // pictures counts matches, so at least three images must be found and all must exist in the
    // resources.
    for (auto m = picture.globalMatch(html); m.hasNext(); ++pictures) {
      const QString name = m.next().captured(1);
      QVERIFY2(QFile::exists(QStringLiteral(":/guide/") + name), qPrintable(name));
    }
    QVERIFY(pictures >= 3);
    for (const char* topic : {"ETR", "No Risk", "Possible Risk", "not calculated", "zelvan-cli", "pesticide_id",
                              "MSTACKED", "safe dose", "zelvan.ini"})
      QVERIFY2(html.contains(QLatin1String(topic)), topic);
  }

  void actionsCarryTheirCaptionsAndShortcuts() {
    ReferenceIni();
    Tdm data;
    TfrmMain w(data);
    const struct {
      QAction* Action;
      const char* Caption;
      QKeySequence Shortcut;
    } rows[] = {{Find<QAction>(w, "actShowProperties"), "Properties", QKeySequence(Qt::Key_F12)},
                {Find<QAction>(w, "actAbout"), "About", QKeySequence()},
                {Find<QAction>(w, "actHelpOnPage"), "Help on this page", QKeySequence(Qt::Key_F1)},
                {Find<QAction>(w, "actSavePRA"), "Save PRA", QKeySequence(Qt::CTRL | Qt::Key_S)},
                {Find<QAction>(w, "actPrint"), "Print", QKeySequence(Qt::CTRL | Qt::Key_P)},
                {Find<QAction>(w, "actRecalculate"), "Recalculate", QKeySequence(Qt::Key_F5)},
                {Find<QAction>(w, "actGotoHomepage"), "Go to homepage", QKeySequence(Qt::CTRL | Qt::Key_H)},
                {Find<QAction>(w, "actExit"), "Exit", QKeySequence(Qt::Key_F10)},
                {Find<QAction>(w, "actSelectDatabaseAI"), "Select AI Database", QKeySequence()},
                {Find<QAction>(w, "actConfigVariables"), "Variable Definition", QKeySequence()}};
    for (const auto& r : rows) {
      QCOMPARE(r.Action->iconText(), QLatin1String(r.Caption));
      QCOMPARE(r.Action->shortcut(), r.Shortcut);
    }
    // Exit has two shortcuts, and shortcut() returns only the first.
    QCOMPARE(Find<QAction>(w, "actExit")->shortcuts(),
             QList<QKeySequence>({QKeySequence(Qt::Key_F10), QKeySequence(Qt::CTRL | Qt::Key_Q)}));
    QVERIFY(!Find<QAction>(w, "actShowSelectionPanel")->isVisible());
    // Page actions carry a "category" property with the value "page".
    QCOMPARE(Find<QAction>(w, "actPageNTA")->property("category").toString(), QStringLiteral("page"));
  }

  void anAccessDatabaseChosenIsConvertedOnceBesideItAndNeverWritten() {
    const QString sample = QStringLiteral(ZELVAN_TEST_MDB "/testodbc.mdb");
    // The test is skipped, not failed, when the sample file is absent.
    if (!QFile::exists(sample)) QSKIP("no sample .mdb files: run scripts/fetch-test-data.sh");
    ReferenceIni();
    Tdm data;
    TfrmMain w(data);
    QVERIFY(w.Manager().IsReady());
    const QString access = home->filePath(QStringLiteral("old.mdb"));
    const QString converted = home->filePath(QStringLiteral("old.sqlite"));
    QVERIFY(QFile::copy(sample, access));
    const auto bytes = [](const QString& path) {
      QFile f(path);
      f.open(QIODevice::ReadOnly);
      return f.readAll();
    };
    const QByteArray before = bytes(access);
    // The chooser now returns the copied Access file. The reference copy is read back afterwards
    // to show it is never changed.
    TfrmMain::ChooseOpenFile = [&](QWidget*, const QString&, const QString&) { return access; };
    auto* edit = Find<QLineEdit>(w, "edtDatabaseAI");
    const QString working = edit->text();

    // Declined: nothing converted, the working database stays.
    dialogs.Texts.clear();
    dialogs.Answers = {mbNo};
    Find<QAction>(w, "actSelectDatabaseAI")->trigger();
    QCOMPARE(dialogs.Texts.size(), 1);
    // The question names the .sqlite file to be made beside the Access file.
    QVERIFY2(dialogs.Texts[0].contains(converted), qPrintable(dialogs.Texts[0]));
    QVERIFY(!QFile::exists(converted));
    QCOMPARE(edit->text(), working);

    // Accepted: converted beside it, then checked as any pesticide database
    // is (this one is none, and is refused naming the copy).
    dialogs.Texts.clear();
    dialogs.Answers = {mbYes};
    Find<QAction>(w, "actSelectDatabaseAI")->trigger();
    QVERIFY(QFile::exists(converted));
    // The converted file is then checked like any pesticide database. It fails the check, and the
    // second message names the copy.
    QVERIFY2(dialogs.Texts.size() == 2 && dialogs.Texts[1].contains(converted), qPrintable(dialogs.Texts.join('|')));
    QCOMPARE(bytes(access), before);

    // Chosen again: the copy is reused without asking.
    dialogs.Texts.clear();
    // The existing .sqlite copy is reused without asking, and its first message says it was
    // converted from the Access database.
    Find<QAction>(w, "actSelectDatabaseAI")->trigger();
    QVERIFY2(!dialogs.Texts.isEmpty() &&
                 dialogs.Texts[0].contains(QStringLiteral("converted from the Access database")),
             qPrintable(dialogs.Texts.join('|')));
    QCOMPARE(bytes(access), before);
  }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
