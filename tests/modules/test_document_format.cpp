#include "modules/documents/document_format.h"

#include <gtest/gtest.h>

namespace {

using documents::_fmt_money;
using documents::_fmt_qty;
using documents::_to_decimal;
using core::Decimal;

TEST(DocumentFormat, MoneyAndQuantityFormats) {
  const struct {
    const char* value;
    const char* money;
    const char* qty;
  } cases[] = {
      {"1234.5", "1234,50", "1234,5"}, {"2.675", "2,68", "2,675"}, {"-1.005", "-1,01", "-1,005"},
      {"0", "0,00", "0"},             {"0.1235", "0,12", "0,124"}, {"3.0004", "3,00", "3"},
      {"12.340", "12,34", "12,34"},   {"1E+3", "1000,00", "1000"},
  };
  for (const auto& c : cases) {
    const Decimal value = Decimal::from_string(QString::fromLatin1(c.value));
    EXPECT_EQ(_fmt_money(value), QString::fromLatin1(c.money)) << c.value;
    EXPECT_EQ(_fmt_qty(value), QString::fromLatin1(c.qty)) << c.value;
  }
}

TEST(DocumentFormat, ToDecimalReadsLeniently) {
  const Decimal fallback(7);
  const struct {
    QVariant value;
    const char* expected;
  } cases[] = {
      {QVariant(), "7"},
      {QVariant::fromValue(nullptr), "7"},
      {QStringLiteral(" 12,5 "), "12.5"},
      {QString(), "7"},
      {QStringLiteral("   "), "7"},
      {QStringLiteral("abc"), "7"},
      {QStringLiteral("1.234,56"), "7"},
      {QStringLiteral("1E+3"), "1000"},
      {QVariant(0.1), "0.1"},
      {QVariant(42), "42"},
      {QVariant::fromValue(Decimal::from_string(QStringLiteral("2.50"))), "2.50"},
      {QVariant(true), "7"},
  };
  for (const auto& c : cases) {
    const Decimal got = _to_decimal(c.value, fallback);
    EXPECT_EQ(got.to_string(), QString::fromLatin1(c.expected)) << c.value.toString().toStdString();
  }
  EXPECT_EQ(_to_decimal(QVariant()), Decimal(0));
}

}  // namespace
