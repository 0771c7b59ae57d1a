#include "gui/workspace/TframeVariableData.h"

#include "core/data/TDataSet.h"
#include "core/data/TDialogs.h"
#include "core/model/TPRA.h"
#include "core/model/TTopic.h"
#include "core/model/TVariableValue.h"
#include "core/report/uValueText.h"
#include "gui/app/TArtwork.h"
#include "gui/app/uUtils.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString S = QStringLiteral("\n\r"); // line feed, then carriage return

QString GeneralNumber(double v) {
  return QString::number(v, 'g', 15);
}

// Parses what the user typed: nullopt for an empty text. `problem` is empty
// for a number written with the locale's decimal separator or a point, or
// the infinities "+oo" and "-oo" that the editor shows; otherwise it says
// what is wrong (after the variable's name). A number is never guessed at:
// text that holds the locale's group separator where it could be one ("1.000"
// in German, "2,5" in English) is ambiguous and refused, naming the decimal
// separator to use; anything else that does not read is "not a number".
std::optional<double> Parse(const QString& text, QString& problem) {
  QString t = text.trimmed();
  problem.clear();
  if (t.isEmpty()) return std::nullopt;
  if (t == QLatin1String("+oo") || t == QLatin1String("oo")) return std::numeric_limits<double>::infinity();
  if (t == QLatin1String("-oo")) return -std::numeric_limits<double>::infinity();
  const QLocale locale;
  const QString point = locale.decimalPoint(), group = locale.groupSeparator();
  const QString ambiguous =
      QStringLiteral("\"%1\" is ambiguous: \"%2\" separates thousands here. Write the decimal separator as \"%3\", "
                     "without thousands separators.")
          .arg(t, group, point);
  if (group != QLatin1String(".") && !group.isEmpty() && t.contains(group)) {
    problem = ambiguous;
    return std::nullopt;
  }
  // Where the point is the group separator it still reads as a decimal point,
  // except where it stands as thousands would: "1.000", "12.345,5".
  if (group == QLatin1String(".") &&
      QRegularExpression(QStringLiteral("^[+-]?\\d{1,3}(\\.\\d{3})+(%1\\d*)?$").arg(QRegularExpression::escape(point)))
          .match(t)
          .hasMatch()) {
    problem = ambiguous;
    return std::nullopt;
  }
  t.replace(point, QLatin1String("."));
  QLocale c = QLocale::c();
  c.setNumberOptions(QLocale::RejectGroupSeparator);
  bool ok = false;
  const double v = c.toDouble(t, &ok);
  if (!ok || !std::isfinite(v)) {
    problem = QStringLiteral("\"%1\" is not a number.").arg(text.trimmed());
    return std::nullopt;
  }
  return v;
}

// The value text every page uses ("1E6", not "1e+06"), which reads back.
QString ShownText(double v, int precision) {
  if (std::isinf(v)) return v > 0 ? QStringLiteral("+oo") : QStringLiteral("-oo");
  return FormatGeneral(v, precision);
}

} // namespace

