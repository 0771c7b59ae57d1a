// zelvan-report: the report command of zelvan-cli. The report draws the risk
// profile with the program's own chart, which needs the GUI libraries; as a
// program of its own they load only when a report is asked for, and every
// other command of zelvan-cli starts without them.
#include "cli/report/TReportWriterCommand.h"
#include "core/base/TDialogs.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  // Drawing needs a GUI application, never a window.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("zelvan-cli"));
  TReportWriterCommand command;
  try {
    QStringList args = QCoreApplication::arguments();
    args[0] = QStringLiteral("zelvan-cli report"); // what the user typed, for the usage line
    return command.Run(args);
  } catch (const EZelvanError& e) {
    return TCommand::Fail(1, e.Message());
  }
}
