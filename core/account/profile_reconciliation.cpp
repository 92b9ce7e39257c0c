// The catalogue reconciliation: both catalogues and both sides' tombstones read afresh, then every
// difference settled at once (deletions both ways, uploads, downloads), and its readers.

#include "core/account/profile_sync_service.h"

#include "core/account/tenant_manager.h"
#include "core/ids.h"
#include "core/logging.h"
#include "core/records/sync_support.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace core {
namespace {

using Json = SnapshotJson;

QString text_of(const Json& row, const char* key) {
  const auto it = row.find(key);
  return it == row.end() ? QString() : _json_text(*it);
}

QString first_text(const Json& row, const char* key, const char* fallback_key) {
  const QString first = text_of(row, key).trimmed();
  return first.isEmpty() ? text_of(row, fallback_key).trimmed() : first;
}

// A database row as the catalogue carries it: date-times in the tables' own "YYYY-MM-DD HH:MM:SS".
Json row_json(const Row& row) {
  Json out = Json::object();
  for (auto it = row.begin(); it != row.end(); ++it) {
    const QVariant& value = it.value();
    if (value.typeId() == QMetaType::QDateTime && !value.isNull())
      out[it.key().toStdString()] =
          value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
    else
      out[it.key().toStdString()] = db::SyncJSONEncoder::encode(value);
  }
  return out;
}

Json rows_json(const Rows& rows) {
  Json out = Json::array();
  for (const Row& row : rows) out.push_back(row_json(row));
  return out;
}

std::vector<std::string> sorted_keys(const Json& map) {
  std::vector<std::string> keys;
  if (map.is_object())
    for (auto it = map.begin(); it != map.end(); ++it) keys.push_back(it.key());
  // UTF-8 byte order is code point order.
  std::sort(keys.begin(), keys.end());
  return keys;
}

bool holds(const Json& map, const std::string& id) { return map.is_object() && map.contains(id); }

QString name_in(const Json& map, const std::string& id) { return text_of(map.at(id), "name"); }

// The catalogue's member as a list of objects that each carry `required`. Missing, empty text and
// an empty object are no entries; anything else that is not such a list fails the run before it
// changes anything.
Json catalogue_list(const Json& reply, const char* member, const char* required) {
  const auto it = reply.find(member);
  if (it == reply.end()) return Json::array();
  if ((it->is_string() && it->get_ref<const std::string&>().empty()) || (it->is_object() && it->empty()))
    return Json::array();
  if (!it->is_array())
    throw ProfileSyncError(QStringLiteral("Profile catalogue member '%1' is not a list.").arg(QLatin1String(member)));
  for (const Json& element : *it) {
    if (!element.is_object() || text_of(element, required).trimmed().isEmpty())
      throw ProfileSyncError(QStringLiteral("Profile catalogue member '%1' has an entry without %2.")
                                 .arg(QLatin1String(member), QLatin1String(required)));
  }
  return *it;
}

// Python's truth on a flag: missing, null, 0, false, empty text give `fallback`, else the number.
qint64 flag_or(const Json& row, const char* key, qint64 fallback) {
  const auto it = row.find(key);
  if (it == row.end() || _json_is_empty(*it)) return fallback;
  return _json_int(*it);
}

qint64 deleted_flag(const Json& row) {
  const auto it = row.find("is_deleted");
  return it == row.end() || it->is_null() ? 0 : _json_int(*it);
}

void log_info(const QString& message) { qCInfo(lc_config).noquote() << message; }

}  // namespace

