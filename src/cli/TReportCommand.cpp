/*
 * Runs the separate report program with this command's arguments, sharing this program's stdout
 * and stderr. Its exit code is returned as this program's own.
 */
#include "cli/TReportCommand.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

namespace {

QString ReportProgram() {
  // A copy beside this executable is used first; otherwise the ZELVAN_REPORT_PROGRAM path is used
  // without checking it.
  const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/zelvan-report");
  if (QFileInfo(beside).isExecutable()) return beside;
  return QStringLiteral(ZELVAN_REPORT_PROGRAM);
}

} // namespace

int TReportCommand::Forward(const QStringList& args) const {
  QProcess report;
  report.setProcessChannelMode(QProcess::ForwardedChannels);
  // args.mid(1) drops the command's name.
  report.start(ReportProgram(), args.mid(1)); // the options, without the command's name
  if (!report.waitForStarted())
    return Fail(
        1, QStringLiteral("the report program (%1) cannot be started: %2").arg(ReportProgram(), report.errorString()));
  // -1 waits without a timeout.
  report.waitForFinished(-1);
  // A crash gives 1, since its exit code carries no meaning.
  if (report.exitStatus() != QProcess::NormalExit)
    return Fail(1, QStringLiteral("the report program stopped unexpectedly; no report was written."));
  return report.exitCode();
}
