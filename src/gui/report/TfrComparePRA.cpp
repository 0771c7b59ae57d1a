/*
 * One comparison column: three lookups for the PRA, application scheme and pesticide, six scenario
 * selectors, and six result panels for the comparison areas. Setup binds the column to a PRA, the
 * data module and the manager. It connects each lookup's key change to a handler that updates the
 * PRA's ids or topic values and then calls Recalculate. Recalculate selects an item in every
 * lookup, reloads every topic from the database, calculates the PRA and refreshes the panels
 * before emitting Recalculated. Nothing recalculates before Setup.
 */
#include "gui/report/TfrComparePRA.h"

#include "core/data/TDataSet.h"
#include "core/data/TManager.h"
#include "core/data/TPRALoader.h"
#include "core/data/TTopicLoader.h"
#include "core/data/Tdm.h"
#include "core/model/TPRA.h"
#include "gui/app/TArtwork.h"
#include "gui/app/TLookupCombo.h"
#include "gui/report/TfrCompareResults.h"
#include "gui/workspace/TResultsPage.h"
#include "gui/workspace/TfrSelectScenario.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Page names whose colours tint the result panels, taken by the same index as CompareAreas.
const char* const AreaPages[] = {"tsAquatic", "tsTerrestrial", "tsBees", "tsNTA", "tsGroundwater", "tsDietary"};

} // namespace

TfrComparePRA::TfrComparePRA(int columnIndex, QWidget* parent) : QWidget(parent), ColumnIndex(columnIndex) {
  setObjectName(QStringLiteral("CompareFrame%1").arg(columnIndex));
  setMinimumWidth(100);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  auto* settings = new QWidget;
  auto* grid = new QVBoxLayout(settings);
  grid->setContentsMargins(2, 2, 2, 2);
  grid->setSpacing(2);
  // Added in the order PRA, application scheme, pesticide, the same order in which ChoiceRows
  // returns them.
  for (auto [lookup, name] : {std::pair{&lkpPRA, "lkpPRA"}, {&lkpAP, "lkpAP"}, {&lkpAI, "lkpAI"}}) {
    *lookup = new TLookupCombo(settings);
    // Named after the column too: the Home page has an lkpAI and an lkpAP of its own.
    (*lookup)->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(columnIndex));
    (*lookup)->setMinimumContentsLength(8);
    grid->addWidget(*lookup);
  }
  auto* legend = new QHBoxLayout;
  auto* legendText = new QLabel(QStringLiteral("<small>lamps: Physical Scenario, Application Scheme, Pesticide "
                                               "Characteristics</small>"),
                                settings);
  legendText->setWordWrap(true);
  btnClear = new QPushButton(QStringLiteral("Clear"), settings);
  btnClear->setObjectName(QStringLiteral("btnClear"));
  legend->addWidget(legendText, 1);
  legend->addWidget(btnClear);
  grid->addLayout(legend);
  // Object names of the six selectors, by the same index as CompareAreas.
  const char* names[] = {"frSelAQ", "frSelTE", "frSelBE", "frSelNT", "frSelGW", "frSelDI"};
  for (int i = 0; i < 6; ++i) {
    frSel[i] = new TfrSelectScenario(settings);
    frSel[i]->setObjectName(QLatin1String(names[i]));
    connect(frSel[i], &TfrSelectScenario::ShowItemRequested, this, &TfrComparePRA::ShowItemRequested);
    grid->addWidget(frSel[i]);
  }
  layout->addWidget(
      new TRollOut(QStringLiteral("JvRollOutSettings%1").arg(columnIndex), QStringLiteral("Settings"), settings, this));

  auto* results = new QWidget;
  auto* panels = new QVBoxLayout(results);
  panels->setContentsMargins(0, 0, 0, 0);
  panels->setSpacing(2);
  for (int i = 0; i < 6; ++i) {
    frAsmt[i] = new TfrCompareResults(TopicTypeToName(CompareAreas[i]),
                                      TArtwork::PageColour(QLatin1String(AreaPages[i])), results);
    panels->addWidget(frAsmt[i]);
  }
  panels->addStretch(1);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setWidget(results);
  scroll->setFrameShape(QFrame::NoFrame);
  layout->addWidget(
      new TRollOut(QStringLiteral("JvRollOutResults%1").arg(columnIndex), QStringLiteral("Results"), scroll, this), 1);
  connect(btnClear, &QPushButton::clicked, this, &TfrComparePRA::ClearSelection);
}

void TfrComparePRA::Setup(TPRA& pra, Tdm& data, TManager& manager) {
  PRA = &pra;
  data_ = &data;
  manager_ = &manager;
  const auto list = [&](int itemType) -> TDataSet* {
    try {
      return data.LoadDataSet(itemType);
    } catch (const std::exception&) {
      return nullptr; // a broken table: the choice stays empty
    }
  };
  if (TDataSet* ds = list(PRA_ITEM_TYPE)) lkpPRA->SetDataSet(ds);
  if (TDataSet* ds = list(ttApplication)) lkpAP->SetDataSet(ds);
  if (TDataSet* ds = list(ttPesticide)) lkpAI->SetDataSet(ds);
  for (int i = 0; i < 6; ++i) {
    frSel[i]->Setup(&pra, CompareAreas[i], list(CompareAreas[i]));
    // Every selector change recalculates, except while PRA->Updating is set.
    connect(frSel[i]->Lookup(), &TLookupCombo::KeyChanged, this, [this] {
      if (!PRA->Updating) Recalculate();
    });
  }
  connect(lkpPRA, &TLookupCombo::KeyChanged, this, &TfrComparePRA::PRAChanged);
  connect(lkpAP, &TLookupCombo::KeyChanged, this, [this] { ItemChanged(*lkpAP, ttApplication, PRA->ApId); });
  connect(lkpAI, &TLookupCombo::KeyChanged, this, [this] { ItemChanged(*lkpAI, ttPesticide, PRA->AiId); });
}

