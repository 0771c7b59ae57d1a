#include "gui/batch/TBatchPage.h"

#include "core/batch/uBatchRun.h"
#include "core/batch/uBatchValidation.h"
#include "core/data/TDataSet.h"
#include "core/data/TDialogs.h"
#include "core/data/TManager.h"
#include "core/data/Tdm.h"
#include "core/model/TPRA.h"
#include "core/report/uExport.h"
#include "gui/app/TDataSetModel.h"
#include "gui/app/TLookupCombo.h"
#include "gui/app/TPropertiesGUI.h"
#include "gui/batch/TBatchGridModel.h"
#include "gui/batch/TBatchResults.h"
#include "gui/batch/TBatchSummaryView.h"
#include "gui/batch/TInputGate.h"
#include "gui/batch/TRunProgress.h"
#include "gui/report/uExportUI.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

namespace {

const char* const ExplanationLines[] = {
    "*** any visible Application Scenarios record will be processed in batch ***",
    "* Modify the selection of records by sorting and using filtering the ",
    "Sorting: ",
    "- click the column name",
    "- click again to reverse the sorting order",
    "- hold Shift to sort on more than one collumn",
    "* Filtering:",
    "- click the drop down arrow and select the item on which to filter",
    "- fine-tune and/or remove the filter using the grey bar at the bottom of the table"};

} // namespace

