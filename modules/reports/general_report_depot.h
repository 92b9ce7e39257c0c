#pragma once

// What one depot holds, for the general report's depot panel: gold products, then scrap, then
// coins, each group in the order its manager gave the rows.

#include "core/decimal.h"
#include "core/records/records_stock.h"

#include <QString>

#include <vector>

namespace stock {
class StockManager;
}

namespace reports::general {

struct DepotHolding {
  QString type;  // "Altın", "Hurda" or "Ziynet"
  QString name;
  QString detail;  // the barcode, else "(Adet)" or, for scrap, "(Yığın)"
  QString quantity_text;  // "2 Adet", "12.346 gr"
  core::Decimal value;
};

struct DepotHoldings {
  std::vector<DepotHolding> rows;
  core::Decimal total;
};

// The rows of `depot` (the row's depot name trimmed, letter case counting) with a quantity above
// 0, valued as every stock screen values a row.
DepotHoldings collect_depot_holdings(const std::vector<core::db::StockItem>& gold,
                                     const std::vector<core::db::StockItem>& scrap,
                                     const std::vector<core::db::StockItem>& coins, const QString& depot);

// The same holdings read through the server a page at a time: only the rows of the depot, never
// the whole stock. A missing manager holds nothing; a failing read is raised.
DepotHoldings read_depot_holdings(stock::StockManager* gold, stock::StockManager* scrap, stock::StockManager* coins,
                                  const QString& depot);

}  // namespace reports::general
