#pragma once

#include "core/data/TManager.h"
#include "core/data/TPRALoader.h"
#include "core/data/Tdm.h"
#include "core/model/TPRA.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <sys/resource.h>
#include <vector>

// Resident memory now, in KiB.
inline long RssKiB() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toLong() * 4 : 0;
}

// The peak of the resident memory so far, in KiB.
inline long PeakRssKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The counts given on the command line, else the defaults.
inline std::vector<int> CountsFromArguments(int argc, char** argv, std::vector<int> defaults) {
  std::vector<int> counts;
  for (int i = 1; i < argc; ++i)
    counts.push_back(std::atoi(argv[i]));
  return counts.empty() ? defaults : counts;
}

// Case i of the batch loop: a PRA on the catalogue with the reference PRA's
// items loaded by id, its own dose, stacked dose, number and interval of
// applications, calculated.
inline std::unique_ptr<TPRA> MakeCase(const TVariableList& catalogue, const TPRALoader& loader, const TPRA& reference,
                                      int i) {
  auto pra = std::make_unique<TPRA>(catalogue);
  for (int t = 0; t < TOPIC_TYPE_COUNT; ++t)
    pra->SetTopicId(t, reference.GetTopicId(t));
  loader.LoadItems(*pra);
  TTopic& ap = pra->ApplicationTopic;
  const double m = 100 + i % 900;
  ap.SetValue(QStringLiteral("M"), m);
  ap.SetValue(QStringLiteral("MSTACKED"), 2 * m);
  ap.SetValue(QStringLiteral("N"), 2);
  ap.SetValue(QStringLiteral("DT"), 7 + i % 14);
  pra->CalculateAll(false);
  return pra;
}

// Copies of the reference databases, connected as the program connects
// them, and the reference PRA (saved PRA 1) with its items loaded.
struct TBenchSession {
  QTemporaryDir Dir;
  Tdm Data;
  TManager Manager{Data};
  std::unique_ptr<TPRA> Reference;

  // False (with a message on stderr) when the databases cannot be opened.
  bool Open() {
    const QString main = Dir.filePath("main.sqlite"), ai = Dir.filePath("ai.sqlite");
    QFile::copy(ZELVAN_REFERENCE_DATABASES "/zelvan-main.sqlite", main);
    QFile::copy(ZELVAN_REFERENCE_DATABASES "/zelvan-ai.sqlite", ai);
    for (const QString& f : {main, ai})
      QFile::setPermissions(f, QFile::ReadOwner | QFile::WriteOwner);
    if (!Manager.ConnectMainDatabase(main) || !Manager.ConnectAIDatabase(ai)) {
      std::fprintf(stderr, "cannot open the reference databases\n");
      return false;
    }
    Reference = std::make_unique<TPRA>(Manager.Service->VariableList);
    TPRALoader loader(Data);
    loader.SelectPRA(*Reference, 1);
    loader.LoadItems(*Reference);
    return true;
  }
};
