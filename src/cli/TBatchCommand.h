#pragma once

#include "cli/TAssessCommand.h"
#include "cli/TBatchRunCommand.h"

#include <string>
#include <string_view>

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
  // `pra` only for the JSON document, which prints a case whole.
  void PrintCase(const TBatchCase& c, const TCaseResult& result, const TPRA* pra, bool first);
  void PrintTail();
  static void Write(std::string_view text); // to stdout, as it is

  TAssessmentsJson assessments_; // what it keeps from case to case
  std::string text_;             // a case's JSON, its buffer kept
};
