#include "core/batch/TBackgroundRun.h"

#include "core/model/TPRA.h"

TBackgroundRun::TBackgroundRun(Tdm& data, const TBatchChoices& choices, const TVariableList& catalogue,
                               std::vector<TBatchCase> cases, int jobs)
    : cases_(std::move(cases)), runner_(data, choices, catalogue) {
  runner_.Prepare(cases_);
  pras_.reserve(cases_.size());
  thread_ = std::jthread([this, jobs] {
    std::vector<TCaseMessage> failure;
    try {
      finished_ = RunCases(runner_, cases_, jobs, &progress_,
                           [this](int, std::unique_ptr<TPRA> pra, std::vector<TCaseMessage>& messages) {
                             pras_.push_back(std::move(pra));
                             for (TCaseMessage& m : messages)
                               messages_.push_back(std::move(m));
                           });
    } catch (const std::exception& e) {
      // Nothing a case does throws past its model; should anything, the
      // run ends as not finished and says why.
      finished_ = false;
      failure.push_back({TDialogKind::Error, QString::fromLocal8Bit(e.what())});
    }
    // A run that did not finish gives nothing but why it failed.
    if (!finished_) {
      pras_.clear();
      messages_.swap(failure);
    }
    done_.store(true, std::memory_order_release);
  });
}

TBackgroundRun::~TBackgroundRun() {
  Cancel();
  // thread_ is the last member: it joins before the members it uses go.
}

std::vector<std::unique_ptr<TPRA>> TBackgroundRun::TakePRAs() {
  return std::move(pras_);
}
