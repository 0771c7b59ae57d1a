#pragma once

#include "cli/TBatchRunCommand.h"

class TPRA;

// batch: runs every case of a batch source through the six assessments and
// prints the outcome, optionally writing the batch workbook.
class TBatchCommand : public TBatchRunCommand {
 public:
  const char* Name() const override { return "batch"; }
  const char* Summary() const override { return "run every case of a batch source through all six areas"; }

 protected:
  QString Description() const override;
  QStringList Formats() const override;
  void AddOptions(QCommandLineParser& parser) override;
  int Execute(const QCommandLineParser& parser) override;

 private:
  // The output, a case at a time, as one document.
  void PrintHead();
  void PrintCase(const TBatchCase& c, const TPRA& pra, bool first);
  void PrintTail();
};
