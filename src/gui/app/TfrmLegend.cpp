/*
 * A dialog that explains the colours of value states. There is one swatch and label per state, the
 * constant row is kept but hidden, and ShowLegend paints the swatches with the colours given and
 * then runs the dialog modally. Swatches are found again by the object names set here, so those
 * names in both tables must agree.
 */
#include "gui/app/TfrmLegend.h"

#include "gui/app/TLanguage.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmLegend::TfrmLegend(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmLegend"));
  setWindowTitle(QStringLiteral("Legend"));
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(QStringLiteral("Legend of colors used "), this);
  group->setObjectName(QStringLiteral("gbLegend"));
  auto* grid = new QGridLayout(group);
  const struct {
    const char* Swatch;
    const char* Label;
  } rows[] = {{"pnlDefined", "Defined value: ok"},
              {"pnlUndefined", "Undefined value: enter valid value"},
              {"pnlUndefined_choice", "Undefined related value: linked to other variable(s)"},
              {"pnlDefault", "Default value: can be changed"},
              {"pnlConstant", "Constant value: can not be changed"}};
  int row = 0;
  for (const auto& r : rows) {
    auto* swatch = new QFrame(group);
    swatch->setObjectName(QLatin1String(r.Swatch));
    swatch->setFrameShape(QFrame::Box);
    swatch->setFixedSize(40, 20);
    // Background filling is on so that the Window colour set by ShowLegend is painted.
    swatch->setAutoFillBackground(true);
    auto* label = new QLabel(QLatin1String(r.Label), group);
    // The label name swaps the "pnl" prefix for "lbl": for example, "pnlDefined" becomes
    // "lblDefined".
    label->setObjectName(QStringLiteral("lbl") + QLatin1String(r.Swatch).mid(3));
    grid->addWidget(swatch, row, 0);
    grid->addWidget(label, row, 1);
    // The constant colour is not explained: such values are never edited.
    if (QLatin1String(r.Swatch) == QLatin1String("pnlConstant")) {
      swatch->hide();
      label->hide();
    }
    ++row;
  }
  layout->addWidget(group);
  auto* buttons = new QDialogButtonBox(this);
  auto* close = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::AcceptRole);
  close->setObjectName(QStringLiteral("btnClose"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
  TLanguage::TranslateForm(this);
}

// The search is by object name among all descendants; the names come from the constructor's table.
QFrame* TfrmLegend::Swatch(const char* name) {
  return findChild<QFrame*>(QLatin1String(name));
}

void TfrmLegend::ShowLegend(const QColor& defined, const QColor& undefined, const QColor& undefinedChoice,
                            const QColor& defaultValue, const QColor& constant) {
  // These names must match the constructor's table exactly, or Swatch finds nothing.
  const std::pair<const char*, QColor> colours[] = {{"pnlDefined", defined},
                                                    {"pnlUndefined", undefined},
                                                    {"pnlUndefined_choice", undefinedChoice},
                                                    {"pnlDefault", defaultValue},
                                                    {"pnlConstant", constant}};
  for (const auto& [name, colour] : colours) {
    QFrame* swatch = Swatch(name);
    QPalette pal = swatch->palette();
    pal.setColor(QPalette::Window, colour);
    swatch->setPalette(pal);
  }
  // exec blocks until the dialog is closed, so the legend is always shown modally.
  exec();
}
