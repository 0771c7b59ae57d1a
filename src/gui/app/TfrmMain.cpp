/*
 * Builds and runs the main window: a left navigation panel and a stack of pages (home, eight topic
 * pages, results, comparison, variables, pesticide list and help), all driven by one set of window
 * actions that also fill the menus and the toolbar. The constructor creates the actions, pages,
 * navigation, menus, toolbar and status-bar progress bar in that order. FormCreate then runs the
 * start-up object, which owns the settings and the manager that the rest of the window reaches
 * through plain pointers. Databases open through LoadDatabase, which builds the variable panels
 * and comparison columns once both the main and AI databases are open. Closing stores the
 * placement, last assessment, last page and toolbar layout for the next start.
 */
#include "gui/app/TfrmMain.h"

#include "core/calc/uSafeDose.h"
#include "core/data/SqlTexts.h"
#include "core/data/TDialogs.h"
#include "core/data/TManager.h"
#include "core/data/Tdm.h"
#include "core/data/uAccessConversion.h"
#include "core/report/uSafeDoseText.h"
#include "core/report/uSafeWrite.h"
#include "gui/app/TArtwork.h"
#include "gui/app/TDataSetModel.h"
#include "gui/app/THelpPage.h"
#include "gui/app/TLanguage.h"
#include "gui/app/TLookupCombo.h"
#include "gui/app/TPage.h"
#include "gui/app/TPropertiesGUI.h"
#include "gui/app/TStartup.h"
#include "gui/app/TVariablesPage.h"
#include "gui/app/TfrmAboutDialog.h"
#include "gui/app/TfrmAppClosing.h"
#include "gui/app/TfrmCustomizeToolbar.h"
#include "gui/app/TfrmLegend.h"
#include "gui/app/TfrmOptionsDialog.h"
#include "gui/app/TfrmSplash.h"
#include "gui/app/uAccessLetters.h"
#include "gui/app/uUtils.h"
#include "gui/batch/TBatchPage.h"
#include "gui/report/TComparePage.h"
#include "gui/report/TPesticideListPage.h"
#include "gui/report/uAssessmentReport.h"
#include "gui/report/uExportUI.h"
#include "gui/workspace/THomePage.h"
#include "gui/workspace/TResultsPage.h"
#include "gui/workspace/TTopicPage.h"
#include "gui/workspace/TWorkspace.h"
#include "gui/workspace/TframeManageItem.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>
#include <variant>

