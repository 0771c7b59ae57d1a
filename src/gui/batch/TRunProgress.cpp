/*
 * Shows a run's progress on the label and bar, and lets queued events through so the window
 * repaints and a cancel click can set the flag Cancelled reads.
 */
#include "gui/batch/TRunProgress.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <algorithm>

void TRunProgress::SetMaximum(int maximum) {
  maximum_ = maximum;
  // A maximum of zero would turn the bar into a busy indicator, so at least 1 is kept.
  bar_->setMaximum(std::max(1, maximum));
}

void TRunProgress::SetStep(const QString& step) {
  label_->setText(step + QStringLiteral("..."));
  QApplication::processEvents();
}

void TRunProgress::SetPosition(int position) {
  bar_->setValue(position);
  if (cases_) label_->setText(QStringLiteral("case %1/%2").arg(position).arg(maximum_));
  // Events are processed at most once per 50 ms; the first call starts the timer.
  if (timer_.isValid() && timer_.elapsed() < 50) return;
  timer_.start();
  QApplication::processEvents();
}
