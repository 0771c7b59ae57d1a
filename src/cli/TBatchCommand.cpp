/*
 * Runs the batch command. Execute checks the arguments and the output file, lets PrepareRun build
 * the choices and this shard's cases, and then takes one of two paths. Without --out, each case is
 * printed as RunCases hands it back. With --out, the results are collected, an optional --by
 * summary sheet is built, the workbook is exported, and the cases are printed afterwards from the
 * kept run. PrintHead, PrintCase and PrintTail together make one text, CSV or JSON document; JSON
 * goes to stdout as raw bytes, reusing one buffer and one assessments writer for every case.
 */
#include "cli/TBatchCommand.h"

#include "cli/TAssessCommand.h"
#include "cli/TJsonText.h"
#include "cli/TSession.h"
#include "core/batch/TBatchSource.h"
#include "core/batch/uBatchRun.h"
#include "core/batch/uBatchValidation.h"
#include "core/calc/uCalc.h"
#include "core/data/TDataSet.h"
#include "core/model/TPRA.h"
#include "core/report/uExport.h"
#include "core/report/uValueText.h"

#include <QDateTime>
#include <QFileInfo>
#include <cstdio>

QString TBatchCommand::Description() const {
  return QStringLiteral(
             "Runs every case of a batch source (%1) through all six assessments, as the batch page does. The "
             "application scheme and scenarios are those of --pra, overridden by the single options; a choice not "
             "made stays unchosen. The validation report goes to stderr first. --out writes the batch workbook; with "
             "--by KEY (crop, pesticide, location, farm or year; twice to cross two) it ends with a \"summary\" sheet "
             "as zelvan-cli summary --format csv gives it. --shard K/N runs only the cases c with (c - 1) mod N = "
             "K - 1 (case numbers stay those of the whole source), so N processes can share a source. Exit codes: 0 "
             "done, 1 an empty or unreadable source, an --out that is one of the run's files or no regular file, a "
             "shard without cases when --out is given (no workbook is written), or a failed export; 2 bad arguments.")
      .arg(QLatin1String(BatchSourceKinds));
}

QStringList TBatchCommand::Formats() const {
  return {QStringLiteral("text"), QStringLiteral("json"), QStringLiteral("csv")};
}

void TBatchCommand::AddOptions(QCommandLineParser& parser) {
  AddRunOptions(parser);
  parser.addOption(
      {QStringLiteral("out"), QStringLiteral("Batch workbook to write (.xlsx, or .xls)."), QStringLiteral("FILE")});
}

