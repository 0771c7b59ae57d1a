#pragma once

#include <QString>

class TVariable;
class TVariableValue;

// The one way a value becomes text: Home panels, results page, comparison
// panels, workbooks, CSV and the command line's text format all call these.

// The text of the undefined sentinel in grids and workbooks.
inline constexpr const char* UndefinedValueText = "*undefined*";

// General number format: `precision` significant digits (255 or anything above
// 18 gives 18, below 2 gives 2); fixed notation when the value's size is at
// least 10^smallestFixedExponent (0.0001 unless told) and it has no more
// integer digits than the precision, else scientific notation with at least
// `exponentDigits` exponent digits (0 to 4), no plus sign. Trailing zeros are
// dropped, the decimal point comes only when needed and is the locale's.
// Infinite values read "+oo"/"-oo", NaN "NaN".
QString FormatGeneral(double value, int precision, int exponentDigits = 0, int smallestFixedExponent = -4);

// The shortest text that reads back as the same double, as
// QString::number(value, 'g', QLocale::FloatingPointShortest) writes it
// ("0.35", "1e+20", "1.25e-05", "0" for -0), at a fraction of its cost: the
// command line prints millions of them.
QString ShortestNumberText(double value);

// "*undefined*" for -9999, otherwise the general format with the variable's
// Precision.
QString ValueText(double value, const TVariable& variable);
QString ValueText(const TVariableValue& value);
// As ValueText, with the variable's Decimals as the minimum exponent digits:
// the text of the results page's grids (fixed notation from 0.0001 as
// everywhere else, so a value reads alike on every page).
QString GridValueText(const TVariableValue& value);

// The ETR of an assessment panel: two significant digits, fixed notation for
// 0.001 <= |v| < 100 (0.35, 12, 0.00012, 0), otherwise d.dEyy (1.5E02,
// 1E02, 1.2E-05); the locale's decimal separator. Infinite values read
// "+oo"/"-oo", NaN "NaN".
QString FormatETR(double value);

// "undefined", "No Risk", "Possible Risk", "Risk"; any other class reads
// "undefined".
QString RiskClassText(int riskClass);
