#pragma once

#include "core/batch/TBackgroundRun.h"
#include "core/batch/TBatchSource.h"
#include "core/batch/uBatchRun.h"
#include "core/report/TBackgroundExport.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;
class TBatchGridModel;
class TBatchResultsView;
class TDataSetModel;
class TPRA;
class TLookupCombo;
class TManager;
class TPropertiesGUI;
class Tdm;

// What the batch page needs of the main window.
struct TBatchPageHost {
  std::function<QString(const QString& title, const QString& filter)> ChooseSource;
  std::function<QString()> MainDatabase, AIDatabase; // the paths the Home page shows
  std::function<void()> RunFinished;                 // the Home page refreshes its panels
  std::function<void(const QString&)> StatusMessage; // a line for the status bar about what was done
};

// The Home page's "Application Scenario Batch" tab: a spreadsheet or a
// monitoring database of application cases, checked, filtered and run
// through all six models into one workbook.
class TBatchPage : public QWidget {
  Q_OBJECT
 public:
  TBatchPage(Tdm& data, QWidget* parent = nullptr);
  ~TBatchPage() override; // a run under way stops and its threads end
  // Once the manager and the settings exist (start-up).
  void Attach(TManager& manager, TPropertiesGUI& properties, const TBatchPageHost& host);
  // After the main database opened: the step-3 lookups list its items.
  void ConnectLookups();
  // Once start-up chose the Home page's items: step 3 shows the choices of
  // the last session, or the first time those of `home`.
  void StartChoices(const TPRA* home);

  // Opens a source and checks it; false (with a message) when it cannot be read.
  bool OpenSource(const QString& path, TBatchSourceKind kind);
  // Asks for a source of the chosen kind and opens it.
  void SelectSource();
  // Starts a run of every visible case; the window stays free while the
  // cases are calculated. When they are, the results are shown and the
  // workbook is offered.
  void RunBatch();
  bool IsRunning() const { return running_; }
  // How often the page looks at a run under way, in milliseconds.
  static constexpr int RunPollInterval = 40;

 signals:
  // A double-click on a case of the Results tab: its results for an area.
  void ShowCaseResults(const TPRA* pra, int area);

 private:
  void KindChosen(int kind);
  void ShowCounts();
  void Validate();
  void AddFilterFromChoice();
  void RememberChoices();
  // The run's and the export's progress and, once each is done, its end.
  void PollRun();
  void EndRun();
  void ExportRun();
  void EndExport();
  // The page while a run or an export goes on (the button stops it, with
  // `stopTip`), or ready again (an empty tip).
  void SetBusy(const QString& stopTip);
  // The source, scheme and scenarios of a run, for the titles of its charts.
  QString RunTitle(const TBatchChoices& choices) const;
  bool choicesStarted_ = false;
  Tdm& data_;
  TManager* manager_ = nullptr;
  TPropertiesGUI* properties_ = nullptr;
  TBatchPageHost host_;
  TBatchSourceKind kind_ = bkNone;       // chosen with the radio buttons, for the next selection
  TBatchSourceKind sourceKind_ = bkNone; // of the source open now
  bool running_ = false;
  bool cancelled_ = false;
  std::unique_ptr<TBackgroundRun> run_;       // the run under way
  std::unique_ptr<TBackgroundExport> export_; // the export of its workbook under way
  QString exportPath_;
  qsizetype summaryRows_ = -1; // of the summary the workbook leaves out (-1: none left out)
  TBatchChoices runChoices_;
  QString runCaption_;
  QTimer* runTimer_;
  QString lastExport_;

  QButtonGroup* rgASBtype;
  QLineEdit* edtASBFileName;
  QTabWidget* pcASB;
  QLabel* lblRecNo;
  QLabel* lblBatchCaseCount1;
  QComboBox* cbFilterColumn;
  QComboBox* cbFilterValue;
  QLabel* lblFilter;
  QTableView* cxgrdBatch;
  QPlainTextEdit* mmWarnings;
  TBatchResultsView* results_;
  QList<TLookupCombo*> lookups_; // application, aquatic, terrestrial, bees, NTA, groundwater, dietary
  QPushButton* btnExportToExcel;
  QLabel* lblBatchProgress;
  QProgressBar* pbBatch;
  QList<QWidget*> steps_; // what a run disables
  TDataSetModel* model_ = nullptr;
  TBatchGridModel* grid_;
};
