// Remote change events written into the local tables as plain statements on the caller's cursor:
// upserts of the columns the local table has, soft deletes and hard deletes.

#include "core/sync/sync_worker.h"

#include "core/account/profile_sync_service.h"
#include "core/errors.h"
#include "core/json_writer.h"
#include "core/logging.h"
#include "core/records/sync_support.h"
#include "core/sync/sync_rows.h"
#include "core/text_case.h"

namespace core {

namespace {

using namespace sync_rows;
using db::_is_safe_identifier;

QString normalized_action(const QString& action_type) { return unicode_upper(action_type).trimmed(); }

// Whether a write of `data` into `table_name` must keep the row's stamp: the table has one and
// the event brought none.
bool keeps_stamp(BaseDBAdapter& db, const QString& table_name, const Json& data) {
  return !data.contains(kStampColumn) && db.has_column(table_name, QLatin1String(kStampColumn));
}

// A JSON true or false fits only a flag column (TINYINT(1)); bound elsewhere it would be written
// as 1 or 0, a figure nobody sent. It is refused as the server refuses any value of the wrong
// kind, so the pull sets the event aside with its notice.
void refuse_misplaced_booleans(const QString& table_name, const Json& row, Cursor& cursor) {
  for (const auto& [key, value] : row.items()) {
    if (!value.is_boolean()) continue;
    cursor.execute(QStringLiteral("SELECT COLUMN_TYPE AS t FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                                  "DATABASE() AND TABLE_NAME = %s AND COLUMN_NAME = %s"),
                   {table_name, QString::fromStdString(key)});
    const std::optional<Row> column = cursor.fetchone();
    const QString type = column ? column->value(QStringLiteral("t")).toString().toLower() : QString();
    if (type.startsWith(QLatin1String("tinyint(1)"))) continue;
    throw DatabaseError(QStringLiteral("1366 (HY000): Incorrect value: '%1' for column `%2`.`%3`")
                            .arg(QString::fromStdString(value.dump()), table_name, QString::fromStdString(key)),
                        1366);
  }
}

// A stock row's count given as null would be written as no count at all, and the changes still
// queued here would count it as 0. Refused as the server refuses a null where a column holds none,
// so the pull sets the event aside with its notice.
void refuse_null_counts(const QString& table_name, const Json& row) {
  if (table_name != QLatin1String("stock_items")) return;
  for (const char* column : {"quantity", "quantity_gr"}) {
    const auto it = row.find(column);
    if (it != row.end() && it->is_null())
      throw DatabaseError(QStringLiteral("1048 (23000): Column '%1' cannot be null").arg(QLatin1String(column)), 1048);
  }
}

}  // namespace

void SyncWorker::apply_remote_event(const QString& table_name, const QString& action_type, const QString& record_id,
                                    const Json& payload, const QString& profile_id, Cursor& cursor) {
  if (!_is_safe_identifier(table_name)) return;
  if (PROFILE_SYNC_EXCLUDED_TABLES().contains(table_name, Qt::CaseInsensitive)) {
    // The queue, the device id and the cursors are this installation's own.
    qCWarning(lc_config).noquote() << QStringLiteral("Sync event for bookkeeping table ignored: ") + table_name;
    return;
  }
  const QString action = normalized_action(action_type);
  const Json none = Json::object();
  const Json& before = payload.is_object() && payload.contains("before") ? payload["before"] : none;
  const Json& after = payload.is_object() && payload.contains("after") ? payload["after"] : none;

  // A change of an existing row carries the row before it: only what it changed is written.
  const Json& changed_from = action == QLatin1String(db::SYNC_ACTION_ADD) ? none : before;
  if (action == QLatin1String(db::SYNC_ACTION_ADD) || action == QLatin1String(db::SYNC_ACTION_UPDATE)) {
    if (is_filled_object(after)) _upsert_row(table_name, after, profile_id, cursor, record_id, action, changed_from);
    return;
  }
  if (action != QLatin1String(db::SYNC_ACTION_DELETE)) return;
  if (is_filled_object(after)) {
    // A soft delete at the sender arrives as its row with is_deleted = 1.
    _upsert_row(table_name, after, profile_id, cursor, record_id, action, changed_from);
    return;
  }
  const QString target_id = record_id.isEmpty() ? member_text(before, "id") : record_id;
  _delete_row(table_name, target_id, profile_id, cursor, is_filled_object(before) ? before : Json::object());
}

void SyncWorker::_upsert_row(const QString& table_name, const Json& row, const QString& profile_id, Cursor& cursor,
                             const QString& fallback_id, const QString& action_type, const Json& changed_from) {
  if (!_is_safe_identifier(table_name) || !is_filled_object(row)) return;
  const std::set<QString> columns = db.get_table_columns(table_name);
  if (columns.empty()) {
    qCWarning(lc_config).noquote() << QStringLiteral("Sync upsert skipped: table metadata unavailable (") +
                                          table_name + QLatin1Char(')');
    return;
  }
  const bool has_id = columns.count(QStringLiteral("id")) > 0;
  QString row_id = member_text(row, "id");
  if (row_id.isEmpty()) row_id = fallback_id;
  if (has_id && row_id.isEmpty()) return;

  Json filtered = Json::object();
  for (const auto& [key, value] : row.items()) {
    const QString name = QString::fromStdString(key);
    if (_is_safe_identifier(name) && columns.count(name) > 0) filtered[key] = value;
  }
  if (has_id) filtered["id"] = row_id.toStdString();
  if (columns.count(QStringLiteral("profile_id")) > 0 && member_text(filtered, "profile_id").isEmpty())
    filtered["profile_id"] = profile_id.toStdString();
  if (filtered.empty()) return;
  refuse_misplaced_booleans(table_name, filtered, cursor);
  refuse_null_counts(table_name, filtered);

  if (table_name == QLatin1String("stock_items")) {
    _upsert_stock_item_row(filtered, cursor, action_type, changed_from);
    return;
  }
  std::set<std::string> update_only;
  if (is_filled_object(changed_from)) {
    for (const auto& [key, value] : filtered.items())
      // The time stamp travels with the change, or the server would stamp the row anew.
      if (key != "id" && (key == "updated_at" || !changed_from.contains(key) || changed_from[key] != value))
        update_only.insert(key);
  }
  _execute_upsert_sql(table_name, filtered, cursor, update_only);
}

void SyncWorker::_execute_upsert_sql(const QString& table_name, const Json& safe_data, Cursor& cursor,
                                     const std::set<std::string>& update_only) {
  QStringList names, marks, updates;
  Params values;
  for (const auto& [key, value] : safe_data.items()) {
    const QString column = db::backquoted(QString::fromStdString(key));
    names << column;
    marks << QStringLiteral("%s");
    values << bound(value);
    const bool merged = !update_only.empty();
    if (key == "id" || (merged && !update_only.count(key))) continue;
    // The row takes the writer's stamp as it stands. Stamps are local wall-clock time: after a
    // clock or zone moved back a newer change carries the smaller text, so no order of texts
    // tells which change came last.
    updates << (merged && key == kStampColumn ? QStringLiteral("%1 = COALESCE(VALUES(%1), %1)").arg(column)
                                              : QStringLiteral("%1 = VALUES(%1)").arg(column));
  }
  if (!updates.isEmpty() && keeps_stamp(db, table_name, safe_data)) updates << QLatin1String(kKeepStamp);
  QString sql = QStringLiteral("INSERT INTO ") + db::backquoted(table_name) + QStringLiteral(" (") +
                names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) +
                QLatin1Char(')');
  if (!updates.isEmpty()) sql += QStringLiteral(" ON DUPLICATE KEY UPDATE ") + updates.join(QStringLiteral(", "));
  cursor.execute(sql, values);
}

void SyncWorker::_update_row_by_id(const QString& table_name, const QString& row_id, const Json& row_data,
                                   Cursor& cursor, bool merge_add_quantity) {
  if (row_id.isEmpty() || !_is_safe_identifier(table_name) || !row_data.is_object()) return;
  QStringList assignments;
  Params values;
  for (const auto& [key, value] : row_data.items()) {
    const QString name = QString::fromStdString(key);
    if (key == "id" || !_is_safe_identifier(name)) continue;
    const QString column = db::backquoted(name);
    if (merge_add_quantity && (key == "quantity" || key == "quantity_gr"))
      assignments << column + QStringLiteral(" = COALESCE(") + column + QStringLiteral(", 0) + COALESCE(%s, 0)");
    else
      assignments << column + QStringLiteral(" = %s");
    values << bound(value);
  }
  if (assignments.isEmpty()) return;
  if (keeps_stamp(db, table_name, row_data)) assignments << QLatin1String(kKeepStamp);
  values << row_id;
  cursor.execute(QStringLiteral("UPDATE ") + db::backquoted(table_name) + QStringLiteral(" SET ") +
                     assignments.join(QStringLiteral(", ")) + QStringLiteral(" WHERE id = %s"),
                 values);
}

void SyncWorker::_delete_row(const QString& table_name, const QString& record_id, const QString& profile_id,
                             Cursor& cursor, const Json& row_hint, bool soft) {
  if (!_is_safe_identifier(table_name)) return;
  const bool has_id = db.has_column(table_name, QStringLiteral("id"));
  const bool has_profile = db.has_column(table_name, QStringLiteral("profile_id"));
  const QString target_id = record_id.trimmed();
  const QString table = db::backquoted(table_name);

  if (has_id && !target_id.isEmpty()) {
    // A pulled DELETE without its row is a row the sender removed (a soft delete arrives as its
    // row with is_deleted = 1): it goes here too, so both installations hold the same rows.
    QString head = QStringLiteral("DELETE FROM ") + table;
    if (soft && db.has_column(table_name, QStringLiteral("is_deleted"))) {
      head = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET is_deleted = 1");
      if (db.has_column(table_name, QLatin1String(kStampColumn)))
        head += QStringLiteral(", ") + QLatin1String(kKeepStamp);
    }
    if (has_profile)
      cursor.execute(head + QStringLiteral(" WHERE id = %s AND profile_id = %s"), {target_id, profile_id});
    else
      cursor.execute(head + QStringLiteral(" WHERE id = %s"), {target_id});
    return;
  }
  if (!row_hint.is_object()) return;
  const auto key = [&](const char* name) { return member_text(row_hint, name).trimmed(); };
  if (table_name == QLatin1String("user_permissions")) {
    const QString user = key("user_id"), code = key("permission_code");
    if (!user.isEmpty() && !code.isEmpty())
      cursor.execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE user_id = %s AND permission_code = %s"),
                     {user, code});
  } else if (table_name == QLatin1String("user_access_scopes")) {
    const QString user = key("user_id"), scope = key("scope_type"), target = key("target_id");
    if (!user.isEmpty() && !scope.isEmpty() && !target.isEmpty())
      cursor.execute(QStringLiteral("DELETE FROM ") + table +
                         QStringLiteral(" WHERE user_id = %s AND scope_type = %s AND target_id = %s"),
                     {user, scope, target});
  } else if (table_name == QLatin1String("agenda_notes")) {
    // Removed notes travel as DELETE events too; without this a deleted note lives on elsewhere.
    const QString note = key("note_key");
    if (!profile_id.isEmpty() && !note.isEmpty())
      cursor.execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE profile_id = %s AND note_key = %s"),
                     {profile_id, note});
  }
}

bool SyncWorker::_is_duplicate_key_error(const std::exception& exc) {
  if (const auto* database_error = dynamic_cast<const DatabaseError*>(&exc);
      database_error && database_error->server_errno() == 1062)
    return true;
  const QString text = QString::fromUtf8(exc.what());
  return text.contains(QLatin1String("Duplicate entry")) || text.contains(QLatin1String("1062"));
}

}  // namespace core
