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
#include <utility>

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

// A profile map: profile id (trimmed text) -> row object, in the order the rows came.
using ProfileMap = SnapshotJson;

// The form profile names are compared in: outer white space dropped, inner runs of Unicode white
// space made one blank, then full default case folding ("İ" -> "i" + U+0307, "ı" stays). Null
// gives empty text.
QString _normalize_profile_name(const QString& name);
QString _normalize_profile_name(const SnapshotJson& name);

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

  // Whole profiles to and from the cloud (profile_transfer.cpp). Each raises on failure; the id
  // and tombstone checks come before any request. After a transfer the profile's pull cursor
  // takes the reply's max_event_id (missing, empty or <= 0 leaves it as it was).
  SnapshotJson push_profile_to_vps(const SnapshotJson& profile, const QString& transaction_uuid = QString());
  // A download never writes a snapshot whose own profile id differs from the one asked for.
  SnapshotJson pull_profile_to_local(const QString& profile_id, const QString& transaction_uuid = QString());
  SnapshotJson pull_profile_to_local(const SnapshotJson& profile, const QString& transaction_uuid = QString());
  SnapshotJson delete_remote_profile(const QString& profile_id, const QString& profile_name = QString(),
                                     const QString& transaction_uuid = QString());
  SnapshotJson _export_remote_profile(const QString& profile_id);
  SnapshotJson _import_remote_profile(const SnapshotJson& snapshot, const QString& transaction_uuid);
  // Publishes one catalogue row as an UPDATE event of `profiles`; raises unless the reply's
  // status is "ok" (any letter case).
  void _push_remote_profile_metadata(const SnapshotJson& profile_row);

  // Catalogue reconciliation (profile_reconciliation.cpp): true when every step ran; an error
  // ends the run, is logged and gives false. `deleted_profiles`, when given, receives
  // {"profile_id", "profile_name"} for each profile the run deleted here because the cloud had
  // deleted it, also when a later step fails.
  bool run_profile_reconciliation(QList<QVariantMap>* deleted_profiles = nullptr);
  ProfileMap fetch_local_profiles();
  ProfileMap fetch_vps_profiles();
  // The catalogue's profiles and its tombstones (profile id -> tombstone record).
  std::pair<ProfileMap, SnapshotJson> _fetch_remote_catalog();
  // Records {id, name, is_active, is_deleted, updated_at}; rows without an id or that are no
  // object are skipped, a later row replaces an earlier one. A flag that is no whole number raises.
  static ProfileMap _profile_rows_to_map(const SnapshotJson& rows);
  // Records {profile_id, profile_name, transaction_uuid, device_id, deleted_at}, keyed by id.
  static SnapshotJson _tombstone_rows_to_map(const SnapshotJson& rows);
  SnapshotJson _fetch_local_tombstones();
  // Copies of the records whose id the other map lacks, in ascending id order (a JSON list).
  static SnapshotJson detect_missing_local(const ProfileMap& local_profiles, const ProfileMap& remote_profiles);
  static SnapshotJson detect_missing_remote(const ProfileMap& local_profiles, const ProfileMap& remote_profiles);
  // Per-profile variants of the run's steps; a failing profile is logged and the loop goes on.
  // Each returns true when at least one profile failed.
  bool _reconcile_deletions(const ProfileMap& local_profiles, const ProfileMap& remote_profiles,
                            const SnapshotJson& local_tombstones, const SnapshotJson& remote_tombstones);
  bool _reconcile_shared_profiles(const ProfileMap& local_profiles, const ProfileMap& remote_profiles);

  // Gives every profile of a name shared across both catalogues a numbered name of its own, on
  // the sides that hold it (profile_name_conflicts.cpp). True when a rename failed somewhere.
  bool _resolve_cross_catalog_name_conflicts(const ProfileMap& local_profiles, const ProfileMap& remote_profiles);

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
