// The calculator's evaluator on its own: what it refuses and why, the kinds of its results, the
// result texts, and the text "=" hands it.

#include "modules/tools/calc_expression.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using utils::CalcError;
using utils::CalcNumber;

// Gives the message of the CalcError, or "<accepted>" when the expression evaluates, so a wrongly
// accepted input shows up as a text mismatch. Any other exception type escapes and fails the test.
QString refusal(const QString& expression) {
  try {
    utils::_safe_calculate_expression(expression);
  } catch (const CalcError& e) {
    return e.qmessage();
  }
  return QStringLiteral("<accepted>");
}

TEST(CalcExpression, RefusalsNameTheirReason) {
  const std::pair<const char*, const char*> cases[] = {
      {"2**3", "Desteklenmeyen ifade"}, {"7//2", "Desteklenmeyen ifade"}, {"()", "Desteklenmeyen ifade"},
      {"2(3)", "Desteklenmeyen ifade"}, {"(2)(3)", "Desteklenmeyen ifade"}, {"2()", "Desteklenmeyen ifade"},
      {"1/0", "Sıfıra bölme"},          {"1.5/0.0", "Sıfıra bölme"},        {"0/0", "Sıfıra bölme"},
      {"07", "Geçersiz ifade"},         {"2**", "Geçersiz ifade"},          {"1e5", "Geçersiz ifade"},
      {"", "Geçersiz ifade"},           {"  ", "Geçersiz ifade"},           {"(1", "Geçersiz ifade"},
      {"1)", "Geçersiz ifade"},         {"1.2.3", "Geçersiz ifade"},        {"5..5", "Geçersiz ifade"},
      {"2+", "Geçersiz ifade"},         {"*2", "Geçersiz ifade"},           {"1 2", "Geçersiz ifade"},
      {"2(3", "Geçersiz ifade"},        {"__import__", "Geçersiz ifade"},
      // Beyond the exact whole range nothing wraps around.
      {"999999999999999999999999999999999999999", "Geçersiz ifade"},
      {"99999999999999999999*99999999999999999999", "Geçersiz ifade"},
  };
  for (const auto& [expression, reason] : cases)
    EXPECT_EQ(refusal(QString::fromUtf8(expression)), QString::fromUtf8(reason)) << expression;
  // Nesting deeper than any display holds fails instead of running out of stack.
  EXPECT_EQ(refusal(QString(100000, '(') + "1" + QString(100000, ')')), "Geçersiz ifade");
  // A run of signs nests without a single parenthesis, so the depth limit has to cover it as well;
  // the short chain in -(+-2) further down is still accepted.
  EXPECT_EQ(refusal(QString(100000, '-') + "1"), "Geçersiz ifade");
}

TEST(CalcExpression, WholeStaysExactAndDivisionIsRoundedOnce) {
  // Twenty nines exceed 64 bits (2^64 is about 1.8e19), so only a wider whole type gives the exact
  // 99999999999999999998.
  const CalcNumber sum = utils::_safe_calculate_expression("99999999999999999999-1");
  EXPECT_FALSE(sum.is_decimal);
  // A 64-bit literal cannot hold twenty digits, so the expected value is assembled: seventeen
  // nines times 1000, plus 998.
  EXPECT_TRUE(sum.whole == core::int128_t(99999999999999999) * 1000 + 998);
  // Division yields a decimal even when it comes out even, and one decimal operand is enough to
  // make a product decimal; signs leave a whole number whole.
  EXPECT_TRUE(utils::_safe_calculate_expression("6/3").is_decimal);
  EXPECT_TRUE(utils::_safe_calculate_expression("2*1.0").is_decimal);
  EXPECT_FALSE(utils::_safe_calculate_expression("-(+-2)").is_decimal);
  // Quotients of whole numbers beyond 2^53: the nearest double to the exact quotient.
  const std::pair<const char*, double> quotients[] = {
      {"9007199254740993/3", 3002399751580331.0},
      {"18014398509481987/2", 9007199254740994.0},  // 9007199254740993.5 rounds to even
      {"99999999999999999999/7", 14285714285714285714.142857 /* nearest double */},
      {"1/99999999999999999999", 1e-20},
      {"-99999999999999999999/99999999999999999998", -1.0},
  };
  // Turning the operands into doubles first would round twice: 9007199254740993 would become
  // 9007199254740992, and a third of that rounds to 3002399751580330.5 instead of
  // 3002399751580331.
  for (const auto& [expression, expected] : quotients) {
    const CalcNumber q = utils::_safe_calculate_expression(expression);
    EXPECT_TRUE(q.is_decimal) << expression;
    // EXPECT_EQ on doubles allows no tolerance, so an error in the last bit fails.
    EXPECT_EQ(q.decimal, expected) << expression;
  }
}

