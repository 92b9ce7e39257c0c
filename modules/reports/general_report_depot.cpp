#include "modules/reports/general_report_depot.h"

#include "core/config.h"
#include "modules/reports/standard_reports.h"

#include <cmath>

namespace reports::general {
namespace {

struct Source {
  const std::vector<core::db::StockItem>* rows;
  const char* type;
  const char* placeholder;
  bool in_grams;
};

QString quantity_text(double quantity, bool in_grams) {
  if (in_grams) return core::format_number(quantity, 3) + QStringLiteral(" gr");
  return QString::number(static_cast<long long>(std::trunc(quantity))) + QStringLiteral(" Adet");
}

}  // namespace

DepotHoldings collect_depot_holdings(const std::vector<core::db::StockItem>& gold,
                                     const std::vector<core::db::StockItem>& scrap,
                                     const std::vector<core::db::StockItem>& coins, const QString& depot) {
  const Source sources[] = {{&gold, "Altın", "(Adet)", false},
                            {&scrap, "Hurda", "(Yığın)", true},
                            {&coins, "Ziynet", "(Adet)", false}};
  DepotHoldings holdings;
  for (const Source& source : sources) {
    for (const core::db::StockItem& row : *source.rows) {
      if (row.depot_name.trimmed() != depot) continue;
      if (!(row.quantity > 0)) continue;
      const QString barcode = row.unique_barcode.trimmed();
      DepotHolding holding{QString::fromUtf8(source.type), row.item_type.trimmed(),
                           barcode.isEmpty() ? QString::fromUtf8(source.placeholder) : barcode,
                           quantity_text(row.quantity, source.in_grams), stock_row_value(row)};
      holdings.total += holding.value;
      holdings.rows.push_back(std::move(holding));
    }
  }
  return holdings;
}

}  // namespace reports::general
