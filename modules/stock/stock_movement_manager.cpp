/*
 * Writes stock movements through BaseManager and reads them back by page or by period. Pages run
 * newest first and are chained by key: get_log_page returns the date and id of its last row, and
 * the caller passes them in as `after` to continue. Both reads turn rows into records the same
 * way.
 */
#include "modules/stock/stock_movement_manager.h"

#include "core/logging.h"
#include "core/records/after_key.h"

#include <QDateTime>

namespace stock {

StockMovementManager::StockMovementManager(core::db::DataManager& data_manager)
    : BaseManager(data_manager, QStringLiteral("stock_movements")) {}

void StockMovementManager::add_log(const QString& item_type, const QString& product_name, const QString& op_type,
                                   double qty, const QString& source, const QString& dest, const QString& desc,
                                   const QString& user, core::Cursor* cursor) {
  try {
    // The clock is read once, so both parts of the stamp agree; 37 milliseconds are passed on as
    // 37000 microseconds.
    const QDateTime now = QDateTime::currentDateTime();
    core::db::StockMovement movement{
        .date = core::db::iso_stamp(now, now.time().msec() * 1000),
        .item_type = item_type,
        .product_name = product_name,
        .operation_type = op_type,
        .quantity = qty,
        .source = source,
        .destination = dest,
        .description = desc,
        .user = user,
    };
    add_item(movement, cursor);
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Stok hareketi loglanamadı: ") + QString::fromUtf8(e.what());
    throw;
  }
}

StockMovementManager::LogPage StockMovementManager::get_log_page(const LogFilter& filter,
                                                                 const std::optional<LogKey>& after, int limit) {
  LogPage page;
  if (limit <= 0) return page;
  // The collation's match narrows through the index; the binary one keeps the exact rows.
  QString condition = QStringLiteral("item_type = %s AND BINARY item_type = %s");
  core::Params params{filter.item_type, filter.item_type};
  if (filter.depot) {
    condition += QStringLiteral(" AND (BINARY source = %s OR BINARY destination = %s)");
    params << *filter.depot << *filter.depot;
  }
  // The day ends before the next midnight, so a movement in its last fraction of a second still
  // counts.
  if (filter.day) {
    condition += QStringLiteral(" AND `date` >= %s AND `date` < %s");
    params << QDateTime(*filter.day, QTime(0, 0)) << QDateTime(filter.day->addDays(1), QTime(0, 0));
  }
  // The id is appended after the call, so "id < %s" has to remain the last placeholder of the
  // condition.
  if (after) {
    condition += QStringLiteral(" AND ");
    core::db::add_after_descending(condition, params, QStringLiteral("`date`"), after->date, QStringLiteral("id < %s"));
    params << after->id;
  }
  // One extra row shows whether more follow. With a limit of 50 and 51 rows read, the extra one is
  // dropped and row 50 becomes the next key.
  core::Rows rows = _query_all(condition, params,
                               QStringLiteral(" ORDER BY `date` DESC, id DESC LIMIT ") + QString::number(limit + 1));
  if (static_cast<int>(rows.size()) > limit) {
    rows.resize(limit);
    const core::Row& last = rows.back();
    page.next = LogKey{last.value(QStringLiteral("date")), last.value(QStringLiteral("id")).toString()};
  }
  page.rows = _records_from_rows(rows);
  return page;
}

StockMovementManager::RecordList StockMovementManager::get_all_in_period(const QDateTime& start, const QDateTime& end) {
  // Undated rows never satisfy BETWEEN, so they are left out.
  return _records_from_rows(_query_all(QStringLiteral("`date` BETWEEN %s AND %s"), {start, end},
                                       QStringLiteral(" ORDER BY `date`, entry_order")));
}

}  // namespace stock
