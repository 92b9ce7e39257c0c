/*
 * Moves a stock row's quantities with relative SQL terms and queues an event holding the row
 * before and after. The snapshot, the UPDATE and the second snapshot share the caller's cursor and
 * must run in that order. The two barcode functions write and read the text that ties a merged row
 * to its keeper.
 */
#include "core/records/stock_row_change.h"

namespace core::db {
namespace {

const QString kTable = QStringLiteral("stock_items");
const QString kMergedMark = QStringLiteral("__MERGED__");
const QString kMergedInto = QStringLiteral("__INTO__");

}  // namespace

// A quantity of -2 with zero grams adds one term, quantity = COALESCE(quantity, 0) + %s, and one
// value. COALESCE lets a null column count as 0.
void quantity_shifts(const Decimal& quantity, const Decimal& grams, QStringList& sets, Params& values) {
  for (const auto& [column, by] : {std::pair{"quantity", quantity}, std::pair{"quantity_gr", grams}}) {
    if (by.is_zero()) continue;
    sets << QStringLiteral("%1 = COALESCE(%1, 0) + %s").arg(QLatin1String(column));
    values << by.to_string();
  }
}

bool write_stock_row_change(BaseDBAdapter& db, Cursor& cursor, const QString& profile_id, const QString& row_id,
                            const StockRowChange& change, const OrderedRow& meta) {
  return write_stock_row_change(db, cursor, profile_id, row_id, change, meta, OrderedRow());
}

bool write_stock_row_change(BaseDBAdapter& db, Cursor& cursor, const QString& profile_id, const QString& row_id,
                            const StockRowChange& change, const OrderedRow& meta, const OrderedRow& as_held) {
  std::optional<OrderedRow> before = fetch_row_snapshot_by_id(db, kTable, row_id, profile_id, &cursor);
  if (!before) return false;
  // Replaces columns in the event's before image only; the table is not touched.
  for (const QString& column : as_held.keys())
    if (before->contains(column)) before->insert(column, as_held.value(column));
  QStringList sets;
  Params values;
  quantity_shifts(change.quantity, change.grams, sets, values);
  sets += change.sets;
  values += change.values;
  // Without a term the statement would begin "SET , updated_at", which is not valid SQL.
  if (sets.isEmpty()) return false;
  // Appended last because the WHERE placeholders follow those of the SET terms.
  values << row_id << profile_id;
  cursor.execute(QStringLiteral("UPDATE stock_items SET ") + sets.join(QStringLiteral(", ")) +
                     QStringLiteral(", updated_at = NOW() WHERE id = %s AND profile_id = %s"),
                 values);
  if (cursor.rowcount() <= 0) return false;
  const std::optional<OrderedRow> after = fetch_row_snapshot_by_id(db, kTable, row_id, profile_id, &cursor);
  queue_row_sync_event(db, kTable, profile_id, QString::fromLatin1(SYNC_ACTION_UPDATE), row_id, before, after,
                       &cursor, QString(), meta);
  return true;
}

// Row "a" merged into "b" gives "__MERGED__a__INTO__b", from which merged_stock_keeper reads "b".
QString merged_stock_barcode(const QString& row_id, const QString& keeper_id) {
  return kMergedMark + row_id + kMergedInto + keeper_id;
}

QString merged_stock_keeper(const QString& barcode) {
  if (!barcode.startsWith(kMergedMark)) return {};
  const qsizetype at = barcode.indexOf(kMergedInto);
  return at < 0 ? QString() : barcode.mid(at + kMergedInto.size()).trimmed();
}

}  // namespace core::db
