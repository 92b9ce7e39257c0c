/*
 * Keeps the local side of profile sync in the database: it creates profiles with their starting
 * rows, deletes them behind a tombstone, and stores the pull position and the device id. Creating
 * and deleting each use one transaction, and the helpers that take a Cursor write inside the
 * transaction of their caller. A deletion that comes from the cloud joins the local path while the
 * profile is present; otherwise it only writes the tombstone and clears the sync leftovers. The
 * tombstone outlives the profile's rows and from then on makes the profile count as not
 * initialized.
 */
#include "core/account/profile_sync_service.h"

#include "core/records/sync_support.h"
#include "core/errors.h"
#include "core/ids.h"
#include "core/account/tenant_manager.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace core {

namespace {

// A NULL column and a blank one both come out empty, so callers need a single isEmpty() test.
QString trimmed_text(const QVariant& value) { return value.isNull() ? QString() : value.toString().trimmed(); }

}  // namespace

// The text carries no zone marker, so whoever reads the stored value has to take it as UTC.
// Fractions of a second are dropped.
QString _utc_sql_now() {
  return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// These tables hold the bookkeeping of sync itself, among them the tombstones, the queue and the
// pull positions written further down. The list is built on the first call and shared by reference
// afterwards.
const QStringList& PROFILE_SYNC_EXCLUDED_TABLES() {
  static const QStringList names = {
      QStringLiteral("global_sync_events"), QStringLiteral("sync_profile_state"), QStringLiteral("conflict_logs"),
      QStringLiteral("deleted_profiles"),   QStringLiteral("sync_state"),         QStringLiteral("local_sync_queue"),
      QStringLiteral("profile_sync_jobs"),  QStringLiteral("sync_pulled_operations")};
  return names;
}

const QStringList& PROFILE_SYNC_PRIORITY_TABLES() {
  static const QStringList names = {
      QStringLiteral("app_settings"),           QStringLiteral("document_counters"),
      QStringLiteral("users"),                  QStringLiteral("depots"),
      QStringLiteral("categories"),             QStringLiteral("persons"),
      QStringLiteral("product_definitions"),    QStringLiteral("financial_accounts"),
      QStringLiteral("taxes"),                  QStringLiteral("tax_profiles"),
      QStringLiteral("tax_profile_items"),      QStringLiteral("tax_applications"),
      QStringLiteral("stock_items"),            QStringLiteral("barcode_history"),
      QStringLiteral("stock_movements"),        QStringLiteral("financial_transactions"),
      QStringLiteral("sales"),                  QStringLiteral("debt_records"),
      QStringLiteral("customer_history_events"), QStringLiteral("repair_records"),
      QStringLiteral("scheduled_transactions"), QStringLiteral("service_definitions"),
      QStringLiteral("service_jobs"),           QStringLiteral("agenda_notes"),
      QStringLiteral("audit_logs")};
  return names;
}

ProfileSyncService::ProfileSyncService(BaseDBAdapter& db_, TenantManager* tenant_manager_,
                                       double request_timeout_seconds_)
    : db(db_) {
  // Casting NaN to int is undefined and the clamp further down would not remove it, so it is
  // refused here together with the infinities.
  if (!std::isfinite(request_timeout_seconds_))
    throw ValidationError(QStringLiteral("request_timeout_seconds must be a number"));
  // A manager passed in is only borrowed and must outlive this service; one made here is released
  // with it.
  if (tenant_manager_) {
    tenant_manager = tenant_manager_;
  } else {
    own_tenant_manager_ = std::make_unique<TenantManager>();
    tenant_manager = own_tenant_manager_.get();
  }
  // The clamp keeps the cast within the range of int. Truncation comes before the zero test: 0.9
  // becomes 0 and then the default 20, while 3.7 becomes 3 and is raised to 5, as -4 is.
  int seconds = static_cast<int>(std::trunc(std::clamp(request_timeout_seconds_, -1e6, 1e6)));
  if (seconds == 0) seconds = 20;
  request_timeout_seconds = std::max(5, seconds);
}

ProfileSyncService::~ProfileSyncService() = default;

const QList<ProfileSyncService::DefaultSetting>& ProfileSyncService::default_profile_settings() {
  static const QList<DefaultSetting> settings = {{"password_enabled", "0", "bool"},
                                                 {"password_hash", "", "str"},
                                                 {"language", "TR", "str"},
                                                 {"use_has_calculation", "0", "bool"}};
  return settings;
}

// Writes the profile, its default settings, an admin user and one product definition in a single
// transaction, so a profile does not appear without the rows that belong to it. The name checks
// run before the transaction opens. The result holds the new id and the trimmed name, which can
// differ from the name passed in.
QVariantMap ProfileSyncService::create_local_profile(const QString& profile_name, const QString& /*source*/) {
  const QString name = profile_name.trimmed();
  if (name.isEmpty()) throw ValidationError(QStringLiteral("Profile name is required."));
  // Counted in code points, as the column counts characters.
  if (name.toUcs4().size() > PROFILE_NAME_MAX_LENGTH)
    throw ValidationError(
        QStringLiteral("Profil adı en fazla %1 karakter olabilir.").arg(PROFILE_NAME_MAX_LENGTH));

  // The unique name of the table settles a race with a concurrent creation; this check only
  // gives the usual case its plain message.
  const auto existing = db.fetch_one(
      QStringLiteral("SELECT id FROM profiles WHERE name = %s AND COALESCE(is_deleted, 0) = 0 LIMIT 1"), {name});
  if (existing) throw ValidationError(QStringLiteral("Profile already exists."));

  const QString profile_id = new_uuid();
  const QString admin_id = new_uuid();
  db.transaction_scope([&](Cursor& cursor) {
    // The profile row goes in first because the rows after it carry its id.
    cursor.execute(QStringLiteral("INSERT INTO profiles (id, name, is_active, is_deleted) VALUES (%s, %s, %s, %s)"),
                   {profile_id, name, qint64(1), qint64(0)});
    _ensure_default_local_profile_settings(profile_id, cursor);
    cursor.execute(QStringLiteral("INSERT INTO users (id, profile_id, username, full_name, password_hash, role, "
                                  "is_active, is_deleted) VALUES (%s, %s, %s, %s, %s, %s, %s, %s)"),
                   {admin_id, profile_id, QStringLiteral("admin"), QStringLiteral("Yönetici"), QString(""),
                    QStringLiteral("admin"), qint64(1), qint64(0)});
    // The purity figures are passed as text, so 0.995, which has no exact binary form, is not
    // rounded on its way to the database.
    cursor.execute(QStringLiteral("INSERT INTO product_definitions (id, profile_id, stock_type, name, karat_purity, "
                                  "purchase_milyem, sale_milyem, default_purchase_price, default_sale_price, "
                                  "is_active, is_deleted) VALUES (%s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s)"),
                   {new_uuid(), profile_id, QStringLiteral("Scrap"), QStringLiteral("Has"), QStringLiteral("24"),
                    QStringLiteral("0.995"), QStringLiteral("0.995"), qint64(0), qint64(0), qint64(1), qint64(0)});
  });
  return {{QStringLiteral("id"), profile_id}, {QStringLiteral("name"), name}};
}

QVariantMap ProfileSyncService::delete_local_profile(const QString& profile_id, const QString& profile_name,
                                                     const QString& /*source*/, bool /*queue_remote_delete*/,
                                                     const QString& transaction_uuid) {
  const QString pid = profile_id.trimmed();
  // An empty id would tombstone "" and sweep every row whose profile_id is empty.
  if (pid.isEmpty()) throw ValidationError(QStringLiteral("profile_id is required."));
  // An id supplied by the caller is kept, so the tombstone carries the same transaction id as the
  // deletion it stands for; a blank one is replaced by a new id.
  const QString tx = transaction_uuid.trimmed().isEmpty() ? new_uuid() : transaction_uuid.trimmed();
  // All four steps share one transaction, so an error in a late table does not leave a tombstone
  // beside a half-deleted profile.
  db.transaction_scope([&](Cursor& cursor) {
    _record_local_tombstone(pid, profile_name, tx, cursor);
    _purge_local_profile_queue(pid, cursor);
    _clear_local_profile_sync_state(pid, cursor);
    _delete_profile_with_cursor(pid, cursor);
  });
  return {{QStringLiteral("profile_id"), pid}};
}

// Can be repeated for the same profile: once the profile is gone, a further call only refreshes
// the tombstone and clears the queue and sync state again. The two paths return different maps.
// Only the branch for a missing profile sets already_deleted and includes the name and transaction
// id; the other returns just profile_id.
QVariantMap ProfileSyncService::apply_remote_profile_deletion(const QString& profile_id,
                                                              const QString& profile_name,
                                                              const QString& transaction_uuid) {
  const QString pid = profile_id.trimmed();
  if (pid.isEmpty()) throw ValidationError(QStringLiteral("profile_id is required."));
  const QString tx = transaction_uuid.trimmed().isEmpty() ? new_uuid() : transaction_uuid.trimmed();
  if (!has_local_profile(pid)) {
    const QString name = profile_name.trimmed();
    db.transaction_scope([&](Cursor& cursor) {
      _record_local_tombstone(pid, name, tx, cursor);
      _purge_local_profile_queue(pid, cursor);
      _clear_local_profile_sync_state(pid, cursor);
    });
    return {{QStringLiteral("profile_id"), pid},
            {QStringLiteral("profile_name"), name},
            {QStringLiteral("transaction_uuid"), tx},
            {QStringLiteral("already_deleted"), true}};
  }
  return delete_local_profile(pid, profile_name, QStringLiteral("sync.remote_profile_delete"), false, tx);
}

// COALESCE makes a NULL is_deleted count as not deleted. A row flagged as deleted counts as
// absent, which sends a remote deletion of it down the tombstone-only branch.
bool ProfileSyncService::has_local_profile(const QString& profile_id) {
  const QString pid = profile_id.trimmed();
  if (pid.isEmpty()) return false;
  return db
      .fetch_one(QStringLiteral("SELECT id FROM profiles WHERE id = %s AND COALESCE(is_deleted, 0) = 0 LIMIT 1"),
                 {pid})
      .has_value();
}

// The presence of a row is the whole answer; its time, device and transaction id play no part.
bool ProfileSyncService::_has_local_tombstone(const QString& profile_id) {
  return db
      .fetch_one(QStringLiteral("SELECT profile_id FROM deleted_profiles WHERE profile_id = %s LIMIT 1"),
                 {profile_id.trimmed()})
      .has_value();
}

bool ProfileSyncService::has_local_tombstone(const QString& profile_id) { return _has_local_tombstone(profile_id); }

// One settings row is enough as proof, since create_local_profile writes the settings in the same
// transaction as the profile. The profiles table is not consulted, and a tombstone outweighs any
// settings that are still there.
bool ProfileSyncService::is_local_profile_initialized(const QString& profile_id) {
  const QString pid = profile_id.trimmed();
  if (pid.isEmpty() || _has_local_tombstone(pid)) return false;
  return db.fetch_one(QStringLiteral("SELECT 1 AS present FROM app_settings WHERE profile_id = %s LIMIT 1"), {pid})
      .has_value();
}

// Can run again on a profile in use: if the language was changed from TR to another value, the
// second run leaves that value alone. This depends on a unique key over profile_id and
// setting_key, without which the insert would add duplicates.
void ProfileSyncService::_ensure_default_local_profile_settings(const QString& profile_id, Cursor& cursor) {
  for (const DefaultSetting& setting : default_profile_settings()) {
    // The no-op update keeps a row the profile already has, value and type alike.
    cursor.execute(QStringLiteral("INSERT INTO app_settings (profile_id, setting_key, setting_value, setting_type) "
                                  "VALUES (%s, %s, %s, %s) ON DUPLICATE KEY UPDATE setting_key = setting_key"),
                   {profile_id, QString::fromUtf8(setting.key), QString::fromUtf8(setting.value),
                    QString::fromUtf8(setting.type)});
  }
}

// Keeps one row per profile, given a unique key on profile_id. A second deletion of the same
// profile overwrites the name, transaction id, device and time, so the tombstone describes the
// latest one.
void ProfileSyncService::_record_local_tombstone(const QString& profile_id, const QString& profile_name,
                                                 const QString& transaction_uuid, Cursor& cursor,
                                                 const QString& device_id) {
  // If no device id can be read, this yields an empty string and the deletion still goes ahead.
  const QString device = device_id.trimmed().isEmpty() ? _safe_device_id() : device_id;
  cursor.execute(QStringLiteral("INSERT INTO deleted_profiles (profile_id, profile_name, transaction_uuid, device_id, "
                                "deleted_at) VALUES (%s, %s, %s, %s, %s) ON DUPLICATE KEY UPDATE "
                                "profile_name = VALUES(profile_name), transaction_uuid = VALUES(transaction_uuid), "
                                "device_id = VALUES(device_id), deleted_at = VALUES(deleted_at)"),
                 {profile_id, profile_name.trimmed(), transaction_uuid, device, _utc_sql_now()});
}

void ProfileSyncService::_purge_local_profile_queue(const QString& profile_id, Cursor& cursor) {
  // JSON_EXTRACT returns a string with its quotes, so it must be unquoted before it can equal the
  // plain id. Entries without a profile_id compare as '', which is why the id given here must not
  // be empty: it would match all of them.
  cursor.execute(QStringLiteral("DELETE FROM local_sync_queue WHERE "
                                "COALESCE(JSON_UNQUOTE(JSON_EXTRACT(payload_json, '$.profile_id')), '') = %s"),
                 {profile_id});
}

// Drops the stored pull position too, so if the same id ever returns it does not resume from the
// old event.
void ProfileSyncService::_clear_local_profile_sync_state(const QString& profile_id, Cursor& cursor) {
  cursor.execute(QStringLiteral("DELETE FROM sync_profile_state WHERE profile_id = %s"), {profile_id});
}

// Clears the tables in the order the helper gives and removes the profiles row last, as the other
// rows refer to it. That row is matched by id, not by profile_id, and so needs its own statement.
void ProfileSyncService::_delete_profile_with_cursor(const QString& profile_id, Cursor& cursor) {
  // Read afresh each time, so a table a later migration adds is covered at once.
  for (const QString& name : profile_tables_in_delete_order(cursor)) {
    // A table name cannot be bound as a parameter and is joined into the SQL text, so it has to
    // pass this check first. An unexpected name stops the whole deletion instead of being skipped,
    // which would leave rows behind.
    if (!db::_is_safe_identifier(name))
      throw DatabaseError(QStringLiteral("Unexpected table name during profile delete: ") + name);
    cursor.execute(QStringLiteral("DELETE FROM `") + name + QStringLiteral("` WHERE profile_id = %s"), {profile_id});
  }
  cursor.execute(QStringLiteral("DELETE FROM `profiles` WHERE id = %s"), {profile_id});
}

void ProfileSyncService::_set_local_profile_cursor(const QString& profile_id, const QVariant& event_id) {
  const QString pid = profile_id.trimmed();
  qint64 id = 0;
  // A null event id stays 0 and is ignored below, while text that is not a whole number throws,
  // even when the profile id is empty. " 42 " is accepted as 42.
  if (!event_id.isNull()) {
    bool ok = false;
    id = event_id.toString().trimmed().toLongLong(&ok);
    if (!ok) throw ValidationError(QStringLiteral("invalid literal for int(): ") + event_id.toString());
  }
  if (pid.isEmpty() || id <= 0) return;
  // The new id replaces the stored one without a comparison, so a smaller id moves the position
  // back.
  db.execute_non_query(QStringLiteral("INSERT INTO sync_profile_state (profile_id, last_pulled_event_id) "
                                      "VALUES (%s, %s) ON DUPLICATE KEY UPDATE "
                                      "last_pulled_event_id = VALUES(last_pulled_event_id)"),
                       {pid, id});
}

// Reads without a lock first, which is enough once an id has been stored. Otherwise it looks again
// under a lock and inserts a new id only if there is still none.
QString ProfileSyncService::_get_or_create_device_id() {
  const auto row = db.fetch_one(QStringLiteral("SELECT device_id FROM sync_state LIMIT 1"));
  if (row) {
    const QString current = trimmed_text(row->value(QStringLiteral("device_id")));
    if (!current.isEmpty()) return current;
  }
  // Drawn before the transaction so that the error path below can still return it.
  const QString fresh = new_uuid();
  try {
    return db.transaction_scope([&](Cursor& cursor) -> QString {
      // Another connection may have stored an id since the first read, so the row is read again
      // with a lock held until the transaction ends.
      cursor.execute(QStringLiteral("SELECT device_id FROM sync_state LIMIT 1 FOR UPDATE"));
      if (const auto locked = cursor.fetchone()) {
        const QString stored = trimmed_text(locked->value(QStringLiteral("device_id")));
        if (!stored.isEmpty()) return stored;
      }
      cursor.execute(QStringLiteral("INSERT INTO sync_state (last_pulled_event_id, device_id) VALUES (%s, %s)"),
                     {qint64(0), fresh});
      return fresh;
    });
  } catch (const std::exception&) {
    // Two first requests at once lock the same empty gap and the server ends one of them; that
    // one takes the id the other stored.
    try {
      if (const auto stored = db.fetch_one(QStringLiteral("SELECT device_id FROM sync_state LIMIT 1"))) {
        const QString id = trimmed_text(stored->value(QStringLiteral("device_id")));
        if (!id.isEmpty()) return id;
      }
    } catch (const std::exception&) {
      // Fall through: the id still serves this call; the next call tries to store one again.
    }
    return fresh;
  }
}

// Errors while storing an id are already handled inside _get_or_create_device_id. This catch
// covers its first read, which lies outside that try, and turns a failure there into an empty id.
QString ProfileSyncService::_safe_device_id() {
  try {
    return _get_or_create_device_id();
  } catch (const std::exception&) {
    return QString();
  }
}

}  // namespace core
