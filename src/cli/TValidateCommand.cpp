/*
 * Implements the validate command. It requires --source and takes the source kind from its
 * extension, then opens the databases and the source as the batch page would. It validates every
 * record and prints the report lines. The exit code is 2 for bad arguments, 1 for an empty or
 * unreadable source and 0 once checked, even when the report lists problems.
 */
#include "cli/TValidateCommand.h"

#include "cli/TSession.h"
#include "core/batch/TBatchSource.h"
#include "core/batch/uBatchValidation.h"
#include "core/data/TDataSet.h"

#include <cstdio>
#include <numeric>

QString TValidateCommand::Description() const {
  return QStringLiteral("Reads a batch source and prints the validation report of the batch page, one line per line, "
                        "nothing when there is no problem. The kind follows the extension: %1 (a spreadsheet's first "
                        "row the column names). Exit codes: 0 checked, 1 an empty or unreadable source, 2 bad "
                        "arguments.")
      .arg(QLatin1String(BatchSourceKinds));
}

void TValidateCommand::AddOptions(QCommandLineParser& parser) {
  AddDatabaseOptions(parser);
  parser.addOption({QStringLiteral("source"), QStringLiteral("Batch source file."), QStringLiteral("FILE")});
}

int TValidateCommand::Execute(const QCommandLineParser& parser) {
  if (const int code = CheckRequired(parser, {{"source", "FILE"}}); code != 0) return code;
  const QString path = parser.value(QStringLiteral("source"));
  const TBatchSourceKind kind = BatchSourceKindOf(path);
  // An unrecognised extension fails as a bad argument before any database is opened.
  if (kind == bkNone)
    return Fail(2,
                QStringLiteral("validate: the source must be %1: \"%2\"").arg(QLatin1String(BatchSourceKinds), path));

  TSession session;
  if (const int code = OpenDatabases(parser, session); code != 0) return code;
  if (const QString error = OpenBatchSource(session.Data, session.Manager, path, kind); !error.isEmpty())
    return Fail(1, error);
  // Lists every record index, e.g. three records give {0, 1, 2}, so the whole source is validated.
  std::vector<int> rows(session.Data.aqryAPSbatch->RecordCount());
  std::iota(rows.begin(), rows.end(), 0);
  const TBatchValidation v =
      ValidateBatchSource(session.Data, *session.Data.aqryAPSbatch, rows, kind, session.Manager.Service->VariableList);
  // An empty source writes only a warning to stderr and gives exit 1. Nothing goes to stdout.
  if (v.Empty) {
    std::fprintf(stderr, "%s\n", EmptyBatchSourceWarning);
    return 1;
  }
  for (const QString& line : v.Report)
    Out() << line << '\n';
  return 0;
}
