/*
 * Starts a value at its variable's constant, else its default, else UNDEFINED_VALUE, and marks it
 * Defined only when one was found.
 */
#include "core/model/TVariableValue.h"

TVariableValue::TVariableValue(const TVariable* variable)
    : Value(variable->HasConstant()  ? variable->Constant
            : variable->HasDefault() ? variable->Default
                                     : UNDEFINED_VALUE),
      Variable(variable), Defined(Value != UNDEFINED_VALUE) {}
