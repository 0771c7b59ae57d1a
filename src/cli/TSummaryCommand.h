#pragma once

#include "cli/TBatchRunCommand.h"

// summary: runs every case of a batch source as batch does and prints how
// the cases fall in the risk classes per group (crop, pesticide, location,
// farm, year, or crossings of them) and area.
class TSummaryCommand : public TBatchRunCommand {
 public:
  const char* Name() const override { return "summary"; }
  const char* Summary() const override { return "count a batch run's cases per risk class by crop, year, ..."; }

 protected:
  QString Description() const override;
  QStringList Formats() const override;
  void AddOptions(QCommandLineParser& parser) override;
  int Execute(const QCommandLineParser& parser) override;
};
