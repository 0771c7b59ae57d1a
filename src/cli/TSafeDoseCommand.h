#pragma once

#include "cli/TAssessCommand.h"

// safe-dose: the largest dose per application at which each area, and the
// assessment as a whole, stays at No Risk and at most Possible Risk.
class TSafeDoseCommand : public TAssessCommand {
 public:
  const char* Name() const override { return "safe-dose"; }
  const char* Summary() const override { return "the largest dose that stays without risk, per area"; }

 protected:
  QString Description() const override;
  QStringList Formats() const override;
  int Execute(const QCommandLineParser& parser) override;
};
