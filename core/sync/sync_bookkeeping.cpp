// The worker's bookkeeping in the local database: the installation's device id, each profile's
// pull cursor, the queue rows the push is done with, and conflict notices. Each write is a
// transaction of its own and logs its failure, never raising; only a notice written in the
// caller's transaction fails with it.

#include "core/sync/sync_worker.h"

#include "core/errors.h"
#include "core/ids.h"
#include "core/logging.h"

#include <exception>

namespace core {
namespace {

QString error_text(const std::exception& e) { return QString::fromUtf8(e.what()); }

bool has_device_id(const std::optional<Row>& row) {
  return row && !row->value(QStringLiteral("device_id")).toString().trimmed().isEmpty();
}

}  // namespace

QVariantMap SyncWorker::_get_or_create_sync_state() {
  const auto row = db.fetch_one(QStringLiteral("SELECT last_pulled_event_id, device_id FROM sync_state LIMIT 1"));
  if (has_device_id(row)) return *row;

  const QVariantMap created{{QStringLiteral("last_pulled_event_id"), qint64(0)},
                            {QStringLiteral("device_id"), new_uuid()}};
  try {
    return db.transaction_scope([&](Cursor& cursor) -> QVariantMap {
      // The lock makes concurrent creators wait for each other; a loser finds the winner's row.
      cursor.execute(QStringLiteral("SELECT last_pulled_event_id, device_id FROM sync_state LIMIT 1 FOR UPDATE"));
      if (auto locked = cursor.fetchone(); has_device_id(locked)) return *locked;
      cursor.execute(QStringLiteral("INSERT INTO sync_state (last_pulled_event_id, device_id) VALUES (%s, %s)"),
                     {created.value(QStringLiteral("last_pulled_event_id")), created.value(QStringLiteral("device_id"))});
      return created;
    });
  } catch (const std::exception&) {
    // The id still serves this call; the next call tries to store one again.
    return created;
  }
}

qint64 SyncWorker::_get_profile_last_pulled_event_id(const QString& profile) {
  const QString pid = profile.trimmed();
  if (pid.isEmpty()) return 0;
  const auto row = db.fetch_one(
      QStringLiteral("SELECT last_pulled_event_id FROM sync_profile_state WHERE profile_id = %s LIMIT 1"), {pid});
  if (!row) return 0;
  const QVariant value = row->value(QStringLiteral("last_pulled_event_id"));
  if (value.isNull() || value.toString().trimmed().isEmpty()) return 0;
  bool ok = false;
  const qint64 cursor = value.toLongLong(&ok);
  if (!ok) throw DatabaseError(QStringLiteral("Unreadable pull cursor of profile ") + pid + QStringLiteral(": ") +
                               value.toString());
  return cursor;
}

void SyncWorker::_set_profile_last_pulled_event_id(const QString& profile, const QVariant& event_id) {
  const QString pid = profile.trimmed();
  qint64 id = 0;
  if (!event_id.isNull() && !event_id.toString().trimmed().isEmpty()) {
    bool ok = false;
    id = event_id.toString().trimmed().toLongLong(&ok);
    if (!ok) throw ValidationError(QStringLiteral("invalid literal for int(): ") + event_id.toString());
  }
  if (pid.isEmpty() || id <= 0) return;
  try {
    db.execute_non_query(QStringLiteral("INSERT INTO sync_profile_state (profile_id, last_pulled_event_id) "
                                        "VALUES (%s, %s) "
                                        "ON DUPLICATE KEY UPDATE last_pulled_event_id = VALUES(last_pulled_event_id)"),
                         {pid, id});
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Could not update sync_profile_state (") + pid +
                                           QStringLiteral(", ") + event_id.toString() + QStringLiteral("): ") +
                                           error_text(e);
  }
}

bool SyncWorker::_delete_queue_row(qint64 queue_id) {
  try {
    db.execute_non_query(QStringLiteral("DELETE FROM local_sync_queue WHERE id = %s"), {queue_id});
    return true;
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Could not delete local_sync_queue row (") +
                                           QString::number(queue_id) + QStringLiteral("): ") + error_text(e);
    return false;
  }
}

void SyncWorker::_insert_conflict_log(const QString& message, Cursor* cursor) {
  const QString insert = QStringLiteral("INSERT INTO conflict_logs (message, is_read, created_at) VALUES (%s, 0, NOW())");
  if (cursor) {
    cursor->execute(insert, {message});
    return;
  }
  try {
    db.execute_non_query(insert, {message});
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Could not insert conflict log: ") + error_text(e);
  }
}

}  // namespace core
