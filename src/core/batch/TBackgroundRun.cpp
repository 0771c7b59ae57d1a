#include "core/batch/TBackgroundRun.h"

#include "core/model/TPRA.h"

TBackgroundRun::TBackgroundRun(Tdm& data, const TBatchChoices& choices, const TVariableList& catalogue,
                               std::vector<TBatchCase> cases, int jobs)
    : cases_(std::make_shared<const std::vector<TBatchCase>>(std::move(cases))),
      runner_(std::make_shared<TBatchRunner>(data, choices, catalogue)) {
  runner_->Prepare(*cases_);
  results_.reserve(cases_->size());
  thread_ = std::jthread([this, jobs] {
    std::vector<TCaseMessage> failure;
    try {
      // The results are taken, and the PRAs freed, on the threads that
      // calculate the cases.
      finished_ = RunCases(
          *runner_, *cases_, jobs, &progress_,
          [this](int, const TCaseResult& result, std::unique_ptr<TPRA>, std::vector<TCaseMessage>& messages) {
            results_.push_back(result);
            for (TCaseMessage& m : messages)
              messages_.push_back(std::move(m));
          },
          false);
    } catch (const std::exception& e) {
      // Nothing a case does throws past its model; should anything, the
      // run ends as not finished and says why.
      finished_ = false;
      failure.push_back({TDialogKind::Error, QString::fromLocal8Bit(e.what())});
    }
    // A run that did not finish gives nothing but why it failed.
    if (!finished_) {
      results_ = {};
      messages_.swap(failure);
    }
    done_.store(true, std::memory_order_release);
  });
}

TBackgroundRun::~TBackgroundRun() {
  Cancel();
  // thread_ is the last member: it joins before the members it uses go.
}

std::shared_ptr<const TBatchRun> TBackgroundRun::TakeRun() {
  if (!finished_) return nullptr;
  return std::make_shared<const TBatchRun>(runner_, cases_, std::move(results_));
}
