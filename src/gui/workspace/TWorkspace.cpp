/*
 * Ties the home page, the topic pages, the data module and the manager to the current PRA.
 * Choosing an item in a home lookup loads that topic's current row into the PRA and recalculates.
 * UpdateAssessmentInfo re-reads every topic, recalculates, and refreshes the panels, the names and
 * the derived values. BuildVariableFrames places editors for input variables in the topic pages'
 * boxes, and BindVariableFrames ties them to the PRA's values. A snapshot of the saved PRA's item
 * ids (RememberSaved) drives the unsaved-changes signal, automatic saving, and the question asked
 * before another PRA or New replaces the choices.
 */
#include "gui/workspace/TWorkspace.h"

#include "core/calc/uSafeDose.h"


#include "core/data/TDataSet.h"
#include "core/data/TDialogs.h"
#include "core/data/TManager.h"
#include "core/data/TPRALoader.h"
#include "core/data/TTopicLoader.h"
#include "core/data/Tdm.h"
#include "gui/app/TLookupCombo.h"
#include "gui/app/uUtils.h"
#include "gui/workspace/THomePage.h"
#include "gui/workspace/TTopicPage.h"
#include "gui/workspace/TframeAssessment.h"
#include "gui/workspace/TframeManageItem.h"
#include "gui/workspace/TframeSubTopicData.h"
#include "gui/workspace/TframeVariableData.h"
#include "gui/workspace/TfrmEditItem.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// The areas visited for one variable, by its topic.
const TTopicType ScenarioOrder[] = {ttAquatic, ttTerrestrial, ttBees, ttNTA, ttGroundwater, ttDietary};
// Where two areas share a box, the one earlier in its list gets the upper group, because groups
// stack in the order they are made.
const TTopicType PesticideOrder[] = {ttAquatic, ttBees, ttTerrestrial, ttNTA, ttGroundwater, ttDietary};
const TTopicType ApplicationOrder[] = {ttAquatic, ttTerrestrial, ttNTA, ttBees, ttGroundwater, ttDietary};

} // namespace

TWorkspace::TWorkspace(THomePage& home, const TTopicPages& pages, Tdm& data, TManager& manager, QWidget* dialogParent)
    : QObject(&home), home_(home), pages_(pages), data_(data), manager_(manager) {
  EditItemDialog = new TfrmEditItem(dialogParent);
  for (int t = 0; t < TOPIC_TYPE_COUNT; ++t)
    connect(HomeLookup(t), &TLookupCombo::KeyChanged, this,
            [this, t] { lkpSelectionChange(data_.GetDataSource(t), t); });
  connect(&home_, &THomePage::SavePRARequested, this, &TWorkspace::btnSavePRAClick);
  connect(pages_[ttPesticide], &TTopicPage::RestoreRequested, this, &TWorkspace::btnRestoreClick);
  connect(pages_[ttGroundwater], &TTopicPage::CopySorelRequested, this, &TWorkspace::btnCopyClick);
  // Choosing a metamodel only marks the data as changed; nothing is recalculated here.
  connect(pages_[ttGroundwater], &TTopicPage::SorelChosen, this, [this] { manager_.DataChanged = true; });
}

QWidget* TWorkspace::BoxFor(int topic, int area) const {
  if (area < 0 || area >= AREA_COUNT) return nullptr;
  // Scenario values live on the page of the area itself, so the area doubles as the page index.
  // Pesticide and application values go to their one page, which picks the left or right box; for
  // example, BoxFor(toPesticide, ttBees) asks the pesticide page for the bees box.
  const int page = topic == toScenario ? area : topic == toPesticide ? ttPesticide : ttApplication;
  return pages_[page]->BoxFor(area);
}

TLookupCombo* TWorkspace::HomeLookup(int topicType) const {
  return topicType >= 0 && topicType < TOPIC_TYPE_COUNT ? home_.Lookup(topicType) : nullptr;
}

