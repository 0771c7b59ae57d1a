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
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <numeric>

namespace {

// Cases of 1 to 4 applications each on plots of 0.5 to 5 ha, pesticides of
// the reference database: bench_batch_run's source.
void MakeTavex(const QString& path, int cases) {
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
    db.setDatabaseName(path);
    db.open();
    QSqlQuery q(db);
    q.exec(QStringLiteral("CREATE TABLE FLOW_PESTICIDE_AI (LOC3NAME VARCHAR(50), AEID INTEGER, AECODE VARCHAR(15), "
                          "LA VARCHAR(10), CROP1 VARCHAR(30), AIID INTEGER, AINAME VARCHAR(50), AREAM2 REAL, "
                          "AIQUANT REAL, \"DATE\" TEXT)"));
    db.transaction();
    const bool made = q.exec(
        QStringLiteral(
            "WITH RECURSIVE c(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM c WHERE n + 1 < %1), "
            "a(k) AS (VALUES (0), (1), (2), (3)) "
            "INSERT INTO FLOW_PESTICIDE_AI SELECT 'Loc' || (n / 1000), n * 4 + k, 'F' || (n / 10), 'P' || (n % 10), "
            "CASE n % 3 WHEN 0 THEN 'Maize' WHEN 1 THEN 'Apple' ELSE 'Wheat' END, "
            "CASE n % 5 WHEN 0 THEN 1 WHEN 1 THEN 2 WHEN 2 THEN 8 WHEN 3 THEN 9 ELSE 22 END, "
            "CASE n % 5 WHEN 0 THEN 'Glyphosate' WHEN 1 THEN 'Atrazine' WHEN 2 THEN 'Chlorpyrifos' "
            "WHEN 3 THEN 'Imidacloprid' ELSE 'Azoxystrobin' END, "
            "5000 + (n % 10) * 5000, 50 + (n * 7 + k * 13) % 400, date('2024-04-01', '+' || (k * 10 + n % 5) || ' "
            "days') "
            "FROM c JOIN a ON k < 1 + (n % 4)")
            .arg(cases));
    db.commit();
    if (!made) std::fprintf(stderr, "cannot make the Tavex source: %s\n", qPrintable(q.lastError().text()));
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("make"));
}

} // namespace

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
