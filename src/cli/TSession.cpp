#include "cli/TSession.h"

#include "core/data/TDialogs.h"
#include "core/data/uAccessConversion.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// The message of a refused file: the manager's reason when it has one.
QString Refused(const TManager& manager, const Tdm& data, const QString& kind, const QString& path) {
  if (!manager.LastFailure.isEmpty())
    return QStringLiteral("cannot open %1 database \"%2\": %3").arg(kind, path, manager.LastFailure);
  return QStringLiteral("cannot open %1 database \"%2\": %3")
      .arg(kind, path, OpenFailureCause(path, data.LastOpenError()));
}

// An Access database is converted once into a SQLite one beside it (or in
// the settings folder when its folder is not writable), which is then
// opened. Empty `error` on success.
QString Usable(const QString& path, QString& error) {
  if (!IsAccessDatabaseName(path)) return path;
  try {
    return UseConvertedAccessDatabase(path, QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                                                QStringLiteral("/Zelvan"));
  } catch (const EZelvanError& e) {
    error = e.Message();
    return QString();
  }
}

} // namespace

QString TSession::OpenMain(const QString& given) {
  QString error;
  const QString path = Usable(given, error);
  if (!error.isEmpty()) return error;
  if (Manager.ConnectMainDatabase(path)) return QString();
  return Refused(Manager, Data, QStringLiteral("main"), path);
}

QString TSession::OpenAI(const QString& given) {
  QString error;
  const QString path = Usable(given, error);
  if (!error.isEmpty()) return error;
  if (Manager.ConnectAIDatabase(path)) return QString();
  return Refused(Manager, Data, QStringLiteral("pesticide"), path);
}

QString TSession::Open(const QCommandLineParser& parser, bool withAI) {
  if (QString error = OpenMain(parser.value(QStringLiteral("main"))); !error.isEmpty()) return error;
  return withAI ? OpenAI(parser.value(QStringLiteral("ai"))) : QString();
}
