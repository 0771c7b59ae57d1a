/*
 * Holds and edits the values of one topic. The constructor builds the topic's values in place in
 * the PRA's block from the layout's initial values and references, and later access by name goes
 * through the layout's indexes. Writes go through StoreValue, which stores directly, or for values
 * bound to editors goes through the first editor's field and recolours the editors. Messages
 * gather look-up problems during a calculation, and ClearMessages resets them to the last load's
 * messages. Reset and CopyLoaded replace a topic's state as a whole.
 */
#include "core/model/TTopic.h"

#include "core/base/TDialogs.h"
#include "core/model/TPRA.h"
#include "core/model/TValueControl.h"
#include "core/model/TVariableList.h"

namespace {

const QString SupportLine = QStringLiteral("Please report this to the Zelvan support team at support@zelvan.example.");
} // namespace

TTopic::TTopic(TPRA* pra, const TVariableList& catalogue, TTopicType topicType, TValueBlock& block)
    : PRA(pra), Layout(&catalogue.Layout(topicType)), TopicType(topicType), Count(Layout->Count()) {
  // Take hands out the next Count slots of raw memory, so topics must be built in the order the
  // block was sized for; the slots hold no objects until the placement new below.
  TVariableValue* first = block.Take(Count);
  const double* initial = Layout->InitialValues().data();
  const TVariableRef* references = Layout->References().data();
  for (int i = 0; i < Count; ++i)
    new (first + i) TVariableValue(references[i], initial[i]);
  Values = std::span<TVariableValue>(first, Count);
}

TTopic::~TTopic() {
  // The values need no destructor; their editors are told they are gone.
  const auto bindings = std::move(bindings_);
  for (const auto& [value, controls] : bindings)
    for (TValueControl* control : controls)
      control->DetachValue(value);
}

void TTopic::AttachControl(TVariableValue& value, TValueControl* control) {
  // The value must lie inside this topic's span; an editor bound through another topic's value
  // would be tracked in the wrong map.
  Q_ASSERT(&value >= Values.data() && &value < Values.data() + Count);
  bindings_[&value].append(control);
  // From now on StoreValue routes writes to this value through StoreBoundValue.
  value.bound_ = true;
}

void TTopic::DetachControl(TVariableValue& value, TValueControl* control) {
  const auto found = bindings_.find(&value);
  if (found == bindings_.end()) return;
  found->second.removeAll(control);
  // bound_ is cleared only when the last editor leaves, which keeps it true exactly while the list
  // is non-empty.
  if (found->second.isEmpty()) {
    bindings_.erase(found);
    value.bound_ = false;
  }
}

QList<TValueControl*> TTopic::Controls(const TVariableValue& value) const {
  const auto found = bindings_.find(&value);
  return found != bindings_.end() ? found->second : QList<TValueControl*>();
}

void TTopic::StoreBoundValue(TVariableValue& value, double x) {
  const QList<TValueControl*> controls = Controls(value);
  // Reached only when bound_ is set, and bound_ is set only while at least one editor is listed,
  // so the list is never empty here.
  TValueControl* first = controls.first(); // its place is the value's
  const TVariable& variable = *value.Variable;
  value.Value = variable.HasConstant() ? variable.Constant : x;
  if (variable.HasDefault() && first->FieldIsNull()) value.Value = variable.Default;
  first->WriteField(value.Value);
  // Defined is read back from the field, not from Value, so a write the field refuses leaves the
  // value undefined.
  value.Defined = !first->FieldIsNull();

  // An undefined value that belongs to a choice group gets its own colour, because a mate may
  // still make it count as filled.
  const TValueColour colour = value.Defined           ? TValueColour::Defined
                              : variable.ChoiceId > 0 ? TValueColour::UndefinedChoice
                                                      : TValueColour::Undefined;
  for (TValueControl* control : controls)
    if (control->Tag() == 0) control->SetValueColour(colour);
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
  // The fast path answers defined values by text; an absent or undefined name falls back to the
  // QString overload only to produce its message and return -9999.
  if (const TVariableValue* v = FindValue(name); v && v->Value != UNDEFINED_VALUE) return v->Value;
  return GetValue(QString::fromLatin1(name)); // the messages
}

void TTopic::SetValue(const char* name, double value) {
  if (TVariableValue* v = FindValue(name)) {
    StoreValue(*v, value);
    return;
  }
  // An absent name goes through the QString overload to record its message.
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
    // Only an unknown name raises a dialog; it also goes into Messages for the calculation's
    // report.
    ShowError(text + QStringLiteral("\n\r") + SupportLine);
    AddMessage(text);
    return UNDEFINED_VALUE;
  }
  // An undefined value is reported in Messages only, with no dialog.
  if (v->Value == UNDEFINED_VALUE) {
    AddMessage(
        QStringLiteral("GetValue: No value defined for %1, part of \"%2\".").arg(name, TopicTypeToName(TopicType)));
    return UNDEFINED_VALUE;
  }
  return v->Value;
}

void TTopic::SetValue(const QString& name, double value) {
  if (TVariableValue* v = FindValue(name)) {
    StoreValue(*v, value);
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
  // vtAll in the set clears every value, whatever its type.
  const bool all = types.Contains(vtAll);
  const std::vector<const TVariable*>& variables = Layout->Variables();
  for (int i = 0; i < Count; ++i)
    if (all || types.Contains(variables[i]->VarType)) StoreValue(Values[i], UNDEFINED_VALUE, *variables[i]);
}

void TTopic::ClearOutputs() {
  const std::vector<const TVariable*>& variables = Layout->Variables();
  // Only the layout's output indexes are touched; inputs keep their values.
  for (int i : Layout->OutputIndexes())
    StoreValue(Values[i], UNDEFINED_VALUE, *variables[i]);
}

void TTopic::Reset() {
  Name.clear();
  Descr.clear();
  for (TVariableValue& v : Values) {
    const TVariable* var = v.Variable;
    // Assigned directly, not through StoreValue: bound editors are neither written nor recoloured.
    v.Value = var->HasConstant() ? var->Constant : var->HasDefault() ? var->Default : UNDEFINED_VALUE;
    v.Defined = v.Value != UNDEFINED_VALUE;
  }
  loadMessages_.reset();
  Messages.clear();
}

void TTopic::SetLoadMessages(QStringList problems) {
  // Messages takes its copy before the list is moved into loadMessages_; reversing the order would
  // leave Messages empty.
  Messages = problems;
  if (problems.isEmpty())
    loadMessages_.reset();
  else
    loadMessages_ = std::make_unique<QStringList>(std::move(problems));
}

void TTopic::CopyLoaded(const TTopic& other) {
  Q_ASSERT(other.Layout == Layout);
  // AssignText skips the assignment when both already share the same data.
  AssignText(Name, other.Name);
  AssignText(Descr, other.Descr);
  for (int i = 0; i < Count; ++i) {
    // Copied directly, bypassing StoreValue, so it suits only topics whose values have no editors.
    Values[i].Value = other.Values[i].Value;
    Values[i].Defined = other.Values[i].Defined;
  }
  // A copy of its own, since a unique_ptr cannot be shared between two topics.
  loadMessages_ = other.loadMessages_ ? std::make_unique<QStringList>(*other.loadMessages_) : nullptr;
  AssignText(Messages, other.Messages);
}
