#include "core/batch/uBatchRun.h"

#include "core/base/TDialogs.h"
#include "core/batch/uBatchSummary.h"
#include "core/batch/uBatchValidation.h"
#include "core/calc/uCalc.h"
#include "core/data/TDataSet.h"
#include "core/data/TTopicLoader.h"
#include "core/model/TPRA.h"
#include "core/model/TVariableList.h"
#include "core/report/uExport.h"

#include <QLocale>
#include <QThread>
#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <thread>
#include <unordered_map>
#include <unordered_set>

TBatchChoices ChoicesOf(const TPRA& pra) {
  TBatchChoices choices;
  choices.ApId = pra.ApId;
  choices.AqId = pra.AqId;
  choices.TeId = pra.TeId;
  choices.BeId = pra.BeId;
  choices.NtId = pra.NtId;
  choices.GwId = pra.GwId;
  choices.DiId = pra.DiId;
  return choices;
}

std::vector<TTopicType> UnchosenAreas(const TBatchChoices& choices) {
  std::vector<TTopicType> areas;
  for (TTopicType area : HomeAreaOrder) {
    const int id = area == ttAquatic       ? choices.AqId
                   : area == ttTerrestrial ? choices.TeId
                   : area == ttBees        ? choices.BeId
                   : area == ttNTA         ? choices.NtId
                   : area == ttGroundwater ? choices.GwId
                                           : choices.DiId;
    if (id == 0) areas.push_back(area);
  }
  return areas;
}

int CaseAreaClass(double etr1, int class1, double etr2, int class2) {
  int worst = 0;
  if (etr1 != UNDEFINED_VALUE) worst = class1;
  if (etr2 != UNDEFINED_VALUE) worst = std::max(worst, class2);
  return std::clamp(worst, 0, 3);
}

TCaseColumns FindCaseColumns(const TDataSet& source, TBatchSourceKind kind) {
  const auto column = [&](const char* name, bool needed) {
    const int c = source.FieldIndex(QLatin1String(name));
    if (c < 0 && needed)
      throw EZelvanError(QStringLiteral("The batch source has no column \"%1\"; a run needs it.").arg(name));
    return c;
  };
  TCaseColumns c;
  c.Location = column("location", true);
  c.Farm = column("farm", true);
  c.Plot = column("plot", true);
  c.Crop = column("crop", true);
  c.Pesticide = column("pesticide", false);
  c.Id = column("pesticide_id", true);
  c.MStacked = column("MSTACKED", true);
  c.M = column("M", true);
  c.N = column("N", true);
  c.DT = column("DT", true);
  const bool spreadsheet = kind == bkSpreadsheet;
  c.Drift = spreadsheet ? column("DRIFT", false) : -1;
  c.DriftDitch = spreadsheet ? column("DRIFTDITCH", false) : -1;
  // A spreadsheet may carry a year or a date; a Tavex case has the year of
  // its first application.
  c.Year = column("year", false);
  c.Date = spreadsheet ? column("date", false) : -1;
  c.Area = column("area_ha", false);
  return c;
}

std::vector<TBatchCase> BuildCases(const TDataSet& source, const std::vector<int>& rows, TBatchSourceKind kind) {
  return BuildCases(source, FindCaseColumns(source, kind), rows);
}

namespace {

void BuildCaseRange(const TDataSet& source, const TCaseColumns& columns, const int* first, const int* last,
                    TBatchCase* out) {
  for (const int* r = first; r != last; ++r, ++out) {
    const int row = *r;
    TBatchCase& c = *out;
    c.Record = row + 1;
    const auto text = [&](int col) { return col >= 0 ? source.RowValue(row, col).toString() : QString(); };
    const auto number = [&](int col) { return col >= 0 ? CaseNumber(source.RowValue(row, col)) : std::nullopt; };
    c.Location = text(columns.Location);
    c.Farm = text(columns.Farm);
    c.Plot = text(columns.Plot);
    c.Crop = text(columns.Crop);
    c.Pesticide = text(columns.Pesticide);
    if (const std::optional<double> pe = number(columns.Id)) c.PeId = CaseWholeNumber(pe);
    c.MStacked = number(columns.MStacked);
    c.M = number(columns.M);
    c.N = number(columns.N);
    c.DT = number(columns.DT);
    // A negative drift means: not given.
    if (const std::optional<double> d = number(columns.Drift); d && *d >= 0) c.Drift = d;
    if (const std::optional<double> d = number(columns.DriftDitch); d && *d >= 0) c.DriftDitch = d;
    if (columns.Year >= 0) c.Year = YearOfCell(source.RowValue(row, columns.Year), false);
    if (!c.Year && columns.Date >= 0) c.Year = YearOfCell(source.RowValue(row, columns.Date), true);
    c.AreaHa = number(columns.Area);
  }
}

} // namespace

