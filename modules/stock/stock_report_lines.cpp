#include "modules/stock/stock_report_lines.h"

#include "core/config.h"
#include "modules/stock/row_values.h"
#include "modules/stock/stock_manager.h"

#include <QHash>

#include <optional>

namespace stock {
namespace {

constexpr int kLinePage = 50000;

}  // namespace

void for_each_stock_report_line(StockManager& manager, const std::function<void(StockReportLine&&)>& take) {
  // Each page goes on along the primary key from where the last one stopped; on a
  // profile-and-type index the server would walk every earlier row of the type again for each
  // page.
  const QString select = QStringLiteral(
      "SELECT id, item_type_name, depot_id, quantity, quantity_gr, purchase_price_base FROM stock_items "
      "FORCE INDEX (PRIMARY) WHERE profile_id = %s AND is_deleted = 0 AND stock_type = %s");
  const QString page = QStringLiteral(" ORDER BY id LIMIT ") + QString::number(kLinePage);
  const QString default_depot = core::get_default_depot_name();
  // A stock holds few depots: each id is named once, as get_all names it.
  QHash<QString, QString> depot_names;
  std::optional<QString> after;
  for (;;) {
    core::Params params{manager.profile_id, manager._stock_type_value()};
    if (after) params << *after;
    const core::Rows rows =
        manager.db.fetch_all(select + (after ? QStringLiteral(" AND id > %s") : QString()) + page, params);
    for (const core::Row& row : rows) {
      StockReportLine line;
      line.item_type = row.value(QStringLiteral("item_type_name")).toString();
      const QString depot_id = row.value(QStringLiteral("depot_id")).toString();
      if (depot_id.isEmpty()) {
        line.depot_name = default_depot;
      } else {
        auto known = depot_names.constFind(depot_id);
        if (known == depot_names.cend())
          known = depot_names.insert(depot_id, manager._depot_name_for(depot_id, manager.profile_id));
        line.depot_name = *known;
      }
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
