/*
 * Turns a row change into a JSON event and queues it for sync. Row snapshots are read into ordered
 * rows, wrapped as before and after images, and passed through queue_row_sync_event to
 * enqueue_sync_event, which filters them, settles the transaction UUID and inserts the event. The
 * order of calls matters: the before image has to be read ahead of the write and the after image
 * behind it, on the same cursor, as upsert_app_setting does. Several events of one transaction may
 * end up under a common UUID, even those already queued.
 */
#include "core/records/change_capture.h"

#include "core/database/commit_notifier.h"
#include "core/ids.h"
#include "core/records/record.h"
#include "core/json_writer.h"
#include "core/text_case.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <string>

namespace core::db {

// ---- OrderedRow ----

OrderedRow::OrderedRow(std::initializer_list<std::pair<QString, QVariant>> entries) {
  for (const auto& [key, value] : entries) insert(key, value);
}

// Row iterates in key order, not table order, so the order has to come from outside. A row with a,
// b, c and the order c, x, a gives c, a, b: x is skipped because the row lacks it, and b follows
// in the second pass.
OrderedRow OrderedRow::from_row(const Row& row, const QStringList& column_order) {
  OrderedRow out;
  for (const QString& column : column_order) {
    const auto it = row.constFind(column);
    if (it != row.constEnd()) out.insert(column, it.value());
  }
  for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
    if (!out.contains(it.key())) out.insert(it.key(), it.value());
  }
  return out;
}

QVariant OrderedRow::value(const QString& key, const QVariant& fallback) const {
  const auto it = values_.constFind(key);
  return it == values_.constEnd() ? fallback : it.value();
}

// keys_ and values_ hold the same set of keys. The test has to come before values_.insert, or a
// new key would already be present and never reach keys_.
void OrderedRow::insert(const QString& key, const QVariant& value) {
  if (!values_.contains(key)) keys_.append(key);
  values_.insert(key, value);
}

bool OrderedRow::remove(const QString& key) {
  if (!values_.remove(key)) return false;
  keys_.removeOne(key);
  return true;
}

void OrderedRow::clear() {
  keys_.clear();
  values_.clear();
}

QVariantList OrderedRow::values() const {
  QVariantList out;
  out.reserve(keys_.size());
  for (const QString& key : keys_) out.append(values_.value(key));
  return out;
}

// Order counts: two rows with equal values but differently ordered keys are unequal.
bool OrderedRow::operator==(const OrderedRow& other) const {
  return keys_ == other.keys_ && values_ == other.values_;
}

// ---- payloads ----

namespace {

// Runs on the caller's cursor when there is one, so the read sees that transaction's uncommitted
// writes. Row and column names are both copied out inside the lambda, because a cursor lent by
// with_cursor is not at hand afterwards. An empty row counts as not found.
OrderedRow read_one(BaseDBAdapter& db, Cursor* cursor, const QString& sql, const Params& params,
                    bool* found) {
  std::optional<Row> row;
  QStringList columns;
  auto run = [&](Cursor& cur) {
    cur.execute(sql, params);
    row = cur.fetchone();
    columns = cur.column_names();
  };
  if (cursor) {
    run(*cursor);
  } else {
    db.with_cursor(run);
  }
  *found = row.has_value() && !row->isEmpty();
  return *found ? OrderedRow::from_row(*row, columns) : OrderedRow();
}

// Gives the events queued under `earlier` the operation's UUID.
void regroup(Cursor& cursor, const QString& tx, const QStringList& earlier) {
  // An empty list would build "IN ()", which is not valid SQL.
  if (earlier.isEmpty()) return;
  QStringList marks;
  // The new UUID goes first because SET precedes the IN list: two earlier UUIDs give "IN (%s, %s)"
  // and three bound values.
  Params values{tx};
  for (const QString& uuid : earlier) {
    marks << QStringLiteral("%s");
    values << uuid;
  }
  cursor.execute(QStringLiteral("UPDATE local_sync_queue SET transaction_uuid = %s WHERE transaction_uuid IN (") +
                     marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
                 values);
}

}  // namespace

