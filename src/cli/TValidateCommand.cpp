#include "cli/TValidateCommand.h"

#include "cli/TSession.h"
#include "core/batch/TBatchSource.h"
#include "core/batch/uBatchValidation.h"
#include "core/data/TDataSet.h"

#include <cstdio>
#include <numeric>

QString TValidateCommand::Description() const {
  return QStringLiteral(
      "Reads a batch source and prints the validation report of the batch page, one line per line, nothing when "
      "there is no problem. The kind follows the extension: .xls or .csv spreadsheet (first row the column names), "
      ".sqlite, .db or .mdb Tavex result database. Exit codes: 0 checked, 1 an empty or unreadable source, 2 bad "
      "arguments.");
}

void TValidateCommand::AddOptions(QCommandLineParser& parser) {
  parser.addOption({QStringLiteral("main"), QStringLiteral("Main database file."), QStringLiteral("FILE")});
  parser.addOption({QStringLiteral("ai"), QStringLiteral("Pesticide database file."), QStringLiteral("FILE")});
  parser.addOption({QStringLiteral("source"), QStringLiteral("Batch source file."), QStringLiteral("FILE")});
}

int TValidateCommand::Execute(const QCommandLineParser& parser) {
  for (const char* required : {"main", "ai", "source"})
    if (!parser.isSet(QLatin1String(required)))
      return Fail(2, QStringLiteral("validate: --main FILE, --ai FILE and --source FILE are required"));
  const QString path = parser.value(QStringLiteral("source"));
  const TBatchSourceKind kind = BatchSourceKindOf(path);
  if (kind == bkNone)
    return Fail(2,
                QStringLiteral("validate: the source must be %1: \"%2\"").arg(QLatin1String(BatchSourceKinds), path));

  TSession session;
  if (const QString error = session.Open(parser, true); !error.isEmpty()) return Fail(1, error);
  if (const QString error = OpenBatchSource(session.Data, session.Manager, path, kind); !error.isEmpty())
    return Fail(1, error);
  std::vector<int> rows(session.Data.aqryAPSbatch->RecordCount());
  std::iota(rows.begin(), rows.end(), 0);
  const TBatchValidation v =
      ValidateBatchSource(session.Data, *session.Data.aqryAPSbatch, rows, kind, session.Manager.Service->VariableList);
  if (v.Empty) {
    std::fprintf(stderr, "%s\n", EmptyBatchSourceWarning);
    return 1;
  }
  for (const QString& line : v.Report)
    Out() << line << '\n';
  return 0;
}
