/*
 * Builds the user store of a profile: construction makes sure an administrator exists and brings
 * the stored hashes in line, and the remaining methods read users and decide who may sign in. The
 * passwordless rule runs through several of them: it holds when the profile has no password, no
 * active staff and exactly one distinct active account, an administrator with an empty hash. Row
 * changes that other devices should learn of are made in a transaction that also queues their sync
 * event with before and after snapshots. An empty profile id argument means the store's own
 * profile.
 */
#include "core/auth/auth_repository.h"

#include "core/auth/auth_internal.h"
#include "core/auth/password_hash.h"
#include "core/records/sync_support.h"
#include "core/ids.h"
#include "core/text_case.h"

#include <set>
#include <utility>

namespace core::auth {

using core::db::queue_row_sync_event;
using core::db::SYNC_ACTION_ADD;
using core::db::SYNC_ACTION_UPDATE;

namespace {

QString row_text(const Row& row, const char* key) { return detail::value_text(row.value(QString::fromLatin1(key))); }

}  // namespace

// The order matters. The administrator must exist before the two hash steps look for one, and
// publishing comes after the repairs. The hash steps do not undo each other: the first stops when
// a profile password is in force, the second when none is.
AuthRepository::AuthRepository(BaseDBAdapter& adapter, const QString& pid) : db(adapter), profile_id(pid) {
  ensure_default_admin();
  _normalize_passwordless_admin_state(profile_id);
  _sync_admin_password_with_profile_password();
  _publish_current_profile_password_settings_once();
  _publish_existing_user_access_state_once();
}

QString AuthRepository::_pid(const QString& pid) const { return pid.isEmpty() ? profile_id : pid; }

void AuthRepository::log_audit(const QString& user_name, const QString& action, const QString& target_table,
                               const QString& target_id, const QString& details) {
  // The entry goes under the store's own profile. A null details text is replaced by an empty one,
  // so that the column is not given a null.
  try {
    db.execute_non_query(QStringLiteral("INSERT INTO audit_logs (id, profile_id, user_name, action, target_table, "
                                        "target_id, details) VALUES (%s, %s, %s, %s, %s, %s, %s)"),
                         Params{new_uuid(), profile_id, user_name, action, target_table, target_id,
                                details.isNull() ? QString(QLatin1String("")) : details});
  } catch (const std::exception& e) {
    qCCritical(lc_auth).noquote() << QStringLiteral("Audit log yazilamadi: ") + QString::fromUtf8(e.what());
  }
}

QString AuthRepository::_hash_password(const QString& password, const QByteArray& salt) const {
  return make_password_hash(password, salt);
}

QString AuthRepository::hash_password(const QString& password) const { return _hash_password(password); }

bool AuthRepository::_verify_pbkdf2_hash(const QString& password_input, const QString& stored_hash) const {
  return verify_pbkdf2_hash(password_input, stored_hash);
}

// An inactive administrator counts as existing, because the query does not test is_active; just
// missing or deleted ones lead to a new row. The new account starts with an empty hash, which
// permits passwordless entry while the other conditions hold. If the profile already has a
// password, the later construction step copies its hash into this row.
void AuthRepository::ensure_default_admin() {
  const std::optional<Row> existing = db.fetch_one(
      QStringLiteral("SELECT id FROM users WHERE profile_id = %s AND role = 'admin' AND is_deleted = 0 "
                     "ORDER BY created_at ASC LIMIT 1"),
      Params{profile_id});
  if (existing) return;
  const QString admin_id = new_uuid();
  db.transaction_scope([&](Cursor& cur) {
    cur.execute(QStringLiteral("INSERT INTO users (id, profile_id, username, full_name, password_hash, role) "
                               "VALUES (%s, %s, %s, %s, %s, 'admin')"),
                Params{admin_id, profile_id, QStringLiteral("admin"), QStringLiteral("Yönetici"),
                       QString(QLatin1String(""))});
    // Read back through the same cursor, inside the transaction, so the event carries the row as
    // the database stored it, with values the INSERT did not name.
    const std::optional<OrderedRow> after =
        core::db::fetch_row_snapshot_by_id(db, QStringLiteral("users"), admin_id, profile_id, &cur);
    queue_row_sync_event(db, QStringLiteral("users"), profile_id, QString::fromLatin1(SYNC_ACTION_ADD), admin_id,
                         std::nullopt, after, &cur, new_uuid(),
                         OrderedRow{{QStringLiteral("source"), QStringLiteral("AuthRepository.ensure_default_admin")}});
  });
}

// The sort order decides which account _get_unique_active_users keeps: among accounts with the
// same name and role, the one created first.
Rows AuthRepository::_get_active_users(const QString& pid) {
  const Rows rows = db.fetch_all(
      QStringLiteral("SELECT id, username, full_name, role, password_hash FROM users "
                     "WHERE profile_id = %s AND is_active = 1 AND is_deleted = 0 "
                     "ORDER BY CASE WHEN role = 'admin' THEN 0 ELSE 1 END, created_at ASC, full_name ASC"),
      Params{_pid(pid)});
  return rows;
}

// Keeps the first row for each pair of name and role: "Ali" and "ali " with the same role become
// one, while the same name under two roles stays as two. The passwordless checks count this list,
// so a duplicated administrator still counts as one account.
Rows AuthRepository::_get_unique_active_users(const QString& pid) {
  Rows out;
  std::set<std::pair<QString, QString>> seen;
  for (const Row& row : _get_active_users(pid)) {
    const std::pair<QString, QString> key{core::unicode_lower(row_text(row, "username").trimmed()),
                                          core::unicode_lower(row_text(row, "role").trimmed())};
    if (!seen.insert(key).second) continue;
    out.append(row);
  }
  return out;
}

// Inactive users are found as well, so a caller that needs an active one must check the row's
// is_active.
std::optional<Row> AuthRepository::get_user_by_id(const QString& user_id) {
  return db.fetch_one(QStringLiteral("SELECT * FROM users WHERE id = %s AND profile_id = %s AND is_deleted = 0"),
                      Params{user_id, profile_id});
}

std::optional<Row> AuthRepository::get_user_by_username(const QString& username) {
  return db.fetch_one(
      QStringLiteral("SELECT * FROM users WHERE username = %s AND profile_id = %s AND is_deleted = 0 LIMIT 1"),
      Params{username, profile_id});
}

Rows AuthRepository::get_all_users(bool active_only) {
  QString sql = QStringLiteral("SELECT id, username, full_name, role FROM users WHERE profile_id = %s AND is_deleted = 0");
  // Appended before the ORDER BY, since the condition has to stand in the WHERE part.
  if (active_only) sql += QStringLiteral(" AND is_active = 1");
  sql += QStringLiteral(" ORDER BY full_name ASC");
  return db.fetch_all(sql, Params{profile_id});
}

QStringList AuthRepository::get_user_permissions(const QString& user_id) {
  QStringList out;
  for (const Row& row : db.fetch_all(QStringLiteral("SELECT permission_code FROM user_permissions WHERE user_id = %s"),
                                     Params{user_id}))
    out.append(row_text(row, "permission_code"));
  return out;
}

QStringList AuthRepository::get_access_scopes(const QString& user_id, const QString& scope_type) {
  QStringList out;
  for (const Row& row : db.fetch_all(
           QStringLiteral("SELECT target_id FROM user_access_scopes WHERE user_id = %s AND scope_type = %s"),
           Params{user_id, scope_type}))
    out.append(row_text(row, "target_id"));
  return out;
}

bool AuthRepository::_has_active_non_admin_users(const QString& pid) {
  return db
      .fetch_one(QStringLiteral("SELECT id FROM users WHERE profile_id = %s AND is_active = 1 AND is_deleted = 0 "
                                "AND role <> 'admin' LIMIT 1"),
                 Params{_pid(pid)})
      .has_value();
}

// Gives a user just when entry without a password is open and there is no doubt who enters; in
// other cases the result is empty. The account must also have no hash of its own, even when the
// profile has no password.
std::optional<OrderedRow> AuthRepository::get_passwordless_bootstrap_user(const QString& given_pid) {
  const QString pid = _pid(given_pid);
  if (has_admin_password(pid)) return std::nullopt;
  if (_has_active_non_admin_users(pid)) return std::nullopt;
  const Rows users = _get_unique_active_users(pid);
  if (users.size() != 1) return std::nullopt;
  const Row& user = users.front();
  if (row_text(user, "role") != QLatin1String("admin")) return std::nullopt;
  if (!row_text(user, "password_hash").trimmed().isEmpty()) return std::nullopt;
  const QString username = row_text(user, "username");
  QString full_name = row_text(user, "full_name");
  // The display name falls back to the user name and then to a fixed title, so the result has a
  // name even when both columns are empty.
  if (full_name.isEmpty()) full_name = username;
  if (full_name.isEmpty()) full_name = QStringLiteral("Yönetici");
  return OrderedRow{{QStringLiteral("id"), user.value(QStringLiteral("id"))},
                    {QStringLiteral("username"), username},
                    {QStringLiteral("full_name"), full_name},
                    {QStringLiteral("role"), QStringLiteral("admin")}};
}

// Applies the conditions of get_passwordless_bootstrap_user to a given user id. They are read
// afresh from the database on each call, so a profile password or staff member added since the
// user was offered closes this way in.
bool AuthRepository::can_passwordless_login(const QString& user_id, const QString& given_pid) {
  const QString pid = _pid(given_pid);
  const std::optional<Row> user = db.fetch_one(
      QStringLiteral("SELECT id, role, password_hash FROM users WHERE id = %s AND profile_id = %s "
                     "AND is_active = 1 AND is_deleted = 0 LIMIT 1"),
      Params{user_id, pid});
  if (!user) return false;
  if (row_text(*user, "role") != QLatin1String("admin")) return false;
  if (has_admin_password(pid)) return false;
  if (_has_active_non_admin_users(pid)) return false;
  if (!row_text(*user, "password_hash").trimmed().isEmpty()) return false;
  return _get_unique_active_users(pid).size() == 1;
}

// Empties a hash left on the sole administrator after the profile password is gone; otherwise the
// passwordless checks, which need an empty hash, would keep refusing that account. Two
// administrators with different names make the count 2 and nothing is changed. The reads come
// before the try, so their errors reach the caller, while a failed update is swallowed.
void AuthRepository::_normalize_passwordless_admin_state(const QString& given_pid) {
  const QString pid = _pid(given_pid);
  if (has_admin_password(pid) || _has_active_non_admin_users(pid)) return;
  const Rows users = _get_unique_active_users(pid);
  if (users.size() != 1) return;
  const Row& user = users.front();
  if (row_text(user, "role") != QLatin1String("admin")) return;
  if (row_text(user, "password_hash").trimmed().isEmpty()) return;
  const QString user_id = row_text(user, "id");
  try {
    db.transaction_scope([&](Cursor& cur) {
      // The before snapshot has to be taken ahead of the UPDATE, and both use the transaction's
      // cursor so that they see its own changes.
      const auto before = core::db::fetch_row_snapshot_by_id(db, QStringLiteral("users"), user_id, pid, &cur);
      cur.execute(QStringLiteral("UPDATE users SET password_hash = %s WHERE id = %s AND profile_id = %s"),
                  Params{QString(QLatin1String("")), user_id, pid});
      const auto after = core::db::fetch_row_snapshot_by_id(db, QStringLiteral("users"), user_id, pid, &cur);
      queue_row_sync_event(
          db, QStringLiteral("users"), pid, QString::fromLatin1(SYNC_ACTION_UPDATE), user_id, before, after, &cur,
          new_uuid(),
          OrderedRow{{QStringLiteral("source"), QStringLiteral("AuthRepository._normalize_passwordless_admin_state")}});
    });
  } catch (const std::exception&) {
    // Dropped on purpose: the administrator keeps the hash and signs in with it.
  }
}

// Checks in a fixed order: the user must be active, then passwordless entry is tried, then the
// stored hash by its format. A legacy hash that matches is replaced by the current format, as the
// plain password is available here.
bool AuthRepository::verify_credentials(const QString& user_id, const QString& password_input) {
  const std::optional<Row> row = db.fetch_one(
      QStringLiteral("SELECT password_hash FROM users WHERE id = %s AND profile_id = %s AND is_deleted = 0 "
                     "AND is_active = 1"),
      Params{user_id, profile_id});
  if (!row) return false;
  const QString password = password_input.isNull() ? QString(QLatin1String("")) : password_input;
  // Passwordless entry is tried for an empty input alone; a typed password goes on to the hash
  // check. If the rule does not hold, the empty input is treated like other passwords.
  if (password.isEmpty() && can_passwordless_login(user_id, profile_id)) return true;
  const QString stored = row_text(*row, "password_hash").trimmed();
  // An account without a hash accepts no typed password; its one way in is the passwordless rule
  // above.
  if (stored.isEmpty()) return false;
  if (is_legacy_hash(stored)) {
    if (!verify_legacy_hash(password, stored)) return false;
    // The upgraded value stays on this device: no change event is queued for it.
    db.execute_non_query(QStringLiteral("UPDATE users SET password_hash=%s WHERE id=%s"),
                         Params{_hash_password(password), user_id});
    return true;
  }
  // The current format is salt and key joined by "$", so a text without that sign is neither
  // format and is refused before verification.
  if (!stored.contains(QLatin1Char('$'))) return false;
  return verify_pbkdf2_hash(password, stored);
}

}  // namespace core::auth
