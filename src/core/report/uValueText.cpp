#include "core/report/uValueText.h"

#include "core/model/TTopicType.h"
#include "core/model/TVariable.h"
#include "core/model/TVariableValue.h"

#include <QByteArray>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

QString NonFiniteText(double value) {
  if (std::isnan(value)) return QStringLiteral("NaN");
  return value > 0 ? QStringLiteral("+oo") : QStringLiteral("-oo");
}

// The significant digits of |value| rounded to `digits`, without trailing
// zeros, and the decimal exponent of the first one (value = d.ddd x 10^exponent).
// A double holds at most 17 digits: asked for more, the shortest digits that
// read back to the same double stand for them (0.1, not 0.100000000000000006).
void Decompose(double value, int digits, QString& mantissa, int& exponent) {
  QByteArray buffer(64, '\0');
  if (digits >= 17)
    buffer = QByteArray::number(std::fabs(value), 'e', QLocale::FloatingPointShortest);
  else
    std::snprintf(buffer.data(), buffer.size(), "%.*e", digits - 1, std::fabs(value));
  const char* e = std::strchr(buffer.constData(), 'e');
  exponent = std::atoi(e + 1);
  mantissa.clear();
  for (const char* c = buffer.constData(); c != e; ++c)
    if (*c >= '0' && *c <= '9') mantissa += QLatin1Char(*c);
  while (mantissa.size() > 1 && mantissa.endsWith(QLatin1Char('0')))
    mantissa.chop(1);
}

QString Scientific(const QString& mantissa, int exponent, int exponentDigits, const QString& point) {
  QString text = mantissa.left(1);
  if (mantissa.size() > 1) text += point + mantissa.mid(1);
  text += QLatin1Char('E');
  if (exponent < 0) text += QLatin1Char('-');
  text += QStringLiteral("%1").arg(std::abs(exponent), exponentDigits, 10, QLatin1Char('0'));
  return text;
}

// Fixed notation of the digits: 0.000ddd, ddd00 or dd.ddd.
QString Fixed(const QString& mantissa, int exponent, const QString& point) {
  if (exponent < 0) return QStringLiteral("0") + point + QString(-exponent - 1, QLatin1Char('0')) + mantissa;
  const int integerDigits = exponent + 1;
  if (mantissa.size() <= integerDigits) return mantissa + QString(integerDigits - mantissa.size(), QLatin1Char('0'));
  return mantissa.left(integerDigits) + point + mantissa.mid(integerDigits);
}

} // namespace

QString FormatGeneral(double value, int precision, int exponentDigits, int smallestFixedExponent) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  if (value == 0) return QStringLiteral("0");
  precision = std::clamp(precision, 2, 18);
  exponentDigits = std::clamp(exponentDigits, 0, 4);
  const QString point = QLocale().decimalPoint();
  QString mantissa;
  int exponent = 0;
  Decompose(value, precision, mantissa, exponent);
  const QString sign = value < 0 ? QStringLiteral("-") : QString();
  // The rounded value decides: 0.99995 with 4 digits is 1, not 9.9995E-1.
  const bool fixed = exponent >= smallestFixedExponent && exponent + 1 <= precision;
  return sign + (fixed ? Fixed(mantissa, exponent, point) : Scientific(mantissa, exponent, exponentDigits, point));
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
  return FormatGeneral(value.Value, v.Precision == 255 ? 18 : v.Precision, v.Decimals == 255 ? 0 : v.Decimals, -5);
}

QString FormatETR(double value) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  if (value == 0) return QStringLiteral("0");
  const QString point = QLocale().decimalPoint();
  QString mantissa;
  int exponent = 0;
  Decompose(value, 2, mantissa, exponent);
  const QString sign = value < 0 ? QStringLiteral("-") : QString();
  // Fixed for 0.001 <= |v| < 100 after rounding (e of 0.d1d2 x 10^e within -3..2).
  const bool fixed = exponent >= -4 && exponent <= 1;
  return sign + (fixed ? Fixed(mantissa, exponent, point) : Scientific(mantissa, exponent, 2, point));
}

QString RiskClassText(int riskClass) {
  return RiskClassNames.value(riskClass, RiskClassNames.value(0));
}
