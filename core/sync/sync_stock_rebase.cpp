// Stock quantities are counts that two installations change at once: a sale here and a sale there
// from one row both stand, and the row must end at what both leave. A local change of a row's
// quantity is therefore kept as what it changed (its delta); the cloud applies each delta once, on
// the row it holds, in its order, and a pulled version of the row is the cloud's row, which lands
// here with everything still queued on top: the deltas, and the other columns (price, barcode,
// names, stamps) as the queued changes wrote them. The cloud takes those changes after the version,
// and this installation never pulls its own, so only then do both end with the same row.

#include "core/sync/sync_worker.h"

#include "core/decimal.h"
#include "core/ids.h"
#include "core/json_writer.h"
#include "core/records/change_capture.h"
#include "core/records/stock_row_change.h"
#include "core/records/sync_support.h"
#include "core/sync/sync_rows.h"
#include "core/text_case.h"

#include <set>
#include <string>

namespace core {
namespace {

using namespace sync_rows;

constexpr const char* kStockTable = "stock_items";
constexpr const char* kQuantityColumns[] = {"quantity", "quantity_gr"};

// A quantity as an image holds it (text of a decimal, a number or null); null counts as 0.
std::optional<Decimal> quantity_of(const Json& value) {
  if (value.is_null()) return Decimal(0);
  if (value.is_string()) return Decimal::parse(QString::fromStdString(value.get<std::string>()));
  if (value.is_number()) return Decimal::parse(core::json::value_text(value));
  return std::nullopt;
}

// What one change did to a row's quantities, after minus before.
struct StockDelta {
  Decimal quantity, grams;
  bool is_zero() const { return quantity.is_zero() && grams.is_zero(); }
  StockDelta& operator+=(const StockDelta& other) {
    quantity += other.quantity;
    grams += other.grams;
    return *this;
  }
};

// The delta of a change event of a stock row: an UPDATE or DELETE carrying both images. nullopt
// for other events, and for images whose quantities do not read as numbers.
std::optional<StockDelta> stock_delta(const QString& action, const Json& payload) {
  const QString normalized = unicode_upper(action).trimmed();
  if (normalized != QLatin1String(db::SYNC_ACTION_UPDATE) && normalized != QLatin1String(db::SYNC_ACTION_DELETE))
    return std::nullopt;
  if (!payload.is_object()) return std::nullopt;
  const auto before = payload.find("before"), after = payload.find("after");
  if (before == payload.end() || after == payload.end() || !is_filled_object(*before) || !is_filled_object(*after))
    return std::nullopt;
  StockDelta delta;
  for (const char* column : kQuantityColumns) {
    if (!before->contains(column) || !after->contains(column)) continue;
    const std::optional<Decimal> was = quantity_of(before->at(column)), is = quantity_of(after->at(column));
    if (!was || !is) return std::nullopt;
    (column == std::string_view("quantity") ? delta.quantity : delta.grams) = *is - *was;
  }
  return delta;
}

// A queued event of this installation.
struct QueuedChange {
  qint64 id = 0;
  QString transaction_uuid, table, action, record_id;
  Json payload;
};

QueuedChange queued_change(const Row& row, const SyncWorker& worker) {
  return QueuedChange{row.value(QStringLiteral("id")).toLongLong(),
                      row.value(QStringLiteral("transaction_uuid")).toString(),
                      row.value(QStringLiteral("table_name")).toString(),
                      row.value(QStringLiteral("action_type")).toString(),
                      row.value(QStringLiteral("record_id")).toString(),
                      worker._parse_payload(row.value(QStringLiteral("payload_json")))};
}

// The queued changes of some stock rows, oldest first, locked: a writer queueing another one waits.
std::vector<QueuedChange> queued_changes_of(Cursor& cursor, const QStringList& row_ids, const SyncWorker& worker) {
  QStringList marks;
  Params values{QString::fromLatin1(kStockTable)};
  for (const QString& id : row_ids) {
    marks << QStringLiteral("%s");
    values << id;
  }
  cursor.execute(QLatin1String(kSelectQueuedEvents) + QStringLiteral("WHERE table_name = %s AND record_id IN (") +
                     marks.join(QStringLiteral(", ")) + QStringLiteral(") ORDER BY id ASC FOR UPDATE"),
                 values);
  std::vector<QueuedChange> out;
  for (const Row& row : cursor.fetchall()) out.push_back(queued_change(row, worker));
  return out;
}

// What the queued changes leave on a version of the row `onto`, taken in queue order as the cloud
// will take them: every change's quantities as what it did (those queued on rows merged into it
// too: the cloud hands them on), and of the row's own changes every other column each one wrote,
// as it wrote it. A removal still queued takes the row away; a booking after it brings it back.
struct PendingOnTop {
  StockDelta delta;
  Json columns = Json::object();  // column -> value, the last writer's
  bool removed = false;
  Json booked_again;  // the row a booking after the removal brought, whole
  // The row's own first change that stamps it: it was made, as the cloud takes it, on the version
  // landing now, so the stamp it replaces is that version's.
  std::optional<QueuedChange> first_stamped;
};

bool is_quantity(const std::string& column) {
  return column == kQuantityColumns[0] || column == kQuantityColumns[1];
}

// Adds what `image` holds in each quantity column to `delta`.
void add_quantities(const Json& image, StockDelta& delta) {
  for (const char* column : kQuantityColumns) {
    if (!image.contains(column)) continue;
    const std::optional<Decimal> brought = quantity_of(image.at(column));
    if (brought) (column == std::string_view("quantity") ? delta.quantity : delta.grams) += *brought;
  }
}

PendingOnTop pending_on_top(const std::vector<QueuedChange>& changes, const QString& onto) {
  PendingOnTop pending;
  for (const QueuedChange& change : changes) {
    const QString action = unicode_upper(change.action).trimmed();
    const bool own = change.record_id == onto;
    const auto image = [&change](const char* key) -> const Json* {
      if (!change.payload.is_object()) return nullptr;
      const auto it = change.payload.find(key);
      return it != change.payload.end() && is_filled_object(*it) ? &*it : nullptr;
    };
    const Json* before = image("before");
    const Json* after = image("after");
    if (action == QLatin1String(db::SYNC_ACTION_DELETE) && !after) {
      if (own) {
        pending = PendingOnTop();
        pending.removed = true;
      }
      continue;
    }
    if (action == QLatin1String(db::SYNC_ACTION_ADD)) {
      if (!after) continue;
      if (own && pending.removed) {
        pending = PendingOnTop();
        pending.booked_again = *after;
        continue;
      }
      // A booking of a row held already adds what it brought and gives its stamp and its deleted
      // mark; the row's other columns stay the first booking's.
      add_quantities(*after, pending.delta);
      if (!own) continue;
      for (const char* column : {kStampColumn, "is_deleted"})
        if (after->contains(column)) pending.columns[column] = after->at(column);
      continue;
    }
    if (const auto delta = stock_delta(change.action, change.payload)) pending.delta += *delta;
    if (!own || !after) continue;
    if (!pending.first_stamped && before && after->contains(kStampColumn)) pending.first_stamped = change;
    for (const auto& [column, value] : after->items())
      if (column != "id" && !is_quantity(column) && (!before || !before->contains(column) || before->at(column) != value))
        pending.columns[column] = value;
  }
  return pending;
}

// Moves the row's quantities by `delta` and writes `columns` (the table's own, by safe name); a
// quantity the delta leaves alone is not written, so a null stays null, and without a stamp among
// the columns the row keeps its own.
void write_on_top(Cursor& cursor, const std::set<QString>& table_columns, const QString& row_id,
                  const StockDelta& delta, const Json& columns) {
  QStringList sets;
  Params values;
  db::quantity_shifts(delta.quantity, delta.grams, sets, values);
  bool stamped = false;
  for (const auto& [column, value] : columns.items()) {
    const QString name = QString::fromStdString(column);
    if (!db::_is_safe_identifier(name) || !table_columns.count(name)) continue;
    sets << db::backquoted(name) + QStringLiteral(" = %s");
    values << bound(value);
    stamped = stamped || column == kStampColumn;
  }
  if (sets.isEmpty()) return;
  if (!stamped) sets << QLatin1String(kKeepStamp);
  values << row_id;
  cursor.execute(QStringLiteral("UPDATE `stock_items` SET ") + sets.join(QStringLiteral(", ")) +
                     QStringLiteral(" WHERE id = %s"),
                 values);
}

void rewrite_payload(Cursor& cursor, const QueuedChange& change) {
  cursor.execute(QStringLiteral("UPDATE local_sync_queue SET payload_json = %s WHERE id = %s"),
                 {db::encode_sync_payload(change.payload), change.id});
}

// The queued change that first stamps the row now replaces the landed version's stamp: taken back,
// it gives the row that stamp, as the cloud holds it, not the one it found when it was made.
void restamp_first_change(const PendingOnTop& pending, const QString& onto, Cursor& cursor) {
  if (!pending.first_stamped || !pending.columns.contains(kStampColumn)) return;
  cursor.execute(QStringLiteral("SELECT updated_at FROM `stock_items` WHERE id = %s"), {onto});
  const std::optional<Row> landed = cursor.fetchone();
  if (!landed) return;
  QueuedChange change = *pending.first_stamped;
  const Json stamp = db::SyncJSONEncoder::encode(landed->value(QLatin1String(kStampColumn)));
  Json& before = change.payload["before"];
  if (before.value(kStampColumn, Json()) == stamp) return;
  before[kStampColumn] = stamp;
  rewrite_payload(cursor, change);
}

// Lands `pending` on the row `onto`: a queued removal takes it away, a booking after it brings it
// back whole, then the quantities and columns go on top.
void land_on_top(SyncWorker& worker, const PendingOnTop& pending, const QString& onto, Cursor& cursor) {
  if (pending.removed) {
    cursor.execute(QStringLiteral("DELETE FROM `stock_items` WHERE id = %s"), {onto});
    return;
  }
  const std::set<QString> columns = worker.db.get_table_columns(QString::fromLatin1(kStockTable));
  if (pending.booked_again.is_null()) restamp_first_change(pending, onto, cursor);
  if (!pending.booked_again.is_null()) {
    Json row = Json::object();
    for (const auto& [column, value] : pending.booked_again.items())
      if (db::_is_safe_identifier(QString::fromStdString(column)) && columns.count(QString::fromStdString(column)))
        row[column] = value;
    row["id"] = onto.toStdString();
    worker._execute_upsert_sql(QString::fromLatin1(kStockTable), row, cursor);
  }
  write_on_top(cursor, columns, onto, pending.delta, pending.columns);
}

// What a change taken back whole did to its row's quantities: an ADD brought its after row's.
std::optional<StockDelta> taken_back_delta(const QString& action, const Json& payload) {
  if (unicode_upper(action).trimmed() != QLatin1String(db::SYNC_ACTION_ADD)) return stock_delta(action, payload);
  const auto after = payload.is_object() ? payload.find("after") : payload.end();
  if (after == payload.end() || !is_filled_object(*after)) return std::nullopt;
  StockDelta delta;
  add_quantities(*after, delta);
  return delta;
}

// Takes `delta` off the quantities of the image `key`; false when it holds none to move.
bool take_off(Json& payload, const char* key, const StockDelta& delta) {
  const auto image = payload.is_object() ? payload.find(key) : payload.end();
  if (image == payload.end() || !is_filled_object(*image)) return false;
  bool moved = false;
  for (const char* column : kQuantityColumns) {
    const Decimal& by = column == std::string_view("quantity") ? delta.quantity : delta.grams;
    if (by.is_zero() || !image->contains(column)) continue;
    const std::optional<Decimal> held = quantity_of(image->at(column));
    if (!held) continue;
    (*image)[column] = (*held - by).to_std_string();
    moved = true;
  }
  return moved;
}

// The keeper a queued change merges its row into; empty for any other change.
QString merged_into(const QueuedChange& change) {
  if (!change.payload.is_object()) return QString();
  const QString keeper =
      db::merged_stock_keeper(member_text(change.payload.value("after", Json::object()), "unique_barcode"));
  const bool was_merged =
      !db::merged_stock_keeper(member_text(change.payload.value("before", Json::object()), "unique_barcode")).isEmpty();
  return was_merged || keeper == change.record_id ? QString() : keeper;
}

// Whether a refused booking of a stock row must still reach the cloud: this installation's later
// changes, still queued, write the row, and it holds the position here (a merge may have made it
// the keeper of the depot's other rows). A row merged away since needs no booking: its merge lands
// at the cloud as the row it leaves, holding nothing.
bool stays_booked(Cursor& cursor, const QString& row_id, qint64 queue_id, const QString& action, SyncWorker& worker) {
  if (unicode_upper(action).trimmed() != QLatin1String(db::SYNC_ACTION_ADD)) return false;
  if (worker._stock_row_holding(cursor, row_id) != row_id) return false;
  cursor.execute(QStringLiteral("SELECT 1 FROM `stock_items` WHERE id = %s"), {row_id});
  if (!cursor.fetchone()) return false;
  cursor.execute(QStringLiteral("SELECT 1 FROM local_sync_queue WHERE table_name = %s AND record_id = %s AND id > %s LIMIT 1"),
                 {QString::fromLatin1(kStockTable), row_id, queue_id});
  return cursor.fetchone().has_value();
}

// Moves the changes queued on `row_id` after `queue_id` as if the row had held `delta` less
// before them: each of the row's later changes by it in both images, so what it did stays; a merge
// of the row moved it on, so the merge moves that much less (the row's before image, the keeper's
// after image), and from there the keeper's later changes move by it, along the chain of merges
// still queued here. A later booking of the row brings what it brought, and keeps it. False when a
// merge moved nothing to its keeper (it queued no change of the keeper to carry the difference);
// with `carried_only` that merge is then left as it is.
bool shift_queued_changes(SyncWorker& worker, Cursor& cursor, const QString& row_id, qint64 queue_id,
                          const StockDelta& delta, bool carried_only = false) {
  std::set<qint64> done;
  QString holder = row_id;
  qint64 after_id = queue_id;
  bool carried = true;
  for (int hops = 0; hops < 1000 && !holder.isEmpty(); ++hops) {
    cursor.execute(QLatin1String(kSelectQueuedEvents) +
                       QStringLiteral("WHERE table_name = %s AND record_id = %s AND id > %s ORDER BY id ASC FOR UPDATE"),
                   {QString::fromLatin1(kStockTable), holder, after_id});
    const Rows rows = cursor.fetchall();
    QString next;
    for (const Row& row : rows) {
      QueuedChange change = queued_change(row, worker);
      if (!done.insert(change.id).second) continue;
      if (unicode_upper(change.action).trimmed() == QLatin1String(db::SYNC_ACTION_ADD)) continue;
      const QString keeper = merged_into(change);
      if (keeper.isEmpty()) {
        const bool moved = take_off(change.payload, "before", delta);
        if (take_off(change.payload, "after", delta) || moved) rewrite_payload(cursor, change);
        continue;
      }
      cursor.execute(QLatin1String(kSelectQueuedEvents) +
                         QStringLiteral("WHERE table_name = %s AND record_id = %s AND transaction_uuid = %s "
                                        "ORDER BY id ASC LIMIT 1 FOR UPDATE"),
                     {QString::fromLatin1(kStockTable), keeper, change.transaction_uuid});
      const std::optional<Row> kept = cursor.fetchone();
      if (!kept && carried_only) return false;
      if (take_off(change.payload, "before", delta)) rewrite_payload(cursor, change);
      after_id = change.id;
      if (kept) {
        QueuedChange received = queued_change(*kept, worker);
        if (done.insert(received.id).second && take_off(received.payload, "after", delta))
          rewrite_payload(cursor, received);
        after_id = std::min(after_id, received.id);
      } else {
        carried = false;
      }
      next = keeper;
      break;
    }
    holder = next;
  }
  return carried;
}

}  // namespace

// A change taken back whole is as if it had never been made, also in the changes queued after it:
// their images hold the row's quantities with it, and a merge of the row moved it on. Otherwise
// the cloud would take the taken-back count in with the merge: it holds no row the change added,
// and lands such a row as the merge's after image.
bool SyncWorker::_rebase_queue_without(const QString& row_id, qint64 queue_id, const QString& action,
                                       const Json& payload, Cursor& cursor) {
  const std::optional<StockDelta> delta = taken_back_delta(action, payload);
  if (!delta || delta->is_zero() || row_id.isEmpty()) return false;
  const bool booked_here = stays_booked(cursor, row_id, queue_id, action, *this);
  shift_queued_changes(*this, cursor, row_id, queue_id, *delta);
  if (!booked_here) return false;
  // The cloud holds no row the refused booking added, and the later changes write it: the booking
  // goes again as an operation of its own, in its place in the queue, without its count.
  Json booking = payload;
  take_off(booking, "after", *delta);
  cursor.execute(QStringLiteral("UPDATE local_sync_queue SET transaction_uuid = %s, payload_json = %s WHERE id = %s"),
                 {new_uuid(), db::encode_sync_payload(booking), queue_id});
  return true;
}

void SyncWorker::_keep_pending_stock_changes(const QStringList& of_rows, const QString& onto, Cursor& cursor) {
  if (onto.isEmpty() || of_rows.isEmpty()) return;
  land_on_top(*this, pending_on_top(queued_changes_of(cursor, of_rows, *this), onto), onto, cursor);
}

void SyncWorker::_keep_pending_merged_row_columns(const QString& merged_row, Cursor& cursor) {
  if (merged_row.isEmpty()) return;
  PendingOnTop pending = pending_on_top(queued_changes_of(cursor, {merged_row}, *this), merged_row);
  // The cloud hands the quantities on to the keeper; the row itself keeps none of them.
  pending.delta = StockDelta();
  land_on_top(*this, pending, merged_row, cursor);
}

void SyncWorker::_land_on_merged_row(const Json& row_data, bool own_merge_queued, Cursor& cursor) {
  const QString row_id = member_text(row_data, "id").trimmed();
  cursor.execute(QStringLiteral("SELECT quantity, quantity_gr, unique_barcode, is_deleted FROM `stock_items` WHERE id = %s"),
                 {row_id});
  const std::optional<Row> held = cursor.fetchone();
  if (!held) return;
  // Landed marked as here: as the version has it, it would hold a live row's place in the stock index.
  Json landed = row_data;
  for (const char* column : {"quantity", "quantity_gr", "unique_barcode", "is_deleted"})
    landed[column] = db::SyncJSONEncoder::encode(held->value(QLatin1String(column)));
  _execute_upsert_sql(QString::fromLatin1(kStockTable), landed, cursor);
  PendingOnTop pending = pending_on_top(queued_changes_of(cursor, {row_id}, *this), row_id);
  // What the row would hold as the version with its queue on top, its own merge's move out
  // included: what reached it at the cloud since this installation merged it.
  StockDelta reached;
  add_quantities(row_data, reached);
  reached += pending.delta;
  const bool removed = pending.removed;
  pending.delta = StockDelta();
  land_on_top(*this, pending, row_id, cursor);
  if (!own_merge_queued || removed || reached.is_zero()) return;
  // The merge still queued here moves what the row held when it was made; at the cloud it leaves
  // the rest on the row for the cloud to hand on later. It now moves that too, and the keeper here
  // counts it at once, as the cloud will once the merge arrives. A merge that moved nothing queued
  // no change of the keeper to carry it: the cloud's hand-on brings it.
  if (!shift_queued_changes(*this, cursor, row_id, 0, StockDelta{-reached.quantity, -reached.grams}, true)) return;
  write_on_top(cursor, db.get_table_columns(QString::fromLatin1(kStockTable)), _stock_row_holding(cursor, row_id),
               reached, Json::object());
}

Json SyncWorker::_stock_row_at_queued_price(const Json& row_data, const Json& changed_from, Cursor& cursor) {
  const QString row_id = member_text(row_data, "id").trimmed();
  if (row_id.isEmpty()) return row_data;
  const PendingOnTop pending = pending_on_top(queued_changes_of(cursor, {row_id}, *this), row_id);
  if (pending.removed) return row_data;
  Json held = row_data;
  const auto price = pending.columns.find("purchase_price_base");
  if (price != pending.columns.end()) {
    held["purchase_price_base"] = *price;
    return held;
  }
  // A change that kept the row's price (a sale) brings no price: a repricing this till holds
  // already, sent after the version's change, keeps the row where it stands here.
  if (!is_filled_object(changed_from) || !changed_from.contains("purchase_price_base") ||
      !row_data.contains("purchase_price_base") ||
      member_text(changed_from, "purchase_price_base") != member_text(row_data, "purchase_price_base"))
    return row_data;
  cursor.execute(QStringLiteral("SELECT purchase_price_base FROM `stock_items` WHERE id = %s AND COALESCE(is_deleted, 0) = 0 "
                                "AND COALESCE(unique_barcode, '') = ''"),
                 {row_id});
  if (const std::optional<Row> here = cursor.fetchone())
    held["purchase_price_base"] = here->value(QStringLiteral("purchase_price_base")).toString().toStdString();
  return held;
}

}  // namespace core
