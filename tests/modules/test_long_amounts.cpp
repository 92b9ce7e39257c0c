// Numbers with more digits than a Decimal holds: every decimal reader keeps their value to 38
// digits, so a typed amount of 40 digits is refused as too large instead of passing as 0; and
// numbers past the range of a double: every amount reader gives a finite value or its refusal.
#include "modules/calculations.h"
#include "modules/documents/document_format.h"
#include "modules/sales/pos_prices.h"
#include "modules/stock/row_values.h"
#include "modules/tax/tax_engine.h"
#include "modules/transfer/money_transfer.h"

#include "core/errors.h"
#include "validation_error.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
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

// What a reader gave: its value in shortest form, "none" for no value, or its error's text. An
// infinite or NaN value shows as such, so no row of the table below can expect one by accident.
std::string outcome(const std::function<std::optional<double>()>& read) {
  try {
    const std::optional<double> value = read();
    if (!value) return "none";
    if (!std::isfinite(*value)) return "NOT FINITE";
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, *value).ptr;
    return std::string(text, end);
  } catch (const core::ValidationError& e) {
    return e.what();
  }
}

TEST(LongAmounts, PastTheRangeOfADoubleEveryReaderGivesAValueOrItsRefusal) {
  const std::string nines(10000, '9');
  const std::string vast = "1" + std::string(400, '0');
  const char* too_large = "Value is too large.";
  const char* scientific = "Scientific notation is not allowed.";
  struct Case {
    std::string text;
    std::string to_decimal, parse_input, line_total, transfer_amount, price_field, strict;
  };
  const Case cases[] = {
      {nines, too_large, too_large, too_large, "0", "none", "none"},
      {"1e400", scientific, scientific, scientific, "0", "none", "none"},
      {"-1e400", scientific, scientific, scientific, "0", "none", "none"},
      {vast, too_large, too_large, too_large, "0", "none", "none"},
      {"-" + vast, too_large, too_large, too_large, "0", "none", "none"},
      {std::string(39, '9'), "1e+39", too_large, "1e+39", "0",
       "1e+39", "none"},
      {kForty, "1.2345678901234568e+39", too_large, "1.2345678901234568e+39", "0", "1.2345678901234568e+39",
       "none"},
      {"-" + kForty, "-1.2345678901234568e+39", "Negative values are not allowed.", "-1.2345678901234568e+39", "0",
       "-1.2345678901234568e+39", "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 45));
    const QString text = QString::fromStdString(c.text);
    EXPECT_EQ(outcome([&] { return calculations::_to_decimal(QVariant(text)).to_double(); }), c.to_decimal);
    EXPECT_EQ(outcome([&] { return calculations::parse_decimal_input(text); }), c.parse_input);
    EXPECT_EQ(outcome([&] { return calculations::hesapla(QVariant(text), 1).toplam; }), c.line_total);
    EXPECT_EQ(outcome([&] { return calculations::hesapla(1, QVariant(text)).toplam; }), c.line_total);
    EXPECT_EQ(outcome([&] { return transfer::read_amount(text).to_double(); }), c.transfer_amount);
    EXPECT_EQ(outcome([&] { return sales::read_price_field(text); }), c.price_field);
    EXPECT_EQ(outcome([&] { return stock::strict_number(text); }), c.strict);
  }
}

TEST(LongAmounts, ALineWhoseAmountsNoDoubleHoldsIsRefused) {
  // Each factor is held; their product, its tax and its total are not.
  const QVariant factor(QStringLiteral("1") + QString(200, QLatin1Char('0')));
  EXPECT_EQ(validation_error_of([&] { calculations::hesapla(factor, factor); }), "Value is too large.");
  EXPECT_EQ(validation_error_of([&] { calculations::hesapla(factor, factor, 18, 5); }), "Value is too large.");
  const QVariant big_double(1e308);
  EXPECT_EQ(validation_error_of([&] { calculations::hesapla(big_double, 10); }), "Value is too large.");
  // The largest product a double holds still counts.
  EXPECT_DOUBLE_EQ(calculations::hesapla(1e154, 1e154).toplam, 1e308);
  EXPECT_EQ(validation_error_of([&] { calculations::_to_decimal(QVariant::fromValue(Decimal::from_parts(1, 309))); }),
            "Value is too large.");
}

}  // namespace
