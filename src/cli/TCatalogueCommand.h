/*
 * Declares the catalogue command, which lists the main database's variable catalogue; it passes
 * false to its base and overrides name, summary, help, formats, options and execution.
 */
#pragma once

#include "cli/TDatabaseCommand.h"

// catalogue: the variable catalogue of a main database.
class TCatalogueCommand : public TDatabaseCommand {
 public:
  TCatalogueCommand() : TDatabaseCommand(false) {}

 public:
  const char* Name() const override { return "catalogue"; }
  const char* Summary() const override { return "list the variable catalogue of a main database"; }

 protected:
  QString Description() const override;
  QStringList Formats() const override;
  void AddOptions(QCommandLineParser& parser) override;
  int Execute(const QCommandLineParser& parser) override;
};
