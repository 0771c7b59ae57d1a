#include "cli/TBatchCommand.h"

#include "cli/TAssessCommand.h"
#include "cli/TSession.h"
#include "core/batch/TBatchSource.h"
#include "core/batch/uBatchRun.h"
#include "core/batch/uBatchValidation.h"
#include "core/calc/uCalc.h"
#include "core/data/TDataSet.h"
#include "core/data/TPRALoader.h"
#include "core/model/TPRA.h"
#include "core/report/uExport.h"
#include "core/report/uSafeWrite.h"
#include "core/report/uValueText.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cstdio>
#include <numeric>

namespace {

// The step-3 choices by option, with the field of the choices each sets.
struct TChoiceOption {
  TTopicType Topic;
  const char* Option;
  int TBatchChoices::*Id;
  QString TBatchChoices::*Name;
};
const TChoiceOption ChoiceOptions[] = {
    {ttApplication, "application", &TBatchChoices::ApId, nullptr},
    {ttAquatic, "aquatic", &TBatchChoices::AqId, &TBatchChoices::AquaticName},
    {ttTerrestrial, "terrestrial", &TBatchChoices::TeId, &TBatchChoices::TerrestrialName},
    {ttBees, "bees", &TBatchChoices::BeId, &TBatchChoices::BeesName},
    {ttNTA, "nta", &TBatchChoices::NtId, &TBatchChoices::NTAName},
    {ttGroundwater, "groundwater", &TBatchChoices::GwId, &TBatchChoices::GroundwaterName},
    {ttDietary, "dietary", &TBatchChoices::DiId, &TBatchChoices::DietaryName}};

const char* const AreaKeys[] = {"aquatic", "terrestrial", "bees", "nta", "groundwater", "dietary"};

QJsonValue Optional(const std::optional<double>& v) {
  return v ? QJsonValue(*v) : QJsonValue();
}

} // namespace

QString TBatchCommand::Description() const {
  return QStringLiteral(
      "Runs every case of a batch source (.xls or .csv spreadsheet, .sqlite, .db or .mdb Tavex database) through all "
      "six assessments, as the batch page does. The application scheme and scenarios are those of --pra, overridden "
      "by the single options; a choice not made stays unchosen. The validation report goes to stderr first. "
      "--out writes the batch workbook. --shard K/N runs only the cases c with (c - 1) mod N = K - 1 (case "
      "numbers stay those of the whole source), so N processes can share a source. Exit codes: 0 done, 1 an "
      "empty or unreadable source, an --out that is one of the run's files or no regular file, a shard without "
      "cases when --out is given (no workbook is written), or a failed export; 2 bad arguments.");
}

QStringList TBatchCommand::Formats() const {
  return {QStringLiteral("text"), QStringLiteral("json"), QStringLiteral("csv")};
}

void TBatchCommand::AddOptions(QCommandLineParser& parser) {
  parser.addOption({QStringLiteral("main"), QStringLiteral("Main database file."), QStringLiteral("FILE")});
  parser.addOption({QStringLiteral("ai"), QStringLiteral("Pesticide database file."), QStringLiteral("FILE")});
  parser.addOption({QStringLiteral("source"), QStringLiteral("Batch source file."), QStringLiteral("FILE")});
  parser.addOption({QStringLiteral("pra"), QStringLiteral("Saved PRA whose scheme and scenarios are used."),
                    QStringLiteral("NAME")});
  for (const TChoiceOption& o : ChoiceOptions)
    parser.addOption(
        {QLatin1String(o.Option), QStringLiteral("%1 item.").arg(TopicTypeToName(o.Topic)), QStringLiteral("NAME")});
  parser.addOption(
      {QStringLiteral("out"), QStringLiteral("Batch workbook to write (.xlsx, or .xls)."), QStringLiteral("FILE")});
  parser.addOption({QStringLiteral("shard"), QStringLiteral("Run only shard K of N."), QStringLiteral("K/N")});
}