TBatchPage::TBatchPage(Tdm& data, QWidget* parent) : QWidget(parent), data_(data) {
  setObjectName(QStringLiteral("tsASB"));
  // Steps 1 and 2 on the left with all the height, steps 3 and 4 in a
  // column beside them: a window of 1024 x 768 shows the choices and the run
  // button without scrolling. Each side scrolls on its own when the window is
  // too small for it.
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  const auto scrolling = [this](const char* name) {
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QLatin1String(name));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    return scroll;
  };
  QScrollArea* mainScroll = scrolling("sbASB");
  QScrollArea* sideScroll = scrolling("sbASBChoices");
  outer->addWidget(mainScroll, 1);
  outer->addWidget(sideScroll);
  auto* layout = new QVBoxLayout(mainScroll->widget());
  auto* side = new QVBoxLayout(sideScroll->widget());
  side->setContentsMargins(0, layout->contentsMargins().top(), layout->contentsMargins().right(), 0);

  // Step 1: the source.
  auto* step1 = new QGroupBox(QStringLiteral("Step 1: Select application scenario data source"), this);
  step1->setObjectName(QStringLiteral("grpSelectSource"));
  auto* s1 = new QGridLayout(step1);
  auto* kindBox = new QWidget(step1);
  kindBox->setObjectName(QStringLiteral("rgASBtype"));
  auto* kinds = new QHBoxLayout(kindBox);
  kinds->setContentsMargins(0, 0, 0, 0);
  kinds->addWidget(new QLabel(QStringLiteral("Type of source:"), kindBox));
  rgASBtype = new QButtonGroup(this);
  int k = 0;
  for (const char* caption : {"MS Excel", "MS Access (Tavex RDB)"}) {
    auto* radio = new QRadioButton(QLatin1String(caption), kindBox);
    radio->setObjectName(QStringLiteral("rbASBtype%1").arg(k));
    rgASBtype->addButton(radio, k++);
    kinds->addWidget(radio);
  }
  kinds->addStretch();
  connect(rgASBtype, &QButtonGroup::idClicked, this, &TBatchPage::KindChosen);
  edtASBFileName = new QLineEdit(QStringLiteral("[select an application scenario data source]"), step1);
  edtASBFileName->setObjectName(QStringLiteral("edtASBFileName"));
  edtASBFileName->setReadOnly(true);
  edtASBFileName->setToolTip(QStringLiteral("Select a data source; this can be either a specially formatteed Excel "
                                            "sheet or a Tavex Result Databasee (RDB)"));
  auto* choose = new QPushButton(QStringLiteral("..."), step1);
  choose->setObjectName(QStringLiteral("btnDatabaseTavex"));
  choose->setToolTip(QStringLiteral("Select Application Scenario Data Source"));
  connect(choose, &QPushButton::clicked, this, &TBatchPage::SelectSource);
  // The kind above the path, so a long path keeps the whole width.
  s1->addWidget(kindBox, 0, 0, 1, 2);
  s1->addWidget(edtASBFileName, 1, 0);
  s1->addWidget(choose, 1, 1);
  s1->setColumnStretch(0, 1);
  layout->addWidget(step1);

  // Step 2: the cases, their explanation and the validation report.
  auto* step2 = new QGroupBox(QStringLiteral("Step 2: Select Application Scenarios"), this);
  step2->setObjectName(QStringLiteral("grpBatchStep2"));
  auto* s2 = new QVBoxLayout(step2);
  pcASB = new QTabWidget(step2);
  pcASB->setObjectName(QStringLiteral("pcASB"));
  // Tabs on top: their captions fit whole at any scale (on the side, the
  // last one was cut to "lts").
  pcASB->setTabPosition(QTabWidget::North);
  pcASB->setElideMode(Qt::ElideNone);
  auto* select = new QWidget(pcASB);
  select->setObjectName(QStringLiteral("tsSelect"));
  auto* sl = new QVBoxLayout(select);
  auto* counts = new QHBoxLayout;
  lblRecNo = new QLabel(QStringLiteral(".."), select);
  lblRecNo->setObjectName(QStringLiteral("lblRecNo"));
  lblBatchCaseCount1 = new QLabel(QStringLiteral(". . ."), select);
  lblBatchCaseCount1->setObjectName(QStringLiteral("lblBatchCaseCount1"));
  for (QLabel* l : {lblRecNo, lblBatchCaseCount1}) {
    QFont bold = l->font();
    bold.setBold(true);
    l->setFont(bold);
    counts->addWidget(l);
  }
  counts->addStretch();
  sl->addLayout(counts);
  cxgrdBatch = new QTableView(select);
  cxgrdBatch->setObjectName(QStringLiteral("cxgrdBatch"));
  cxgrdBatch->setEditTriggers(QAbstractItemView::NoEditTriggers);
  cxgrdBatch->setSelectionBehavior(QAbstractItemView::SelectRows);
  cxgrdBatch->setSelectionMode(QAbstractItemView::SingleSelection);
  cxgrdBatch->horizontalHeader()->setSectionsMovable(false);
  cxgrdBatch->horizontalHeader()->setSortIndicatorShown(true);
  cxgrdBatch->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder); // unsorted: the source order
  cxgrdBatch->horizontalHeader()->setSectionsClickable(true);
  cxgrdBatch->verticalHeader()->setDefaultSectionSize(20);
  cxgrdBatch->setMinimumHeight(120);
  grid_ = new TBatchGridModel(this);
  cxgrdBatch->setModel(grid_);
  connect(cxgrdBatch->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int section) { grid_->SortBy(section, QApplication::keyboardModifiers() & Qt::ShiftModifier); });
  connect(grid_, &QAbstractItemModel::rowsInserted, this, &TBatchPage::ShowCounts);
  connect(grid_, &QAbstractItemModel::rowsRemoved, this, &TBatchPage::ShowCounts);
  connect(grid_, &QAbstractItemModel::modelReset, this, &TBatchPage::ShowCounts);
  connect(grid_, &QAbstractItemModel::layoutChanged, this, &TBatchPage::ShowCounts);
  sl->addWidget(cxgrdBatch, 1);
  // The filter bar under the grid: a column, one of its values, and the filter as text.
  auto* filterBar = new QHBoxLayout;
  cbFilterColumn = new QComboBox(select);
  cbFilterColumn->setObjectName(QStringLiteral("cbFilterColumn"));
  cbFilterValue = new QComboBox(select);
  cbFilterValue->setObjectName(QStringLiteral("cbFilterValue"));
  cbFilterValue->setMinimumContentsLength(12);
  auto* addFilter = new QPushButton(QStringLiteral("Filter"), select);
  addFilter->setObjectName(QStringLiteral("btnAddFilter"));
  auto* clearFilter = new QPushButton(QStringLiteral("Clear filter"), select);
  clearFilter->setObjectName(QStringLiteral("btnClearFilter"));
  lblFilter = new QLabel(select);
  lblFilter->setObjectName(QStringLiteral("lblFilter"));
  filterBar->addWidget(new QLabel(QStringLiteral("Filter:"), select));
  filterBar->addWidget(cbFilterColumn);
  filterBar->addWidget(cbFilterValue);
  filterBar->addWidget(addFilter);
  filterBar->addWidget(clearFilter);
  filterBar->addWidget(lblFilter, 1);
  sl->addLayout(filterBar);
  connect(cbFilterColumn, &QComboBox::currentIndexChanged, this, [this](int column) {
    cbFilterValue->clear();
    if (column < 0 || !model_) return;
    std::set<QString> values;
    for (int r = 0; r < model_->rowCount(); ++r)
      values.insert(model_->index(r, column).data().toString());
    for (const QString& v : values)
      cbFilterValue->addItem(v);
  });
  connect(addFilter, &QPushButton::clicked, this, &TBatchPage::AddFilterFromChoice);
  connect(clearFilter, &QPushButton::clicked, this, [this] {
    grid_->ClearFilter();
    lblFilter->clear();
    ShowCounts();
  });
  pcASB->addTab(select, QStringLiteral("Select"));
  auto* explanation = new QPlainTextEdit(pcASB);
  explanation->setObjectName(QStringLiteral("tsExplanation"));
  explanation->setReadOnly(true);
  QStringList lines;
  for (const char* line : ExplanationLines)
    lines << QLatin1String(line);
  explanation->setPlainText(lines.join(QLatin1Char('\n')));
  pcASB->addTab(explanation, QStringLiteral("Explanation"));
  mmWarnings = new QPlainTextEdit(pcASB);
  mmWarnings->setObjectName(QStringLiteral("mmWarnings"));
  mmWarnings->setReadOnly(true);
  pcASB->addTab(mmWarnings, QStringLiteral("Warnings"));
  results_ = new TBatchResultsView(pcASB);
  pcASB->addTab(results_, QStringLiteral("Results"));
  connect(results_, &TBatchResultsView::ShowCaseResults, this, &TBatchPage::ShowCaseResults);
  s2->addWidget(pcASB);
  layout->addWidget(step2, 1);

  // Step 3: the scheme and scenarios of the whole batch.
  auto* step3 = new QGroupBox(QStringLiteral("Step 3: Select other Scenarios"), this);
  step3->setObjectName(QStringLiteral("grpBatchStep3"));
  auto* s3 = new QGridLayout(step3);
  const std::pair<const char*, const char*> choices[] = {{"lkpAP2", "Application Scheme"},
                                                         {"lkpAQ2", "Aquatic"},
                                                         {"lkpTE2", "Terrestrial"},
                                                         {"lkpBE2", "Bees"},
                                                         {"lkpNT2", "NTA"},
                                                         {"lkpGW2", "Groundwater"},
                                                         {"lkpDI2", "Dietary"}};
  int n = 0;
  for (const auto& [name, caption] : choices) {
    auto* label = new QLabel(QLatin1String(caption), step3);
    auto* lookup = new TLookupCombo(step3);
    lookup->setObjectName(QLatin1String(name));
    lookups_ << lookup;
    connect(lookup, &TLookupCombo::KeyChanged, this, &TBatchPage::RememberChoices);
    // Long item names show whole in the open list; the column stays narrow.
    lookup->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lookup->setMinimumContentsLength(18);
    label->setBuddy(lookup);
    s3->addWidget(label, n, 0);
    s3->addWidget(lookup, n, 1);
    ++n;
  }
  // One sentence that wraps with the column.
  auto* note = new QLabel(
      QStringLiteral("Select Application Scenario only if you want to over-rule the default value for drift."), step3);
  note->setObjectName(QStringLiteral("lblBatchStep3Note"));
  note->setWordWrap(true);
  note->setFrameShape(QFrame::StyledPanel);
  s3->setVerticalSpacing(3);
  s3->addWidget(note, n, 0, 1, 2);
  side->addWidget(step3);

  // Step 4: the run.
  auto* step4 = new QGroupBox(QStringLiteral("Step 4: Batch Run Application Scenarios"), this);
  step4->setObjectName(QStringLiteral("grpBatchStep4"));
  auto* s4 = new QGridLayout(step4);
  btnExportToExcel = new QPushButton(QStringLiteral("Process batch"), step4);
  btnExportToExcel->setObjectName(QStringLiteral("btnExportToExcel"));
  btnExportToExcel->setToolTip(QStringLiteral("Process batch and export to MS Excel"));
  connect(btnExportToExcel, &QPushButton::clicked, this, [this] {
    if (running_) {
      cancelled_ = true; // the button cancels a run or an export under way
      if (run_) run_->Cancel();
      if (export_) export_->Cancel();
    } else
      RunBatch();
  });
  runTimer_ = new QTimer(this);
  connect(runTimer_, &QTimer::timeout, this, &TBatchPage::PollRun);
  lblBatchProgress = new QLabel(QStringLiteral(". . "), step4);
  lblBatchProgress->setObjectName(QStringLiteral("lblBatchProgress"));
  pbBatch = new QProgressBar(step4);
  pbBatch->setObjectName(QStringLiteral("pbBatch"));
  pbBatch->setValue(0);
  lblBatchProgress->setWordWrap(true); // "Exporting to" a long path
  s4->addWidget(btnExportToExcel, 0, 0);
  s4->addWidget(pbBatch, 0, 1);
  s4->addWidget(lblBatchProgress, 1, 0, 1, 2);
  side->addWidget(step4);
  side->addStretch();
  steps_ = {step1, step2, step3};
}