void TfrComparePRA::PRAChanged() {
  TPRALoader loader(*data_);
  const int id = lkpPRA->KeyValue();
  // A saved PRA supplies the ids of all its items; without one they stay.
  if (id == 0 || !loader.SelectPRA(*PRA, id)) PRA->PraId = id;
  if (!PRA->Updating) Recalculate();
}

void TfrComparePRA::ItemChanged(TLookupCombo& lookup, int topicType, int& id) {
  id = lookup.KeyValue();
  TTopic* topic = PRA->GetTopic(topicType);
  // The topic's values are cleared first, so an empty or unpositioned data set leaves the topic
  // empty rather than holding the previous item's values.
  topic->ClearValues({vtAll});
  if (TDataSet* ds = lookup.DataSet(); ds && ds->Active() && ds->RecNo() >= 0) TTopicLoader::LoadFromRow(*topic, *ds);
  if (!PRA->Updating) Recalculate();
}

void TfrComparePRA::SelectItem(TLookupCombo& lookup, int& id) {
  TDataSet* ds = lookup.DataSet();
  if (!ds) return;
  // A stored id is kept only when its row can still be located in an active data set.
  if (id != 0 && ds->Active() && ds->Locate(QStringLiteral("id"), id)) {
    lookup.SetKeyValue(id);
    return;
  }
  // Nothing chosen, or an item that is gone: the first read-only item.
  TPRALoader loader(*data_);
  // The item type follows from which lookup this is: PRA by default, otherwise the scheme, the
  // pesticide or the matching area's selector.
  int itemType = PRA_ITEM_TYPE;
  if (&lookup == lkpAP) itemType = ttApplication;
  if (&lookup == lkpAI) itemType = ttPesticide;
  for (int i = 0; i < 6; ++i)
    if (&lookup == frSel[i]->Lookup()) itemType = CompareAreas[i];
  id = loader.FirstReadOnlyId(itemType);
  // Emptied, then set: the change handler runs even when the key was that
  // id already (a read-only saved PRA then supplies the other ids).
  lookup.ClearSelection();
  lookup.SetKeyValue(id);
}

void TfrComparePRA::SelectItems() {
  // Held over every selection below; the change handlers call Recalculate only when PRA->Updating
  // is false.
  const TUpdatingScope updating(*PRA);
  // The PRA is selected first, since a saved PRA supplies the ids that the other lookups then
  // select.
  SelectItem(*lkpPRA, PRA->PraId);
  SelectItem(*lkpAI, PRA->AiId);
  SelectItem(*lkpAP, PRA->ApId);
  for (int i = 0; i < 6; ++i) {
    // Passed through a local because topic ids are read and written through GetTopicId and
    // SetTopicId, not as fields SelectItem could bind to.
    int id = PRA->GetTopicId(CompareAreas[i]);
    SelectItem(*frSel[i]->Lookup(), id);
    PRA->SetTopicId(CompareAreas[i], id);
  }
  // Every visit reads the items afresh: values edited on the topic pages
  // meanwhile count.
  for (int t = 0; t < TOPIC_TYPE_COUNT; ++t) {
    TTopic* topic = PRA->GetTopic(t);
    const int id = PRA->GetTopicId(t);
    topic->ClearValues({vtAll});
    if (id != 0) TTopicLoader(*data_).LoadById(*topic, id);
  }
}

void TfrComparePRA::Recalculate() {
  // Before Setup, or while the manager is not ready, nothing is calculated.
  if (!manager_ || !manager_->IsReady() || !PRA) return;
  SelectItems();
  PRA->CalculateAll(false);
  for (int i = 0; i < 6; ++i) {
    frSel[i]->RefreshLeds();
    frAsmt[i]->ShowAssessment(*PRA, CompareAreas[i]);
  }
  // Names are copied after SelectItems, so they match the items that were selected and calculated.
  PRA->PRAName = lkpPRA->currentText();
  PRA->ApplicationName = lkpAP->currentText();
  PRA->PesticideName = lkpAI->currentText();
  QString* names[] = {&PRA->AquaticName, &PRA->TerrestrialName, &PRA->BeesName,
                      &PRA->NTAName,     &PRA->GroundwaterName, &PRA->DietaryName};
  for (int i = 0; i < 6; ++i)
    *names[i] = frSel[i]->Lookup()->currentText();
  emit Recalculated();
}

std::vector<QWidget*> TfrComparePRA::ChoiceRows() const {
  // Same order as the settings rows: PRA, scheme, pesticide, then the six selectors.
  std::vector<QWidget*> rows = {lkpPRA, lkpAP, lkpAI};
  rows.insert(rows.end(), frSel.begin(), frSel.end());
  return rows;
}

void TfrComparePRA::ClearSelection() {
  // With the ids zeroed, SelectItems picks the first read-only item for each lookup whose id is 0,
  // and Recalculate then shows the result.
  PRA->PraId = 0;
  for (int t = 0; t < TOPIC_TYPE_COUNT; ++t)
    PRA->SetTopicId(t, 0);
  SelectItems();
  Recalculate();
}

void TfrComparePRA::RequeryLookups() {
  // Only active data sets are requeried, so lookups whose table never loaded are left alone.
  for (TLookupCombo* lookup : {lkpPRA, lkpAP, lkpAI})
    if (TDataSet* ds = lookup->DataSet(); ds && ds->Active()) ds->Requery();
  for (TfrSelectScenario* sel : frSel)
    if (TDataSet* ds = sel->Lookup()->DataSet(); ds && ds->Active()) ds->Requery();
}