int TBatchCommand::Execute(const QCommandLineParser& parser) {
  // Checks that need no file come first, so a bad --shard, --jobs or --by exits with 2 before
  // anything is opened.
  if (const int code = CheckRunArguments(parser); code != 0) return code;
  const QString path = SourcePath(parser);
  const QString out = parser.value(QStringLiteral("out"));
  if (const int code = CheckOutput(parser, {path}); code != 0) return code;
  // --by only shapes the workbook's summary sheet, so using it without --out is an argument error.
  if (!parser.isSet(QStringLiteral("out")) && !by_.empty())
    return Fail(2, QStringLiteral("batch: --by sets the summary sheet of the workbook: it needs --out"));

  TSession session;
  if (const int code = PrepareRun(parser, session); code != 0) return code;
  const TVariableList& catalogue = session.Manager.Service->VariableList;
  // An alias of cases_, valid only until cases_ is moved into the run further down.
  const std::vector<TBatchCase>& cases = cases_;
  const int shard = shard_, shards = shards_;
  // An empty workbook would pass for a result: refuse instead, and say so.
  if (cases.empty() && parser.isSet(QStringLiteral("out")))
    return Fail(1, QStringLiteral("shard %1/%2 holds no case: \"%3\" was not written").arg(shard).arg(shards).arg(out));
  // Only the JSON document prints a case's whole PRA: the other outputs need
  // its results alone.
  const bool json = Format() == QLatin1String("json");
  if (!parser.isSet(QStringLiteral("out"))) {
    // Printed as the cases are run: memory stays that of one case,
    // however many the source holds.
    const std::unique_ptr<TTerminalProgress> progress = TTerminalProgress::OnTerminal("case", 1000, 0);
    if (progress) progress->SetMaximum(static_cast<int>(cases.size()));
    TBatchRunner runner(session.Data, choices_, catalogue);
    runner.Prepare(cases);
    PrintHead();
    RunCases(
        runner, cases, jobs_, progress.get(),
        [&](int i, const TCaseResult& result, std::unique_ptr<TPRA> pra, std::vector<TCaseMessage>& messages) {
          for (const TCaseMessage& m : messages)
            Dialogs().Show(m.Kind, m.Text, mbOK, mbOK);
          // i == 0 tells PrintCase to open the JSON array without a comma; a case's messages are
          // shown before its output.
          PrintCase(cases[static_cast<size_t>(i)], result, pra.get(), i == 0);
        },
        json);
    PrintTail();
    return 0;
  }
  // The run keeps each case's results; the workbook and the JSON document
  // calculate a case again as they write it.
  const auto runner = std::make_shared<TBatchRunner>(session.Data, choices_, catalogue);
  runner->Prepare(cases);
  std::vector<TCaseResult> results;
  results.reserve(cases.size());
  // The progress object is a temporary that lives until RunCases returns, so its closing line
  // break follows the last case.
  RunCases(
      *runner, cases, jobs_, TTerminalProgress::OnTerminal("case", 1000, 0).get(),
      [&](int, const TCaseResult& result, std::unique_ptr<TPRA>, std::vector<TCaseMessage>& messages) {
        for (const TCaseMessage& m : messages)
          Dialogs().Show(m.Kind, m.Text, mbOK, mbOK);
        // results[i] is paired with cases[i] below, both for the summary and for the run.
        results.push_back(result);
      },
      false);
  // With --by, the summary of the cases follows them on a sheet of its own.
  std::optional<TSheetTable> summary;
  if (!by_.empty()) {
    TBatchSummary s(by_);
    for (size_t i = 0; i < cases.size(); ++i)
      s.Add(cases[i], CaseClasses(results[i]));
    summary = TSheetTable{QStringLiteral("summary"), s.TableColumns(), s.TableRows()};
  }
  // cases_ is moved into a shared vector here; from now on the cases are read through run.Cases(),
  // never through cases_ or cases.
  const TBatchRun run(runner, std::make_shared<const std::vector<TBatchCase>>(std::move(cases_)), std::move(results));
  {
    const QStringList description =
        RunDescription(QFileInfo(parser.value(QStringLiteral("main"))).absoluteFilePath(),
                       QFileInfo(parser.value(QStringLiteral("ai"))).absoluteFilePath(),
                       QFileInfo(path).absoluteFilePath(), QString(), QDateTime::currentDateTime());
    // The lambda gives the exporter case i's PRA from the run; the progress offset of 1 shows
    // position p as p + 1.
    ExportPRAsToExcel(
        run.Count(), [&run](int i) { return std::shared_ptr<const TPRA>(run.PRA(i)); }, &description, out,
        TTerminalProgress::OnTerminal("exporting case", 1000, 1).get(), QStringLiteral("batch"),
        summary ? &*summary : nullptr);
  }

  PrintHead();
  // Printing follows the export; a JSON case takes its PRA from the run again, while the other
  // formats use only the kept results.
  for (int i = 0; i < run.Count(); ++i)
    PrintCase(run.Cases()[static_cast<size_t>(i)], run.Result(i), json ? run.PRA(i).get() : nullptr, i == 0);
  PrintTail();
  return 0;
}

void TBatchCommand::PrintHead() {
  if (Format() == QLatin1String("json")) {
    // Written as bytes, past the text stream (which would decode and encode
    // again): what the stream holds goes first.
    Out().flush();
    // The array opens here; PrintCase writes the line break and indent before each case, and
    // PrintTail closes the array.
    Write("{\n    \"cases\": [");
  }
  if (Format() == QLatin1String("csv")) {
    // Seven case columns come first, then four per area, so AREA_COUNT areas give 7 + 4 ×
    // AREA_COUNT columns.
    Out() << "case,location,farm,plot,crop,pesticide_id,pesticide";
    for (int a = 0; a < AREA_COUNT; ++a)
      Out() << ',' << AreaKey(a) << "_etr1," << AreaKey(a) << "_etr2," << AreaKey(a) << "_class1," << AreaKey(a)
            << "_class2";
    Out() << '\n';
  }
}