TEST(CalcExpression, ResultTexts) {
  const std::pair<double, const char*> decimals[] = {
      {3.5, "3.5"},       {2.0, "2.0"},          {0.0001, "0.0001"},     {1e-05, "1e-05"},
      {1e15, "1000000000000000.0"},              {1e16, "1e+16"},        {1.5e16, "1.5e+16"},
      {-0.0, "-0.0"},     {0.0, "0.0"},          {123456.789, "123456.789"},
      {-3.3333333333333335e-05, "-3.3333333333333335e-05"},             {1.5e-300, "1.5e-300"},
      {9999999999999998.0, "9999999999999998.0"}, {0.1 + 0.2, "0.30000000000000004"},
  };
  // Non-zero magnitudes from 0.0001 to below 1e16 are written in full; outside that range the
  // exponent carries a sign and at least two digits, as in 1e-05. Whole-valued doubles keep ".0",
  // which tells them from whole results.
  for (const auto& [value, text] : decimals)
    EXPECT_EQ(utils::_format_calc_result(CalcNumber::of_decimal(value)), QString::fromUtf8(text)) << text;
  EXPECT_EQ(utils::_format_calc_result(CalcNumber::of_whole(0)), "0");
  EXPECT_EQ(utils::_format_calc_result(CalcNumber::of_whole(-42)), "-42");
  const core::int128_t big = core::int128_t(9999999999) * 10000000000 + 9999999999;
  EXPECT_EQ(utils::_format_calc_result(CalcNumber::of_whole(big)), "99999999999999999999");
}

TEST(CalcExpression, EvaluableTextOfADisplay) {
  const std::pair<const char*, const char*> cases[] = {
      {"Error7", "7"},
      {"1e+16", "10000000000000000.0"},
      {"1.5e+16*2", "15000000000000000.0*2"},
      {"-3.3333333333333335e-05", "-0.000033333333333333335"},
      {"1e-05+1", "0.00001+1"},
      {"2 + a3", "2 + 3"},
      {"12e3", "123"},  // not the display's form: no sign
  };
  // An exponent with a sign is written out by moving the point, while other letters are dropped:
  // "2 + a3" loses the a, and "12e3" loses only the e and reads 123.
  for (const auto& [display, text] : cases)
    EXPECT_EQ(utils::_calc_evaluable_text(QString::fromUtf8(display)), QString::fromUtf8(text)) << display;
  EXPECT_THROW(utils::_calc_evaluable_text("1e+16999"), CalcError);
  // Written out, the exponent form reads back as the very same double.
  for (const double value : {1e16, 1.5e16, -3.3333333333333335e-05, 1e-05, 2.5e-300, 1.7976931348623157e308}) {
    // The value goes from display text to evaluable text and back through the evaluator. The last
    // one is the largest finite double, so its written-out form has 309 digits before the point
    // and must still be read without overflowing.
    const QString shown = utils::_format_calc_result(CalcNumber::of_decimal(value));
    const CalcNumber again = utils::_safe_calculate_expression(utils::_calc_evaluable_text(shown));
    EXPECT_EQ(again.decimal, value) << shown.toStdString();
  }
}

}  // namespace
