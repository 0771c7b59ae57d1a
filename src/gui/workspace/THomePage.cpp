/*
 * Builds the Home page and passes its user actions on. The constructor assembles three parts: the
 * database group, the PRA management frame with Save and Report buttons, and a tab widget whose
 * first tab is the scenario selection. The Save and Report buttons only emit signals. The window
 * then fills the page through setters: database paths, the batch tab, safe dose texts and the risk
 * profile. An event filter on the two path boxes turns a double-click into opening the database's
 * folder. The lookups and the assessment frames are kept in arrays so the window can reach them by
 * topic or by area order.
 */
#include "gui/workspace/THomePage.h"

#include "core/calc/uSafeDose.h"
#include "core/report/uSafeDoseText.h"
#include "gui/report/TRiskProfile.h"

#include "core/data/Tdm.h"
#include "gui/app/TArtwork.h"
#include "gui/app/TLookupCombo.h"
#include "gui/app/uUtils.h"
#include "gui/workspace/TframeAssessment.h"
#include "gui/workspace/TframeManageItem.h"

#include <QAction>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// actions_ is set in the initialiser list because both Build helpers read it. pcApplication is
// created before BuildScenarioSelection, which uses it as the parent of its tab. The database
// group and the PRA frame share the top row in a 3:2 stretch.
THomePage::THomePage(Tdm& data, const THomePageActions& actions, QWidget* parent)
    : TPage(QStringLiteral("tsHome"), QStringLiteral("Home"), QStringLiteral("Pesticide Risk Assessment"), parent),
      actions_(actions) {
  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);
  auto* top = new QHBoxLayout;
  top->addWidget(BuildDatabaseGroup(body), 3, Qt::AlignTop);

  auto* praFrame = new QWidget(body);
  auto* praLayout = new QHBoxLayout(praFrame);
  praLayout->setContentsMargins(0, 0, 0, 0);
  frameManagePRA = new TframeManageItem(praFrame);
  frameManagePRA->setObjectName(QStringLiteral("frameManagePRA"));
  frameManagePRA->setTitle(QStringLiteral("Manage Pesticide Risk Assessment"));
  praLayout->addWidget(frameManagePRA, 1);
  auto* save = new QPushButton(TArtwork::Icon(QStringLiteral("save")), QStringLiteral("Save"), praFrame);
  save->setObjectName(QStringLiteral("btnSavePRA"));
  save->setToolTip(QStringLiteral("Save the current selection in the chosen PRA"));
  // The page saves nothing itself; the receiver of SavePRARequested does the work, and the same
  // holds for ReportRequested.
  connect(save, &QPushButton::clicked, this, &THomePage::SavePRARequested);
  auto* report = new QPushButton(QStringLiteral("Report…"), praFrame);
  report->setObjectName(QStringLiteral("btnReport"));
  report->setToolTip(QStringLiteral("The assessment report of the choices on screen, as PDF or HTML"));
  connect(report, &QPushButton::clicked, this, &THomePage::ReportRequested);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(save);
  buttons->addWidget(report);
  buttons->addStretch();
  praLayout->addLayout(buttons);
  top->addWidget(praFrame, 2);
  layout->addLayout(top);

  pcApplication = new QTabWidget(body);
  pcApplication->setObjectName(QStringLiteral("pcApplication"));
  // The batch tab is only appended later by SetBatchPage, so the scenario selection stays at index
  // 0.
  pcApplication->addTab(BuildScenarioSelection(data), QStringLiteral("Scenario selection"));
  layout->addWidget(pcApplication, 1);
  PageLayout()->addWidget(body);
}

// Each call of the lambda fills one grid row: the caption, then a read-only path box with a
// placeholder, then a ". . ." tool button bound to the window's action.
QWidget* THomePage::BuildDatabaseGroup(QWidget* parent) {
  auto* database = new QGroupBox(QStringLiteral("Database "), parent);
  database->setObjectName(QStringLiteral("gbDatabase"));
  auto* dbLayout = new QGridLayout(database);
  const auto edit = [&](QLineEdit*& e, const char* name, const QString& text, const QString& hint, QAction* action,
                        int row, const QString& caption) {
    e = new QLineEdit(text, database);
    e->setObjectName(QLatin1String(name));
    e->setToolTip(hint);
    e->setReadOnly(true);
    // Lets this page's eventFilter see double-clicks on the path box.
    e->installEventFilter(this);
    auto* button = new QToolButton(database);
    // The name minus its first three letters: "edtDatabaseZELVAN" gives "btnDatabaseZELVAN".
    button->setObjectName(QStringLiteral("btn") + QLatin1String(name).mid(3));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    BindButtonToAction(button, action, QStringLiteral(". . ."));
    dbLayout->addWidget(new QLabel(caption, database), row, 0);
    dbLayout->addWidget(e, row, 1);
    dbLayout->addWidget(button, row, 2);
  };
  edit(edtDatabaseZELVAN, "edtDatabaseZELVAN", QStringLiteral("[select a ZELVAN database]"),
       QStringLiteral("Select ZELVAN Database"), actions_.SelectMainDatabase, 0, QStringLiteral("ZELVAN"));
  edit(edtDatabaseAI, "edtDatabaseAI", QStringLiteral("[select an AI database]"),
       QStringLiteral("Select Active Ingredient Database"), actions_.SelectAIDatabase, 1, QStringLiteral("AI"));
  // A Maximum vertical policy keeps the group no taller than its rows, so the top row does not
  // take room from the tabs.
  database->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  return database;
}

