#pragma once

// Profile sync: keeps the catalogue of profiles equal between the local database and the cloud
// service. This file holds the service object and the local side of a profile's life: creating a
// profile with its starter rows, deleting one behind a tombstone, and the small tests and ids the
// sync code asks for. Nothing here queues a change event: the catalogue reconciliation uploads new
// profiles and carries tombstones to the cloud.

#include "core/database/db_adapters.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>

namespace core {

class TenantManager;

// The current UTC time as "YYYY-MM-DD HH:MM:SS", the form the profile-sync tables store.
QString _utc_sql_now();

// Tables the snapshot discovery leaves out even when they carry a profile_id column.
const QStringList& PROFILE_SYNC_EXCLUDED_TABLES();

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
