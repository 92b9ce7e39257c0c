#include "modules/stock/stock_repricing.h"

#include "core/records/stock_row_change.h"
#include "core/records/sync_support.h"
#include "modules/stock/row_values.h"
#include "modules/stock/stock_manager.h"

#include <vector>

namespace stock {

namespace {

using core::Decimal;
using core::db::StockRowChange;

struct GroupRow {
  QString id;
  Decimal quantity;
  Decimal grams;
};

Decimal decimal_of(const core::Row& row, const char* column) {
  return Decimal::parse(row.value(QLatin1String(column)).toString()).value_or(Decimal(0));
}

}  // namespace

int reprice_stock_group(StockManager& manager, const QString& stock_type, const QString& item_type_name,
                        const QString& depot_id, double new_price, const QString& source) {
  manager._ensure_write_allowed(QString::fromUtf8(core::db::UPDATE_REFUSAL));
  const core::db::OrderedRow meta{{QStringLiteral("source"), source}};
  return manager.db.transaction_scope([&](core::Cursor& cursor) {
    cursor.execute(QStringLiteral("SELECT id, quantity, quantity_gr, unique_barcode FROM stock_items "
                                  "WHERE profile_id = %s AND stock_type = %s AND item_type_name = %s "
                                  "AND depot_id = %s AND is_deleted = 0 ORDER BY created_at, id FOR UPDATE"),
                   {manager.profile_id, stock_type, item_type_name, depot_id});
    std::vector<GroupRow> barcoded;
    std::vector<GroupRow> bulk;
    for (const core::Row& row : cursor.fetchall()) {
      GroupRow entry{row_text(row, "id"), decimal_of(row, "quantity"), decimal_of(row, "quantity_gr")};
      (row_text(row, "unique_barcode").trimmed().isEmpty() ? bulk : barcoded).push_back(entry);
    }
    const auto write = [&](const QString& id, const Decimal& quantity, const Decimal& grams, const QStringList& sets,
                           const core::Params& values) {
      const StockRowChange change{quantity, grams, sets, values};
      return core::db::write_stock_row_change(manager.db, cursor, manager.profile_id, id, change, meta) ? 1 : 0;
    };

    int count = 0;
    for (const GroupRow& row : barcoded)
      count += write(row.id, 0, 0, {QStringLiteral("purchase_price_base = %s")}, {new_price});
    if (bulk.empty()) return count;

    // The oldest row keeps the position, on every installation alike.
    const QString keeper = bulk.front().id;
    if (keeper.isEmpty()) throw MissingKeeperError(QStringLiteral("Birleştirilecek stok satırının kimliği yok."));
    // The merged rows' quantities move into the keeper as what each held; each merged row names
    // the keeper, so that what another installation booked on it meanwhile follows.
    Decimal quantity, grams;
    for (std::size_t i = 1; i < bulk.size(); ++i) {
      quantity += bulk[i].quantity;
      grams += bulk[i].grams;
    }
    count += write(keeper, quantity, grams, {QStringLiteral("purchase_price_base = %s"), QStringLiteral("is_deleted = 0")},
                   {new_price});
    for (std::size_t i = 1; i < bulk.size(); ++i) {
      const GroupRow& row = bulk[i];
      count += write(row.id, -row.quantity, -row.grams,
                     {QStringLiteral("is_deleted = 1"), QStringLiteral("unique_barcode = %s")},
                     {core::db::merged_stock_barcode(row.id, keeper)});
    }
    return count;
  });
}

}  // namespace stock
