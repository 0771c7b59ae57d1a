#include "cli/TSession.h"

#include <QCommandLineParser>

QString TSession::OpenMain(const QString& path) {
  if (Manager.ConnectMainDatabase(path)) return QString();
  if (!Manager.LastFailure.isEmpty())
    return QStringLiteral("cannot open main database \"%1\": %2").arg(path, Manager.LastFailure);
  return QStringLiteral("cannot open main database \"%1\" (missing, not a database, or without a "
                        "variable catalogue)")
      .arg(path);
}

QString TSession::OpenAI(const QString& path) {
  if (Manager.ConnectAIDatabase(path)) return QString();
  if (!Manager.LastFailure.isEmpty())
    return QStringLiteral("cannot open pesticide database \"%1\": %2").arg(path, Manager.LastFailure);
  return QStringLiteral("cannot open pesticide database \"%1\" (missing, not a database, or without table "
                        "EXPORT_0)")
      .arg(path);
}

QString TSession::Open(const QCommandLineParser& parser, bool withAI) {
  if (QString error = OpenMain(parser.value(QStringLiteral("main"))); !error.isEmpty()) return error;
  return withAI ? OpenAI(parser.value(QStringLiteral("ai"))) : QString();
}
