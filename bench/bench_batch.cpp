// The batch loop on the reference databases: N PRAs created on the catalogue,
// their eight items loaded by id, the application values of the case set,
// all six areas calculated, every PRA kept until the end. Prints the time per
// PRA, the total, the time to free them and the peak resident memory.
// Usage: bench_batch [N ...]   (default 1000 10000 100000)
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <vector>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const std::vector<int> counts = CountsFromArguments(argc, argv, {1000, 10000, 100000});

  TBenchSession session;
  if (!session.Open()) return 1;
  const TVariableList& catalogue = session.Manager.Service->VariableList;
  TPRALoader loader(session.Data);
  const TPRA& reference = *session.Reference;

  std::printf("%10s %14s %12s %12s %16s %14s\n", "N", "per PRA (us)", "total (s)", "free (s)", "kept (KiB/PRA)",
              "peak RSS (MiB)");
  for (int n : counts) {
    std::vector<std::unique_ptr<TPRA>> kept;
    kept.reserve(n);
    const long before = RssKiB();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < n; ++i)
      kept.push_back(MakeCase(catalogue, loader, reference, i));
    const double total = timer.nsecsElapsed() / 1e9;
    const double perPRA = double(RssKiB() - before) / n;
    timer.restart();
    kept.clear();
    kept.shrink_to_fit();
    const double freeing = timer.nsecsElapsed() / 1e9;
    std::printf("%10d %14.2f %12.3f %12.3f %16.2f %14.1f\n", n, total / n * 1e6, total, freeing, perPRA,
                PeakRssKiB() / 1024.0);
    std::fflush(stdout);
  }
  return 0;
}
