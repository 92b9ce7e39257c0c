/*
 * Locks a piece's history row for an undo and rewrites it together with its sync event, on the
 * caller's cursor throughout, so that they share the caller's transaction.
 */
#include "modules/stock/piece_undo_history.h"

namespace stock {

std::optional<core::Row> lock_history_row(const QString& profile_id, const QString& barcode, core::Cursor& cursor) {
  cursor.execute(QStringLiteral("SELECT id, barcode, is_sold, sell_date, buy_date, gram, buy_price, movements_json "
                                "FROM barcode_history WHERE profile_id = %s AND barcode = %s FOR UPDATE"),
                 {profile_id, barcode});
  std::optional<core::Row> found;
  // Rows whose codes differ only in case are fetched and locked as well, but only the exact code
  // is returned.
  for (const core::Row& row : cursor.fetchall())
    if (row.value(QStringLiteral("barcode")).toString() == barcode) found = row;
  return found;
}

void update_history_row(core::BaseDBAdapter& db, const QString& profile_id, const QString& id, const QString& sql,
                        const core::Params& params, const core::db::OrderedRow& meta, core::Cursor& cursor) {
  const QString table = QStringLiteral("barcode_history");
  // Must be read before the statement runs, as the event carries both states; the later snapshot
  // uses the same cursor to see the uncommitted change.
  const auto before = core::db::fetch_row_snapshot_by_id(db, table, id, profile_id, &cursor);
  cursor.execute(sql, params);
  const auto after = core::db::fetch_row_snapshot_by_id(db, table, id, profile_id, &cursor);
  core::db::queue_row_sync_event(db, table, profile_id, QString::fromLatin1(core::db::SYNC_ACTION_UPDATE), id, before,
                                 after, &cursor, QString(), meta);
}

}  // namespace stock