void TBatchPage::Attach(TManager& manager, TPropertiesGUI& properties, const TBatchPageHost& host) {
  manager_ = &manager;
  properties_ = &properties;
  host_ = host;
  const int kind = properties.ApplicationScenarioBatchFileType;
  if (QAbstractButton* b = rgASBtype->button(kind)) b->setChecked(true);
  kind_ = kind == bkSpreadsheet || kind == bkTavex ? static_cast<TBatchSourceKind>(kind) : bkNone;
}

void TBatchPage::ConnectLookups() {
  const TTopicType topics[] = {ttApplication, ttAquatic, ttTerrestrial, ttBees, ttNTA, ttGroundwater, ttDietary};
  // Lists of their own: a pick here moves no row the Home page or a topic
  // page shows.
  for (int i = 0; i < lookups_.size(); ++i) {
    try {
      lookups_[i]->SetDataSet(data_.LoadDataSet(topics[i]));
    } catch (const EZelvanError&) {
      // The list stays as it was; the run then finds no item of that kind.
    }
  }
}

void TBatchPage::StartChoices(const TPRA* home) {
  std::vector<int> ids;
  if (properties_ && !properties_->BatchChoices.isEmpty()) {
    for (const QString& id : properties_->BatchChoices.split(QLatin1Char(',')))
      ids.push_back(id.toInt());
  } else if (home) {
    const TBatchChoices c = ChoicesOf(*home);
    ids = {c.ApId, c.AqId, c.TeId, c.BeId, c.NtId, c.GwId, c.DiId};
  }
  for (int i = 0; i < lookups_.size() && i < static_cast<int>(ids.size()); ++i)
    lookups_[i]->SetKeyValue(ids[i]);
  // Kept only once the user picks or runs: until then the next start
  // takes the Home page's items again.
  choicesStarted_ = true;
}

