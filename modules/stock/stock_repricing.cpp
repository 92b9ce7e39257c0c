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

GroupRow group_row(const core::Row& row) {
  return GroupRow{row_text(row, "id"), decimal_of(row, "quantity"), decimal_of(row, "quantity_gr")};
}

}  // namespace

int reprice_stock_group(StockManager& manager, const QString& stock_type, const QString& item_type_name,
                        const QString& depot_id, double new_price, const QString& source) {
  manager._ensure_write_allowed(QString::fromUtf8(core::db::UPDATE_REFUSAL));
  const core::db::OrderedRow meta{{QStringLiteral("source"), source}};
  return manager.db.posting_scope([&](core::Cursor& cursor) {
    const core::Params group{manager.profile_id, stock_type, item_type_name, depot_id};
    // In id order: the first plain row is then the keeper every installation picks from the rows
    // they all hold alike, and a merge always points to a smaller id, so merges made on two tills
    // before they meet chain into one row and never into a cycle.
    cursor.execute(QStringLiteral("SELECT id, quantity, quantity_gr, unique_barcode FROM stock_items "
                                  "WHERE profile_id = %s AND stock_type = %s AND item_type_name = %s "
                                  "AND depot_id = %s AND is_deleted = 0 ORDER BY id FOR UPDATE"),
                   group);
    std::vector<GroupRow> barcoded;
    std::vector<GroupRow> bulk;
    for (const core::Row& row : cursor.fetchall())
      (row_text(row, "unique_barcode").trimmed().isEmpty() ? bulk : barcoded).push_back(group_row(row));
    const auto write = [&](const QString& id, const Decimal& quantity, const Decimal& grams, const QStringList& sets,
                           const core::Params& values) {
      const StockRowChange change{quantity, grams, sets, values};
      return core::db::write_stock_row_change(manager.db, cursor, manager.profile_id, id, change, meta) ? 1 : 0;
    };

    int count = 0;
    for (const GroupRow& row : barcoded)
      count += write(row.id, 0, 0, {QStringLiteral("purchase_price_base = %s")}, {new_price});
    if (bulk.empty()) return count;

    const QString keeper = bulk.front().id;
    if (keeper.isEmpty()) throw MissingKeeperError(QStringLiteral("Birleştirilecek stok satırının kimliği yok."));
    const auto mark_merged = [&](const GroupRow& row) {
      return write(row.id, -row.quantity, -row.grams, {QStringLiteral("is_deleted = 1"), QStringLiteral("unique_barcode = %s")},
                   {core::db::merged_stock_barcode(row.id, keeper)});
    };
    // The merged rows leave the position before the keeper takes the new price: a row already at
    // that price would otherwise hold its place in the stock index. Each merged row names the
    // keeper, so that what another installation booked on it meanwhile follows.
    Decimal quantity, grams;
    for (std::size_t i = 1; i < bulk.size(); ++i) {
      quantity += bulk[i].quantity;
      grams += bulk[i].grams;
      count += mark_merged(bulk[i]);
    }
    // A deleted row of the position at the new price holds that place too: it counts nothing, and
    // leaves as a merged row with nothing in it, so that a booking another installation revived
    // it with still reaches the keeper.
    cursor.execute(QStringLiteral("SELECT id, quantity, quantity_gr FROM stock_items WHERE profile_id = %s "
                                  "AND stock_type = %s AND item_type_name = %s AND depot_id = %s AND is_deleted = 1 "
                                  "AND COALESCE(unique_barcode, '') = '' AND ABS(purchase_price_base - %s) < 0.0001 "
                                  "AND id <> %s ORDER BY id FOR UPDATE"),
                   group + core::Params{new_price, keeper});
    for (const core::Row& row : cursor.fetchall()) count += mark_merged(group_row(row));
    // What each merged row held moves into the keeper as a difference.
    count += write(keeper, quantity, grams, {QStringLiteral("purchase_price_base = %s"), QStringLiteral("is_deleted = 0")},
                   {new_price});
    return count;
  });
}

}  // namespace stock
