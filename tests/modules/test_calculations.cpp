/*
 * Checks how entered amounts and rates become decimals, and how a line's net, tax, discount and
 * total are computed from them. Most checks are tables of input and expected output, run under
 * SCOPED_TRACE so that a failure names its row. Unreadable text falls back to a default, while
 * scientific notation raises a validation error that also passes through hesapla and
 * parse_decimal_input. The remaining tests cover the JSON row filter and the log line, which is
 * captured from standard output.
 */
#include "modules/calculations.h"

#include "core/errors.h"
#include "validation_error.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

using calculations::_money;
using calculations::_normalize_rate;
using calculations::_to_decimal;
using calculations::grid_to_json;
using calculations::hesapla;
using calculations::parse_decimal_input;
using core::Decimal;

namespace {

Decimal dec(const char* text) { return Decimal::from_string(QString::fromLatin1(text)); }

}  // namespace

TEST(CalculationsToDecimal, TextsWithEitherSeparator) {
  struct Case {
    const char* text;
    std::optional<const char*> expected;  // absent: the default comes back
  };
  // With both separators present the last one is the decimal point, so "1.234,56" and "1,234.56"
  // agree. A lone separator is a decimal point too: "1,234" is 1.234, not a thousand. The same
  // separator twice is unreadable, and blanks are tolerated only at the ends.
  const Case cases[] = {
      {"1.234,56", "1234.56"}, {"1,234.56", "1234.56"}, {"1,5", "1.5"},
      {"1,234", "1.234"},      {"1.234", "1.234"},      {"  -2,50 ", "-2.50"},
      {"+7", "7"},             {",5", "0.5"},           {"1,234,567", {}},
      {"1.234.567", {}},
      {"1 234", {}},           {"abc", {}},             {"   ", {}},
      {"", {}},                {"--1", {}},
  };
  // No row expects -99, so getting it back can only mean the default was used.
  const Decimal fallback = dec("-99");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto got = _to_decimal(QVariant(QString::fromUtf8(c.text)), fallback);
    // Has to be an ASSERT: dereferencing an empty optional below would be undefined.
    ASSERT_TRUE(got.has_value());
    if (c.expected)
      EXPECT_EQ(*got, dec(*c.expected));
    else
      EXPECT_EQ(*got, fallback);
  }
}

TEST(CalculationsToDecimal, NoValueAndEmptyDefault) {
  // With nullopt as the default the caller can tell "no value" from zero; when the argument is
  // left out, the default is 0.
  EXPECT_FALSE(_to_decimal(QVariant(), std::nullopt).has_value());
  EXPECT_FALSE(_to_decimal(QVariant(QStringLiteral("abc")), std::nullopt).has_value());
  EXPECT_EQ(_to_decimal(QVariant()), Decimal(0));
}

TEST(CalculationsToDecimal, ScientificNotationIsRefused) {
  // "Yes" is refused with the same message, so the letter e decides, not a well-formed exponent;
  // "abc" has no e and falls back to the default.
  for (const char* text : {"1e3", "1E3", "Yes", " 2.5e-1 "}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(validation_error_of([&] { _to_decimal(QVariant(QString::fromLatin1(text)), Decimal(0)); }),
              "Scientific notation is not allowed.");
  }
}

TEST(CalculationsToDecimal, NumbersAndDecimals) {
  // A decimal keeps its scale; a double goes through its shortest text, not its binary value.
  const auto kept = _to_decimal(QVariant::fromValue(dec("12.5000")));
  // Compared as text, so that the trailing zeros count.
  EXPECT_EQ(kept.to_string(), QStringLiteral("12.5000"));
  EXPECT_EQ(_to_decimal(QVariant(0.1)).to_string(), QStringLiteral("0.1"));
  // The shortest text of this double has an exponent itself, yet it is accepted: the refusal is
  // for typed text.
  EXPECT_EQ(_to_decimal(QVariant(1e-05)), dec("0.00001"));
  EXPECT_EQ(_to_decimal(QVariant(42)), Decimal(42));
  EXPECT_EQ(_to_decimal(QVariant(qint64(-7))), Decimal(-7));
}

