// Restore of a bundle: each profile snapshot becomes a new profile beside the existing ones. The id
// map covers every row of a snapshot before its transaction opens, so references come out right
// whatever order the tables are written in.

#include "core/backup/backup_service.h"

#include "core/account/profile_sync_service.h"
#include "core/account/tenant_manager.h"
#include "core/bounded_json.h"
#include "core/clock.h"
#include "core/ids.h"
#include "core/json_writer.h"
#include "core/records/sync_support.h"

namespace core::backup_service {
namespace {

const QString kFallbackProfileName = QStringLiteral("Profil");
const char* const kRelatedTables[] = {"user_permissions", "user_access_scopes"};
constexpr int kLastNumberedName = 999;

const Json* member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

bool missing(const Json* value) { return value == nullptr || _json_is_empty(*value); }

// A missing value gives the empty text.
QString trimmed_text(const Json* value) { return missing(value) ? QString() : _json_text(*value).trimmed(); }

// A snapshot member that must be an object: missing counts as an empty one.
const Json& object_member(const Json& snapshot, const char* key) {
  static const Json empty = Json::object();
  const Json* value = member(snapshot, key);
  if (missing(value)) return empty;
  if (!value->is_object()) throw BackupError(QStringLiteral("Snapshot payload is invalid."));
  return *value;
}

// Only a text that starts, after JSON's own blanks, with a container can parse into one; any other
// text comes back unchanged whatever it parses to, so it is not parsed at all.
bool may_hold_container(const std::string& text) {
  for (const char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    return c == '{' || c == '[';
  }
  return false;
}

Json walk_text(const std::string& text, const IdMap& id_map) {
  const QString trimmed = QString::fromStdString(text).trimmed();
  if (!trimmed.isEmpty())
    if (const auto it = id_map.constFind(trimmed); it != id_map.cend()) return it->toStdString();
  if (!may_hold_container(text)) return text;
  Json parsed;
  try {
    parsed = bounded_json::parse(std::string_view(text), text.size(), bounded_json::kMaxNesting);
  } catch (const bounded_json::InvalidInput&) {
    return text;
  }
  if (!parsed.is_structured()) return text;
  try {
    return _backup_walk_remap(parsed, id_map).dump();
  } catch (const Json::exception&) {
    return text;
  }
}

// The members of `row` that the table has columns for, in the row's order, each value walked.
Json prepared_row(const Json& row, const QSet<QString>& columns, const IdMap& id_map) {
  Json out = Json::object();
  for (auto it = row.begin(); it != row.end(); ++it)
    if (columns.contains(QString::fromStdString(it.key()))) out[it.key()] = _backup_walk_remap(it.value(), id_map);
  return out;
}

void set_new_id(Json& prepared, const Json& row, const QSet<QString>& columns, const IdMap& id_map) {
  if (!columns.contains(QStringLiteral("id"))) return;
  const QString old_id = trimmed_text(member(row, "id"));
  if (old_id.isEmpty()) return;
  const auto it = id_map.constFind(old_id);
  prepared["id"] = (it != id_map.cend() ? *it : new_uuid()).toStdString();
}

void collect_row_ids(const Json* rows, IdMap& id_map) {
  if (rows == nullptr || !rows->is_array()) return;
  for (const Json& row : *rows) {
    if (!row.is_object()) continue;
    const QString id = trimmed_text(member(row, "id"));
    if (!id.isEmpty() && !id_map.contains(id)) id_map.insert(id, new_uuid());
  }
}


}  // namespace

QSet<QString> _table_columns(BaseDBAdapter& db, const QString& table_name) {
  QSet<QString> columns;
  if (!db::_is_safe_identifier(table_name)) return columns;
  const Rows rows = db.fetch_all(QStringLiteral("SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS "
                                                "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = %s"),
                                 {table_name});
  for (const Row& row : rows) {
    const QString name = row.value(QStringLiteral("COLUMN_NAME")).toString().trimmed();
    if (!name.isEmpty() && db::_is_safe_identifier(name)) columns.insert(name);
  }
  return columns;
}

Json _backup_walk_remap(const Json& value, const IdMap& id_map) {
  switch (value.type()) {
    case Json::value_t::array: {
      Json out = Json::array();
      for (const Json& item : value) out.push_back(_backup_walk_remap(item, id_map));
      return out;
    }
    case Json::value_t::object: {
      Json out = Json::object();
      for (auto it = value.begin(); it != value.end(); ++it) out[it.key()] = _backup_walk_remap(it.value(), id_map);
      return out;
    }
    case Json::value_t::string: return walk_text(value.get_ref<const std::string&>(), id_map);
    default: return value;
  }
}

void _insert_row(Cursor& cursor, const QString& table_name, const Json& row) {
  if (!db::_is_safe_identifier(table_name) || !row.is_object() || row.empty()) return;
  QStringList names, placeholders;
  Params params;
  params.reserve(static_cast<qsizetype>(row.size()));
  for (auto it = row.begin(); it != row.end(); ++it) {
    names << db::backquoted(QString::fromStdString(it.key()));
    placeholders << QStringLiteral("%s");
    params << json::to_variant(it.value());
  }
  cursor.execute(QStringLiteral("INSERT INTO ") + db::backquoted(table_name) + QStringLiteral(" (") +
                     names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                     placeholders.join(QStringLiteral(", ")) + QLatin1Char(')'),
                 params);
}

QString _resolve_profile_name(BaseDBAdapter& db, const QString& base_name, const QString& date_label) {
  QString base = base_name.trimmed();
  if (base.isEmpty()) base = kFallbackProfileName;
  // Every row counts, deleted ones too: the column is unique over all of them.
  const auto is_free = [&](const QString& candidate) {
    const auto row = db.fetch_one(QStringLiteral("SELECT COUNT(*) AS cnt FROM profiles WHERE name = %s"), {candidate});
    return !row || row->value(QStringLiteral("cnt")).toLongLong() == 0;
  };
  if (is_free(base)) return base;
  const QString dated = base + QStringLiteral(" (") + date_label + QStringLiteral(" yedek)");
  if (is_free(dated)) return dated;
  for (int number = 2; number <= kLastNumberedName; ++number) {
    const QString candidate = base + QStringLiteral(" (") + date_label + QStringLiteral(" yedek %1)").arg(number);
    if (is_free(candidate)) return candidate;
  }
  return dated + QLatin1Char(' ') + new_uuid().left(8);
}

RestoredProfile _restore_snapshot_as_new_profile(BaseDBAdapter& db, const Json& snapshot, const QString& date_label) {
  const Json& profile = object_member(snapshot, "profile");
  const QString source_id = trimmed_text(member(profile, "id"));
  const QString source_name = trimmed_text(member(profile, "name"));
  if (source_id.isEmpty()) throw BackupError(QStringLiteral("Snapshot profile id is required."));

  const QString new_id = new_uuid();
  const QString name = _resolve_profile_name(db, source_name.isEmpty() ? kFallbackProfileName : source_name, date_label);

  IdMap id_map;
  id_map.insert(source_id, new_id);
  const Json& tables = object_member(snapshot, "tables");
  const Json& related = object_member(snapshot, "related");
  for (auto it = tables.begin(); it != tables.end(); ++it) collect_row_ids(&it.value(), id_map);
  for (const char* table : kRelatedTables) collect_row_ids(member(related, table), id_map);

  // A chosen file must not grant rights to users outside it nor write to the sync bookkeeping: only
  // the tables this database keeps per profile are written, and related rows only of its own users.
  const QStringList profile_tables = ProfileSyncService(db)._discover_profile_tables();
  QSet<QString> user_ids;
  if (const Json* users = member(tables, "users"); users != nullptr && users->is_array())
    for (const Json& user : *users)
      if (const QString id = trimmed_text(member(user, "id")); !id.isEmpty()) user_ids.insert(id);

  QStringList table_names;
  for (auto it = tables.begin(); it != tables.end(); ++it) table_names << QString::fromStdString(it.key());

  db.transaction_scope([&](Cursor& cursor) {
    try {
      cursor.execute(QStringLiteral("SET FOREIGN_KEY_CHECKS=0"));
    } catch (const std::exception&) {
      // Rows then go in table order with the checks on; a broken reference fails the profile.
    }

    Json profile_row = prepared_row(profile, _table_columns(db, QStringLiteral("profiles")), id_map);
    profile_row["id"] = new_id.toStdString();
    if (profile_row.contains("name")) profile_row["name"] = name.toStdString();
    if (profile_row.contains("is_deleted")) profile_row["is_deleted"] = 0;
    _insert_row(cursor, QStringLiteral("profiles"), profile_row);

    for (const QString& table : _order_profile_tables(table_names)) {
      const Json& rows = tables.at(table.toStdString());
      if (!rows.is_array() || !db::_is_safe_identifier(table) || !profile_tables.contains(table)) continue;
      const QSet<QString> columns = _table_columns(db, table);
      if (columns.isEmpty()) continue;
      const bool has_profile_id = columns.contains(QStringLiteral("profile_id"));
      for (const Json& row : rows) {
        if (!row.is_object()) continue;
        Json prepared = prepared_row(row, columns, id_map);
        if (has_profile_id) prepared["profile_id"] = new_id.toStdString();
        set_new_id(prepared, row, columns, id_map);
        _insert_row(cursor, table, prepared);
      }
    }

    for (const char* table : kRelatedTables) {
      const Json* rows = member(related, table);
      if (rows == nullptr || !rows->is_array() || rows->empty()) continue;
      const QSet<QString> columns = _table_columns(db, QString::fromLatin1(table));
      if (columns.isEmpty()) continue;
      const bool has_user_id = columns.contains(QStringLiteral("user_id"));
      for (const Json& row : *rows) {
        if (!row.is_object()) continue;
        const QString user_id = trimmed_text(member(row, "user_id"));
        if (!user_ids.contains(user_id)) continue;
        Json prepared = prepared_row(row, columns, id_map);
        set_new_id(prepared, row, columns, id_map);
        if (has_user_id) prepared["user_id"] = id_map.value(user_id).toStdString();
        _insert_row(cursor, QString::fromLatin1(table), prepared);
      }
    }

    try {
      cursor.execute(QStringLiteral("SET FOREIGN_KEY_CHECKS=1"));
    } catch (const std::exception&) {
      // The connection is reset before it is used again.
    }
  });
  return RestoredProfile{source_id, new_id, name};
}

RestoreResult restore_backup_bundle(BaseDBAdapter& db, const QString& file_path) {
  RestoreResult result;
  if (manual_restore_daily_count() >= MANUAL_RESTORE_DAILY_LIMIT) {
    result.message = QStringLiteral("Günlük geri yükleme limitine ulaşıldı (%1/gün).").arg(MANUAL_RESTORE_DAILY_LIMIT);
    return result;
  }
  const BackupBundle bundle = _read_backup_bundle(file_path);
  const QString date_label = core::now().toUTC().toString(QStringLiteral("yyyy-MM-dd"));

  const Json* profiles = member(bundle.manifest, "profiles");
  if (!missing(profiles)) {
    if (!profiles->is_array()) throw BackupError(QStringLiteral("Backup manifest is invalid."));
    const Json empty = Json::object();
    for (const Json& item : *profiles) {
      if (!item.is_object()) continue;
      const Json* snapshot = member(item, "snapshot");
      const Json& taken = missing(snapshot) ? empty : *snapshot;
      if (!taken.is_object()) continue;
      result.restored_profiles << _restore_snapshot_as_new_profile(db, taken, date_label);
    }
  }
  _increment_local_restore_count();
  result.ok = true;
  result.profile_count = static_cast<int>(result.restored_profiles.size());
  return result;
}

}  // namespace core::backup_service
