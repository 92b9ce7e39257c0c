#include "core/auth/auth_internal.h"
#include "core/auth/auth_repository.h"

#include "core/records/sync_support.h"
#include "core/ids.h"

namespace core::auth {

using core::db::fetch_row_snapshot_by_id;
using core::db::queue_row_sync_event;
using core::db::setting_record_id;
using core::db::SYNC_ACTION_ADD;
using core::db::SYNC_ACTION_DELETE;
using core::db::SYNC_ACTION_UPDATE;

namespace {

const QString kUsers = QStringLiteral("users");
const QString kPermissions = QStringLiteral("user_permissions");
const QString kScopes = QStringLiteral("user_access_scopes");

OrderedRow meta_of(const QString& source) { return OrderedRow{{QStringLiteral("source"), source}}; }

// A required entry of the user data; its absence fails the whole write.
QVariant required(const QVariantMap& data, const char* key) {
  const QString k = QString::fromLatin1(key);
  if (!data.contains(k)) throw ValidationError(QStringLiteral("Eksik kullanici verisi: ") + k);
  return data.value(k);
}

struct ScopeKind {
  const char* scope_type;
  const char* data_key;
};
constexpr ScopeKind kScopeKinds[] = {{SCOPE_DEPOT, "allowed_depots"},
                                     {SCOPE_CASH_ACCOUNT, "allowed_cash_accounts"},
                                     {SCOPE_CARD_ACCOUNT, "allowed_card_accounts"}};

// Rolls back (by rethrowing out of the scope), logs the prefix and the error, passes it on.
template <class F>
void guarded(BaseDBAdapter& db, const char* prefix, F&& body) {
  try {
    db.transaction_scope(std::forward<F>(body));
  } catch (const std::exception& e) {
    qCCritical(lc_auth, "%s%s", prefix, e.what());
    throw;
  }
}

// Every row of a query run on `cur`, each in the column order the query gives.
QList<OrderedRow> ordered_rows(Cursor& cur, const QString& sql, const Params& params) {
  cur.execute(sql, params);
  const QStringList cols = cur.column_names();
  QList<OrderedRow> out;
  for (const Row& row : cur.fetchall()) out.append(OrderedRow::from_row(row, cols));
  return out;
}

}  // namespace

QString AuthRepository::_permission_record_id(const QString& user_id, const QString& permission_code) {
  return setting_record_id(user_id, QStringLiteral("perm:") + permission_code);
}

QString AuthRepository::_scope_record_id(const QString& user_id, const QString& scope_type, const QString& target_id) {
  return setting_record_id(user_id, QStringLiteral("scope:") + scope_type + QLatin1Char(':') + target_id);
}

QList<OrderedRow> AuthRepository::_fetch_user_permissions_rows(Cursor& cur, const QString& user_id) {
  return ordered_rows(cur,
                      QStringLiteral("SELECT user_id, permission_code FROM user_permissions WHERE user_id = %s "
                                     "ORDER BY permission_code ASC"),
                      Params{user_id});
}

QList<OrderedRow> AuthRepository::_fetch_user_scope_rows(Cursor& cur, const QString& user_id) {
  return ordered_rows(cur,
                      QStringLiteral("SELECT user_id, scope_type, target_id FROM user_access_scopes WHERE user_id = %s "
                                     "ORDER BY scope_type ASC, target_id ASC"),
                      Params{user_id});
}

QString AuthRepository::create_staff(const QVariantMap& user_data) {
  if (!has_admin_password(profile_id))
    throw ValidationError(QStringLiteral("Cannot create staff without profile password"));
  QVariantMap copy = user_data;
  copy.insert(QStringLiteral("role"), QStringLiteral("employee"));
  return create_user(copy);
}

void AuthRepository::_insert_permissions(Cursor& cur, const QString& user_id, const QVariant& items,
                                         const QString& tx, const QString& meta_source) {
  for (const QVariant& entry : detail::distinct_entries(items)) {
    const QString code = detail::trimmed_text(entry);
    if (code.isEmpty()) continue;
    cur.execute(QStringLiteral("INSERT INTO user_permissions (user_id, permission_code) VALUES (%s, %s)"),
                Params{user_id, code});
    queue_row_sync_event(db, kPermissions, profile_id, QString::fromLatin1(SYNC_ACTION_ADD),
                         _permission_record_id(user_id, code), std::nullopt,
                         OrderedRow{{QStringLiteral("user_id"), user_id}, {QStringLiteral("permission_code"), code}},
                         &cur, tx, meta_of(meta_source));
  }
}

void AuthRepository::_insert_scopes(Cursor& cur, const QString& user_id, const QString& scope_type,
                                    const QVariant& items, const QString& pid, const QString& tx,
                                    const QString& meta_source) {
  for (const QVariant& entry : detail::distinct_entries(items)) {
    const QString target = detail::trimmed_text(entry);
    if (target.isEmpty()) continue;
    cur.execute(QStringLiteral("INSERT INTO user_access_scopes (user_id, scope_type, target_id) VALUES (%s, %s, %s)"),
                Params{user_id, scope_type, target});
    queue_row_sync_event(db, kScopes, pid, QString::fromLatin1(SYNC_ACTION_ADD),
                         _scope_record_id(user_id, scope_type, target), std::nullopt,
                         OrderedRow{{QStringLiteral("user_id"), user_id},
                                    {QStringLiteral("scope_type"), scope_type},
                                    {QStringLiteral("target_id"), target}},
                         &cur, tx, meta_of(meta_source));
  }
}

QString AuthRepository::create_user(const QVariantMap& user_data) {
  const QString user_id = new_uuid();
  QString role = user_data.value(QStringLiteral("role"), QStringLiteral("employee")).toString();
  if (role != QLatin1String("admin") && role != QLatin1String("employee")) role = QStringLiteral("employee");
  guarded(db, "Kullanici olusturma hatasi: ", [&](Cursor& cur) {
    const QString tx = new_uuid();
    cur.execute(QStringLiteral("INSERT INTO users (id, profile_id, username, full_name, password_hash, role) "
                               "VALUES (%s, %s, %s, %s, %s, %s)"),
                Params{user_id, profile_id, required(user_data, "username"), required(user_data, "name"),
                       required(user_data, "password_hash"), role});
    const auto after = fetch_row_snapshot_by_id(db, kUsers, user_id, profile_id, &cur);
    queue_row_sync_event(db, kUsers, profile_id, QString::fromLatin1(SYNC_ACTION_ADD), user_id, std::nullopt, after,
                         &cur, tx, meta_of(QStringLiteral("create_user")));
    _insert_permissions(cur, user_id, user_data.value(QStringLiteral("permissions")), tx,
                        QStringLiteral("create_user"));
    for (const ScopeKind& kind : kScopeKinds)
      _insert_scopes(cur, user_id, QString::fromLatin1(kind.scope_type),
                     user_data.value(QString::fromLatin1(kind.data_key)), profile_id, tx,
                     QStringLiteral("create_user"));
  });
  return user_id;
}

void AuthRepository::_delete_permission_rows(Cursor& cur, const QString& user_id,
                                             const QList<OrderedRow>& permission_rows, const QString& tx,
                                             const QString& meta_source) {
  cur.execute(QStringLiteral("DELETE FROM user_permissions WHERE user_id=%s"), Params{user_id});
  for (const OrderedRow& row : permission_rows) {
    const QString code = detail::trimmed_text(row.value(QStringLiteral("permission_code")));
    if (code.isEmpty()) continue;
    queue_row_sync_event(db, kPermissions, profile_id, QString::fromLatin1(SYNC_ACTION_DELETE),
                         _permission_record_id(user_id, code), row, std::nullopt, &cur, tx, meta_of(meta_source));
  }
}

void AuthRepository::update_user(const QString& user_id, const QVariantMap& user_data) {
  guarded(db, "Kullanici guncelleme hatasi: ", [&](Cursor& cur) {
    const QString tx = new_uuid();
    const QString source = QStringLiteral("update_user");
    const auto before = fetch_row_snapshot_by_id(db, kUsers, user_id, profile_id, &cur);
    if (!before) throw ValidationError(QStringLiteral("Kullanici bulunamadi"));
    const QList<OrderedRow> permission_rows = _fetch_user_permissions_rows(cur, user_id);
    const QList<OrderedRow> scope_rows = _fetch_user_scope_rows(cur, user_id);
    const QVariant name = required(user_data, "name");
    const QString new_hash = detail::value_text(user_data.value(QStringLiteral("password_hash")));
    if (!new_hash.isEmpty()) {
      cur.execute(QStringLiteral("UPDATE users SET full_name=%s, password_hash=%s WHERE id=%s AND profile_id=%s"),
                  Params{name, new_hash, user_id, profile_id});
    } else {
      cur.execute(QStringLiteral("UPDATE users SET full_name=%s WHERE id=%s AND profile_id=%s"),
                  Params{name, user_id, profile_id});
    }
    const auto after = fetch_row_snapshot_by_id(db, kUsers, user_id, profile_id, &cur);
    if (!(after && *after == *before))
      queue_row_sync_event(db, kUsers, profile_id, QString::fromLatin1(SYNC_ACTION_UPDATE), user_id, before, after,
                           &cur, tx, meta_of(source));
    _delete_permission_rows(cur, user_id, permission_rows, tx, source);
    _insert_permissions(cur, user_id, user_data.value(QStringLiteral("permissions")), tx, source);
    _delete_scope_rows(cur, user_id, scope_rows, tx, source);
    for (const ScopeKind& kind : kScopeKinds)
      _insert_scopes(cur, user_id, QString::fromLatin1(kind.scope_type),
                     user_data.value(QString::fromLatin1(kind.data_key)), profile_id, tx, source);
  });
}

void AuthRepository::delete_user(const QString& user_id) {
  guarded(db, "Kullanici silme hatasi: ", [&](Cursor& cur) {
    const QString tx = new_uuid();
    const QString source = QStringLiteral("delete_user");
    const auto before = fetch_row_snapshot_by_id(db, kUsers, user_id, profile_id, &cur);
    if (!before) return;
    const QList<OrderedRow> permission_rows = _fetch_user_permissions_rows(cur, user_id);
    const QList<OrderedRow> scope_rows = _fetch_user_scope_rows(cur, user_id);
    cur.execute(QStringLiteral("UPDATE users SET is_deleted=1, is_active=0 WHERE id=%s AND profile_id=%s"),
                Params{user_id, profile_id});
    const auto after = fetch_row_snapshot_by_id(db, kUsers, user_id, profile_id, &cur);
    queue_row_sync_event(db, kUsers, profile_id, QString::fromLatin1(SYNC_ACTION_UPDATE), user_id, before, after,
                         &cur, tx, meta_of(source));
    _delete_permission_rows(cur, user_id, permission_rows, tx, source);
    _delete_scope_rows(cur, user_id, scope_rows, tx, source);
  });
}

void AuthRepository::_delete_scope_rows(Cursor& cur, const QString& user_id, const QList<OrderedRow>& scope_rows,
                                        const QString& tx, const QString& meta_source) {
  cur.execute(QStringLiteral("DELETE FROM user_access_scopes WHERE user_id=%s"), Params{user_id});
  for (const OrderedRow& row : scope_rows) {
    const QString type = detail::trimmed_text(row.value(QStringLiteral("scope_type")));
    const QString target = detail::trimmed_text(row.value(QStringLiteral("target_id")));
    if (type.isEmpty() || target.isEmpty()) continue;
    queue_row_sync_event(db, kScopes, profile_id, QString::fromLatin1(SYNC_ACTION_DELETE),
                         _scope_record_id(user_id, type, target), row, std::nullopt, &cur, tx, meta_of(meta_source));
  }
}

void AuthRepository::_publish_existing_user_access_state_once() {
  try {
    const QString key = profile_id.trimmed();
    if (key.isEmpty() || detail::published_contains(detail::PublishedSet::UserAccess, key)) return;
    const OrderedRow meta = meta_of(QStringLiteral("AuthRepository._publish_existing_user_access_state_once"));
    const Rows permissions = db.fetch_all(
        QStringLiteral("SELECT p.user_id, p.permission_code FROM user_permissions p JOIN users u ON u.id = p.user_id "
                       "WHERE u.profile_id = %s AND u.is_deleted = 0 ORDER BY p.user_id ASC, p.permission_code ASC"),
        Params{profile_id});
    for (const Row& row : permissions) {
      const OrderedRow copy =
          OrderedRow::from_row(row, {QStringLiteral("user_id"), QStringLiteral("permission_code")});
      const QString user_id = detail::trimmed_text(row.value(QStringLiteral("user_id")));
      const QString code = detail::trimmed_text(row.value(QStringLiteral("permission_code")));
      if (user_id.isEmpty() || code.isEmpty()) continue;
      queue_row_sync_event(db, kPermissions, profile_id, QString::fromLatin1(SYNC_ACTION_ADD),
                           _permission_record_id(user_id, code), std::nullopt, copy, nullptr, new_uuid(), meta);
    }
    const Rows scopes = db.fetch_all(
        QStringLiteral("SELECT s.user_id, s.scope_type, s.target_id FROM user_access_scopes s "
                       "JOIN users u ON u.id = s.user_id WHERE u.profile_id = %s AND u.is_deleted = 0 "
                       "ORDER BY s.user_id ASC, s.scope_type ASC, s.target_id ASC"),
        Params{profile_id});
    for (const Row& row : scopes) {
      const OrderedRow copy = OrderedRow::from_row(
          row, {QStringLiteral("user_id"), QStringLiteral("scope_type"), QStringLiteral("target_id")});
      const QString user_id = detail::trimmed_text(row.value(QStringLiteral("user_id")));
      const QString type = detail::trimmed_text(row.value(QStringLiteral("scope_type")));
      const QString target = detail::trimmed_text(row.value(QStringLiteral("target_id")));
      if (user_id.isEmpty() || type.isEmpty() || target.isEmpty()) continue;
      queue_row_sync_event(db, kScopes, profile_id, QString::fromLatin1(SYNC_ACTION_ADD),
                           _scope_record_id(user_id, type, target), std::nullopt, copy, nullptr, new_uuid(), meta);
    }
    detail::published_add(detail::PublishedSet::UserAccess, key);
  } catch (const std::exception&) {
    // Not recorded: the next store built for this profile publishes again.
  }
}

}  // namespace core::auth