TEST(CalculationsToDecimal, BooleansAndCharsCountAsWholeNumbers) {
  // A char counts by its code, so char(65) is 65 and not the letter A. The largest quint64 would
  // turn into -1 if it passed through a signed 64-bit value.
  const std::vector<std::pair<QVariant, Decimal>> cases{
      {QVariant(true), Decimal(1)},
      {QVariant(false), Decimal(0)},
      {QVariant::fromValue(char(65)), Decimal(65)},
      {QVariant::fromValue(static_cast<signed char>(-3)), Decimal(-3)},
      {QVariant::fromValue(static_cast<unsigned char>(200)), Decimal(200)},
      {QVariant::fromValue(static_cast<short>(-12)), Decimal(-12)},
      {QVariant::fromValue(static_cast<unsigned short>(65535)), Decimal(65535)},
      {QVariant::fromValue(quint64(18446744073709551615ULL)), dec("18446744073709551615")},
  };
  for (const auto& [value, want] : cases) {
    SCOPED_TRACE(value.typeName());
    EXPECT_EQ(_to_decimal(value), want);
  }
}

TEST(CalculationsMoney, RoundsHalfAwayFromZero) {
  // Both ties move away from zero; rounding half to even would give 2.34 here.
  EXPECT_EQ(_money(dec("2.345")).to_string(), QStringLiteral("2.35"));
  EXPECT_EQ(_money(dec("-2.345")).to_string(), QStringLiteral("-2.35"));
  EXPECT_EQ(_money(dec("2.3449")).to_string(), QStringLiteral("2.34"));
  EXPECT_EQ(_money(dec("7")).to_string(), QStringLiteral("7.00"));
}

TEST(CalculationsNormalizeRate, Table) {
  struct Case {
    QVariant input;
    const char* expected;
  };
  // A rate above 1 is a percentage and is divided by 100 (18 gives 0.18, 1.5 gives 0.015). Up to 1
  // it is already a fraction, so 1 means the whole amount. Negative or unreadable rates become 0.
  const Case cases[] = {
      {18, "0.18"},   {QStringLiteral("18,5"), "0.185"}, {1, "1"},    {0.18, "0.18"},
      {-5, "0"},      {QStringLiteral("abc"), "0"},      {1.5, "0.015"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input.toString().toStdString());
    EXPECT_EQ(_normalize_rate(c.input), dec(c.expected));
  }
}

TEST(CalculationsHesapla, Examples) {
  struct Case {
    QVariant miktar, fiyat, vergi, iskonto;
    double miktar_out, fiyat_out, net, vergi_out, iskonto_out, toplam;
  };
  // The first row: 3 x 10 = 30 net, 18 percent of it is 5.4, total 35.4. The last row shows that
  // net uses the unrounded price: 1.5 x 2.345 = 3.5175 gives 3.52, whereas 1.5 x 2.35 = 3.525
  // would give 3.53.
  const Case cases[] = {
      {3, QStringLiteral("10,00"), 18, 0, 3.0, 10.0, 30.0, 5.4, 0.0, 35.4},
      {2, 12.5, 0, 10, 2.0, 12.5, 25.0, 0.0, 2.5, 22.5},
      // Rounded once from the unrounded parts: 0.016 + 0.008 = 0.024 -> 0.02, not 0.02 + 0.01.
      {1, 0.016, 50, 0, 1.0, 0.02, 0.02, 0.01, 0.0, 0.02},
      {QStringLiteral("abc"), 5, 18, 0, 0.0, 5.0, 0.0, 0.0, 0.0, 0.0},
      {2, QStringLiteral("x"), 18, 0, 2.0, 0.0, 0.0, 0.0, 0.0, 0.0},
      {-2, 10, 0, 0, -2.0, 10.0, -20.0, 0.0, 0.0, -20.0},
      {QStringLiteral("1,5"), QStringLiteral("2,345"), 0, 0, 1.5, 2.35, 3.52, 0.0, 0.0, 3.52},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.miktar.toString().toStdString() + " x " + c.fiyat.toString().toStdString());
    const auto r = hesapla(c.miktar, c.fiyat, c.vergi, c.iskonto);
    EXPECT_DOUBLE_EQ(r.miktar, c.miktar_out);
    EXPECT_DOUBLE_EQ(r.fiyat, c.fiyat_out);
    EXPECT_DOUBLE_EQ(r.net, c.net);
    EXPECT_DOUBLE_EQ(r.vergi, c.vergi_out);
    EXPECT_DOUBLE_EQ(r.iskonto, c.iskonto_out);
    EXPECT_DOUBLE_EQ(r.toplam, c.toplam);
  }
}

