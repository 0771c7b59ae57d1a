#pragma once

#include "cli/TCommand.h"

#include <initializer_list>
#include <utility>

class TSession;

// A command that works on the databases: --main, and --ai unless it needs
// the main database alone, declared, checked and opened in one place.
class TDatabaseCommand : public TCommand {
 protected:
  explicit TDatabaseCommand(bool withAI = true) : withAI_(withAI) {}
  void AddDatabaseOptions(QCommandLineParser& parser) const;
  // Exit code 2 with "<command>: --main FILE, --ai FILE and ... are required"
  // unless the databases and each further option (name, value name) are
  // given; 0 when they are.
  int CheckRequired(const QCommandLineParser& parser,
                    std::initializer_list<std::pair<const char*, const char*>> more = {}) const;
  // Opens the databases the options name: 0, or exit code 1 with the message.
  int OpenDatabases(const QCommandLineParser& parser, TSession& session) const;
  // The database files the options name, which no output may replace.
  QStringList DatabaseFiles(const QCommandLineParser& parser) const;
  // When --out is given: exit code 2 for an empty name, 1 for a file that is
  // one of the databases or `inputs`, or no regular file; 0 otherwise.
  int CheckOutput(const QCommandLineParser& parser, const QStringList& inputs = {}) const;

 private:
  bool withAI_;
};
