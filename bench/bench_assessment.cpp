// Speed of the two things every assessment does: loading a PRA's items by id
// and calculating all six areas. Figures go into issue notes, not tests.
#include "core/calc/uSafeDose.h"
#include "core/data/TManager.h"
#include "core/data/TPRALoader.h"
#include "core/data/Tdm.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "core/model/TPRA.h"

namespace {

// Copies the reference databases into a temporary directory, connects them and loads saved PRA 1
// with its items into CurrentPRA; throws runtime_error when either database fails to connect.
struct TReference {
  QTemporaryDir dir;
  Tdm data;
  TManager manager{data};
  TReference() {
    const QString main = dir.filePath("main.sqlite"), ai = dir.filePath("ai.sqlite");
    QFile::copy(ZELVAN_REFERENCE_DATABASES "/zelvan-main.sqlite", main);
    QFile::copy(ZELVAN_REFERENCE_DATABASES "/zelvan-ai.sqlite", ai);
    if (!manager.ConnectMainDatabase(main) || !manager.ConnectAIDatabase(ai)) throw std::runtime_error("no databases");
    TPRALoader loader(data);
    loader.SelectPRA(*manager.CurrentPRA, 1);
    loader.LoadItems(*manager.CurrentPRA);
  }
};

// A function-local static, so the copying and connecting happen once, on the first call, and are
// kept out of later timed loops.
TReference& Reference() {
  static TReference reference;
  return reference;
}

// The same loaded PRA is recalculated on every iteration; DoNotOptimize on a risk class keeps the
// calculation from being dropped.
void CalculateAllReferencePRA(benchmark::State& state) {
  TPRA& pra = *Reference().manager.CurrentPRA;
  for (auto _ : state) {
    pra.CalculateAll(false);
    benchmark::DoNotOptimize(pra.Aquatic.Result.RiskClass1);
  }
}
BENCHMARK(CalculateAllReferencePRA);

// Each iteration selects PRA 1 into EditPRA and loads its items by id, which times the database
// reads of a full load.
void LoadPRAByIds(benchmark::State& state) {
  TReference& r = Reference();
  TPRALoader loader(r.data);
  TPRA& pra = *r.manager.EditPRA;
  for (auto _ : state) {
    loader.SelectPRA(pra, 1);
    loader.LoadItems(pra);
    benchmark::DoNotOptimize(pra.AiId);
  }
}
BENCHMARK(LoadPRAByIds);

// Times only the building and destroying of a PRA on the catalogue, with no items loaded.
void CreateAndDestroyPRA(benchmark::State& state) {
  const TVariableList& catalogue = Reference().manager.Service->VariableList;
  for (auto _ : state) {
    TPRA pra(catalogue);
    benchmark::DoNotOptimize(&pra.Aquatic);
  }
}
BENCHMARK(CreateAndDestroyPRA);

} // namespace

// The QCoreApplication exists before any benchmark runs; the BENCHMARK registrations happen at
// static initialisation, so the one defined below main is run as well.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// The PRA is calculated once before the timed loop, so ComputeSafeDose starts from a calculated
// PRA; the counter reports the evaluations of the last iteration.
void SafeDoseReferencePRA(benchmark::State& state) {
  TReference& r = Reference();
  TPRA& pra = *r.manager.CurrentPRA;
  pra.CalculateAll(false);
  int evaluations = 0;
  for (auto _ : state) {
    const TSafeDose dose = ComputeSafeDose(pra, r.manager.Service->VariableList);
    evaluations = dose.Evaluations;
    benchmark::DoNotOptimize(dose.NoRisk.Dose);
  }
  state.counters["evaluations"] = evaluations;
}
// Reported in milliseconds.
BENCHMARK(SafeDoseReferencePRA)->Unit(benchmark::kMillisecond);
