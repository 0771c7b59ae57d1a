/*
 * Draws one row of the home assessment table for one area: three input lamps, two risk pictures
 * with their ETR values, a results button and a force-calculation check box. Setup ties the row to
 * an area, its page action and the manager. RefreshPanel then reads the current PRA's input data
 * and stored assessment, while chkForceCalcClick calculates the area before refreshing when the
 * box has just been ticked. The static ShowInputLamps is shared with the scenario chooser, and
 * BuildHeading makes headings whose widths follow this row. Lamp clicks and the results button go
 * out through the ShowItem and ShowResults callbacks.
 */
#include "gui/workspace/TframeAssessment.h"

#include "core/report/uValueText.h"

#include "core/calc/uCalc.h"
#include "core/data/TManager.h"
#include "gui/app/TArtwork.h"
#include "gui/app/uUtils.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QToolButton>
#include <cmath>

namespace {

const QString ErrorHint = QStringLiteral("Error! Calculation could not be completed due to missing input data");

// "Pesticide: 13 out of 14 complete (missing: KOC; optional: DT50_SYSTEM)":
// every value not filled is named, the optional ones apart.
QString CountHint(const char* what, const TCountRec& c) {
  // A part is left out when its text is empty after trimming, so with nothing missing the brackets
  // stay empty: "Scenario: 9 out of 9 complete ()".
  QStringList parts;
  if (!c.Missing.trimmed().isEmpty()) parts << QStringLiteral("missing: ") + c.Missing.trimmed();
  if (!c.OptionalMissing.trimmed().isEmpty()) parts << QStringLiteral("optional: ") + c.OptionalMissing.trimmed();
  return QStringLiteral("%1: %2 out of %3 complete (%4)\n\rClick for details")
      .arg(QLatin1String(what))
      .arg(c.Filled)
      .arg(c.Total)
      .arg(parts.join(QStringLiteral("; ")));
}

// Turns the hint's "\n\r" break into a plain "\n" for a tooltip.
QString Shown(const QString& hint) {
  QString h = hint;
  return h.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
}

struct TEtrHints {
  const char* First;
  const char* Second;
};

TEtrHints HintsOf(int area) {
  // A value that is not an area falls back to the ttNTA hints instead of looking up a non-area
  // type.
  const TTopicTypeInfo* info = TopicTypeInfoOf(IsAreaTopicType(area) ? area : ttNTA);
  return {info->Hint1, info->Hint2};
}

} // namespace

TframeAssessment::TframeAssessment(QWidget* parent) : QFrame(parent) {
  setFixedHeight(38); // six of them and the lookups fit a 1024 x 768 screen
  setFrameShape(QFrame::StyledPanel);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 1, 4, 1);
  btnTopic = new QToolButton(this);
  btnTopic->setObjectName(QStringLiteral("btnTopic"));
  btnTopic->setAutoRaise(true);
  btnTopic->setIconSize(QSize(30, 30));
  btnTopic->setFixedSize(36, 36);
  lblTopic = new QLabel(QStringLiteral("Assessment"), this);
  lblTopic->setObjectName(QStringLiteral("lblTopic"));
  QFont big(QStringLiteral("Trebuchet MS"));
  big.setPixelSize(21);
  lblTopic->setFont(big);
  lblTopic->setFixedWidth(150);
  layout->addWidget(btnTopic);
  layout->addWidget(lblTopic);
  // Each lamp is filtered by this frame, so eventFilter turns a click on it into a ShowItem call.
  const auto led = [&](TLed*& l, const char* name) {
    l = new TLed(this);
    l->setObjectName(QLatin1String(name));
    l->setFixedSize(22, 22);
    l->setCursor(Qt::PointingHandCursor);
    l->installEventFilter(this);
    layout->addWidget(l);
  };
  led(ledSC, "ledSC");
  led(ledAP, "ledAP");
  led(ledAI, "ledAI");
  layout->addSpacing(30);
  // Starts at picture 0 and "undefined", the same state RefreshPanel resets to before showing
  // results.
  const auto square = [&](QLabel*& s, const char* name) {
    s = new QLabel(this);
    s->setObjectName(QLatin1String(name));
    s->setFixedSize(34, 34); // the 32-pixel pictures
    s->setPixmap(TArtwork::RiskPicture(0));
    s->setToolTip(QStringLiteral("undefined"));
    layout->addWidget(s);
  };
  square(btnAssess1, "btnAssess1");
  square(btnAssess2, "btnAssess2");
  btnResults = new QToolButton(this);
  btnResults->setObjectName(QStringLiteral("btnResults"));
  btnResults->setIcon(TArtwork::RiskPicture(7, 40));
  btnResults->setIconSize(QSize(32, 32));
  btnResults->setFixedSize(36, 36);
  btnResults->setAutoRaise(true);
  // With no ShowResults set, the click does nothing.
  connect(btnResults, &QToolButton::clicked, this, [this] {
    if (ShowResults) ShowResults(AssessmentType);
  });
  layout->addWidget(btnResults);
  const auto etr = [&](QLabel*& l, const char* name, const QString& caption) {
    l = new QLabel(caption, this);
    l->setObjectName(QLatin1String(name));
    l->setFont(big);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFixedWidth(95);
    layout->addWidget(l);
  };
  etr(lblETR1, "lblETR1", QStringLiteral("ETR1"));
  etr(lblETR2, "lblETR2", QStringLiteral("ETR2"));
  // A hidden second result keeps its place, so the columns line up.
  for (QWidget* w : {static_cast<QWidget*>(btnAssess2), static_cast<QWidget*>(lblETR2)}) {
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    w->setSizePolicy(policy);
  }
  layout->addSpacing(12);
  chkForceCalc = new QCheckBox(QStringLiteral("force calculation"), this);
  chkForceCalc->setObjectName(QStringLiteral("chkForceCalc"));
  connect(chkForceCalc, &QCheckBox::clicked, this, &TframeAssessment::chkForceCalcClick);
  // Connected after chkForceCalcClick: Qt calls slots in connection order, which is what lets
  // listeners see the panel already refreshed.
  connect(chkForceCalc, &QCheckBox::clicked, this, &TframeAssessment::ForceCalcClicked);
  layout->addWidget(chkForceCalc);
  layout->addStretch();
}

