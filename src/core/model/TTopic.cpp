#include "core/model/TTopic.h"

#include "core/base/TDialogs.h"
#include "core/data/TDataSet.h"
#include "core/data/Tdm.h"
#include "core/model/TPRA.h"
#include "core/model/TVariableList.h"
#include "core/report/uValueText.h"

namespace {

QString CellText(const QVariant& cell) {
  if (cell.typeId() == QMetaType::QByteArray)
    return QStringLiteral("<%1 bytes of binary data>").arg(cell.toByteArray().size());
  QString text = cell.toString();
  if (text.size() > 40) text = text.left(40) + QStringLiteral("...");
  return text;
}

const QString SupportLine = QStringLiteral("Please report this to the Zelvan support team at support@zelvan.example.");
} // namespace

TTopic::TTopic(TPRA* pra, const TVariableList& catalogue, TTopicType topicType, TValueBlock& block)
    : PRA(pra), Layout(&catalogue.Layout(topicType)), TopicType(topicType), Count(Layout->Count()) {
  TVariableValue* first = block.Take(Count);
  const double* initial = Layout->InitialValues().data();
  const TVariableRef* references = Layout->References().data();
  for (int i = 0; i < Count; ++i)
    new (first + i) TVariableValue(references[i], initial[i]);
  Values = std::span<TVariableValue>(first, Count);
}

TTopic::~TTopic() {
  TVariableValue::DestroyRange(Values.data(), Values.data() + Count);
}

TVariableValue* TTopic::FindValue(const QString& name) const {
  const int i = Layout->IndexOf(name);
  return i >= 0 ? const_cast<TVariableValue*>(&Values[i]) : nullptr;
}

TVariableValue* TTopic::FindValue(const char* name) const {
  const int i = Layout->IndexOf(name);
  return i >= 0 ? const_cast<TVariableValue*>(&Values[i]) : nullptr;
}

double TTopic::GetValue(const char* name) {
  if (const TVariableValue* v = FindValue(name); v && v->Value != UNDEFINED_VALUE) return v->Value;
  return GetValue(QString::fromLatin1(name)); // the messages
}

void TTopic::SetValue(const char* name, double value) {
  if (TVariableValue* v = FindValue(name)) {
    v->StoreValue(value);
    return;
  }
  SetValue(QString::fromLatin1(name), value);
}

bool TTopic::IsUndefined(const char* name) const {
  const TVariableValue* v = FindValue(name);
  return !v || v->Value == UNDEFINED_VALUE;
}

double TTopic::GetValue(const QString& name) {
  const TVariableValue* v = FindValue(name);
  if (!v) {
    const QString text =
        QStringLiteral("GetValue: Variable %1 not defined as part of \"%2\".").arg(name, TopicTypeToName(TopicType));
    ShowError(text + QStringLiteral("\n\r") + SupportLine);
    AddMessage(text);
    return UNDEFINED_VALUE;
  }
  if (v->Value == UNDEFINED_VALUE) {
    AddMessage(
        QStringLiteral("GetValue: No value defined for %1, part of \"%2\".").arg(name, TopicTypeToName(TopicType)));
    return UNDEFINED_VALUE;
  }
  return v->Value;
}

void TTopic::SetValue(const QString& name, double value) {
  if (TVariableValue* v = FindValue(name)) {
    v->StoreValue(value);
    return;
  }
  AddMessage(
      QStringLiteral("SetValue: Variable %1 not defined as part of \"%2\".").arg(name, TopicTypeToName(TopicType)));
}

bool TTopic::IsUndefined(const QString& name) const {
  const TVariableValue* v = FindValue(name);
  return !v || v->Value == UNDEFINED_VALUE;
}

void TTopic::ClearValues(const TVariableTypeSet& types) {
  const bool all = types.Contains(vtAll);
  const std::vector<const TVariable*>& variables = Layout->Variables();
  for (int i = 0; i < Count; ++i)
    if (all || types.Contains(variables[i]->VarType)) Values[i].StoreValue(UNDEFINED_VALUE, *variables[i]);
}

