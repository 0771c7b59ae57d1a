/*
 * Implements the checked functions behind the header's inline operators. Ln, Log10 and Sqrt test
 * their domain first: a negative argument raises the invalid fault, and a zero one raises division
 * by zero for both logarithms. Any library result, and any non-finite operator result through
 * CheckedNonFinite, then goes to Checked, which judges it by its operands. Power either multiplies
 * or goes through Exp and Ln, so it raises the same faults.
 */
#include "core/calc/TFloat.h"

#include <climits>
#include <cmath>

const char* const FaultDivisionByZero = "Floating point division by zero";
const char* const FaultInvalid = "Invalid floating point operation";
const char* const FaultOverflow = "Floating point overflow";

namespace {

[[noreturn]] void Raise(const char* fault) {
  throw EMathError(QString::fromLatin1(fault));
}

// The one place where a result is judged: NaN from non-NaN operands is an
// invalid operation, infinity from finite operands an overflow.
TFloat Checked(double result, TFloat at, TFloat bt = 0.0) {
  const double a = at.Value(), b = bt.Value();
  if (std::isnan(result) && !std::isnan(a) && !std::isnan(b)) Raise(FaultInvalid);
  if (std::isinf(result) && std::isfinite(a) && std::isfinite(b)) Raise(FaultOverflow);
  return result;
}

} // namespace

TFloat CheckedNonFinite(double result, TFloat a, TFloat b) {
  return Checked(result, a, b);
}

// A finite dividend over zero: 0/0 is the invalid fault, and any other value (1/0 or -5/0) is
// division by zero.
void RaiseDivisionByZero(double dividend) {
  Raise(dividend == 0.0 ? FaultInvalid : FaultDivisionByZero);
}

TFloat Exp(TFloat x) {
  return Checked(std::exp(x.Value()), x);
}

TFloat Ln(TFloat x) {
  if (x.Value() < 0.0) Raise(FaultInvalid);
  if (x.Value() == 0.0) Raise(FaultDivisionByZero);
  return Checked(std::log(x.Value()), x);
}

TFloat Log10(TFloat x) {
  if (x.Value() < 0.0) Raise(FaultInvalid);
  if (x.Value() == 0.0) Raise(FaultDivisionByZero);
  return Checked(std::log10(x.Value()), x);
}

TFloat Sqrt(TFloat x) {
  if (x.Value() < 0.0) Raise(FaultInvalid);
  return Checked(std::sqrt(x.Value()), x);
}

TFloat Power(TFloat base, TFloat exponent) {
  const double e = exponent.Value();
  // Each step uses the checked operator*, so an overflow raises as it occurs. A negative exponent
  // takes the reciprocal: Power(2, -3) multiplies to 8 and returns 0.125, while Power(0, -1)
  // divides 1 by 0 and raises division by zero.
  if (e == std::trunc(e) && std::fabs(e) <= 1024) {
    TFloat result = 1.0;
    for (int i = 0; i < static_cast<int>(std::fabs(e)); ++i)
      result = result * base;
    return e < 0 ? TFloat(1.0) / result : result;
  }
  // A zero base with a non-integral exponent would reach Ln(0). A positive exponent gives 0 here
  // instead, and a negative one raises through the checked division. A negative base reaches Ln
  // and raises the invalid fault.
  if (base.Value() == 0.0) return e > 0 ? TFloat(0.0) : TFloat(1.0) / TFloat(0.0);
  return Exp(exponent * Ln(base));
}

int RoundNearest(TFloat x) {
  const double r = std::nearbyint(x.Value()); // default rounding: to nearest, ties to even
  // The negated test also catches NaN, whose comparisons are all false, so NaN raises the invalid
  // fault like any value beyond the range of int.
  if (!(r >= INT_MIN && r <= INT_MAX)) Raise(FaultInvalid);
  return static_cast<int>(r);
}
