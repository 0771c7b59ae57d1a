#pragma once

#include "cli/TDatabaseCommand.h"

// items: every item of the main and pesticide databases with id and name.
class TItemsCommand : public TDatabaseCommand {
 public:
  const char* Name() const override { return "items"; }
  const char* Summary() const override { return "list every item of the databases with id and name"; }

 protected:
  QString Description() const override;
  void AddOptions(QCommandLineParser& parser) override;
  int Execute(const QCommandLineParser& parser) override;
};