void TBatchPage::RememberChoices() {
  // Not while start-up fills the lists: their first picks are nobody's choice.
  if (!choicesStarted_ || !properties_) return;
  QStringList ids;
  for (const TLookupCombo* lookup : lookups_)
    ids << QString::number(lookup->KeyValue());
  properties_->BatchChoices = ids.join(QLatin1Char(','));
}

void TBatchPage::KindChosen(int kind) {
  kind_ = static_cast<TBatchSourceKind>(kind);
  if (properties_) properties_->ApplicationScenarioBatchFileType = kind;
  edtASBFileName->clear(); // an open source stays open
}

void TBatchPage::SelectSource() {
  if (kind_ == bkNone) {
    ShowWarning(QStringLiteral("Select the type of source (MS Excel or MS Access) first!"));
    return;
  }
  const bool spreadsheet = kind_ == bkSpreadsheet;
  const QString path =
      host_.ChooseSource
          ? host_.ChooseSource(spreadsheet ? QStringLiteral("Select Application Scenario MS Excel Sheet")
                                           : QStringLiteral("Select Tavex Result database"),
                               spreadsheet
                                   ? QStringLiteral("Workbooks (*.xlsx *.ods *.xls);;Comma-separated values (*.csv)")
                                   : QStringLiteral("Tavex result database (*.sqlite *.db *.mdb)"))
          : QString();
  if (path.isEmpty()) return;
  OpenSource(path, kind_);
}

