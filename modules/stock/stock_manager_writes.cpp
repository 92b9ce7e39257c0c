// The writing half of StockManager: additions, FIFO removal, transfers and barcoded removal.

#include "core/records/change_capture.h"
#include "core/records/stock_row_change.h"
#include "core/errors.h"
#include "core/ids.h"
#include "core/logging.h"
#include "modules/stock/stock_manager.h"
#include "modules/stock/row_values.h"
#include "modules/stock/stock_rules.h"

#include <QHash>

#include <cmath>

namespace stock {

using core::db::OrderedRow;

namespace {

// The name the sync events and the row snapshot use. The SQL texts in this file spell the table
// out themselves, so a rename has to touch both.
constexpr const char* kStockTable = "stock_items";

QString error_text(const std::exception& e) { return QString::fromUtf8(e.what()); }

// Tags a change with the method that wrote it. The callers pass a plain literal, so renaming a
// method does not change its tag.
OrderedRow source_meta(const char* source) { return OrderedRow{{QStringLiteral("source"), QString::fromLatin1(source)}}; }

// The rows of one item in one depot that hold stock, oldest first, as this transaction reads them
// without a lock.
QStringList in_stock_ids(core::Cursor& cursor, const QString& profile_id, const QString& depot_id,
                         const QString& item_type, const QString& stock_type, bool plain_only) {
  QString sql = QStringLiteral(
      "SELECT id FROM stock_items "
      "WHERE profile_id = %s AND depot_id = %s AND item_type_name = %s AND stock_type = %s "
      "AND quantity > 0 AND is_deleted = 0");
  // NULL and the empty string both mean "no barcode"; the insert in _execute_add_stock_sql writes
  // the empty one.
  if (plain_only) sql += QStringLiteral(" AND (unique_barcode IS NULL OR unique_barcode = '')");
  // NOW() counts whole seconds, so rows can share a created_at; the id then settles the order, and
  // repeated walks meet the rows in the same sequence.
  sql += QStringLiteral(" ORDER BY created_at ASC, id ASC");
  cursor.execute(sql, {profile_id, depot_id, item_type, stock_type});
  QStringList ids;
  for (const core::Row& row : cursor.fetchall()) ids << row.value(QStringLiteral("id")).toString();
  return ids;
}

// The candidates of a FIFO walk, locked and read again as they stand, in the candidates' order;
// those another posting emptied or deleted meanwhile drop out.
core::Rows lock_fifo_rows(core::Cursor& cursor, const QString& profile_id, const QString& depot_id,
                          const QString& item_type, const QString& stock_type, bool plain_only) {
  // This read fixes only the order and the candidates. A row that comes into stock after it is not
  // considered, while the quantities are taken from the locked read that follows.
  const QStringList ids = in_stock_ids(cursor, profile_id, depot_id, item_type, stock_type, plain_only);
  const core::Rows locked = lock_stock_rows(cursor, ids);
  QHash<QString, core::Row> by_id;
  for (const core::Row& row : locked) by_id.insert(row.value(QStringLiteral("id")).toString(), row);
  core::Rows out;
  // lock_stock_rows answers in id order, so walking `ids` restores oldest first. With candidates
  // c, a, b and a emptied meanwhile, the result is c, b.
  for (const QString& id : ids) {
    const auto it = by_id.constFind(id);
    if (it == by_id.constEnd()) continue;
    const QVariant deleted = it->value(QStringLiteral("is_deleted"));
    // A null is_deleted drops the row, just as "is_deleted = 0" does in the SQL. The negated
    // comparison also drops a quantity that is not a number.
    if (deleted.isNull() || deleted.toLongLong() != 0 || !(row_double(*it, "quantity") > 0)) continue;
    out << *it;
  }
  return out;
}

// Gives one entry per row in the same order. The callers pair plan.steps[i] with rows[i], so
// skipping or sorting rows here would book a step with another row's quantity.
std::vector<FifoRow> fifo_rows(const core::Rows& rows) {
  std::vector<FifoRow> out;
  out.reserve(static_cast<size_t>(rows.size()));
  for (const core::Row& row : rows)
    out.push_back({row.value(QStringLiteral("id")).toString(), row_double(row, "quantity"),
                   row_double(row, "purchase_price_base")});
  return out;
}

// What a FIFO step takes off its row, as a change of the row: a used-up row gives all it held.
core::db::StockRowChange step_change(const FifoStep& step, const core::Row& row) {
  core::db::StockRowChange change;
  const std::optional<core::Decimal> held = core::Decimal::parse(row.value(QStringLiteral("quantity")).toString());
  // The change is a signed difference, not the new quantity: taking 2 from a row of 5 gives -2. A
  // row to be used up gives the negated decimal parsed from its stored value, so no rounding of a
  // double leaves a remainder; if that text does not parse, the step's own figure is used.
  change.quantity = step.to_zero && held ? -*held : -core::Decimal::from_double(step.taken);
  return change;
}

// The id of a new plain row of a position, from its natural key: another installation booking the
// same position makes the same row. While that id is taken (its row was repriced or merged away),
// the next one derives from it, so every installation holding the same rows books the position
// under the same id.
QString new_position_row_id(core::Cursor& cursor, const QStringList& natural_key) {
  // The separator keeps the parts apart: without it "ab" and "c" would give the same key as "a"
  // and "bc".
  const QString key = natural_key.join(QChar(0x1f));
  QString id = core::uuid_of_name(key);
  for (;;) {
    // The lookup has no filter on profile or is_deleted, because a row marked deleted still
    // occupies its id and an insert under it would collide.
    cursor.execute(QStringLiteral("SELECT 1 FROM stock_items WHERE id = %s"), {id});
    if (!cursor.fetchone()) return id;
    // Each try hashes the key together with the id just found taken: A from the key, B from the
    // key and A, C from the key and B. Random ids here would end the agreement between
    // installations.
    id = core::uuid_of_name(key + QChar(0x1f) + id);
  }
}

}  // namespace

// Locks the given rows until the transaction ends and returns them as they now stand. They are
// locked in id order, so postings that share rows meet them in the same sequence and are less
// likely to deadlock. The result is in id order too, not in the order asked, and ids that no
// longer exist are absent.
core::Rows lock_stock_rows(core::Cursor& cursor, const QStringList& ids) {
  // An empty list would produce "IN ()", which is a syntax error in the SQL.
  if (ids.isEmpty()) return {};
  QStringList marks;
  core::Params params;
  for (const QString& id : ids) {
    marks << QStringLiteral("%s");
    params << id;
  }
  cursor.execute(QStringLiteral("SELECT id, quantity, purchase_price_base, unique_barcode, is_deleted "
                                "FROM stock_items FORCE INDEX (PRIMARY) WHERE id IN (") +
                     marks.join(QStringLiteral(", ")) + QStringLiteral(") ORDER BY id FOR UPDATE"),
                 params);
  return cursor.fetchall();
}

// Resolves the name and picks candidates as _execute_remove_stock_sql does, barcoded rows
// included, but takes no lock, so the list may be out of date by the time a removal runs. An
// unknown depot gives an empty list.
QStringList StockManager::in_stock_row_ids(core::Cursor& cursor, const QString& item_type, const QString& depot_name) {
  const std::optional<QString> depot_id = depot_manager.get_id_by_name(depot_name, &cursor);
  if (!depot_id) return {};
  const QString name = _resolve_item_type_name_for_depot(item_type, *depot_id, &cursor);
  return in_stock_ids(cursor, profile_id, *depot_id, name, _stock_type_value(), false);
}

void StockManager::add_or_update_stock(const QString& item_type, double quantity, double purchase_price_base,
                                       const QString& depot_name, core::Cursor* cursor) {
  // This has to come first: NaN is neither below zero nor equal to zero, so it would slip past
  // both checks below and reach the SQL.
  if (!std::isfinite(quantity) || !std::isfinite(purchase_price_base))
    throw core::ValidationError(QStringLiteral("Geçersiz stok miktarı veya fiyatı."));
  if (quantity < 0)
    throw core::ValidationError(QStringLiteral("Stok miktarı negatif olamaz: ") + shortest_double_text(quantity));
  // Adding nothing ends here, before the depot is looked up, so it neither creates an empty row
  // nor raises for an unknown depot.
  if (quantity == 0) return;

  // A purchase must never book its money without its goods: an unknown depot fails the caller.
  const std::optional<QString> depot_id = depot_manager.get_id_by_name(depot_name, cursor);
  if (!depot_id) {
    qCCritical(lc_config).noquote() << QStringLiteral("Depo bulunamadı: ") + depot_name;
    throw core::ValidationError(QStringLiteral("Depo bulunamadı: ") + depot_name);
  }
  _ensure_write_allowed(QString::fromUtf8(core::db::ADD_REFUSAL));

  try {
    // On a caller's cursor the addition belongs to the caller's transaction; without one,
    // posting_scope supplies the cursor. Errors are logged and passed on either way, whereas
    // remove_stock answers some of them with false.
    if (cursor) {
      _execute_add_stock_sql(*cursor, *depot_id, item_type, quantity, purchase_price_base);
    } else {
      db.posting_scope([&](core::Cursor& cur) {
        _execute_add_stock_sql(cur, *depot_id, item_type, quantity, purchase_price_base);
      });
    }
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Stok ekleme hatası: ") + error_text(e);
    throw;
  }
}

// Adds to the plain row of the same position and price, or inserts one when there is none. The
// item type is used exactly as given, without the name resolution a removal does, and the quantity
// is expected to be checked already.
void StockManager::_execute_add_stock_sql(core::Cursor& cursor, const QString& depot_id, const QString& item_type,
                                          double quantity, double purchase_price_base) {
  // Prices count as equal when they differ by less than 0.0001: 12.50004 joins a row at 12.5,
  // 12.5002 does not. There is no is_deleted condition, so a row marked deleted also matches and
  // is brought back by the update below.
  const QString find = QStringLiteral(
      "SELECT id FROM stock_items\n"
      "WHERE profile_id = %s AND depot_id = %s AND item_type_name = %s\n"
      "AND stock_type = %s\n"
      "AND ABS(purchase_price_base - %s) < 0.0001\n"
      "AND (unique_barcode IS NULL OR unique_barcode = '')\n"
      "LIMIT 1");
  const core::Params find_params{profile_id, depot_id, item_type, _stock_type_value(), purchase_price_base};
  // The row found without a lock is taken by its key, as a removal takes its rows; only when there
  // is none (or it was repriced or removed meanwhile) does the locked read cover the position.
  cursor.execute(find, find_params);
  std::optional<core::Row> hit = cursor.fetchone();
  if (hit) {
    const core::Rows locked = lock_stock_rows(cursor, {hit->value(QStringLiteral("id")).toString()});
    // Price and barcode are what can stop the row from matching between the two reads, so both are
    // tested again under the lock. is_deleted is left out because a deleted row is acceptable
    // here.
    const bool still = !locked.isEmpty() &&
                       std::abs(row_double(locked.front(), "purchase_price_base") - purchase_price_base) < 0.0001 &&
                       locked.front().value(QStringLiteral("unique_barcode")).toString().isEmpty();
    if (!still) hit.reset();
  }
  if (!hit) {
    // A locking read sees the newest committed rows instead of the transaction's earlier snapshot,
    // so it can find a row another posting has just added.
    cursor.execute(find + QStringLiteral("\nFOR UPDATE"), find_params);
    hit = cursor.fetchone();
  }
  const QString table = QString::fromLatin1(kStockTable);
  const char* source = "StockManager._execute_add_stock_sql";

  // The quantity goes in as a positive difference. Nothing here sets created_at, so goods added to
  // an existing row take that row's place in the FIFO order.
  if (hit) {
    core::db::StockRowChange change;
    change.quantity = core::Decimal::from_double(quantity);
    change.sets << QStringLiteral("is_deleted = 0");
    core::db::write_stock_row_change(db, cursor, profile_id, hit->value(QStringLiteral("id")).toString(), change,
                                     source_meta(source));
    return;
  }

  // The price enters the key as text with four decimals, 12.5 as "12.5000", so tiny differences
  // between doubles do not change the id. The order of the parts is also part of the id and must
  // stay the same on every installation.
  const QString new_id = new_position_row_id(cursor, QStringList{profile_id, depot_id, _stock_type_value(), item_type,
                                                                  QString::number(purchase_price_base, 'f', 4)});
  cursor.execute(QStringLiteral("INSERT INTO stock_items (id, profile_id, depot_id, stock_type, item_type_name, "
                                "quantity, purchase_price_base, unique_barcode, created_at)\n"
                                "VALUES (%s, %s, %s, %s, %s, %s, %s, '', NOW())"),
                 {new_id, profile_id, depot_id, _stock_type_value(), item_type, quantity, purchase_price_base});
  // Read back on the same cursor after the insert, so that the event carries the row as stored,
  // including the created_at the server filled in. An added row has no state before, hence the
  // nullopt.
  const std::optional<OrderedRow> after = core::db::fetch_row_snapshot_by_id(db, table, new_id, profile_id, &cursor);
  core::db::queue_row_sync_event(db, table, profile_id, QString::fromLatin1(core::db::SYNC_ACTION_ADD), new_id,
                                 std::nullopt, after, &cursor, QString(), source_meta(source));
}

// Lowers stock oldest first. False means nothing was taken: a quantity that is not positive, an
// unknown depot, or an error that is no database failure and left no writes on the caller's
// cursor. Other errors are thrown.
bool StockManager::remove_stock(const QString& item_type, double quantity, const QString& depot_name,
                                core::Cursor* cursor, double* taken_cost) {
  if (!(quantity > 0)) return false;
  const std::optional<QString> depot_id = depot_manager.get_id_by_name(depot_name, cursor);
  if (!depot_id) return false;
  // Stands outside the try block, so a refused write reaches the caller as an error and is not
  // turned into false.
  _ensure_write_allowed(QString::fromUtf8(core::db::UPDATE_REFUSAL));

  // Turns true with the first lowered row. If the second of two steps fails on a caller's cursor,
  // the error is thrown, because a plain false would let the caller commit the first step.
  bool wrote = false;
  try {
    if (cursor) return _execute_remove_stock_sql(*cursor, *depot_id, item_type, quantity, &wrote, taken_cost);
    return db.posting_scope([&](core::Cursor& cur) {
      return _execute_remove_stock_sql(cur, *depot_id, item_type, quantity, &wrote, taken_cost);
    });
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Stok düşme hatası: ") + error_text(e);
    // Rows already lowered on the caller's cursor must not be committed as if nothing happened,
    // and a database failure is no shortage: false stays the answer for missing stock.
    if ((cursor && wrote) || core::is_database_failure(e)) throw;
    return false;
  }
}

bool StockManager::_execute_remove_stock_sql(core::Cursor& cursor, const QString& depot_id, const QString& item_type,
                                             double quantity, bool* wrote, double* taken_cost) {
  const QString name = _resolve_item_type_name_for_depot(item_type, depot_id, &cursor);
  // The last argument lets barcoded pieces into the walk; the loop below logs a warning whenever
  // one is reached. The rows are locked before the plan is made, so the planned quantities still
  // hold when they are written.
  const core::Rows rows = lock_fifo_rows(cursor, profile_id, depot_id, name, _stock_type_value(), false);
  const FifoPlan plan = plan_fifo_walk(fifo_rows(rows), quantity);
  const QString table = QString::fromLatin1(kStockTable);

  for (size_t i = 0; i < plan.steps.size(); ++i) {
    const FifoStep& step = plan.steps[i];
    const QString barcode = rows[static_cast<qsizetype>(i)].value(QStringLiteral("unique_barcode")).toString();
    if (!barcode.isEmpty()) {
      qCWarning(lc_config).noquote() << QStringLiteral("FIFO stok düşümü barkodlu parçaya ulaştı: ") + barcode +
                                            QStringLiteral(" (") + name + QLatin1Char(')');
    }
    core::db::write_stock_row_change(db, cursor, profile_id, step.id, step_change(step, rows[static_cast<qsizetype>(i)]),
                                     source_meta("StockManager._execute_remove_stock_sql"));
    if (wrote) *wrote = true;
  }
  // Written only after every step succeeded. On false or an error the caller's variable keeps its
  // earlier value.
  if (taken_cost) *taken_cost = plan.total_cost;
  return true;
}

// Moves plain stock between two depots and returns the unit cost it arrives at. Unlike
// remove_stock it raises for an unknown depot, and it catches nothing, so a failure in the middle
// reaches the caller.
double StockManager::transfer_stock_bulk(const QString& item_type, double quantity, const QString& source_depot_name,
                                         const QString& dest_depot_name, core::Cursor* cursor) {
  if (!(quantity > 0)) return 0.0;
  const std::optional<QString> source_id = depot_manager.get_id_by_name(source_depot_name, cursor);
  const std::optional<QString> dest_id = depot_manager.get_id_by_name(dest_depot_name, cursor);
  if (!source_id || !dest_id) throw core::ValidationError(QStringLiteral("Depo bulunamadı."));
  _ensure_write_allowed(QString::fromUtf8(core::db::UPDATE_REFUSAL));

  if (cursor) return _execute_transfer_stock_sql(*cursor, *source_id, *dest_id, item_type, quantity);
  return db.posting_scope(
      [&](core::Cursor& cur) { return _execute_transfer_stock_sql(cur, *source_id, *dest_id, item_type, quantity); });
}

double StockManager::_execute_transfer_stock_sql(core::Cursor& cursor, const QString& source_depot_id,
                                                 const QString& dest_depot_id, const QString& item_type,
                                                 double quantity) {
  // Barcoded pieces move row by row elsewhere; a bulk transfer never merges one into a plain row.
  const core::Rows rows = lock_fifo_rows(cursor, profile_id, source_depot_id, item_type, _stock_type_value(), true);
  const FifoPlan plan = plan_fifo_walk(fifo_rows(rows), quantity);
  for (std::size_t i = 0; i < plan.steps.size(); ++i)
    core::db::write_stock_row_change(db, cursor, profile_id, plan.steps[i].id,
                                     step_change(plan.steps[i], rows[static_cast<qsizetype>(i)]),
                                     source_meta("StockManager._execute_transfer_stock_sql"));
  // The goods arrive at the average cost of the rows they left: 3 at 10 and 2 at 15 cost 60, so 5
  // arrive at 12. They become one position at that price, or join a row that already has it.
  const double unit_cost = quantity > 0 ? plan.total_cost / quantity : 0.0;
  _execute_add_stock_sql(cursor, dest_depot_id, item_type, quantity, unit_cost);
  return unit_cost;
}

// Takes all the pieces or fails. The rows are really deleted here, not marked with is_deleted, so
// their last state survives only in the change events and in `removed`.
bool StockManager::remove_stock_by_barcodes(const QStringList& barcodes, const QString& depot_name,
                                            core::Cursor* cursor, core::Rows* removed) {
  if (barcodes.isEmpty()) return false;
  const std::optional<QString> depot_id = depot_manager.get_id_by_name(depot_name, cursor);
  if (!depot_id) return false;
  _ensure_write_allowed(QString::fromUtf8(core::db::DELETE_REFUSAL));

  QStringList marks;
  // The first three values must stay in the order of the placeholders in `where`; the barcodes
  // follow them.
  core::Params params{profile_id, *depot_id, _stock_type_value()};
  for (const QString& barcode : barcodes) {
    marks << QStringLiteral("%s");
    params << barcode;
  }
  // Only pieces still in stock count: a deleted or emptied row cannot be sold again.
  const QString where = QStringLiteral(
                            " WHERE profile_id = %s AND depot_id = %s AND stock_type = %s"
                            " AND is_deleted = 0 AND quantity > 0 AND unique_barcode IN (") +
                        marks.join(QStringLiteral(", ")) + QLatin1Char(')');

  auto work = [&](core::Cursor& cur) {
    // The rows go with their last state, each the before of its change event.
    cur.execute(QStringLiteral("DELETE FROM stock_items") + where + QStringLiteral(" RETURNING *"), params);
    const core::Rows locked = cur.fetchall();
    // Taken before the events are queued, since that work uses the same cursor. The order lets
    // each event list its columns as the table returned them.
    const QStringList columns = cur.column_names();
    const qint64 deleted = locked.size();
    // The rows are already gone on this cursor when this raises, so a caller with its own cursor
    // has to roll back. With 3 codes asked and 2 found it raises; a code listed twice counts twice
    // here but matches one row, so it raises as well.
    if (deleted < barcodes.size()) {
      throw core::ValidationError(QStringLiteral("Barkod stok düşümü eksik: istenen=%1, düşen=%2")
                                      .arg(barcodes.size())
                                      .arg(deleted));
    }
    _queue_deleted_rows(cur, locked, columns);
    if (removed) *removed = locked;
    return true;
  };

  try {
    if (cursor) return work(*cursor);
    return db.posting_scope(work);
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Barkod silme hatası: ") + error_text(e);
    throw;
  }
}

// The counterpart of the add event: the deleted row is the state before and there is none after.
void StockManager::_queue_deleted_rows(core::Cursor& cur, const core::Rows& deleted_rows,
                                       const QStringList& column_order) {
  const QString table = QString::fromLatin1(kStockTable);
  for (const core::Row& row : deleted_rows) {
    const QString row_id = row.value(QStringLiteral("id")).toString();
    if (row_id.isEmpty()) continue;
    core::db::queue_row_sync_event(db, table, profile_id, QString::fromLatin1(core::db::SYNC_ACTION_DELETE), row_id,
                                   OrderedRow::from_row(row, column_order), std::nullopt, &cur, QString(),
                                   source_meta("StockManager.remove_stock_by_barcodes"));
  }
}

// Collects the codes stored under the prefix and leaves the choice of new ones to next_bulk_codes.
// It only reads, so a code is not taken until a row with it is stored.
QStringList StockManager::generate_bulk_barcodes(const QString& main_barcode_prefix, int quantity) {
  // The prefix is escaped so that a % or _ in it matches only itself; the "/%" added afterwards is
  // the real wildcard. Rows marked deleted are not filtered out, so their codes still count as
  // used.
  const core::Rows rows = db.fetch_all(
      QStringLiteral("SELECT unique_barcode FROM stock_items WHERE profile_id = %s AND stock_type = %s "
                     "AND unique_barcode LIKE %s ESCAPE '") +
          kLikeEscape + QLatin1Char('\''),
      {profile_id, _stock_type_value(), escape_like(main_barcode_prefix) + QStringLiteral("/%")});
  QStringList stored;
  for (const core::Row& row : rows) stored << row.value(QStringLiteral("unique_barcode")).toString();
  return next_bulk_codes(main_barcode_prefix, stored, quantity);
}

}  // namespace stock
