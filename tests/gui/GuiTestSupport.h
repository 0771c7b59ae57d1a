#pragma once

#include "core/data/TDialogs.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

// Records every message and answers from a script (the default button when
// the script is empty).
class TScriptedDialogs : public TDialogs {
 public:
  QStringList Texts;
  QList<int> Answers;
  int Show(TDialogKind, const QString& text, int, int defaultButton) override {
    Texts << text;
    return Answers.isEmpty() ? defaultButton : Answers.takeFirst();
  }
};

// Points the per-user configuration and runtime folders into `home`, so the
// settings, the single-instance lock and first-start copies stay in the test.
inline void IsolateHome(const QTemporaryDir& home) {
  qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
  qputenv("XDG_RUNTIME_DIR", home.filePath(QStringLiteral("run")).toUtf8());
  QDir().mkpath(home.filePath(QStringLiteral("run")));
  QFile::setPermissions(home.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The widget or action of that object name below `root`. Tests reach the
// window's widgets only this way; a missing name ends the run with the name,
// so a renamed widget fails loudly instead of as a null pointer.
template <class T> T* Find(const QObject& root, const char* name) {
  T* found = root.findChild<T*>(QLatin1String(name));
  if (!found) qFatal("no object named %s below %s", name, qPrintable(root.objectName()));
  return found;
}
