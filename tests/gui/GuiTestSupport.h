#pragma once

#include "TestHome.h"
#include "core/data/TDialogs.h"
#include "core/data/Tdm.h"
#include "gui/app/TfrmMain.h"
#include "gui/report/uExportUI.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// Records every message and answers from a script (the default button when
// the script is empty).
class TScriptedDialogs : public TDialogs {
 public:
  QStringList Texts;
  QList<int> Answers;
  QList<bool> BusyCursor; // per message: shown under the busy cursor
  int Show(TDialogKind, const QString& text, int, int defaultButton) override {
    Texts << text;
    BusyCursor << (QGuiApplication::overrideCursor() != nullptr);
    return Answers.isEmpty() ? defaultButton : Answers.takeFirst();
  }
};

// The widget or action of that object name below `root`; a path such as
// "frameManagePRA/dbLkp" names each object on the way down, for a name that
// several frames use. Tests reach the window's widgets only this way; a
// missing name ends the run with the name, so a renamed widget fails loudly
// instead of as a null pointer.
template <class T> T* Find(const QObject& root, const QString& path) {
  const QStringList names = path.split(QLatin1Char('/'));
  const QObject* below = &root;
  for (qsizetype i = 0; below && i + 1 < names.size(); ++i)
    below = below->findChild<QObject*>(names[i]);
  T* found = below ? below->findChild<T*>(names.last()) : nullptr;
  if (!found) qFatal("no object named %s below %s", qPrintable(path), qPrintable(root.objectName()));
  return found;
}

// The settings file the program reads at start-up (in the isolated home),
// naming the databases to open, with further lines of the [Properties]
// section when given.
inline bool WriteSettings(const QTemporaryDir& home, const QString& main, const QString& ai,
                          const QByteArray& extra = QByteArray()) {
  QDir().mkpath(home.filePath(QStringLiteral("config/Zelvan")));
  QFile ini(home.filePath(QStringLiteral("config/Zelvan/zelvan.ini")));
  if (!ini.open(QIODevice::WriteOnly)) return false;
  ini.write("[Properties]\nDatabaseNameZELVAN=" + main.toUtf8() + "\nDatabaseNameAI=" + ai.toUtf8() + "\n" + extra);
  return true;
}

// The first column of the first row a query gives on a database file, read
// through a connection of its own (an invalid value when there is no row).
inline QVariant QueryDatabase(const QString& path, const QString& sql) {
  QVariant result;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
    db.setDatabaseName(path);
    db.open();
    QSqlQuery q(db);
    if (q.exec(sql) && q.next()) result = q.value(0);
  }
  QSqlDatabase::removeDatabase(QStringLiteral("probe"));
  return result;
}

// Every dialog answered from a script: messages by `dialogs`, the open-file
// dialog cancelled, the export file dialogs by the paths in `exports`, in
// turn (cancelled once they run out).
inline void ScriptDialogs(TScriptedDialogs& dialogs, QStringList& exports) {
  dialogs.Texts.clear();
  dialogs.Answers.clear();
  SetDialogs(&dialogs);
  TfrmMain::ChooseOpenFile = [](QWidget*, const QString&, const QString&) { return QString(); };
  exports.clear();
  ChooseExportFile = [&exports](QWidget*, const QString&) {
    return exports.isEmpty() ? QString() : exports.takeFirst();
  };
}

// The real main window on copies of the reference databases, in a home of
// its own, with every dialog answered from a script. A test class derives
// from it beside QObject: Prepare in init, Finish in cleanup.
struct TMainWindowFixture {
  std::unique_ptr<QTemporaryDir> home;
  TScriptedDialogs dialogs;
  QString main, ai;
  std::unique_ptr<Tdm> data;
  std::unique_ptr<TfrmMain> w;
  QStringList chosenExports; // what the export file dialogs answer, in turn

  // A new home with copies of both databases; the window is not open yet.
  void Prepare() {
    home = std::make_unique<QTemporaryDir>();
    IsolateHome(*home);
    main = CopyReference(*home, QStringLiteral("zelvan-main.sqlite"), QStringLiteral("main.sqlite"));
    ai = CopyReference(*home, QStringLiteral("zelvan-ai.sqlite"), QStringLiteral("ai.sqlite"));
    ScriptDialogs(dialogs, chosenExports);
  }
  // Opens the window as the program starts, from the settings in the home.
  void Start() {
    data = std::make_unique<Tdm>();
    w = std::make_unique<TfrmMain>(*data);
  }
  void Stop() {
    w.reset();
    data.reset();
  }
  void Finish() {
    Stop();
    SetDialogs(nullptr);
  }
};