QString name_undo_operation(Cursor& cursor, const QString& profile_id, const QString& record_id) {
  // The separator keeps the parts apart, so that "ab" with "c" and "a" with "bc" do not name the
  // same operation. Prefix, order and separator all feed the id; changing one of them on a single
  // installation would make it derive a different id for the same undo.
  const QString uuid = uuid_of_name(QStringList{QStringLiteral("undo"), profile_id, record_id}.join(QChar(0x1f)));
  regroup(cursor, uuid, ChangedTables::name_operation(cursor, uuid));
  return uuid;
}

// ordered_json keeps insertion order, so the object's members follow the row's own key order.
nlohmann::ordered_json row_to_json(const OrderedRow& row) {
  nlohmann::ordered_json obj = nlohmann::ordered_json::object();
  for (const QString& key : row.keys()) obj[key.toStdString()] = SyncJSONEncoder::encode(row.value(key));
  return obj;
}

QString encode_sync_payload(const nlohmann::ordered_json& payload) {
  return QString::fromStdString(core::json::dumps_compact(payload));
}

std::optional<QString> enqueue_sync_event(BaseDBAdapter& db, const QString& table_name,
                                          const QString& action_type, const QString& record_id,
                                          const std::optional<nlohmann::ordered_json>& payload,
                                          Cursor* cursor, const QString& transaction_uuid) {
  // The three early returns come before a UUID is asked for on the cursor or anything is written,
  // so a refused event leaves the transaction as it was.
  if (is_sync_replay_mode()) return std::nullopt;
  if (!_is_safe_identifier(table_name)) return std::nullopt;
  // Case and outer blanks are forgiven: " delete " is checked and stored as "DELETE".
  const QString action = unicode_upper(action_type).trimmed();
  if (!_SYNC_ACTIONS().contains(action)) return std::nullopt;

  const QString proposed = transaction_uuid.isEmpty() ? new_record_id() : transaction_uuid;
  // A transaction that moves stock is one operation: its events share one UUID, whatever each
  // writer proposed, those queued before its first stock change included.
  QStringList regrouped;
  // The UUID that comes back may differ from the proposed one, and regrouped then lists the UUIDs
  // whose queued events must move to it. Without a cursor there is no open transaction to join, so
  // the proposal stands.
  const QString tx = cursor ? ChangedTables::transaction_uuid(*cursor, proposed, table_name, regrouped) : proposed;
  if (cursor) regroup(*cursor, tx, regrouped);
  // A missing payload, JSON null, {} and [] are all stored as {}. The flag also guards the
  // dereference below, which happens only when a payload is there.
  const bool empty_payload = !payload || payload->is_null() || payload->empty();
  const QString payload_text =
      encode_sync_payload(empty_payload ? nlohmann::ordered_json::object() : *payload);
  QDateTime now = QDateTime::currentDateTime();
  // Cuts the time to whole seconds: 12:30:45.678 becomes 12:30:45.
  now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));

  // A null record id is replaced by an empty string that is not null. The values stand in the
  // order of the columns named in the INSERT.
  const Params params{tx, table_name, action, record_id.isNull() ? QString(QLatin1String("")) : record_id,
                      payload_text, now};
  const QString sql = QStringLiteral(
      "INSERT INTO local_sync_queue (transaction_uuid, table_name, action_type, record_id, "
      "payload_json, created_at) VALUES (%s, %s, %s, %s, %s, %s)");
  // The cursor that commits the event tells its table once the commit went through.
  const auto write = [&](Cursor& cur, const QString& statement) {
    cur.execute(statement, params);
    // Comes after the INSERT, so an event that failed to write does not mark its table as changed.
    ChangedTables::note(cur, table_name);
  };
  if (cursor) {
    write(*cursor, sql);
  } else {
    const QString adapted = db._adapt_query(sql);
    db.transaction_scope([&](Cursor& cur) { write(cur, adapted); });
  }
  // Callers that want further events in the same group should use this value, not the one they
  // passed in.
  return tx;
}

