#pragma once

#include <cmath>
#include <compare>

#include "core/base/TDialogs.h"

// Arithmetic of the calculation models. Every operation checks its result the
// way a floating-point unit with unmasked exceptions would: a division by
// zero, an invalid operation (0/0, the root or logarithm of a negative number,
// inf - inf) or an overflow to infinity from finite operands raises EMathError
// with the fault's text. Underflow is not a fault: the result is 0.
// Infinite operands are ordinary values (x / inf is 0, with no fault).

class EMathError : public EZelvanError {
 public:
  using EZelvanError::EZelvanError;
};

extern const char* const FaultDivisionByZero; // "Floating point division by zero"
extern const char* const FaultInvalid;        // "Invalid floating point operation"
extern const char* const FaultOverflow;       // "Floating point overflow"

class TFloat {
 public:
  constexpr TFloat(double value = 0.0) : v_(value) {} // NOLINT: implicit on purpose, for formulas
  constexpr double Value() const { return v_; }
  friend constexpr auto operator<=>(TFloat, TFloat) = default;

 private:
  double v_;
};

// The judgement of a result that is not finite: raises the fault, or gives
// the result back when an operand was already infinite or NaN.
TFloat CheckedNonFinite(double result, TFloat a, TFloat b = 0.0);
// Raises the fault of a division by zero of a finite dividend.
[[noreturn]] void RaiseDivisionByZero(double dividend);

// The four operations inline: a finite result, by far the most common, needs
// no further test.
inline TFloat operator+(TFloat a, TFloat b) {
  const double r = a.Value() + b.Value();
  return std::isfinite(r) ? TFloat(r) : CheckedNonFinite(r, a, b);
}
inline TFloat operator-(TFloat a, TFloat b) {
  const double r = a.Value() - b.Value();
  return std::isfinite(r) ? TFloat(r) : CheckedNonFinite(r, a, b);
}
inline TFloat operator*(TFloat a, TFloat b) {
  const double r = a.Value() * b.Value();
  return std::isfinite(r) ? TFloat(r) : CheckedNonFinite(r, a, b);
}
inline TFloat operator/(TFloat a, TFloat b) {
  if (b.Value() == 0.0 && std::isfinite(a.Value())) RaiseDivisionByZero(a.Value());
  const double r = a.Value() / b.Value();
  return std::isfinite(r) ? TFloat(r) : CheckedNonFinite(r, a, b);
}
inline TFloat operator-(TFloat a) {
  return -a.Value();
}

TFloat Exp(TFloat x);
TFloat Ln(TFloat x);
TFloat Log10(TFloat x);
TFloat Sqrt(TFloat x);
// base^exponent; an integral exponent multiplies (so Power(h, 2) is exactly h * h).
TFloat Power(TFloat base, TFloat exponent);
// The nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
int RoundNearest(TFloat x);

inline constexpr double LN2 = 0.693147180559945309417232121458176568;
