#pragma once

#include "core/model/TVariable.h"

// The value of one variable in one topic. Unbound, it lives in memory only;
// bound to a value editor (through its topic, which keeps the bindings),
// every store is written to the editor's place at once.
class TVariableValue {
 public:
  // Starts with the variable's constant, else its default, else -9999.
  explicit TVariableValue(const TVariable* variable);
  // The same with that start worked out beforehand (a topic's layout keeps it).
  TVariableValue(TVariableRef variable, double initial)
      : Value(initial), Variable(variable), Defined(initial != UNDEFINED_VALUE) {}
  TVariableValue(const TVariableValue&) = delete;
  TVariableValue& operator=(const TVariableValue&) = delete;

  double Value;
  TVariableRef Variable; // not owned; used as a pointer
  bool Defined;
  // Whether editors are bound to the value: its topic then stores it through them.
  bool HasControls() const { return bound_; }

  // Stores x in memory (a constant always wins), for a value without editors;
  // its topic's StoreValue handles both kinds.
  void StoreUnbound(double x, const TVariable& variable) {
    Q_ASSERT(!bound_);
    Value = variable.HasConstant() ? variable.Constant : x;
    Defined = Value != UNDEFINED_VALUE;
  }

 private:
  friend class TTopic;
  bool bound_ = false; // has controls in its topic's bindings
};

// A PRA holds some 130 values: their size is most of its memory.
static_assert(sizeof(TVariableValue) == 24, "a value is a double, its variable and two flags");