void TBatchCommand::PrintTail() {
  // As the whole document prints: an empty array keeps its line break.
  if (Format() == QLatin1String("json")) {
    Write("\n    ]\n}\n");
    // fwrite leaves the bytes in stdout's buffer; flushing here ends the document before Run
    // checks the stream.
    std::fflush(stdout);
  }
}

void TBatchCommand::Write(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

void TBatchCommand::PrintCase(const TBatchCase& c, const TCaseResult& result, const TPRA* pra, bool first) {
  if (Format() == QLatin1String("json")) {
    // The case as the whole document indents it, two levels in; the keys in
    // a QJsonObject's order, as the output has always had them.
    text_.clear();
    // The first case opens the array with a bare line break; each later case adds the comma that
    // follows the case before it.
    text_ += first ? "\n        " : ",\n        ";
    TJsonText json(text_, 2);
    // An empty optional still writes its key, as null, so every case carries the same keys.
    const auto optional = [&](const char* key, const std::optional<double>& v) {
      v ? json.Key(key).Number(*v) : json.Key(key).Null();
    };
    json.BeginObject();
    // pra cannot be null on this path; the writer is a member, so what it works out carries over
    // to later cases.
    assessments_.Write(json.Key("assessments"), *pra);
    json.Key("case").Integer(c.Record);
    json.Key("crop").String(c.Crop);
    optional("drift", c.Drift);
    optional("driftditch", c.DriftDitch);
    optional("dt", c.DT);
    json.Key("farm").String(c.Farm);
    json.Key("location").String(c.Location);
    optional("m", c.M);
    optional("mstacked", c.MStacked);
    optional("n", c.N);
    json.Key("pesticide").String(c.Pesticide);
    c.PeId ? json.Key("pesticideId").Integer(*c.PeId) : json.Key("pesticideId").Null();
    json.Key("plot").String(c.Plot);
    json.EndObject();
    Write(text_);
    return;
  }
  // CsvField quotes a field that holds a comma, quote or line break; a missing pesticide id leaves
  // its field empty.
  if (Format() == QLatin1String("csv"))
    Out() << c.Record << ',' << CsvField(c.Location) << ',' << CsvField(c.Farm) << ',' << CsvField(c.Plot) << ','
          << CsvField(c.Crop) << ',' << (c.PeId ? QString::number(*c.PeId) : QString()) << ',' << CsvField(c.Pesticide);
  else
    Out() << QStringLiteral("case %1: %2 / %3 / %4 / %5, (%6) %7\n")
                 .arg(c.Record)
                 .arg(c.Location, c.Farm, c.Plot, c.Crop, c.PeId ? QString::number(*c.PeId) : QString(), c.Pesticide);
  // Only the ratios and their classes, as the run kept them.
  for (int a = 0; a < AREA_COUNT; ++a) {
    // Results are indexed by position a, and the area at that position of HomeAreaOrder supplies
    // its name and ETR count.
    const TTopicType area = HomeAreaOrder[a];
    const bool two = ResultNames(area).Etr2 != nullptr;
    const double etr1 = result.Etr[a][0], etr2 = result.Etr[a][1];
    if (Format() == QLatin1String("csv")) {
      // An undefined ETR becomes an empty field; the second ETR prints whenever it is defined, but
      // its class only for areas with two ETRs.
      const auto number = [](double v) { return v == UNDEFINED_VALUE ? QString() : NumberText(v); };
      Out() << ',' << number(etr1) << ',' << number(etr2) << ',' << RiskClassText(result.Class[a][0]) << ','
            << (two ? RiskClassText(result.Class[a][1]) : QString());
    } else {
      const auto text = [](double v) { return v == UNDEFINED_VALUE ? QStringLiteral("-") : FormatETR(v); };
      // A negative width left-aligns: an area name of 7 characters gets 5 trailing spaces, so the
      // ETR columns line up.
      QString line = QStringLiteral("  %1 ETR %2").arg(TopicTypeToName(area), -12).arg(text(etr1));
      if (two) line += QStringLiteral(" / %1").arg(text(etr2));
      // Text output shows only the first class, even for an area with two ETRs.
      Out() << line << QStringLiteral("  %1").arg(RiskClassText(result.Class[a][0])) << '\n';
    }
  }
  if (Format() == QLatin1String("csv")) Out() << '\n';
}
