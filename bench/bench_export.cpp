// ExportPRAsToExcel of N calculated PRAs of the reference catalogue (their
// doses and intervals varied case by case), as .xls and as .xlsx. Prints the
// time, the file size and the peak resident memory the export adds to that
// of the PRAs.
// Usage: bench_export [N ...]   (default 10000 100000); the workbook of the
// last N is kept when ZELVAN_BENCH_KEEP names a path (its extension says
// which format).
#include "BenchSupport.h"
#include "core/report/TXlsxWriter.h"
#include "core/report/uExport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

long StatusKiB(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(field)) return line.mid(int(strlen(field))).trimmed().split(' ').first().toLong();
  return 0;
}

// Starts a new peak of the resident memory from the present size.
void ResetPeak() {
  QFile f(QStringLiteral("/proc/self/clear_refs"));
  if (f.open(QIODevice::WriteOnly)) f.write("5");
}

} // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const std::vector<int> counts = CountsFromArguments(argc, argv, {10000, 100000});

  TBenchSession session;
  if (!session.Open()) return 1;
  QTemporaryDir& dir = session.Dir;
  const TVariableList& catalogue = session.Manager.Service->VariableList;
  TPRALoader loader(session.Data);
  const TPRA& reference = *session.Reference;

  std::printf("%10s %7s %10s %12s %14s %16s\n", "N", "format", "sheets", "export (s)", "file (MB)", "peak added (MiB)");
  for (int n : counts) {
    std::vector<std::unique_ptr<TPRA>> kept;
    std::vector<const TPRA*> list;
    for (int i = 0; i < n; ++i) {
      auto pra = MakeCase(catalogue, loader, reference, i);
      pra->PRAName = QStringLiteral("case %1").arg(i + 1);
      pra->PesticideName = reference.PesticideName;
      pra->AiId = reference.AiId;
      list.push_back(pra.get());
      kept.push_back(std::move(pra));
    }
    for (const char* format : {"xls", "xlsx"}) {
      const QString keep = qEnvironmentVariable("ZELVAN_BENCH_KEEP");
      const QString path = !keep.isEmpty() && QFileInfo(keep).suffix() == QLatin1String(format)
                               ? keep
                               : dir.filePath(QStringLiteral("bench.") + QLatin1String(format));
      const int perSheet =
          QLatin1String(format) == QLatin1String("xls") ? CasesPerSheet : TXlsxWriter::CasesPerXlsxSheet;
      const long before = StatusKiB("VmRSS:");
      ResetPeak();
      QElapsedTimer timer;
      timer.start();
      ExportPRAsToExcel(list, nullptr, path, nullptr, QStringLiteral("batch"));
      const double seconds = timer.nsecsElapsed() / 1e9;
      const long peak = StatusKiB("VmHWM:");
      std::printf("%10d %7s %10d %12.3f %14.1f %16.1f\n", n, format, (n + perSheet - 1) / perSheet, seconds,
                  QFileInfo(path).size() / 1e6, (peak - before) / 1024.0);
      std::fflush(stdout);
    }
  }
  return 0;
}
