#pragma once

#include "cli/TDatabaseCommand.h"
#include "core/batch/TBatchSource.h"
#include "core/batch/uBatchRun.h"
#include "core/batch/uBatchSummary.h"

#include <vector>

class TSession;

// What the commands that run a batch source share: the databases, the
// source, the application scheme and scenarios (a saved PRA's, overridden
// by single options), a shard of the cases, and --by for a summary.
class TBatchRunCommand : public TDatabaseCommand {
 protected:
  void AddRunOptions(QCommandLineParser& parser);
  QStringList Repeatable() const override { return {QStringLiteral("by")}; }
  // Checks the options that need no file: 0 to go on, else the exit code
  // (the message written).
  int CheckRunArguments(const QCommandLineParser& parser);
  // Opens the databases and the source, writes the validation report to
  // stderr, and builds the choices and the cases of the shard. 0 to go on,
  // else the exit code (the message written).
  int PrepareRun(const QCommandLineParser& parser, TSession& session);

  QString SourcePath(const QCommandLineParser& parser) const;
  bool Sharded() const { return shards_ > 1; }
  int shard_ = 1, shards_ = 1;
  // Threads that calculate the cases; more than a machine could use is a mistake.
  static constexpr int MaxJobs = 256;
  int jobs_ = 1;
  std::vector<TSummaryKey> by_;
  TBatchChoices choices_;
  std::vector<TBatchCase> cases_;
};
