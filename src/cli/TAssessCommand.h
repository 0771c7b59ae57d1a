#pragma once

#include "cli/TDatabaseCommand.h"

#include <QJsonArray>
#include <QJsonValue>

class TPRA;
class TSession;

// assess: loads a saved PRA and/or named items, calculates all six
// assessments and prints the outcome as text, json or csv.
class TAssessCommand : public TDatabaseCommand {
 public:
  const char* Name() const override { return "assess"; }
  const char* Summary() const override { return "calculate a PRA and print its outcome"; }

  // One object per area: status, risk classes, ETRs, missing names, messages,
  // values; the batch command prints the same per case.
  static QJsonArray Assessments(const TPRA& pra);

 protected:
  // The options' PRA and items loaded into the session's current PRA and
  // calculated; 0, or the exit code after a message.
  int LoadAndCalculate(const QCommandLineParser& parser, TSession& session);
  QString Description() const override;
  QStringList Formats() const override;
  void AddOptions(QCommandLineParser& parser) override;
  int Execute(const QCommandLineParser& parser) override;

 private:
  // {"id", "name"} of an item of the PRA (PRA_ITEM_TYPE: the PRA), null when none.
  static QJsonValue Item(const TPRA& pra, int type);
  static void PrintJson(const TPRA& pra, const QJsonArray& assessments);
  static void PrintCsv(const TPRA& pra);
  static void PrintText(const TPRA& pra, const QJsonArray& assessments);
};
