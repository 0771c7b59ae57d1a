#pragma once

#include <QString>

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
