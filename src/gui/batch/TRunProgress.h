#pragma once

#include "core/report/TProgress.h"

#include <QElapsedTimer>

class QLabel;
class QProgressBar;

// The progress of work the batch page does on the window's thread: the
// label, the bar, a repaint now and then, and the button's click as a cancel.
class TRunProgress : public TProgress {
 public:
  TRunProgress(QLabel* label, QProgressBar* bar, const bool& cancelled, bool cases)
      : label_(label), bar_(bar), cancelled_(cancelled), cases_(cases) {}
  void SetMaximum(int maximum) override;
  void SetStep(const QString& step) override;
  void SetPosition(int position) override;
  bool Cancelled() override { return cancelled_; }

 private:
  QLabel* label_;
  QProgressBar* bar_;
  const bool& cancelled_;
  bool cases_;
  int maximum_ = 0;
  QElapsedTimer timer_;
};
