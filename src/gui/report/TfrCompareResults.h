#pragma once

#include "core/report/uExport.h"

#include <QPointer>
#include <QProgressBar>
#include <QSet>
#include <QWidget>
#include <functional>

class QProgressBar;
class QTableWidget;
class QToolButton;
class TPRA;

// One area's values of a comparison column: the results first (in bold),
// then the pesticide and application inputs, then the scenario's inputs and
// intermediates; label, value text, unit. Folds to its caption; the context
// menu copies the list or saves it as CSV or a workbook.
class TfrCompareResults : public QWidget {
  Q_OBJECT
 public:
  TfrCompareResults(const QString& caption, const QColor& colour, QWidget* parent = nullptr);
  void ShowAssessment(const TPRA& pra, int area);
  int ResultRowCount = 0;
  QTableWidget* Grid() const { return sgData; }
  // `rows`: rows whose value text differs between the columns, counted in
  // the caption and, with `only`, the only rows shown; `marked`: the rows
  // whose cells this column highlights. `mark` false shows the list as it is.
  void MarkRows(const QSet<int>& rows, const QSet<int>& marked, bool mark, bool only);
  void SetProgressBar(QProgressBar* bar) { progressBar_ = bar; }

  // The grid as text: cells joined by `separator`, each row ended by CR LF;
  // for CSV a cell holding a comma is quoted.
  QString GridText(QChar separator, bool csv) const;
  void CopyToClipboard();
  void SaveToCsvFile(const QString& path);
  void SaveToExcel(const QString& path);

  // Asks for the file of "Save To CSV File" and "Save To Excel"; replaceable in tests.
  static std::function<QString(QWidget*, const QString& suggestedSuffix)> ChooseFile;

 private:
  void SetHeight(int rows);
  QString caption_;
  QToolButton* jvRollOut;
  QTableWidget* sgData;
  bool expanded_ = true;
  QPointer<QProgressBar> progressBar_;
};