TEST(CalculationsHesapla, KeysInOrderAndScientificPassesThrough) {
  const auto r = hesapla(3, QStringLiteral("10,00"), 18);
  // Comparing the dumped text fixes the key order and the ".0" on whole amounts. The discount was
  // not passed and counts as zero.
  EXPECT_EQ(r.to_json().dump(), R"({"miktar":3.0,"fiyat":10.0,"net":30.0,"vergi":5.4,"iskonto":0.0,"toplam":35.4})");
  EXPECT_DOUBLE_EQ(r.at(QStringLiteral("toplam")), 35.4);
  EXPECT_THROW(r.at(QStringLiteral("total")), std::out_of_range);
  // The refusal reaches the caller whether the price or the tax rate carries the exponent.
  EXPECT_EQ(validation_error_of([] { hesapla(1, QStringLiteral("1e2")); }), "Scientific notation is not allowed.");
  EXPECT_EQ(validation_error_of([] { hesapla(1, 1, QStringLiteral("5E1")); }), "Scientific notation is not allowed.");
}

TEST(CalculationsHesapla, TwentyThreeDigitAmountsGiveTheRoundedResult) {
  // The product of two 23-digit numbers has 46 digits, and the tax and total are 0.2 and 1.2 times
  // that; EXPECT_DOUBLE_EQ allows for the last bits of the conversion to double.
  const auto r = hesapla(QStringLiteral("12345678901234567890123"), QStringLiteral("98765432109876543210987"), 20);
  EXPECT_DOUBLE_EQ(r.net, 1.219326311370217952261797134e45);
  EXPECT_DOUBLE_EQ(r.vergi, 2.438652622740435904523594268e44);
  EXPECT_DOUBLE_EQ(r.toplam, 1.463191573644261542714156561e45);
  EXPECT_DOUBLE_EQ(r.fiyat, 98765432109876543210987.0);
  // Only an amount past the range of a double fails, with the amount reader's message.
  const QVariant vast = QVariant::fromValue(core::Decimal::from_parts(1, 1 << 30));
  EXPECT_EQ(validation_error_of([&] { hesapla(vast, vast); }), "Value is too large.");
}

TEST(CalculationsGridToJson, KeepsOnlyNonEmptyObjects) {
  // ordered_json keeps the keys as written; the plain json type would sort them and put miktar
  // before urun.
  const auto rows = nlohmann::ordered_json::parse(
      R"([{"urun": "Bilezik", "miktar": 2, "net": 10.5}, 7, {}, "x", null, {"toplam": 1}])");
  const auto out = grid_to_json(rows);
  EXPECT_EQ(out.dump(), R"([{"urun":"Bilezik","miktar":2,"net":10.5},{"toplam":1}])");
  EXPECT_EQ(rows.size(), 6u);  // input untouched
  // A null input gives an empty array, not null.
  EXPECT_EQ(grid_to_json(nullptr).dump(), "[]");
  EXPECT_EQ(grid_to_json(nlohmann::ordered_json::array()).dump(), "[]");
}

TEST(CalculationsParseDecimalInput, Table) {
  struct Case {
    const char* text;
    bool allow_zero;
    std::optional<double> value;
    const char* error;
  };
  // Unreadable text counts as 0, so allow_zero decides whether "abc" passes. With zero refused, a
  // negative value gets the "greater than zero" message instead of the one about negatives.
  // 999999999 is the largest whole amount accepted.
  const Case cases[] = {
      {"0", true, 0.0, nullptr},
      {"abc", true, 0.0, nullptr},
      {"12,75", true, 12.75, nullptr},
      {"0", false, {}, "Value must be greater than zero."},
      {"abc", false, {}, "Value must be greater than zero."},
      {"-3", false, {}, "Value must be greater than zero."},
      {"-3", true, {}, "Negative values are not allowed."},
      {"999999999", true, 999999999.0, nullptr},
      {"1000000000", true, {}, "Value is too large."},
      {"1e3", true, {}, "Scientific notation is not allowed."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + (c.allow_zero ? " zero ok" : " zero refused"));
    // A row holds either a value or an error text, and the missing one selects the branch.
    if (c.value) {
      EXPECT_DOUBLE_EQ(parse_decimal_input(QString::fromLatin1(c.text), c.allow_zero), *c.value);
    } else {
      EXPECT_EQ(validation_error_of([&] { parse_decimal_input(QString::fromLatin1(c.text), c.allow_zero); }),
                c.error);
    }
  }
}

TEST(CalculationsLogIslem, OneLineOnStandardOutput) {
  // Capturing has to start before the call; fetching the text ends it and restores the stream.
  testing::internal::CaptureStdout();
  calculations::log_islem(QStringLiteral("Satış"), 2.0, QVariant::fromValue(dec("25.50")), 0, QVariant());
  const std::string out = testing::internal::GetCapturedStdout();
  // The double keeps its ".0", the decimal its scale, and a null QVariant prints as None.
  EXPECT_EQ(out, "İşlem: Satış 2.0 25.50 0 None\n");
}