TframeManageItem* TWorkspace::ItemFrame(int topicType) const {
  return topicType >= 0 && topicType < TOPIC_TYPE_COUNT ? pages_[topicType]->ItemFrame() : nullptr;
}

// Linear search; nullptr when no frame has that area.
TframeAssessment* TWorkspace::AssessmentFrame(int area) const {
  for (TframeAssessment* f : home_.AssessmentFrames())
    if (f->AssessmentType == area) return f;
  return nullptr;
}

void TWorkspace::SetupFrames() {
  const auto& areas = HomeAreaOrder;
  // The i-th frame gets the i-th entry of HomeAreaOrder, which needs at least as many entries as
  // there are frames.
  for (size_t i = 0; i < home_.AssessmentFrames().size(); ++i) {
    TframeAssessment* f = home_.AssessmentFrames()[i];
    f->Setup(areas[i], TopicTypeToName(areas[i]), home_.TopicAction(areas[i]), &manager_);
    // The lamps lead to the page where the input is edited, on the item in use.
    f->ShowItem = [this](int topicType, int id) { emit ShowTopicRequested(topicType, id); };
    f->ShowResults = [this](int area) { emit ShowResultsRequested(area); };
    // A forced calculation changes a ratio: the profile follows.
    connect(f, &TframeAssessment::ForceCalcClicked, this, [this] {
      // Only when the manager is ready, since the profile reads the current PRA.
      if (manager_.IsReady()) home_.ShowRiskProfile(*manager_.CurrentPRA);
    });
  }

  TframeManageItem* frameManagePRA = home_.PRAFrame();
  frameManagePRA->Setup(data_.aqryPRA, 8, &manager_, EditItemDialog, QStringLiteral("New PRA"),
                        QStringLiteral("Edit PRA"), QStringLiteral("PRA :"), QStringLiteral("Description :"));
  frameManagePRA->OnChange = [this] { frameManagePRAdbLkpChange(); };
  // New on the PRA list first goes through ConfirmUnsavedChanges, which returns false when the
  // user cancels.
  frameManagePRA->BeforeNew = [this] { return ConfirmUnsavedChanges(); };
  const struct {
    int Topic;
    const char* New;
    const char* Edit;
    const char* Name;
  } items[] = {{ttPesticide, "New Pesticide", "Edit Pesticide", "Pesticide :"},
               {ttApplication, "New Application", "Edit Application", "Application :"},
               {ttAquatic, "New Scenario", "Edit Scenario", "Scenario :"},
               {ttTerrestrial, "New Scenario", "Edit Scenario", "Scenario :"},
               {ttBees, "New Scenario", "Edit Scenario", "Scenario :"},
               {ttNTA, "New Scenario", "Edit Scenario", "Scenario :"},
               {ttGroundwater, "New Scenario", "Edit Scenario", "Scenario :"},
               {ttDietary, "New Scenario", "Edit Scenario", "Scenario :"}};
  // Each topic's item frame gets its own data source and topic value; the scenario topics share
  // the "Scenario" captions.
  for (const auto& i : items)
    ItemFrame(i.Topic)->Setup(data_.GetDataSource(i.Topic), i.Topic, &manager_, EditItemDialog, QLatin1String(i.New),
                              QLatin1String(i.Edit), QLatin1String(i.Name), QStringLiteral("Description :"));
}

// ---------------------------------------------------------------- value editors

TframeVariableData* TWorkspace::FindVariableFrame(QWidget* group, const QString& name) {
  // Only direct children are searched, so an editor belongs to one group, and a variable shown in
  // two groups has two editors.
  return group->findChild<TframeVariableData*>(name, Qt::FindDirectChildrenOnly);
}