bool ProfileSyncService::run_profile_reconciliation(QList<QVariantMap>* deleted_profiles) {
  try {
    // 1-2: what this installation holds and what it has deleted.
    Json raw_local = Json::object();
    for (const Row& row :
         db.fetch_all(QStringLiteral("SELECT id, name, COALESCE(is_deleted, 0) as is_deleted FROM profiles"))) {
      const Json record = row_json(row);
      if (deleted_flag(record) != 0) continue;
      raw_local[text_of(record, "id").trimmed().toStdString()] = record;
    }
    QStringList local_deleted;
    for (const Row& row : db.fetch_all(QStringLiteral("SELECT profile_id FROM deleted_profiles")))
      local_deleted << row.value(QStringLiteral("profile_id")).toString().trimmed();

    // 3-4: the cloud's catalogue, checked whole before anything changes.
    const Json reply = _request_json(QStringLiteral("GET"), CATALOG_ENDPOINT());
    Json raw_remote = Json::object();
    for (const Json& element : catalogue_list(reply, "profiles", "id"))
      raw_remote[text_of(element, "id").trimmed().toStdString()] = element;
    QStringList remote_deleted;
    for (const Json& element : catalogue_list(reply, "deleted_profiles", "profile_id"))
      remote_deleted << text_of(element, "profile_id").trimmed();

    // 5-6: names first; then both catalogues again, as the renames left them.
    _resolve_cross_catalog_name_conflicts(raw_local, raw_remote);
    const ProfileMap local_profiles = fetch_local_profiles();
    const ProfileMap remote_profiles = fetch_vps_profiles();

    // 7: deleted at the cloud.
    for (const QString& id : remote_deleted) {
      const std::string key = id.toStdString();
      if (!holds(local_profiles, key)) continue;
      const QString name = name_in(local_profiles, key);
      log_info(QStringLiteral("[SYNC] Profil (") + name + QStringLiteral(") VPS'te silinmiş. Lokalde de siliniyor..."));
      delete_local_profile(id, QString(), QString(), false);
      if (deleted_profiles)
        deleted_profiles->append({{QStringLiteral("profile_id"), id}, {QStringLiteral("profile_name"), name}});
    }

    // 8: deleted here.
    for (const QString& id : local_deleted) {
      const std::string key = id.toStdString();
      if (!holds(remote_profiles, key)) continue;
      log_info(QStringLiteral("[SYNC] Profil (") + name_in(remote_profiles, key) +
               QStringLiteral(") lokalde silinmiş. VPS'ten siliniyor..."));
      delete_remote_profile(id);
    }

    // 9-11: a tombstone on either side keeps the profile from travelling in either direction; a
    // live profile with a tombstone of its own would otherwise be refused at every run.
    const QSet<QString> remote_gone(remote_deleted.begin(), remote_deleted.end());
    const QSet<QString> local_gone(local_deleted.begin(), local_deleted.end());
    for (const std::string& key : sorted_keys(local_profiles)) {
      const QString id = QString::fromStdString(key);
      if (remote_gone.contains(id) || local_gone.contains(id) || holds(remote_profiles, key)) continue;
      log_info(QStringLiteral("[SYNC] Profil (") + name_in(local_profiles, key) +
               QStringLiteral(") VPS'te yok. VPS'e gönderiliyor..."));
      push_profile_to_vps(local_profiles.at(key));
    }
    for (const std::string& key : sorted_keys(remote_profiles)) {
      const QString id = QString::fromStdString(key);
      if (local_gone.contains(id) || holds(local_profiles, key)) continue;
      log_info(QStringLiteral("[SYNC] Profil (") + name_in(remote_profiles, key) +
               QStringLiteral(") lokalde yok. VPS'ten indiriliyor..."));
      pull_profile_to_local(id);
    }
    return true;
  } catch (const std::exception& error) {
    qCCritical(lc_config).noquote() << QStringLiteral("[SYNC] Profil eşitleme başarısız oldu: ") +
                                           QString::fromUtf8(error.what());
    return false;
  }
}

ProfileMap ProfileSyncService::fetch_local_profiles() {
  const QString updated = db.has_column(QStringLiteral("profiles"), QStringLiteral("updated_at"))
                              ? QStringLiteral("COALESCE(updated_at, created_at, NOW())")
                              : QStringLiteral("COALESCE(created_at, NOW())");
  const Rows rows = db.fetch_all(QStringLiteral("SELECT id, name, is_active, COALESCE(is_deleted, 0) AS is_deleted, ") +
                                 updated +
                                 QStringLiteral(" AS updated_at FROM profiles WHERE COALESCE(is_deleted, 0) = 0 "
                                                "ORDER BY name ASC"));
  return _profile_rows_to_map(rows_json(rows));
}

ProfileMap ProfileSyncService::fetch_vps_profiles() { return _fetch_remote_catalog().first; }

std::pair<ProfileMap, SnapshotJson> ProfileSyncService::_fetch_remote_catalog() {
  const Json reply = _request_json(QStringLiteral("GET"), CATALOG_ENDPOINT());
  const auto member = [&](const char* key) {
    const auto it = reply.find(key);
    return it == reply.end() ? Json() : *it;
  };
  return {_profile_rows_to_map(member("profiles")), _tombstone_rows_to_map(member("deleted_profiles"))};
}

ProfileMap ProfileSyncService::_profile_rows_to_map(const SnapshotJson& rows) {
  ProfileMap out = Json::object();
  if (!rows.is_array()) return out;
  for (const Json& row : rows) {
    if (!row.is_object()) continue;
    const QString id = first_text(row, "id", "profile_id");
    if (id.isEmpty()) continue;
    Json record = Json::object();
    record["id"] = id.toStdString();
    record["name"] = text_of(row, "name").trimmed().toStdString();
    record["is_active"] = flag_or(row, "is_active", 1);
    record["is_deleted"] = deleted_flag(row);
    record["updated_at"] = text_of(row, "updated_at").toStdString();
    out[id.toStdString()] = std::move(record);
  }
  return out;
}

