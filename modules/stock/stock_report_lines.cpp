#include "modules/stock/stock_report_lines.h"

#include "core/config.h"
#include "modules/stock/row_values.h"
#include "modules/stock/stock_manager.h"

#include <optional>

namespace stock {
namespace {

constexpr int kLinePage = 10000;

}  // namespace

void for_each_stock_report_line(StockManager& manager, const std::function<void(StockReportLine&&)>& take) {
  // The depot is named as get_all names it, by the server's comparison of the row's own profile
  // and depot id with a live depot. Each page goes on along the primary key from where the last
  // one stopped; on a profile-and-type index the server would walk every earlier row of the type
  // again for each page.
  const QString select = QStringLiteral(
      "SELECT s.id, s.item_type_name, s.quantity, s.quantity_gr, s.purchase_price_base, "
      "CASE WHEN s.depot_id IS NULL OR s.depot_id = '' THEN %s WHEN d.id IS NULL THEN 'Unknown' ELSE d.name END "
      "AS depot_name FROM stock_items s FORCE INDEX (PRIMARY) "
      "LEFT JOIN depots d ON d.id = s.depot_id AND d.profile_id = s.profile_id AND d.is_deleted = 0 "
      "WHERE s.profile_id = %s AND s.is_deleted = 0 AND s.stock_type = %s");
  const QString page = QStringLiteral(" ORDER BY s.id LIMIT ") + QString::number(kLinePage);
  const QString default_depot = core::get_default_depot_name();
  std::optional<QString> after;
  for (;;) {
    core::Params params{default_depot, manager.profile_id, manager._stock_type_value()};
    if (after) params << *after;
    const core::Rows rows =
        manager.db.fetch_all(select + (after ? QStringLiteral(" AND s.id > %s") : QString()) + page, params);
    for (const core::Row& row : rows) {
      StockReportLine line;
      line.item_type = row.value(QStringLiteral("item_type_name")).toString();
      line.depot_name = row.value(QStringLiteral("depot_name")).toString();
      line.quantity = row_double(row, "quantity");
      line.quantity_gr = row_double(row, "quantity_gr");
      line.purchase_price_base = row_double(row, "purchase_price_base");
      take(std::move(line));
    }
    if (rows.size() < kLinePage) break;
    after = rows.back().value(QStringLiteral("id")).toString();
  }
}

}  // namespace stock
