#pragma once

#include "gui/app/TPage.h"

#include <QPointer>

class QLabel;
class QPlainTextEdit;
class QPrinter;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QToolButton;
class TPRA;
class TVariableValue;

// A titled section that folds away: a button with the title over its body.
class TRollOut : public QWidget {
  Q_OBJECT
 public:
  TRollOut(const QString& name, const QString& title, QWidget* body, QWidget* parent = nullptr);
  void SetExpanded(bool expanded);
  bool IsExpanded() const;

 private:
  QToolButton* button_;
  QWidget* body_;
};

// The outcome of one assessment of the Home PRA: the messages its calculation
// left, its results and every value that went into it. It keeps its filling
// until ShowResults runs again; it does not follow later changes.
class TResultsPage : public TPage {
  Q_OBJECT
 public:
  explicit TResultsPage(QWidget* parent = nullptr);
  // Fills the page for an area (a TTopicType of the six areas) of the PRA;
  // the header takes the area page's title and colour.
  void ShowResults(const TPRA& pra, int area, const QString& areaTitle, const QColor& areaColour);
  // The area's safe dose under the header.
  void ShowSafeDose(const QString& text);
  // Where exports show their progress (the main window's bar).
  void SetProgressBar(QProgressBar* bar);

  // One value as a row of a grid (row 0 holds the captions): also sets the
  // columns, their widths and captions, and the row count to row + 1.
  static void AddResultRow(QTableWidget& grid, int row, const TVariableValue& value);
  // The database files the assessment was read from, named by the printout.
  void SetDatabaseFiles(const QStringList& files);
  // The printout: what assessment it is (PRA, pesticide, application
  // scheme, the area's scenario, date, program version, database files),
  // the summary and every value, over as many pages as it takes.
  void PrintSummary(QPrinter& printer) const;
  QString PrintoutHtml() const;

 // Asks for a printer and prints the page (the Print button, Ctrl+P).
  void Print();

 private:
  void Export();
  QLabel* lblResults2;
  QLabel* lblSafeDose;
  class TRiskProfile* riskProfile_;
  QPlainTextEdit* mmLog;
  TRollOut* JvRollOutLog;
  QTableWidget* sgOutputVarVals;
  QTableWidget* sgAllVarVals;
  QPushButton* btnExportResults;
  QPointer<QProgressBar> progressBar_;
  QStringList identity_; // label, text: what the page shows
  QStringList databaseFiles_;
};