TframeVariableData::TframeVariableData(QWidget* parent) : QFrame(parent) {
  // One line, or two where a long label or unit wraps: never cut.
  setMinimumHeight(24);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 1, 2, 1);
  layout->setSpacing(4);
  lblTitle = new QLabel(QStringLiteral("Title"), this);
  lblTitle->setObjectName(QStringLiteral("lblTitle"));
  lblTitle->setMinimumWidth(60);
  lblTitle->setWordWrap(true);
  btnHelp = new QToolButton(this);
  btnHelp->setObjectName(QStringLiteral("btnHelp"));
  btnHelp->setAutoRaise(true);
  btnHelp->setIcon(TArtwork::Icon(QStringLiteral("help")));
  btnHelp->setIconSize(QSize(14, 14));
  connect(btnHelp, &QToolButton::clicked, this, &TframeVariableData::btnHelpClick);
  edtValue = new QLineEdit(this);
  edtValue->setObjectName(QStringLiteral("edtValue"));
  edtValue->setFixedWidth(80);
  edtValue->setAlignment(Qt::AlignRight);
  edtValue->installEventFilter(this);
  connect(edtValue, &QLineEdit::returnPressed, this, &TframeVariableData::edtValueExit);
  UpDown = new QWidget(this);
  UpDown->setObjectName(QStringLiteral("UpDown"));
  auto* upDownLayout = new QHBoxLayout(UpDown);
  upDownLayout->setContentsMargins(0, 0, 0, 0);
  upDownLayout->setSpacing(0);
  for (bool up : {true, false}) {
    auto* b = new QToolButton(UpDown);
    b->setObjectName(up ? QStringLiteral("btnUp") : QStringLiteral("btnDown"));
    b->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
    b->setFixedSize(16, 18);
    connect(b, &QToolButton::clicked, this, [this, up] { UpDownClick(up); });
    upDownLayout->addWidget(b);
  }
  UpDown->hide();
  lblChoice = new QLabel(QStringLiteral("(x)"), this);
  lblChoice->setObjectName(QStringLiteral("lblChoice"));
  lblChoice->setFixedWidth(20);
  lblUnit = new QLabel(QStringLiteral("Unit"), this);
  lblUnit->setObjectName(QStringLiteral("lblUnit"));
  layout->addWidget(lblTitle, 3);
  layout->addWidget(btnHelp);
  layout->addWidget(edtValue);
  layout->addWidget(UpDown);
  layout->addWidget(lblChoice);
  lblUnit->setMinimumWidth(40);
  lblUnit->setWordWrap(true);
  layout->addWidget(lblUnit, 1);
}

TframeVariableData::~TframeVariableData() {
  if (VariableValue) valueTopic_->DetachControl(*VariableValue, this);
}

QString TframeVariableData::FieldName() const {
  return Variable ? Variable->Name : QString();
}

int TframeVariableData::DisplayPrecision(int precision) {
  return std::clamp(precision, 2, 15);
}

void TframeVariableData::SetEditColour(const QColor& colour) {
  QPalette pal = edtValue->palette();
  pal.setColor(QPalette::Base, colour);
  edtValue->setPalette(pal);
}

void TframeVariableData::SetValueColour(TValueColour colour) {
  switch (colour) {
  case TValueColour::Defined:
    SetEditColour(QApplication::palette().color(QPalette::Base));
    break;
  case TValueColour::UndefinedChoice:
    SetEditColour(COLOUR_UNDEFINED_CHOICE);
    break;
  case TValueColour::Undefined:
    SetEditColour(COLOUR_UNDEFINED);
    break;
  }
}

