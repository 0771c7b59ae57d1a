#include "core/batch/TBackgroundRun.h"

#include "core/model/TPRA.h"

TBackgroundRun::TBackgroundRun(Tdm& data, const TBatchChoices& choices, const TVariableList& catalogue,
                               std::vector<TBatchCase> cases, int jobs, const std::vector<TSummaryKey>& summaryBy)
    : count_(static_cast<int>(cases.size())), cases_(std::make_shared<const std::vector<TBatchCase>>(std::move(cases))),
      runner_(std::make_shared<TBatchRunner>(data, choices, catalogue)), tally_(summaryBy) {
  runner_->Prepare(*cases_);
  thread_ = std::jthread([this, jobs] { Work(nullptr, jobs); });
}

TBackgroundRun::TBackgroundRun(Tdm& data, const TBatchChoices& choices, const TVariableList& catalogue, int count,
                               std::function<std::vector<TBatchCase>()> build, int jobs,
                               const std::vector<TSummaryKey>& summaryBy)
    : count_(count), runner_(std::make_shared<TBatchRunner>(data, choices, catalogue)), tally_(summaryBy) {
  thread_ = std::jthread([this, build = std::move(build), jobs] { Work(build, jobs); });
}

void TBackgroundRun::Work(std::function<std::vector<TBatchCase>()> build, int jobs) {
  std::vector<TCaseMessage> failure;
  try {
    finished_ = false;
    bool prepared = true;
    if (build) {
      cases_ = std::make_shared<const std::vector<TBatchCase>>(build());
      // The runner is only read here: the caller loads while this waits.
      asked_ = runner_->NewPesticides(*cases_);
      // Asks unless a cancel came first; then waits for the answer.
      int running = sRunning;
      if (stage_.compare_exchange_strong(running, sAsking, std::memory_order_acq_rel))
        stage_.wait(sAsking, std::memory_order_acquire);
      prepared = stage_.load(std::memory_order_acquire) == sPrepared;
    }
    if (prepared) {
      results_.reserve(cases_->size());
      tally_.Classes.reserve(cases_->size());
      // The results are taken on the threads that calculate the cases,
      // each in a PRA of its own that no case keeps.
      finished_ = RunCases(
          *runner_, *cases_, jobs, &progress_,
          [this](int index, const TCaseResult& result, std::unique_ptr<TPRA>, std::vector<TCaseMessage>& messages) {
            results_.push_back(result);
            tally_.Add((*cases_)[static_cast<size_t>(index)], result);
            for (TCaseMessage& m : messages)
              messages_.push_back(std::move(m));
          },
          false);
    }
  } catch (const std::exception& e) {
    // Nothing a case does throws past its model; should anything, the
    // run ends as not finished and says why.
    finished_ = false;
    failure.push_back({TDialogKind::Error, QString::fromLocal8Bit(e.what())});
  }
  // A run that did not finish gives nothing but why it failed.
  if (!finished_) {
    results_ = {};
    tally_ = TRunTally();
    messages_.swap(failure);
  }
  done_.store(true, std::memory_order_release);
}

void TBackgroundRun::Cancel() {
  progress_.Stop.store(true, std::memory_order_relaxed);
  // A run that has not had its pesticides will not wait for them.
  int stage = stage_.load(std::memory_order_acquire);
  while ((stage == sRunning || stage == sAsking) &&
         !stage_.compare_exchange_weak(stage, sAbandoned, std::memory_order_acq_rel)) {
  }
  stage_.notify_all();
}

bool TBackgroundRun::PrepareIfAsked() {
  if (stage_.load(std::memory_order_acquire) != sAsking) return false;
  for (long long id : asked_)
    runner_->PreparePesticide(id);
  stage_.store(sPrepared, std::memory_order_release);
  stage_.notify_all();
  return true;
}

TBackgroundRun::~TBackgroundRun() {
  Cancel();
  // thread_ is the last member: it joins before the members it uses go.
}

std::shared_ptr<const TBatchRun> TBackgroundRun::TakeRun() {
  if (!finished_) return nullptr;
  return std::make_shared<const TBatchRun>(runner_, cases_, std::move(results_));
}
