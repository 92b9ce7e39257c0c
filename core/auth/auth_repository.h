#pragma once

// The user store of one profile: users, roles, permission codes, access scopes, the profile
// password and the audit log. Every construction repairs and republishes the profile's user state
// before the store is used. The sign-in and staff dialogs that sit on top of it live in ui/.

#include "core/records/change_capture.h"
#include "core/database/db_adapters.h"
#include "core/errors.h"

#include <QList>
#include <QLoggingCategory>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>
#include <utility>

Q_DECLARE_LOGGING_CATEGORY(lc_auth)  // "core.auth"

namespace core::auth {

// Refused user operations ("Kullanici bulunamadi", "Cannot create staff without profile password").
using ValidationError = core::ValidationError;

using core::db::OrderedRow;

// Process-wide records of what has been published in this run. Keys of the profile password set
// are "<profile id>:<1|0>:<hash>"; keys of the access set are trimmed profile ids.
// Both are read and added to under one lock; each function gives a copy.
QSet<QString> _PROFILE_PASSWORD_SYNC_PUBLISHED();
QSet<QString> _USER_ACCESS_SYNC_PUBLISHED();

// The user's custom colour themes (custom_themes.json of the data folder): theme name -> colour
// map. Missing file, broken JSON (logged) or a non-object gives an empty map.
QVariantMap _load_custom_themes();

// A stored flag in any of the forms writers leave ("1", "true", "on", true, 2.5, "\"x\""...).
bool _normalize_bool_setting(const QVariant& value);
// A stored text, bare or as a JSON string between double quotes, trimmed.
QString _normalize_string_setting(const QVariant& value);

// Scope types and the user-data keys whose lists fill them.
inline constexpr const char* SCOPE_DEPOT = "depot";
inline constexpr const char* SCOPE_CASH_ACCOUNT = "cash_account";
inline constexpr const char* SCOPE_CARD_ACCOUNT = "card_account";

class AuthRepository {
 public:
  // Keeps both, then runs the construction steps in order: ensure_default_admin,
  // _normalize_passwordless_admin_state, _sync_admin_password_with_profile_password,
  // _publish_current_profile_password_settings_once, _publish_existing_user_access_state_once.
  // A failure of the first two (their reads) reaches the caller.
  AuthRepository(BaseDBAdapter& db, const QString& profile_id);

  BaseDBAdapter& db;
  const QString profile_id;

  // ---- audit log, hashing, default administrator, active users ----

  // Never raises: a failure is logged as "Audit log yazilamadi: <error>".
  void log_audit(const QString& user_name, const QString& action, const QString& target_table,
                 const QString& target_id, const QString& details = QString());
  // Salt hex, "$", PBKDF2 key hex; a fresh 16-byte salt when `salt` is empty.
  QString _hash_password(const QString& password, const QByteArray& salt = QByteArray()) const;
  void ensure_default_admin();
  // id, username, full_name, role, password_hash of the active users, administrators first, then
  // by creation time and full name. An empty profile id means the store's own.
  Rows _get_active_users(const QString& profile_id = QString());
  // The same without a second account of the same (user name, role), compared trimmed and lower-cased.
  Rows _get_unique_active_users(const QString& profile_id = QString());

  // ---- user store and sign-in checks ----

  void _normalize_passwordless_admin_state(const QString& profile_id = QString());
  std::optional<Row> get_user_by_id(const QString& user_id);
  QString hash_password(const QString& password) const;
  std::optional<Row> get_user_by_username(const QString& username);
  bool has_admin_password(const QString& profile_id = QString());
  bool _has_active_non_admin_users(const QString& profile_id = QString());
  // id, username, full_name, role ("admin") of the administrator who enters without a password.
  std::optional<OrderedRow> get_passwordless_bootstrap_user(const QString& profile_id = QString());
  bool can_passwordless_login(const QString& user_id, const QString& profile_id = QString());

  // ---- profile password ----