// Builds the scenario tab. It lays out the eight lookups and stores them in lookups_ by topic. It
// adds one TframeAssessment per area in HomeAreaOrder and stores them in assessments_. The panels
// sit in a scroll area split beside the risk profile, with the safe dose label underneath.
QWidget* THomePage::BuildScenarioSelection(Tdm& data) {
  auto* tsScenSelect = new QWidget(pcApplication);
  tsScenSelect->setObjectName(QStringLiteral("tsScenSelect"));
  auto* selLayout = new QVBoxLayout(tsScenSelect);
  auto* lookups = new QGridLayout;
  const struct {
    TTopicType Topic;
    const char* Name;
    const char* Caption;
  } items[] = {{ttPesticide, "lkpAI", "Pesticide"},
               {ttApplication, "lkpAP", "Application Scheme"},
               {ttAquatic, "lkpAQ", "Aquatic"},
               {ttTerrestrial, "lkpTE", "Terrestrial"},
               {ttGroundwater, "lkpGW", "Groundwater"},
               {ttDietary, "lkpDI", "Dietary"},
               {ttBees, "lkpBE", "Bees"},
               {ttNTA, "lkpNT", "NTA"}};
  // Each item takes two grid rows: its caption at row 2*(n/4) and its lookup box one row below, in
  // column n%4, so four items fit per band. For example, n = 5 (Dietary) puts the caption at row
  // 2, column 1 and the box at row 3, column 1.
  int n = 0;
  for (const auto& item : items) {
    auto* box = new QWidget(tsScenSelect);
    // mid(3) drops "lkp", so "lkpAI" yields "gbAI" here, "lblLkpAI" for the caption and "btnGoAI"
    // for the button.
    box->setObjectName(QStringLiteral("gb") + QLatin1String(item.Name).mid(3));
    auto* boxLayout = new QHBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->setSpacing(2);
    auto* caption = new QLabel(QLatin1String(item.Caption), box);
    caption->setObjectName(QStringLiteral("lblLkp") + QLatin1String(item.Name).mid(3));
    lookups->addWidget(caption, 2 * (n / 4), n % 4);
    auto* lookup = new TLookupCombo(box);
    lookup->setObjectName(QLatin1String(item.Name));
    lookup->SetDataSet(data.GetDataSource(item.Topic));
    // The array is indexed by TTopicType so that Lookup(topicType) finds the combo. Topics not
    // listed in items stay null.
    lookups_[item.Topic] = lookup;
    boxLayout->addWidget(lookup, 1);
    auto* go = new QToolButton(box);
    go->setObjectName(QStringLiteral("btnGo") + QLatin1String(item.Name).mid(3));
    // The button shows and triggers the window's action for that topic's page, so its icon and
    // enabled state follow the action.
    go->setDefaultAction(actions_.TopicPages[item.Topic]);
    go->setToolButtonStyle(Qt::ToolButtonIconOnly);
    go->setIconSize(QSize(16, 16));
    go->setAutoRaise(true);
    boxLayout->addWidget(go);
    lookups->addWidget(box, 2 * (n / 4) + 1, n % 4);
    ++n;
  }
  selLayout->addLayout(lookups);
  auto* assessments = new QGroupBox(QStringLiteral("Assessments"), tsScenSelect);
  assessments->setObjectName(QStringLiteral("gbAssessments"));
  auto* aLayout = new QGridLayout(assessments);
  aLayout->setContentsMargins(4, 4, 4, 4);
  aLayout->setVerticalSpacing(2);
  aLayout->addWidget(TframeAssessment::BuildHeading(assessments), 0, 0);
  auto* panels = new QWidget(assessments);
  panels->setObjectName(QStringLiteral("pnlAssessments"));
  auto* panelLayout = new QVBoxLayout(panels);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  panelLayout->setSpacing(0);
  // Frames are appended in HomeAreaOrder; ShowSafeDose relies on this to pair frame i with area i.
  for (TTopicType area : HomeAreaOrder) {
    auto* frame = new TframeAssessment(panels);
    frame->setObjectName(QStringLiteral("frameAssessment") + TopicTypeToName(area));
    panelLayout->addWidget(frame);
    assessments_.push_back(frame);
  }
  panelLayout->addStretch();
  // On a small screen the panels scroll rather than lose the last ones.
  auto* scroll = new QScrollArea(assessments);
  scroll->setObjectName(QStringLiteral("sbAssessments"));
  scroll->setWidget(panels);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The risk profile beside the panels; it gives way to them on a narrow
  // window and can be dragged away.
  auto* split = new QSplitter(Qt::Horizontal, assessments);
  split->setObjectName(QStringLiteral("splAssessments"));
  split->addWidget(scroll);
  riskProfile_ = new TRiskProfile(split);
  riskProfile_->setMinimumWidth(0);
  split->addWidget(riskProfile_);
  // The panels keep the width their content needs; the profile takes the rest
  // (none at 1024 pixels: it can be dragged out, or read on the results page).
  scroll->setMinimumWidth(panels->minimumSizeHint().width() + scroll->verticalScrollBar()->sizeHint().width());
  // Only the profile stretches, and only the profile can collapse, since its minimum width is 0.
  split->setStretchFactor(0, 0);
  split->setStretchFactor(1, 1);
  split->setCollapsible(0, false);
  aLayout->addWidget(split, 1, 0);
  aLayout->setRowStretch(1, 1);
  // The overall safe dose in a row of its own under the panels (in the
  // heading row it ran over the column captions on a narrow window); each
  // panel's tooltip gives its area's.
  lblSafeDose = new QLabel(assessments);
  lblSafeDose->setObjectName(QStringLiteral("lblSafeDose"));
  lblSafeDose->setTextFormat(Qt::RichText);
  lblSafeDose->setWordWrap(true);
  lblSafeDose->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  QFont small = lblSafeDose->font();
  // 0.9 times the label's point size, so 10 pt becomes 9 pt.
  small.setPointSizeF(small.pointSizeF() * 0.9);
  lblSafeDose->setFont(small);
  aLayout->addWidget(lblSafeDose, 2, 0);
  selLayout->addWidget(assessments, 1);
  return tsScenSelect;
}

