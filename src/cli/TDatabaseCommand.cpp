/*
 * Shared option handling for commands that read the databases. AddDatabaseOptions declares --main,
 * and --ai too when withAI_ is set. CheckRequired, OpenDatabases and CheckOutput each return an
 * exit code where 0 means go on, so Execute can return the first nonzero one. withAI_ is fixed at
 * construction and consulted in every method, which keeps the declared, checked, opened and
 * protected files in step.
 */
#include "cli/TDatabaseCommand.h"

#include "cli/TSession.h"
#include "core/report/uSafeWrite.h"

void TDatabaseCommand::AddDatabaseOptions(QCommandLineParser& parser) const {
  parser.addOption({QStringLiteral("main"), QStringLiteral("Main database file."), QStringLiteral("FILE")});
  if (withAI_)
    parser.addOption({QStringLiteral("ai"), QStringLiteral("Pesticide database file."), QStringLiteral("FILE")});
}

int TDatabaseCommand::CheckRequired(const QCommandLineParser& parser,
                                    std::initializer_list<std::pair<const char*, const char*>> more) const {
  // The list is built in the order the message names the options: main, then ai, then the caller's
  // extras.
  std::vector<std::pair<const char*, const char*>> options{{"main", "FILE"}};
  if (withAI_) options.emplace_back("ai", "FILE");
  options.insert(options.end(), more.begin(), more.end());
  QStringList named;
  bool missing = false;
  for (const auto& [option, value] : options) {
    named << QStringLiteral("--%1 %2").arg(QLatin1String(option), QLatin1String(value));
    // Every option is added to the message even when only one is missing, so the error states the
    // whole required set.
    missing = missing || !parser.isSet(QLatin1String(option));
  }
  if (!missing) return 0;
  // Three names join as "--main FILE, --ai FILE and --pra NAME" with "are". A single name stays
  // "--main FILE" with "is".
  const QString list = named.size() == 1 ? named.first()
                                         : named.mid(0, named.size() - 1).join(QStringLiteral(", ")) +
                                               QStringLiteral(" and ") + named.last();
  return Fail(2,
              QStringLiteral("%1: %2 %3 required")
                  .arg(QLatin1String(Name()), list, named.size() == 1 ? QStringLiteral("is") : QStringLiteral("are")));
}

int TDatabaseCommand::OpenDatabases(const QCommandLineParser& parser, TSession& session) const {
  // session.Open returns an empty string on success; any message it returns becomes exit code 1.
  if (const QString error = session.Open(parser, withAI_); !error.isEmpty()) return Fail(1, error);
  return 0;
}

QStringList TDatabaseCommand::DatabaseFiles(const QCommandLineParser& parser) const {
  QStringList files{parser.value(QStringLiteral("main"))};
  if (withAI_) files << parser.value(QStringLiteral("ai"));
  return files;
}

int TDatabaseCommand::CheckOutput(const QCommandLineParser& parser, const QStringList& inputs) const {
  // Without --out there is nothing to check, so the result is 0.
  if (!parser.isSet(QStringLiteral("out"))) return 0;
  const QString out = parser.value(QStringLiteral("out"));
  if (out.isEmpty()) return Fail(2, QStringLiteral("%1: --out needs a file name").arg(QLatin1String(Name())));
  // The database files are passed along with the caller's inputs, so WriteRefusal can refuse an
  // output that names one of them. A non-empty text from WriteRefusal means refusal.
  if (const QString refusal = WriteRefusal(out, DatabaseFiles(parser) + inputs); !refusal.isEmpty())
    return Fail(1, QStringLiteral("cannot write \"%1\": %2").arg(out, refusal));
  return 0;
}
