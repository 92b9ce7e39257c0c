// Stock quantities are counts that two installations change at once: a sale here and a sale there
// from one row both stand, and the row must end at what both leave. A local change of a row's
// quantity is therefore kept as what it changed (its delta): a pulled version of the row lands
// with the deltas still queued here on top, and a change the cloud refused because the row moved
// on there is applied again on the cloud's row and sent again. Only a change that cannot stand
// there (the row would go below zero) is undone, with every row of its operation.

#include "core/sync/sync_worker.h"

#include "core/decimal.h"
#include "core/logging.h"
#include "core/records/change_capture.h"
#include "core/records/sync_support.h"
#include "core/sync/sync_rows.h"
#include "core/text_case.h"

#include <set>

namespace core {
namespace {

using namespace sync_rows;

constexpr const char* kStockTable = "stock_items";
constexpr const char* kQuantityColumns[] = {"quantity", "quantity_gr"};
// Quantities are DECIMAL(19,4).
constexpr int kQuantityScale = 4;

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
  bool lowers() const { return quantity.is_negative() || grams.is_negative(); }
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

// A queued event of this installation, as the rebase reads it.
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

// The queued changes of one stock row, oldest first, locked: a writer queueing another one waits.
std::vector<QueuedChange> queued_changes_of(Cursor& cursor, const QString& row_id, const SyncWorker& worker) {
  cursor.execute(QLatin1String(kSelectQueuedEvents) +
                     QStringLiteral("WHERE table_name = %s AND record_id = %s ORDER BY id ASC FOR UPDATE"),
                 {QString::fromLatin1(kStockTable), row_id});
  std::vector<QueuedChange> out;
  for (const Row& row : cursor.fetchall()) out.push_back(queued_change(row, worker));
  return out;
}

// What the queued changes of a stock row did together.
StockDelta pending_delta(const std::vector<QueuedChange>& changes) {
  StockDelta pending;
  for (const QueuedChange& change : changes)
    if (const auto delta = stock_delta(change.action, change.payload)) pending += *delta;
  return pending;
}

// The value a rebased image holds, in the form the row's image gives its quantities.
Json quantity_value(const Decimal& value, const Json& form) {
  const Decimal fixed = value.quantize(kQuantityScale);
  if (form.is_number()) return Json(fixed.to_double());
  return Json(db::decimal_to_scientific_string(fixed).toStdString());
}

// The before and after images of a change that moved the row's quantities from `at` by `delta`:
// the row `now` as it stands, with those quantities in the form its image gives them.
std::pair<Json, Json> rebased_images(const Json& now, const StockDelta& at, const StockDelta& delta) {
  Json before = now, after = now;
  for (const char* column : kQuantityColumns) {
    if (!now.contains(column) || now[column].is_null()) continue;
    const bool grams = column != std::string_view("quantity");
    const Decimal& from = grams ? at.grams : at.quantity;
    before[column] = quantity_value(from, now[column]);
    after[column] = quantity_value(from + (grams ? delta.grams : delta.quantity), now[column]);
  }
  return {before, after};
}

// Adds `delta` to the row's quantities; a column the delta leaves alone is not written, so a null
// stays null.
void shift_quantities(Cursor& cursor, const QString& row_id, const StockDelta& delta) {
  QStringList sets;
  Params values;
  for (const auto& [column, by] : {std::pair{"quantity", delta.quantity}, std::pair{"quantity_gr", delta.grams}}) {
    if (by.is_zero()) continue;
    sets << QStringLiteral("%1 = COALESCE(%1, 0) + %s").arg(QLatin1String(column));
    values << by.to_string();
  }
  if (sets.isEmpty()) return;
  values << row_id;
  cursor.execute(QStringLiteral("UPDATE `stock_items` SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(", ") +
                     QLatin1String(kKeepStamp) + QStringLiteral(" WHERE id = %s"),
                 values);
}

// Undoes one change of an operation that never left this installation.
void undo_unsent_change(SyncWorker& worker, const QueuedChange& change, const QString& rebased_row, Cursor& cursor) {
  const QString action = unicode_upper(change.action).trimmed();
  if (change.table == QLatin1String(kStockTable)) {
    if (const auto delta = stock_delta(action, change.payload)) {
      // The rebased row is set whole afterwards; any other row gives back what the change took.
      if (change.record_id != rebased_row)
        shift_quantities(cursor, change.record_id, StockDelta{-delta->quantity, -delta->grams});
      return;
    }
  }
  if (action == QLatin1String(db::SYNC_ACTION_ADD) && worker.db.has_column(change.table, QStringLiteral("id")) &&
      !change.record_id.isEmpty() && db::_is_safe_identifier(change.table)) {
    // The row never left this installation: it goes for good, no soft-deleted trace stays that
    // the cloud and the other installations never had.
    cursor.execute(QStringLiteral("DELETE FROM ") + db::backquoted(change.table) + QStringLiteral(" WHERE id = %s"),
                   {change.record_id});
    return;
  }
  worker.rollback_local_transaction(change.table, change.action, change.record_id, change.payload,
                                    change.transaction_uuid, member_text(change.payload, "profile_id"), &cursor);
}

}  // namespace

void SyncWorker::_keep_pending_stock_changes(const QString& row_id, Cursor& cursor) {
  if (row_id.isEmpty()) return;
  shift_quantities(cursor, row_id, pending_delta(queued_changes_of(cursor, row_id, *this)));
}

void SyncWorker::_note_sent_stock_change(const Row& row, const Json& payload) {
  const QString tx = row.value(QStringLiteral("transaction_uuid")).toString();
  if (tx != _sent_stock_operation) {
    _sent_stock_operation = tx;
    _sent_stock_changes.clear();
  }
  if (_is_stock_quantity_change(row.value(QStringLiteral("table_name")).toString(),
                                row.value(QStringLiteral("action_type")).toString(), payload))
    _sent_stock_changes.emplace_back(row.value(QStringLiteral("record_id")).toString(), payload);
}

void SyncWorker::_send_back_stock_change(const QString& row_id, const Json& payload, Cursor& cursor) {
  const auto delta = stock_delta(QString::fromLatin1(db::SYNC_ACTION_UPDATE), payload);
  if (!delta) return;
  cursor.execute(QStringLiteral("SELECT id FROM `stock_items` WHERE id = %s FOR UPDATE"), {row_id});
  if (!cursor.fetchone()) return;
  const StockDelta pending = pending_delta(queued_changes_of(cursor, row_id, *this));
  const StockDelta back{-delta->quantity, -delta->grams};
  shift_quantities(cursor, row_id, back);
  const std::optional<db::OrderedRow> now =
      db::fetch_row_snapshot_by_id(db, QString::fromLatin1(kStockTable), row_id, QString(), &cursor);
  if (!now) return;
  // On the cloud's row: what is here less what is still queued, before the change back.
  const Json now_row = db::row_to_json(*now);
  const auto here = [&now_row](const char* column) {
    return quantity_of(now_row.value(column, Json())).value_or(Decimal(0));
  };
  const StockDelta cloud_before{here("quantity") - pending.quantity + delta->quantity,
                                here("quantity_gr") - pending.grams + delta->grams};
  const auto [before, after] = rebased_images(now_row, cloud_before, back);
  const db::sync_replay_mode capture(false);
  db::enqueue_sync_event(db, QString::fromLatin1(kStockTable), QString::fromLatin1(db::SYNC_ACTION_UPDATE), row_id,
                         Json{{"profile_id", payload.value("profile_id", Json())},
                              {"before", before},
                              {"after", after},
                              {"meta", Json{{"source", "stock_change_undone"}}}},
                         &cursor);
}

bool SyncWorker::_is_stock_quantity_change(const QString& table_name, const QString& action_type,
                                           const Json& payload) {
  if (table_name != QLatin1String(kStockTable)) return false;
  const auto delta = stock_delta(action_type, payload);
  return delta && !delta->is_zero();
}

void SyncWorker::_settle_refused_stock_change(const Row& row, bool undo_whole) {
  const QString row_id = row.value(QStringLiteral("record_id")).toString();
  const QString refused_tx = row.value(QStringLiteral("transaction_uuid")).toString();
  const qint64 refused_id = row.value(QStringLiteral("id")).toLongLong();
  bool refused_undone = false;
  db.transaction_scope([&](Cursor& cursor) {
    QStringList notices;
    const db::sync_replay_mode replay(true);
    cursor.execute(QStringLiteral("SELECT id FROM `stock_items` WHERE id = %s FOR UPDATE"), {row_id});
    const bool row_here = cursor.fetchone().has_value();
    std::vector<QueuedChange> changes = queued_changes_of(cursor, row_id, *this);

    // The row as the cloud holds it: what is here less what this installation still has to send.
    StockDelta held, base;
    if (row_here) {
      cursor.execute(QStringLiteral("SELECT CAST(COALESCE(quantity, 0) AS CHAR) AS q, "
                                    "CAST(COALESCE(quantity_gr, 0) AS CHAR) AS g FROM `stock_items` WHERE id = %s"),
                     {row_id});
      const std::optional<Row> stored = cursor.fetchone();
      held.quantity = Decimal::parse(stored->value(QStringLiteral("q")).toString()).value_or(Decimal(0));
      held.grams = Decimal::parse(stored->value(QStringLiteral("g")).toString()).value_or(Decimal(0));
      base = held;
      const StockDelta pending = pending_delta(changes);
      base.quantity -= pending.quantity;
      base.grams -= pending.grams;
    }

    // The operations that cannot stand on that row: a change that would take it below zero, and
    // the refused one when it was refused again after its rebase or the row is gone.
    std::set<QString> undone;
    if (undo_whole || !row_here) undone.insert(refused_tx);
    for (bool settled = false; !settled;) {
      settled = true;
      StockDelta level = base;
      for (const QueuedChange& change : changes) {
        const auto delta = stock_delta(change.action, change.payload);
        if (!delta || undone.count(change.transaction_uuid)) continue;
        level += *delta;
        if (delta->lowers() && (level.quantity.is_negative() || level.grams.is_negative())) {
          undone.insert(change.transaction_uuid);
          settled = false;
          break;
        }
      }
    }

    for (const QString& tx : undone) {
      cursor.execute(QLatin1String(kSelectQueuedEvents) +
                         QStringLiteral("WHERE transaction_uuid = %s ORDER BY id DESC FOR UPDATE"),
                     {tx});
      const Rows rows = cursor.fetchall();
      for (const Row& queued : rows) undo_unsent_change(*this, queued_change(queued, *this), row_id, cursor);
      qsizetype undone_rows = rows.size();
      if (tx == _sent_stock_operation) {
        for (const auto& [sent_row, sent_payload] : _sent_stock_changes)
          _send_back_stock_change(sent_row, sent_payload, cursor);
        undone_rows += static_cast<qsizetype>(_sent_stock_changes.size());
      }
      cursor.execute(QStringLiteral("DELETE FROM local_sync_queue WHERE transaction_uuid = %s"), {tx});
      notices << QStringLiteral("DİKKAT: Çakışma tespit edildi. İşlem iptal edildi!\n"
                                "Merkezdeki stok bu işleme yetmiyor; işlemin bütün kayıtları geri alındı (%1 kayıt).")
                     .arg(undone_rows);
      if (tx == refused_tx) refused_undone = true;
    }
    for (const QString& notice : notices)
      cursor.execute(QStringLiteral("INSERT INTO conflict_logs (message, is_read, created_at) VALUES (%s, 0, NOW())"),
                     {notice});
    if (!row_here) return;

    // The changes that stand, applied again one after the other on the cloud's row.
    std::vector<std::pair<QueuedChange, StockDelta>> standing;
    StockDelta level = base;
    for (const QueuedChange& change : changes) {
      if (undone.count(change.transaction_uuid)) continue;
      if (const auto delta = stock_delta(change.action, change.payload)) {
        standing.emplace_back(change, *delta);
        level += *delta;
      }
    }
    shift_quantities(cursor, row_id, StockDelta{level.quantity - held.quantity, level.grams - held.grams});
    const std::optional<db::OrderedRow> now =
        db::fetch_row_snapshot_by_id(db, QString::fromLatin1(kStockTable), row_id, QString(), &cursor);
    if (!now) return;
    const Json now_row = db::row_to_json(*now);
    StockDelta at = base;
    for (const auto& [change, delta] : standing) {
      auto [before, after] = rebased_images(now_row, at, delta);
      at += delta;
      Json payload = change.payload;
      payload["before"] = std::move(before);
      payload["after"] = std::move(after);
      cursor.execute(QStringLiteral("UPDATE local_sync_queue SET payload_json = %s WHERE id = %s"),
                     {db::encode_sync_payload(payload), change.id});
    }
  });
  if (refused_undone && refused_tx == _sent_stock_operation) _sent_stock_changes.clear();
  if (!refused_undone)
    qCInfo(lc_config).noquote() << QStringLiteral("Sync push: refused stock change applied again on the cloud's row "
                                                  "(queue_id=%1, record=%2)")
                                       .arg(refused_id)
                                       .arg(row_id);
}

}  // namespace core
