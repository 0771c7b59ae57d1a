#include "core/report/uValueText.h"

#include "core/model/TTopicType.h"
#include "core/model/TVariable.h"
#include "core/model/TVariableValue.h"

#include <QByteArray>
#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

QString NonFiniteText(double value) {
  if (std::isnan(value)) return QStringLiteral("NaN");
  return value > 0 ? QStringLiteral("+oo") : QStringLiteral("-oo");
}

// The significant digits of |value| rounded to `digits`, without trailing
// zeros, and the decimal exponent of the first one (value = d.ddd x 10^exponent).
// A double holds at most 17 digits: asked for more, the shortest digits that
// read back to the same double stand for them (0.1, not 0.100000000000000006).
// std::to_chars rounds exactly, as printf does, without its cost: exports
// format millions of values.
struct TDigits {
  char Digit[24];
  int Count = 0;
  int Exponent = 0;
};

TDigits Decompose(double value, int digits) {
  char buffer[64];
  const double size = std::fabs(value);
  const std::to_chars_result r =
      digits >= 17 ? std::to_chars(buffer, buffer + sizeof buffer, size, std::chars_format::scientific)
                   : std::to_chars(buffer, buffer + sizeof buffer, size, std::chars_format::scientific, digits - 1);
  TDigits d;
  const char* c = buffer;
  for (; c != r.ptr && *c != 'e'; ++c)
    if (*c >= '0' && *c <= '9') d.Digit[d.Count++] = *c;
  bool negative = false;
  if (c != r.ptr) ++c; // 'e'
  if (c != r.ptr && (*c == '-' || *c == '+')) negative = *c++ == '-';
  for (; c != r.ptr; ++c)
    d.Exponent = d.Exponent * 10 + (*c - '0');
  if (negative) d.Exponent = -d.Exponent;
  while (d.Count > 1 && d.Digit[d.Count - 1] == '0')
    --d.Count;
  return d;
}

void AppendScientific(QString& text, const TDigits& d, int exponentDigits, const QString& point) {
  text += QLatin1Char(d.Digit[0]);
  if (d.Count > 1) {
    text += point;
    text += QLatin1String(d.Digit + 1, d.Count - 1);
  }
  text += QLatin1Char('E');
  if (d.Exponent < 0) text += QLatin1Char('-');
  char e[8];
  const std::to_chars_result r = std::to_chars(e, e + sizeof e, std::abs(d.Exponent));
  for (int pad = exponentDigits - int(r.ptr - e); pad > 0; --pad)
    text += QLatin1Char('0');
  text += QLatin1String(e, r.ptr - e);
}

// Fixed notation of the digits: 0.000ddd, ddd00 or dd.ddd.
void AppendFixed(QString& text, const TDigits& d, const QString& point) {
  if (d.Exponent < 0) {
    text += QLatin1Char('0');
    text += point;
    for (int i = 0; i < -d.Exponent - 1; ++i)
      text += QLatin1Char('0');
    text += QLatin1String(d.Digit, d.Count);
    return;
  }
  const int integerDigits = d.Exponent + 1;
  if (d.Count <= integerDigits) {
    text += QLatin1String(d.Digit, d.Count);
    for (int i = d.Count; i < integerDigits; ++i)
      text += QLatin1Char('0');
    return;
  }
  text += QLatin1String(d.Digit, integerDigits);
  text += point;
  text += QLatin1String(d.Digit + integerDigits, d.Count - integerDigits);
}

// The sign, then the digits in fixed or scientific notation.
QString Compose(double value, const TDigits& d, bool fixed, int exponentDigits) {
  const QString point = QLocale().decimalPoint();
  QString text;
  text.reserve(d.Count + 12);
  if (value < 0) text += QLatin1Char('-');
  if (fixed)
    AppendFixed(text, d, point);
  else
    AppendScientific(text, d, exponentDigits, point);
  return text;
}

} // namespace

QString FormatGeneral(double value, int precision, int exponentDigits, int smallestFixedExponent) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  if (value == 0) return QStringLiteral("0");
  precision = std::clamp(precision, 2, 18);
  exponentDigits = std::clamp(exponentDigits, 0, 4);
  const TDigits d = Decompose(value, precision);
  // The rounded value decides: 0.99995 with 4 digits is 1, not 9.9995E-1.
  const bool fixed = d.Exponent >= smallestFixedExponent && d.Exponent + 1 <= precision;
  return Compose(value, d, fixed, exponentDigits);
}

QString ValueText(double value, const TVariable& variable) {
  if (value == UNDEFINED_VALUE) return QLatin1String(UndefinedValueText);
  return FormatGeneral(value, variable.Precision == 255 ? 18 : variable.Precision);
}

QString ValueText(const TVariableValue& value) {
  return ValueText(value.Value, *value.Variable);
}

QString GridValueText(const TVariableValue& value) {
  if (value.Value == UNDEFINED_VALUE) return QLatin1String(UndefinedValueText);
  const TVariable& v = *value.Variable;
  return FormatGeneral(value.Value, v.Precision == 255 ? 18 : v.Precision, v.Decimals == 255 ? 0 : v.Decimals);
}

QString FormatETR(double value) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  if (value == 0) return QStringLiteral("0");
  const TDigits d = Decompose(value, 2);
  // Fixed for 0.001 <= |v| < 100 after rounding (e of 0.d1d2 x 10^e within -3..2).
  const bool fixed = d.Exponent >= -4 && d.Exponent <= 1;
  return Compose(value, d, fixed, 2);
}

QString RiskClassText(int riskClass) {
  return RiskClassNames.value(riskClass, RiskClassNames.value(0));
}

QString ShortestNumberText(double value) {
  // std::to_chars gives Qt's text but for zero's sign and for whole numbers
  // of 16 digits and more, which it may write exactly where Qt pads the
  // shortest digits with zeros: those, and what is not finite, go through Qt.
  char text[32];
  const auto [end, error] = std::to_chars(std::begin(text), std::end(text), value);
  const auto length = static_cast<qsizetype>(end - text);
  if (error != std::errc() || value == 0 || !std::isfinite(value) ||
      (length - (value < 0) >= 16 && std::find_if(text, end, [](char c) { return c == '.' || c == 'e'; }) == end))
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
  return QString::fromLatin1(text, length);
}
