#pragma once

#include "core/model/TVariable.h"

#include <QList>

class TValueControl;

// The value of one variable in one topic. Unbound, it lives in memory only;
// bound to a value editor, every store is written to the editor's place at
// once (the value's column in the current row of its table, for the GUI).
class TVariableValue {
 public:
  // Starts with the variable's constant, else its default, else -9999.
  explicit TVariableValue(const TVariable* variable);
  // The same with that start worked out beforehand (a topic's layout keeps it).
  TVariableValue(TVariableRef variable, double initial)
      : Value(initial), Variable(variable), Defined(initial != UNDEFINED_VALUE) {}
  // Inline: most values have no editor, and a PRA frees all of its values.
  ~TVariableValue() {
    if (bound_) DetachAll();
  }
  TVariableValue(const TVariableValue&) = delete;
  TVariableValue& operator=(const TVariableValue&) = delete;
  // Only for placing an unbound value in its topic's block: a value with
  // controls never moves (they point at it).
  TVariableValue(TVariableValue&& other) noexcept;
  TVariableValue& operator=(TVariableValue&&) = delete;

  double Value;
  TVariableRef Variable; // not owned; used as a pointer
  bool Defined;
  // The editors bound to the value (not owned; the first one's field is the
  // value's place). Few values ever have one, so they are kept aside rather
  // than in every value.
  QList<TValueControl*> Controls() const;
  bool HasControls() const { return bound_; }

  // Stores x (a constant always wins). A bound value whose write fails is not
  // passed on; Defined then follows the unchanged place.
  void StoreValue(double x) { StoreValue(x, *Variable); }
  // The same when the caller already holds the value's variable (a topic's
  // layout does): one look-up less on the paths that load and clear values.
  void StoreValue(double x, const TVariable& variable) {
    if (bound_) {
      StoreBoundValue(x);
      return;
    }
    Value = variable.HasConstant() ? variable.Constant : x;
    Defined = Value != UNDEFINED_VALUE;
  }
  void AttachControl(TValueControl* control);
  void DetachControl(TValueControl* control);
  // Ends the lives of the values [first, last): the bound ones let go of
  // their controls; the others need nothing, and are not visited.
  static void DestroyRange(TVariableValue* first, TVariableValue* last);

 private:
  void StoreBoundValue(double x);
  void DetachAll();
  bool bound_ = false; // has controls in the side table
};
