#pragma once

#include <QString>
#include <atomic>

// How long work reports how far it got, and learns whether the user wants it
// to stop. The GUI binds it to a progress bar, the command line to a line on
// a terminal.
class TProgress {
 public:
  virtual ~TProgress() = default;
  virtual void SetMaximum(int maximum) = 0;
  virtual void SetPosition(int position) = 0;
  virtual bool Cancelled() { return false; }
  // Work in several steps names the one it starts (reading, checking, ...).
  virtual void SetStep(const QString& step) { (void)step; }
};

// The progress of work on a thread of its own: that thread reports it,
// another reads it when it likes and asks for a stop.
struct TAtomicProgress : TProgress {
  void SetMaximum(int maximum) override { Maximum.store(maximum, std::memory_order_relaxed); }
  void SetPosition(int position) override { Position.store(position, std::memory_order_relaxed); }
  bool Cancelled() override { return Stop.load(std::memory_order_relaxed); }
  std::atomic<int> Position{0}, Maximum{0};
  std::atomic<bool> Stop{false};
};