void TTopic::ClearOutputs() {
  const std::vector<const TVariable*>& variables = Layout->Variables();
  for (int i : Layout->OutputIndexes())
    Values[i].StoreValue(UNDEFINED_VALUE, *variables[i]);
}

void TTopic::Reset() {
  Name.clear();
  Descr.clear();
  for (TVariableValue& v : Values) {
    const TVariable* var = v.Variable;
    v.Value = var->HasConstant() ? var->Constant : var->HasDefault() ? var->Default : UNDEFINED_VALUE;
    v.Defined = v.Value != UNDEFINED_VALUE;
  }
  loadMessages_.reset();
  Messages.clear();
}

void TTopic::FillValues(const TDataSet& dataset) {
  QStringList problems;
  const auto item = [&] { return QStringLiteral("%1 \"%2\"").arg(TopicTypeToName(TopicType), Name); };
  const std::vector<int>& columns = Layout->Columns(dataset);
  const std::vector<const TVariable*>& variables = Layout->Variables();
  const double* numbers = nullptr;
  const TDataSet::TCellState* states = nullptr;
  dataset.NumberCells(numbers, states);
  for (int i = 0; i < Count; ++i) {
    TVariableValue* v = &Values[i];
    const TVariable* var = variables[i];
    const int column = columns[i];
    if (column < 0) continue;
    const double number = numbers[column];
    const TDataSet::TCellState state = states[column];
    // Text in a number column is no value, not a zero.
    const bool isNumber = state == TDataSet::csNumber;
    if (state == TDataSet::csNotANumber)
      problems << QStringLiteral("%1: %2 holds \"%3\", which is not a number; it counts as undefined.")
                      .arg(item(), var->Name, CellText(dataset.Cell(column)));
    if (var->HasConstant() && (!isNumber || number != var->Constant)) {
      v->StoreValue(var->Constant, *var);
    } else if (!isNumber) {
      v->StoreValue(var->HasDefault() ? var->Default : UNDEFINED_VALUE, *var);
    } else {
      if (number < var->RangeMin || number > var->RangeMax)
        problems << QStringLiteral("%1: %2 = %3 lies outside its range; it is used as stored.")
                        .arg(item(), var->Name, FormatGeneral(number, 15));
      v->StoreValue(number, *var);
    }
    // A bound value may have written its field, and a written row is read
    // anew: the numbers of the row are fetched again.
    if (v->HasControls()) dataset.NumberCells(numbers, states);
  }
  Messages = problems;
  if (problems.isEmpty())
    loadMessages_.reset();
  else
    loadMessages_ = std::make_unique<QStringList>(std::move(problems));
}

void TTopic::LoadFromRow(const TDataSet& dataset) {
  Name = dataset.AsString(QStringLiteral("name"));
  Descr = dataset.AsString(QStringLiteral("descr"));
  FillValues(dataset);
  if (IsAreaTopicType(TopicType) && PRA) PRA->SetTopicId(TopicType, dataset.AsInteger(QStringLiteral("id")));
}

bool TTopic::LoadById(int id) {
  TDataSet* ds = dm().LoadDataSet(TopicType);
  if (!ds) return false;
  if (!ds->Locate(QStringLiteral("id"), id)) return false;
  Name = ds->AsString(QStringLiteral("name"));
  Descr = ds->AsString(QStringLiteral("descr"));
  FillValues(*ds);
  return true;
}

void TTopic::CopyLoaded(const TTopic& other) {
  Q_ASSERT(other.Layout == Layout);
  Name = other.Name;
  Descr = other.Descr;
  for (int i = 0; i < Count; ++i) {
    Values[i].Value = other.Values[i].Value;
    Values[i].Defined = other.Values[i].Defined;
  }
  loadMessages_ = other.loadMessages_ ? std::make_unique<QStringList>(*other.loadMessages_) : nullptr;
  Messages = other.Messages;
}
