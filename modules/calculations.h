#pragma once

// Line arithmetic of the carts: exact decimals, money rounded half-up to 0.01, and the lenient
// readers of typed amounts ("," or "." as the decimal separator).

#include "core/decimal.h"

#include <QString>
#include <QVariant>
#include <nlohmann/json.hpp>

#include <optional>

namespace calculations {

// Reads a number of any kind. A text takes "," or "." as its decimal separator (the later of the
// two when both occur, the other is then grouping); an unreadable value gives `default_value`, and
// a number with more digits than a Decimal holds is rounded to 38 significant digits.
// A text with an "e" in it throws core::ValidationError("Scientific notation is not allowed."), and
// a value past the range of a double (a text of 400 digits, say) "Value is too large.".
std::optional<core::Decimal> _to_decimal(const QVariant& value,
                                         const std::optional<core::Decimal>& default_value);
core::Decimal _to_decimal(const QVariant& value);  // default 0

core::Decimal _money(const core::Decimal& value);

// A typed rate as a fraction: above 1 it was a percentage (18 -> 0.18); never negative.
core::Decimal _normalize_rate(const QVariant& rate);

// One cart line. "toplam" is rounded once from the unrounded parts, so it can differ by 0.01 from
// net + vergi - iskonto. An amount past the range of a double throws core::ValidationError
// "Value is too large.": every entry is finite.
struct LineResult {
  double miktar = 0.0;
  double fiyat = 0.0;
  double net = 0.0;
  double vergi = 0.0;
  double iskonto = 0.0;
  double toplam = 0.0;

  // The value under one of the six keys ("miktar" ... "toplam"); throws std::out_of_range else.
  double at(const QString& key) const;
  // The six entries in their fixed order.
  nlohmann::ordered_json to_json() const;
};

LineResult hesapla(const QVariant& miktar, const QVariant& fiyat, const QVariant& vergi = 0,
                   const QVariant& iskonto = 0);

// Keeps the non-empty objects of a list of row maps, in order; anything else is dropped.
nlohmann::ordered_json grid_to_json(const nlohmann::ordered_json& rows);

// A typed amount, zero or positive and at most 999999999. Unreadable text reads as 0. Refusals
// throw core::ValidationError with the text meant for the user.
double parse_decimal_input(const QString& raw_text, bool allow_zero = true);

// One console line per posted line: "İşlem: <tip> <miktar> <tutar> <vergi> <net>".
void log_islem(const QVariant& tip, const QVariant& miktar, const QVariant& tutar,
               const QVariant& vergi, const QVariant& net);

}  // namespace calculations
