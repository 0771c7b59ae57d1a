#pragma once

#include "core/batch/uBatchRun.h"
#include "core/batch/uBatchSummary.h"
#include "core/report/TProgress.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

// A batch run that leaves the calling thread free: the constructor loads
// the items there (it owns the databases), the pesticides of the cases are
// loaded there too, and the cases are calculated on threads of the run's own. The calling thread
// looks at Position and Done when it likes (a window's timer), and takes
// the finished run and the messages once Done. Each case's results are kept,
// not its PRA; the run's thread tallies them as they come (TRunTally, with
// the summary under `summaryBy`). Destroying a run under way cancels
// it and waits for its threads.
class TBackgroundRun {
 public:
  TBackgroundRun(Tdm& data, const TBatchChoices& choices, const TVariableList& catalogue, std::vector<TBatchCase> cases,
                 int jobs, const std::vector<TSummaryKey>& summaryBy = {});
  // The same for `count` cases that `build` makes on the run's thread (it
  // reads a source nothing changes meanwhile). The pesticides they name are
  // loaded on the calling thread, which owns the databases: the run asks,
  // and the caller's next PrepareIfAsked loads them.
  TBackgroundRun(Tdm& data, const TBatchChoices& choices, const TVariableList& catalogue, int count,
                 std::function<std::vector<TBatchCase>()> build, int jobs,
                 const std::vector<TSummaryKey>& summaryBy = {});
  ~TBackgroundRun();
  TBackgroundRun(const TBackgroundRun&) = delete;
  TBackgroundRun& operator=(const TBackgroundRun&) = delete;

  int Count() const { return count_; }
  // Cases handed over so far (counted every 1,024).
  int Position() const { return progress_.Position.load(std::memory_order_relaxed); }
  // Asks the run to stop within the next 1,024 cases (or before it calculates).
  void Cancel();
  // On the calling thread: loads the pesticides the run asks for, if it
  // asks now (then true), and lets it go on.
  bool PrepareIfAsked();
  bool Done() const { return done_.load(std::memory_order_acquire); }
  // Once Done: whether every case was calculated (false: cancelled, and no run is given).
  bool Finished() const { return finished_; }
  // Once Done (a run that builds its cases has them only then).
  const std::vector<TBatchCase>& Cases() const { return *cases_; }
  // Once Done: the run (nullptr unless Finished), and the messages of the cases in case order.
  std::shared_ptr<const TBatchRun> TakeRun();
  std::vector<TCaseMessage> TakeMessages() { return std::move(messages_); }
  // Once Done and Finished: the tally of the cases' results.
  TRunTally TakeTally() { return std::move(tally_); }

 private:
  // What the run's thread does: builds the cases when asked to, has their
  // pesticides loaded, and runs them.
  void Work(std::function<std::vector<TBatchCase>()> build, int jobs);

  int count_;
  std::shared_ptr<const std::vector<TBatchCase>> cases_;
  std::shared_ptr<TBatchRunner> runner_;
  // Where the run stands with its pesticides: it asks for `asked_` (written
  // before it asks), the caller loads them, or the caller gives up (a cancel).
  enum TStage : int { sRunning, sAsking, sPrepared, sAbandoned };
  std::atomic<int> stage_{sRunning};
  std::vector<long long> asked_;
  TAtomicProgress progress_;
  // Written by the run's thread only, read by the caller after Done.
  std::vector<TCaseResult> results_;
  std::vector<TCaseMessage> messages_;
  TRunTally tally_;
  bool finished_ = false;
  std::atomic<bool> done_{false};
  std::jthread thread_;
};
