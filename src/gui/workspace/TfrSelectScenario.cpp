/*
 * Lets one area of a PRA of its own pick a scenario, and shows how complete that PRA's inputs are.
 * Until Setup sets PRA, choosing a scenario, refreshing the lamps and clicking a lamp do nothing.
 * A choice in the list clears the area's topic and fills it from the list's current row. The lamps
 * are drawn by TframeAssessment::ShowInputLamps, and a click on one goes out as ShowItemRequested.
 */
#include "gui/workspace/TfrSelectScenario.h"

#include "core/data/TDataSet.h"
#include "core/data/TTopicLoader.h"
#include "core/model/TPRA.h"
#include "gui/app/TLookupCombo.h"
#include "gui/app/uUtils.h"
#include "gui/workspace/TframeAssessment.h"

#include <QEvent>
#include <QHBoxLayout>

TfrSelectScenario::TfrSelectScenario(QWidget* parent) : QFrame(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The frame filters each lamp's events, so eventFilter turns a click on any of the three into a
  // request without a slot per lamp.
  for (auto [led, name] : {std::pair{&ledSC, "ledSC"}, {&ledAP, "ledAP"}, {&ledAI, "ledAI"}}) {
    *led = new TLed(this);
    (*led)->setObjectName(QLatin1String(name));
    (*led)->installEventFilter(this);
    (*led)->setCursor(Qt::PointingHandCursor);
    layout->addWidget(*led);
  }
  lkpScen = new TLookupCombo(this);
  lkpScen->setObjectName(QStringLiteral("lkpScen"));
  layout->addWidget(lkpScen, 1);
  connect(lkpScen, &TLookupCombo::KeyChanged, this, &TfrSelectScenario::lkpScenChange);
}

void TfrSelectScenario::Setup(TPRA* pra, TTopicType area, TDataSet* scenarios) {
  PRA = pra;
  AreaType = area;
  lkpScen->SetDataSet(scenarios);
}

bool TfrSelectScenario::RefreshLeds() {
  if (!PRA) return false;
  TInputDataRec rec;
  PRA->GetInputData(AreaType, rec);
  TframeAssessment::ShowInputLamps(*ledSC, *ledAP, *ledAI, rec);
  return rec.Status > 0;
}

void TfrSelectScenario::lkpScenChange() {
  if (!PRA) return;
  TTopic* topic = PRA->GetTopic(AreaType);
  // Values are cleared before loading, so with no active list or no current row the topic ends up
  // empty rather than keeping the previous scenario.
  topic->ClearValues({vtAll});
  if (TDataSet* ds = lkpScen->DataSet(); ds && ds->Active() && ds->RecNo() >= 0) TTopicLoader::LoadFromRow(*topic, *ds);
}

bool TfrSelectScenario::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease && PRA) {
    if (watched == ledAI) emit ShowItemRequested(ttPesticide, PRA->AiId);              // ledAIClick
    if (watched == ledAP) emit ShowItemRequested(ttApplication, PRA->ApId);            // ledAPClick
    if (watched == ledSC) emit ShowItemRequested(AreaType, PRA->GetTopicId(AreaType)); // ledSCClick
  }
  return QFrame::eventFilter(watched, event);
}
