#pragma once

#include "core/batch/uBatchRun.h"
#include "core/report/TProgress.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

// A batch run that leaves the calling thread free: the constructor loads
// the items and prepares the cases there (it owns the databases), then the
// cases are calculated on threads of the run's own. The calling thread
// looks at Position and Done when it likes (a window's timer), and takes
// the finished run and the messages once Done. Each case's results are kept,
// not its PRA. Destroying a run under way cancels
// it and waits for its threads.
class TBackgroundRun {
 public:
  TBackgroundRun(Tdm& data, const TBatchChoices& choices, const TVariableList& catalogue, std::vector<TBatchCase> cases,
                 int jobs);
  ~TBackgroundRun();
  TBackgroundRun(const TBackgroundRun&) = delete;
  TBackgroundRun& operator=(const TBackgroundRun&) = delete;

  int Count() const { return static_cast<int>(cases_->size()); }
  // Cases calculated so far (in blocks).
  int Position() const { return progress_.Position.load(std::memory_order_relaxed); }
  // Asks the run to stop after the block in hand.
  void Cancel() { progress_.Stop.store(true, std::memory_order_relaxed); }
  bool Done() const { return done_.load(std::memory_order_acquire); }
  // Once Done: whether every case was calculated (false: cancelled, and no run is given).
  bool Finished() const { return finished_; }
  const std::vector<TBatchCase>& Cases() const { return *cases_; }
  // Once Done: the run (nullptr unless Finished), and the messages of the cases in case order.
  std::shared_ptr<const TBatchRun> TakeRun();
  std::vector<TCaseMessage> TakeMessages() { return std::move(messages_); }

 private:
  std::shared_ptr<const std::vector<TBatchCase>> cases_;
  std::shared_ptr<TBatchRunner> runner_;
  TAtomicProgress progress_;
  // Written by the run's thread only, read by the caller after Done.
  std::vector<TCaseResult> results_;
  std::vector<TCaseMessage> messages_;
  bool finished_ = false;
  std::atomic<bool> done_{false};
  std::jthread thread_;
};
