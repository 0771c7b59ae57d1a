/*
 * Tests TStartup, the start-up without a window, in a fresh temporary home for each test. init
 * makes the home through IsolateHome, a program folder inside it, and installs TRecordedDialogs
 * through SetDialogs, so any message start-up would show is recorded and answered with its default
 * button. A test writes a settings file, reference files or databases, makes a TStartup over a
 * Tdm, calls Run(programFolder) and then reads the results: SecondInstance, FirstStart,
 * DatabaseToOpen, BatchSourceToOpen, TranslationLoaded and Properties, or opens databases with
 * OpenDatabase. cleanup removes the dialog hook, ZELVAN_REFERENCE_DIR and the loaded translation
 * so nothing carries over to the next test.
 */
#include "TestHome.h"
#include "core/base/TDialogs.h"
#include "core/data/TManager.h"
#include "core/data/Tdm.h"
#include "gui/app/TLanguage.h"
#include "gui/app/TPropertiesGUI.h"
#include "gui/app/TStartup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// Records every message and gives the default answer.
class TRecordedDialogs : public TDialogs {
 public:
  // Every text passed to Show, in the order shown; tests compare the whole list or check that it
  // stays empty.
  QStringList Texts;
  // Returns defaultButton, so each question is answered as if the user took the default.
  int Show(TDialogKind, const QString& text, int, int defaultButton) override {
    Texts << text;
    return defaultButton;
  }
};

// "<no file>" stands for an unreadable file, so a comparison with expected contents fails instead
// of matching an empty file.
QByteArray Contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
}

// Makes the parent folders first; the file is closed when f leaves scope.
void WriteFile(const QString& path, const QByteArray& contents) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(contents);
}

} // namespace

