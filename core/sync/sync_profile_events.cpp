// Where the sync worker meets profile sync: the periodic catalogue reconciliation, the upload or
// cloud deletion of one queued `profiles` event, and the pulled events of `profiles`, which move
// whole profiles rather than one row.

#include "core/sync/sync_worker.h"

#include "core/account/profile_sync_service.h"
#include "core/ids.h"
#include "core/logging.h"
#include "core/records/sync_support.h"
#include "core/sync/sync_rows.h"
#include "core/text_case.h"

#include <initializer_list>

namespace core {
namespace {

using Json = nlohmann::ordered_json;
using sync_rows::member_text;

// The `name` of the first of these row images that carries a non-empty one, trimmed.
QString first_name(std::initializer_list<const Json*> rows, const char* key = "name") {
  for (const Json* row : rows) {
    if (!row || !row->is_object()) continue;
    const QString name = member_text(*row, key).trimmed();
    if (!name.isEmpty()) return name;
  }
  return QString();
}

const Json* object_member(const Json& map, const char* key) {
  if (!map.is_object()) return nullptr;
  const auto it = map.find(key);
  return it != map.end() && it->is_object() ? &*it : nullptr;
}

}  // namespace

void SyncWorker::_run_profile_reconciliation_if_due(bool force) {
  const double now = _monotonic_clock();
  if (!force && now - _last_reconcile_monotonic < _reconcile_interval_seconds) return;
  _last_reconcile_monotonic = now;
  QList<QVariantMap> deleted;
  _profile_sync_service->run_profile_reconciliation(&deleted);
  // The window of a profile the cloud deleted must leave it, as for a pulled deletion.
  for (const QVariantMap& entry : deleted) _emit_profile_deleted(entry);
}

bool SyncWorker::_sync_profile_lifecycle_row(const Json& row, const Json& payload, const QString& profile,
                                             qint64 queue_id) {
  const QString action = unicode_upper(member_text(row, "action_type")).trimmed();
  QString transaction_uuid = member_text(row, "transaction_uuid");
  if (transaction_uuid.isEmpty()) transaction_uuid = new_uuid();
  const QString name = [&] {
    const QString from_rows = first_name({object_member(payload, "after"), object_member(payload, "before")});
    return from_rows.isEmpty() ? first_name({object_member(payload, "meta")}, "profile_name") : from_rows;
  }();
  try {
    if (action == QLatin1String(db::SYNC_ACTION_ADD) || action == QLatin1String(db::SYNC_ACTION_UPDATE)) {
      _profile_sync_service->push_profile_to_vps(
          SnapshotJson{{"id", profile.toStdString()}, {"name", name.toStdString()}}, transaction_uuid);
      return true;
    }
    if (action == QLatin1String(db::SYNC_ACTION_DELETE)) {
      _profile_sync_service->delete_remote_profile(profile, name, transaction_uuid);
      return true;
    }
    return false;
  } catch (const std::exception& e) {
    qCWarning(lc_config).noquote() << QStringLiteral("Profile lifecycle queue row deferred (queue_id=%1, profile_id=%2): %3")
                                          .arg(queue_id)
                                          .arg(profile, QString::fromUtf8(e.what()));
    return false;
  }
}

void SyncWorker::_handle_remote_profile_event(const QString& action_type, const QString& record_id,
                                              const Json& payload, const QString& event_profile_id,
                                              const QString& transaction_uuid) {
  const QString profile = (event_profile_id.isEmpty() ? record_id : event_profile_id).trimmed();
  if (profile.isEmpty()) return;
  const QString action = unicode_upper(action_type.trimmed()).trimmed();
  const QString name = first_name({object_member(payload, "after"), object_member(payload, "before")});
  ProfileSyncService& service = *_profile_sync_service;

  if (action == QLatin1String(db::SYNC_ACTION_ADD) || action == QLatin1String(db::SYNC_ACTION_UPDATE)) {
    // A profile deleted here stays deleted, whatever another installation still says of it.
    if (service.has_local_tombstone(profile)) return;
    if (!service.has_local_profile(profile) || !service.is_local_profile_initialized(profile)) {
      service.pull_profile_to_local(profile, transaction_uuid);
      return;
    }
    db.transaction_scope([&](Cursor& cursor) {
      const db::sync_replay_mode replay(true);
      apply_remote_event(QStringLiteral("profiles"), action, profile, payload, profile, cursor);
    });
    return;
  }
  if (action == QLatin1String(db::SYNC_ACTION_DELETE))
    _emit_profile_deleted(service.apply_remote_profile_deletion(profile, name, transaction_uuid));
}

void SyncWorker::_emit_profile_deleted(const QVariant& payload) {
  if (payload.typeId() != QMetaType::QVariantMap) return;
  try {
    emit profile_deleted(payload.toMap());
  } catch (...) {
    // A receiver's failure is its own; the deletion has been committed.
  }
}

}  // namespace core