std::vector<TBatchCase> BuildCases(const TDataSet& source, const TCaseColumns& columns, const std::vector<int>& rows) {
  std::vector<TBatchCase> cases(rows.size());
  const int* first = rows.data();
  const int* last = first + rows.size();
  // A million cases are read on two cores: the source's cells are only
  // read, and each half of the cases is written by one thread.
  if (rows.size() < 20000) {
    BuildCaseRange(source, columns, first, last, cases.data());
    return cases;
  }
  const int* middle = first + rows.size() / 2;
  std::jthread other([&] { BuildCaseRange(source, columns, middle, last, cases.data() + (middle - first)); });
  BuildCaseRange(source, columns, first, middle, cases.data());
  other.join();
  return cases;
}

namespace {

// The items every case takes, in the order of the choices; the first is
// the application scheme, the others the six areas in Home order.
std::array<std::pair<TTopicType, int>, 7> ChosenItems(const TBatchChoices& choices) {
  return {{{ttApplication, choices.ApId},
           {ttAquatic, choices.AqId},
           {ttTerrestrial, choices.TeId},
           {ttBees, choices.BeId},
           {ttNTA, choices.NtId},
           {ttGroundwater, choices.GwId},
           {ttDietary, choices.DiId}}};
}

} // namespace

TBatchRunner::TBatchRunner(Tdm& data, const TBatchChoices& choices, const TVariableList& catalogue)
    : choices_(choices), catalogue_(catalogue.Share()), loader_(std::make_unique<TTopicLoader>(data)),
      chosen_(std::make_unique<TPRA>(catalogue)) {
  // Every case takes the same scheme and scenarios: each is loaded once
  // and copied into the cases.
  const auto items = ChosenItems(choices_);
  for (size_t t = 0; t < items.size(); ++t)
    found_[t] = loader_->LoadById(*chosen_->GetTopic(items[t].first), items[t].second);
}

TBatchRunner::~TBatchRunner() = default;

namespace {

// The pesticide id a case names as the key of the loaded pesticides, and as
// the id a PRA takes (an id beyond an int finds none, as the validation said;
// it never wraps to another pesticide's).
int PesticideIdOf(long long given) {
  return given >= INT_MIN && given <= INT_MAX ? static_cast<int>(given) : 0;
}

} // namespace

void TBatchRunner::Prepare(const TBatchCase& c) {
  PreparePesticide(c.PeId.value_or(0));
}

std::vector<long long> TBatchRunner::NewPesticides(const std::vector<TBatchCase>& cases) const {
  std::vector<long long> ids;
  std::unordered_set<long long> seen;
  for (const TBatchCase& c : cases) {
    const long long given = c.PeId.value_or(0);
    if (!pesticides_.count(given) && seen.insert(given).second) ids.push_back(given);
  }
  return ids;
}

void TBatchRunner::PreparePesticide(long long given) {
  // An id of 0 finds no item: the topic keeps what a new PRA holds. Few
  // pesticides recur: each is loaded the first time a case names it.
  if (pesticides_.count(given)) return;
  const int peId = PesticideIdOf(given);
  auto loaded = std::make_unique<TPRA>(*catalogue_);
  if (peId == 0 || !loader_->LoadById(loaded->PesticideTopic, peId)) loaded.reset();
  pesticides_.emplace(given, std::move(loaded));
}

