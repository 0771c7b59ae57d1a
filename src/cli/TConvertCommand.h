#pragma once

#include "cli/TCommand.h"

// convert: turns an Access main or pesticide database into a SQLite one.
class TConvertCommand : public TCommand {
 public:
  const char* Name() const override { return "convert"; }
  const char* Summary() const override { return "convert an Access database (.mdb) into a SQLite one"; }

 protected:
  QString Description() const override;
  void AddOptions(QCommandLineParser& parser) override;
  int Execute(const QCommandLineParser& parser) override;
};