std::optional<QString> queue_row_sync_event(BaseDBAdapter& db, const QString& table_name,
                                            const std::optional<QString>& profile_id,
                                            const QString& action_type, const QString& record_id,
                                            const std::optional<OrderedRow>& before_row,
                                            const std::optional<OrderedRow>& after_row, Cursor* cursor,
                                            const QString& transaction_uuid, const OrderedRow& meta) {
  // Write orders are this installation's own numbering: the other side numbers a row it takes.
  const auto image = [](const OrderedRow& row) {
    // Erasing a key that is absent does nothing, so tables without these order columns pass
    // through unchanged. Only the JSON copy loses them; the caller's row keeps its values.
    nlohmann::ordered_json json = row_to_json(row);
    json.erase(ENTRY_ORDER_COLUMN);
    json.erase(SELL_ORDER_COLUMN);
    return json;
  };
  nlohmann::ordered_json payload = nlohmann::ordered_json::object();
  payload["profile_id"] = profile_id ? nlohmann::ordered_json(profile_id->toStdString()) : nullptr;
  // A side that does not exist is written as null: an added row has no before, a deleted one no
  // after.
  payload["before"] = before_row ? image(*before_row) : nullptr;
  payload["after"] = after_row ? image(*after_row) : nullptr;
  payload["meta"] = row_to_json(meta);
  return enqueue_sync_event(db, table_name, action_type, record_id, payload, cursor, transaction_uuid);
}

std::optional<OrderedRow> fetch_row_snapshot_by_id(BaseDBAdapter& db, const QString& table_name,
                                                   const QString& record_id, const QString& profile_id,
                                                   Cursor* cursor) {
  // The table name becomes part of the SQL text because a placeholder can only stand for a value,
  // hence the identifier check first. The ids are bound.
  if (record_id.isEmpty() || !_is_safe_identifier(table_name)) return std::nullopt;
  QString sql = QStringLiteral("SELECT * FROM ") + backquoted(table_name);
  Params params{record_id};
  // With an empty profile id the row is looked up by id alone, in whichever profile it lies.
  if (!profile_id.isEmpty()) {
    sql += QStringLiteral(" WHERE id = %s AND profile_id = %s LIMIT 1");
    params.append(profile_id);
  } else {
    sql += QStringLiteral(" WHERE id = %s LIMIT 1");
  }
  bool found = false;
  OrderedRow row = read_one(db, cursor, sql, params, &found);
  if (!found) return std::nullopt;
  return row;
}

bool delete_row_with_event(BaseDBAdapter& db, const QString& table_name, const QString& profile_id,
                           const QString& record_id, Cursor& cursor, const OrderedRow& meta) {
  // The snapshot has to be taken first, since after the DELETE there is nothing left to put in the
  // event.
  const std::optional<OrderedRow> before = fetch_row_snapshot_by_id(db, table_name, record_id, profile_id, &cursor);
  if (!before) return false;
  cursor.execute(QStringLiteral("DELETE FROM ") + backquoted(table_name) +
                     QStringLiteral(" WHERE id = %s AND profile_id = %s"),
                 {record_id, profile_id});
  // If the DELETE removed nothing, no event is queued, so the queue does not report a deletion
  // that this cursor did not make.
  if (cursor.rowcount() <= 0) return false;
  // The empty UUID lets enqueue_sync_event pick one. Its result is not looked at: true means the
  // row is gone, even when replay mode kept the event out of the queue.
  queue_row_sync_event(db, table_name, profile_id, QString::fromLatin1(SYNC_ACTION_DELETE), record_id, before,
                       std::nullopt, &cursor, QString(), meta);
  return true;
}