void TBatchRunner::Prepare(const std::vector<TBatchCase>& cases) {
  for (const TBatchCase& c : cases)
    Prepare(c);
}

bool TBatchRunner::IsPrepared(const TBatchCase& c) const {
  return pesticides_.count(c.PeId.value_or(0)) != 0;
}

std::unique_ptr<TPRA> TBatchRunner::NewPRA() const {
  return std::make_unique<TPRA>(*catalogue_);
}

std::unique_ptr<TPRA> TBatchRunner::Calculate(const TBatchCase& c) const {
  std::unique_ptr<TPRA> pra = NewPRA();
  Calculate(c, *pra);
  return pra;
}

void TBatchRunner::Calculate(const TBatchCase& c, TPRA& pra) const {
  Q_ASSERT(&pra.Catalogue() == catalogue_.get());
  const auto items = ChosenItems(choices_);
  const long long given = c.PeId.value_or(0);
  const int peId = PesticideIdOf(given);
  const TPRA* pesticide = pesticides_.at(given).get();
  // Every topic takes its item or goes back to what a new PRA holds, so
  // nothing of a case calculated before in the same PRA stays.
  if (pesticide)
    pra.PesticideTopic.CopyLoaded(pesticide->PesticideTopic);
  else
    pra.PesticideTopic.Reset();
  pra.SetTopicId(ttPesticide, pesticide ? peId : 0);
  for (size_t t = 0; t < items.size(); ++t) {
    TTopic& topic = *pra.GetTopic(items[t].first);
    if (found_[t])
      topic.CopyLoaded(*chosen_->GetTopic(items[t].first));
    else
      topic.Reset();
    pra.SetTopicId(items[t].first, found_[t] ? items[t].second : 0);
  }
  for (TAssessment* a : pra.Assessments())
    a->Result = TCalcResultRec();
  TTopic& ap = pra.ApplicationTopic;
  const std::pair<const char*, const std::optional<double>*> values[] = {
      {"MSTACKED", &c.MStacked},    {"M", &c.M}, {"N", &c.N}, {"DT", &c.DT}, {"DRIFT", &c.Drift},
      {"DRIFTDITCH", &c.DriftDitch}};
  for (const auto& [name, value] : values)
    if (*value) ap.SetValue(name, **value);
  pra.PRAName = QStringLiteral("Application Scenario - batch");
  pra.ApplicationName = QStringLiteral("Application Scenarion - batch");
  pra.AiId = peId;
  AssignText(pra.PesticideName, pesticide ? pra.PesticideTopic.Name : QString());
  // In the order of the items; an area without its scenario says so.
  const std::pair<QString*, const QString*> names[] = {{&pra.AquaticName, &choices_.AquaticName},
                                                       {&pra.TerrestrialName, &choices_.TerrestrialName},
                                                       {&pra.BeesName, &choices_.BeesName},
                                                       {&pra.NTAName, &choices_.NTAName},
                                                       {&pra.GroundwaterName, &choices_.GroundwaterName},
                                                       {&pra.DietaryName, &choices_.DietaryName}};
  for (size_t t = 1; t < items.size(); ++t)
    AssignText(*names[t - 1].first, found_[t] ? *names[t - 1].second : QString(QLatin1String(NotChosenText)));
  AssignText(pra.Location, c.Location);
  AssignText(pra.Farm, c.Farm);
  AssignText(pra.Plot, c.Plot);
  AssignText(pra.Crop, c.Crop);
  pra.CalculateAll(false);
  // Defaults alone can complete an area: without its scenario it still
  // has nothing to tell, as on the Home page. Its outputs are dropped
  // after the run so the other areas' values stay as they are.
  for (size_t t = 1; t < items.size(); ++t)
    if (!found_[t]) {
      TAssessment& a = *pra.GetAssessment(items[t].first);
      a.Scenario.ClearOutputs();
      a.Result = TCalcResultRec();
    }
}

int TBatchRunner::PesticideId(const TBatchCase& c) const {
  return PesticideIdOf(c.PeId.value_or(0));
}

QString TBatchRunner::PesticideName(const TBatchCase& c) const {
  const TPRA* pesticide = pesticides_.at(c.PeId.value_or(0)).get();
  return pesticide ? pesticide->PesticideTopic.Name : QString();
}

