#pragma once

// The fixed-width stock value report of one stock type: one line per item type with the quantity
// held, the average cost and the value, then the grand total. A row's value is its pricing basis
// times its cost, as on the stock list; the average is the value over the quantity held, so a
// line's quantity times its average is its value.

#include "core/records/records_stock.h"

#include <QString>

#include <functional>
#include <vector>

namespace stock {

// Rows with a quantity of 0 or below are left out; item types come in code-point order, cut to 25
// characters. `to_display` turns a base amount into the display currency.
QString stock_report_text(const std::vector<core::db::StockItem>& rows, const QString& base_currency,
                          const QString& display_currency, const std::function<double(double)>& to_display);

}  // namespace stock