TframeSubTopicData* TWorkspace::FindOrCreateSubTopicFrame(int topic, TTopicType area, QWidget* box,
                                                          const TVariable& variable) {
  // One group per variable type, topic and area in a box; any later variable with the same three
  // reuses it.
  const QString name =
      QStringLiteral("frame%1_%2_%3").arg(VarTypeToStr(variable), TopicToStr(variable), TopicTypeToCode(area));
  if (auto* found = box->findChild<TframeSubTopicData*>(name, Qt::FindDirectChildrenOnly)) return found;
  auto* group = new TframeSubTopicData(box);
  group->AreaType = area;
  group->setObjectName(name);
  group->SetTitle(topic == toScenario ? QStringLiteral("Scenario") : TopicTypeToName(area));
  // Groups stack in the order they are made, above the box's closing stretch.
  auto* layout = static_cast<QVBoxLayout*>(box->layout());
  layout->insertWidget(layout->count() - 1, group);
  group->show();
  // Only a new group starts at 0; a found group keeps its count.
  group->ItemCount = 0;
  return group;
}

std::vector<TframeSubTopicData*> TWorkspace::CollectSubTopicFrames(const TVariable& variable) {
  std::vector<TframeSubTopicData*> groups;
  if (variable.VarType != vtInput) return groups;
  const TTopicType* order = variable.Topic == toScenario    ? ScenarioOrder
                            : variable.Topic == toPesticide ? PesticideOrder
                                                            : ApplicationOrder;
  for (int i = 0; i < AREA_COUNT; ++i) {
    const TTopicType area = order[i];
    if (!variable.Required.Contains(area)) continue;
    // Areas the variable does not require, or that the page shows no box for, are skipped; the
    // result keeps the order of the area list.
    if (QWidget* box = BoxFor(variable.Topic, area))
      groups.push_back(FindOrCreateSubTopicFrame(variable.Topic, area, box, variable));
  }
  return groups;
}

void TWorkspace::BuildVariableFrames() {
  if (!manager_.Service) return;
  // A second run finds the existing editors by name and only reloads them, so no duplicates
  // appear.
  for (const TVariable* variable : manager_.Service->VariableList.Items()) {
    if (variable->VarType != vtInput) continue;
    for (TframeSubTopicData* group : CollectSubTopicFrames(*variable)) {
      const QString name = QStringLiteral("frameVariable_") + variable->Name;
      TframeVariableData* editor = FindVariableFrame(group, name);
      if (!editor) {
        editor = new TframeVariableData(group);
        editor->setObjectName(name);
        group->AddEditor(editor);
        editor->show();
      }
      // Pesticide and application editors read the pesticide and application data sets; scenario
      // editors read the data source of their group's area.
      TDataSet* dataset = variable->Topic == toPesticide     ? data_.aqryAI
                          : variable->Topic == toApplication ? data_.aqryAP
                                                             : data_.GetDataSource(group->AreaType);
      editor->Catalogue = manager_.Service->Catalogue;
      editor->LoadVariable(variable, dataset);
      // The editor keeps a plain pointer into manager_.EditPRA, renewed on every run.
      editor->PRA = manager_.EditPRA.get();
    }
  }
}

void TWorkspace::BindValue(TTopic* topic, TVariableValue* value, QWidget* control) {
  // Walks the children depth-first and binds an editor whose Variable is the same object as the
  // value's. Editors are not searched further, but any other widget with children is, so editors
  // inside groups and scroll viewports are reached.
  for (QObject* child : control->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (!widget) continue;
    if (auto* editor = qobject_cast<TframeVariableData*>(widget)) {
      if (editor->Variable == value->Variable) editor->BindValue(topic, value);
    } else if (!widget->children().isEmpty()) {
      BindValue(topic, value, widget);
    }
  }
}

void TWorkspace::BindValues(TTopic* topic, const std::vector<TVariableValue*>& values, QWidget* box) {
  // BoxFor gives nullptr for an area a page does not show; then nothing is bound.
  if (!box) return;
  for (TVariableValue* v : values)
    BindValue(topic, v, box);
}

