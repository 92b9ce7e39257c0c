#include "modules/reports/general_report_depot.h"

#include "core/config.h"
#include "modules/reports/standard_reports.h"
#include "modules/stock/row_values.h"
#include "modules/stock/stock_manager.h"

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

void add_holding(DepotHoldings& holdings, const core::db::StockItem& row, const Source& source) {
  const QString barcode = row.unique_barcode.trimmed();
  DepotHolding holding{QString::fromUtf8(source.type), row.item_type.trimmed(),
                       barcode.isEmpty() ? QString::fromUtf8(source.placeholder) : barcode,
                       quantity_text(row.quantity, source.in_grams), stock_row_value(row)};
  holdings.total += holding.value;
  holdings.rows.push_back(std::move(holding));
}

// Rows are read this many at a time.
constexpr int kHoldingsPage = 5000;

// The rows of `manager` whose depot name, trimmed, is `depot` and whose quantity is above 0, by
// id. A row is named after its profile's live depot of that id, the default depot when it names
// none, "Unknown" when its depot is gone: the same rule, asked of the server.
void read_holdings_of(stock::StockManager& manager, const Source& source, const QString& depot,
                      DepotHoldings& holdings) {
  QStringList depot_rules;
  core::Params depot_params;
  for (const core::Row& stored : manager.db.fetch_all(
           QStringLiteral("SELECT id, name FROM depots WHERE profile_id = %s AND is_deleted = 0"), {manager.profile_id})) {
    if (stored.value(QStringLiteral("name")).toString().trimmed() != depot) continue;
    depot_rules << QStringLiteral("depot_id = %s");
    depot_params << stored.value(QStringLiteral("id"));
  }
  if (core::get_default_depot_name().trimmed() == depot) depot_rules << QStringLiteral("depot_id IS NULL OR depot_id = ''");
  if (depot == QLatin1String("Unknown")) {
    depot_rules << QStringLiteral(
        "(depot_id <> '' AND depot_id NOT IN (SELECT id FROM depots WHERE profile_id = %s AND is_deleted = 0))");
    depot_params << manager.profile_id;
  }
  if (depot_rules.isEmpty()) return;
  const QString sql =
      QStringLiteral("SELECT id, item_type_name, unique_barcode, quantity, quantity_gr, purchase_price_base "
                     "FROM stock_items WHERE profile_id = %s AND stock_type = %s AND is_deleted = 0 AND quantity > 0 "
                     "AND (") +
      depot_rules.join(QStringLiteral(" OR ")) + QStringLiteral(") AND id > %s ORDER BY id LIMIT ") +
      QString::number(kHoldingsPage);
  QString after;
  for (;;) {
    core::Params params{manager.profile_id, manager._stock_type_value()};
    params << depot_params << after;
    const core::Rows rows = manager.db.fetch_all(sql, params);
    for (const core::Row& stored : rows) {
      core::db::StockItem row;
      row.item_type = stock::row_text(stored, "item_type_name");
      row.unique_barcode = stock::row_text(stored, "unique_barcode");
      row.quantity = stock::row_double(stored, "quantity");
      row.quantity_gr = stock::row_double(stored, "quantity_gr");
      row.purchase_price_base = stock::row_double(stored, "purchase_price_base");
      add_holding(holdings, row, source);
    }
    if (rows.size() < kHoldingsPage) break;
    after = stock::row_text(rows.back(), "id");
  }
}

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
      if (row.depot_name.trimmed() != depot) continue;
      if (!(row.quantity > 0)) continue;
      add_holding(holdings, row, source);
    }
  }
  return holdings;
}

}  // namespace reports::general
