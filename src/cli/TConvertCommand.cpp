/*
 * Implements the convert command. Execute checks that no positional argument was given, that both
 * options are present, and that --from has a name the converter accepts, returning 2 before any
 * file is touched. It then hands both paths to ConvertAccessDatabase and prints the target.
 * Execute catches nothing that this call may throw.
 */
#include "cli/TConvertCommand.h"

#include "core/data/uAccessConversion.h"

#include <QDir>

QString TConvertCommand::Description() const {
  return QStringLiteral(
      "Converts an Access database (.mdb or .accdb: a main or pesticide database of the Windows program) into a new "
      "SQLite database that --main or --ai then open. Every table and column keeps its name; Yes/No becomes -1/0, "
      "dates ISO text. The Access file is only read; an existing --to file is refused. Exit codes: 0 converted, 1 "
      "an unreadable or damaged Access file or an unwritable target, 2 bad arguments.");
}

void TConvertCommand::AddOptions(QCommandLineParser& parser) {
  parser.addOption({QStringLiteral("from"), QStringLiteral("Access database to read."), QStringLiteral("FILE")});
  parser.addOption({QStringLiteral("to"), QStringLiteral("SQLite database to write (new)."), QStringLiteral("FILE")});
}

int TConvertCommand::Execute(const QCommandLineParser& parser) {
  // Any positional argument is refused with code 2, and the message names only the first one.
  if (!parser.positionalArguments().isEmpty())
    return Fail(2, QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first()));
  const QString from = parser.value(QStringLiteral("from")), to = parser.value(QStringLiteral("to"));
  if (from.isEmpty() || to.isEmpty()) return Fail(2, QStringLiteral("convert: --from FILE and --to FILE are required"));
  // The name is checked before ConvertAccessDatabase runs, so that call is only reached with a
  // name this check accepts.
  if (!IsAccessDatabaseName(from))
    return Fail(2, QStringLiteral("convert: --from must be an Access database (.mdb or .accdb): \"%1\"").arg(from));
  ConvertAccessDatabase(from, to);
  // The target is echoed with the platform's separators, so on Windows C:/data/x.sqlite prints as
  // C:\data\x.sqlite.
  Out() << QDir::toNativeSeparators(to) << '\n';
  return 0;
}
