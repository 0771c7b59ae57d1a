#pragma once

#include "cli/TDatabaseCommand.h"

// validate: reads a batch source and prints the problems the batch page
// would report, one per line.
class TValidateCommand : public TDatabaseCommand {
 public:
  const char* Name() const override { return "validate"; }
  const char* Summary() const override { return "check a batch source and print its problems"; }

 protected:
  QString Description() const override;
  void AddOptions(QCommandLineParser& parser) override;
  int Execute(const QCommandLineParser& parser) override;
};
