#pragma once

#include <QCommandLineParser>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QTextStream>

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

 protected:
  // Adds the command's options (help is added for it).
  virtual void AddOptions(QCommandLineParser& parser) = 0;
  // Runs on parsed options; --help was handled.
  virtual int Execute(const QCommandLineParser& parser) = 0;
  // The formats a command's --format accepts, the first the default; none
  // when it has no --format.
  virtual QStringList Formats() const { return {}; }
  virtual QString Description() const = 0;
  // The chosen --format (valid once Execute runs).
  const QString& Format() const { return format_; }

 private:
  QString format_;
};
