#pragma once

#include "cli/TDatabaseCommand.h"

// export: calculates saved PRAs and writes them side by side into a workbook
// (as the comparison page exports them), or as a tidy CSV table.
class TExportCommand : public TDatabaseCommand {
 public:
  const char* Name() const override { return "export"; }
  const char* Summary() const override { return "calculate saved PRAs and write them to a workbook or CSV file"; }

 protected:
  QString Description() const override;
  QStringList Formats() const override;
  QStringList Repeatable() const override { return {QStringLiteral("pra")}; }
  void AddOptions(QCommandLineParser& parser) override;
  int Execute(const QCommandLineParser& parser) override;
};