  // One app_settings row and its change event in a transaction of its own.
  void _upsert_app_setting(const QString& profile_id, const QString& key, const QString& value,
                           const QString& setting_type);
  // (enabled, stored hash) read through the two normalisers.
  std::pair<bool, QString> get_profile_password_state(const QString& profile_id = QString());
  // Both settings rows and every administrator's hash in ONE transaction: a failing step, the
  // mirroring included, leaves the old password in place and raises.
  void set_profile_password(const QString& password_plain, const QString& profile_id = QString());
  // Both settings rows in one transaction, then the passwordless normalisation.
  void clear_profile_password(const QString& profile_id = QString());
  // Copies the hash into every non-deleted administrator in a transaction of its own; the number
  // of rows that changed, 0 on any failure (rolled back).
  int _update_admin_users_password_hash(const QString& password_hash, const QString& profile_id = QString());
  void _sync_admin_password_with_profile_password();
  void _publish_current_profile_password_settings_once();
  void _publish_existing_user_access_state_once();
  bool _verify_pbkdf2_hash(const QString& password_input, const QString& stored_hash) const;
  bool verify_profile_password(const QString& password_input, const QString& profile_id = QString(),
                               bool auto_upgrade_md5 = true);

  // ---- reads for the dialogs ----

  // id, username, full_name, role; ordered by full name.
  Rows get_all_users(bool active_only = true);
  bool verify_credentials(const QString& user_id, const QString& password_input);
  QStringList get_user_permissions(const QString& user_id);
  QStringList get_access_scopes(const QString& user_id, const QString& scope_type);

  // ---- user maintenance ----

  static QString _permission_record_id(const QString& user_id, const QString& permission_code);
  static QString _scope_record_id(const QString& user_id, const QString& scope_type, const QString& target_id);
  QList<OrderedRow> _fetch_user_permissions_rows(Cursor& cursor, const QString& user_id);
  QList<OrderedRow> _fetch_user_scope_rows(Cursor& cursor, const QString& user_id);
  // Raises ValidationError without a profile password; forces the role "employee".
  QString create_staff(const QVariantMap& user_data);
  // user_data: "username", "name", "password_hash" (required), "role", "permissions",
  // "allowed_depots", "allowed_cash_accounts", "allowed_card_accounts".
  QString create_user(const QVariantMap& user_data);
  // Name, an optional new hash, and the permission and scope lists replaced as a whole.
  void update_user(const QString& user_id, const QVariantMap& user_data);
  // Soft delete; permission and scope rows are removed. An unknown id does nothing.
  void delete_user(const QString& user_id);
  void _insert_scopes(Cursor& cursor, const QString& user_id, const QString& scope_type, const QVariant& items,
                      const QString& profile_id, const QString& transaction_uuid,
                      const QString& meta_source = QStringLiteral("user_scope"));

 private:
  QString _pid(const QString& profile_id) const;
  void _upsert_app_setting_on(Cursor& cursor, const QString& profile_id, const QString& key,
                              const QString& value, const QString& setting_type, const QString& transaction_uuid);
  // Raises on failure; an empty transaction uuid draws a fresh one per event.
  int _mirror_admin_hash(Cursor& cursor, const QString& password_hash, const QString& profile_id,
                         const QString& transaction_uuid);
  void _insert_permissions(Cursor& cursor, const QString& user_id, const QVariant& items,
                           const QString& transaction_uuid, const QString& meta_source);
  // Remove all rows of the user, with a DELETE event for each row read before (rows with an
  // empty code, type or target go without one).
  void _delete_permission_rows(Cursor& cursor, const QString& user_id, const QList<OrderedRow>& rows,
                               const QString& transaction_uuid, const QString& meta_source);
  void _delete_scope_rows(Cursor& cursor, const QString& user_id, const QList<OrderedRow>& rows,
                          const QString& transaction_uuid, const QString& meta_source);
};

}  // namespace core::auth
