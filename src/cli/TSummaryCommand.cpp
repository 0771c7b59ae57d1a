/*
 * Implements the summary command: it runs every case of the batch source once and reduces each
 * case to its per-area risk classes in a TBatchSummary grouped by the --by keys. The inherited
 * state (by_, cases_, choices_, jobs_) is read only after CheckRunArguments and PrepareRun have
 * run, in that order. The summary yields one table of column names and rows. That table feeds the
 * optional --out workbook and the CSV and aligned-text outputs, while JSON is built from the
 * summary's groups directly.
 */
#include "cli/TSummaryCommand.h"

#include "cli/TSession.h"
#include "core/model/TPRA.h"
#include "core/report/uExport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Prints four significant digits, e.g. 0.333333 gives "0.3333". An absent share gives an empty
// text.
QString ShareText(const std::optional<double>& share) {
  return share ? QString::number(*share, 'g', 4) : QString();
}

// An absent value becomes JSON null rather than 0, so a group without calculated cases stays
// distinguishable from one with none at risk.
QJsonValue Json(const std::optional<double>& v) {
  return v ? QJsonValue(*v) : QJsonValue();
}

} // namespace

QString TSummaryCommand::Description() const {
  return QStringLiteral(
             "Runs every case of a batch source (%1) as batch does (same options) and counts the cases per group and "
             "area in each risk class. --by KEY groups by crop, pesticide (its name in the source, else its id), "
             "location, farm or year (of the case's first application: Tavex DATE; a spreadsheet's year or date "
             "column; \"no date\" without); give it twice to cross two, e.g. --by crop --by year (default: crop). A "
             "case's class in an area is the worse of the area's calculated ratios; an area with no calculated ratio "
             "is \"not calculated\". share_at_risk is the possible risk and risk cases over the calculated cases. "
             "treated_area_ha (where the source gives areas: Tavex AREAM2, a spreadsheet's area_ha) sums the cases' "
             "areas. --out writes the table as a workbook (.xlsx or .xls). Exit codes as batch.")
      .arg(QLatin1String(BatchSourceKinds));
}

QStringList TSummaryCommand::Formats() const {
  return {QStringLiteral("text"), QStringLiteral("json"), QStringLiteral("csv")};
}

void TSummaryCommand::AddOptions(QCommandLineParser& parser) {
  AddRunOptions(parser);
  parser.addOption({QStringLiteral("out"), QStringLiteral("Workbook to write the summary to (.xlsx, or .xls)."),
                    QStringLiteral("FILE")});
}