namespace {

// Qt splits the filter on ";;", so the dialog offers three choices. Picking the second kind makes
// SelectDatabase convert the file into a SQLite copy before opening it.
const QString DatabaseFilter = QStringLiteral(
    "SQLite databases (*.sqlite *.sqlite3 *.db);;Access databases, converted once (*.mdb *.accdb);;All files (*)");
// Opened by actGotoHomepage through OpenWithRegisteredProgram.
const QString HomepageAddress = QStringLiteral("https://zelvan.example/");
// How long a status bar line about a finished operation stays, in ms.
constexpr int StatusMessageTimeout = 8000;

// Returns an empty string when the user cancels, which SelectDatabase treats as nothing chosen.
QString DefaultChooseOpenFile(QWidget* parent, const QString& title, const QString& filter) {
  return QFileDialog::getOpenFileName(parent, title, QString(), filter);
}

// A save dialog: a name typed without a suffix gets ".pdf" added. Cancelling, or accepting with no
// selection, gives an empty string, on which WriteReport stops.
QString DefaultChooseReportFile(QWidget* parent) {
  QFileDialog dialog(parent, QStringLiteral("Name of the report"), QString(),
                     QStringLiteral("PDF files (*.pdf);;HTML files (*.html *.htm)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("pdf"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().first();
}

} // namespace

// Assignable static hooks: every file choice in this window, including the batch page's source
// choice, goes through them. By default they open the real dialogs above.
std::function<QString(QWidget*)> TfrmMain::ChooseReportFile = DefaultChooseReportFile;
std::function<QString(QWidget*, const QString&, const QString&)> TfrmMain::ChooseOpenFile = DefaultChooseOpenFile;

// The build steps depend on this order. BuildPages copies topicActions_, which BuildActions fills.
// BuildNavigation puts its toolbox into pnlLeft, which BuildPages creates. Menus and toolbar only
// place existing actions. FormCreate runs last because it needs the pages and the progress bar.
TfrmMain::TfrmMain(Tdm& data, TfrmSplash* splash, QWidget* parent) : QMainWindow(parent), data_(data) {
  setObjectName(QStringLiteral("frmMain"));
  setMinimumSize(1024, 768);
  resize(1024, 768);
  QFont font(QStringLiteral("Trebuchet MS"));
  font.setPointSize(9);
  setFont(font);
  BuildActions();
  BuildPages();
  BuildNavigation();
  BuildMenus();
  BuildToolbar();
  statusBar()->setObjectName(QStringLiteral("StatusBar1"));
  // The main progress bar: exports show how far they are.
  pbMain = new QProgressBar(this);
  pbMain->setObjectName(QStringLiteral("pbMain"));
  pbMain->setMaximumWidth(200);
  pbMain->setTextVisible(false);
  pbMain->setValue(0);
  statusBar()->addPermanentWidget(pbMain);
  // One bar is shared by the results, comparison and pesticide list pages; each page gets the same
  // pointer.
  tsResults->SetProgressBar(pbMain);
  tsCompare->SetProgressBar(pbMain);
  tsPesticideList->SetProgressBar(pbMain);
  FormCreate(splash);
}

TfrmMain::~TfrmMain() {
  // The manager frees the catalogue and the PRAs; lookups no longer read them.
  manager_ = nullptr;
  // Both pointers refer to objects owned by startup_, so they are cleared before reset() frees it.
  properties_ = nullptr;
  startup_.reset();
}

// ---------------------------------------------------------------- building

void TfrmMain::BuildActions() {
  // Creates each action as a child of the window and stores it into the given member by reference.
  // It also sets the object name, which the toolbar file and the navigation button names reuse,
  // and an optional shortcut.
  const auto make = [this](QAction*& action, const char* name, const QString& caption, const QString& icon,
                           const QKeySequence& shortcut = {}) {
    action = new QAction(TArtwork::Icon(icon), caption, this);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    return action;
  };
  make(actPageHome, "actPageHome", QStringLiteral("Home"), QStringLiteral("home"));
  make(actPagePesticide, "actPagePesticide", QStringLiteral("Pesticide"), QStringLiteral("pesticide"));
  make(actPageApplication, "actPageApplication", QStringLiteral("Application"), QStringLiteral("application"));
  make(actPageAquatic, "actPageAquatic", QStringLiteral("Aquatic"), QStringLiteral("aquatic"));
  make(actPageTerrestrial, "actPageTerrestrial", QStringLiteral("Terrestrial"), QStringLiteral("terrestrial"));
  make(actPageBees, "actPageBees", QStringLiteral("Bees"), QStringLiteral("bees"));
  make(actPageNTA, "actPageNTA", QStringLiteral("NTA"), QStringLiteral("nta"));
  make(actPageGroundwater, "actPageGroundwater", QStringLiteral("Groundwater"), QStringLiteral("groundwater"));
  make(actPageDietary, "actPageDietary", QStringLiteral("Dietary"), QStringLiteral("dietary"));
  make(actResults, "actResults", QStringLiteral("Results"), QStringLiteral("results"));
  make(actCompare, "actCompare", QStringLiteral("Compare"), QStringLiteral("compare"));
  make(actConfigVariables, "actConfigVariables", QStringLiteral("Variable Definition"), QStringLiteral("variables"));
  make(actShowHelp, "actShowHelp", QStringLiteral("Help"), QStringLiteral("help"));
  make(actSelectDatabaseZELVAN, "actSelectDatabaseZELVAN", QStringLiteral("Select ZELVAN Database"),
       QStringLiteral("database"));
  make(actSelectDatabaseAI, "actSelectDatabaseAI", QStringLiteral("Select AI Database"), QStringLiteral("database"));
  make(actSelectApplicationScenarioDataSource, "actSelectApplicationScenarioDataSource",
       QStringLiteral("Select Application Scenario Data Source"), QStringLiteral("database"));
  make(actShowProperties, "actShowProperties", QStringLiteral("Properties"), QStringLiteral("options"),
       QKeySequence(Qt::Key_F12));
  // F1 opens the guide at the page shown, as on any desktop; About keeps its menu entry.
  make(actAbout, "actAbout", QStringLiteral("About"), QStringLiteral("about"));
  make(actShowLegend, "actShowLegend", QStringLiteral("Show Legend"), QStringLiteral("legend"));
  make(actCustomizeToolbar, "actCustomizeToolbar", QStringLiteral("Customize toolbar"), QStringLiteral("customize"));
  make(actGotoHomepage, "actGotoHomepage", QStringLiteral("Go to homepage"), QStringLiteral("homepage"),
       QKeySequence(Qt::CTRL | Qt::Key_H));
  make(actExit, "actExit", QStringLiteral("Exit"), QStringLiteral("exit"), QKeySequence(Qt::Key_F10));
  // make set F10 alone; setShortcuts replaces that with the list, so both F10 and Ctrl+Q close the
  // window.
  actExit->setShortcuts({QKeySequence(Qt::Key_F10), QKeySequence(Qt::CTRL | Qt::Key_Q)});
  make(actShowSelectionPanel, "actShowSelectionPanel", QStringLiteral("Show Selection Panel"), QStringLiteral("home"));
  // Checked and hidden: an invisible action shows in no menu or toolbar, and CustomizeToolbar
  // leaves it out. Its toggled handler therefore runs only when code toggles it.
  actShowSelectionPanel->setCheckable(true);
  actShowSelectionPanel->setChecked(true);
  actShowSelectionPanel->setVisible(false);
  make(actPesticideList, "actPesticideList", QStringLiteral("Pesticide reference list"),
       QStringLiteral("pesticidelist"));
  make(actReport, "actReport", QStringLiteral("Report…"), QStringLiteral("results"));
  make(actSavePRA, "actSavePRA", QStringLiteral("Save PRA"), QStringLiteral("database"),
       QKeySequence(Qt::CTRL | Qt::Key_S));
  make(actPrint, "actPrint", QStringLiteral("Print"), QStringLiteral("results"), QKeySequence(Qt::CTRL | Qt::Key_P));
  // Only the results page prints.
  actPrint->setEnabled(false);
  make(actRecalculate, "actRecalculate", QStringLiteral("Recalculate"), QStringLiteral("home"),
       QKeySequence(Qt::Key_F5));
  make(actHelpOnPage, "actHelpOnPage", QStringLiteral("Help on this page"), QStringLiteral("help"),
       QKeySequence(Qt::Key_F1));
  // Marks the nine page actions with a "category" property of "page".
  for (QAction* a : {actPageHome, actPagePesticide, actPageApplication, actPageAquatic, actPageTerrestrial, actPageBees,
                     actPageNTA, actPageGroundwater, actPageDietary})
    a->setProperty("category", QStringLiteral("page"));
  // Window actions: their shortcuts work wherever the focus is.
  for (QAction* a : findChildren<QAction*>(Qt::FindDirectChildrenOnly))
    addAction(a);

  // Going Home first reloads the lookup data sets when the manager has flagged changed data. It
  // then clears the flag, so the next visit skips the reload.
  connect(actPageHome, &QAction::triggered, this, [this] {
    if (manager_ && workspace_ && manager_->DataChanged) {
      workspace_->RefreshLkpDatasets();
      manager_->DataChanged = false;
    }
    UpdateAssessmentInfo();
    ShowPage(tsHome);
  });
  // Indexed by topic type: topicActions_[i] opens topicPages_[i], which BuildPages fills keyed by
  // TTopicType. This order therefore decides which page each action shows.
  topicActions_ = {actPageAquatic, actPageTerrestrial, actPageGroundwater, actPageDietary,
                   actPageBees,    actPageNTA,         actPagePesticide,   actPageApplication};
  // A topic page opens on the item of the home selection.
  for (int topic = 0; topic < TOPIC_TYPE_COUNT; ++topic)
    connect(topicActions_[topic], &QAction::triggered, this, [this, topic] {
      // Before the page shows, its lookup moves to the item the current assessment uses for that
      // topic. With no current assessment, the page keeps its last selection.
      if (workspace_ && manager_ && manager_->CurrentPRA)
        TWorkspace::SelectLookupItem(workspace_->ItemFrame(topic)->Lookup(), manager_->CurrentPRA->GetTopicId(topic));
      ShowPage(topicPages_[topic]);
    });
  connect(actResults, &QAction::triggered, this, [this] { ShowPage(tsResults); });
  connect(actCompare, &QAction::triggered, this, [this] { ShowPage(tsCompare); });
  connect(actConfigVariables, &QAction::triggered, this, [this] { ShowPage(tsConfigVars); });
  connect(actShowHelp, &QAction::triggered, this, [this] { ShowPage(tsHelp); });
  connect(actHelpOnPage, &QAction::triggered, this, &TfrmMain::ShowHelpOnPage);
  connect(actReport, &QAction::triggered, this, [this] {
    // Reports only the current assessment, and only once the manager is ready; the comparison page
    // passes its own list to WriteReport.
    if (manager_ && manager_->IsReady()) WriteReport({manager_->CurrentPRA.get()});
  });
  connect(actSavePRA, &QAction::triggered, this, [this] {
    if (workspace_) workspace_->btnSavePRAClick();
  });
  connect(actPrint, &QAction::triggered, this, [this] {
    if (CurrentPage() == tsResults) tsResults->Print();
  });
  connect(actRecalculate, &QAction::triggered, this, [this] {
    UpdateAssessmentInfo();
    statusBar()->showMessage(QStringLiteral("Recalculated"), StatusMessageTimeout);
  });
  connect(actPesticideList, &QAction::triggered, this, [this] {
    // The page is shown only when ShowList reports success.
    if (tsPesticideList->ShowList()) ShowPage(tsPesticideList);
  });
  connect(actSelectDatabaseZELVAN, &QAction::triggered, this, [this] { SelectDatabase(dkMain); });
  connect(actSelectDatabaseAI, &QAction::triggered, this, [this] { SelectDatabase(dkAI); });
  connect(actShowProperties, &QAction::triggered, this, &TfrmMain::ShowProperties);
  // Modal by itself: disabling the window would disable the dialog, its child, too.
  connect(actAbout, &QAction::triggered, this, [this] {
    TfrmAboutDialog about(this);
    about.exec();
  });
  connect(actShowLegend, &QAction::triggered, this, [this] {
    // Created on first use and kept as a child of the window; later triggers reuse the same
    // legend.
    if (!legend_) legend_ = new TfrmLegend(this);
    legend_->ShowLegend(palette().color(QPalette::Base), COLOUR_UNDEFINED, COLOUR_UNDEFINED_CHOICE, COLOUR_DEFAULT,
                        COLOUR_CONSTANT);
  });
  connect(actCustomizeToolbar, &QAction::triggered, this, &TfrmMain::CustomizeToolbar);
  connect(actGotoHomepage, &QAction::triggered, this, [] { OpenWithRegisteredProgram(HomepageAddress); });
  connect(actExit, &QAction::triggered, this, &QWidget::close);
  connect(actShowSelectionPanel, &QAction::toggled, this, [this](bool on) {
    pnlLeft->setVisible(on);
    // Showing the panel again resets it to 105 pixels rather than to the width stored in the
    // settings.
    if (on) SetLeftPanelWidth(105);
  });
}

void TfrmMain::BuildMenus() {
  // The menus hold the same action objects as the toolbar and the navigation panel, so enabling or
  // disabling an action affects every place at once.
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu"));
  QMenu* file = bar->addMenu(QStringLiteral("File"));
  file->setObjectName(QStringLiteral("mnuFile"));
  file->addAction(actSelectDatabaseZELVAN);
  file->addAction(actSelectDatabaseAI);
  file->addSeparator();
  file->addAction(actSavePRA);
  file->addAction(actReport);
  file->addAction(actRecalculate);
  file->addAction(actPrint);
  file->addSeparator();
  file->addAction(actExit);
  QMenu* tools = bar->addMenu(QStringLiteral("Tools"));
  tools->setObjectName(QStringLiteral("mnuTools"));
  tools->addAction(actShowProperties);
  tools->addAction(actConfigVariables);
  tools->addAction(actCustomizeToolbar);
  tools->addAction(actShowLegend);
  QMenu* view = bar->addMenu(QStringLiteral("View"));
  view->setObjectName(QStringLiteral("mnuView"));
  view->addAction(actShowSelectionPanel);
  view->addSeparator();
  view->addAction(actPageHome);
  view->addSeparator();
  for (QAction* a : {actPagePesticide, actPageApplication, actPageAquatic, actPageTerrestrial, actPageBees, actPageNTA,
                     actPageGroundwater, actPageDietary})
    view->addAction(a);
  view->addSeparator();
  view->addAction(actPesticideList);
  QMenu* help = bar->addMenu(QStringLiteral("Help"));
  help->setObjectName(QStringLiteral("mnuHelp"));
  help->addAction(actShowHelp);
  help->addAction(actHelpOnPage);
  help->addAction(actGotoHomepage);
  help->addAction(actAbout);
}

void TfrmMain::BuildToolbar() {
  // The default toolbar; LoadToolbarLayout may replace its content from the saved file during
  // start-up.
  ActionToolBar1 = addToolBar(QStringLiteral("Toolbar"));
  ActionToolBar1->setObjectName(QStringLiteral("ActionToolBar1"));
  ActionToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  ActionToolBar1->setIconSize(QSize(24, 24));
  ActionToolBar1->setMovable(false);
  ActionToolBar1->addAction(actPageHome);
  ActionToolBar1->addSeparator();
  ActionToolBar1->addAction(actExit);
  ActionToolBar1->addSeparator();
  ActionToolBar1->addAction(actCustomizeToolbar);
  // Lets eventFilter open the customize dialog on a double-click on the bar.
  ActionToolBar1->installEventFilter(this);
}

void TfrmMain::BuildNavigation() {
  nbNavigation = new QToolBox(pnlLeft);
  nbNavigation->setObjectName(QStringLiteral("nbNavigation"));
  // Builds one toolbox page from a mixed list. A string becomes a centred section label, e.g.
  // "physical scenarios" gets the name "lblSection_physical_scenarios". An action becomes a flat
  // button named "nb" plus the action's name, e.g. "nbactPageHome".
  const auto page = [this](const char* name, std::initializer_list<std::variant<QAction*, const char*>> entries) {
    auto* widget = new QWidget(nbNavigation);
    widget->setObjectName(QLatin1String(name));
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(1);
    for (const auto& entry : entries) {
      if (std::holds_alternative<const char*>(entry)) {
        auto* label = new QLabel(QLatin1String(std::get<const char*>(entry)), widget);
        label->setObjectName(QStringLiteral("lblSection_") +
                             QString::fromLatin1(std::get<const char*>(entry)).replace(' ', '_'));
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        // The stylesheet's QLabel[section="true"] rule matches this property.
        label->setProperty("section", true);
        layout->addWidget(label);
        continue;
      }
      QAction* action = std::get<QAction*>(entry);
      auto* button = new QToolButton(widget);
      button->setObjectName(QStringLiteral("nb") + action->objectName());
      button->setDefaultAction(action);
      button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
      button->setIconSize(QSize(24, 24));
      button->setAutoRaise(true);
      // The Ignored horizontal policy lets each button take the panel's width, whatever the length
      // of its caption.
      button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
      layout->addWidget(button);
    }
    // The stretch keeps the entries packed at the top of each toolbox page.
    layout->addStretch();
    return widget;
  };
  nbNavigation->addItem(page("nbpMain", {actPageHome, "application scenario", actPagePesticide, actPageApplication,
                                         "physical scenarios", actPageAquatic, actPageTerrestrial, actPageBees,
                                         actPageNTA, actPageGroundwater, actPageDietary, "others", actCompare}),
                        QStringLiteral("Main"));
  nbNavigation->addItem(
      page("nbpOptions", {actExit, actAbout, actShowProperties, actConfigVariables, actShowHelp, actShowLegend}),
      QStringLiteral("Options"));
  // Short captions in the bar; the menu keeps the long ones.
  for (QToolButton* b : nbNavigation->findChildren<QToolButton*>()) {
    QAction* action = b->defaultAction();
    const QString caption = action == actShowProperties    ? QStringLiteral("Options")
                            : action == actConfigVariables ? QStringLiteral("Variables")
                            : action == actShowLegend      ? QStringLiteral("Legend")
                                                           : QString();
    if (caption.isEmpty()) continue;
    // The button drops its default action and is rebound with the shorter caption through
    // BindButtonToAction. Buttons of the other actions keep the action's own text.
    b->removeAction(action);
    BindButtonToAction(b, action, caption);
  }
  // pnlLeft->layout() is the vertical layout set in BuildPages, so BuildPages must run before this
  // method.
  pnlLeft->layout()->addWidget(nbNavigation);
  // Narrower, the captions of the bar would not be readable.
  pnlLeft->setMinimumWidth(96);
  pnlLeft->setStyleSheet(QStringLiteral(
      "QWidget#pnlLeft { background: #eef3e6; }"
      "QToolBox::tab { background: #b1ca93; color: #1f2d12; font-weight: bold; border: 1px solid #8fa873;"
      " border-radius: 3px; min-width: 80px; }"
      "QToolBox::tab:selected { background: #9ebb7b; }"
      "QToolBox > QScrollArea > QWidget > QWidget { background: #eef3e6; }"
      "QLabel[section=\"true\"] { color: #4d5e3a; font-style: italic; font-size: 8pt;"
      " border-bottom: 1px solid #9fb487; margin-top: 4px; }"
      "QToolButton { font-size: 8pt; }"));
}

void TfrmMain::AddPage(TPage* page) {
  pcMain->addWidget(page);
}

void TfrmMain::BuildPages() {
  // A splitter holds the navigation panel and the page stack. Stretch factor 1 gives extra width
  // to the pages when the window grows, and the page stack cannot be collapsed.
  auto* central = new QSplitter(this);
  central->setObjectName(QStringLiteral("splMain"));
  pnlLeft = new QWidget(central);
  pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
  auto* left = new QVBoxLayout(pnlLeft);
  left->setContentsMargins(0, 0, 0, 0);
  pcMain = new QStackedWidget(central);
  pcMain->setObjectName(QStringLiteral("pcMain"));
  central->addWidget(pnlLeft);
  central->addWidget(pcMain);
  central->setStretchFactor(1, 1);
  central->setCollapsible(1, false);
  setCentralWidget(central);

  // topicActions_ is already filled by BuildActions when the home page receives it together with
  // the database actions.
  THomePageActions homeActions;
  homeActions.SelectMainDatabase = actSelectDatabaseZELVAN;
  homeActions.SelectAIDatabase = actSelectDatabaseAI;
  homeActions.TopicPages = topicActions_;
  tsHome = new THomePage(data_, homeActions, pcMain);
  // The batch page is a child of the home page rather than of the stack. ShowHelpOnPage relies on
  // this when it checks whether it is visible while Home is shown.
  tsASB = new TBatchPage(data_, tsHome);
  tsHome->SetBatchPage(tsASB);
  AddPage(tsHome);
  for (TTopicType t : {ttPesticide, ttApplication, ttAquatic, ttTerrestrial, ttBees, ttNTA, ttGroundwater, ttDietary}) {
    topicPages_[t] = new TTopicPage(t, data_, pcMain);
    AddPage(topicPages_[t]);
  }
  tsResults = new TResultsPage(pcMain);
  AddPage(tsResults);
  tsCompare = new TComparePage(pcMain);
  AddPage(tsCompare);
  tsConfigVars = new TVariablesPage(data_, pcMain);
  AddPage(tsConfigVars);
  tsPesticideList = new TPesticideListPage(data_.aqryAIlist, pcMain);
  AddPage(tsPesticideList);
  tsHelp = new THelpPage(pcMain);
  AddPage(tsHelp);

  // Runs on every page switch. The page left gets PageExit and the new one PageEnter. Returning to
  // Home from another page refreshes the assessment summary, and Print is enabled only on the
  // results page. previousPage_ keeps the page for the next switch.
  connect(pcMain, &QStackedWidget::currentChanged, this, [this](int) {
    auto* now = qobject_cast<TPage*>(pcMain->currentWidget());
    if (auto* before = qobject_cast<TPage*>(previousPage_); before && before != now) before->PageExit();
    if (now && now != previousPage_) now->PageEnter();
    if (now == tsHome && previousPage_ && previousPage_ != tsHome) UpdateAssessmentInfo();
    actPrint->setEnabled(now == tsResults);
    previousPage_ = now;
  });
}

// ---------------------------------------------------------------- start-up

void TfrmMain::FormCreate(TfrmSplash* splash) {
  // The splash is optional; each step advances it only when it is present.
  const auto step = [splash] {
    if (splash) splash->Step();
  };
  // Lock, settings, first-start copies, translation table and manager: the
  // window shows what they found.
  startup_ = std::make_unique<TStartup>(data_);
  startup_->Run(QCoreApplication::applicationDirPath());
  properties_ = &startup_->Properties();
  manager_ = &startup_->Manager();
  const bool firstStart = startup_->FirstStart();
  // A second running instance only sets terminateRequested_ and shows the message here; the
  // start-up continues below.
  if (startup_->SecondInstance()) {
    terminateRequested_ = true;
    if (splash) splash->hide();
    ShowInformation(TStartup::SingleInstanceMessage());
  }
  step();
  ShowPage(tsHome);

  // The stored placement is applied first; on a first start the centring below replaces it.
  properties_->ApplyWindowPosition(*this);
  if (firstStart) {
    // No placement stored yet: centre the window on the screen it opens on.
    if (const QScreen* screen = this->screen()) {
      const QRect available = screen->availableGeometry();
      // The size is limited to the screen, then raised to the minimum. On a 1920x1040 screen,
      // 1024x768 centres at left 448, top 136. On an 800x600 screen the rectangle stays 1024x768
      // and centres at left -112, top -84. The clamp then moves it to (0,0), so its top-left
      // corner stays on screen.
      QRect r(QPoint(), size().boundedTo(available.size()).expandedTo(minimumSize()));
      r.moveCenter(available.center());
      r.moveTopLeft(QPoint(std::max(r.left(), available.left()), std::max(r.top(), available.top())));
      setGeometry(r);
    }
    // Marks the placement as done, so FormActivate does not apply the stored one over the centred
    // rectangle.
    positionApplied_ = true;
  }
  // The stored width is clamped to the panel minimum by SetLeftPanelWidth; showEvent applies it
  // again once the splitter has its real width.
  SetLeftPanelWidth(properties_->Pos_LeftPanelWidth);
  step();
  setWindowTitle(QStringLiteral("Zelvan ") + GetVersionText(false, false) + QStringLiteral(" Build ") +
                 GetVersionText(false, true));
  step();
  if (startup_->TranslationLoaded()) TLanguage::TranslateApplication();
  // After translation: the letters belong to the texts shown.
  AssignAccessLetters(menuBar());
  step();
  // Runs here because it needs both the built toolbar and the settings folder that start-up has
  // just found.
  LoadToolbarLayout();
  step();
  // The workspace needs the home and topic pages and the manager, so it can only be created now.
  workspace_ = new TWorkspace(*tsHome, topicPages_, data_, *manager_, this);
  // Triggering the topic action first moves the lookup to the current assessment's item.
  // SelectItemById then moves it to the requested id, so the requested item wins.
  const auto showItem = [this](int topic, int id) {
    topicActions_.at(topic)->trigger();
    workspace_->ItemFrame(topic)->SelectItemById(id);
  };
  connect(workspace_, &TWorkspace::ShowTopicRequested, this, showItem);
  connect(tsCompare, &TComparePage::ShowItemRequested, this, showItem);
  connect(tsCompare, &TComparePage::ReportRequested, this, &TfrmMain::WriteReport);
  // Home's report request runs actReport, which keeps its readiness check.
  connect(tsHome, &THomePage::ReportRequested, actReport, &QAction::trigger);
  connect(workspace_, &TWorkspace::ShowResultsRequested, this, &TfrmMain::ShowResults);
  connect(workspace_, &TWorkspace::UnsavedChangesChanged, this, &TfrmMain::ShowUnsavedMark);
  connect(workspace_, &TWorkspace::StatusMessage, this,
          [this](const QString& text) { statusBar()->showMessage(text, StatusMessageTimeout); });
  workspace_->SetSaveAutomatically(properties_->savefilesperiodically);
  TBatchPageHost batchHost;
  // These callbacks read the settings when called, so the batch page sees the names of databases
  // opened later.
  batchHost.ChooseSource = [this](const QString& title, const QString& filter) {
    return ChooseOpenFile(this, title, filter);
  };
  batchHost.MainDatabase = [this] { return properties_->DatabaseNameZELVAN; };
  batchHost.AIDatabase = [this] { return properties_->DatabaseNameAI; };
  batchHost.StatusMessage = [this](const QString& text) { statusBar()->showMessage(text, StatusMessageTimeout); };
  batchHost.RunFinished = [this] {
    if (pcMain->currentWidget() == tsHome) UpdateAssessmentInfo();
  };
  tsASB->Attach(*manager_, *properties_, batchHost);
  // Shows one batch case the way ShowResults shows the current assessment, but for the assessment
  // the batch page passes. A null assessment or a topic that is not an area is ignored.
  connect(tsASB, &TBatchPage::ShowCaseResults, this, [this](const TPRA* pra, int area) {
    if (!pra || !IsAreaTopicType(area)) return;
    TTopicPage* page = topicPages_.at(area);
    tsResults->SetDatabaseFiles({properties_->DatabaseNameZELVAN, properties_->DatabaseNameAI});
    tsResults->ShowResults(*pra, area, page->Header()->text(), TArtwork::PageColour(page->objectName()));
    tsResults->ShowSafeDose(SafeDoseAreaText(ComputeSafeDose(*pra, manager_->Service->VariableList), area));
    ShowPage(tsResults);
  });
  workspace_->SetupFrames();
  step();

  // The main database comes from start-up when it names one; otherwise the user is asked at once.
  if (const QString main = startup_->DatabaseToOpen(dkMain); !main.isEmpty())
    LoadDatabase(main, dkMain);
  else
    actSelectDatabaseZELVAN->trigger();
  if (const QString ai = startup_->DatabaseToOpen(dkAI); !ai.isEmpty()) LoadDatabase(ai, dkAI);
  // A file that opened but lacks the catalogue keeps the connection: no second prompt then.
  if (!data_.IsConnected(dkMain)) actSelectDatabaseZELVAN->trigger();
  step();

  UpdateBatchTabVisibility();
  // A batch source chosen at start-up opens only when it carries a file name.
  if (const TStartup::TBatchSourceChoice source = startup_->BatchSourceToOpen(); !source.File.isEmpty())
    tsASB->OpenSource(source.File, source.Kind);
  step();
  // Assessment setup runs only with a main database open; without one, only the headers are
  // coloured. A first start, or a stored id that is nonzero but no longer shows, falls back to the
  // reference items. A stored id of 0 after an earlier start selects nothing here.
  if (manager_->IsOpen(dkMain)) {
    step();
    step();
    step();
    ColourPageHeaders();
    // The assessment of the last close; the reference one when it is gone.
    if (firstStart || (properties_->LastPRAId != 0 && !workspace_->ShowSavedPRA(properties_->LastPRAId)))
      workspace_->SelectReferenceItems();
    UpdateAssessmentInfo();
    tsASB->StartChoices(manager_->CurrentPRA.get());
  } else {
    ColourPageHeaders();
  }
  ShowPage(tsHome);
  // The saved page reopens only after an earlier run and with the manager ready; otherwise Home
  // stays.
  if (manager_->IsReady() && !firstStart) ShowLastPage(properties_->LastPage);
  UpdateBatchTabVisibility();
  step();
}

// Reopens a page by the object name closeEvent stored. The first loop matches the comparison,
// variables, help and pesticide-list pages; for the topic actions in that list the test is always
// false. The second loop matches the topic pages. A name that matches neither, such as the results
// page, leaves Home shown.
void TfrmMain::ShowLastPage(const QString& name) {
  // The results page holds nothing after a start: Home instead.
  for (QAction* action :
       {actPagePesticide, actPageApplication, actPageAquatic, actPageTerrestrial, actPageBees, actPageNTA,
        actPageGroundwater, actPageDietary, actCompare, actConfigVariables, actShowHelp, actPesticideList}) {
    const bool fits = action == actCompare           ? name == tsCompare->objectName()
                      : action == actConfigVariables ? name == tsConfigVars->objectName()
                      : action == actShowHelp        ? name == tsHelp->objectName()
                      : action == actPesticideList   ? name == tsPesticideList->objectName()
                                                     : false;
    if (fits) {
      // Going through the action keeps its side effects, such as the ShowList check for the
      // pesticide list.
      action->trigger();
      return;
    }
  }
  for (int t = 0; t < TOPIC_TYPE_COUNT; ++t)
    if (topicPages_[t]->objectName() == name) {
      topicActions_[t]->trigger();
      return;
    }
}

// The plain titles are cached on the first call, so the " *" mark is added to the original text
// and removed again rather than stacking: "T" becomes "T *" and later goes back to "T".
void TfrmMain::ShowUnsavedMark(bool unsaved) {
  if (title_.isEmpty()) title_ = windowTitle();
  if (praFrameTitle_.isEmpty()) praFrameTitle_ = tsHome->PRAFrame()->title();
  setWindowTitle(unsaved ? title_ + QStringLiteral(" *") : title_);
  tsHome->PRAFrame()->setTitle(unsaved ? praFrameTitle_ + QStringLiteral(" *") : praFrameTitle_);
}

// Returns whether start-up opened the file. Kind dkTavex only opens. The main and AI kinds also
// update the home page's database text and, once both are open, build the variable frames and the
// comparison columns.
bool TfrmMain::LoadDatabase(const QString& fileName, int kind) {
  // Whatever connecting finds wrong is said in one message, after the busy cursor.
  const TMessageBatch messages;
  bool opened = false;
  {
    // A file another program holds locked keeps this waiting for the engine's
    // busy timeout: the cursor says so, the message after it why.
    const TWaitCursor busy;
    opened = startup_->OpenDatabase(fileName, kind);
  }
  if (!opened) {
    // The box shows that nothing usable is open; a refused file leaves the
    // database that was working open, and its name shown.
    if (kind != dkTavex && !manager_->IsOpen(kind)) tsHome->SetDatabaseText(kind, QString());
    return false;
  }
  // Whichever of the main and AI databases opens second builds the panels.
  if (kind != dkTavex && manager_->IsOpen(dkMain) && manager_->IsOpen(dkAI)) {
    workspace_->BuildVariableFrames();
    workspace_->BindVariableFrames(manager_->EditPRA.get());
  }
  // Only a newly opened main database reconnects the batch page's lookups.
  if (kind == dkMain) tsASB->ConnectLookups();
  // The comparison columns once both databases are open (again after another
  // main database: the catalogue may differ).
  if (kind != dkTavex && manager_->IsReady() && manager_->IsOpen(dkMain) && manager_->IsOpen(dkAI) &&
      (kind == dkMain || tsCompare->Columns().empty()))
    tsCompare->CreateColumns(data_, *manager_, *properties_);
  if (kind != dkTavex) tsHome->SetDatabaseText(kind, fileName);
  return true;
}

void TfrmMain::SelectDatabase(int kind) {
  // Any kind other than dkMain gets the AI title.
  const QString title = kind == dkMain ? QStringLiteral("Select ZELVAN database")
                                       : QStringLiteral("Select Active Ingredient (AI) database");
  QString file = ChooseOpenFile(this, title, DatabaseFilter);
  if (file.isEmpty()) return;
  if (IsAccessDatabaseName(file)) {
    // Opened as the SQLite copy it is converted into; the Access file is only read.
    try {
      // The converted copy goes to the settings folder; a conversion error is shown as a warning
      // and nothing is opened.
      file = UseConvertedAccessDatabase(file, properties_->GetSettingsFolder());
    } catch (const EZelvanError& e) {
      ShowWarning(e.Message());
      return;
    }
    // An empty name from the conversion also stops without opening anything.
    if (file.isEmpty()) return;
  }
  // Set by hand and restored on both the normal and the exception path; the catch rethrows, so the
  // caller still sees the error.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const TMessageBatch messages;
  try {
    // A refused file changes nothing on screen.
    if (LoadDatabase(file, kind)) {
      // After a new file, the first assessment of the list is selected when the assessment query
      // is open.
      if (data_.aqryPRA->Active()) tsHome->PRAFrame()->SelectFirst();
      UpdateAssessmentInfo();
    }
  } catch (...) {
    QApplication::restoreOverrideCursor();
    throw;
  }
  QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------- pages

void TfrmMain::WriteReport(const std::vector<const TPRA*>& pras) {
  // Nothing happens without a ready manager or with an empty list. The list comes from actReport,
  // holding the current assessment, or from the comparison page.
  if (!manager_ || !manager_->IsReady() || pras.empty()) return;
  const QString path = ChooseReportFile(this);
  if (path.isEmpty()) return;
  // The sources record both database names and the time of writing.
  const TReportSources sources{properties_->DatabaseNameZELVAN, properties_->DatabaseNameAI,
                               QDateTime::currentDateTime()};
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QString error;
  try {
    // Returns an error text, empty on success; the wait cursor is restored before any message box
    // appears.
    error = WriteAssessmentReport(path, pras, manager_->Service->VariableList, sources);
  } catch (...) {
    QApplication::restoreOverrideCursor();
    throw;
  }
  QApplication::restoreOverrideCursor();
  if (!error.isEmpty()) {
    ShowError(QStringLiteral("The report was not written.\n%1").arg(error));
    return;
  }
  // Only a written report is offered for opening and named in the status bar.
  OfferToOpen(path);
  statusBar()->showMessage(QStringLiteral("Report written to \"%1\"").arg(path), StatusMessageTimeout);
}

void TfrmMain::ShowHelpOnPage() {
  // The guide section is found from the current page's object name. On Home with the batch page
  // visible, the batch page's name is used instead.
  QWidget* page = CurrentPage();
  QString name = page ? page->objectName() : QString();
  if (page == tsHome && tsASB->isVisible()) name = tsASB->objectName();
  // On the guide itself F1 stays where the reader is.
  if (page == tsHelp) return;
  ShowPage(tsHelp);
  tsHelp->ShowSectionOf(name);
}

void TfrmMain::ShowPage(QWidget* page) {
  // A switch to another page fires the currentChanged handler set in BuildPages. Asking for the
  // page already shown changes nothing and fires nothing.
  pcMain->setCurrentWidget(page);
}

void TfrmMain::UpdateAssessmentInfo() {
  // Before FormCreate creates the workspace, this does nothing.
  if (workspace_) workspace_->UpdateAssessmentInfo();
}

QWidget* TfrmMain::CurrentPage() const {
  return pcMain->currentWidget();
}

void TfrmMain::ColourPageHeaders() {
  // Widgets in the stack that are not TPage are skipped.
  for (int i = 0; i < pcMain->count(); ++i)
    if (auto* page = qobject_cast<TPage*>(pcMain->widget(i))) page->ColourHeader();
}

void TfrmMain::ShowResults(int area) {
  // Needs a current assessment and an area topic; otherwise the shown page stays.
  if (!manager_ || !manager_->CurrentPRA || !IsAreaTopicType(area)) return;
  TTopicPage* page = topicPages_.at(area);
  tsResults->SetDatabaseFiles({properties_->DatabaseNameZELVAN, properties_->DatabaseNameAI});
  // The topic page's header text and colour label the results; the safe dose text is computed for
  // the same area.
  tsResults->ShowResults(*manager_->CurrentPRA, area, page->Header()->text(), TArtwork::PageColour(page->objectName()));
  tsResults->ShowSafeDose(
      SafeDoseAreaText(ComputeSafeDose(*manager_->CurrentPRA, manager_->Service->VariableList), area));
  ShowPage(tsResults);
}

void TfrmMain::UpdateBatchTabVisibility() {
  // With no settings loaded, the batch tab stays hidden.
  tsHome->SetBatchPageVisible(properties_ && properties_->UseApplicationScenarioBatchFile);
}

void TfrmMain::ShowProperties() {
  TfrmOptionsDialog dialog(*properties_, this);
  // Settings are written only when the dialog is accepted, but automatic saving and the batch tab
  // are reapplied either way.
  if (dialog.exec() == QDialog::Accepted) properties_->SaveSettings();
  if (workspace_) workspace_->SetSaveAutomatically(properties_->savefilesperiodically);
  UpdateBatchTabVisibility();
}

// ---------------------------------------------------------------- toolbar

QString TfrmMain::ToolbarLayoutFile() const {
  // One file name for reading and writing: Linux file names are case-sensitive.
  return properties_->GetSettingsFolder() + QStringLiteral("toolbar.bin");
}

void TfrmMain::LoadToolbarLayout() {
  QFile file(ToolbarLayoutFile());
  // Without a readable file, for example on a first start, the default toolbar stays.
  if (!file.open(QIODevice::ReadOnly)) return;
  // At most what a toolbar of all actions, each with a separator, can hold:
  // a damaged or foreign file cannot hold up the start.
  const int actions = static_cast<int>(findChildren<QAction*>(Qt::FindDirectChildrenOnly).size());
  // Reads at most 64 KiB and drops empty lines. With 30 actions, for example, at most 62 lines are
  // kept: the header plus 61 entries.
  const QStringList lines =
      QString::fromUtf8(file.read(64 * 1024)).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(0, 2 * actions + 2);
  if (lines.value(0) != QLatin1String("zelvan-toolbar 1")) return; // not a layout of ours: keep the default
  // The bar is cleared only after the header has matched.
  ActionToolBar1->clear();
  for (const QString& line : lines.mid(1)) {
    if (line == QLatin1String("-")) {
      ActionToolBar1->addSeparator();
    } else if (auto* action = findChild<QAction*>(line.trimmed(), Qt::FindDirectChildrenOnly)) {
      ActionToolBar1->addAction(action);
    }
  }
}

void TfrmMain::SaveToolbarLayout() const {
  // Writes the header, then one line per toolbar entry: "-" for a separator, otherwise the
  // action's object name, ending with a newline. Actions without a name give empty lines, which
  // loading skips.
  QStringList lines{QStringLiteral("zelvan-toolbar 1")};
  for (QAction* a : ActionToolBar1->actions())
    lines << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
  QString error;
  // A write failure is only logged; closing goes on.
  if (!WriteWholeFile(ToolbarLayoutFile(), lines.join(QLatin1Char('\n')).toUtf8() + '\n', &error))
    qWarning("Cannot save the toolbar layout to %s: %s", qPrintable(ToolbarLayoutFile()), qPrintable(error));
}

void TfrmMain::CustomizeToolbar() {
  QList<QAction*> all;
  for (QAction* a : findChildren<QAction*>(Qt::FindDirectChildrenOnly))
    if (!a->objectName().isEmpty() && a->isVisible()) all << a;
  auto* dialog = new TfrmCustomizeToolbar(ActionToolBar1, all, this);
  // Non-modal and freed when closed, so the main window stays usable while it is open.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->show();
}

// ---------------------------------------------------------------- events

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
  // A double-click on the toolbar is consumed and opens the customize dialog; every other event
  // goes on to the base class.
  if (event->type() == QEvent::MouseButtonDblClick) {
    if (watched == ActionToolBar1) {
      CustomizeToolbar();
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

bool TfrmMain::event(QEvent* event) {
  // FormActivate runs on each activation, before the base class handles the event.
  if (event->type() == QEvent::WindowActivate) FormActivate();
  return QMainWindow::event(event);
}

void TfrmMain::FormActivate() {
  activated_ = true;
  // The stored placement is applied on the first activation of a normal window, once only; a first
  // start has already set positionApplied_ and skips this. FitToScreen adjusts the stored
  // rectangle to the screen.
  if (!positionApplied_ && !isMinimized() && !isMaximized() && properties_) {
    const TPropertiesGUI::TWindowPosition pos = properties_->ReadWindowPosition();
    setGeometry(TPropertiesGUI::FitToScreen(*this, QRect(pos.Left, pos.Top, pos.Width, pos.Height)));
    positionApplied_ = true;
  }
  // Coming back to the window on Home gives keyboard focus to the assessment lookup.
  if (CurrentPage() == tsHome && tsHome->PRAFrame()->isVisible()) tsHome->PRAFrame()->Lookup()->setFocus();
}

void TfrmMain::changeEvent(QEvent* event) {
  // Minimising stores the placement with the state the window had before, so
  // the next start does not open minimised.
  if (event->type() == QEvent::WindowStateChange && isMinimized() && properties_) {
    // The state before minimising decides what is stored: a window maximised and then minimised
    // stores "wsMaximized".
    const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
    StoreWindowLayout(before & Qt::WindowMaximized ? QStringLiteral("wsMaximized") : QStringLiteral("wsNormal"));
  }
  QMainWindow::changeEvent(event);
}

void TfrmMain::keyPressEvent(QKeyEvent* event) {
  const QWidget* focus = QApplication::focusWidget();
  // Escape minimises only when no widget has focus, or the window itself has it; in any child
  // widget the key goes on as usual.
  if (event->key() == Qt::Key_Escape && (focus == nullptr || focus == this)) {
    showMinimized();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void TfrmMain::SetLeftPanelWidth(int width) {
  // Never narrower than the panel minimum: 80 becomes 96. The stack gets the rest of the window
  // width, at least 1; for a 1024-pixel window and 105, the sizes are 105 and 919.
  leftPanelWidth_ = std::max(width, pnlLeft->minimumWidth());
  if (auto* splitter = qobject_cast<QSplitter*>(centralWidget()))
    splitter->setSizes({leftPanelWidth_, std::max(this->width() - leftPanelWidth_, 1)});
}

void TfrmMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // The splitter knows its real width only once shown.
  if (!leftPanelShown_) {
    leftPanelShown_ = true;
    // Runs on the first show only, and is deferred to the event loop so the splitter has its final
    // size when the width is applied.
    QTimer::singleShot(0, this, [this] { SetLeftPanelWidth(leftPanelWidth_); });
  }
}

void TfrmMain::StoreWindowLayout(const QString& state) {
  properties_->SaveWindowPosition(*this, state);
  // The panel's current width is stored for SetLeftPanelWidth at the next start.
  properties_->Pos_LeftPanelWidth = pnlLeft->width();
}

// Hides the window behind the closing window and steps that window seven times. It then sets
// closing_, which makes closeEvent skip the minimise and unsaved-changes checks.
void TfrmMain::CleanUpOnClose() {
  TfrmAppClosing closingWindow(this);
  closingWindow.show();
  hide();
  for (int i = 0; i < 7; ++i)
    closingWindow.Step();
  closing_ = true;
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  // The page name is taken before Home is triggered below, because that switch changes the current
  // page.
  const QString page = CurrentPage() ? CurrentPage()->objectName() : QString();
  // actPageHome also refreshes the lookups and the assessment summary before the question is
  // asked.
  actPageHome->trigger();
  if (AskConfirmation(TLanguage::Translate(QStringLiteral("Do you want to close Zelvan?")), mbYes | mbNo, mbNo) !=
      mbYes) {
    event->ignore();
    return;
  }
  // The placement is stored even when the close ends in minimising.
  StoreWindowLayout();
  if (!closing_) {
    // With this option set, the close button minimises the window and the rest of the close below
    // is skipped.
    if (properties_->MinimizeOnCloseButton) {
      event->ignore();
      showMinimized();
      return;
    }
    // Choices not saved are not dropped without asking.
    if (workspace_ && !workspace_->ConfirmUnsavedChanges()) {
      event->ignore();
      return;
    }
    CleanUpOnClose();
  }
  // The shown assessment and page become the start point of the next run, through FormCreate and
  // ShowLastPage.
  if (workspace_) properties_->LastPRAId = workspace_->ShownPRAId();
  properties_->LastPage = page;
  // The window closes: keep everything for the next start.
  properties_->Actioncount = static_cast<int>(findChildren<QAction*>(Qt::FindDirectChildrenOnly).size());
  properties_->SaveWindowPosition(*this);
  properties_->SaveSettings();
  // The toolbar file is written last, after the settings.
  SaveToolbarLayout();
  event->accept();
}
