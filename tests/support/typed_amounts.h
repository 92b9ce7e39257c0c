#pragma once

// The texts a shop types for an amount, with the one figure each is booked as in a money field
// (two decimals) and in a weight field (three), or none where the text reads two ways and is
// refused. Every field kind is driven through this one table, under C and under the shop's locale.

#include "support/scoped_locale.h"

#include <QString>

#include <array>
#include <optional>

namespace testsupport {

struct TypedAmount {
  const char* typed;
  std::optional<double> money;
  std::optional<double> weight;
};

inline constexpr std::array<TypedAmount, 11> kTypedAmounts{{
    {"38.000", std::nullopt, 38.0},
    {"2.500", std::nullopt, 2.5},
    {"2,500", std::nullopt, std::nullopt},
    {"1.234,5", 1234.5, 1234.5},
    {"1,234.5", 1234.5, 1234.5},
    {"2500,50", 2500.5, 2500.5},
    {"2500.50", 2500.5, 2500.5},
    {"8.750", std::nullopt, 8.75},
    {"1500.50", 1500.5, 1500.5},
    {"1.234,50", 1234.5, 1234.5},
    {"2.500,50", 2500.5, 2500.5},
}};

inline constexpr std::array<const char*, 2> kDesktopLocales{{"C", kShopLocale}};

// The refusal a field of two readings gives: it quotes the text as typed.
inline QString two_readings_of(const char* typed) {
  return QLatin1Char('"') + QString::fromLatin1(typed) + QStringLiteral("\" iki türlü okunabilir");
}

}  // namespace testsupport
