#include "cli/TSession.h"

#include <QCommandLineParser>

namespace {

// The message of a refused file: the manager's reason when it has one.
QString Refused(const TManager& manager, const QString& kind, const QString& path, const QString& causes) {
  if (!manager.LastFailure.isEmpty())
    return QStringLiteral("cannot open %1 database \"%2\": %3").arg(kind, path, manager.LastFailure);
  return QStringLiteral("cannot open %1 database \"%2\" (%3)").arg(kind, path, causes);
}

} // namespace

QString TSession::OpenMain(const QString& path) {
  if (Manager.ConnectMainDatabase(path)) return QString();
  return Refused(Manager, QStringLiteral("main"), path,
                 QStringLiteral("missing, not a database, or without a variable catalogue"));
}

QString TSession::OpenAI(const QString& path) {
  if (Manager.ConnectAIDatabase(path)) return QString();
  return Refused(Manager, QStringLiteral("pesticide"), path,
                 QStringLiteral("missing, not a database, or without table EXPORT_0"));
}

QString TSession::Open(const QCommandLineParser& parser, bool withAI) {
  if (QString error = OpenMain(parser.value(QStringLiteral("main"))); !error.isEmpty()) return error;
  return withAI ? OpenAI(parser.value(QStringLiteral("ai"))) : QString();
}