void TWorkspace::BindVariableFrames(TPRA* pra) {
  if (!pra) {
    ShowError(QStringLiteral("error: PRA not initiated"));
    return;
  }
  for (int area = 0; area < AREA_COUNT; ++area) {
    // The area's scenario values go to its own scenario box, and its pesticide and application
    // values go to the box those pages show for that area.
    TAssessment& a = *pra->GetAssessment(area);
    std::vector<TVariableValue*> scenario;
    for (TVariableValue& v : a.Scenario.Values)
      scenario.push_back(&v);
    BindValues(&a.Scenario, scenario, BoxFor(toScenario, area));
    BindValues(&pra->PesticideTopic, {a.PesticideValues.begin(), a.PesticideValues.end()}, BoxFor(toPesticide, area));
    BindValues(&pra->ApplicationTopic, {a.ApplicationValues.begin(), a.ApplicationValues.end()},
               BoxFor(toApplication, area));
  }
  // The editors show the rows the page PRA now holds.
  for (int t = 0; t < TOPIC_TYPE_COUNT; ++t) {
    TDataSet* ds = data_.GetDataSource(t);
    // Topics whose data set has no current row keep the values they hold.
    if (ds->Active() && ds->RecNo() >= 0) TTopicLoader::LoadFromRow(*pra->GetTopic(t), *ds);
  }
}

// ---------------------------------------------------------------- home page

void TWorkspace::SelectLookupItem(TLookupCombo* lookup, int id) {
  // An id of 0 clears the lookup instead of looking up key 0.
  if (id == 0) {
    lookup->ClearSelection();
    return;
  }
  lookup->SetKeyValue(id);
  lookup->update();
}

void TWorkspace::lkpSelectionChange(TDataSet* dataset, int topicType) {
  if (!manager_.IsReady()) return;
  TPRA& pra = *manager_.CurrentPRA;
  // Only the item the lookup shows counts; a topic without one holds what a
  // new PRA holds, so no panel shows results of an item no longer chosen.
  const int key = HomeLookup(topicType)->KeyValue();
  // For example, lookup key 12 with the data set on row 7 gives id 0 and resets the topic.
  const bool hasRow =
      key != 0 && dataset->Active() && dataset->RecNo() >= 0 && dataset->AsInteger(QStringLiteral("id")) == key;
  const int id = hasRow ? key : 0;
  pra.SetTopicId(topicType, id);
  if (hasRow)
    TTopicLoader::LoadFromRow(*pra.GetTopic(topicType), *dataset);
  else
    pra.GetTopic(topicType)->Reset();
  // While the PRA is updating, the caller recalculates once after every topic is loaded.
  if (!pra.Updating) UpdateAssessmentInfo();
  // The topic page shows the same item.
  if (TframeManageItem* frame = ItemFrame(topicType)) frame->SelectItemById(id);
}

void TWorkspace::SyncLookupsFromPRA() {
  if (!manager_.CurrentPRA) return;
  TPRA& pra = *manager_.CurrentPRA;
  // The scope sets Updating, so any lkpSelectionChange these selections cause skips its own
  // recalculation.
  const TUpdatingScope updating(pra);
  SelectLookupItem(home_.PRAFrame()->Lookup(), pra.PraId);
  for (int t : {ttApplication, ttPesticide, ttAquatic, ttTerrestrial, ttBees, ttNTA, ttGroundwater, ttDietary})
    SelectLookupItem(HomeLookup(t), pra.GetTopicId(t));
}

void TWorkspace::RefreshLkpDatasets() {
  if (!manager_.CurrentPRA) return;
  TPRA& pra = *manager_.CurrentPRA;
  const TUpdatingScope updating(pra);
  for (TDataSet* ds : {data_.aqryPRA, data_.aqryAI, data_.aqryAP, data_.aqryAQ, data_.aqryTE, data_.aqryGW,
                       data_.aqryDI, data_.aqryBE, data_.aqryNT})
    if (ds->Active()) ds->Requery();
  SyncLookupsFromPRA();
}

