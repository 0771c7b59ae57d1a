#pragma once

#include "core/base/TDialogs.h"
#include "core/batch/TBatchSource.h"
#include "core/model/TTopicType.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class TDataSet;
class Tdm;
class TPRA;
class TProgress;
class TTopicLoader;
class TVariableList;

// The application scheme and six scenarios chosen for a whole batch, by id
// (0: none chosen), with the names their choices show.
struct TBatchChoices {
  int ApId = 0, AqId = 0, TeId = 0, BeId = 0, NtId = 0, GwId = 0, DiId = 0;
  QString AquaticName, TerrestrialName, BeesName, NTAName, GroundwaterName, DietaryName;
  QString ApplicationName; // for titles only
};

// The areas whose scenario is not chosen: a run leaves them not calculated.
std::vector<TTopicType> UnchosenAreas(const TBatchChoices& choices);

// What the workbook's scenario row shows for an area whose scenario is not chosen.
inline constexpr const char* NotChosenText = "not chosen";

// The risk class of one case in one area (0 not calculated, 1 no risk ..
// 3 risk): the worse of the area's calculated ratios, 0 when neither is. A
// ratio is calculated when it is not UNDEFINED_VALUE; an area with one ratio
// passes UNDEFINED_VALUE as the second.
int CaseAreaClass(double etr1, int class1, double etr2, int class2);

// The ids of a PRA's application scheme and scenarios as batch choices (the
// names the choices show are left to the caller).
TBatchChoices ChoicesOf(const TPRA& pra);

// One case of a batch run: where, which pesticide, and how it was applied.
// A missing value is nothing (the application scheme's value then stays).
struct TBatchCase {
  int Record = 0; // 1-based number of the source row
  QString Location, Farm, Plot, Crop, Pesticide;
  std::optional<long long> PeId; // as the source gives it: an id beyond an int finds no pesticide
  std::optional<double> MStacked, M, N, DT, Drift, DriftDitch;
  // For the summary only: the year of the first application, and the
  // treated area in hectares, where the source has them.
  std::optional<int> Year;
  std::optional<double> AreaHa;
};

// The cases of the given source rows, in order. Throws EZelvanError naming
// a column a run reads that the source lacks.
std::vector<TBatchCase> BuildCases(const TDataSet& source, const std::vector<int>& rows, TBatchSourceKind kind);

// The columns of a source a run reads, found by name (-1: the source has
// none). Throws EZelvanError naming a column a run needs that the source lacks.
struct TCaseColumns {
  int Location, Farm, Plot, Crop, Pesticide, Id, MStacked, M, N, DT, Drift, DriftDitch, Year, Date, Area;
};
TCaseColumns FindCaseColumns(const TDataSet& source, TBatchSourceKind kind);
// The same cases through columns found before: it only reads the source's
// cells, so it may run on another thread while nothing changes the source.
std::vector<TBatchCase> BuildCases(const TDataSet& source, const TCaseColumns& columns, const std::vector<int>& rows);

// Runs cases over items loaded once: the chosen scheme and scenarios when
// made, each pesticide the first time a case names it. A case's PRA holds
// its pesticide, the chosen scheme and scenarios and the case's own
// application values over the scheme's. An area whose scenario is not
// chosen (or not found) is not calculated, whatever defaults could
// complete it.
//
// Loading (the constructor, Prepare) reads the databases, so it runs on the
// thread that owns them. Calculate only reads what was loaded: once every
// case was prepared, it may run on several threads at once.
class TBatchRunner {
 public:
  TBatchRunner(Tdm& data, const TBatchChoices& choices, const TVariableList& catalogue);
  ~TBatchRunner();
  TBatchRunner(const TBatchRunner&) = delete;
  TBatchRunner& operator=(const TBatchRunner&) = delete;
  // Loads the case's pesticide if no case named it before.
  void Prepare(const TBatchCase& c);
  void Prepare(const std::vector<TBatchCase>& cases);
  bool IsPrepared(const TBatchCase& c) const;
  // The pesticide ids the cases name that no case named before, each once:
  // what Prepare would load. Reads only.
  std::vector<long long> NewPesticides(const std::vector<TBatchCase>& cases) const;
  // Loads the pesticide of that id (as a case's PeId gives it) if not loaded.
  void PreparePesticide(long long given);
  // The case's calculated PRA; its pesticide must have been prepared.
  std::unique_ptr<TPRA> Calculate(const TBatchCase& c) const;
  // The same into a PRA made over the runner's catalogue (NewPRA), new or
  // filled by cases before: afterwards it holds exactly what a new PRA
  // would. A run that keeps only results reuses one PRA per thread.
  void Calculate(const TBatchCase& c, TPRA& pra) const;
  std::unique_ptr<TPRA> NewPRA() const;
  // The pesticide id a prepared case's PRA holds, and the name of its
  // pesticide (empty when no pesticide has that id).
  int PesticideId(const TBatchCase& c) const;
  QString PesticideName(const TBatchCase& c) const;

