#pragma once

#include "core/model/TTopicType.h"

#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QStackedWidget;
class QToolBar;
class QToolBox;
class QWidget;
class TBatchPage;
class TComparePage;
class THelpPage;
class THomePage;
class TManager;
class TPage;
class TPRA;
class TPesticideListPage;
class TPropertiesGUI;
class TResultsPage;
class TStartup;
class QProgressBar;
class TTopicPage;
class TVariablesPage;
class TfrmLegend;
class TfrmSplash;
class TWorkspace;
class Tdm;

using TTopicPages = std::array<TTopicPage*, TOPIC_TYPE_COUNT>;

// The main window, a frame: actions, menus, toolbar, navigation bar, the page
// stack, start-up and closing. Every page is a class of its own; the window
// creates the pages and connects their signals.
class TfrmMain : public QMainWindow {
  Q_OBJECT

 public:
  // Runs the whole start-up sequence; the splash (optional) shows its progress.
  TfrmMain(Tdm& data, TfrmSplash* splash = nullptr, QWidget* parent = nullptr);
  ~TfrmMain() override;

  // How the window asks for a file to open: (parent, title, filter) -> path,
  // empty when cancelled. Tests replace it.
  static std::function<QString(QWidget*, const QString&, const QString&)> ChooseOpenFile;
  // How the window asks where a report goes: (parent) -> path, empty when cancelled.
  static std::function<QString(QWidget*)> ChooseReportFile;
  // Writes the report of these calculated PRAs where the user says.
  void WriteReport(const std::vector<const TPRA*>& pras);

  TPropertiesGUI& Properties() const { return *properties_; }
  TManager& Manager() const { return *manager_; }
  // True when start-up found another running instance: the program ends as
  // soon as its event loop starts.
  bool TerminateRequested() const { return terminateRequested_; }

  // Opens one database of a kind (main, AI, Tavex) and updates what depends on it.
  bool LoadDatabase(const QString& fileName, int kind); // false when the file was refused
  void ShowPage(QWidget* page);
  QWidget* CurrentPage() const;
  // Placement and left panel width into the settings; `state` overrides the
  // window's own state ("wsNormal", "wsMaximized").
  void StoreWindowLayout(const QString& state = QString());
  void SetLeftPanelWidth(int width);
  void UpdateBatchTabVisibility();
  void ColourPageHeaders();
  QString ToolbarLayoutFile() const;
  TWorkspace* Workspace() const { return workspace_; }
  // Selects the home items from the current PRA, recalculates and refreshes the panels.
  void UpdateAssessmentInfo();
  // Fills the results page for an area of the Home PRA and shows it.
  void ShowResults(int area);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildActions();
  void BuildMenus();
  void BuildToolbar();
  void BuildNavigation();
  void BuildPages();
  void AddPage(TPage* page);
  void FormCreate(TfrmSplash* splash);
  void FormActivate();
  void CleanUpOnClose();
  void SelectDatabase(int kind);
  void ShowProperties();
  void CustomizeToolbar();
  void LoadToolbarLayout();
  void SaveToolbarLayout() const;
  // The guide at the section of the page shown now.
  void ShowHelpOnPage();
  // The title and the PRA frame say whether the choices are saved.
  void ShowUnsavedMark(bool unsaved);
  // The page of the last close, through its action (Home when none fits).
  void ShowLastPage(const QString& name);

  // Actions.
  QAction *actPageHome, *actPagePesticide, *actPageApplication, *actPageAquatic, *actPageTerrestrial, *actPageBees,
      *actPageNTA, *actPageGroundwater, *actPageDietary, *actResults, *actCompare, *actConfigVariables, *actShowHelp,
      *actSelectDatabaseZELVAN, *actSelectDatabaseAI, *actSelectApplicationScenarioDataSource, *actShowProperties,
      *actAbout, *actShowLegend, *actCustomizeToolbar, *actGotoHomepage, *actExit, *actShowSelectionPanel,
      *actPesticideList, *actReport, *actSavePRA, *actPrint, *actRecalculate, *actHelpOnPage;
  // The page action of each topic, by TTopicType.
  std::array<QAction*, TOPIC_TYPE_COUNT> topicActions_{};

  // The frame.
  QStackedWidget* pcMain;
  QWidget* pnlLeft;
  QToolBox* nbNavigation;
  QToolBar* ActionToolBar1;

  // The pages.
  THomePage* tsHome;
  TTopicPages topicPages_{}; // by TTopicType
  TResultsPage* tsResults;
  QProgressBar* pbMain;
  TComparePage* tsCompare;
  TVariablesPage* tsConfigVars;
  TPesticideListPage* tsPesticideList;
  THelpPage* tsHelp;
  TBatchPage* tsASB;

  Tdm& data_;
  // The lock, the settings and the manager; what start-up found.
  std::unique_ptr<TStartup> startup_;
  TPropertiesGUI* properties_ = nullptr; // the start-up object's
  TManager* manager_ = nullptr;          // likewise
  TfrmLegend* legend_ = nullptr;
  TWorkspace* workspace_ = nullptr;
  bool terminateRequested_ = false;
  bool closing_ = false;
  bool activated_ = false;
  bool positionApplied_ = false;
  QWidget* previousPage_ = nullptr;
  QString title_;         // the window title without the unsaved mark
  QString praFrameTitle_; // the PRA frame's title likewise
  int leftPanelWidth_ = 100;
  bool leftPanelShown_ = false;
};