// The start-up without a window (no QGuiApplication exists in this test):
// lock, settings, first-start copies, translation and databases, each in a
// home of the test's own.
class TestStartup : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> home;
  QString programFolder;
  TRecordedDialogs dialogs;

  // Ends in a slash so that file names are appended directly.
  QString UserFolder() const { return home->filePath(QStringLiteral("config/Zelvan/")); }
  void WriteIni(const QByteArray& lines) {
    // The [Properties] header is added here, so callers pass only key=value lines; even an empty
    // argument gives a settings file, and Run then does not treat the start as a first start.
    WriteFile(UserFolder() + QStringLiteral("zelvan.ini"), "[Properties]\n" + lines);
  }
  // A reference folder of two small files standing for the databases, read
  // only as an installed copy is; start-up takes it from ZELVAN_REFERENCE_DIR.
  void UseReferenceFolder() {
    const QString folder = home->filePath(QStringLiteral("reference"));
    for (const char* name : {"zelvan-main.sqlite", "zelvan-ai.sqlite"}) {
      const QString file = folder + QLatin1Char('/') + QLatin1String(name);
      WriteFile(file, QByteArray("reference ") + name);
      // Made read-only like an installed copy; the copy test checks that start-up's copy is
      // writable anyway.
      QFile::setPermissions(file, QFile::ReadOwner);
    }
    qputenv("ZELVAN_REFERENCE_DIR", folder.toUtf8());
  }

 private slots:
  // These tests rely on running without a GUI application; QTEST_GUILESS_MAIN gives a
  // QCoreApplication only.
  void initTestCase() { QVERIFY(!QCoreApplication::instance()->inherits("QGuiApplication")); }

  void init() {
    // A new home for every test; replacing the pointer deletes the previous folder.
    home = std::make_unique<QTemporaryDir>();
    IsolateHome(*home);
    programFolder = home->filePath(QStringLiteral("program"));
    QDir().mkpath(programFolder);
    dialogs.Texts.clear();
    SetDialogs(&dialogs);
    // TLanguage holds its translation statically, so it is cleared on both sides of each test.
    TLanguage::Clear();
  }

  void cleanup() {
    SetDialogs(nullptr);
    qunsetenv("ZELVAN_REFERENCE_DIR");
    TLanguage::Clear();
  }

  // The instance lock: a second TStartup sees another instance while the first exists, and the
  // lock is free again once the first is destroyed.
  void theLockIsHeldUntilTheFirstInstanceEnds() {
    WriteIni("");
    Tdm data1, data2, data3;
    auto first = std::make_unique<TStartup>(data1);
    first->Run(programFolder);
    QVERIFY(!first->SecondInstance());
    {
      TStartup second(data2);
      second.Run(programFolder);
      // Checked while the first still runs; the first keeps its own answer.
      QVERIFY(second.SecondInstance());
      QVERIFY(!first->SecondInstance());
    }
    // Destroying the first TStartup releases the lock, so the third is a first instance again.
    first.reset();
    TStartup third(data3);
    third.Run(programFolder);
    QVERIFY(!third.SecondInstance());
    QCOMPARE(TStartup::SingleInstanceMessage(),
             QStringLiteral("You can only have one instance of Zelvan3 running at one time."));
    // Run shows nothing about a second instance; SingleInstanceMessage gives the text for the
    // window to show.
    QVERIFY(dialogs.Texts.isEmpty()); // the window says it, not start-up
  }

  // A second instance copies no reference databases even on a first start: the settings file is
  // removed between the two runs, so the second sees a first start while the first still holds the
  // lock.
  void aSecondInstanceOnAFirstStartCopiesNothing() {
    UseReferenceFolder();
    WriteIni("");
    Tdm data1, data2;
    TStartup first(data1);
    first.Run(programFolder);
    QVERIFY(QFile::remove(UserFolder() + QStringLiteral("zelvan.ini")));
    TStartup second(data2);
    second.Run(programFolder);
    QVERIFY(second.SecondInstance());
    QVERIFY(second.FirstStart());
    QVERIFY(!QFileInfo::exists(UserFolder() + QStringLiteral("zelvan-main.sqlite")));
    QVERIFY(!QFileInfo::exists(UserFolder() + QStringLiteral("zelvan-ai.sqlite")));
    // Nothing copied means nothing to open.
    QCOMPARE(second.DatabaseToOpen(dkMain), QString());
    QCOMPARE(second.DatabaseToOpen(dkAI), QString());
  }

  // Three rows: nothing there, only the main database there, both there.
  void aFirstStartCopiesTheReferenceDatabasesAndKeepsOnesThere_data() {
    QTest::addColumn<QByteArray>("mainThere"); // what the settings folder holds already ("": nothing)
    QTest::addColumn<QByteArray>("aiThere");
    QTest::newRow("fresh home") << QByteArray() << QByteArray();
    QTest::newRow("main database there") << QByteArray("mine") << QByteArray();
    QTest::newRow("both there") << QByteArray("mine") << QByteArray("ours");
  }
  void aFirstStartCopiesTheReferenceDatabasesAndKeepsOnesThere() {
    QFETCH(QByteArray, mainThere);
    QFETCH(QByteArray, aiThere);
    UseReferenceFolder();
    const QList<std::tuple<int, QString, QByteArray>> kinds{{dkMain, QStringLiteral("zelvan-main.sqlite"), mainThere},
                                                            {dkAI, QStringLiteral("zelvan-ai.sqlite"), aiThere}};
    // Files already present are made read-only too, so the permission check below covers kept
    // files and not only fresh copies.
    for (const auto& [kind, name, there] : kinds)
      if (!there.isEmpty()) {
        WriteFile(UserFolder() + name, there);
        QFile::setPermissions(UserFolder() + name, QFile::ReadOwner);
      }
    Tdm data;
    TStartup startup(data);
    startup.Run(programFolder);
    QVERIFY(startup.FirstStart());
    QVERIFY(!startup.SecondInstance());
    for (const auto& [kind, name, there] : kinds) {
      const QString target = UserFolder() + name;
      // A fresh copy holds "reference " plus the file name, as UseReferenceFolder wrote; a kept
      // file holds what the row put there.
      QCOMPARE(Contents(target), there.isEmpty() ? "reference " + name.toUtf8() : there);
      QVERIFY2(QFile::permissions(target) & QFile::WriteOwner, qPrintable(target)); // also when run as root
      // Start-up offers the file in the settings folder for opening, kept or newly copied.
      QCOMPARE(startup.DatabaseToOpen(kind), target);
    }
    // A first start says nothing.
    QVERIFY(dialogs.Texts.isEmpty());
  }

  // When a settings file is found, in either folder, it is no first start: nothing is copied into
  // either folder and only the databases the file names are offered.
  void settingsFoundCopyNothing_data() {
    QTest::addColumn<bool>("inProgramFolder");
    QTest::newRow("user's folder") << false;
    QTest::newRow("program folder") << true;
  }
  void settingsFoundCopyNothing() {
    QFETCH(bool, inProgramFolder);
    UseReferenceFolder();
    const QByteArray ini = "[Properties]\nDatabaseNameZELVAN=/data/main.sqlite\n";
    WriteFile(inProgramFolder ? programFolder + QStringLiteral("/zelvan.ini")
                              : UserFolder() + QStringLiteral("zelvan.ini"),
              ini);
    Tdm data;
    TStartup startup(data);
    startup.Run(programFolder);
    QVERIFY(!startup.FirstStart());
    QCOMPARE(startup.DatabaseToOpen(dkMain), QStringLiteral("/data/main.sqlite"));
    // The file names no AI database, so none is offered.
    QCOMPARE(startup.DatabaseToOpen(dkAI), QString());
    for (const QString& folder : {UserFolder(), programFolder + QLatin1Char('/')})
      QVERIFY2(!QFileInfo::exists(folder + QStringLiteral("zelvan-main.sqlite")), qPrintable(folder));
  }

  // "loading off" shows LoadInputDatabase=0 overruling both names, "blank names" that a name of
  // only spaces counts as none, and "AI only" that the two databases are chosen apart.
  void theSettingsSayWhichDatabasesOpen_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("main");
    QTest::addColumn<QString>("ai");
    QTest::newRow("both named") << QByteArray("DatabaseNameZELVAN=/d/m.sqlite\nDatabaseNameAI=/d/a.sqlite\n")
                                << QStringLiteral("/d/m.sqlite") << QStringLiteral("/d/a.sqlite");
    QTest::newRow("loading off") << QByteArray("LoadInputDatabase=0\nDatabaseNameZELVAN=/d/m.sqlite\n"
                                               "DatabaseNameAI=/d/a.sqlite\n")
                                 << QString() << QString();
    QTest::newRow("blank names") << QByteArray("DatabaseNameZELVAN=\"  \"\nDatabaseNameAI=\" \"\n") << QString()
                                 << QString();
    QTest::newRow("AI only") << QByteArray("DatabaseNameAI=/d/a.sqlite\n") << QString()
                             << QStringLiteral("/d/a.sqlite");
  }
  void theSettingsSayWhichDatabasesOpen() {
    QFETCH(QByteArray, ini);
    QFETCH(QString, main);
    QFETCH(QString, ai);
    WriteIni(ini);
    Tdm data;
    TStartup startup(data);
    startup.Run(programFolder);
    QCOMPARE(startup.DatabaseToOpen(dkMain), main);
    QCOMPARE(startup.DatabaseToOpen(dkAI), ai);
  }

  // Type 0 chooses the spreadsheet named by ExcelName_ASB and type 1 the Tavex database named by
  // DatabaseNameTavex_ASB; a missing file, type -1 or 2, UseApplicationScenarioBatchFile=0 or
  // LoadInputDatabase=0 each give bkNone with no file.
  void theSettingsSayWhichBatchSourceOpens_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<QString>("file"); // below the home
    QTest::addColumn<int>("kind");
    QTest::newRow("spreadsheet") << QByteArray("ApplicationScenarioBatchFileType=0\n") << true
                                 << QStringLiteral("cases.xls") << int(bkSpreadsheet);
    QTest::newRow("Tavex database") << QByteArray("ApplicationScenarioBatchFileType=1\n") << true
                                    << QStringLiteral("tavex.sqlite") << int(bkTavex);
    QTest::newRow("file missing") << QByteArray("ApplicationScenarioBatchFileType=0\n") << false << QString()
                                  << int(bkNone);
    QTest::newRow("no kind chosen") << QByteArray("ApplicationScenarioBatchFileType=-1\n") << true << QString()
                                    << int(bkNone);
    QTest::newRow("unknown kind") << QByteArray("ApplicationScenarioBatchFileType=2\n") << true << QString()
                                  << int(bkNone);
    QTest::newRow("batch off") << QByteArray("ApplicationScenarioBatchFileType=0\nUseApplicationScenarioBatchFile=0\n")
                               << true << QString() << int(bkNone);
    QTest::newRow("loading off") << QByteArray("ApplicationScenarioBatchFileType=1\nLoadInputDatabase=0\n") << true
                                 << QString() << int(bkNone);
  }
  void theSettingsSayWhichBatchSourceOpens() {
    QFETCH(QByteArray, ini);
    QFETCH(bool, fileThere);
    QFETCH(QString, file);
    QFETCH(int, kind);
    const QString sheet = home->filePath(QStringLiteral("cases.xls"));
    const QString tavex = home->filePath(QStringLiteral("tavex.sqlite"));
    // Both files exist or neither, so in the rows with files only the type and the switches decide
    // which one is picked.
    if (fileThere) {
      WriteFile(sheet, "sheet");
      WriteFile(tavex, "tavex");
    }
    // Both paths are always written into the settings.
    WriteIni(ini + "ExcelName_ASB=" + sheet.toUtf8() + "\nDatabaseNameTavex_ASB=" + tavex.toUtf8() + "\n");
    Tdm data;
    TStartup startup(data);
    startup.Run(programFolder);
    const TStartup::TBatchSourceChoice source = startup.BatchSourceToOpen();
    // An empty expected name means an empty QString, not the home's path.
    QCOMPARE(source.File, file.isEmpty() ? QString() : home->filePath(file));
    QCOMPARE(int(source.Kind), kind);
  }

  // With the file, "Home" translates to "Start"; without it, the text stays as it is.
  void aTranslationFileInTheSettingsFolderIsLoaded_data() {
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<QString>("home");
    QTest::newRow("translation there") << true << QStringLiteral("Start");
    QTest::newRow("none") << false << QStringLiteral("Home");
  }
  void aTranslationFileInTheSettingsFolderIsLoaded() {
    QFETCH(bool, fileThere);
    QFETCH(QString, home);
    WriteIni("Language=dutch\n");
    // The translation file sits in the settings folder; Language=dutch alone loads nothing.
    if (fileThere) WriteFile(UserFolder() + QStringLiteral("translation.lng"), "[Texts]\nHome=Start\n");
    Tdm data;
    TStartup startup(data);
    startup.Run(programFolder);
    QCOMPARE(startup.TranslationLoaded(), fileThere);
    QCOMPARE(TLanguage::Translate(QStringLiteral("Home")), home);
    // The language in force is the one the file gives, else the settings'.
    QCOMPARE(startup.Properties().Language, fileThere ? TLanguage::CurrentLanguage() : QStringLiteral("dutch"));
  }

  // OpenDatabase on good copies of both databases makes the manager ready and records each path in
  // the properties, without any message.
  void databasesOpenAndAreNamedInTheSettings() {
    WriteIni("");
    const QString main = CopyReference(*home, QStringLiteral("zelvan-main.sqlite"), QStringLiteral("main.sqlite"));
    const QString ai = CopyReference(*home, QStringLiteral("zelvan-ai.sqlite"), QStringLiteral("ai.sqlite"));
    Tdm data;
    TStartup startup(data);
    startup.Run(programFolder);
    // The settings name no database, so after Run nothing is open yet.
    QVERIFY(!startup.Manager().IsReady());
    QVERIFY(startup.OpenDatabase(main, dkMain));
    QVERIFY(startup.OpenDatabase(ai, dkAI));
    QVERIFY(startup.Manager().IsReady());
    QCOMPARE(startup.Properties().DatabaseNameZELVAN, main);
    QCOMPARE(startup.Properties().DatabaseNameAI, ai);
    QVERIFY2(dialogs.Texts.isEmpty(), qPrintable(dialogs.Texts.join('\n')));
  }

  // "-" means no file; an empty value writes an empty file, which opens as a database without
  // tables, so the missing-table message appears instead.
  void aRefusedDatabaseIsSaidInOneWarningAndTheOpenOneStays_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("contents"); // of the refused file; "-": no file at all
    QTest::addColumn<QString>("message");     // %1: the refused file
    QTest::newRow("main missing") << int(dkMain) << QByteArray("-")
                                  << QStringLiteral("Cannot use \"%1\" as ZELVAN database: the file does not exist.");
    QTest::newRow("main without catalogue")
        << int(dkMain) << QByteArray()
        << QStringLiteral("Cannot use \"%1\" as ZELVAN database: it has no table variable.");
    QTest::newRow("AI missing") << int(dkAI) << QByteArray("-")
                                << QStringLiteral("Cannot use \"%1\" as AI database: the file does not exist.");
    QTest::newRow("AI without pesticides")
        << int(dkAI) << QByteArray() << QStringLiteral("Cannot use \"%1\" as AI database: it has no table EXPORT_0.");
  }
  void aRefusedDatabaseIsSaidInOneWarningAndTheOpenOneStays() {
    QFETCH(int, kind);
    QFETCH(QByteArray, contents);
    QFETCH(QString, message);
    WriteIni("");
    const QString main = CopyReference(*home, QStringLiteral("zelvan-main.sqlite"), QStringLiteral("main.sqlite"));
    const QString ai = CopyReference(*home, QStringLiteral("zelvan-ai.sqlite"), QStringLiteral("ai.sqlite"));
    const QString refused = home->filePath(QStringLiteral("refused.sqlite"));
    if (contents != "-") WriteFile(refused, contents); // an empty file is a database without tables
    Tdm data;
    TStartup startup(data);
    startup.Run(programFolder);
    // Both good databases open first, so the refusal must leave an open one of the same kind
    // behind.
    QVERIFY(startup.OpenDatabase(main, dkMain));
    QVERIFY(startup.OpenDatabase(ai, dkAI));
    QVERIFY(!startup.OpenDatabase(refused, kind));
    // Exactly one message, with the refused path in it.
    QCOMPARE(dialogs.Texts, QStringList{message.arg(refused)});
    // The earlier database of that kind stays open, ready and named in the properties.
    QVERIFY(startup.Manager().IsOpen(kind));
    QVERIFY(startup.Manager().IsReady());
    QCOMPARE(startup.Properties().DatabaseNameZELVAN, main);
    QCOMPARE(startup.Properties().DatabaseNameAI, ai);
  }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