std::map<QString, OrderedRow> fetch_rows_by_ids(BaseDBAdapter& db, const QString& table_name,
                                                const std::optional<QString>& profile_id,
                                                const QStringList& record_ids, Cursor* cursor) {
  std::map<QString, OrderedRow> out;
  if (record_ids.isEmpty() || !_is_safe_identifier(table_name)) return out;
  QStringList ids;
  for (const QString& id : record_ids) {
    // Drops empty and repeated ids: "a", "", "b", "a" leaves a and b, thus two marks and three
    // parameters with the profile id.
    if (!id.isEmpty() && !ids.contains(id)) ids.append(id);
  }
  if (ids.isEmpty()) return out;

  QStringList marks;
  // A missing profile id is bound as NULL, and a comparison with NULL is not true for any row.
  Params params{profile_id ? QVariant(*profile_id) : QVariant()};
  for (const QString& id : ids) {
    marks << QStringLiteral("%s");
    params.append(id);
  }
  const QString sql = QStringLiteral("SELECT * FROM ") + backquoted(table_name) +
                      QStringLiteral(" WHERE profile_id = %s AND id IN (") + marks.join(QStringLiteral(", ")) +
                      QLatin1Char(')');
  Rows rows;
  QStringList columns;
  auto run = [&](Cursor& cur) {
    cur.execute(sql, params);
    rows = cur.fetchall();
    columns = cur.column_names();
  };
  if (cursor) {
    run(*cursor);
  } else {
    db.with_cursor(run);
  }
  for (const Row& row : rows) {
    const QString id = row.value(QStringLiteral("id")).toString();
    if (id.isEmpty()) continue;
    // Ids without a row are simply absent from the map, so callers have to test for a key before
    // they use it.
    out[id] = OrderedRow::from_row(row, columns);
  }
  return out;
}

namespace {

std::optional<OrderedRow> read_setting_row(Cursor& cur, const QString& profile_id, const QString& key) {
  cur.execute(QStringLiteral("SELECT profile_id, setting_key, setting_value, setting_type FROM app_settings "
                             "WHERE profile_id = %s AND setting_key = %s LIMIT 1"),
              Params{profile_id, key});
  const std::optional<Row> row = cur.fetchone();
  if (!row || row->isEmpty()) return std::nullopt;
  return OrderedRow::from_row(*row, cur.column_names());
}

}  // namespace

void upsert_app_setting(BaseDBAdapter& db, Cursor& cur, const QString& profile_id, const QString& key,
                        const QString& value, const QString& setting_type, const QString& transaction_uuid,
                        const QString& source) {
  // This read decides between ADD and UPDATE, which the upsert itself does not tell. Old and new
  // values are not compared, so saving an unchanged setting still queues an UPDATE.
  const std::optional<OrderedRow> before = read_setting_row(cur, profile_id, key);
  cur.execute(QStringLiteral("INSERT INTO app_settings (profile_id, setting_key, setting_value, setting_type) "
                             "VALUES (%s, %s, %s, %s) ON DUPLICATE KEY UPDATE "
                             "setting_value = VALUES(setting_value), setting_type = VALUES(setting_type)"),
              Params{profile_id, key, value, setting_type});
  // Read back on the same cursor, so the event carries the row as the database holds it and not as
  // the arguments gave it.
  const std::optional<OrderedRow> after = read_setting_row(cur, profile_id, key);
  queue_row_sync_event(db, QStringLiteral("app_settings"), profile_id,
                       QString::fromLatin1(before ? SYNC_ACTION_UPDATE : SYNC_ACTION_ADD),
                       setting_record_id(profile_id, key), before, after, &cur, transaction_uuid,
                       OrderedRow{{QStringLiteral("source"), source}, {QStringLiteral("setting_key"), key}});
}

QString setting_record_id(const QString& profile_id, const QString& setting_key) {
  // "P1 " and "Theme" give the seed "p1:theme", so spelling variants of the same pair share one
  // record id and their events refer to the same record.
  const QString seed = unicode_lower(profile_id.trimmed()) + QLatin1Char(':') + unicode_lower(setting_key.trimmed());
  const QByteArray hex =
      QCryptographicHash::hash(seed.toUtf8(), QCryptographicHash::Sha1).toHex().left(32);
  const QString h = QString::fromLatin1(hex);
  // SHA-1 gives 40 hex digits, of which the first 32 are kept and cut 8-4-4-4-12; four dashes make
  // 36 characters. The text has the shape of a UUID but no version bits are set in it.
  return h.mid(0, 8) + QLatin1Char('-') + h.mid(8, 4) + QLatin1Char('-') + h.mid(12, 4) + QLatin1Char('-') +
         h.mid(16, 4) + QLatin1Char('-') + h.mid(20, 12);
}

}  // namespace core::db
