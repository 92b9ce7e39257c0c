#pragma once

// Profile sync: keeps the catalogue of profiles equal between the local database and the cloud
// service. The service object holds the local side of a profile's life (creating a profile with
// its starter rows, deleting one behind a tombstone, the small tests and ids the sync code asks
// for), whole-profile snapshots ("profile-sync-v1") and their import, and the one request helper
// of its cloud calls. Nothing here queues a change event: the catalogue reconciliation uploads new
// profiles and carries tombstones to the cloud.

#include "core/database/db_adapters.h"
#include "core/errors.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

namespace core {

class TenantManager;

// The current UTC time as "YYYY-MM-DD HH:MM:SS", the form the profile-sync tables store.
QString _utc_sql_now();

// Tables the snapshot discovery leaves out even when they carry a profile_id column.
const QStringList& PROFILE_SYNC_EXCLUDED_TABLES();

// Tables whose rows come first in a snapshot and in its import, in this order.
const QStringList& PROFILE_SYNC_PRIORITY_TABLES();

// A failed cloud call of profile sync, or a snapshot the import refuses.
class ProfileSyncError : public RidodaError {
 public:
  using RidodaError::RidodaError;
};

// A snapshot and its row maps as JSON: member order kept, decimals as text with their scale.
using SnapshotJson = nlohmann::ordered_json;

// The entries of a row whose key passes _is_safe_identifier, in the row's order; a non-object
// gives an empty object.
SnapshotJson _normalize_row(const SnapshotJson& row);
// The given names without empty ones and repeats: the priority tables in their order, then the
// rest by code point.
QStringList _order_profile_tables(const QStringList& table_names);

// The longest profile name `profiles.name` (VARCHAR(100), counted in characters) holds.
inline constexpr int PROFILE_NAME_MAX_LENGTH = 100;

class ProfileSyncService {
 public:
  // `tenant_manager` is not owned; without one the service makes its own. A time-out of 0 means
  // 20 seconds, a fraction is cut off, and it never goes below 5; a non-finite one raises.
  explicit ProfileSyncService(BaseDBAdapter& db, TenantManager* tenant_manager = nullptr,
                              double request_timeout_seconds = 20);
  ~ProfileSyncService();
  ProfileSyncService(const ProfileSyncService&) = delete;
  ProfileSyncService& operator=(const ProfileSyncService&) = delete;

  BaseDBAdapter& db;
  TenantManager* tenant_manager = nullptr;
  int request_timeout_seconds = 20;
  // The platform the request rules follow ("macos" or another); tests may pretend one.
  std::function<QString()> _detect_runtime_platform;

  static QString CATALOG_ENDPOINT();
  static QString EXPORT_ENDPOINT();
  static QString IMPORT_ENDPOINT();
  static QString DELETE_ENDPOINT();
  static QString PUSH_ENDPOINT();

  // {"Authorization": "Bearer <token>"}; raises ProfileSyncError "API token is missing or
  // expired." without a token.
  QMap<QString, QString> _auth_headers() const;
  // The payload as JSON can carry it (dates as ISO text, decimals with their scale); a value the
  // encoder refuses makes every top-level value its text. A non-map gives an empty object.
  SnapshotJson _json_ready_payload(const QVariant& payload) const;
  SnapshotJson _json_ready_payload(const SnapshotJson& payload) const;
  // One cloud call; returns the answer object when it reports success and raises
  // ProfileSyncError with the answer's message otherwise. A GET sends no body.
  SnapshotJson _request_json(const QString& method, const QString& url,
                             const SnapshotJson& payload = SnapshotJson()) const;

  // The whole profile as a "profile-sync-v1" snapshot; raises "Local profile not found: <id>".
  SnapshotJson _export_local_profile(const QString& profile_id);
  QStringList _discover_profile_tables();
  SnapshotJson _fetch_rows_by_user_ids(const QString& table_name, const QStringList& user_ids);

  // Writes a snapshot in one transaction, without change events. Only the profile tables and the
  // two user tables are written, and only rows of the snapshot's own profile and users.
  void _import_local_snapshot(const SnapshotJson& snapshot);
  void _upsert_row_with_cursor(Cursor& cursor, const QString& table_name, const SnapshotJson& row);
  void _upsert_profile_row_with_cursor(Cursor& cursor, const SnapshotJson& row);
  void _upsert_local_profile(const SnapshotJson& profile_row);

  // {"id", "name"}. Raises ValidationError "Profile name is required." / "Profile already
  // exists." / a Turkish text naming the length limit, before anything is written; a database
  // error (a deleted profile still holding the name) rolls back and passes.
  QVariantMap create_local_profile(const QString& profile_name,
                                   const QString& source = QStringLiteral("profile.create"));
  // Tombstone, queue purge, pull cursor and every row of the profile in one transaction;
  // {"profile_id"}. An empty id is refused with "profile_id is required.".
  QVariantMap delete_local_profile(const QString& profile_id, const QString& profile_name = QString(),
                                   const QString& source = QString(), bool queue_remote_delete = true,
                                   const QString& transaction_uuid = QString());
  // A deletion that came from the cloud. For an id without an active local profile only the
  // tombstone is written (rows stay) and the result carries "already_deleted" true.
  QVariantMap apply_remote_profile_deletion(const QString& profile_id, const QString& profile_name = QString(),
                                            const QString& transaction_uuid = QString());

  bool has_local_profile(const QString& profile_id);
  bool has_local_tombstone(const QString& profile_id);
  bool is_local_profile_initialized(const QString& profile_id);

  bool _has_local_tombstone(const QString& profile_id);
  // Adds the default settings a profile lacks; existing rows keep their value and type.
  void _ensure_default_local_profile_settings(const QString& profile_id, Cursor& cursor);
  void _record_local_tombstone(const QString& profile_id, const QString& profile_name,
                               const QString& transaction_uuid, Cursor& cursor,
                               const QString& device_id = QString());
  void _purge_local_profile_queue(const QString& profile_id, Cursor& cursor);
  void _clear_local_profile_sync_state(const QString& profile_id, Cursor& cursor);
  // Children before parents, so the foreign keys hold without switching their checks off.
  void _delete_profile_with_cursor(const QString& profile_id, Cursor& cursor);
  // Replaces the profile's pull cursor (a smaller id moves it back); ids <= 0 write nothing.
  void _set_local_profile_cursor(const QString& profile_id, const QVariant& event_id);
  // This database's device id, created once. An id that could not be stored is still returned.
  QString _get_or_create_device_id();
  // The device id, or empty text when it cannot be had.
  QString _safe_device_id();

  // The default settings of a new profile: (key, value, type) in writing order.
  struct DefaultSetting {
    const char* key;
    const char* value;
    const char* type;
  };
  static const QList<DefaultSetting>& default_profile_settings();

 private:
  std::unique_ptr<TenantManager> own_tenant_manager_;
};

}  // namespace core
