/*
 * Connects the export routines to the window. It provides the file dialog, a progress bar adapter
 * and RunExport, which wraps an export in a wait cursor, resets the bar and shows any error.
 * OfferToOpen announces the written file and offers to open it.
 */
#include "gui/report/uExportUI.h"

#include "core/data/TDialogs.h"
#include "gui/app/uUtils.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QStatusBar>

namespace {

QString DefaultChooseExportFile(QWidget* parent, const QString& suggested) {
  // An .xlsx unless the name asks for the older format.
  QFileDialog dialog(parent, QStringLiteral("Name of export file"), suggested,
                     QStringLiteral("Excel workbook (*.xlsx);;Excel 97-2003 workbook (*.xls)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("xlsx"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().first();
}

} // namespace

// Replaceable, like TfrCompareResults::ChooseFile; an empty string means cancelled.
std::function<QString(QWidget*, const QString&)> ChooseExportFile = DefaultChooseExportFile;

void TProgressBarProgress::SetMaximum(int maximum) {
  // Kept at 1 or more, because a QProgressBar whose maximum is 0 shows a busy indicator instead of
  // a position.
  if (bar_) bar_->setMaximum(std::max(1, maximum));
}

void TProgressBarProgress::SetPosition(int position) {
  if (!bar_) return;
  bar_->setValue(position);
  // Repaint now and then; the window stays responsive without a thread.
  if (position % 50 == 0) QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool RunExport(QProgressBar* bar, const std::function<TExportOutcome(TProgress*)>& write) {
  TProgressBarProgress progress(bar);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  bool written = false;
  try {
    // True only for the Written outcome; any other outcome returns false without a message.
    written = write(&progress) == TExportOutcome::Written;
  } catch (const EZelvanError& e) {
    QApplication::restoreOverrideCursor();
    if (bar) bar->setValue(0);
    ShowError(QStringLiteral("The export failed.\n%1").arg(e.Message()));
    return false;
  }
  QApplication::restoreOverrideCursor();
  if (bar) bar->setValue(0);
  return written;
}

void OfferToOpen(const QString& path) {
  // The status bar keeps saying where the file went after the question.
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* window = qobject_cast<QMainWindow*>(top))
      window->statusBar()->showMessage(QStringLiteral("Exported to \"%1\"").arg(path), 8000);
  // The fallback notice appears only when the user said yes and the desktop could not open the
  // file.
  if (AskConfirmation(QStringLiteral("Ready exporting!\n\rOpen file?"), mbYes | mbNo, mbYes) == mbYes &&
      !OpenWithRegisteredProgram(path))
    ShowInformation(QStringLiteral("The file was written:\n%1\n\nNo application could open it: the desktop has none "
                                   "registered for this kind of file. Open it from its folder with a program of "
                                   "your choice.")
                        .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
}
