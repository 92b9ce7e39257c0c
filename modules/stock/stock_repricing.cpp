#include "modules/stock/stock_repricing.h"

#include "core/records/change_capture.h"
#include "core/records/sync_support.h"
#include "modules/stock/row_values.h"
#include "modules/stock/stock_manager.h"

#include <vector>

namespace stock {

namespace {

using core::db::OrderedRow;

const QString kTable = QStringLiteral("stock_items");

struct GroupRow {
  QString id;
  double quantity = 0.0;
  double grams = 0.0;
};

// Updates one row with `set` (its %s values first, then the id), adds the changed count and
// queues the row's UPDATE event when it changed.
int update_row(StockManager& manager, core::Cursor& cursor, const QString& id, const QString& set,
               core::Params params, const OrderedRow& meta) {
  const std::optional<OrderedRow> before =
      core::db::fetch_row_snapshot_by_id(manager.db, kTable, id, manager.profile_id, &cursor);
  params << id;
  cursor.execute(QStringLiteral("UPDATE stock_items SET ") + set + QStringLiteral(", updated_at = NOW() WHERE id = %s"),
                 params);
  const int changed = static_cast<int>(std::max<qint64>(cursor.rowcount(), 0));
  if (changed > 0) {
    const std::optional<OrderedRow> after =
        core::db::fetch_row_snapshot_by_id(manager.db, kTable, id, manager.profile_id, &cursor);
    core::db::queue_row_sync_event(manager.db, kTable, manager.profile_id,
                                   QString::fromLatin1(core::db::SYNC_ACTION_UPDATE), id, before, after, &cursor,
                                   QString(), meta);
  }
  return changed;
}

}  // namespace

int reprice_stock_group(StockManager& manager, const QString& stock_type, const QString& item_type_name,
                        const QString& depot_id, double new_price, const QString& source) {
  manager._ensure_write_allowed(QString::fromUtf8(core::db::UPDATE_REFUSAL));
  const OrderedRow meta{{QStringLiteral("source"), source}};
  return manager.db.transaction_scope([&](core::Cursor& cursor) {
    cursor.execute(QStringLiteral("SELECT id, quantity, quantity_gr, unique_barcode FROM stock_items "
                                  "WHERE profile_id = %s AND stock_type = %s AND item_type_name = %s "
                                  "AND depot_id = %s AND is_deleted = 0 FOR UPDATE"),
                   {manager.profile_id, stock_type, item_type_name, depot_id});
    std::vector<GroupRow> barcoded;
    std::vector<GroupRow> bulk;
    for (const core::Row& row : cursor.fetchall()) {
      GroupRow entry{row_text(row, "id"), row_double(row, "quantity"), row_double(row, "quantity_gr")};
      (row_text(row, "unique_barcode").trimmed().isEmpty() ? bulk : barcoded).push_back(entry);
    }

    int count = 0;
    for (const GroupRow& row : barcoded)
      count += update_row(manager, cursor, row.id, QStringLiteral("purchase_price_base = %s"), {new_price}, meta);
    if (bulk.empty()) return count;

    double total_quantity = 0.0;
    double total_grams = 0.0;
    for (const GroupRow& row : bulk) {
      total_quantity += row.quantity;
      total_grams += row.grams;
    }
    const QString keeper = bulk.front().id;
    if (keeper.isEmpty()) throw MissingKeeperError(QStringLiteral("Birleştirilecek stok satırının kimliği yok."));
    count += update_row(manager, cursor, keeper,
                        QStringLiteral("quantity = %s, quantity_gr = %s, purchase_price_base = %s, is_deleted = 0"),
                        {total_quantity, total_grams, new_price}, meta);
    // The id in the marker keeps every merged row apart under the stock rows' unique index.
    for (std::size_t i = 1; i < bulk.size(); ++i) {
      const QString& id = bulk[i].id;
      count += update_row(manager, cursor, id,
                          QStringLiteral("quantity = 0, quantity_gr = 0, is_deleted = 1, unique_barcode = %s"),
                          {QStringLiteral("__MERGED__") + id}, meta);
    }
    return count;
  });
}

}  // namespace stock