void TWorkspace::UpdateAssessmentInfo() {
  if (!manager_.IsReady()) return;
  const TMessageBatch messages;
  TPRA& pra = *manager_.CurrentPRA;
  // Lookups are set from the PRA first, then every topic is reloaded from its data source. The
  // Updating scope keeps those calls from re-entering this method, and the single calculation
  // follows.
  SyncLookupsFromPRA();
  {
    const TUpdatingScope updating(pra);
    for (int t : {ttApplication, ttPesticide, ttAquatic, ttTerrestrial, ttBees, ttNTA, ttGroundwater, ttDietary})
      lkpSelectionChange(data_.GetDataSource(t), t);
  }
  pra.CalculateAll(false);
  for (TframeAssessment* f : home_.AssessmentFrames())
    f->RefreshPanel();
  // About 2 ms: it follows every recalculation.
  home_.ShowSafeDose(ComputeSafeDose(pra, manager_.Service->VariableList));
  // The names are the texts the lookups show.
  pra.PRAName = home_.PRAFrame()->Lookup()->currentText();
  pra.ApplicationName = HomeLookup(ttApplication)->currentText();
  pra.PesticideName = HomeLookup(ttPesticide)->currentText();
  pra.AquaticName = HomeLookup(ttAquatic)->currentText();
  pra.TerrestrialName = HomeLookup(ttTerrestrial)->currentText();
  pra.BeesName = HomeLookup(ttBees)->currentText();
  pra.NTAName = HomeLookup(ttNTA)->currentText();
  pra.GroundwaterName = HomeLookup(ttGroundwater)->currentText();
  pra.DietaryName = HomeLookup(ttDietary)->currentText();
  home_.ShowRiskProfile(pra); // after the names: a saved chart is titled with them
  const auto value = [](const TTopic& topic, const QString& name) {
    const TVariableValue* v = topic.FindValue(name);
    // A missing value gives UNDEFINED_VALUE, which ShowDerivedValues leaves unwritten.
    return v ? v->Value : UNDEFINED_VALUE;
  };
  pages_[ttDietary]->ShowDerivedValues(value(pra.Groundwater.Scenario, QStringLiteral("PECGW")),
                                       value(pra.Aquatic.Scenario, QStringLiteral("PECNWATER")));
  // Last, so that an automatic save writes the ids just loaded.
  NoteChoices();
}

// ---------------------------------------------------------------- saved PRAs

void TWorkspace::SelectReferenceItems() {
  if (!manager_.IsReady()) return;
  TPRA& pra = *manager_.CurrentPRA;
  const TPRALoader loader(data_);
  // The PRA list shows the reference PRA whose items are on screen, so it
  // never acts on a row it does not show.
  loader.SelectPRA(pra, loader.FirstReadOnlyId(PRA_ITEM_TYPE));
  // The reference PRA is recorded as saved and read-only, so the choices start with no unsaved
  // changes and are never written into it.
  RememberSaved(true);
}

bool TWorkspace::ShowSavedPRA(int praId) {
  if (!manager_.IsReady() || praId == 0) return false;
  TPRA& pra = *manager_.CurrentPRA;
  const TPRALoader loader(data_);
  if (!loader.SelectPRA(pra, praId)) return false;
  // Read-only only when the PRA list has a current row whose "readonly" column is non-zero.
  const bool readOnly = data_.aqryPRA->RecNo() >= 0 && data_.aqryPRA->AsFloat(QStringLiteral("readonly")) != 0;
  RememberSaved(readOnly);
  UpdateAssessmentInfo();
  return true;
}

int TWorkspace::ShownPRAId() const {
  return manager_.CurrentPRA ? manager_.CurrentPRA->PraId : 0;
}

void TWorkspace::RememberSaved(bool readOnly) {
  // The current PRA must exist; callers check it first.
  const TPRA& pra = *manager_.CurrentPRA;
  savedPraId_ = pra.PraId;
  savedReadOnly_ = readOnly;
  for (int t = 0; t < TOPIC_TYPE_COUNT; ++t)
    savedIds_[t] = pra.GetTopicId(t);
  NoteChoices();
}

