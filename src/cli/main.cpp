// zelvan-cli: the assessment core without a window. It runs exactly the code
// the desktop program runs: the same data module, catalogue, PRA and models.
// This file only dispatches; each command is a class of its own.
#include "cli/TAssessCommand.h"
#include "cli/TBatchCommand.h"
#include "cli/TCatalogueCommand.h"
#include "cli/TConvertCommand.h"
#include "cli/TExportCommand.h"
#include "cli/TItemsCommand.h"
#include "cli/TReportCommand.h"
#include "cli/TSafeDoseCommand.h"
#include "cli/TSummaryCommand.h"
#include "cli/TValidateCommand.h"
#include "core/data/TDialogs.h"

#include <QCoreApplication>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The negative field width left-aligns each name in ten characters, so the summaries line up, e.g.
// "  summary    count a batch run's...".
QString Usage(const std::vector<std::unique_ptr<TCommand>>& commands) {
  QString text = QStringLiteral("usage: zelvan-cli COMMAND [options]\n\ncommands:\n");
  for (const auto& c : commands)
    text += QStringLiteral("  %1 %2\n").arg(QLatin1String(c->Name()), -10).arg(QLatin1String(c->Summary()));
  return text + QStringLiteral("\nzelvan-cli COMMAND --help describes a command's options.\n");
}

} // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("zelvan-cli"));
  // The four-part version comes from build-time macros and is printed by --version.
  QCoreApplication::setApplicationVersion(QStringLiteral("%1.%2.%3.%4")
                                              .arg(ZELVAN_VERSION_MAJOR)
                                              .arg(ZELVAN_VERSION_MINOR)
                                              .arg(ZELVAN_VERSION_PATCH)
                                              .arg(ZELVAN_BUILD_NUMBER));
  // The push order is the order the usage text lists the commands.
  std::vector<std::unique_ptr<TCommand>> commands;
  commands.push_back(std::make_unique<TAssessCommand>());
  commands.push_back(std::make_unique<TCatalogueCommand>());
  commands.push_back(std::make_unique<TItemsCommand>());
  commands.push_back(std::make_unique<TExportCommand>());
  commands.push_back(std::make_unique<TValidateCommand>());
  commands.push_back(std::make_unique<TBatchCommand>());
  commands.push_back(std::make_unique<TSummaryCommand>());
  commands.push_back(std::make_unique<TSafeDoseCommand>());
  commands.push_back(std::make_unique<TConvertCommand>());
  commands.push_back(std::make_unique<TReportCommand>());

  const QStringList args = QCoreApplication::arguments();
  // With no argument, value(1) is empty; that matches no command or flag and ends in the usage on
  // stderr with exit 2.
  const QString name = args.value(1);

  for (const auto& command : commands) {
    if (name != QLatin1String(command->Name())) continue;
    // The report command is handed to Forward instead of Run, outside the try, so an EZelvanError
    // from it is not turned into exit 1 here.
    if (const auto* report = dynamic_cast<const TReportCommand*>(command.get())) return report->Forward(args.mid(1));
    try {
      // mid(1) drops the program path, so the command sees its own name first.
      return command->Run(args.mid(1));
    } catch (const EZelvanError& e) {
      // Only EZelvanError (and its subclasses) becomes exit 1 with its message; other exceptions
      // pass on.
      return TCommand::Fail(1, e.Message());
    }
  }
  // Help and version are checked after the commands, since no command has these names.
  if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
    TCommand::Out() << Usage(commands);
    return 0;
  }
  if (name == QLatin1String("--version")) {
    TCommand::Out() << "zelvan-cli " << QCoreApplication::applicationVersion() << '\n';
    return 0;
  }
  // An unknown or missing command prints the usage to stderr and exits 2, the code the commands
  // use for bad arguments.
  std::fprintf(stderr, "%s", qPrintable(Usage(commands)));
  return 2;
}
