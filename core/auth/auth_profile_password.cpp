/*
 * Keeps the profile password as two app_settings rows, a flag and a hash, and copies that hash to
 * the profile's administrators. Setting a password writes the rows and the copies under one
 * transaction and one transaction id, with the sync events queued through the same cursor. Two
 * construction steps build on this: one repairs administrators whose hash differs, the other
 * queues the current settings once per run for a given state. Checking a password can also write,
 * because a legacy hash is replaced after a match.
 */
#include "core/auth/auth_internal.h"
#include "core/auth/auth_repository.h"
#include "core/auth/password_hash.h"

#include "core/records/sync_support.h"
#include "core/ids.h"

#include <map>

namespace core::auth {

using core::db::queue_row_sync_event;
using core::db::setting_record_id;
using core::db::upsert_app_setting;
using core::db::SYNC_ACTION_UPDATE;

namespace {

const QStringList& setting_columns() {
  static const QStringList cols{QStringLiteral("profile_id"), QStringLiteral("setting_key"),
                                QStringLiteral("setting_value"), QStringLiteral("setting_type")};
  return cols;
}

// _mirror_admin_hash runs this before and after its UPDATE, so the filter must stay equal to that
// statement's WHERE; otherwise changed rows would get no event.
const QString& admins_query() {
  static const QString sql =
      QStringLiteral("SELECT * FROM users WHERE profile_id = %s AND role = 'admin' AND is_deleted = 0");
  return sql;
}

}  // namespace

std::pair<bool, QString> AuthRepository::get_profile_password_state(const QString& given_pid) {
  const Rows rows = db.fetch_all(
      QStringLiteral("SELECT setting_key, setting_value FROM app_settings WHERE profile_id = %s "
                     "AND setting_key IN ('password_enabled', 'password_hash')"),
      Params{_pid(given_pid)});
  QVariant flag;
  QVariant hash = QString(QLatin1String(""));
  for (const Row& row : rows) {
    const QString key = row.value(QStringLiteral("setting_key")).toString();
    if (key == QLatin1String("password_enabled")) flag = row.value(QStringLiteral("setting_value"));
    else if (key == QLatin1String("password_hash")) hash = row.value(QStringLiteral("setting_value"));
  }
  return {_normalize_bool_setting(flag), _normalize_string_setting(hash)};
}

// A flag that is on beside an empty hash does not count as a password here, whereas
// verify_profile_password refuses all input in that state.
bool AuthRepository::has_admin_password(const QString& given_pid) {
  const auto [enabled, hash] = get_profile_password_state(given_pid);
  return enabled && !hash.isEmpty();
}

void AuthRepository::_upsert_app_setting_on(Cursor& cur, const QString& pid, const QString& key, const QString& value,
                                            const QString& setting_type, const QString& transaction_uuid) {
  upsert_app_setting(db, cur, pid, key, value, setting_type,
                     transaction_uuid.isEmpty() ? new_uuid() : transaction_uuid,
                     QStringLiteral("AuthRepository._upsert_app_setting"));
}

void AuthRepository::_upsert_app_setting(const QString& pid, const QString& key, const QString& value,
                                         const QString& setting_type) {
  db.transaction_scope([&](Cursor& cur) { _upsert_app_setting_on(cur, pid, key, value, setting_type, QString()); });
}

// Reads the administrators, updates them in one statement, reads them again and queues an event
// for the rows that differ. With hashes A and B stored, B passed in and no other column changing,
// just the first row is queued and the result is 1.
int AuthRepository::_mirror_admin_hash(Cursor& cur, const QString& password_hash, const QString& pid,
                                       const QString& transaction_uuid) {
  cur.execute(admins_query(), Params{pid});
  // Taken before the cursor runs its next statement, as the names describe the query just
  // executed.
  const QStringList columns = cur.column_names();
  std::map<QString, OrderedRow> before_rows;
  for (const Row& row : cur.fetchall()) {
    const QString id = detail::value_text(row.value(QStringLiteral("id")));
    if (id.isEmpty()) continue;
    before_rows.emplace(id, OrderedRow::from_row(row, columns));
  }
  cur.execute(QStringLiteral("UPDATE users SET password_hash = %s WHERE profile_id = %s AND role = 'admin' "
                             "AND is_deleted = 0"),
              Params{password_hash, pid});
  if (before_rows.empty()) return 0;
  cur.execute(admins_query(), Params{pid});
  const QStringList after_columns = cur.column_names();
  const Rows after_rows = cur.fetchall();
  int changed = 0;
  for (const Row& row : after_rows) {
    const QString id = detail::value_text(row.value(QStringLiteral("id")));
    if (id.isEmpty()) continue;
    const OrderedRow after = OrderedRow::from_row(row, after_columns);
    const auto it = before_rows.find(id);
    std::optional<OrderedRow> before;
    if (it != before_rows.end()) before = it->second;
    // An administrator absent from the first read has no before image, so it is not skipped and
    // its event carries the after image alone.
    if (before && *before == after) continue;
    queue_row_sync_event(
        db, QStringLiteral("users"), pid, QString::fromLatin1(SYNC_ACTION_UPDATE), id, before, after, &cur,
        transaction_uuid.isEmpty() ? new_uuid() : transaction_uuid,
        OrderedRow{{QStringLiteral("source"), QStringLiteral("AuthRepository._update_admin_users_password_hash")}});
    ++changed;
  }
  return changed;
}

int AuthRepository::_update_admin_users_password_hash(const QString& password_hash, const QString& given_pid) {
  const QString pid = _pid(given_pid);
  try {
    // The catch lies outside the transaction scope, so the scope sees the exception before it is
    // swallowed. A result of 0 therefore means either that nothing changed or that the update
    // failed.
    return db.transaction_scope([&](Cursor& cur) { return _mirror_admin_hash(cur, password_hash, pid, QString()); });
  } catch (const std::exception&) {
    return 0;
  }
}

void AuthRepository::set_profile_password(const QString& password_plain, const QString& given_pid) {
  const QString pid = _pid(given_pid);
  // Hashed once for all uses: a fresh salt gives a different text on each call, and
  // _sync_admin_password_with_profile_password compares the stored texts for equality.
  const QString new_hash = _hash_password(password_plain);
  // One transaction and one transaction id: a password is set whole or not at all, so the
  // flag can never stand beside an old hash or administrators that do not share it.
  const QString tx = new_uuid();
  db.transaction_scope([&](Cursor& cur) {
    _upsert_app_setting_on(cur, pid, QStringLiteral("password_enabled"), QStringLiteral("1"), QStringLiteral("bool"),
                           tx);
    _upsert_app_setting_on(cur, pid, QStringLiteral("password_hash"), new_hash, QStringLiteral("str"), tx);
    _mirror_admin_hash(cur, new_hash, pid, tx);
  });
}

void AuthRepository::clear_profile_password(const QString& given_pid) {
  const QString pid = _pid(given_pid);
  const QString tx = new_uuid();
  db.transaction_scope([&](Cursor& cur) {
    _upsert_app_setting_on(cur, pid, QStringLiteral("password_enabled"), QStringLiteral("0"), QStringLiteral("bool"),
                           tx);
    _upsert_app_setting_on(cur, pid, QStringLiteral("password_hash"), QString(QLatin1String("")),
                           QStringLiteral("str"), tx);
  });
  // Runs after the transaction because it reads the cleared settings back and opens a transaction
  // of its own. It empties the hash of a sole active administrator; with active staff or several
  // distinct accounts the hashes stay as they are.
  _normalize_passwordless_admin_state(pid);
}

// Acts just when a profile password is in force and at least one administrator's hash text differs
// from it. The reads are inside the try as well, so a database error here does not stop the
// construction.
void AuthRepository::_sync_admin_password_with_profile_password() {
  try {
    const auto [enabled, hash] = get_profile_password_state(profile_id);
    if (!enabled || hash.isEmpty()) return;
    const Rows admins = db.fetch_all(
        QStringLiteral("SELECT id, password_hash FROM users WHERE profile_id = %s AND role = 'admin' AND is_deleted = 0"),
        Params{profile_id});
    if (admins.isEmpty()) return;
    bool aligned = true;
    for (const Row& row : admins)
      aligned = aligned && detail::value_text(row.value(QStringLiteral("password_hash"))) == hash;
    if (aligned) return;
    _update_admin_users_password_hash(hash, profile_id);
  } catch (const std::exception&) {
    // A repair that fails waits for the next construction.
  }
}

void AuthRepository::_publish_current_profile_password_settings_once() {
  try {
    const auto [enabled, hash] = get_profile_password_state(profile_id);
    // The state is part of the key, so a changed flag or hash is published again within the same
    // run: profile p1 moves from "p1:0:" to "p1:1:abc" when a password with hash abc is set.
    const QString key = profile_id + QLatin1Char(':') + (enabled ? QLatin1Char('1') : QLatin1Char('0')) +
                        QLatin1Char(':') + hash;
    if (detail::published_contains(detail::PublishedSet::ProfilePassword, key)) return;
    const Rows rows = db.fetch_all(
        QStringLiteral("SELECT profile_id, setting_key, setting_value, setting_type FROM app_settings "
                       "WHERE profile_id = %s AND setting_key IN ('password_enabled', 'password_hash')"),
        Params{profile_id});
    // Returns without recording the key, so a later store can still publish once the rows exist.
    if (rows.isEmpty()) return;
    for (const Row& row : rows) {
      const OrderedRow copy = OrderedRow::from_row(row, setting_columns());
      const QString setting_key = detail::value_text(row.value(QStringLiteral("setting_key"))).trimmed();
      if (setting_key.isEmpty()) continue;
      // No row is changed here, so the event has no before image and no cursor is passed; the
      // current row goes out as the after image.
      queue_row_sync_event(db, QStringLiteral("app_settings"), profile_id, QString::fromLatin1(SYNC_ACTION_UPDATE),
                           setting_record_id(profile_id, setting_key), std::nullopt, copy, nullptr, new_uuid(),
                           OrderedRow{{QStringLiteral("source"),
                                       QStringLiteral("AuthRepository._publish_current_profile_password_settings_once")}});
    }
    // Recorded after the loop: if an event fails midway, the next attempt queues the rows again
    // instead of skipping the rest.
    detail::published_add(detail::PublishedSet::ProfilePassword, key);
  } catch (const std::exception&) {
    // Not recorded: the next store built for this profile publishes again.
  }
}

bool AuthRepository::verify_profile_password(const QString& password_input, const QString& given_pid,
                                             bool auto_upgrade_md5) {
  const QString pid = _pid(given_pid);
  const auto [enabled, stored] = get_profile_password_state(pid);
  if (!enabled) return true;
  const QString hash = _normalize_string_setting(stored);
  if (hash.isEmpty()) return false;
  if (is_legacy_hash(hash)) {
    if (!verify_legacy_hash(password_input, hash)) return false;
    // The plain password is at hand at this point, which a new hash needs. Going through
    // set_profile_password renews the settings rows and the administrators' hashes together, so
    // they remain equal.
    if (auto_upgrade_md5) set_profile_password(password_input, pid);
    return true;
  }
  return verify_pbkdf2_hash(password_input, hash);
}

}  // namespace core::auth
