#pragma once

#include "core/report/uExport.h"

#include <QPointer>
#include <QProgressBar>
#include <QString>
#include <functional>

class QWidget;

// The main window's save dialog for exports: title "Name of export file",
// Excel files, extension .xls, a question before an existing file is
// replaced. Returns the chosen path, empty when cancelled. Replaceable, so
// that tests can answer it.
extern std::function<QString(QWidget* parent, const QString& suggested)> ChooseExportFile;

// Progress of an export on a progress bar, repainted as it moves. Cancel()
// is for a caller that offers a way to stop.
class TProgressBarProgress : public TProgress {
 public:
  explicit TProgressBarProgress(QProgressBar* bar) : bar_(bar) {}
  void SetMaximum(int maximum) override;
  void SetPosition(int position) override;
  bool Cancelled() override { return cancelled_; }
  void Cancel() { cancelled_ = true; }

 private:
  QPointer<QProgressBar> bar_;
  bool cancelled_ = false;
};

// Runs one export with the busy cursor and progress on `bar` (back to 0 at
// the end). A failure is shown as an error naming the file; true when the
// file was written.
bool RunExport(QProgressBar* bar, const std::function<TExportOutcome(TProgress*)>& write);

// Asks "Ready exporting!\n\rOpen file?" and on Yes opens the file with the
// program the desktop registers for it; when there is none, says that the
// file was written, where, and that no application could open it.
void OfferToOpen(const QString& path);
