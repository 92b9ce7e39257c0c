/*
 * Checks core::Decimal against tables of literal texts: parsing, scale, arithmetic, division,
 * rounding, comparison and conversion. Most cases build a value from text, run one operation and
 * compare the plain text of the result, because the text also shows the scale, which numeric
 * equality ignores. Two different lengths matter throughout: a value can hold more digits than an
 * arithmetic result keeps, and sums, products and default divisions round to 28 significant
 * digits. Conversions to and from double are compared exactly with the shortest text or with
 * strtod. The tests share only the small parsing helper and no state, so they can run in any
 * order.
 */
#include "core/decimal.h"

#include <QVariant>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using core::Decimal;
using core::Rounding;

namespace {

// Goes through the throwing parser, so a mistyped literal ends the test with an exception instead
// of passing as an empty value. Parsing does not round to 28 digits, which lets the long-operand
// tests build their inputs here.
Decimal D(const char* text) { return Decimal::from_string(QString::fromUtf8(text)); }

struct ParseCase {
  const char* text;
  const char* expected;  // nullptr: absent
};

// Blanks around a number are dropped, while a blank or comma inside it makes it unreadable, so
// neither a decimal comma nor a thousands separator is ever guessed at. Trailing zeros survive and
// exponents are written out: 1.2E3 gives 1200. The 32-digit case is kept whole, but a longer digit
// string is refused rather than rounded.
TEST(DecimalTest, ParseTable) {
  const std::vector<ParseCase> cases = {
      {"12.50", "12.50"},   {"-0.001", "-0.001"},  {"+3", "3"},          {"1e-5", "0.00001"},
      {"1.2E3", "1200"},    {"  7.25 ", "7.25"},   {"0", "0"},           {"0.00000000", "0.00000000"},
      {".5", "0.5"},        {"5.", "5"},           {"-0.50", "-0.50"},   {"12.5000", "12.5000"},
      {"1E+2", "100"},      {"123456789012345678901234567890.12", "123456789012345678901234567890.12"},
      {"", nullptr},        {"   ", nullptr},      {"nan", nullptr},     {"inf", nullptr},
      {"-Infinity", nullptr}, {"1,5", nullptr},    {"1,000.00", nullptr}, {"1 000", nullptr},
      {"abc", nullptr},     {"1e", nullptr},       {"e5", nullptr},      {"--1", nullptr},
      {"1.2.3", nullptr},   {".", nullptr},        {"+", nullptr},       {"0x10", nullptr},
      {"1" "000000000000000000000000000000000000000000", nullptr},
  };
  for (const auto& c : cases) {
    const auto got = Decimal::parse(std::string_view(c.text));
    if (c.expected == nullptr) {
      // The message dereferences the optional without a check; that works because gtest evaluates
      // the streamed part only when the expectation fails, which is when a value exists.
      EXPECT_FALSE(got.has_value()) << "'" << c.text << "' parsed as " << got->to_std_string();
    } else {
      // ASSERT leaves the test at once, so the dereference that follows never meets an empty
      // optional.
      ASSERT_TRUE(got.has_value()) << "'" << c.text << "'";
      EXPECT_EQ(got->to_std_string(), c.expected) << "'" << c.text << "'";
    }
  }
  // The same unreadable input has two outcomes: parse returns an empty optional, from_string
  // throws.
  EXPECT_THROW(Decimal::from_string(QStringLiteral("x")), std::invalid_argument);
  EXPECT_EQ(Decimal::parse(QStringLiteral(" 3.10 "))->to_string(), QStringLiteral("3.10"));
}

// A sum or difference takes the larger scale of its operands and a product takes the sum of the
// scales: 1.5 has one place and 2.00 two, so the product shows three, 3.000. Only normalized()
// drops trailing zeros, and only behind the point as far as the text shows: 100 stays 100.
TEST(DecimalTest, ScaleIsKept) {
  EXPECT_EQ(D("12.5000").scale(), 4);
  EXPECT_EQ(D("12").scale(), 0);
  EXPECT_EQ((D("1.10") + D("2.205")).to_std_string(), "3.305");
  EXPECT_EQ((D("1.50") + D("2.50")).to_std_string(), "4.00");
  EXPECT_EQ((D("1.5") * D("2.00")).to_std_string(), "3.000");
  EXPECT_EQ((D("5.00") - D("5")).to_std_string(), "0.00");
  EXPECT_EQ(D("1.500").normalized().to_std_string(), "1.5");
  EXPECT_EQ(D("100").normalized().to_std_string(), "100");
  EXPECT_EQ(D("0.000").normalized().to_std_string(), "0");
  EXPECT_EQ(Decimal(42).to_std_string(), "42");
  EXPECT_EQ(Decimal(-7LL).to_std_string(), "-7");
}

TEST(DecimalTest, ExactArithmetic) {
  EXPECT_EQ((D("0.1") + D("0.2")).to_std_string(), "0.3");
  EXPECT_EQ((D("0.1") + D("0.2")), D("0.3"));
  EXPECT_EQ((D("-3.75") * D("4")).to_std_string(), "-15.00");
  EXPECT_EQ((D("1000000.01") * D("1000000.01")).to_std_string(), "1000000020000.0001");
  EXPECT_EQ((D("1") - D("0.0001")).to_std_string(), "0.9999");
  EXPECT_EQ((-D("2.5")).to_std_string(), "-2.5");
  EXPECT_EQ(D("-2.5").abs().to_std_string(), "2.5");
  // Adding a binary double 0.1 ten times does not give exactly 1; here the total must be exact. It
  // equals Decimal(1) by value, yet its text keeps the one place of its addends.
  Decimal acc = D("0");
  for (int i = 0; i < 10; ++i) acc += D("0.1");
  EXPECT_EQ(acc, Decimal(1));
  EXPECT_EQ(acc.to_std_string(), "1.0");
}

TEST(DecimalTest, LongResultsRoundToTwentyEightDigits) {
  // 29 nines plus a tiny amount: a 28-digit context rounds the sum half-even.
  const Decimal third = Decimal(1).divide(Decimal(3));
  // Significant digits are counted, not places, so the leading zero before the point is not one of
  // the 28. Multiplying back by 3 gives 28 nines, which fit exactly and are therefore not rounded
  // up to 1.
  EXPECT_EQ(third.to_std_string(), "0.3333333333333333333333333333");
  EXPECT_EQ((third * Decimal(3)).to_std_string(), "0.9999999999999999999999999999");
  // This value has 29 digits and is held as written. Adding zero is what rounds it: the final .9
  // falls off and carries the last digit from 8 to 9.
  const Decimal big = D("1234567890123456789012345678.9");
  EXPECT_EQ((big + Decimal(0)).to_std_string(), "1234567890123456789012345679");
}

struct DivideCase {
  const char* a;
  const char* b;
  const char* expected;
};

// An exact quotient keeps the dividend's scale less the divisor's where it can, so 1.000 / 1 stays
// 1.000, and gains places only when needed: 1 / 4 becomes 0.25. An endless quotient stops at 28
// significant digits, which leaves 26 places for 100 / 3.
TEST(DecimalTest, DivideTable) {
  const std::vector<DivideCase> cases = {
      {"1", "4", "0.25"},
      {"1.00", "4", "0.25"},
      {"10", "4", "2.5"},
      {"100", "4", "25"},
      {"1.000", "1", "1.000"},
      {"2", "3", "0.6666666666666666666666666667"},
      {"-2", "3", "-0.6666666666666666666666666667"},
      {"1", "7", "0.1428571428571428571428571429"},
      {"100", "3", "33.33333333333333333333333333"},
      {"0", "5", "0"},
      {"0.00", "5", "0.00"},
      {"12.5", "-0.5", "-25"},
      {"2450.75", "24.5075", "100"},
  };
  for (const auto& c : cases)
    EXPECT_EQ((D(c.a) / D(c.b)).to_std_string(), c.expected) << c.a << " / " << c.b;
  // A zero divisor is recognised whatever its scale, here with two places.
  EXPECT_THROW(D("1") / D("0.00"), std::domain_error);
  // More digits when asked for.
  EXPECT_EQ(Decimal(1).divide(Decimal(3), 34).to_std_string(), "0.3333333333333333333333333333333333");
}

// A negative number of places rounds to the left of the point: 1250 at -2 becomes 1300.
struct QuantizeCase {
  const char* value;
  int places;
  Rounding rounding;
  const char* expected;
};

// Negative values tell the modes apart. Down cuts towards zero and Up moves away from it, while
// Floor and Ceiling follow the number line, so -1.231 gives -1.24 under Floor and -1.239 gives
// -1.23 under Ceiling. Ties show half-even: 2.665 goes to 2.66 but 2.675 to 2.68. Up counts any
// remainder, however small, so 1e-60 becomes 0.01.
TEST(DecimalTest, QuantizeTable) {
  const std::vector<QuantizeCase> cases = {
      {"2.675", 2, Rounding::HalfUp, "2.68"},     {"-2.675", 2, Rounding::HalfUp, "-2.68"},
      {"1.005", 2, Rounding::HalfUp, "1.01"},     {"-1.005", 2, Rounding::HalfUp, "-1.01"},
      {"0.125", 2, Rounding::HalfUp, "0.13"},     {"-0.125", 2, Rounding::HalfUp, "-0.13"},
      {"0.1249", 2, Rounding::HalfUp, "0.12"},    {"2.5", 0, Rounding::HalfUp, "3"},
      {"2.675", 2, Rounding::HalfEven, "2.68"},   {"2.665", 2, Rounding::HalfEven, "2.66"},
      {"-2.665", 2, Rounding::HalfEven, "-2.66"}, {"2.5", 0, Rounding::HalfEven, "2"},
      {"3.5", 0, Rounding::HalfEven, "4"},        {"1.239", 2, Rounding::Down, "1.23"},
      {"-1.239", 2, Rounding::Down, "-1.23"},     {"1.231", 2, Rounding::Up, "1.24"},
      {"-1.231", 2, Rounding::Up, "-1.24"},       {"1.239", 2, Rounding::Floor, "1.23"},
      {"-1.231", 2, Rounding::Floor, "-1.24"},    {"1.231", 2, Rounding::Ceiling, "1.24"},
      {"-1.239", 2, Rounding::Ceiling, "-1.23"},  {"5", 2, Rounding::HalfUp, "5.00"},
      {"12.5", 4, Rounding::HalfUp, "12.5000"},   {"0", 3, Rounding::HalfUp, "0.000"},
      {"1250", -2, Rounding::HalfUp, "1300"},     {"0.004", 2, Rounding::HalfUp, "0.00"},
      {"0.995", 2, Rounding::HalfUp, "1.00"},     {"-0.995", 2, Rounding::HalfUp, "-1.00"},
      {"1e-60", 2, Rounding::Up, "0.01"},         {"1e-60", 2, Rounding::HalfUp, "0.00"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(D(c.value).quantize(c.places, c.rounding).to_std_string(), c.expected)
        << c.value << " to " << c.places;
  EXPECT_EQ(D("2.675").quantize(2).to_std_string(), "2.68");  // half-up is the default
  // Too long to show twenty places, and nothing to round: the value keeps its own exponent.
  EXPECT_EQ(D("1e30").quantize(20), D("1e30"));
  // Equality would also hold for a rescaled value, so the exponent is checked by itself. Twenty
  // places would need 51 digits here; 1e8 below needs 29, which still fit although arithmetic
  // results stop at 28.
  EXPECT_EQ(D("1e30").quantize(20).exponent(), 30);
  EXPECT_EQ(D("1e8").quantize(20).to_std_string(), "100000000.00000000000000000000");
}

// Every value the type holds keeps the 28-digit contract: long operands round, they never raise.
TEST(DecimalTest, LongOperandsRoundInsteadOfRaising) {
  struct Case {
    const char* name;
    Decimal got;
    const char* expected;  // a 28-digit decimal context's result
  };
  // Each operand has 23 digits, so the exact product has 46. It keeps 28 and an exponent of 18,
  // and quantizing it to two places would need 48 digits, so that leaves it unchanged.
  const Decimal a = D("12345678901234567890123");
  const Decimal b = D("98765432109876543210987");
  const Case cases[] = {
      {"product of 23 digits", a * b, "1219326311370217952261797134E+18"},
      {"product to money", (a * b).quantize(2), "1219326311370217952261797134E+18"},
      {"tiny added", D("1") + D("1e-500"), "1.000000000000000000000000000"},
      {"tiny taken", D("1") - D("1e-500"), "1.000000000000000000000000000"},
      {"38 digits and a tiny one", D("12345678901234567890123456789012345678") + D("1e-500"),
       "1234567890123456789012345679E+10"},
      {"tiny taken below a round value", D("5e30") - D("1e-500"), "5000000000000000000000000000E+3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, D(c.expected));
    // The equality above is numeric and would accept a longer coefficient with extra zeros, so the
    // limit of 28 nines is checked separately, on the absolute value.
    EXPECT_LE(c.got.coefficient() < 0 ? -c.got.coefficient() : c.got.coefficient(),
              D("9999999999999999999999999999").coefficient());
  }
  // The digits are trivial but the exponents add up to 2147483648, one more than a signed 32-bit
  // integer holds. This must be reported, not wrapped round.
  EXPECT_THROW(Decimal::from_parts(1, 1 << 30) * Decimal::from_parts(1, 1 << 30), std::overflow_error);
}

TEST(DecimalTest, ComparisonsAreNumeric) {
  EXPECT_EQ(D("1.0"), D("1.00"));
  EXPECT_EQ(D("0"), D("-0.000"));
  EXPECT_LT(D("-2"), D("-1.5"));
  EXPECT_LT(D("0.09"), D("0.1"));
  EXPECT_GT(D("100"), D("99.999"));
  // The bare coefficients, 1 and 999, are in the opposite order to the values, so a comparison has
  // to take the exponents into account.
  EXPECT_GT(D("1e3"), D("999"));
  EXPECT_LT(D("-1e3"), D("-999"));
  EXPECT_EQ(D("12.50").sign(), 1);
  EXPECT_EQ(D("-0.01").sign(), -1);
  EXPECT_TRUE(D("0.00").is_zero());
  EXPECT_TRUE(D("-0.01").is_negative());
}

TEST(DecimalTest, Conversions) {
  EXPECT_EQ(Decimal::from_double(0.1).to_std_string(), "0.1");
  EXPECT_EQ(Decimal::from_double(2.675).to_std_string(), "2.675");
  EXPECT_EQ(Decimal::from_double(1e-05).to_std_string(), "0.00001");
  EXPECT_EQ(Decimal::from_double(1234.0).to_std_string(), "1234");
  EXPECT_EQ(Decimal::from_double(-0.5).to_std_string(), "-0.5");
  EXPECT_THROW(Decimal::from_double(std::numeric_limits<double>::quiet_NaN()), std::invalid_argument);
  EXPECT_THROW(Decimal::from_double(std::numeric_limits<double>::infinity()), std::invalid_argument);
  EXPECT_DOUBLE_EQ(D("12.345").to_double(), 12.345);
  EXPECT_DOUBLE_EQ(D("-0.001").to_double(), -0.001);
  EXPECT_DOUBLE_EQ(D("1e20").to_double(), 1e20);
  // Conversion to an integer drops the fraction towards zero, so -12.99 gives -12 and not -13. A
  // value beyond the 64-bit range, such as 1e19, throws instead of being cut.
  EXPECT_EQ(D("-12.99").to_int64(), -12);
  EXPECT_EQ(D("12.99").to_int64(), 12);
  EXPECT_EQ(D("3e2").to_int64(), 300);
  EXPECT_THROW(D("1e19").to_int64(), std::overflow_error);
}

// A double reads as the decimal of its shortest text, whole numbers past 2^53 too: their exact
// binary value would bring digits nobody wrote (761738977495038336 below).
TEST(DecimalTest, FromDoubleReadsTheShortestText) {
  struct Case {
    double value;
    const char* shortest;  // the shortest text that reads back as the double
    const char* plain;     // nullptr where the plain text is too long to list
  };
  const Case cases[] = {
      {7.617389774950383e+17, "7.617389774950383e+17", "761738977495038300"},
      {-7.617389774950383e+17, "-7.617389774950383e+17", "-761738977495038300"},
      {1.2345678901234568e+17, "1.2345678901234568e+17", "123456789012345680"},
      {18446744073709551616.0, "1.8446744073709552e+19", "18446744073709552000"},
      {9007199254740992.0, "9007199254740992", "9007199254740992"},
      {9007199254740994.0, "9007199254740994", "9007199254740994"},
      {1e16, "1e+16", "10000000000000000"},
      {1e21, "1e+21", "1000000000000000000000"},
      {-1e22, "-1e+22", "-10000000000000000000000"},
      {0.1, "0.1", "0.1"},
      {1e-05, "1e-05", "0.00001"},
      {2.675, "2.675", "2.675"},
      {1234.0, "1234", "1234"},
      {100.0, "100", "100"},
      {-0.5, "-0.5", "-0.5"},
      {0.0, "0", "0"},
      {1.5e300, "1.5e+300", nullptr},
      {5e-324, "5e-324", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shortest);
    const Decimal read = Decimal::from_double(c.value);
    EXPECT_EQ(read, D(c.shortest));
    if (c.plain != nullptr) {
      EXPECT_EQ(read.to_std_string(), c.plain);
    }
    // An exact comparison on purpose: the shortest text identifies one double, so the trip through
    // Decimal must return that same double, even for the smallest subnormal, 5e-324.
    EXPECT_EQ(read.to_double(), c.value);
  }
}

// Amounts read with rounding: a text longer than the coefficient holds keeps its value to 38
// digits, half-even, instead of reading as nothing; what parse reads comes back as parse gives it.
TEST(DecimalTest, ParseRoundedKeepsLongNumbers) {
  struct Case {
    std::string text;
    std::optional<std::string> expected;  // absent: nothing is read
  };
  const std::string forty = "1234567890123456789012345678901234567890";
  // The 40-digit number keeps 38 digits; the dropped 90 is above half, so the last kept digit goes
  // from 8 to 9 and two zeros fill the gap. Leading zeros use up none of the 38, before or after
  // the point. Rounding 38 nines and .5 carries into a new digit. Text that is not a number, or
  // whose exponent is out of reach, is still absent.
  const Case cases[] = {
      {forty, "1234567890123456789012345678901234567900"},
      {"-" + forty, "-1234567890123456789012345678901234567900"},
      {"0." + forty, "0.12345678901234567890123456789012345679"},
      {"0.000" + forty, "0.00012345678901234567890123456789012345679"},
      // Ties go to the even digit; anything past the tie breaks it upwards.
      {std::string(37, '1') + "250", std::string(37, '1') + "200"},
      {std::string(37, '1') + "350", std::string(37, '1') + "400"},
      {std::string(37, '1') + "2500001", std::string(37, '1') + "3000000"},
      // 39 digits below the coefficient's limit are held as they are.
      {std::string(37, '1') + "25", std::string(37, '1') + "25"},
      {std::string(38, '9') + ".5", "100000000000000000000000000000000000000"},
      {"1" + std::string(45, '0'), "1000000000000000000000000000000000000000000000"},
      {"  " + forty + "\t", "1234567890123456789012345678901234567900"},
      {"12.50", "12.50"},
      {"1e-5", "0.00001"},
      {"0000000000000000000000000000000000000000012.5", "12.5"},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"1,5", std::nullopt},
      {forty + "x", std::nullopt},
      {"1e999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto got = Decimal::parse_rounded(c.text);
    if (!c.expected) {
      EXPECT_FALSE(got.has_value());
    } else {
      ASSERT_TRUE(got.has_value());
      EXPECT_EQ(got->to_std_string(), *c.expected);
    }
  }
  // The strict parser refuses the same 40 digits, which is the difference between the two
  // functions.
  EXPECT_FALSE(Decimal::parse(forty).has_value());
  EXPECT_EQ(Decimal::parse_rounded(QString::fromStdString(forty))->to_std_string(),
            "1234567890123456789012345678901234567900");
  // A megabyte of digits is read in one pass.
  const auto huge = Decimal::parse_rounded("7" + std::string(1 << 20, '3'));
  ASSERT_TRUE(huge.has_value());
  // The text has 1048577 digits and 38 are kept, so the exponent counts the 1048539 dropped ones.
  EXPECT_EQ(huge->exponent(), (1 << 20) + 1 - 38);
}

// The double of a decimal is the one strtod reads from its text, on both sides of the exact
// coefficient and power limits.
TEST(DecimalTest, ToDoubleRoundsAsStrtod) {
  // 9007199254740993 is 2^53 + 1, halfway between two doubles, so it tests the tie. 1e22 is the
  // largest power of ten a double holds exactly and 1e23 the first it does not. The last entries
  // reach the top of the range, the smallest subnormal and an underflow to zero.
  std::vector<Decimal> values;
  for (const char* text : {"0", "-0.00", "0.1", "2.675", "-1234.5678", "9007199254740991", "9007199254740993",
                           "-9007199254740992.5", "1e22", "1e23", "123e-22", "123e-23", "0.3333333333333333333",
                           "79228162514264337593543950335", "1.7976931348623157e308", "4.9e-324", "1e-400"})
    values.push_back(D(text));
  // A fixed seed gives the same values on every run, so a failure can be repeated. The unsigned
  // multiplication is meant to wrap.
  std::uint64_t state = 0x9e3779b97f4a7c15ULL;
  for (int i = 0; i < 20000; ++i) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // The shift runs from 11 to 30, leaving coefficients of at most 53 down to 34 bits, so the
    // cast never meets the sign bit. Signs alternate, and the exponents below run from -23 to 23,
    // just past the exact powers of ten on both sides.
    const auto coefficient = static_cast<std::int64_t>(state >> (11 + i % 20)) * (i % 2 == 0 ? 1 : -1);
    values.push_back(Decimal::from_parts(coefficient, i % 47 - 23));
  }
  for (const Decimal& value : values) {
    SCOPED_TRACE(value.to_std_string());
    const std::string text = value.to_std_string();
    EXPECT_EQ(value.to_double(), std::strtod(text.c_str(), nullptr));
  }
}

TEST(DecimalTest, VariantRoundTripAndComparison) {
  const QVariant a = QVariant::fromValue(D("12.50"));
  const QVariant b = QVariant::fromValue(D("12.5"));
  const QVariant c = QVariant::fromValue(D("3"));
  EXPECT_TRUE(a.canConvert<Decimal>());
  EXPECT_EQ(a.value<Decimal>().to_std_string(), "12.50");
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == c);
  EXPECT_EQ(QVariant::compare(c, a), QPartialOrdering::Less);
  EXPECT_EQ(a.toString(), QStringLiteral("12.50"));
  EXPECT_DOUBLE_EQ(a.toDouble(), 12.5);
}

}  // namespace
