/*
 * Implements export. After the shared option and output checks, Execute opens both databases and
 * loads each --pra, in the order given, into its own TPRA, which it calculates. It then writes
 * either a CSV table built here or a workbook through ExportPRAsToExcel. The unique_ptr vector
 * owns the PRAs, and the parallel raw-pointer list holds them in the same order; both writers read
 * only that list.
 */
#include "cli/TExportCommand.h"

#include "cli/TSession.h"
#include "core/data/TPRALoader.h"
#include "core/model/TPRA.h"
#include "core/report/uExport.h"
#include "core/report/uSafeWrite.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Every topic other than pesticide and application is labelled "scenario".
QString TopicWord(int topic) {
  return topic == ttPesticide     ? QStringLiteral("pesticide")
         : topic == ttApplication ? QStringLiteral("application")
                                  : QStringLiteral("scenario");
}

// AreaNames is indexed by position in AreaOrder, not by topic, so both arrays have to keep the
// same length and order.
const char* const AreaNames[] = {"aquatic", "terrestrial", "bees", "nta", "groundwater", "dietary"};
constexpr const auto& AreaOrder = HomeAreaOrder;

// One row per PRA, area and value, in the workbook's order.
QByteArray TidyTable(const std::vector<const TPRA*>& pras) {
  // The header names the eight columns in the order the arg calls below fill them.
  QString text = QStringLiteral("case,pra,area,topic,name,label,value,unit\n");
  for (size_t c = 0; c < pras.size(); ++c) {
    const TPRA& pra = *pras[c];
    // Case numbers count from 1, so the second PRA given is case 2 on every one of its rows.
    for (size_t a = 0; a < std::size(AreaOrder); ++a)
      for (const TBlockValue& b : AssessmentBlock(pra, AreaOrder[a])) {
        const TVariable& v = *b.Value->Variable;
        // The first .arg fills %1 with the case number, and the seven-string .arg then fills %2 to
        // %8. Only the free texts go through CsvField; the area, the topic word and the number
        // text hold no comma. An undefined value leaves the value field empty.
        text += QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8\n")
                    .arg(c + 1)
                    .arg(TCommand::CsvField(pra.PRAName), QLatin1String(AreaNames[a]), TopicWord(b.Topic),
                         TCommand::CsvField(v.Name), TCommand::CsvField(v.Label),
                         b.Value->Value == UNDEFINED_VALUE ? QString() : TCommand::NumberText(b.Value->Value),
                         TCommand::CsvField(v.Unit));
      }
  }
  return text.toUtf8();
}

} // namespace

QString TExportCommand::Description() const {
  return QStringLiteral(
      "Calculates each saved PRA named by --pra (a NAME may also be #ID; give --pra once per PRA) and writes them, "
      "one column per PRA in the order given, into a workbook laid out as the comparison page exports it: an "
      "Excel 2007 or later workbook when --out ends in .xlsx (16,000 cases to a sheet, numbers as numbers), "
      "else Excel 97-2003 (sheets of 250 cases); sheets named \"<prefix> <k>, case <first> - <last>\". With --format "
      "csv the file is "
      "instead a table with one row per PRA, area and value: case, pra, area, topic, name, label, value, unit; "
      "numbers at full precision, undefined values empty. Exit codes: 0 written, 1 failure (database, PRA, file), "
      "2 bad arguments.");
}

QStringList TExportCommand::Formats() const {
  return {QStringLiteral("xls"), QStringLiteral("csv")};
}

void TExportCommand::AddOptions(QCommandLineParser& parser) {
  AddDatabaseOptions(parser);
  parser.addOption({QStringLiteral("pra"), QStringLiteral("Saved PRA (repeatable)."), QStringLiteral("NAME")});
  parser.addOption({QStringLiteral("out"), QStringLiteral("File to write."), QStringLiteral("FILE")});
  parser.addOption({QStringLiteral("prefix"), QStringLiteral("Sheet name prefix (default compare)."),
                    QStringLiteral("TEXT"), QStringLiteral("compare")});
}

int TExportCommand::Execute(const QCommandLineParser& parser) {
  // --pra and --out become required alongside the databases, and all of them are named together
  // when any is missing.
  if (const int code = CheckRequired(parser, {{"pra", "NAME"}, {"out", "FILE"}}); code != 0) return code;
  // The output is checked before the databases are opened and the PRAs calculated, so a bad --out
  // costs no work.
  if (const int code = CheckOutput(parser); code != 0) return code;
  const QString out = parser.value(QStringLiteral("out"));

  TSession session;
  if (const int code = OpenDatabases(parser, session); code != 0) return code;
  // An empty catalogue is reported as failure 1 rather than letting PRA lookup run against it.
  if (!session.Manager.IsReady()) return Fail(1, QStringLiteral("the catalogue of the main database is empty"));
  TPRALoader loader(session.Data);
  std::vector<std::unique_ptr<TPRA>> pras;
  std::vector<const TPRA*> list;
  for (const QString& name : parser.values(QStringLiteral("pra"))) {
    auto pra = std::make_unique<TPRA>(session.Manager.Service->VariableList);
    // The first unknown name stops the command with code 1, and nothing is written for any PRA
    // loaded before it.
    if (!loader.SelectPRA(*pra, loader.FindItem(PRA_ITEM_TYPE, name)))
      return Fail(1, QStringLiteral("unknown PRA \"%1\"").arg(name));
    loader.LoadItems(*pra);
    pra->CalculateAll(false);
    // The raw pointer is taken before the move; moving the unique_ptr leaves the TPRA where it is,
    // so the pointer stays valid.
    list.push_back(pra.get());
    pras.push_back(std::move(pra));
  }

  if (Format() == QLatin1String("csv")) {
    QString error;
    // The CSV text is built in full and then handed to WriteWholeFile; its error text goes into
    // the message with code 1.
    if (!WriteWholeFile(out, TidyTable(list), &error))
      return Fail(1, QStringLiteral("cannot write \"%1\": %2").arg(out, error));
    return 0;
  }
  // Progress updates every 250 cases, and offset 1 shows cases from 1. With stderr not a terminal
  // the pointer is null and progress.get() passes null.
  const auto progress = TTerminalProgress::OnTerminal("exporting case", 250, 1);
  // The sheet prefix is "compare" unless --prefix gives another.
  ExportPRAsToExcel(list, nullptr, out, progress.get(), parser.value(QStringLiteral("prefix")));
  return 0;
}
