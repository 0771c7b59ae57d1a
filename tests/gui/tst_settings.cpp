/*
 * Tests how TPropertiesGUI reads and writes its zelvan.ini settings, with XDG_CONFIG_HOME pointed
 * into a temporary home so the per-user file lands in config/Zelvan/ there and never in the real
 * configuration. Each test makes a TPropertiesGUI and calls SetProgramFolder, after which the
 * fields already hold what was read, then checks fields, the raw text of the file through ReadRaw,
 * or a widget's geometry. init deletes both places a settings file can be before every test, so
 * each test starts with none. Tests that point XDG_CONFIG_HOME elsewhere set it back to the shared
 * home before they end.
 */
#include "gui/app/TPropertiesGUI.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

// Settings with the program folder and the per-user configuration folder in
// temporary folders.
class TestSettings : public QObject {
  Q_OBJECT

  QTemporaryDir home;
  // Kept without a trailing slash; ProgramFolder() returns it with one.
  QString programFolder;
  // Ends in a slash, the form GetSettingsFolder() returns, so file names are appended directly.
  QString userFolder;

  // Reads the file as plain text instead of through QSettings, so a test sees exactly how a value
  // was written, such as "1" for true. It returns the trimmed rest of the first line starting with
  // key and '=', in whichever section it is; "<no file>" and "<no key>" can never equal a written
  // value, so a missing file or key fails a comparison visibly.
  QString ReadRaw(const QString& file, const QString& key) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<no file>");
    for (const QByteArray& line : f.readAll().split('\n'))
      if (line.startsWith(key.toUtf8() + '=')) return QString::fromUtf8(line.mid(key.size() + 1)).trimmed();
    return QStringLiteral("<no key>");
  }

 private slots:
  void initTestCase() {
    // Set once, before any TPropertiesGUI exists; the settings folder is then config/Zelvan/ below
    // the temporary home.
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    programFolder = home.filePath(QStringLiteral("program"));
    userFolder = home.filePath(QStringLiteral("config/Zelvan/"));
    QDir().mkpath(programFolder);
  }

  void init() {
    // Removes the per-user folder itself too, so a test that writes there must make it again, as
    // several do with mkpath.
    QDir(userFolder).removeRecursively();
    QFile::remove(programFolder + QStringLiteral("/zelvan.ini"));
  }

  void defaultsWhenNoFileExists() {
    TPropertiesGUI p;
    p.SetProgramFolder(programFolder);
    // SetProgramFolder adds the trailing slash; a comparison with the bare path would fail.
    QCOMPARE(p.ProgramFolder(), programFolder + QLatin1Char('/'));
    QCOMPARE(p.GetSettingsFolder(), userFolder);
    // With no file in either place every field keeps its built-in default.
    QCOMPARE(p.vert, 200);
    QCOMPARE(p.hor, 209);
    QCOMPARE(p.fontsize, 9);
    QCOMPARE(p.fontname, QStringLiteral("Tahoma"));
    QVERIFY(p.enabletaskbaranimations);
    QVERIFY(p.savefilesperiodically);
    QVERIFY(!p.MinimizeOnCloseButton);
    QVERIFY(p.showtime);
    QVERIFY(p.showdate);
    QCOMPARE(p.Language, QStringLiteral("english"));
    QCOMPARE(p.Actioncount, 0);
    QVERIFY(p.KeepInForeground);
    QCOMPARE(p.Pos_LeftPanelWidth, 100);
    QVERIFY(p.LoadInputDatabase);
    QVERIFY(p.UseApplicationScenarioBatchFile);
    QCOMPARE(p.ApplicationScenarioBatchFileType, -1);
    QVERIFY(p.DatabaseNameZELVAN.isEmpty());
    // The window position has defaults of its own, read apart from the other fields.
    const TPropertiesGUI::TWindowPosition pos = p.ReadWindowPosition();
    QCOMPARE(pos.Left, 195);
    QCOMPARE(pos.Top, 140);
    QCOMPARE(pos.Width, 680);
    QCOMPARE(pos.Height, 480);
    QCOMPARE(pos.State, QStringLiteral("wsNormal"));
  }

  void valuesRoundTripWithBooleansAsDigits() {
    TPropertiesGUI p;
    p.SetProgramFolder(programFolder);
    p.MinimizeOnCloseButton = true;
    p.LoadInputDatabase = false;
    p.ApplicationScenarioBatchFileType = 1;
    // A path with a space and a comma must come back as one unchanged string.
    p.DatabaseNameZELVAN = QStringLiteral("/data/my main, copy.sqlite");
    p.Language = QStringLiteral("nederlands");
    // The folder is made first, so only the writing of SaveSettings is under test here.
    QDir().mkpath(p.GetSettingsFolder());
    p.SaveSettings();
    const QString file = userFolder + QStringLiteral("zelvan.ini");
    // Booleans are stored as digits, not as words.
    QCOMPARE(ReadRaw(file, QStringLiteral("MinimizeOnCloseButton")), QStringLiteral("1"));
    QCOMPARE(ReadRaw(file, QStringLiteral("LoadInputDatabase")), QStringLiteral("0"));
    QCOMPARE(ReadRaw(file, QStringLiteral("ApplicationScenarioBatchFileType")), QStringLiteral("1"));
    // SaveSettings leaves the window position out; only SaveWindowPosition writes the Pos_ keys.
    QCOMPARE(ReadRaw(file, QStringLiteral("Pos_WindowLeft")), QStringLiteral("<no key>")); // not written here

    // A second object reads back what the first wrote.
    TPropertiesGUI q;
    q.SetProgramFolder(programFolder);
    QVERIFY(q.MinimizeOnCloseButton);
    QVERIFY(!q.LoadInputDatabase);
    QCOMPARE(q.ApplicationScenarioBatchFileType, 1);
    QCOMPARE(q.DatabaseNameZELVAN, QStringLiteral("/data/my main, copy.sqlite"));
    QCOMPARE(q.Language, QStringLiteral("nederlands"));
  }

  // A value that is not an integer falls back to its default, and any integer other than 0 counts
  // as true: vert=abc gives 200, MinimizeOnCloseButton=7 gives true, KeepInForeground=yes keeps
  // its default true, while a text field such as fontname takes the text as written.
  void unreadableValuesGiveDefaultsAndAnyNonZeroIsTrue() {
    QDir().mkpath(userFolder);
    QFile f(userFolder + QStringLiteral("zelvan.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Properties]\nvert=abc\nshowtime=0\nMinimizeOnCloseButton=7\nKeepInForeground=yes\n"
            "Pos_WindowState=wsSideways\nfontname=Courier\n");
    f.close();
    TPropertiesGUI p;
    p.SetProgramFolder(programFolder);
    QCOMPARE(p.vert, 200);
    QVERIFY(!p.showtime);
    QVERIFY(p.MinimizeOnCloseButton);
    QVERIFY(p.KeepInForeground); // not an integer: the default
    QCOMPARE(p.fontname, QStringLiteral("Courier"));

    // A state of another name leaves the window where it is.
    QWidget w;
    w.setGeometry(10, 20, 300, 200);
    // Pos_WindowState holds an unknown name here, so ApplyWindowPosition must leave the geometry
    // set just before untouched.
    p.ApplyWindowPosition(w);
    QCOMPARE(w.geometry(), QRect(10, 20, 300, 200));
  }

  // A zelvan.ini beside the program takes precedence over the per-user folder, and
  // GetSettingsFolder then names the program folder.
  void aSettingsFileBesideTheProgramWins() {
    QFile f(programFolder + QStringLiteral("/zelvan.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Properties]\nfontsize=14\n");
    f.close();
    TPropertiesGUI p;
    p.SetProgramFolder(programFolder);
    QCOMPARE(p.GetSettingsFolder(), programFolder + QLatin1Char('/'));
    QCOMPARE(p.fontsize, 14);
  }

  // SaveSettings on a file it cannot replace returns without raising anything, and the file keeps
  // its old content.
  void anUnwritableFileIsLeftAsItWas() {
    QDir().mkpath(userFolder);
    const QString file = userFolder + QStringLiteral("zelvan.ini");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Properties]\nfontsize=11\n");
    f.close();
    // Make the folder read-only as well: as root a file's own bits are not enough.
    QFile::setPermissions(file, QFile::ReadOwner);
    QFile::setPermissions(userFolder, QFile::ReadOwner | QFile::ExeOwner);
    TPropertiesGUI p;
    p.SetProgramFolder(programFolder);
    p.fontsize = 30;
    p.SaveSettings(); // no error, nothing thrown
    // Write access comes back before the file is read and before the temporary home is removed at
    // the end of the run.
    QFile::setPermissions(userFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    // When the save went through despite the bits, this case cannot be tested on this machine.
    if (ReadRaw(file, QStringLiteral("fontsize")) == QStringLiteral("30"))
      QSKIP("the file system lets this user write anything");
    QCOMPARE(ReadRaw(file, QStringLiteral("fontsize")), QStringLiteral("11"));
  }

  // Needs permission to mount: a 64 KiB tmpfs is filled so that the second save runs out of space,
  // and the file from the first save must stay byte for byte as it was.
  void aFullDiskLeavesTheSettingsFileWhole() {
    QTemporaryDir disk;
    if (QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=64k", "tmpfs", disk.path()}) != 0)
      QSKIP("cannot mount a small file system here");
    qputenv("XDG_CONFIG_HOME", disk.path().toUtf8());
    TPropertiesGUI p;
    p.SetProgramFolder(programFolder);
    p.fontsize = 11;
    // With space left the first save succeeds and gives the contents compared later.
    QVERIFY(p.SaveSettings());
    const QString file = disk.filePath(QStringLiteral("Zelvan/zelvan.ini"));
    const QByteArray before = [&] {
      QFile f(file);
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QFile fill(disk.filePath(QStringLiteral("fill")));
    QVERIFY(fill.open(QIODevice::WriteOnly));
    // Writes 4 KiB blocks until a write comes up short or a flush fails, which leaves the disk
    // full.
    while (fill.write(QByteArray(4096, 'x')) == 4096 && fill.flush()) {
    }
    fill.close();
    p.fontsize = 30;
    p.DatabaseNameZELVAN = QString(8000, QLatin1Char('z')); // more than the disk can take
    // SaveSettings is expected to warn with a message starting "Cannot save the settings";
    // ignoreMessage keeps it out of the test log.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Cannot save the settings")));
    QVERIFY(!p.SaveSettings());
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    QCOMPARE(ReadRaw(file, QStringLiteral("fontsize")), QStringLiteral("11"));
    f.close();
    // Unmounts, then points XDG_CONFIG_HOME back at the shared home for the tests that follow.
    QProcess::execute(QStringLiteral("umount"), {disk.path()});
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
  }

  // A plain file named Zelvan stands where the settings folder should be, so no folder can be made
  // there.
  void aSettingsFolderThatIsAFileTakesNothingAndSaysNothing() {
    // Works for root too: no permission bit is involved.
    QTemporaryDir other;
    qputenv("XDG_CONFIG_HOME", other.path().toUtf8());
    QFile blocker(other.filePath(QStringLiteral("Zelvan")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.write("not a folder");
    blocker.close();
    TPropertiesGUI p;
    p.SetProgramFolder(programFolder);
    p.fontsize = 30;
    p.SaveSettings();
    QWidget w;
    // SaveWindowPosition must leave the blocking file alone as well.
    p.SaveWindowPosition(w);
    QVERIFY(QFileInfo(other.filePath(QStringLiteral("Zelvan"))).isFile());
    QVERIFY(blocker.open(QIODevice::ReadOnly));
    QCOMPARE(blocker.readAll(), QByteArray("not a folder"));
    TPropertiesGUI q;
    q.SetProgramFolder(programFolder);
    // A new object finds no settings and gets the default font size, 9, not the 30 set above.
    QCOMPARE(q.fontsize, 9);
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
  }

  // SaveWindowPosition keeps the normal bounds while the window is maximised.
  void aMaximisedWindowKeepsItsNormalBounds() {
    TPropertiesGUI p;
    p.SetProgramFolder(programFolder);
    QDir().mkpath(p.GetSettingsFolder());
    QWidget w;
    w.setGeometry(50, 60, 400, 300);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Saved once while normal, so 400 by 300 is on file before the window grows.
    p.SaveWindowPosition(w);
    w.showMaximized();
    p.SaveWindowPosition(w);
    const QString file = userFolder + QStringLiteral("zelvan.ini");
    QCOMPARE(ReadRaw(file, QStringLiteral("Pos_WindowState")), QStringLiteral("wsMaximized"));
    // The maximised save records the state but keeps the width of the normal bounds.
    QCOMPARE(ReadRaw(file, QStringLiteral("Pos_WindowWidth")), QStringLiteral("400"));

    QWidget again;
    // ApplyWindowPosition on a widget never shown sets the maximised flag without showing it.
    p.ApplyWindowPosition(again);
    QVERIFY(again.windowState() & Qt::WindowMaximized);
    QVERIFY(!again.isVisible()); // visibility is what it was
    again.showNormal();
    // Restoring the window gives back the saved normal size.
    QCOMPARE(again.geometry().size(), QSize(400, 300));
  }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