void TframeAssessment::ShowInputLamps(TLed& sc, TLed& ap, TLed& ai, const TInputDataRec& rec) {
  const int s = rec.Pesticide.Status;
  // Status 0 leaves the pesticide lamp dark, 2 lights it yellow, and any other non-zero status
  // green.
  ai.SetLit(s != 0, s == 2 ? QColor(255, 255, 0) : QColor(0, 255, 0));
  ai.setToolTip(Shown(CountHint("Pesticide", rec.Pesticide)));
  // These two lamps light only when Filled equals Total; 13 out of 14 stays dark whichever value
  // is missing.
  ap.SetLit(rec.Application.Filled == rec.Application.Total, QColor(0, 255, 0));
  ap.setToolTip(Shown(CountHint("Application", rec.Application)));
  sc.SetLit(rec.Scenario.Filled == rec.Scenario.Total, QColor(0, 255, 0));
  sc.setToolTip(Shown(CountHint("Scenario", rec.Scenario)));
}

QWidget* TframeAssessment::BuildHeading(QWidget* parent) {
  auto* heading = new QWidget(parent);
  heading->setObjectName(QStringLiteral("pnlAssessmentHeading"));
  auto* layout = new QHBoxLayout(heading);
  layout->setContentsMargins(5, 0, 5, 0);
  const struct {
    const char* Text;
    int Width;
    const char* Hint;
  } columns[] = {{"Assessment Type", 197, nullptr},
                 {"State Of Input Data", 112, "Physical Scenario, Application Scheme, Pesticide Characteristics"},
                 {"Risk Analysis", 127, "Details: the magnifier opens the results"},
                 {"ETR1", 95, nullptr},
                 {"(ETR2)", 95, nullptr}};
  for (const auto& c : columns) {
    auto* label = new QLabel(QLatin1String(c.Text), heading);
    label->setStyleSheet(QStringLiteral("font-weight: bold;"));
    label->setFixedWidth(c.Width);
    label->setWordWrap(true); // "State Of Input Data" is wider than its column
    // A width of 95 marks the two ETR columns, right-aligned like lblETR1 and lblETR2 under them.
    label->setAlignment(c.Width == 95 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    if (c.Hint) label->setToolTip(QLatin1String(c.Hint));
    layout->addWidget(label);
  }
  layout->addStretch();
  return heading;
}

// pageAction is read at once, so it must be set; each call adds another connection from btnTopic
// to its action.
void TframeAssessment::Setup(TTopicType area, const QString& caption, QAction* pageAction, TManager* manager) {
  AssessmentType = area;
  lblTopic->setText(caption);
  btnTopic->setIcon(pageAction->icon());
  btnTopic->setToolTip(pageAction->text());
  connect(btnTopic, &QToolButton::clicked, pageAction, &QAction::trigger);
  manager_ = manager;
}

// Keeps RiskPicture1 or RiskPicture2 in step with the picture actually on screen.
void TframeAssessment::SetPicture(QLabel* square, int index, int& shown) {
  shown = index;
  square->setPixmap(TArtwork::RiskPicture(index));
}

bool TframeAssessment::RefreshPanel() {
  // While the manager is missing or not ready, nothing on screen changes.
  if (!manager_ || !manager_->IsReady()) return false;
  TPRA& pra = *manager_->CurrentPRA;
  pra.GetInputData(AssessmentType, InputData);
  ShowInputLamps(*ledSC, *ledAP, *ledAI, InputData);

  // Every refresh starts from the blank state, so results from an earlier PRA do not stay on
  // screen when this one has none to show.
  SetPicture(btnAssess1, 0, RiskPicture1);
  SetPicture(btnAssess2, 0, RiskPicture2);
  lblETR1->setText(QStringLiteral("n.a."));
  lblETR2->setText(QStringLiteral("n.a."));
  btnAssess2->hide();
  lblETR2->hide();
  btnAssess1->setToolTip(QStringLiteral("undefined"));
  btnAssess2->setToolTip(QStringLiteral("undefined"));
  // Defaults alone can complete a topic: without a chosen item the area still
  // has nothing to show, and its lamp says which item is missing.
  const std::tuple<TLed*, int, const char*> items[] = {
      {ledAI, ttPesticide, "Pesticide"}, {ledAP, ttApplication, "Application"}, {ledSC, AssessmentType, "Scenario"}};
  bool chosen = true;
  for (const auto& [led, topic, caption] : items) {
    if (pra.GetTopicId(topic) != 0) continue;
    chosen = false;
    // Only the lit state changes; LitColour keeps the colour ShowInputLamps chose.
    led->SetLit(false, led->LitColour());
    led->setToolTip(QStringLiteral("%1: no item chosen").arg(QLatin1String(caption)));
  }
  // With insufficient inputs or a missing item the blank state stays, unless force calculation is
  // ticked; then the stored results are shown, yet the return value still reports false.
  if ((InputData.Status == 0 || !chosen) && !chkForceCalc->isChecked()) return false;

  TAssessment* a = pra.GetAssessment(AssessmentType);
  const TResultNames names = ResultNames(AssessmentType);
  const TEtrHints hints = HintsOf(AssessmentType);
  const double etr1 = a->Scenario.GetValue(QLatin1String(names.Etr1));
  // An area without a second ETR name gets UNDEFINED_VALUE, which the show lambda turns into
  // "Error!" on a label that stays hidden.
  const double etr2 = names.Etr2 ? a->Scenario.GetValue(QLatin1String(names.Etr2)) : UNDEFINED_VALUE;
  lblETR1->setToolTip(QLatin1String(hints.First));
  if (hints.Second) lblETR2->setToolTip(QLatin1String(hints.Second));
  // A defined ETR shows its formatted value and its risk-class picture; UNDEFINED_VALUE shows
  // "Error!", picture 0 and the missing-input hint.
  const auto show = [&](double etr, int riskClass, QLabel* label, QLabel* square, int& shown) {
    if (etr != UNDEFINED_VALUE) {
      label->setText(FormatETR(etr));
      square->setToolTip(RiskClassText(riskClass));
      SetPicture(square, riskClass, shown);
    } else {
      label->setText(QStringLiteral("Error!"));
      square->setToolTip(ErrorHint);
      SetPicture(square, 0, shown);
    }
  };
  show(etr1, a->Result.RiskClass1, lblETR1, btnAssess1, RiskPicture1);
  show(etr2, a->Result.RiskClass2, lblETR2, btnAssess2, RiskPicture2);
  // Only areas with a second ETR show the second column; while hidden it still keeps its width.
  if (names.Etr2) {
    btnAssess2->show();
    lblETR2->show();
  }
  return InputData.Status > 0 && chosen;
}

void TframeAssessment::chkForceCalcClick() {
  // Calculates only when the click left the box ticked and the manager is ready; unticking just
  // redraws, which blanks the results again when the inputs are insufficient.
  if (chkForceCalc->isChecked() && manager_ && manager_->IsReady())
    manager_->CurrentPRA->GetAssessment(AssessmentType)->Calculate();
  RefreshPanel();
}

bool TframeAssessment::eventFilter(QObject* watched, QEvent* event) {
  // Without a current PRA or a ShowItem callback the release is passed on unhandled.
  if (event->type() == QEvent::MouseButtonRelease && manager_ && manager_->CurrentPRA && ShowItem) {
    TPRA& pra = *manager_->CurrentPRA;
    if (watched == ledAI) ShowItem(ttPesticide, pra.AiId);
    if (watched == ledAP) ShowItem(ttApplication, pra.ApId);
    // The scenario lamp opens this area's own topic page on the PRA's item for that area.
    if (watched == ledSC) ShowItem(AssessmentType, pra.GetTopicId(AssessmentType));
  }
  return QFrame::eventFilter(watched, event);
}
