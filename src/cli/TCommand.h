#pragma once

#include "core/report/TProgress.h"

#include <QCommandLineParser>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <memory>

// One command of zelvan-cli. Run parses the command's own options and
// returns the exit code: 0 done, 1 bad input (a message on stderr), 2 bad
// arguments.
class TCommand {
 public:
  virtual ~TCommand() = default;
  virtual const char* Name() const = 0;
  // One line for the command list of the usage text.
  virtual const char* Summary() const = 0;
  int Run(const QStringList& args);

  static QTextStream& Out();
  // Writes "zelvan-cli: message" to stderr and returns the code.
  static int Fail(int code, const QString& message);
  // The shortest text that reads back to the same double; "inf"/"-inf".
  static QString NumberText(double value);
  // null for -9999, the text of a non-finite value, else the number.
  static QJsonValue JsonNumber(double value);
  // A CSV field: quoted (quotes doubled) when it holds a comma, quote or line break.
  static QString CsvField(const QString& text);

 protected:
  // Adds the command's options (help is added for it).
  virtual void AddOptions(QCommandLineParser& parser) = 0;
  // Runs on parsed options; --help was handled.
  virtual int Execute(const QCommandLineParser& parser) = 0;
  // The formats a command's --format accepts, the first the default; none
  // when it has no --format.
  virtual QStringList Formats() const { return {}; }
  // The options that may be given more than once, each value counting.
  virtual QStringList Repeatable() const { return {}; }
  virtual QString Description() const = 0;
  // The chosen --format (valid once Execute runs).
  const QString& Format() const { return format_; }

 private:
  QString format_;
};

// Progress of long work as one line on stderr, rewritten in place, every
// `every` positions; `offset` is added to the positions shown (1 for work
// that counts from 0).
class TTerminalProgress : public TProgress {
 public:
  TTerminalProgress(const char* what, int every, int offset) : what_(what), every_(every), offset_(offset) {}
  ~TTerminalProgress() override;
  void SetMaximum(int maximum) override { maximum_ = maximum; }
  void SetPosition(int position) override;
  // A progress line when stderr is a terminal, nothing otherwise.
  static std::unique_ptr<TTerminalProgress> OnTerminal(const char* what, int every, int offset);

 private:
  const char* what_;
  int every_, offset_;
  int maximum_ = 0;
  bool shown_ = false;
};