// Any kind other than dkMain updates the AI box. An empty path puts back the same placeholder the
// box was built with.
void THomePage::SetDatabaseText(int kind, const QString& path) {
  if (kind == dkMain)
    edtDatabaseZELVAN->setText(path.isEmpty() ? QStringLiteral("[select a ZELVAN database]") : path);
  else
    edtDatabaseAI->setText(path.isEmpty() ? QStringLiteral("[select an AI database]") : path);
}

// The page is kept in batchPage_ so that SetBatchPageVisible can find its tab again.
void THomePage::SetBatchPage(QWidget* page) {
  batchPage_ = page;
  pcApplication->addTab(page, QStringLiteral("Application Scenario Batch"));
}

void THomePage::SetBatchPageVisible(bool visible) {
  // The index is looked up from the widget each time rather than stored. Before SetBatchPage has
  // run, this does nothing.
  if (batchPage_) pcApplication->setTabVisible(pcApplication->indexOf(batchPage_), visible);
}

bool THomePage::eventFilter(QObject* watched, QEvent* event) {
  // A double-click on a path opens the folder that holds the database.
  if (event->type() == QEvent::MouseButtonDblClick && (watched == edtDatabaseZELVAN || watched == edtDatabaseAI)) {
    const auto* edit = static_cast<QLineEdit*>(watched);
    const QFileInfo info(edit->text());
    // A placeholder or a missing path is not a file, so nothing opens. For a file, absolutePath
    // gives the folder that holds it, and that folder is what opens.
    if (!edit->text().isEmpty() && info.isFile()) OpenWithRegisteredProgram(info.absolutePath());
    // Returns true even when nothing opened, so the double-click never reaches the line edit.
    return true;
  }
  return TPage::eventFilter(watched, event);
}

// The label shows the short summary. Its tooltip holds the full two-line text and then the
// definition. Each panel's tooltip gets its own area's line, and the loop stops at whichever is
// shorter: the frame list or HomeAreaOrder.
void THomePage::ShowSafeDose(const TSafeDose& dose) {
  lblSafeDose->setText(SafeDoseSummary(dose));
  lblSafeDose->setToolTip(SafeDoseText(dose) + QStringLiteral("<br><br>") + SafeDoseDefinition());
  const auto& areas = HomeAreaOrder;
  for (size_t i = 0; i < assessments_.size() && i < std::size(areas); ++i)
    assessments_[i]->setToolTip(SafeDoseAreaText(dose, areas[i]));
}

// Hands the whole PRA to the chart beside the panels.
void THomePage::ShowRiskProfile(const TPRA& pra) {
  riskProfile_->SetPRA(pra);
}
