/*
 * Works out and carries out the undo of a statement line. plan_stock_undo fixes depot and price
 * first; apply_stock_undo and log_stock_undo then write that plan through the caller's cursor.
 * Money rows are found with locking selects on the same cursor and removed by id, with undo_meta
 * attached to each removal. Nothing here opens or commits a transaction, so the caller decides
 * whether all these writes stand or fall together.
 */
#include "modules/crm/statement/undo_steps.h"

#include "core/database/commit_notifier.h"
#include "core/ids.h"
#include "core/records/data_manager.h"
#include "core/records/records_people.h"
#include "modules/crm/cash_sale.h"
#include "modules/crm/customer_history_manager.h"
#include "modules/crm/history_description.h"
#include "modules/crm/quick_entry_internal.h"
#include "modules/crm/statement/reverse_depot.h"
#include "modules/stock/barcode_history_manager.h"
#include "modules/stock/stock_manager.h"
#include "modules/stock/stock_movement_manager.h"
#include "modules/stock/stock_posting_steps.h"

#include <cmath>
#include <iterator>

namespace crm {

using core::db::CustomerHistoryEvent;
using namespace quick;

double average_cost(stock::StockManager& manager, const QString& product, const QString& depot) {
  // A depot without a cost and one whose cost is 0 look the same to the caller.
  return manager.position_unit_cost(product, depot).value_or(0.0);
}

StockUndo plan_stock_undo(stock::StockManager& manager, stock::DepotManager& depot_manager, const QString& product,
                          double quantity, const QString& preferred_depot, bool took_out,
                          std::optional<double> taken_cost) {
  // The depot is settled here, before the price, because the average below must be that of the
  // depot chosen, which may differ from `preferred_depot`.
  StockUndo undo{.manager = &manager,
                 .product = product,
                 .quantity = quantity,
                 .depot = _resolve_event_reverse_depot(depot_manager, manager, product, quantity, preferred_depot, took_out),
                 .put_back = took_out,
                 .price = 0.0};
  // Only stock put back needs a price; a removal keeps 0.0, which apply_stock_undo does not read.
  // The test is for presence, not value: a recorded cost of 0 is used as 0, and only a missing one
  // falls back to the average.
  if (took_out) undo.price = taken_cost ? *taken_cost : average_cost(manager, product, undo.depot);
  return undo;
}

std::optional<double> recorded_unit_cost(const HistoryDescription& record) {
  const Json& object = record.object();
  const auto it = object.find("main_cost");
  // Written by the posting as a number; anything else is no record of it.
  if (it == object.end() || !it->is_number()) return std::nullopt;
  const double cost = it->get<double>();
  // A negative or non-finite cost counts as not recorded, so that a plan built from it uses the
  // depot's average. Zero passes, since a unit may have cost nothing.
  if (!std::isfinite(cost) || cost < 0) return std::nullopt;
  return cost;
}

// `manager` is dereferenced unchecked, so the undo must come from plan_stock_undo or have that
// field set by hand.
void apply_stock_undo(const StockUndo& undo, core::Cursor& cursor) {
  if (undo.put_back)
    undo.manager->add_or_update_stock(undo.product, undo.quantity, undo.price, undo.depot, &cursor);
  else
    stock::remove_stock_or_raise(*undo.manager, undo.product, undo.quantity, undo.depot, cursor);
}

void log_stock_undo(const QuickEntryServices& services, const StockUndo& undo, const QString& person,
                    core::Cursor& cursor) {
  // The quantity is logged as planned, without a sign. The direction shows only in the label and
  // in which of person and depot comes first.
  need(services.stock_movement_manager, "stock_movement_manager")
      .add_log(undo.manager->_stock_type_value(), undo.product,
               undo.put_back ? QStringLiteral("Satış İptali") : QStringLiteral("Alış İptali"), undo.quantity,
               undo.put_back ? person : undo.depot, undo.put_back ? undo.depot : person, QString(), services.user_name,
               &cursor);
}

// Each call draws a fresh id, so one change should call this once.
void name_line_change(core::Cursor& cursor) { core::ChangedTables::name_operation(cursor, core::new_uuid()); }

core::db::OrderedRow undo_meta() {
  return core::db::OrderedRow{{QStringLiteral("source"), QStringLiteral("CRMManager._acc_excel_delete_transaction")}};
}

bool delete_related_rows(const QuickEntryServices& services, const QString& profile_id, const QString& related_id,
                         core::Cursor& cursor) {
  static const char* const kTables[] = {"financial_transactions", "debt_records", "sales", "repair_records"};
  core::BaseDBAdapter& db = services.data_manager->db;
  bool removed = false;
  // The delete stands left of `||` so that it runs for every table. With `removed` first, a hit in
  // debt_records would short-circuit the test and leave sales and repair_records untouched.
  for (const char* table : kTables)
    removed = core::db::delete_row_with_event(db, QString::fromLatin1(table), profile_id, related_id, cursor,
                                              undo_meta()) ||
              removed;
  return removed;
}

QStringList money_rows_naming_line(const QString& profile_id, const QString& line_id, core::Cursor& cursor) {
  // FOR UPDATE holds the rows until the cursor's transaction ends, so they cannot change between
  // being found and being deleted. There is no is_deleted filter, so rows marked as deleted are
  // returned too.
  cursor.execute(QStringLiteral("SELECT id FROM financial_transactions WHERE related_record_id = %s AND profile_id = %s "
                                "ORDER BY id FOR UPDATE"),
                 {line_id, profile_id});
  QStringList ids;
  for (const core::Row& row : cursor.fetchall()) ids << row.value(QStringLiteral("id")).toString();
  return ids;
}

namespace {

// Seconds between a cash deal's line and the money rows its one transaction wrote: the server
// stamps each row as it is stored, and a replayed row as it is applied.
constexpr int kDealSeconds = 10;

// Finds money rows that carry no link to their line. It gives up with an empty list when the line
// is no cash deal, when its day is unknown, or when a twin deal makes the match ambiguous; only
// then does it match by description, direction, day and storage time.
QStringList cash_deal_rows_before_naming(const QuickEntryServices& services, const QString& profile_id,
                                         const CustomerHistoryEvent& line, core::Cursor& cursor) {
  const QString type = line.event_type.trimmed();
  const bool sale = type == QString::fromUtf8(kCashSaleType);
  if (!sale && type != QString::fromUtf8(kCashPurchaseType)) return {};
  const std::optional<QDateTime> at = stored_moment(services, line);
  if (!at) return {};
  // The server compares text blind to case: names, types and products are compared here.
  cursor.execute(QStringLiteral("SELECT o.event_type, o.person_full_name, o.currency FROM customer_history_events o "
                                "JOIN customer_history_events e ON e.id = %s AND e.profile_id = o.profile_id "
                                "WHERE o.profile_id = %s AND o.id <> e.id AND o.event_type = e.event_type AND "
                                "o.person_full_name = e.person_full_name AND o.currency <=> e.currency AND "
                                "DATE(o.event_date) = DATE(e.event_date) AND o.created_at BETWEEN "
                                "e.created_at - INTERVAL %s SECOND AND e.created_at + INTERVAL %s SECOND"),
                 {line.id, profile_id, 2 * kDealSeconds, 2 * kDealSeconds});
  for (const core::Row& row : cursor.fetchall())
    if (row.value(QStringLiteral("event_type")).toString().trimmed() == type &&
        row.value(QStringLiteral("person_full_name")).toString() == line.person_full_name &&
        row.value(QStringLiteral("currency")).toString() == line.currency.value_or(QString()))
      return {};
  // Must give the same text the posting stored, since the description is what ties an unlinked row
  // to this deal.
  const QString description = cash_sale_money_description(line.currency.value_or(QString()), line.person_full_name);
  // Requiring a null related_record_id keeps out rows already tied to some record. The day comes
  // from the line's stored moment, while the window compares when the two rows were stored.
  cursor.execute(QStringLiteral("SELECT f.id, f.description FROM financial_transactions f "
                                "JOIN customer_history_events e ON e.id = %s AND e.profile_id = f.profile_id "
                                "WHERE f.profile_id = %s AND f.related_record_id IS NULL AND "
                                "COALESCE(f.is_deleted, 0) = 0 AND f.transaction_type = %s AND "
                                "f.transaction_date = %s AND f.description = %s AND f.created_at BETWEEN "
                                "e.created_at - INTERVAL %s SECOND AND e.created_at + INTERVAL %s SECOND "
                                "ORDER BY f.id FOR UPDATE"),
                 {line.id, profile_id, sale ? QStringLiteral("Income") : QStringLiteral("Expense"),
                  at->date().toString(Qt::ISODate), description, kDealSeconds, kDealSeconds});
  QStringList ids;
  // The exact comparison drops rows that the server's looser text equality let through. Those rows
  // stay locked although their ids are not returned.
  for (const core::Row& row : cursor.fetchall())
    if (row.value(QStringLiteral("description")).toString() == description) ids << row.value(QStringLiteral("id")).toString();
  return ids;
}

}  // namespace

QStringList booked_money_rows(const QuickEntryServices& services, const QString& profile_id,
                              const CustomerHistoryEvent& line, core::Cursor& cursor) {
  const QStringList naming = money_rows_naming_line(profile_id, line.id, cursor);
  // The match by description is tried only when no row names the line; a single naming row is
  // enough to rule it out, so the two results are never mixed.
  return naming.isEmpty() ? cash_deal_rows_before_naming(services, profile_id, line, cursor) : naming;
}

void delete_rows(const QuickEntryServices& services, const QString& profile_id, const QString& table,
                 const QStringList& ids, core::Cursor& cursor) {
  core::BaseDBAdapter& db = services.data_manager->db;
  // The returned flag is ignored here, unlike in delete_related_rows: an id for which nothing was
  // removed does not stop the loop.
  for (const QString& id : ids) core::db::delete_row_with_event(db, table, profile_id, id, cursor, undo_meta());
}

DefinitionBooks definition_books(const QuickEntryServices& services) {
  // The managers are handed on as they are, without the need() check that kind_definitions
  // applies.
  return {.product = services.product_manager, .ziynet = services.ziynet_manager, .scrap = services.scrap_manager};
}

// The match is exact and case-sensitive, so "ziynet" or an empty kind selects the gold product
// stock.
stock::StockManager& kind_stock_manager(const QuickEntryServices& services, const QString& kind) {
  if (kind == QLatin1String("Ziynet")) return need(services.ziynet_stock_manager, "ziynet_stock_manager");
  if (kind == QLatin1String("Scrap")) return need(services.scrap_stock_manager, "scrap_stock_manager");
  return need(services.stock_manager, "stock_manager");
}

// Must branch on the same kinds as kind_stock_manager; otherwise a line's stock and its
// definitions would come from different kinds.
stock::ProductDefinitionManager& kind_definitions(const QuickEntryServices& services, const QString& kind) {
  if (kind == QLatin1String("Ziynet")) return need(services.ziynet_manager, "ziynet_manager");
  if (kind == QLatin1String("Scrap")) return need(services.scrap_manager, "scrap_manager");
  return need(services.product_manager, "product_manager");
}

std::optional<QDateTime> stored_moment(const QuickEntryServices& services, const CustomerHistoryEvent& event) {
  if (services.customer_history_manager) {
    // The history manager supplies the profile id, so without it the query is skipped. The read
    // goes through the adapter, not through a caller's cursor.
    const std::optional<core::Row> row = services.data_manager->db.fetch_one(
        QStringLiteral("SELECT event_date FROM customer_history_events WHERE id = %s AND profile_id = %s"),
        {event.id, services.customer_history_manager->profile_id});
    if (row && row->value(QStringLiteral("event_date")).toDateTime().isValid())
      return row->value(QStringLiteral("event_date")).toDateTime();
  }
  // Reached without a history manager, without a matching row, or when the stored date is not
  // valid.
  return stock::BarcodeHistoryManager::_parse_event_datetime(event.event_date);
}

std::optional<core::db::StockItem> live_piece(stock::StockManager& manager, const QString& barcode) {
  // The barcode is compared again exactly, and a row whose quantity has dropped to 0 does not
  // count as holding the piece. The first row that passes wins.
  for (const core::db::StockItem& row : manager.get_by_barcodes({barcode}))
    if (row.unique_barcode == barcode && row.quantity > 0) return row;
  return std::nullopt;
}

}  // namespace crm