 private:
  TBatchChoices choices_;
  std::shared_ptr<const TVariableList> catalogue_; // a share: the databases may change during a run
  std::unique_ptr<TTopicLoader> loader_;
  std::unique_ptr<TPRA> chosen_;
  bool found_[7] = {};                                              // the scheme, then the six areas
  std::unordered_map<long long, std::unique_ptr<TPRA>> pesticides_; // by id; nullptr: no such pesticide
};

// What a batch keeps of a calculated case: each area's ratios and risk
// classes, areas in HomeAreaOrder (UNDEFINED_VALUE and 0 where an area or
// its second ratio was not calculated). The PRA itself is calculated again
// when it is needed: a million kept PRAs would take gigabytes.
struct TCaseResult {
  double Etr[AREA_COUNT][2];
  std::uint8_t Class[AREA_COUNT][2];
};
TCaseResult ResultOf(const TPRA& pra);

// A finished run: its cases, what each gave and the items to calculate any
// case again, as it was in the run. The databases may change afterwards
// without changing it; the views and the export of the run share it.
class TBatchRun {
 public:
  TBatchRun(std::shared_ptr<const TBatchRunner> runner, std::shared_ptr<const std::vector<TBatchCase>> cases,
            std::vector<TCaseResult> results);
  int Count() const { return static_cast<int>(results_.size()); }
  const std::vector<TBatchCase>& Cases() const { return *cases_; }
  const std::shared_ptr<const std::vector<TBatchCase>>& SharedCases() const { return cases_; }
  const TCaseResult& Result(int index) const { return results_.at(static_cast<size_t>(index)); }
  int PesticideId(int index) const;
  QString PesticideName(int index) const;
  // The case's PRA, calculated again. The messages of its calculation were
  // shown when the run ended, so they are not shown again. Safe on any thread.
  std::unique_ptr<TPRA> PRA(int index) const;

 private:
  std::shared_ptr<const TBatchRunner> runner_;
  std::shared_ptr<const std::vector<TBatchCase>> cases_;
  std::vector<TCaseResult> results_;
};

// A message a case's calculation raised, kept to be shown on the thread that
// shows messages (a worker thread never reaches the window's dialogs).
using TCaseMessage = TKeptMessage;

// What RunCases hands over for each case, on its calling thread and in case
// order: the case's index, its results, its PRA (nullptr unless the run
// keeps PRAs) and the messages its calculation raised.
using TCaseSink = std::function<void(int index, const TCaseResult& result, std::unique_ptr<TPRA> pra,
                                     std::vector<TCaseMessage>& messages)>;

// The number of threads a run uses when none is asked for: the machine's cores.
int DefaultJobs();

// Calculates the cases, which the runner must have prepared, on `jobs`
// threads (the calling thread among them), and gives each case to `sink` on
// the calling thread in case order as soon as it and the cases before it
// are done. The results are taken on the thread that calculated the case;
// unless `withPRAs` asks for the PRAs, each thread calculates all its cases
// in one PRA of its own (nullptr goes to the sink). Throws
// EZelvanError when a case was not prepared. The PRAs are those of a
// one-thread run, bit for bit, whatever `jobs`. A confirmation a case asks
// gets its default answer. False when the progress reports a cancel (looked
// at every 1,024 cases given; the cases given before stay given).
bool RunCases(TBatchRunner& runner, const std::vector<TBatchCase>& cases, int jobs, TProgress* progress,
              const TCaseSink& sink, bool withPRAs = true);

// One calculated PRA per case, in case order, on `jobs` threads (prepared
// and loaded on the calling thread); a case's
// messages are shown as they come, in case order. False when the progress
// reports a cancel (`pras` then untouched).
bool RunBatch(Tdm& data, const std::vector<TBatchCase>& cases, const TBatchChoices& choices,
              const TVariableList& catalogue, TProgress* progress, std::vector<std::unique_ptr<TPRA>>& pras,
              int jobs = 1);

// The six lines of the workbook's "meta data" sheet.
QStringList RunDescription(const QString& mainDatabase, const QString& aiDatabase, const QString& source,
                           const QString& filter, const QDateTime& when);
