#pragma once

#include "cli/TDatabaseCommand.h"
#include "core/model/TTopicType.h"

#include <string>
#include <vector>

class TJsonText;
class TPRA;
class TSession;
class TVariable;
class TVariableValue;

// The six assessment objects of a PRA as JSON, one per area: status, risk
// classes, ETRs, missing names, messages, values. assess prints them for one
// PRA, batch for every case. The order of a values object's names is worked
// out once for a list of variables, not again for each PRA that holds it.
class TAssessmentsJson {
 public:
  void Write(TJsonText& json, const TPRA& pra);

 private:
  struct TOrder {
    std::vector<const TVariable*> Variables; // the list the order is for
    std::vector<int> Members;                // indexes into it, by name; of a name twice the last
    std::vector<std::string> Keys;           // their names, escaped
  };
  TOrder orders_[AREA_COUNT][3];
  std::vector<const TVariableValue*> values_;

  void WriteValues(TJsonText& json, TOrder& order);
};

// assess: loads a saved PRA and/or named items, calculates all six
// assessments and prints the outcome as text, json or csv.
class TAssessCommand : public TDatabaseCommand {
 public:
  const char* Name() const override { return "assess"; }
  const char* Summary() const override { return "calculate a PRA and print its outcome"; }

 protected:
  // The options' PRA and items loaded into the session's current PRA and
  // calculated; 0, or the exit code after a message.
  int LoadAndCalculate(const QCommandLineParser& parser, TSession& session);
  QString Description() const override;
  QStringList Formats() const override;
  void AddOptions(QCommandLineParser& parser) override;
  int Execute(const QCommandLineParser& parser) override;

 private:
  static void PrintJson(const TPRA& pra);
  static void PrintCsv(const TPRA& pra);
  static void PrintText(const TPRA& pra);
};
