#pragma once

#include "cli/TCommand.h"

// report: the assessment report of a PRA as PDF or HTML. Runs zelvan-report
// (beside this program) with the same arguments: only the report needs the
// GUI libraries.
class TReportCommand : public TCommand {
 public:
  const char* Name() const override { return "report"; }
  const char* Summary() const override { return "the assessment report of a PRA as PDF or HTML"; }
  int Forward(const QStringList& args) const;

 protected:
  QString Description() const override { return QString(); }
  void AddOptions(QCommandLineParser&) override {}
  int Execute(const QCommandLineParser&) override { return 0; }
};