void TframeVariableData::LoadVariable(const TVariable* variable, TDataSet* dataset) {
  try {
    if (dataset_) disconnect(dataset_, nullptr, this, nullptr);
    Variable = variable;
    dataset_ = nullptr;
    lblTitle->setText(variable->Label);
    lblUnit->setText(variable->Unit);
    // Labels wrap between words; a single word is never cut.
    const auto widestWord = [](const QLabel* label, int least) {
      int widest = least;
      for (const QString& word : label->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = std::max(widest, label->fontMetrics().horizontalAdvance(word) + 2);
      return widest;
    };
    lblTitle->setMinimumWidth(widestWord(lblTitle, 60));
    lblUnit->setMinimumWidth(widestWord(lblUnit, 40));
    // The whole label, unit and range, whatever the width of the page.
    const QString whole = variable->Label + QStringLiteral(" [") + variable->Unit + QStringLiteral("], range ");
    lblTitle->setToolTip(whole + RangeText());
    lblUnit->setToolTip(whole + RangeText());
    if (!dataset) throw EZelvanError(QStringLiteral("no dataset"));
    if (!dataset->Active()) dataset->Open();
    if (!dataset->HasField(variable->Name)) {
      ShowWarning(
          QStringLiteral("Variable \"%1\" not present in scenario table. Automatically added.\"").arg(variable->Name));
      SetEditColour(QColor(255, 0, 0));
      edtValue->setText(QString());
      return;
    }
    dataset_ = dataset;
    connect(dataset_, &TDataSet::CurrentChanged, this, &TframeVariableData::ShowFieldValue);
    connect(dataset_, &TDataSet::DataChanged, this, &TframeVariableData::ShowFieldValue);
    ValueKind = variable->HasConstant() ? vkConstant : variable->HasDefault() ? vkDefault : vkVariable;
    edtValue->setReadOnly(ValueKind == vkConstant);
    edtValue->setFocusPolicy(ValueKind == vkConstant ? Qt::NoFocus : Qt::StrongFocus);
    if (ValueKind == vkConstant) SetEditColour(COLOUR_CONSTANT);
    if (ValueKind == vkDefault) SetEditColour(COLOUR_DEFAULT);
    if (ValueKind == vkVariable) SetEditColour(QApplication::palette().color(QPalette::Base));
    lblChoice->setText(variable->HasChoice() ? QStringLiteral("(%1)").arg(variable->ChoiceId) : QString());
    btnHelp->setToolTip(BuildHint().replace(S, QStringLiteral("\n")));
    ShowFieldValue();
  } catch (const std::exception&) {
    ShowError(QStringLiteral("Error in \"TframeVariableData.LoadVariable(AVariable : TVariable)\" for var \"%1\"")
                  .arg(variable ? variable->Label : QString()));
  }
}

void TframeVariableData::DetachValue(const TVariableValue* value) {
  if (VariableValue != value) return;
  VariableValue = nullptr;
  valueTopic_ = nullptr;
}

void TframeVariableData::BindValue(TTopic* topic, TVariableValue* value) {
  if (VariableValue == value) return;
  if (VariableValue) valueTopic_->DetachControl(*VariableValue, this);
  VariableValue = value;
  valueTopic_ = value ? topic : nullptr;
  if (value) topic->AttachControl(*value, this);
  btnHelp->setToolTip(BuildHint().replace(S, QStringLiteral("\n")));
}

void TframeVariableData::ShowFieldValue() {
  if (!dataset_ || !Variable || exiting_) return;
  if (edtValue->hasFocus() && edtValue->isModified()) return; // do not overwrite what is being typed
  QString text;
  const bool row = dataset_->Active() && dataset_->RecNo() >= 0;
  double number = 0;
  // What the topic makes of the cell: text in a number column is no number.
  if (row && dataset_->HasField(Variable->Name) &&
      dataset_->NumberCell(dataset_->FieldIndex(Variable->Name), number) == TDataSet::csNumber)
    text = ShownText(number, DisplayPrecision(Variable->Precision == 255 ? 15 : Variable->Precision));
  // A protected item (a reference or placeholder) is shown, never written.
  const bool locked = ValueKind == vkConstant || (row && dataset_->IsProtectedRow());
  edtValue->setReadOnly(locked);
  edtValue->setFocusPolicy(locked ? Qt::NoFocus : Qt::StrongFocus);
  edtValue->setText(text);
  edtValue->setModified(false);
  btnHelp->setToolTip(BuildHint().replace(S, QStringLiteral("\n")));
}

QString TframeVariableData::RangeText() const {
  if (!Variable) return QString();
  const bool noMin = std::isinf(Variable->RangeMin) && Variable->RangeMin < 0;
  const bool noMax = std::isinf(Variable->RangeMax) && Variable->RangeMax > 0;
  if (noMin && noMax) return QStringLiteral("unrestricted");
  return (noMin ? QStringLiteral("-oo") : GeneralNumber(Variable->RangeMin)) + QStringLiteral(" - ") +
         (noMax ? QStringLiteral("+oo") : GeneralNumber(Variable->RangeMax));
}

QString TframeVariableData::BuildHint() const {
  if (!Variable) return QString();
  static const char* const Kinds[] = {"variable", "constant", "variable (default value)"};
  const QString constant = Variable->HasConstant()  ? QStringLiteral("constant: ") + GeneralNumber(Variable->Constant)
                           : Variable->HasDefault() ? QStringLiteral("default: ") + GeneralNumber(Variable->Default)
                                                    : QStringLiteral("-");
  // Catalogue texts are joined, never put through arg(): a "%1" in a
  // description stays as written.
  const QString sp = QStringLiteral(" ");
  QString hint = QLatin1String(Kinds[ValueKind]) + sp + S + QStringLiteral(" name: ") + Variable->Name + sp + S +
                 QStringLiteral(" descr: ") + Variable->Descr + sp + S + QStringLiteral(" unit: [") + Variable->Unit +
                 QStringLiteral("] ") + S + QStringLiteral(" range: [") + RangeText() + QStringLiteral("] ") + S + sp +
                 constant;
  if (VariableValue) {
    // The value on screen, not one the value object held before.
    QString problem;
    const std::optional<double> shown = Parse(edtValue->text(), problem);
    const double value = problem.isEmpty() ? shown.value_or(UNDEFINED_VALUE) : VariableValue->Value;
    hint +=
        S + QStringLiteral(" value: ") + (std::isinf(value) ? ShownText(value, 2) : QLocale().toString(value, 'f', 2));
  }
  return hint;
}

bool TframeVariableData::CheckRange(const std::optional<double>& value) {
  if (!Variable) return true;
  if (!value || (*value >= Variable->RangeMin && *value <= Variable->RangeMax) || Variable->HasConstant()) return true;
  Dialogs().Show(TDialogKind::Warning,
                 QStringLiteral("Variable \"%1\" out of range.\r\nAllowed range: %2").arg(Variable->Label, RangeText()),
                 mbRetry, mbRetry);
  edtValue->setFocus();
  return false;
}

void TframeVariableData::edtValueExit() {
  if (!Variable || exiting_) return;
  // Nothing typed: nothing to check or write (an editor showing "+oo" can be left).
  if (!edtValue->isModified()) {
    if (PRA && VariableValue) PRA->CalcDerivedValue(VariableValue->Variable->Name);
    return;
  }
  QString problem;
  const std::optional<double> typed = Parse(edtValue->text(), problem);
  if (!problem.isEmpty()) {
    // Never guess at what was meant: say so, keep the text and the focus.
    Dialogs().Show(TDialogKind::Warning, QStringLiteral("Variable \"%1\": %2").arg(Variable->Label, problem), mbRetry,
                   mbRetry);
    edtValue->setFocus();
    edtValue->selectAll();
    return;
  }
  exiting_ = true;
  struct TReset {
    bool& Flag;
    ~TReset() { Flag = false; }
  } reset{exiting_};
  if (!VariableValue || !dataset_) return;
  if (CheckRange(typed)) {
    // The edit writes its column first, as a data-aware edit does; always,
    // even when the text equals what was shown: another program may have
    // changed the row meanwhile, and the database must hold what is shown.
    if (dataset_->RecNo() >= 0) {
      QString failure;
      try {
        const TWaitCursor wait;
        dataset_->Edit();
        dataset_->SetValue(Variable->Name, typed ? QVariant(*typed) : QVariant());
        dataset_->Post();
      } catch (const EDatabaseError& e) {
        dataset_->Cancel();
        failure = e.Message();
      }
      if (!failure.isEmpty()) ShowError(failure);
    }
    const double stored = typed ? *typed : UNDEFINED_VALUE;
    if (stored != VariableValue->Value) valueTopic_->StoreValue(*VariableValue, stored);
    btnHelp->setToolTip(BuildHint().replace(S, QStringLiteral("\n")));
    edtValue->setModified(false);
  }
  if (PRA) PRA->CalcDerivedValue(VariableValue->Variable->Name);
  exiting_ = false;
  ShowFieldValue();
}

void TframeVariableData::btnHelpClick() {
  UpDown->setVisible(!UpDown->isVisible());
}

void TframeVariableData::UpDownClick(bool up) {
  if (!Variable) return;
  Variable->Precision = static_cast<std::uint8_t>(Variable->Precision + (up ? 1 : -1)); // wraps around
  // Every editor of the variable shows the new precision.
  if (QWidget* top = window())
    for (auto* editor : top->findChildren<TframeVariableData*>())
      if (editor->Variable == Variable) editor->ShowFieldValue();
}

bool TframeVariableData::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edtValue) {
    if (event->type() == QEvent::FocusOut) {
      edtValueExit();
    } else if (event->type() == QEvent::KeyPress) {
      // Only what can be part of a number; both separators pass, so that a
      // wrong one is refused with a message rather than dropped unseen.
      auto* key = static_cast<QKeyEvent*>(event);
      const QString t = key->text();
      if (!t.isEmpty() && t.at(0).isPrint()) {
        const QChar c = t.at(0);
        const bool numeric = c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-') ||
                             c.toUpper() == QLatin1Char('E') || c == QLocale().decimalPoint().at(0) ||
                             c == QLatin1Char('.') || c == QLatin1Char(',');
        if (!numeric) {
          QApplication::beep();
          return true;
        }
      }
    }
  }
  return QFrame::eventFilter(watched, event);
}
