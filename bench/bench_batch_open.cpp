// Opening and checking a Tavex batch source, as the batch page and the
// command line do it before a run: the aggregation into cases, the data set
// of the cases, the validation. Prints the seconds of each and the peak
// resident memory of the process (which does nothing else), so run it once
// per figure.
// Usage: bench_batch_open [CASES | FILE]   (default 100000 generated cases;
// the source is generated as bench_batch_run generates it)
#include "BenchSupport.h"
#include "core/batch/TBatchSource.h"
#include "core/batch/uBatchValidation.h"
#include "core/data/TDataSet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>
#include <numeric>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QString given = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("100000");
  TBenchSession session;
  if (!session.Open()) return 1;
  QString source = given;
  if (!QFileInfo::exists(given)) {
    source = session.Dir.filePath("tavex.sqlite");
    MakeTavex(source, given.toInt());
  }
  const long before = PeakRssKiB();
  QElapsedTimer t;
  t.start();
  const QString error = OpenBatchSource(session.Data, session.Manager, source, bkTavex);
  if (!error.isEmpty()) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }
  const double open = t.nsecsElapsed() / 1e9;
  t.restart();
  const TDataSet& cases = *session.Data.aqryAPSbatch;
  std::vector<int> rows(cases.RecordCount());
  std::iota(rows.begin(), rows.end(), 0);
  const TBatchValidation v =
      ValidateBatchSource(session.Data, cases, rows, bkTavex, session.Manager.Service->VariableList);
  const double check = t.nsecsElapsed() / 1e9;
  std::printf("%-10s %8s %10s %10s %14s %17s %11s\n", "cases", "report", "open (s)", "check (s)", "open+check (s)",
              "peak before (MiB)", "peak (MiB)");
  std::printf("%-10d %8lld %10.3f %10.3f %14.3f %17.1f %11.1f\n", cases.RecordCount(), (long long)v.Report.size(), open,
              check, open + check, before / 1024.0, PeakRssKiB() / 1024.0);
  return 0;
}
