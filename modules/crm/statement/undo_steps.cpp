#include "modules/crm/statement/undo_steps.h"

#include "core/records/data_manager.h"
#include "core/records/records_people.h"
#include "core/text_case.h"
#include "modules/crm/customer_history_manager.h"
#include "modules/crm/quick_entry_internal.h"
#include "modules/crm/statement/reverse_depot.h"
#include "modules/stock/barcode_history_manager.h"
#include "modules/stock/stock_manager.h"
#include "modules/stock/stock_posting_steps.h"

#include <iterator>

namespace crm {

using core::db::CustomerHistoryEvent;
using namespace quick;

double average_cost(stock::StockManager& manager, const QString& product, const QString& depot) {
  const std::optional<core::db::StockItem> totals = manager.get_stock_by_type_and_depot(product, depot);
  return totals ? totals->purchase_price_base : 0.0;
}

StockUndo plan_stock_undo(stock::StockManager& manager, stock::DepotManager& depot_manager, const QString& product,
                          double quantity, const QString& preferred_depot, bool took_out) {
  StockUndo undo{.manager = &manager,
                 .product = product,
                 .quantity = quantity,
                 .depot = _resolve_event_reverse_depot(depot_manager, manager, product, quantity, preferred_depot, took_out),
                 .put_back = took_out,
                 .price = 0.0};
  if (took_out) undo.price = average_cost(manager, product, undo.depot);
  return undo;
}

void apply_stock_undo(const StockUndo& undo, core::Cursor& cursor) {
  if (undo.put_back)
    undo.manager->add_or_update_stock(undo.product, undo.quantity, undo.price, undo.depot, &cursor);
  else
    stock::remove_stock_or_raise(*undo.manager, undo.product, undo.quantity, undo.depot, cursor);
}

core::db::OrderedRow undo_meta() {
  return core::db::OrderedRow{{QStringLiteral("source"), QStringLiteral("CRMManager._acc_excel_delete_transaction")}};
}

void delete_related_rows(const QuickEntryServices& services, const QString& profile_id, const QString& related_id,
                         core::Cursor& cursor) {
  static const char* const kTables[] = {"financial_transactions", "debt_records", "sales", "repair_records"};
  core::BaseDBAdapter& db = services.data_manager->db;
  std::optional<core::db::OrderedRow> before[std::size(kTables)];
  for (std::size_t i = 0; i < std::size(kTables); ++i)
    before[i] = core::db::fetch_row_snapshot_by_id(db, QString::fromLatin1(kTables[i]), related_id, profile_id, &cursor);
  for (std::size_t i = 0; i < std::size(kTables); ++i) {
    const QString table = QString::fromLatin1(kTables[i]);
    cursor.execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE id = %s AND profile_id = %s"),
                   {related_id, profile_id});
    if (cursor.rowcount() > 0) {
      core::db::queue_row_sync_event(db, table, profile_id, QString::fromLatin1(core::db::SYNC_ACTION_DELETE),
                                     related_id, before[i], std::nullopt, &cursor, QString(), undo_meta());
    }
  }
}

stock::StockManager& delete_stock_manager(const QuickEntryServices& services, const QString& mode,
                                          const QString& type_text) {
  const QString mode_upper = core::unicode_upper(mode);
  if (mode_upper.contains(QLatin1String("ZIYNET")) || type_text.contains(QStringLiteral("ZİYNET")))
    return need(services.ziynet_stock_manager, "ziynet_stock_manager");
  if (mode_upper.contains(QLatin1String("SCRAP")) || type_text.contains(QLatin1String("HURDA")))
    return need(services.scrap_stock_manager, "scrap_stock_manager");
  return need(services.stock_manager, "stock_manager");
}

std::optional<QDateTime> stored_moment(const QuickEntryServices& services, const CustomerHistoryEvent& event) {
  if (services.customer_history_manager) {
    const std::optional<core::Row> row = services.data_manager->db.fetch_one(
        QStringLiteral("SELECT event_date FROM customer_history_events WHERE id = %s AND profile_id = %s"),
        {event.id, services.customer_history_manager->profile_id});
    if (row && row->value(QStringLiteral("event_date")).toDateTime().isValid())
      return row->value(QStringLiteral("event_date")).toDateTime();
  }
  return stock::BarcodeHistoryManager::_parse_event_datetime(event.event_date);
}

std::optional<core::db::StockItem> live_piece(stock::StockManager& manager, const QString& barcode) {
  for (const core::db::StockItem& row : manager.get_by_barcodes({barcode}))
    if (row.unique_barcode == barcode && row.quantity > 0) return row;
  return std::nullopt;
}

}  // namespace crm
