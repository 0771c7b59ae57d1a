#include "core/model/TVariableValue.h"

#include "core/model/TValueControl.h"

#include <map>

TVariableValue::TVariableValue(const TVariable* variable)
    : Value(variable->HasConstant()  ? variable->Constant
            : variable->HasDefault() ? variable->Default
                                     : UNDEFINED_VALUE),
      Variable(variable), Defined(Value != UNDEFINED_VALUE) {}

namespace {

// The controls of the values that have any, by address: ordered, so that a
// topic going away finds its bound values without visiting every value.
// Single-threaded, as the program is.
std::map<const TVariableValue*, QList<TValueControl*>>& Bindings() {
  static std::map<const TVariableValue*, QList<TValueControl*>> bindings;
  return bindings;
}

} // namespace

TVariableValue::TVariableValue(TVariableValue&& other) noexcept
    : Value(other.Value), Variable(other.Variable), Defined(other.Defined) {
  Q_ASSERT(!other.bound_);
}

void TVariableValue::DetachAll() {
  const auto found = Bindings().find(this);
  if (found == Bindings().end()) return;
  const QList<TValueControl*> controls = std::move(found->second);
  Bindings().erase(found);
  bound_ = false;
  for (TValueControl* control : controls)
    control->DetachValue(this);
}

void TVariableValue::DestroyRange(TVariableValue* first, TVariableValue* last) {
  auto& bindings = Bindings();
  // Only bound values need their destructor; the others are plain numbers.
  while (!bindings.empty()) {
    const auto bound = bindings.lower_bound(first);
    if (bound == bindings.end() || bound->first >= last) break;
    TVariableValue* value = const_cast<TVariableValue*>(bound->first);
    value->DetachAll(); // takes it out of the bindings
    first = value + 1;
  }
}

QList<TValueControl*> TVariableValue::Controls() const {
  if (!bound_) return {};
  const auto found = Bindings().find(this);
  return found != Bindings().end() ? found->second : QList<TValueControl*>();
}

void TVariableValue::AttachControl(TValueControl* control) {
  Bindings()[this].append(control);
  bound_ = true;
}

void TVariableValue::DetachControl(TValueControl* control) {
  if (!bound_) return;
  auto found = Bindings().find(this);
  if (found == Bindings().end()) return;
  found->second.removeAll(control);
  if (found->second.isEmpty()) {
    Bindings().erase(found);
    bound_ = false;
  }
}

void TVariableValue::StoreBoundValue(double x) {
  const QList<TValueControl*> controls = Controls();
  TValueControl* first = controls.first(); // its place is the value's

  Value = Variable->HasConstant() ? Variable->Constant : x;
  if (Variable->HasDefault() && first->FieldIsNull()) Value = Variable->Default;
  first->WriteField(Value);
  Defined = !first->FieldIsNull();

  const TValueColour colour = Defined                  ? TValueColour::Defined
                              : Variable->ChoiceId > 0 ? TValueColour::UndefinedChoice
                                                       : TValueColour::Undefined;
  for (TValueControl* control : controls)
    if (control->Tag() == 0) control->SetValueColour(colour);
}

// A PRA holds some 130 values: their size is most of its memory.
static_assert(sizeof(TVariableValue) == 16, "a value is a double, a variable number and two flags");