SnapshotJson ProfileSyncService::_tombstone_rows_to_map(const SnapshotJson& rows) {
  Json out = Json::object();
  if (!rows.is_array()) return out;
  for (const Json& row : rows) {
    if (!row.is_object()) continue;
    const QString id = first_text(row, "profile_id", "id");
    if (id.isEmpty()) continue;
    Json record = Json::object();
    record["profile_id"] = id.toStdString();
    record["profile_name"] = first_text(row, "profile_name", "name").toStdString();
    record["transaction_uuid"] = text_of(row, "transaction_uuid").trimmed().toStdString();
    record["device_id"] = text_of(row, "device_id").trimmed().toStdString();
    record["deleted_at"] = text_of(row, "deleted_at").toStdString();
    out[id.toStdString()] = std::move(record);
  }
  return out;
}

SnapshotJson ProfileSyncService::_fetch_local_tombstones() {
  return _tombstone_rows_to_map(rows_json(db.fetch_all(
      QStringLiteral("SELECT profile_id, profile_name, transaction_uuid, device_id, deleted_at FROM deleted_profiles "
                     "ORDER BY deleted_at ASC"))));
}

SnapshotJson ProfileSyncService::detect_missing_local(const ProfileMap& local_profiles,
                                                      const ProfileMap& remote_profiles) {
  Json out = Json::array();
  for (const std::string& id : sorted_keys(remote_profiles))
    if (!holds(local_profiles, id)) out.push_back(remote_profiles.at(id));
  return out;
}

SnapshotJson ProfileSyncService::detect_missing_remote(const ProfileMap& local_profiles,
                                                       const ProfileMap& remote_profiles) {
  Json out = Json::array();
  for (const std::string& id : sorted_keys(local_profiles))
    if (!holds(remote_profiles, id)) out.push_back(local_profiles.at(id));
  return out;
}

bool ProfileSyncService::_reconcile_deletions(const ProfileMap& local_profiles, const ProfileMap& remote_profiles,
                                              const SnapshotJson& local_tombstones,
                                              const SnapshotJson& remote_tombstones) {
  bool had_errors = false;
  const auto settle = [&](const SnapshotJson& tombstones, const ProfileMap& holder, const char* failure,
                          auto&& action) {
    for (const std::string& key : sorted_keys(tombstones)) {
      if (!holds(holder, key)) continue;
      const QString id = QString::fromStdString(key);
      try {
        const Json& tombstone = tombstones.at(key);
        QString transaction = text_of(tombstone, "transaction_uuid").trimmed();
        if (transaction.isEmpty()) transaction = new_uuid();
        action(id, text_of(tombstone, "profile_name"), transaction);
      } catch (const std::exception& error) {
        qCCritical(lc_config).noquote() << QString::fromLatin1(failure).arg(id, QString::fromUtf8(error.what()));
        had_errors = true;
      }
    }
  };
  settle(remote_tombstones, local_profiles, "Remote tombstone apply failed for profile_id=%1: %2",
         [this](const QString& id, const QString& name, const QString& transaction) {
           apply_remote_profile_deletion(id, name, transaction);
         });
  settle(local_tombstones, remote_profiles, "Remote tombstone push failed for profile_id=%1: %2",
         [this](const QString& id, const QString& name, const QString& transaction) {
           delete_remote_profile(id, name, transaction);
         });
  return had_errors;
}

bool ProfileSyncService::_reconcile_shared_profiles(const ProfileMap& local_profiles,
                                                    const ProfileMap& remote_profiles) {
  bool had_errors = false;
  for (const std::string& key : sorted_keys(local_profiles)) {
    if (!holds(remote_profiles, key)) continue;
    try {
      const Json& local = local_profiles.at(key);
      const Json& remote = remote_profiles.at(key);
      const auto triple = [](const Json& row) {
        return std::make_tuple(text_of(row, "name"), flag_or(row, "is_active", 1), deleted_flag(row));
      };
      if (triple(local) != triple(remote)) _upsert_local_profile(remote);
    } catch (const std::exception& error) {
      qCCritical(lc_config).noquote() << QStringLiteral("Shared profile metadata reconcile failed for profile_id=%1: %2")
                                             .arg(QString::fromStdString(key), QString::fromUtf8(error.what()));
      had_errors = true;
    }
  }
  return had_errors;
}

}  // namespace core
