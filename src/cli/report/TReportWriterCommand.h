#pragma once

#include "cli/TAssessCommand.h"

// report, as zelvan-report runs it: the assessment report of a PRA,
// calculated as assess does, as PDF or HTML.
class TReportWriterCommand : public TAssessCommand {
 public:
  const char* Name() const override { return "report"; }
  const char* Summary() const override { return "the assessment report of a PRA as PDF or HTML"; }

 protected:
  QString Description() const override;
  QStringList Formats() const override { return {}; }
  void AddOptions(QCommandLineParser& parser) override;
  int Execute(const QCommandLineParser& parser) override;
};
