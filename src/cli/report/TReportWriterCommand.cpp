/*
 * Implements the report command. It checks --out before any database work and calculates the PRA
 * as assess does. It then writes the assessment report of the current PRA, recording the --main
 * and --ai paths as given and the present time. A bad --out gives exit 2; a failure to write gives
 * exit 1 with the writer's message.
 */
#include "cli/report/TReportWriterCommand.h"

#include "cli/TSession.h"
#include "core/model/TPRA.h"
#include "gui/report/uAssessmentReport.h"

#include <QFileInfo>

QString TReportWriterCommand::Description() const {
  return QStringLiteral("Calculates a PRA as assess does and writes its assessment report: the program version and "
                        "date, the databases with their SHA-256, the items, every ETR with its class, the safe "
                        "dose, the risk profile and every value that went in. --out FILE.pdf (vector charts) or "
                        "FILE.html. Exit codes: 0 written, 1 a failure (database, unknown PRA, file), 2 bad "
                        "arguments.");
}

void TReportWriterCommand::AddOptions(QCommandLineParser& parser) {
  // Takes all of assess's options, so the PRA is chosen the same way, and adds --out.
  TAssessCommand::AddOptions(parser);
  parser.addOption({QStringLiteral("out"), QStringLiteral("The report file, .pdf or .html."), QStringLiteral("FILE")});
}

int TReportWriterCommand::Execute(const QCommandLineParser& parser) {
  const QString out = parser.value(QStringLiteral("out"));
  if (out.isEmpty()) return Fail(2, QStringLiteral("report: --out FILE.pdf or FILE.html is required"));
  // The suffix is compared in lower case, so "Report.PDF" is accepted; .htm passes as well as
  // .html.
  const QString suffix = QFileInfo(out).suffix().toLower();
  if (suffix != QLatin1String("pdf") && suffix != QLatin1String("html") && suffix != QLatin1String("htm"))
    return Fail(2, QStringLiteral("report: \"%1\" must end in .pdf or .html").arg(out));
  TSession session;
  if (const int code = LoadAndCalculate(parser, session); code != 0) return code;
  const TReportSources sources{parser.value(QStringLiteral("main")), parser.value(QStringLiteral("ai")),
                               QDateTime::currentDateTime()};
  const QString error =
      WriteAssessmentReport(out, {session.Manager.CurrentPRA.get()}, session.Manager.Service->VariableList, sources);
  if (!error.isEmpty()) return Fail(1, error);
  return 0;
}