int TSummaryCommand::Execute(const QCommandLineParser& parser) {
  if (const int code = CheckRunArguments(parser); code != 0) return code;
  // With no --by the grouping is crop alone. This has to happen before TBatchSummary is built from
  // by_.
  if (by_.empty()) by_.push_back(skCrop);
  if (const int code = CheckOutput(parser, {SourcePath(parser)}); code != 0) return code;
  const QString out = parser.value(QStringLiteral("out"));
  TSession session;
  if (const int code = PrepareRun(parser, session); code != 0) return code;
  const TVariableList& catalogue = session.Manager.Service->VariableList;

  // One pass: only the classes of a case outlive its run.
  TBatchSummary summary(by_);
  // There is only a progress display when output goes to a terminal, so the pointer may be null;
  // hence the check here and the raw get() passed to RunCases.
  const std::unique_ptr<TTerminalProgress> progress = TTerminalProgress::OnTerminal("case", 1000, 0);
  if (progress) progress->SetMaximum(static_cast<int>(cases_.size()));
  TBatchRunner runner(session.Data, choices_, catalogue);
  runner.Prepare(cases_);
  RunCases(
      runner, cases_, jobs_, progress.get(),
      [&](int i, const TCaseResult& result, std::unique_ptr<TPRA>, std::vector<TCaseMessage>& messages) {
        for (const TCaseMessage& m : messages)
          Dialogs().Show(m.Kind, m.Text, mbOK, mbOK);
        summary.Add(cases_[static_cast<size_t>(i)], CaseClasses(result));
      },
      false);

  // The table is computed once and shared by the workbook, CSV and text outputs.
  const QStringList columns = summary.TableColumns();
  const std::vector<QVariantList> rows = summary.TableRows();
  // The workbook is written before the format is chosen, so --out works together with any of the
  // three stdout formats.
  if (parser.isSet(QStringLiteral("out"))) ExportTableToExcel(columns, rows, out, nullptr);

  if (Format() == QLatin1String("json")) {
    QJsonArray groups;
    for (const TSummaryGroup& g : summary.Groups()) {
      QJsonObject group;
      // One field per grouping key, in --by order; e.g. --by crop --by year gives fields named by
      // SummaryKeyNames for crop and year.
      for (size_t k = 0; k < by_.size(); ++k)
        group.insert(QLatin1String(SummaryKeyNames[by_[k]]), g.Keys[static_cast<qsizetype>(k)]);
      group.insert(QStringLiteral("cases"), g.Cases);
      // The area fields appear only when the source gives areas. A group where no case has an area
      // gets null instead of a zero sum.
      if (summary.HasArea())
        group.insert(QStringLiteral("treatedAreaHa"),
                     g.CasesWithArea ? QJsonValue(RoundedAreaSum(g.AreaHa)) : QJsonValue());
      QJsonObject areas;
      for (int a = 0; a < AREA_COUNT; ++a) {
        const TSummaryGroup::TArea& area = g.Areas[a];
        // Classes is indexed 0 not calculated, 1 no risk, 2 possible risk, 3 risk, as the keys
        // here show.
        QJsonObject o{{"noRisk", area.Classes[1]},
                      {"possibleRisk", area.Classes[2]},
                      {"risk", area.Classes[3]},
                      {"notCalculated", area.Classes[0]},
                      {"shareAtRisk", Json(area.ShareAtRisk())}};
        if (summary.HasArea()) {
          o.insert(QStringLiteral("treatedAreaAtRiskHa"), RoundedAreaSum(area.AreaAtRiskHa));
          o.insert(QStringLiteral("treatedAreaShareAtRisk"), Json(area.AreaShareAtRisk()));
        }
        areas.insert(QLatin1String(AreaKey(a)), o);
      }
      group.insert(QStringLiteral("areas"), areas);
      groups.append(group);
    }
    QJsonArray by;
    for (TSummaryKey key : by_)
      by.append(QLatin1String(SummaryKeyNames[key]));
    Out() << QJsonDocument(QJsonObject{{"by", by}, {"cases", summary.Cases()}, {"groups", groups}})
                 .toJson(QJsonDocument::Indented);
    return 0;
  }
  // If the table has no share_at_risk column, indexOf gives -1, which matches no real column
  // index.
  const qsizetype shareColumn = columns.indexOf(QStringLiteral("share_at_risk"));
  // Formats one cell: null gives an empty text, the share column gets four significant digits,
  // other doubles go through NumberText, and anything else is its plain text.
  const auto cell = [&](const QVariant& v, qsizetype column) {
    if (v.isNull()) return QString();
    if (column == shareColumn) return ShareText(v.toDouble());
    if (v.typeId() == QMetaType::Double) return NumberText(v.toDouble());
    return v.toString();
  };
  if (Format() == QLatin1String("csv")) {
    // The header is joined as is; only the data fields pass through CsvField.
    Out() << columns.join(QLatin1Char(',')) << '\n';
    for (const QVariantList& row : rows) {
      QStringList fields;
      for (qsizetype c = 0; c < row.size(); ++c)
        fields << CsvField(cell(row[c], c));
      Out() << fields.join(QLatin1Char(',')) << '\n';
    }
    return 0;
  }
  // Text: the table in aligned columns, texts to the left, numbers to the right.
  std::vector<QStringList> lines{columns};
  for (const QVariantList& row : rows) {
    QStringList fields;
    for (qsizetype c = 0; c < row.size(); ++c)
      fields << (row[c].isNull() && c == shareColumn ? QStringLiteral("-") : cell(row[c], c));
    lines.push_back(fields);
  }
  // The width of each column is the longest text in it, header included.
  std::vector<qsizetype> widths(static_cast<size_t>(columns.size()), 0);
  for (const QStringList& line : lines)
    for (qsizetype c = 0; c < line.size(); ++c)
      widths[c] = std::max(widths[c], line[c].size());
  // The key columns plus the one after them are left-justified, the rest right-justified; e.g.
  // --by crop --by year left-justifies the first three columns.
  const qsizetype keys = static_cast<qsizetype>(by_.size()) + 1;
  Out() << QStringLiteral("%1 cases of \"%2\"\n").arg(summary.Cases()).arg(SourcePath(parser));
  for (const QStringList& line : lines) {
    QStringList padded;
    for (qsizetype c = 0; c < line.size(); ++c)
      padded << (c < keys ? line[c].leftJustified(widths[c]) : line[c].rightJustified(widths[c]));
    QString text = padded.join(QStringLiteral("  "));
    // Right-justified empty cells at the end of a line leave only padding, which is trimmed here.
    while (text.endsWith(QLatin1Char(' ')))
      text.chop(1);
    Out() << text << '\n';
  }
  return 0;
}
