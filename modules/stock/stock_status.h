#pragma once

// What the stock status pages compute from the stock ledger, apart from any widget: the pricing
// basis of a stock row, the per-page groups of coins and scrap, the reading and filtering of the
// movement log and the time shown for a sold piece.

#include "core/records/records_stock.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace stock {

// The branch text of a boss-view row that names none.
inline const QString kUnknownBranch = QStringLiteral("Bilinmeyen");

// Grams when above 0, else the quantity.
double pricing_quantity(double quantity, double quantity_gr);
double pricing_quantity(const core::db::StockItem& row);
// Pricing quantity times the purchase price per unit of that basis.
double purchase_value(const core::db::StockItem& row);
// What goods that cost `total` cost per unit of their pricing basis: per gram of `grams` when they
// are weighed pieces, else per unit of `quantity`. Nothing when the total or that basis is not
// above 0.
std::optional<double> cost_per_pricing_unit(double total, std::optional<double> grams, double quantity);

struct StockGroup {
  double qty = 0.0;
  double basis_qty = 0.0;
  double val = 0.0;
  QString item;
  QString depot;
  QStringList ids;
  std::optional<QString> branch;

  // val / basis_qty, 0 when the basis is not above 0.
  double average() const;
};

// One group per (item, depot) — per (item, depot, branch) in the boss view — of the page's rows,
// ordered by code point over (item, depot), with the branch first in the boss view.
std::vector<StockGroup> group_stock_page(const std::vector<core::db::StockItem>& rows, bool boss_view);

// A log date as wall-clock date-time: ISO 8601 (every "Z" dropped first; an offset is kept as
// written, not converted), then "dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy HH:mm", "dd.MM.yyyy",
// "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd" over the whole trimmed text. Nothing when none reads.
std::optional<QDateTime> _parse_log_datetime(const QVariant& raw_value);

struct MovementLogEntry {
  core::db::StockMovement movement;
  std::optional<QDateTime> when;

  // "dd.MM.yyyy HH:mm" of `when`, else the stored date text.
  QString date_text() const;
};

// The time part of a sale date: its second piece split at each single blank, the whole text when
// it has no blank.
QString sold_time_text(const QString& sell_date);

}  // namespace stock