bool TBatchPage::OpenSource(const QString& path, TBatchSourceKind kind) {
  if (!manager_) return false;
  // What opening finds wrong (a locked file, say) is said in one message.
  const TMessageBatch messages;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (kind == bkSpreadsheet) {
    // As specified, the path is taken before the workbook is known to open.
    edtASBFileName->setText(path);
    if (properties_) properties_->ExcelName_ASB = path;
  }
  QAbstractItemModel* old = model_;
  // The source the results came from closes here, whether or not this one opens.
  results_->MarkPreviousSource();
  grid_->setSourceModel(nullptr);
  model_ = nullptr;
  delete old;
  QString error;
  const QString progressText = lblBatchProgress->text();
  {
    // A large source takes seconds: the steps show, the window repaints.
    const TInputGate gate(nullptr);
    TRunProgress progress(lblBatchProgress, pbBatch, cancelled_, false);
    error = OpenBatchSource(data_, *manager_, path, kind, &progress);
  }
  pbBatch->setValue(0);
  lblBatchProgress->setText(progressText);
  QApplication::restoreOverrideCursor();
  if (!error.isEmpty()) {
    ShowWarning(error);
    ShowCounts();
    return false;
  }
  sourceKind_ = kind;
  if (kind == bkTavex) {
    edtASBFileName->setText(path);
    if (properties_) properties_->DatabaseNameTavex_ASB = path;
  }
  QStringList fields;
  for (const auto& [field, caption] : GridColumns)
    fields << QLatin1String(field);
  model_ = new TDataSetModel(data_.aqryAPSbatch, fields, this);
  grid_->ClearFilter();
  grid_->setSourceModel(model_);
  lblFilter->clear();
  cbFilterColumn->clear();
  for (int c = 0; c < grid_->columnCount(); ++c)
    cbFilterColumn->addItem(grid_->headerData(c, Qt::Horizontal).toString());
  connect(cxgrdBatch->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            if (!model_ || !current.isValid()) return;
            lblRecNo->setText(QStringLiteral("  Record no. : %1, ").arg(grid_->mapToSource(current).row() + 1));
          });
  cxgrdBatch->resizeColumnsToContents();
  ShowCounts();
  Validate();
  return true;
}

void TBatchPage::AddFilterFromChoice() {
  if (!model_ || cbFilterColumn->currentIndex() < 0) return;
  grid_->AddFilter(cbFilterColumn->currentIndex(), cbFilterValue->currentText());
  lblFilter->setText(grid_->FilterText());
  ShowCounts();
}

void TBatchPage::ShowCounts() {
  if (!model_ || !data_.aqryAPSbatch->Active()) return;
  lblBatchCaseCount1->setText(QStringLiteral("  no. scenario(s) selected : %1").arg(grid_->rowCount()));
}

void TBatchPage::Validate() {
  const std::vector<int> rows = grid_->VisibleSourceRows();
  TBatchValidation v;
  const QString progressText = lblBatchProgress->text();
  {
    const TInputGate gate(nullptr);
    TRunProgress progress(lblBatchProgress, pbBatch, cancelled_, false);
    v = ValidateBatchSource(data_, *data_.aqryAPSbatch, rows, sourceKind_, manager_->Service->VariableList, &progress);
  }
  pbBatch->setValue(0);
  lblBatchProgress->setText(progressText);
  if (v.Empty) {
    ShowWarning(QLatin1String(EmptyBatchSourceWarning));
    return;
  }
  mmWarnings->setPlainText(v.Report.join(QLatin1Char('\n')));
  if (!v.Report.isEmpty()) pcASB->setCurrentWidget(mmWarnings);
}

QString TBatchPage::RunTitle(const TBatchChoices& choices) const {
  const auto named = [](const QString& name) { return name.isEmpty() ? QLatin1String(NotChosenText) : name; };
  // Parts apart by " \u00b7 ", which a chart title sets a line each.
  return QStringLiteral("Source: %1 \u00b7 Application scheme: %2 \u00b7 Aquatic: %3; Terrestrial: %4; Bees: %5 "
                        "\u00b7 NTA: %6; Groundwater: %7; Dietary: %8")
      .arg(QFileInfo(edtASBFileName->text()).fileName(), named(choices.ApplicationName), named(choices.AquaticName),
           named(choices.TerrestrialName), named(choices.BeesName), named(choices.NTAName),
           named(choices.GroundwaterName), named(choices.DietaryName));
}