bool TWorkspace::HasUnsavedChanges() const {
  if (!manager_.CurrentPRA) return false;
  const TPRA& pra = *manager_.CurrentPRA;
  // A PRA id of 0, or a PRA other than the snapshot's, never counts as changed.
  if (pra.PraId == 0 || pra.PraId != savedPraId_) return false;
  // What Save would write: an id of 0 leaves its column as it is.
  for (int t = 0; t < TOPIC_TYPE_COUNT; ++t)
    if (pra.GetTopicId(t) != 0 && pra.GetTopicId(t) != savedIds_[t]) return true;
  return false;
}

void TWorkspace::SetSaveAutomatically(bool on) {
  saveAutomatically_ = on;
  NoteChoices();
}

void TWorkspace::NoteChoices() {
  if (!manager_.CurrentPRA) return;
  bool unsaved = HasUnsavedChanges();
  // Automatic saving writes only into a writable saved PRA, and not while the PRA is updating. On
  // success RememberSaved runs this method again, which then finds nothing unsaved.
  if (unsaved && saveAutomatically_ && !savedReadOnly_ && !manager_.CurrentPRA->Updating) {
    const TMessageBatch messages;
    if (WritePRARow(savedPraId_)) {
      RememberSaved(false);
      return;
    }
  }
  // The signal fires only when the state changes.
  if (unsaved == unsaved_) return;
  unsaved_ = unsaved;
  emit UnsavedChangesChanged(unsaved);
}

bool TWorkspace::ConfirmUnsavedChanges() {
  if (!HasUnsavedChanges()) return true;
  // Returns true when the caller may go on and replace the choices.
  const QString name = manager_.CurrentPRA->PRAName;
  const int answer = AskConfirmation(
      QStringLiteral("The choices of \"%1\" have changed and are not saved.\n\rYes saves them, No discards them.")
          .arg(name),
      mbYes | mbNo | mbCancel, mbCancel);
  if (answer == mbCancel) return false;
  if (answer == mbNo) {
    // Discarded: whatever comes next replaces the choices without asking again.
    RememberSaved(savedReadOnly_);
    return true;
  }
  // A read-only PRA cannot take the choices, so Yes saves them as a new PRA. A failed write
  // returns false, so the caller stops.
  if (savedReadOnly_) return SaveAsNewPRA();
  if (!WritePRARow(savedPraId_)) return false;
  RememberSaved(false);
  emit StatusMessage(QStringLiteral("Saved \"%1\"").arg(name));
  return true;
}

bool TWorkspace::WritePRARow(int praId) {
  TDataSet* ds = data_.aqryPRA;
  if (praId == 0 || !ds->Active()) return false;
  const TPRA& pra = *manager_.CurrentPRA;
  // The list may already show another row (a PRA being chosen): write this
  // one's row and go back.
  const int shown = ds->RecNo() >= 0 ? ds->AsInteger(QStringLiteral("id")) : 0;
  // If the row cannot be found, nothing is written and the result is false.
  if (shown != praId && !ds->Locate(QStringLiteral("id"), praId)) return false;
  QString failure;
  try {
    const TWaitCursor wait;
    ds->Edit();
    // Only non-zero ids are written; a topic without an item keeps its stored id.
    for (int t : {ttPesticide, ttApplication, ttAquatic, ttTerrestrial, ttBees, ttNTA, ttGroundwater, ttDietary})
      if (pra.GetTopicId(t) != 0) ds->SetValue(TopicTypeToPRAColumn(t), pra.GetTopicId(t));
    ds->Post();
  } catch (const EDatabaseError& e) {
    ds->Cancel();
    failure = e.Message();
  }
  const bool written = failure.isEmpty();
  if (!written) ShowError(QStringLiteral("Cannot save the PRA.\n\r") + failure);
  // For example, with the list on PRA 3 and PRA 7 written, the data set moves to 7, posts and
  // returns to 3. With no shown row it stays on the written one.
  if (shown != praId && shown != 0) ds->Locate(QStringLiteral("id"), shown);
  if (written) manager_.DataChanged = true;
  return written;
}

