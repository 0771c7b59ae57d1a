#pragma once

#include "core/base/TDialogs.h"
#include "core/report/TProgress.h"
#include "core/report/uExport.h"

#include <QString>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

// An export that leaves the calling thread free: `write` runs on a thread of
// its own, and the calling thread looks at Position and Done when it likes
// (a window's timer). What the export would show is kept and taken once
// Done. Destroying it under way cancels the export and waits for it; a
// cancelled export leaves no file, and an existing one as it was.
class TBackgroundExport {
 public:
  using TWrite = std::function<TExportOutcome(TProgress* progress)>;
  explicit TBackgroundExport(TWrite write);
  ~TBackgroundExport();
  TBackgroundExport(const TBackgroundExport&) = delete;
  TBackgroundExport& operator=(const TBackgroundExport&) = delete;

  int Position() const { return progress_.Position.load(std::memory_order_relaxed); }
  int Maximum() const { return progress_.Maximum.load(std::memory_order_relaxed); }
  // Asks the export to stop at the next case.
  void Cancel() { progress_.Stop.store(true, std::memory_order_relaxed); }
  bool Done() const { return done_.load(std::memory_order_acquire); }
  // Once Done: how it ended, why it failed (empty unless it failed), and
  // the messages it would have shown, in order.
  TExportOutcome Outcome() const { return outcome_; }
  bool Failed() const { return failed_; }
  const QString& Error() const { return error_; }
  std::vector<TKeptMessage> TakeMessages() { return std::move(messages_); }

 private:
  TAtomicProgress progress_;
  // Written by the export's thread only, read by the caller after Done.
  TExportOutcome outcome_ = TExportOutcome::Cancelled;
  bool failed_ = false;
  QString error_;
  std::vector<TKeptMessage> messages_;
  std::atomic<bool> done_{false};
  std::jthread thread_; // last: joins before the members it uses go
};
