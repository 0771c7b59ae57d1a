/*
 * Holds what every command shares. Run builds a QCommandLineParser from the command's own
 * description, options and formats, checks the arguments, calls Execute, and then verifies that
 * stdout was written, turning a write error into a failing exit code. Out is one stream on stdout
 * used by all commands, and Fail reports on stderr. The remaining helpers turn numbers and text
 * into output fields or draw a progress counter on a terminal.
 */
#include "cli/TCommand.h"

#include "core/report/uValueText.h"

#include <QLocale>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>

QTextStream& TCommand::Out() {
  static QTextStream out(stdout);
  return out;
}

int TCommand::Fail(int code, const QString& message) {
  // Flushing first puts what stdout already holds ahead of the message when both go to one
  // terminal.
  Out().flush();
  std::fprintf(stderr, "zelvan-cli: %s\n", qPrintable(message));
  return code;
}

QString TCommand::NumberText(double v) {
  if (std::isinf(v)) return v > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
  return ShortestNumberText(v);
}

QJsonValue TCommand::JsonNumber(double v) {
  // Infinities and NaN are not valid JSON numbers, so they are written as text, e.g. "inf".
  if (v == -9999) return QJsonValue::Null;
  if (std::isinf(v) || std::isnan(v)) return NumberText(v);
  return v;
}

QString TCommand::CsvField(const QString& text) {
  if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) &&
      !text.contains(QLatin1Char('\r')))
    return text;
  // For example, a"b becomes "a""b", and a,b becomes "a,b".
  return QLatin1Char('"') + QString(text).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
}

TTerminalProgress::~TTerminalProgress() {
  if (shown_) std::fprintf(stderr, "\n");
}

void TTerminalProgress::SetPosition(int position) {
  // With every set to 1000, positions 0, 1000, 2000 and the maximum are drawn; with offset 1,
  // position 1000 shows as 1001.
  if (position % every_ != 0 && position != maximum_) return;
  std::fprintf(stderr, "\r%s %d/%d", what_, position + offset_, maximum_ + offset_);
  std::fflush(stderr);
  shown_ = true;
}

std::unique_ptr<TTerminalProgress> TTerminalProgress::OnTerminal(const char* what, int every, int offset) {
  // Returns null when stderr is not a terminal, so redirected runs print no counter.
  return isatty(STDERR_FILENO) ? std::make_unique<TTerminalProgress>(what, every, offset) : nullptr;
}

int TCommand::Run(const QStringList& args) {
  QCommandLineParser parser;
  parser.setApplicationDescription(Description());
  parser.addHelpOption();
  AddOptions(parser);
  const QStringList formats = Formats();
  // With the formats text, json and csv, the help reads "text, json or csv (default text)." and
  // the value defaults to text.
  if (!formats.isEmpty())
    parser.addOption({QStringLiteral("format"),
                      QStringLiteral("%1 (default %2).")
                          .arg(formats.mid(0, formats.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ") +
                                   formats.last(),
                               formats.first()),
                      QStringLiteral("FORMAT"), formats.first()});
  if (!parser.parse(args)) return Fail(2, parser.errorText());
  if (parser.isSet(QStringLiteral("help"))) {
    Out() << parser.helpText();
    return 0;
  }
  // No command takes a bare argument; an option with one value given twice
  // would silently keep the last.
  if (!parser.positionalArguments().isEmpty())
    return Fail(2, QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first()));
  const QStringList repeatable = Repeatable();
  for (const QString& name : parser.optionNames())
    if (parser.values(name).size() > 1 && !repeatable.contains(name))
      return Fail(2, QStringLiteral("--%1 given more than once").arg(name));
  if (!formats.isEmpty()) {
    format_ = parser.value(QStringLiteral("format"));
    if (!formats.contains(format_)) return Fail(2, QStringLiteral("unknown format \"%1\"").arg(format_));
  }
  const int code = Execute(parser);
  // Output that could not be written (a full disk, /dev/full) is a failure,
  // not a result: say so instead of ending as if all was printed.
  Out().flush();
  // A bad stream status, a failed flush or stdout's error flag all count as unwritten output.
  const bool written = Out().status() == QTextStream::Ok && std::fflush(stdout) == 0 && !std::ferror(stdout);
  if (written) return code;
  std::fprintf(stderr, "zelvan-cli: cannot write the output: %s; free space or write elsewhere\n",
               std::strerror(errno ? errno : EIO));
  // A run that would have succeeded exits with 1 instead; an existing failure code is kept.
  return code == 0 ? 1 : code;
}