bool TWorkspace::SaveAsNewPRA() {
  TDataSet* ds = data_.aqryPRA;
  TPRA& pra = *manager_.CurrentPRA;
  const int shown = pra.PraId;
  try {
    // The dialog adds the new row to the PRA data set; cancelling it, or ending with no current
    // row, gives false.
    if (EditItemDialog->Execute(TfrmEditItem::emNew, ds, QStringLiteral("Description:"), QStringLiteral("Name :"),
                                QStringLiteral("New PRA")) != QDialog::Accepted ||
        ds->RecNo() < 0)
      return false;
  } catch (const EDatabaseError& e) {
    ds->Cancel();
    ShowError(QStringLiteral("Cannot create the new item.\n\r") + e.Message());
    return false;
  }
  const int id = ds->AsInteger(QStringLiteral("id"));
  // An id of 0, or the previous id, means no new row was made.
  if (id == 0 || id == shown) return false;
  const QString name = ds->AsString(QStringLiteral("name"));
  pra.PraId = id;
  // The PRA takes the new id before the write and gets the old one back if the write fails.
  if (!WritePRARow(id)) {
    pra.PraId = shown;
    return false;
  }
  {
    // The list shows the copy; the choices on screen stay as they are.
    restoringList_ = true;
    TframeManageItem* list = home_.PRAFrame();
    TframeManageItem::RequeryKeepPosition(*ds);
    list->Lookup()->ClearSelection();
    list->SelectItemById(id);
    restoringList_ = false;
  }
  pra.PRAName = name;
  RememberSaved(false);
  emit StatusMessage(QStringLiteral("Saved \"%1\"").arg(name));
  return true;
}

void TWorkspace::frameManagePRAdbLkpChange() {
  if (!manager_.IsReady()) return;
  TPRA& pra = *manager_.CurrentPRA;
  TDataSet* ds = data_.aqryPRA;
  if (!ds->Active() || ds->RecNo() < 0) return;
  if (restoringList_) return;
  const int chosen = ds->AsInteger(QStringLiteral("id"));
  if (chosen != pra.PraId) {
    const bool go = ConfirmUnsavedChanges();
    // Cancelled, the list goes back to the PRA whose choices are on screen;
    // after a save as a copy, on to the PRA chosen.
    const int show = go ? chosen : pra.PraId;
    // The list is moved only when it does not already show that PRA, with restoringList_ set so
    // the move does not come back here.
    if (!ds->Active() || ds->RecNo() < 0 || ds->AsInteger(QStringLiteral("id")) != show) {
      restoringList_ = true;
      home_.PRAFrame()->Lookup()->ClearSelection();
      home_.PRAFrame()->SelectItemById(show);
      restoringList_ = false;
    }
    if (!go) return;
    // After the reselection the list must still have a row to read.
    if (!ds->Active() || ds->RecNo() < 0) return;
  }
  const bool readOnly = ds->AsFloat(QStringLiteral("readonly")) != 0;
  // The reference PRA of a first start already holds its items.
  if (readOnly && ds->AsInteger(QStringLiteral("id")) == pra.PraId) return;
  pra.PraId = ds->AsInteger(QStringLiteral("id"));
  // A read-only PRA is not kept as the PRA in use: its id and all topic ids become 0 and the
  // lookups are cleared, so HasUnsavedChanges reports nothing until a writable PRA is chosen.
  if (readOnly) {
    pra.PraId = 0;
    for (int t = 0; t < TOPIC_TYPE_COUNT; ++t)
      pra.SetTopicId(t, 0);
    SyncLookupsFromPRA();
  } else {
    for (int t : {ttPesticide, ttApplication, ttAquatic, ttTerrestrial, ttBees, ttNTA, ttGroundwater, ttDietary}) {
      const QString column = TopicTypeToPRAColumn(t);
      // A missing or null column leaves that topic without an item.
      if (!ds->HasField(column) || ds->IsNull(column)) {
        pra.SetTopicId(t, 0);
        continue;
      }
      const int id = ds->AsInteger(column);
      pra.SetTopicId(t, id);
      // Each topic's data source moves to the stored item, so lkpSelectionChange finds the row
      // whose id the lookup shows.
      data_.GetDataSource(t)->Locate(QStringLiteral("id"), id);
    }
  }
  RememberSaved(readOnly);
  if (!pra.Updating) UpdateAssessmentInfo();
}

