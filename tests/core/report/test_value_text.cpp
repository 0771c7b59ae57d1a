#include "core/model/TVariable.h"
#include "core/model/TVariableValue.h"
#include "core/report/uValueText.h"

#include <QLocale>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace {

struct TLocaleScope {
  explicit TLocaleScope(const QLocale& locale) : saved(QLocale()) { QLocale::setDefault(locale); }
  ~TLocaleScope() { QLocale::setDefault(saved); }
  QLocale saved;
};

const double Inf = std::numeric_limits<double>::infinity();

} // namespace

TEST(ValueText, GeneralFormat) {
  const TLocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
  const struct {
    double Value;
    int Precision, ExponentDigits;
    const char* Text;
  } cases[] = {
      {123.456, 4, 0, "123.5"},
      {0.000001, 4, 0, "1E-6"},       // below 0.0001: scientific
      {0.0001, 4, 0, "0.0001"},       // the smallest fixed
      {0.00012345, 3, 0, "0.000123"}, // leading zeros are not significant digits
      {12346.0, 4, 0, "1.235E4"},     // more integer digits than the precision
      {1234.0, 4, 0, "1234"},         // exactly as many
      {0.99996, 4, 0, "1"},           // rounding carries into a new digit
      {9999.6, 4, 0, "1E4"},          // ... and out of fixed notation
      {-2.5, 4, 0, "-2.5"},
      {1500000.0, 7, 0, "1500000"}, // no thousands separator, trailing integer zeros kept
      {0.1, 18, 0, "0.1"},          // the shortest decimal, not the binary expansion
      {1e-300, 18, 0, "1E-300"},
      {1.0 / 3, 255, 0, "0.3333333333333333"}, // 255 counts as 18: every digit a double has
      {1.0 / 3, 1, 0, "0.33"},                 // held at 2
      {0.0, 4, 0, "0"},
      {0.000001, 4, 3, "1E-006"},  // minimum exponent digits
      {2.5e-7, 4, 9, "2.5E-0007"}, // held at 4
      {Inf, 4, 0, "+oo"},
      {-Inf, 4, 0, "-oo"},
      {std::numeric_limits<double>::quiet_NaN(), 4, 0, "NaN"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatGeneral(c.Value, c.Precision, c.ExponentDigits), QLatin1String(c.Text))
        << c.Value << " precision " << c.Precision;
}

TEST(ValueText, UndefinedPrecisionAndLocaleOfAVariable) {
  TVariable variable;
  variable.Precision = 4;
  variable.Decimals = 2;
  TVariableValue value(&variable);
  EXPECT_EQ(ValueText(value), "*undefined*"); // -9999 is never a number on screen
  value.Value = 0.000001;
  EXPECT_EQ(GridValueText(value), "1E-06");
  // The results grids and the panels write a value in one notation: the
  // grids' fixed notation went one decade further down ("0.00003511" beside
  // "3.511E-5" on the comparison page).
  value.Value = 0.00005;
  EXPECT_EQ(GridValueText(value), "5E-05");
  EXPECT_EQ(ValueText(value), "5E-5");
  variable.Decimals = 0;
  value.Value = 0.00003511;
  EXPECT_EQ(GridValueText(value), "3.511E-5");
  EXPECT_EQ(GridValueText(value), ValueText(value));
  variable.Decimals = 2;
  variable.Precision = 255;
  value.Value = 1.0 / 3;
  EXPECT_EQ(ValueText(value), "0.3333333333333333"); // no precision set: every digit a double has
  const TLocaleScope german(QLocale(QLocale::German, QLocale::Germany));
  variable.Precision = 4;
  value.Value = 123.456;
  EXPECT_EQ(ValueText(value), "123,5");
  EXPECT_EQ(FormatETR(0.35), "0,35");
}

TEST(ValueText, EtrFormat) {
  const TLocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
  const std::pair<double, const char*> cases[] = {
      {0.35, "0.35"},   {150.0, "1.5E02"},     {100.0, "1E02"},      {0.000012, "1.2E-05"}, {0.00012, "0.00012"},
      {0.0, "0"},       {-0.35, "-0.35"},      {-2500.0, "-2.5E03"}, {99.7, "1E02"},        {12.0, "12"},
      {0.001, "0.001"}, {0.0000999, "0.0001"}, {Inf, "+oo"},         {-Inf, "-oo"},         {1e300, "1E300"}};
  for (const auto& [value, text] : cases)
    EXPECT_EQ(FormatETR(value), QLatin1String(text)) << value;
}

TEST(ValueText, RiskClasses) {
  EXPECT_EQ(RiskClassText(0), "undefined");
  EXPECT_EQ(RiskClassText(1), "No Risk");
  EXPECT_EQ(RiskClassText(2), "Possible Risk");
  EXPECT_EQ(RiskClassText(3), "Risk");
  EXPECT_EQ(RiskClassText(7), "undefined");
}

// The command line's numbers: Qt's shortest text, found faster. Awkward
// values, then a sweep over magnitudes and over raw bit patterns.
TEST(ValueText, ShortestNumberTextIsQtsShortestText) {
  const auto qt = [](double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); };
  const double awkward[] = {0.0,
                            -0.0,
                            1,
                            -1,
                            0.1,
                            0.35,
                            1e-4,
                            1.2e-4,
                            1e-5,
                            1.25e-5,
                            1e5,
                            123456,
                            1234567,
                            1e15,
                            1e16,
                            1.5e16,
                            1e17,
                            123456789012345678.0,
                            12345678901234567890.0,
                            -12345678901234567.0,
                            1e21,
                            5e-324,
                            2.2250738585072014e-308,
                            1.7976931348623157e308,
                            -9999,
                            0.1 + 0.2,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
  for (double v : awkward)
    EXPECT_EQ(ShortestNumberText(v), qt(v)) << v;
  std::mt19937_64 random(20261213);
  std::uniform_real_distribution<double> mantissa(1, 10);
  std::uniform_int_distribution<int> exponent(-30, 30);
  int differ = 0;
  for (int i = 0; i < 500000; ++i) {
    const double scaled = (i % 2 ? -1 : 1) * mantissa(random) * std::pow(10.0, exponent(random));
    const std::uint64_t bits = random();
    double raw;
    std::memcpy(&raw, &bits, sizeof raw);
    const double whole = static_cast<double>((random() >> 1)) / (1 + i % 7);
    for (double v : {scaled, raw, whole})
      if (ShortestNumberText(v) != qt(v) && ++differ <= 5) ADD_FAILURE() << v << ": " << qt(v).toStdString();
  }
  EXPECT_EQ(differ, 0);
}
