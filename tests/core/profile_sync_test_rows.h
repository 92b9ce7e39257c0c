#pragma once

// Profiles with a filled row in every table they own, and readers that compare whole profiles and
// whole databases: shared by the snapshot, transfer and reconciliation tests.

#include "core/account/profile_sync_service.h"
#include "core/ids.h"
#include "core/records/sync_support.h"

#include <QStringList>

#include <functional>
#include <string>

namespace profiletest {

using core::ProfileSyncService;

inline std::string s(const QString& text) { return text.toStdString(); }

// One value a column of this type takes.
inline QVariant sample_value(const core::Row& column) {
  const QString type = column.value("DATA_TYPE").toString().toLower();
  const QString full = column.value("COLUMN_TYPE").toString();
  if (type == "enum") return full.section('\'', 1, 1);
  if (type.contains("int")) return qint64(1);
  if (type == "decimal") return QStringLiteral("12.5");
  if (type == "double" || type == "float") return 2.5;
  if (type == "date") return QStringLiteral("2026-01-02");
  if (type == "datetime" || type == "timestamp") return QStringLiteral("2026-01-02 03:04:05");
  if (type.contains("text") || type == "json") return QStringLiteral("{\"not\": \"ş\"}");
  const int length = column.value("CHARACTER_MAXIMUM_LENGTH").toInt();
  return core::new_uuid().left(std::max(1, length));
}

// One row in `table` with every column filled by type, FK checks off as an import has them.
inline void seed_row(core::BaseDBAdapter& db, const QString& table, const QVariantMap& fixed) {
  const core::Rows columns = db.fetch_all(
      "SELECT COLUMN_NAME, DATA_TYPE, COLUMN_TYPE, EXTRA, CHARACTER_MAXIMUM_LENGTH FROM INFORMATION_SCHEMA.COLUMNS "
      "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = %s ORDER BY ORDINAL_POSITION",
      {table});
  QStringList names, marks;
  core::Params params;
  for (const core::Row& column : columns) {
    const QString name = column.value("COLUMN_NAME").toString();
    if (column.value("EXTRA").toString().contains("auto_increment", Qt::CaseInsensitive) && !fixed.contains(name))
      continue;
    names << "`" + name + "`";
    marks << "%s";
    params << (fixed.contains(name) ? fixed.value(name) : sample_value(column));
  }
  db.transaction_scope([&](core::Cursor& cursor) {
    cursor.execute("SET FOREIGN_KEY_CHECKS=0");
    cursor.execute("INSERT INTO `" + table + "` (" + names.join(", ") + ") VALUES (" + marks.join(", ") + ")", params);
  });
}

// A profile with one filled row in every profile table and in both user tables.
inline QString seed_profile(core::BaseDBAdapter& db, const QString& name) {
  ProfileSyncService service(db);
  const QString pid = service.create_local_profile(name).value("id").toString();
  const QString admin = db.fetch_one("SELECT id FROM users WHERE profile_id = %s", {pid})->value("id").toString();
  for (const QString& table : core::PROFILE_SYNC_PRIORITY_TABLES())
    seed_row(db, table, {{"profile_id", pid}, {"user_id", admin}});
  seed_row(db, "user_permissions", {{"user_id", admin}});
  seed_row(db, "user_access_scopes", {{"user_id", admin}});
  return pid;
}

// Every row of the profile in its tables and its users' rows, as comparable JSON text.
inline QStringList profile_content(core::BaseDBAdapter& db, const QString& pid) {
  QStringList out;
  const auto dump = [&](const QString& label, const core::Rows& rows) {
    QStringList texts;
    for (const core::Row& row : rows) texts << core::db::SyncJSONEncoder::dumps_q(row);
    texts.sort();
    out << label + ": " + texts.join(" | ");
  };
  dump("profiles", db.fetch_all("SELECT * FROM profiles WHERE id = %s", {pid}));
  for (const QString& table : core::PROFILE_SYNC_PRIORITY_TABLES())
    dump(table, db.fetch_all("SELECT * FROM `" + table + "` WHERE profile_id = %s", {pid}));
  for (const QString& table : {QStringLiteral("user_permissions"), QStringLiteral("user_access_scopes")})
    dump(table, db.fetch_all("SELECT t.* FROM `" + table + "` t JOIN users u ON u.id = t.user_id WHERE u.profile_id = %s",
                             {pid}));
  return out;
}

// Checksums of every table: equal before and after means nothing was written.
inline QString database_digest(core::BaseDBAdapter& db) {
  QStringList tables;
  for (const auto& row : db.fetch_all("SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                                      "AND TABLE_TYPE = 'BASE TABLE' ORDER BY TABLE_NAME"))
    tables << "`" + row.value("TABLE_NAME").toString() + "`";
  QStringList out;
  for (const auto& row : db.fetch_all("CHECKSUM TABLE " + tables.join(", ")))
    out << row.value("Table").toString() + "=" + row.value("Checksum").toString();
  return out.join("\n");
}

inline std::string error_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

}  // namespace profiletest
