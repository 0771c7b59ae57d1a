#pragma once

#include "core/data/TManager.h"
#include "core/data/TPRALoader.h"
#include "core/data/Tdm.h"
#include "core/model/TPRA.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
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

// A generated Tavex source for the batch benchmarks: cases of 1 to 4
// applications each on plots of 0.5 to 5 ha, pesticides of the reference
// database.
inline void MakeTavex(const QString& path, int cases) {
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
