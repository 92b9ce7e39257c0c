// Numbers with more digits than a Decimal holds: every decimal reader keeps their value to 38
// digits, so a typed amount of 40 digits is refused as too large instead of passing as 0.
#include "modules/calculations.h"
#include "modules/documents/document_format.h"
#include "modules/tax/tax_engine.h"

#include "core/errors.h"
#include "validation_error.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

using core::Decimal;

namespace {

const std::string kForty = "1234567890123456789012345678901234567890";
const std::string kFortyRead = "1234567890123456789012345678901234567900";

TEST(LongAmounts, TypedAmountsPastTheTypeAreJudgedByTheirValue) {
  struct Case {
    std::string text;
    bool allow_zero;
    std::optional<double> value;
    const char* error;
  };
  const Case cases[] = {
      {kForty, true, std::nullopt, "Value is too large."},
      {"1." + kForty, true, 1.1234567890123457, nullptr},
      {"1.234.567,8901234567890123456789012345678901234", true, 1234567.8901234567, nullptr},
      {"-" + kForty, true, std::nullopt, "Negative values are not allowed."},
      {"-" + kForty, false, std::nullopt, "Value must be greater than zero."},
      {"0,000" + kForty, false, 0.00012345678901234567, nullptr},
      {kForty + "e", true, std::nullopt, "Scientific notation is not allowed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const QString text = QString::fromStdString(c.text);
    if (c.value) {
      EXPECT_DOUBLE_EQ(calculations::parse_decimal_input(text, c.allow_zero), *c.value);
    } else {
      EXPECT_EQ(validation_error_of([&] { calculations::parse_decimal_input(text, c.allow_zero); }), c.error);
    }
  }
}

TEST(LongAmounts, EveryDecimalReaderKeepsTheValue) {
  const QString forty = QString::fromStdString(kForty);
  EXPECT_EQ(calculations::_to_decimal(QVariant(forty)).to_std_string(), kFortyRead);
  EXPECT_EQ(calculations::_to_decimal(QVariant(QStringLiteral("1.234,") + forty), std::nullopt)->to_std_string(),
            "1234.1234567890123456789012345678901235");
  EXPECT_EQ(tax::_to_decimal(tax::Json(kForty)).to_std_string(), kFortyRead);
  EXPECT_EQ(tax::_to_decimal(tax::Json("0," + kForty)).to_std_string(), "0.12345678901234567890123456789012345679");
  EXPECT_EQ(documents::_to_decimal(QVariant(forty)).to_std_string(), kFortyRead);
  EXPECT_EQ(documents::_to_decimal(QVariant(QStringLiteral("-0,") + forty)).to_std_string(),
            "-0.12345678901234567890123456789012345679");
  // A line over such a quantity counts it, rounded to the arithmetic's 28 digits.
  const calculations::LineResult line = calculations::hesapla(QVariant(forty), 1);
  EXPECT_DOUBLE_EQ(line.toplam, 1.2345678901234568e39);
  EXPECT_DOUBLE_EQ(line.miktar, 1.2345678901234568e39);
}

}  // namespace