TCaseResult ResultOf(const TPRA& pra) {
  TCaseResult result;
  for (int a = 0; a < AREA_COUNT; ++a) {
    const TAssessment& assessment = *pra.GetAssessment(HomeAreaOrder[a]);
    const TResultNames names = ResultNames(HomeAreaOrder[a]);
    const char* ratio[] = {names.Etr1, names.Etr2};
    for (int r = 0; r < 2; ++r) {
      const TVariableValue* v = ratio[r] ? assessment.Scenario.FindValue(ratio[r]) : nullptr;
      result.Etr[a][r] = v ? v->Value : UNDEFINED_VALUE;
    }
    result.Class[a][0] = static_cast<std::uint8_t>(assessment.Result.RiskClass1);
    result.Class[a][1] = static_cast<std::uint8_t>(assessment.Result.RiskClass2);
  }
  return result;
}

TBatchRun::TBatchRun(std::shared_ptr<const TBatchRunner> runner, std::shared_ptr<const std::vector<TBatchCase>> cases,
                     std::vector<TCaseResult> results)
    : runner_(std::move(runner)), cases_(std::move(cases)), results_(std::move(results)) {
  Q_ASSERT(cases_->size() == results_.size());
}

int TBatchRun::PesticideId(int index) const {
  return runner_->PesticideId(cases_->at(static_cast<size_t>(index)));
}

QString TBatchRun::PesticideName(int index) const {
  return runner_->PesticideName(cases_->at(static_cast<size_t>(index)));
}

std::unique_ptr<TPRA> TBatchRun::PRA(int index) const {
  TKeepingDialogs dropped;
  const TThreadDialogs scope(dropped);
  return runner_->Calculate(cases_->at(static_cast<size_t>(index)));
}

namespace {

// How many cases are handed over between two looks at the progress: a
// cancel or a repaint waits a few milliseconds.
constexpr int BlockSize = 1024;
// How far the threads may calculate ahead of the cases handed over.
constexpr int Window = 4 * BlockSize;

} // namespace

int DefaultJobs() {
  return std::max(1, QThread::idealThreadCount());
}

