#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// Points the per-user configuration and runtime folders into `home`, so the
// settings, the single-instance lock and first-start copies stay in the test.
inline void IsolateHome(const QTemporaryDir& home) {
  qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
  qputenv("XDG_RUNTIME_DIR", home.filePath(QStringLiteral("run")).toUtf8());
  QDir().mkpath(home.filePath(QStringLiteral("run")));
  QFile::setPermissions(home.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A writable copy in `home` of a file the build made in its reference folder
// (zelvan-main.sqlite, zelvan-ai.sqlite, tavex-sample.sqlite, ...).
inline QString CopyReference(const QTemporaryDir& home, const QString& builtName, const QString& copyName) {
  const QString copy = home.filePath(copyName);
  QFile::copy(QStringLiteral(ZELVAN_REFERENCE_BUILD_DIR "/") + builtName, copy);
  QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
  return copy;
}
