#pragma once

// The counter's price row without widgets: what an edit of the quantity, the has rate, the unit
// price or the total writes into the other fields, and the calculation note beside them.

#include <QString>

#include <optional>

namespace sales {

struct PriceRow {
  double quantity = 0.0;
  double rate = 0.0;
  double unit = 0.0;
  double total = 0.0;
};

// What a recompute writes; an empty member leaves its field or the note as it is.
struct PriceUpdate {
  std::optional<double> unit;
  std::optional<double> total;
  std::optional<QString> note;
};

// A typed field: "," read as ".", empty as 0; nothing when the text is no plain decimal number.
std::optional<double> read_price_field(const QString& text);
// A figure as a field shows it: fixed-point with two decimals, no grouping.
QString field_figure(double value);
// A figure inside the calculation note: its shortest round-trip form, whole numbers with ".0".
QString note_figure(double value);

// `source` is "qty", "rate", "unit" or "total"; `milyem` a fraction (0.916), `piece_weight` the
// grams of one coin; `manual_notes` whether the manual-entry notes are shown (Scrap, Ziynet).
PriceUpdate recompute_prices(const QString& stock_type, const QString& source, const PriceRow& row, double milyem,
                             double piece_weight, bool manual_notes);

}  // namespace sales