bool RunCases(TBatchRunner& runner, const std::vector<TBatchCase>& cases, int jobs, TProgress* progress,
              const TCaseSink& sink, bool withPRAs) {
  // A case not prepared would be looked up on a worker thread: refuse here.
  for (const TBatchCase& c : cases)
    if (!runner.IsPrepared(c))
      throw EZelvanError(QStringLiteral("Record %1 was not prepared for the run").arg(c.Record));
  const int count = static_cast<int>(cases.size());
  jobs = std::max(1, jobs);
  if (progress) {
    if (progress->Cancelled()) return false;
    progress->SetPosition(0);
  }
  // Every thread takes the next case not yet taken, and the calling thread
  // hands the cases to the sink in order as they are done, calculating
  // itself while the next in order is not. What a case gives depends on the
  // case alone, never on the thread or the order. The threads run at most
  // Window cases ahead of the sink, so what waits stays small.
  struct TSlot {
    TCaseResult Result;
    std::unique_ptr<TPRA> PRA;
    std::vector<TCaseMessage> Messages;
    std::atomic<bool> Ready{false};
  };
  std::vector<TSlot> ring(static_cast<size_t>(Window));
  std::atomic<int> next{0};  // the next case to take
  std::atomic<int> given{0}; // the cases handed over (past all cases: stop)
  const auto slot = [&ring](int i) -> TSlot& { return ring[static_cast<size_t>(i % Window)]; };
  // What a thread keeps from case to case: the messages of its case and,
  // when the PRAs are not kept, the one PRA it calculates every case in.
  struct TWorker {
    TKeepingDialogs Dialogs;
    std::unique_ptr<TPRA> PRA;
  };
  // Takes and calculates one case; false when none may be taken now.
  const auto takeOne = [&](TWorker& worker) {
    int i = next.load(std::memory_order_relaxed);
    do
      if (i >= count || i >= given.load(std::memory_order_acquire) + Window) return false;
    while (!next.compare_exchange_weak(i, i + 1, std::memory_order_relaxed));
    TSlot& s = slot(i);
    {
      const TThreadDialogs scope(worker.Dialogs); // the case's messages, not the thread's
      const TBatchCase& c = cases[static_cast<size_t>(i)];
      if (withPRAs) {
        s.PRA = runner.Calculate(c);
      } else {
        if (!worker.PRA) worker.PRA = runner.NewPRA();
        runner.Calculate(c, *worker.PRA);
      }
    }
    s.Result = ResultOf(withPRAs ? *s.PRA : *worker.PRA);
    s.Messages.swap(worker.Dialogs.Messages);
    worker.Dialogs.Messages.clear();
    s.Ready.store(true, std::memory_order_release);
    s.Ready.notify_one();
    return true;
  };
  const auto work = [&] {
    TWorker worker;
    for (;;) {
      const int seen = given.load(std::memory_order_acquire);
      if (seen >= count || next.load(std::memory_order_relaxed) >= count) return;
      if (!takeOne(worker)) given.wait(seen, std::memory_order_acquire); // the window is full
    }
  };
  std::vector<std::jthread> helpers;
  for (int t = 1; t < jobs && t < count; ++t)
    helpers.emplace_back(work);
  // However this thread leaves (a cancel, a sink that throws), the helpers
  // take no more cases and stop waiting, before they are joined.
  struct TRelease {
    std::atomic<int>& Given;
    int Count;
    ~TRelease() {
      Given.store(Count, std::memory_order_release);
      Given.notify_all();
    }
  } release{given, count};

  TWorker worker;
  bool cancelled = false;
  for (int done = 0; done < count;) {
    TSlot& s = slot(done);
    if (!s.Ready.load(std::memory_order_acquire)) {
      if (!takeOne(worker)) s.Ready.wait(false, std::memory_order_acquire);
      continue;
    }
    sink(done, s.Result, std::move(s.PRA), s.Messages);
    s.PRA.reset();
    s.Messages.clear();
    s.Ready.store(false, std::memory_order_relaxed);
    ++done;
    // A cancel is looked at as often as a block of cases is handed over.
    if (progress && done % BlockSize == 0 && done < count) {
      if (progress->Cancelled()) {
        cancelled = true;
        break;
      }
      progress->SetPosition(done);
    }
    given.store(done, std::memory_order_release);
    given.notify_all();
  }
  if (cancelled) return false;
  if (progress) progress->SetPosition(count);
  return true;
}

bool RunBatch(Tdm& data, const std::vector<TBatchCase>& cases, const TBatchChoices& choices,
              const TVariableList& catalogue, TProgress* progress, std::vector<std::unique_ptr<TPRA>>& pras, int jobs) {
  if (progress) {
    progress->SetPosition(0);
    progress->SetMaximum(static_cast<int>(cases.size()));
  }
  std::vector<std::unique_ptr<TPRA>> run;
  run.reserve(cases.size());
  TBatchRunner runner(data, choices, catalogue);
  runner.Prepare(cases);
  const bool finished =
      RunCases(runner, cases, jobs, progress,
               [&](int, const TCaseResult&, std::unique_ptr<TPRA> pra, std::vector<TCaseMessage>& messages) {
                 for (const TCaseMessage& m : messages)
                   Dialogs().Show(m.Kind, m.Text, mbOK, mbOK);
                 run.push_back(std::move(pra));
               });
  if (!finished) return false;
  pras.swap(run);
  return true;
}

QStringList RunDescription(const QString& mainDatabase, const QString& aiDatabase, const QString& source,
                           const QString& filter, const QDateTime& when) {
  const QLocale locale;
  return {QStringLiteral("Settings"),
          QStringLiteral("ZELVAN Db : ") + mainDatabase,
          QStringLiteral("AI db : ") + aiDatabase,
          QStringLiteral("Application Scenario Batch file : ") + source,
          QStringLiteral("filter : ") + filter,
          QStringLiteral("Date : ") + locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
              locale.toString(when.time(), QLocale::LongFormat)};
}