void TBatchPage::RunBatch() {
  if (!manager_ || running_) return;
  TBatchChoices choices;
  int* ids[] = {&choices.ApId, &choices.AqId, &choices.TeId, &choices.BeId,
                &choices.NtId, &choices.GwId, &choices.DiId};
  QString* names[] = {nullptr,          &choices.AquaticName,     &choices.TerrestrialName, &choices.BeesName,
                      &choices.NTAName, &choices.GroundwaterName, &choices.DietaryName};
  for (int i = 0; i < lookups_.size(); ++i) {
    *ids[i] = lookups_[i]->KeyValue();
    if (names[i] && lookups_[i]->KeyValue() != 0) *names[i] = lookups_[i]->currentText();
  }
  if (choices.ApId != 0) choices.ApplicationName = lookups_[0]->currentText();
  RememberChoices(); // a pick cleared by hand emits nothing
  // As on the Home page, an area without its scenario is not calculated:
  // say so before the run (when there are cases to run at all).
  const std::vector<TTopicType> unchosen = UnchosenAreas(choices);
  if (!unchosen.empty() && model_ && data_.aqryAPSbatch->Active() && grid_->rowCount() > 0) {
    QStringList areas;
    for (TTopicType area : unchosen)
      areas << TopicTypeToName(area);
    if (AskConfirmation(QStringLiteral("No scenario is chosen in Step 3 for: %1.\nThese areas will not be "
                                       "calculated for any case. Go on with the run?")
                            .arg(areas.join(QStringLiteral(", "))),
                        mbYes | mbNo, mbYes) != mbYes)
      return;
  }
  // The items a run loads may have changed since they were read.
  for (int t = 0; t < TOPIC_TYPE_COUNT; ++t)
    if (TDataSet* ds = data_.LoadDataSet(t); ds && ds->Active()) ds->Requery();
  std::vector<int> rows = model_ && data_.aqryAPSbatch->Active() ? grid_->VisibleSourceRows() : std::vector<int>();
  if (rows.empty()) {
    ShowInformation(QStringLiteral("No Application Scenarios are selected. Select these first"));
    return;
  }
  TCaseColumns columns;
  try {
    columns = FindCaseColumns(*data_.aqryAPSbatch, sourceKind_);
  } catch (const EZelvanError& e) {
    ShowError(e.Message());
    return;
  }
  const int count = static_cast<int>(rows.size());
  runCaption_ = btnExportToExcel->text();
  SetBusy(QStringLiteral("Click to stop the run"));
  pbBatch->setMaximum(std::max(1, count));
  lblBatchProgress->setText(QStringLiteral("case 0/%1").arg(count));
  runChoices_ = choices;
  // Loading the items reads the databases, here. The cases are read from
  // the source (which stays as it is until the run ends) and calculated on
  // threads of the run's own; the pesticides they name are loaded here when
  // the run asks, and the page looks in now and then.
  const TDataSet* source = data_.aqryAPSbatch;
  run_ = std::make_unique<TBackgroundRun>(
      data_, choices, manager_->Service->VariableList, count,
      [source, columns, rows = std::move(rows)] { return BuildCases(*source, columns, rows); }, DefaultJobs(),
      results_->Summary()->Grouping());
  runTimer_->start(RunPollInterval);
}

TBatchPage::~TBatchPage() = default;

void TBatchPage::PollRun() {
  if (export_) {
    pbBatch->setMaximum(std::max(1, export_->Maximum()));
    pbBatch->setValue(export_->Position());
    if (export_->Done()) EndExport();
    return;
  }
  if (!run_) return;
  if (cancelled_) run_->Cancel();
  run_->PrepareIfAsked();
  pbBatch->setValue(run_->Position());
  lblBatchProgress->setText(QStringLiteral("case %1/%2").arg(run_->Position()).arg(run_->Count()));
  if (run_->Done()) EndRun();
}

void TBatchPage::SetBusy(const QString& stopTip) {
  running_ = !stopTip.isEmpty();
  if (running_) cancelled_ = false;
  btnExportToExcel->setText(running_ ? QStringLiteral("..wait..") : runCaption_);
  btnExportToExcel->setToolTip(running_ ? stopTip : QStringLiteral("Process batch and export to MS Excel"));
  pbBatch->setValue(0);
  // What a run or its export reads stays as it is until it ends: the
  // source, the choices and the grid's filter.
  for (QWidget* w : steps_)
    w->setEnabled(!running_);
}