void TWorkspace::btnSavePRAClick() {
  if (!manager_.IsReady()) return;
  TDataSet* ds = data_.aqryPRA;
  // Only into the PRA the list shows.
  if (!home_.PRAFrame()->ShowsCurrentRow()) {
    ShowInformation(QStringLiteral("Choose the PRA to save the selection in, or make a new one with New."));
    return;
  }
  const QString name = ds->AsString(QStringLiteral("name"));
  if (ds->AsFloat(QStringLiteral("readonly")) != 0) {
    // A protected PRA stays as it is; the choices can go into a copy.
    if (AskConfirmation(
            QStringLiteral("\"%1\" is read only and cannot be changed.\n\rSave the choices as a new PRA?").arg(name),
            mbYes | mbNo, mbYes) == mbYes)
      SaveAsNewPRA();
    return;
  }
  // The id comes from the row the list shows, not from the snapshot.
  if (!WritePRARow(ds->AsInteger(QStringLiteral("id")))) return;
  RememberSaved(false);
  emit StatusMessage(QStringLiteral("Saved \"%1\"").arg(name));
}

// ---------------------------------------------------------------- page operations

void TWorkspace::btnRestoreClick() {
  // Works on the pesticide page's selection; with none, nothing happens.
  const int id = ItemFrame(ttPesticide)->Lookup()->KeyValue();
  if (id == 0) return;
  const QString noTable = QStringLiteral("The restore table \"%1\" is not present in the selected AI db. \r\nValues "
                                         "cannot be restored.")
                              .arg(QLatin1String(PESTICIDE_RESTORE_TABLE));
  // The table is checked before asking, and RestorePesticide's NoRestoreTable result gets the same
  // warning.
  if (!data_.HasRestoreTable()) {
    ShowWarning(noTable);
    return;
  }
  if (AskConfirmation(QStringLiteral("Are you sure you want to replace the current values by the original values "
                                     "for this pesticide?"),
                      mbYes | mbCancel, mbCancel) != mbYes)
    return;
  switch (data_.RestorePesticide(id)) {
  case Tdm::TRestore::NoRestoreTable:
    ShowWarning(noTable);
    return;
  case Tdm::TRestore::NotOriginal:
    ShowInformation(QStringLiteral("Oops!\n\r The selected pesticide was not part of the original AI database and "
                                   "could not be restored."));
    return;
  case Tdm::TRestore::Restored:
    ShowInformation(QStringLiteral("Ready!"));
    return;
  }
}

void TWorkspace::btnCopyClick() {
  TframeManageItem* frame = ItemFrame(ttGroundwater);
  TDataSet* gw = data_.aqryGW;
  TDataSet* sorel = data_.aqrySOREL_meta;
  // The copy needs a writable groundwater item with a current row; without a metamodel row it
  // silently does nothing.
  if (frame->IsReadOnlyItem() || gw->RecNo() < 0) {
    ShowInformation(QStringLiteral("You should select a valid scenario first!"));
    return;
  }
  if (!sorel->Active() || sorel->RecNo() < 0) return;
  try {
    gw->Edit();
    for (const char* c : {"A0", "A1", "A2"})
      gw->SetValue(QLatin1String(c), sorel->AsFloat(QLatin1String(c)));
    gw->Post();
  } catch (const EDatabaseError& e) {
    gw->Cancel();
    ShowError(e.Message());
  }
}
