// Whole-profile snapshots: the export that reads one profile into a "profile-sync-v1" document and
// the import that writes such a document back under its own ids.

#include "core/account/profile_sync_service.h"

#include "core/account/tenant_manager.h"
#include "core/json_writer.h"
#include "core/records/sync_support.h"

#include <QSet>

#include <algorithm>

namespace core {

namespace {

using Json = SnapshotJson;

const char* const kSchemaVersion = "profile-sync-v1";
// The server's "Column cannot be null": what the guard of the row writer raises.
constexpr unsigned int kColumnCannotBeNull = 1048;

QString invalid_payload_text() { return QStringLiteral("Snapshot payload is invalid."); }

QString trimmed_json_text(const Json& row, const char* key) {
  if (!row.is_object()) return {};
  const auto it = row.find(key);
  return it == row.end() ? QString() : _json_text(*it).trimmed();
}


// Rows of a statement in column order, each normalised.
Json read_rows(BaseDBAdapter& db, const QString& sql, const Params& params) {
  Json rows = Json::array();
  db.with_cursor([&](Cursor& cursor) {
    cursor.execute(sql, params);
    QList<QPair<QString, std::string>> columns;
    for (const QString& name : cursor.column_names())
      if (db::_is_safe_identifier(name)) columns.append({name, name.toStdString()});
    for (const Row& row : cursor.fetchall()) {
      Json out = Json::object();
      for (const auto& [name, key] : columns) out.emplace(key, db::SyncJSONEncoder::encode(row.value(name)));
      rows.push_back(std::move(out));
    }
  });
  return rows;
}

// "(%s, %s, ...)" for the ids, which are appended to `params`.
QString in_list(const QStringList& ids, Params& params) {
  QStringList placeholders;
  for (const QString& id : ids) {
    placeholders << QStringLiteral("%s");
    params << id;
  }
  return QLatin1Char('(') + placeholders.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// A table list or the related lists: empty values give no rows, any other non-container refuses.
bool is_empty_value(const Json& value) { return _json_is_empty(value); }

}  // namespace

SnapshotJson _normalize_row(const SnapshotJson& row) {
  Json out = Json::object();
  if (!row.is_object()) return out;
  for (auto it = row.begin(); it != row.end(); ++it)
    if (db::_is_safe_identifier(QString::fromStdString(it.key()))) out[it.key()] = it.value();
  return out;
}

QStringList _order_profile_tables(const QStringList& table_names) {
  QStringList rest;
  for (const QString& name : table_names)
    if (!name.isEmpty() && !rest.contains(name)) rest << name;
  QStringList ordered;
  for (const QString& name : PROFILE_SYNC_PRIORITY_TABLES())
    if (rest.removeOne(name)) ordered << name;
  // QString's operator< compares UTF-16 units; surrogates make that differ from code points.
  std::sort(rest.begin(), rest.end(), [](const QString& a, const QString& b) { return a.toUcs4() < b.toUcs4(); });
  return ordered + rest;
}

QStringList ProfileSyncService::_discover_profile_tables() {
  QStringList names;
  const Rows rows = db.fetch_all(
      QStringLiteral("SELECT DISTINCT TABLE_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                     "AND COLUMN_NAME = 'profile_id' ORDER BY TABLE_NAME ASC"));
  for (const Row& row : rows) {
    const QString name = row.value(QStringLiteral("TABLE_NAME")).toString().trimmed();
    if (name.isEmpty() || PROFILE_SYNC_EXCLUDED_TABLES().contains(name) || name == QLatin1String("profiles") ||
        !db::_is_safe_identifier(name))
      continue;
    names << name;
  }
  return names;
}

SnapshotJson ProfileSyncService::_fetch_rows_by_user_ids(const QString& table_name, const QStringList& user_ids) {
  if (user_ids.isEmpty() || !db::_is_safe_identifier(table_name)) return Json::array();
  Params params;
  const QString ids = in_list(user_ids, params);
  const QString sql = QStringLiteral("SELECT * FROM ") + db::backquoted(table_name) + QStringLiteral(" WHERE user_id IN ");
  return read_rows(db, sql + ids, params);
}

SnapshotJson ProfileSyncService::_export_local_profile(const QString& profile_id) {
  const Json profile_rows = read_rows(
      db, QStringLiteral("SELECT * FROM profiles WHERE id = %s AND COALESCE(is_deleted, 0) = 0 LIMIT 1"), {profile_id});
  if (profile_rows.empty()) throw ProfileSyncError(QStringLiteral("Local profile not found: ") + profile_id);

  Json tables = Json::object();
  for (const QString& table : _order_profile_tables(_discover_profile_tables()))
    tables[table.toStdString()] =
        read_rows(db, QStringLiteral("SELECT * FROM ") + db::backquoted(table) + QStringLiteral(" WHERE profile_id = %s"),
                  {profile_id});

  QStringList user_ids;
  if (const auto users = tables.find("users"); users != tables.end())
    for (const Json& user : *users) {
      const QString id = trimmed_json_text(user, "id");
      if (!id.isEmpty()) user_ids << id;
    }

  Json related = Json::object();
  related["user_permissions"] = _fetch_rows_by_user_ids(QStringLiteral("user_permissions"), user_ids);
  related["user_access_scopes"] = _fetch_rows_by_user_ids(QStringLiteral("user_access_scopes"), user_ids);

  Json snapshot = Json::object();
  snapshot["schema_version"] = kSchemaVersion;
  snapshot["profile"] = profile_rows.front();
  snapshot["tables"] = std::move(tables);
  snapshot["related"] = std::move(related);
  return snapshot;
}

void ProfileSyncService::_import_local_snapshot(const SnapshotJson& snapshot) {
  const Json empty_object = Json::object();
  const auto member = [&](const char* key) -> const Json& {
    if (!snapshot.is_object()) return empty_object;
    const auto it = snapshot.find(key);
    return it == snapshot.end() ? empty_object : *it;
  };

  const Json profile_row = _normalize_row(member("profile"));
  const QString profile_id = trimmed_json_text(profile_row, "id");
  if (profile_id.isEmpty()) throw ProfileSyncError(QStringLiteral("Snapshot profile id is missing."));
  if (_has_local_tombstone(profile_id))
    throw ProfileSyncError(QStringLiteral("Profile ") + profile_id +
                           QStringLiteral(" is tombstoned locally and cannot be auto-restored."));

  const Json& tables = member("tables");
  const Json& related = member("related");
  if ((!tables.is_object() && !is_empty_value(tables)) || (!related.is_object() && !is_empty_value(related)))
    throw ProfileSyncError(invalid_payload_text());

  // Only the tables this database keeps per profile are written; a snapshot cannot reach the
  // sync bookkeeping, the profiles table or anything else through a table name.
  const QStringList local_tables = _discover_profile_tables();
  QList<QPair<QString, Json>> table_rows;
  QStringList user_ids;
  if (tables.is_object()) {
    QStringList names;
    for (auto it = tables.begin(); it != tables.end(); ++it) names << QString::fromStdString(it.key());
    for (const QString& name : _order_profile_tables(names)) {
      if (!local_tables.contains(name)) continue;
      const Json& list = tables.at(name.toStdString());
      if (!list.is_array()) continue;
      Json rows = Json::array();
      for (const Json& element : list) {
        if (!element.is_object()) continue;
        Json row = _normalize_row(element);
        // A row of another profile would be written into that profile.
        if (trimmed_json_text(row, "profile_id") != profile_id) throw ProfileSyncError(invalid_payload_text());
        if (name == QLatin1String("users")) {
          const QString id = trimmed_json_text(row, "id");
          if (!id.isEmpty()) user_ids << id;
        }
        rows.push_back(std::move(row));
      }
      table_rows.append({name, std::move(rows)});
    }
  }

  const auto related_rows = [&](const char* key) {
    Json rows = Json::array();
    if (!related.is_object()) return rows;
    const auto it = related.find(key);
    if (it == related.end() || it->is_object() || it->is_string() || is_empty_value(*it)) return rows;
    if (!it->is_array()) throw ProfileSyncError(invalid_payload_text());
    for (const Json& element : *it) {
      if (!element.is_object()) continue;
      Json row = _normalize_row(element);
      // Rows of users the snapshot does not carry belong to someone else.
      if (!user_ids.contains(trimmed_json_text(row, "user_id"))) throw ProfileSyncError(invalid_payload_text());
      rows.push_back(std::move(row));
    }
    return rows;
  };
  const Json permissions = related_rows("user_permissions");
  const Json scopes = related_rows("user_access_scopes");

  db.transaction_scope([&](Cursor& cursor) {
    try {
      cursor.execute(QStringLiteral("SET FOREIGN_KEY_CHECKS=0"));
    } catch (const std::exception&) {
      // The import also works with the checks on, in table order.
    }
    _upsert_row_with_cursor(cursor, QStringLiteral("profiles"), profile_row);
    cursor.execute(QStringLiteral("SELECT id FROM profiles WHERE id = %s LIMIT 1"), {profile_id});
    if (!cursor.fetchone())
      throw ProfileSyncError(QStringLiteral("Imported profile row is missing after upsert (profile_id=") + profile_id +
                             QStringLiteral("). This usually means another local profile already uses the same name."));
    for (const auto& [table, rows] : table_rows)
      for (const Json& row : rows) _upsert_row_with_cursor(cursor, table, row);
    for (const Json& row : permissions) _upsert_row_with_cursor(cursor, QStringLiteral("user_permissions"), row);
    // Scope rows have no key: the snapshot's set replaces what its users had, so a second
    // import does not double them.
    if (!user_ids.isEmpty()) {
      Params params;
      const QString ids = in_list(user_ids, params);
      cursor.execute(QStringLiteral("DELETE FROM user_access_scopes WHERE user_id IN ") + ids, params);
    }
    for (const Json& row : scopes) _upsert_row_with_cursor(cursor, QStringLiteral("user_access_scopes"), row);
    try {
      cursor.execute(QStringLiteral("SET FOREIGN_KEY_CHECKS=1"));
    } catch (const std::exception&) {
      // The connection is reset when it goes back to the pool.
    }
    _ensure_default_local_profile_settings(profile_id, cursor);
  });
}

void ProfileSyncService::_upsert_row_with_cursor(Cursor& cursor, const QString& table_name, const SnapshotJson& row) {
  if (!db::_is_safe_identifier(table_name)) throw ProfileSyncError(QStringLiteral("Unsafe table name: ") + table_name);
  std::set<QString> columns;
  try {
    columns = db.get_table_columns(table_name);
  } catch (const std::exception&) {
    return;
  }
  if (columns.empty() || !row.is_object()) return;

  Json kept = Json::object();
  for (auto it = row.begin(); it != row.end(); ++it) {
    const QString key = QString::fromStdString(it.key());
    if (columns.count(key) && db::_is_safe_identifier(key)) kept[it.key()] = it.value();
  }
  if (kept.empty()) return;
  if (table_name == QLatin1String("profiles")) {
    _upsert_profile_row_with_cursor(cursor, kept);
    return;
  }

  QStringList names, placeholders, updates;
  Params params;
  for (auto it = kept.begin(); it != kept.end(); ++it) {
    const QString name = QString::fromStdString(it.key());
    names << db::backquoted(name);
    placeholders << QStringLiteral("%s");
    params << json::to_variant(it.value());
    if (name != QLatin1String("id"))
      updates << db::backquoted(name) + QStringLiteral(" = VALUES(") + db::backquoted(name) + QLatin1Char(')');
  }
  // A key shared with a row of another profile must not move that row over: the first
  // assignment sets the primary key to NULL then, which the server refuses.
  const bool guarded = !updates.isEmpty() && kept.contains("id") && kept.contains("profile_id");
  if (guarded)
    updates.prepend(QStringLiteral("`id` = IF(`profile_id` <=> VALUES(`profile_id`), `id`, NULL)"));
  QString sql = QStringLiteral("INSERT INTO ") + db::backquoted(table_name) + QStringLiteral(" (") +
                names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                placeholders.join(QStringLiteral(", ")) + QLatin1Char(')');
  if (!updates.isEmpty()) sql += QStringLiteral(" ON DUPLICATE KEY UPDATE ") + updates.join(QStringLiteral(", "));
  try {
    cursor.execute(sql, params);
  } catch (const DatabaseError& error) {
    if (guarded && error.server_errno() == kColumnCannotBeNull) throw ProfileSyncError(invalid_payload_text());
    throw;
  }
}

void ProfileSyncService::_upsert_profile_row_with_cursor(Cursor& cursor, const SnapshotJson& row) {
  const QString profile_id = trimmed_json_text(row, "id");
  const QString name = trimmed_json_text(row, "name");
  if (profile_id.isEmpty()) throw ProfileSyncError(QStringLiteral("Profile row id is required."));
  if (name.isEmpty()) throw ProfileSyncError(QStringLiteral("Profile row name is required."));

  cursor.execute(QStringLiteral("SELECT id FROM profiles WHERE id = %s LIMIT 1"), {profile_id});
  if (cursor.fetchone()) {
    QStringList assignments;
    Params params;
    for (auto it = row.begin(); it != row.end(); ++it) {
      if (it.key() == "id") continue;
      assignments << db::backquoted(QString::fromStdString(it.key())) + QStringLiteral(" = %s");
      params << json::to_variant(it.value());
    }
    if (assignments.isEmpty()) return;
    params << profile_id;
    cursor.execute(QStringLiteral("UPDATE `profiles` SET ") + assignments.join(QStringLiteral(", ")) +
                       QStringLiteral(" WHERE id = %s"),
                   params);
    return;
  }

  cursor.execute(QStringLiteral("SELECT id FROM profiles WHERE name = %s LIMIT 1"), {name});
  if (const auto found = cursor.fetchone()) {
    const QString local_id = found->value(QStringLiteral("id")).toString();
    if (local_id.trimmed() != profile_id)
      throw ProfileSyncError(QStringLiteral("Profile name conflict for '") + name + QStringLiteral("': local id=") +
                             local_id + QStringLiteral(" remote id=") + profile_id);
  }
  QStringList names, placeholders;
  Params params;
  for (auto it = row.begin(); it != row.end(); ++it) {
    names << db::backquoted(QString::fromStdString(it.key()));
    placeholders << QStringLiteral("%s");
    params << json::to_variant(it.value());
  }
  cursor.execute(QStringLiteral("INSERT INTO `profiles` (") + names.join(QStringLiteral(", ")) +
                     QStringLiteral(") VALUES (") + placeholders.join(QStringLiteral(", ")) + QLatin1Char(')'),
                 params);
}

void ProfileSyncService::_upsert_local_profile(const SnapshotJson& profile_row) {
  Json row = profile_row.is_object() ? profile_row : Json::object();
  row["updated_at"] = _utc_sql_now().toStdString();
  const Json normalized = _normalize_row(row);
  db.transaction_scope(
      [&](Cursor& cursor) { _upsert_row_with_cursor(cursor, QStringLiteral("profiles"), normalized); });
}

}  // namespace core
