/*
 * Turns stock rows into the holdings of one depot, either streamed from the stock managers or
 * picked out of lists already in memory. Both routes end in the same helper, which formats a row,
 * appends it and adds its value to the total, so total and rows stay in step. A small descriptor
 * per kind of stock supplies the label, the barcode substitute and the unit. Gold, scrap and coins
 * are visited in that fixed order, which sets the order of the result.
 */
#include "modules/reports/general_report_depot.h"

#include "core/config.h"
#include "modules/reports/standard_reports.h"
#include "modules/stock/depot_content.h"
#include "modules/stock/row_values.h"
#include "modules/stock/stock_manager.h"

#include <cmath>

namespace reports::general {
namespace {

// `rows` is set only for in-memory lists, which the caller owns; the streamed kinds leave it null,
// so it must not be dereferenced there.
struct Source {
  const std::vector<core::db::StockItem>* rows;
  const char* type;
  const char* placeholder;
  bool in_grams;
};

QString quantity_text(double quantity, bool in_grams) {
  if (in_grams) return core::format_number(quantity, 3) + QStringLiteral(" gr");
  // Pieces are cut toward zero, not rounded: 2.9 reads "2 Adet".
  return QString::number(static_cast<long long>(std::trunc(quantity))) + QStringLiteral(" Adet");
}

void add_holding(DepotHoldings& holdings, const core::db::StockItem& row, const Source& source) {
  const QString barcode = row.unique_barcode.trimmed();
  DepotHolding holding{QString::fromUtf8(source.type), row.item_type.trimmed(),
                       barcode.isEmpty() ? QString::fromUtf8(source.placeholder) : barcode,
                       quantity_text(row.quantity, source.in_grams), stock_row_value(row)};
  // Must come before the move below, which may empty `holding`.
  holdings.total += holding.value;
  holdings.rows.push_back(std::move(holding));
}

// The rows of `manager` whose depot name, trimmed, is `depot` and whose quantity is above 0, by id.
void read_holdings_of(stock::StockManager& manager, const Source& source, const QString& depot,
                      DepotHoldings& holdings) {
  stock::for_each_depot_row(manager, depot, stock::DepotNameMatch::Trimmed, [&](const core::Row& stored) {
    // Only these fields are filled; another one used by add_holding has to be copied here too.
    core::db::StockItem row;
    row.item_type = stock::row_text(stored, "item_type_name");
    row.unique_barcode = stock::row_text(stored, "unique_barcode");
    row.quantity = stock::row_double(stored, "quantity");
    row.quantity_gr = stock::row_double(stored, "quantity_gr");
    row.purchase_price_base = stock::row_double(stored, "purchase_price_base");
    add_holding(holdings, row, source);
  });
}

// Labels and units repeat those in collect_depot_holdings; change both together.
const Source kGold{nullptr, "Altın", "(Adet)", false};
const Source kScrap{nullptr, "Hurda", "(Yığın)", true};
const Source kCoins{nullptr, "Ziynet", "(Adet)", false};

}  // namespace

DepotHoldings read_depot_holdings(stock::StockManager* gold, stock::StockManager* scrap, stock::StockManager* coins,
                                  const QString& depot) {
  DepotHoldings holdings;
  const std::pair<stock::StockManager*, const Source*> kinds[] = {{gold, &kGold}, {scrap, &kScrap}, {coins, &kCoins}};
  for (const auto& [manager, source] : kinds)
    if (manager) read_holdings_of(*manager, *source, depot, holdings);
  return holdings;
}

DepotHoldings collect_depot_holdings(const std::vector<core::db::StockItem>& gold,
                                     const std::vector<core::db::StockItem>& scrap,
                                     const std::vector<core::db::StockItem>& coins, const QString& depot) {
  const Source sources[] = {{&gold, "Altın", "(Adet)", false},
                            {&scrap, "Hurda", "(Yığın)", true},
                            {&coins, "Ziynet", "(Adet)", false}};
  DepotHoldings holdings;
  for (const Source& source : sources) {
    for (const core::db::StockItem& row : *source.rows) {
      // Only the row's name is trimmed, so a `depot` with outer blanks matches nothing.
      if (row.depot_name.trimmed() != depot) continue;
      // The negated test also skips a NaN quantity, which `quantity <= 0` would let through.
      if (!(row.quantity > 0)) continue;
      add_holding(holdings, row, source);
    }
  }
  return holdings;
}

}  // namespace reports::general
