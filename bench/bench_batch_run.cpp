// The batch run on generated sources: a Tavex database of 100,000 cases
// (about 250,000 application records) and a 10,000-row spreadsheet template.
// For each: opening, aggregating and validating; building the cases; the
// run as the window runs it (items loaded, the cases calculated on THREADS
// threads, their results kept);
// the export, which calculates each case again. Prints seconds, the peak
// resident memory and the memory the run keeps per case (its cases and results).
// Usage: bench_batch_run [CASES [THREADS [noexport]]]   (default 100000, 1;
// noexport leaves out the export, which at a million cases takes minutes)
#include "BenchSupport.h"
#include "core/batch/TBackgroundRun.h"
#include "core/batch/TBatchSource.h"
#include "core/batch/uBatchRun.h"
#include "core/batch/uBatchValidation.h"
#include "core/data/TDataSet.h"
#include "core/model/TPRA.h"
#include "core/report/TXlsWriter.h"
#include "core/report/uExport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <numeric>

namespace {

double PeakMiB() {
  return PeakRssKiB() / 1024.0;
}

void MakeTemplate(const QString& path, int rows) {
  TXlsWriter w(path);
  w.AddSheet(QLatin1String(TemplateSheet));
  const QStringList columns = {"location", "farm", "plot", "crop", "pesticide_id", "pesticide",
                               "MSTACKED", "M",    "N",    "DT",   "DRIFT",        "DRIFTDITCH"};
  for (int c = 0; c < columns.size(); ++c)
    w.SetText(0, c, columns[c]);
  const int ids[] = {1, 2, 8, 9, 22};
  const char* names[] = {"Glyphosate", "Atrazine", "Chlorpyrifos", "Imidacloprid", "Azoxystrobin"};
  for (int r = 1; r <= rows; ++r) {
    w.SetText(r, 0, QStringLiteral("Loc%1").arg(r / 100));
    w.SetText(r, 1, QStringLiteral("F%1").arg(r / 10));
    w.SetText(r, 2, QStringLiteral("P%1").arg(r % 10));
    w.SetText(r, 3, QStringLiteral("Maize"));
    w.SetNumber(r, 4, ids[r % 5]);
    w.SetText(r, 5, QLatin1String(names[r % 5]));
    const int n = 1 + r % 3;
    w.SetNumber(r, 6, 100.0 * n + r % 50);
    w.SetNumber(r, 7, 100 + r % 50);
    w.SetNumber(r, 8, n);
    w.SetNumber(r, 9, n > 1 ? 7 : 0);
    w.SetNumber(r, 10, -1);
    w.SetNumber(r, 11, r % 2 ? 1.5 : -1);
  }
  w.Save();
}

void Measure(const char* what, Tdm& data, TManager& manager, const QString& source, TBatchSourceKind kind,
             const TBatchChoices& choices, const QString& out, int jobs, bool exporting) {
  QElapsedTimer t;
  t.start();
  const QString error = OpenBatchSource(data, manager, source, kind);
  if (!error.isEmpty()) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return;
  }
  std::vector<int> rows(data.aqryAPSbatch->RecordCount());
  std::iota(rows.begin(), rows.end(), 0);
  const TBatchValidation v = ValidateBatchSource(data, *data.aqryAPSbatch, rows, kind, manager.Service->VariableList);
  const double open = t.nsecsElapsed() / 1e9;
  t.restart();
  const long before = RssKiB();
  std::vector<TBatchCase> built = BuildCases(*data.aqryAPSbatch, rows, kind);
  const double build = t.nsecsElapsed() / 1e9;
  t.restart();
  // As the window runs it: the cases handed to a run of their own threads,
  // which keeps each case's results, not its PRA.
  TBackgroundRun background(data, choices, manager.Service->VariableList, std::move(built), jobs);
  while (!background.Done())
    QThread::msleep(1);
  const std::shared_ptr<const TBatchRun> kept = background.TakeRun();
  const double run = t.nsecsElapsed() / 1e9;
  const size_t cases = static_cast<size_t>(kept->Count());
  const double keptPerCase = cases == 0 ? 0 : (RssKiB() - before) * 1024.0 / static_cast<double>(cases);
  t.restart();
  if (exporting) {
    const QStringList lines = RunDescription("main", "ai", source, QString(), QDateTime::currentDateTime());
    ExportPRAsToExcel(
        kept->Count(), [&kept](int i) { return std::shared_ptr<const TPRA>(kept->PRA(i)); }, &lines, out, nullptr,
        QStringLiteral("batch"));
  }
  const double exported = t.nsecsElapsed() / 1e9;
  std::printf("%-22s %8zu %8lld %14.3f %10.3f %10.3f %12.3f %14.3f %12.1f %14.0f\n", what, cases,
              (long long)v.Report.size(), open, build, run, exported, build + run + exported, PeakMiB(), keptPerCase);
  std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int jobs = argc > 2 ? std::atoi(argv[2]) : 1;
  const bool exporting = !(argc > 3 && qstrcmp(argv[3], "noexport") == 0);
  TBenchSession session;
  if (!session.Open()) return 1;
  QTemporaryDir& dir = session.Dir;
  Tdm& data = session.Data;
  TManager& manager = session.Manager;
  const TPRA& reference = *session.Reference;
  const TBatchChoices choices = ChoicesOf(reference);

  const QString tavex = dir.filePath("tavex.sqlite"), workbook = dir.filePath("template.xls");
  QElapsedTimer t;
  t.start();
  MakeTavex(tavex, count);
  MakeTemplate(workbook, 10000);
  std::fprintf(stderr, "sources generated in %.1f s\n", t.nsecsElapsed() / 1e9);
  std::printf("%d thread(s)\n", jobs);
  std::printf("%-22s %8s %8s %14s %10s %10s %12s %14s %12s %14s\n", "source", "cases", "report", "open+check (s)",
              "cases (s)", "run (s)", "export (s)", "all but open", "peak (MiB)", "kept/case (B)");
  Measure("Tavex database", data, manager, tavex, bkTavex, choices, dir.filePath("tavex.xls"), jobs, exporting);
  Measure("spreadsheet (10,000)", data, manager, workbook, bkSpreadsheet, choices, dir.filePath("template-out.xls"),
          jobs, exporting);
  return 0;
}