int TBatchCommand::Execute(const QCommandLineParser& parser) {
  for (const char* required : {"main", "ai", "source"})
    if (!parser.isSet(QLatin1String(required)))
      return Fail(2, QStringLiteral("batch: --main FILE, --ai FILE and --source FILE are required"));
  const QString path = parser.value(QStringLiteral("source"));
  const TBatchSourceKind kind = BatchSourceKindOf(path);
  if (kind == bkNone)
    return Fail(2, QStringLiteral("batch: the source must be %1: \"%2\"").arg(QLatin1String(BatchSourceKinds), path));
  const QString out = parser.value(QStringLiteral("out"));
  if (parser.isSet(QStringLiteral("out"))) {
    if (out.isEmpty()) return Fail(2, QStringLiteral("batch: --out needs a file name"));
    if (const QString refusal =
            WriteRefusal(out, {parser.value(QStringLiteral("main")), parser.value(QStringLiteral("ai")), path});
        !refusal.isEmpty())
      return Fail(1, QStringLiteral("cannot write \"%1\": %2").arg(out, refusal));
  }
  int shard = 1, shards = 1;
  if (parser.isSet(QStringLiteral("shard"))) {
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^(\\d+)/(\\d+)$")).match(parser.value(QStringLiteral("shard")));
    shard = m.hasMatch() ? m.captured(1).toInt() : 0;
    shards = m.hasMatch() ? m.captured(2).toInt() : 0;
    if (shards < 1 || shard < 1 || shard > shards)
      return Fail(2, QStringLiteral("batch: --shard takes K/N, 1 <= K <= N"));
  }

  TSession session;
  if (const QString error = session.Open(parser, true); !error.isEmpty()) return Fail(1, error);
  if (!session.Manager.IsReady()) return Fail(1, QStringLiteral("the catalogue of the main database is empty"));
  const TVariableList& catalogue = session.Manager.Service->VariableList;

  // The choices: the saved PRA's, then the single options.
  TPRALoader loader(session.Data);
  TBatchChoices choices;
  if (parser.isSet(QStringLiteral("pra"))) {
    TPRA saved(catalogue);
    if (!loader.SelectPRA(saved, loader.FindItem(PRA_ITEM_TYPE, parser.value(QStringLiteral("pra")))))
      return Fail(1, QStringLiteral("unknown PRA \"%1\"").arg(parser.value(QStringLiteral("pra"))));
    choices = ChoicesOf(saved);
  }
  for (const TChoiceOption& o : ChoiceOptions) {
    if (!parser.isSet(QLatin1String(o.Option))) continue;
    const int id = loader.FindItem(o.Topic, parser.value(QLatin1String(o.Option)));
    if (id == 0)
      return Fail(
          1, QStringLiteral("unknown %1 \"%2\"").arg(QLatin1String(o.Option), parser.value(QLatin1String(o.Option))));
    choices.*o.Id = id;
  }
  for (const TChoiceOption& o : ChoiceOptions) {
    if (!o.Name || choices.*o.Id == 0) continue;
    TDataSet* list = loader.ItemList(o.Topic);
    if (!list->Active()) list->Open();
    if (list->Locate(QStringLiteral("id"), choices.*o.Id)) choices.*o.Name = list->AsString(QStringLiteral("name"));
  }

  if (const QString error = OpenBatchSource(session.Data, session.Manager, path, kind); !error.isEmpty())
    return Fail(1, error);
  TDataSet& source = *session.Data.aqryAPSbatch;
  std::vector<int> rows(source.RecordCount());
  std::iota(rows.begin(), rows.end(), 0);
  const TBatchValidation validation = ValidateBatchSource(source, rows, kind, catalogue);
  if (validation.Empty) {
    std::fprintf(stderr, "%s\n", EmptyBatchSourceWarning);
    return 1;
  }
  for (const QString& line : validation.Report)
    std::fprintf(stderr, "%s\n", qPrintable(line));
  if (const std::vector<TTopicType> unchosen = UnchosenAreas(choices); !unchosen.empty()) {
    QStringList areas;
    for (TTopicType area : unchosen)
      areas << TopicTypeToName(area);
    std::fprintf(stderr, "Not calculated, as no scenario is chosen: %s\n",
                 qPrintable(areas.join(QStringLiteral(", "))));
  }

  std::vector<TBatchCase> cases = BuildCases(source, rows, kind);
  if (shards > 1) {
    std::vector<TBatchCase> mine;
    for (size_t i = 0; i < cases.size(); ++i)
      if (static_cast<int>(i % shards) == shard - 1) mine.push_back(std::move(cases[i]));
    cases.swap(mine);
  }
  // An empty workbook would pass for a result: refuse instead, and say so.
  if (cases.empty() && parser.isSet(QStringLiteral("out")))
    return Fail(1, QStringLiteral("shard %1/%2 holds no case: \"%3\" was not written").arg(shard).arg(shards).arg(out));
  std::vector<std::unique_ptr<TPRA>> pras;
  RunBatch(cases, choices, catalogue, TTerminalProgress::OnTerminal("case", 1000, 0).get(), pras);
  if (parser.isSet(QStringLiteral("out"))) {
    std::vector<const TPRA*> list;
    for (const auto& p : pras)
      list.push_back(p.get());
    const QStringList description =
        RunDescription(QFileInfo(parser.value(QStringLiteral("main"))).absoluteFilePath(),
                       QFileInfo(parser.value(QStringLiteral("ai"))).absoluteFilePath(),
                       QFileInfo(path).absoluteFilePath(), QString(), QDateTime::currentDateTime());
    ExportPRAsToExcel(list, &description, out, TTerminalProgress::OnTerminal("exporting case", 1000, 1).get(),
                      QStringLiteral("batch"));
  }

  if (Format() == QLatin1String("json")) {
    QJsonArray out;
    for (size_t i = 0; i < cases.size(); ++i) {
      const TBatchCase& c = cases[i];
      out.append(QJsonObject{{"case", c.Record},
                             {"location", c.Location},
                             {"farm", c.Farm},
                             {"plot", c.Plot},
                             {"crop", c.Crop},
                             {"pesticideId", c.PeId ? QJsonValue(*c.PeId) : QJsonValue()},
                             {"pesticide", c.Pesticide},
                             {"mstacked", Optional(c.MStacked)},
                             {"m", Optional(c.M)},
                             {"n", Optional(c.N)},
                             {"dt", Optional(c.DT)},
                             {"drift", Optional(c.Drift)},
                             {"driftditch", Optional(c.DriftDitch)},
                             {"assessments", TAssessCommand::Assessments(*pras[i])}});
    }
    Out() << QJsonDocument(QJsonObject{{"cases", out}}).toJson(QJsonDocument::Indented);
    return 0;
  }
  if (Format() == QLatin1String("csv")) {
    Out() << "case,location,farm,plot,crop,pesticide_id,pesticide";
    for (const char* area : AreaKeys)
      Out() << ',' << area << "_etr1," << area << "_etr2," << area << "_class1," << area << "_class2";
    Out() << '\n';
  }
  // Only the ratios and their classes: read directly, not through the full
  // assessment objects (a national source has hundreds of thousands of cases).
  const auto& areas = HomeAreaOrder;
  for (size_t i = 0; i < cases.size(); ++i) {
    const TBatchCase& c = cases[i];
    const TPRA& pra = *pras[i];
    if (Format() == QLatin1String("csv"))
      Out() << c.Record << ',' << CsvField(c.Location) << ',' << CsvField(c.Farm) << ',' << CsvField(c.Plot) << ','
            << CsvField(c.Crop) << ',' << (c.PeId ? QString::number(*c.PeId) : QString()) << ','
            << CsvField(c.Pesticide);
    else
      Out() << QStringLiteral("case %1: %2 / %3 / %4 / %5, (%6) %7\n")
                   .arg(c.Record)
                   .arg(c.Location, c.Farm, c.Plot, c.Crop, c.PeId ? QString::number(*c.PeId) : QString(), c.Pesticide);
    for (TTopicType area : areas) {
      const TAssessment& a = *pra.GetAssessment(area);
      const TResultNames names = ResultNames(area);
      const auto ratio = [&](const char* name) {
        const TVariableValue* v = name ? a.Scenario->FindValue(name) : nullptr;
        return v ? v->Value : UNDEFINED_VALUE;
      };
      const double etr1 = ratio(names.Etr1), etr2 = ratio(names.Etr2);
      if (Format() == QLatin1String("csv")) {
        const auto number = [](double v) { return v == UNDEFINED_VALUE ? QString() : NumberText(v); };
        Out() << ',' << number(etr1) << ',' << number(etr2) << ',' << RiskClassText(a.Result.RiskClass1) << ','
              << (names.Etr2 ? RiskClassText(a.Result.RiskClass2) : QString());
      } else {
        const auto text = [](double v) { return v == UNDEFINED_VALUE ? QStringLiteral("-") : FormatETR(v); };
        QString line = QStringLiteral("  %1 ETR %2").arg(TopicTypeToName(area), -12).arg(text(etr1));
        if (names.Etr2) line += QStringLiteral(" / %1").arg(text(etr2));
        Out() << line << QStringLiteral("  %1").arg(RiskClassText(a.Result.RiskClass1)) << '\n';
      }
    }
    if (Format() == QLatin1String("csv")) Out() << '\n';
  }
  return 0;
}