void TBatchPage::EndRun() {
  runTimer_->stop();
  std::unique_ptr<TBackgroundRun> run = std::move(run_);
  SetBusy(QString());
  // A run the user cancelled stays cancelled, even if its last cases were
  // done before it could stop: it says nothing more.
  if (!cancelled_) {
    // What the cases had to say (or why the run failed), in case order, as one message.
    const TMessageBatch messages;
    for (const TCaseMessage& m : run->TakeMessages())
      Dialogs().Show(m.Kind, m.Text, mbOK, mbOK);
  }
  if (!run->Finished() || cancelled_) {
    lblBatchProgress->setText(cancelled_ ? QStringLiteral("Run cancelled; nothing exported.")
                                         : QStringLiteral("Run failed; nothing exported."));
    return;
  }
  // The results at a glance, before the workbook is asked for; the grid
  // lets go of the last run's cases before they are freed.
  manager_->BatchRun = run->TakeRun();
  results_->SetRun(manager_->BatchRun, run->TakeTally(), edtASBFileName->text(), RunTitle(runChoices_));
  pcASB->setCurrentWidget(results_);
  if (host_.StatusMessage) host_.StatusMessage(QStringLiteral("%1 cases run").arg(manager_->BatchRun->Count()));
  if (host_.RunFinished) host_.RunFinished();
  ExportRun();
}

void TBatchPage::ExportRun() {
  const QStringList description = RunDescription(
      host_.MainDatabase ? host_.MainDatabase() : QString(), host_.AIDatabase ? host_.AIDatabase() : QString(),
      edtASBFileName->text(), grid_->FilterText(), QDateTime::currentDateTime());
  const QString path = ChooseExportFile(this, lastExport_);
  lblBatchProgress->clear();
  if (path.isEmpty()) return;
  lastExport_ = path;
  exportPath_ = path;
  lblBatchProgress->setText(QStringLiteral("Exporting to \"%1\"").arg(path));
  // The summary as the Summary view groups it follows the cases, where a
  // sheet holds it (grouped by farm, a national source may not fit an .xls).
  TSheetTable summary = results_->Summary()->Table();
  const bool withSummary = FitsOnSheet(path, static_cast<qsizetype>(summary.Rows.size()) + 1, summary.Columns.size());
  summaryRows_ = withSummary ? -1 : static_cast<qsizetype>(summary.Rows.size()) + 1;
  SetBusy(QStringLiteral("Click to stop the export"));
  // Written on a thread of its own, from what the run kept: the cases are
  // calculated again as they are written, and the window goes on answering.
  export_ = std::make_unique<TBackgroundExport>(
      [run = manager_->BatchRun, description, path, withSummary, summary = std::move(summary)](TProgress* progress) {
        const TPRAAt praAt = [&run](int index) { return std::shared_ptr<const TPRA>(run->PRA(index)); };
        return ExportPRAsToExcel(run->Count(), praAt, &description, path, progress, QStringLiteral("batch"),
                                 withSummary ? &summary : nullptr);
      });
  runTimer_->start(RunPollInterval);
}

void TBatchPage::EndExport() {
  runTimer_->stop();
  std::unique_ptr<TBackgroundExport> done = std::move(export_);
  SetBusy(QString());
  lblBatchProgress->clear();
  for (const TKeptMessage& m : done->TakeMessages())
    Dialogs().Show(m.Kind, m.Text, mbOK, mbOK);
  if (done->Failed()) {
    ShowError(QStringLiteral("The export failed.\n%1").arg(done->Error()));
    return;
  }
  if (done->Outcome() != TExportOutcome::Written) return;
  if (summaryRows_ >= 0)
    ShowInformation(QStringLiteral("The summary has %1 rows, more than a sheet of \"%2\" holds, so the workbook "
                                   "has no summary sheet. Export to an .xlsx workbook, or group the Summary "
                                   "view by fewer or other keys.")
                        .arg(summaryRows_)
                        .arg(QFileInfo(exportPath_).fileName()));
  OfferToOpen(exportPath_);
  if (host_.StatusMessage && manager_->BatchRun)
    host_.StatusMessage(
        QStringLiteral("%1 cases run, exported to \"%2\"").arg(manager_->BatchRun->Count()).arg(exportPath_));
}
