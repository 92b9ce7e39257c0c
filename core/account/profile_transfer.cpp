// Whole profiles between this database and the cloud: upload, download, cloud deletion, and the
// catalogue row published as a change event of `profiles`.

#include "core/account/profile_sync_service.h"

#include "core/account/tenant_manager.h"
#include "core/errors.h"
#include "core/ids.h"
#include "core/json_writer.h"

namespace core {
namespace {

using Json = SnapshotJson;

QString transfer_member_text(const Json& object, const char* key) {
  if (!object.is_object()) return {};
  const auto it = object.find(key);
  return it == object.end() ? QString() : _json_text(*it).trimmed();
}

QString given_or_new_uuid(const QString& transaction_uuid) {
  const QString text = transaction_uuid.trimmed();
  return text.isEmpty() ? new_uuid() : text;
}

// The reply's max_event_id as the pull cursor takes it: missing or empty values are 0.
qint64 reply_event_id(const Json& reply) {
  const auto it = reply.find("max_event_id");
  if (it == reply.end() || _json_is_empty(*it)) return 0;
  return _json_int(*it);
}

QString invalid_snapshot_text() { return QStringLiteral("Remote profile export returned an invalid snapshot."); }

}  // namespace

SnapshotJson ProfileSyncService::push_profile_to_vps(const SnapshotJson& profile, const QString& transaction_uuid) {
  const QString profile_id = transfer_member_text(profile, "id");
  if (profile_id.isEmpty()) throw ValidationError(QStringLiteral("Remote profile push requires profile id."));
  if (_has_local_tombstone(profile_id))
    throw ProfileSyncError(QStringLiteral("Profile ") + profile_id +
                           QStringLiteral(" is tombstoned locally and cannot be re-uploaded."));
  const Json snapshot = _export_local_profile(profile_id);
  Json reply = _import_remote_profile(snapshot, given_or_new_uuid(transaction_uuid));
  _set_local_profile_cursor(profile_id, reply_event_id(reply));
  return reply;
}

SnapshotJson ProfileSyncService::pull_profile_to_local(const SnapshotJson& profile, const QString& transaction_uuid) {
  if (profile.is_string()) return pull_profile_to_local(QString::fromStdString(profile.get<std::string>()), transaction_uuid);
  return pull_profile_to_local(transfer_member_text(profile, "id"), transaction_uuid);
}

SnapshotJson ProfileSyncService::pull_profile_to_local(const QString& profile, const QString& transaction_uuid) {
  const QString profile_id = profile.trimmed();
  if (profile_id.isEmpty()) throw ValidationError(QStringLiteral("Local profile pull requires profile id."));
  if (_has_local_tombstone(profile_id))
    throw ProfileSyncError(QStringLiteral("Profile ") + profile_id +
                           QStringLiteral(" is tombstoned locally and cannot be auto-restored."));

  Json reply = _export_remote_profile(profile_id);
  Json& snapshot = reply["snapshot"];
  // A snapshot of another profile would land under its own id while the cursor moved for this one.
  const QString snapshot_id = transfer_member_text(snapshot.value("profile", Json()), "id");
  if (!snapshot_id.isEmpty() && snapshot_id != profile_id) throw ProfileSyncError(invalid_snapshot_text());
  if (!transaction_uuid.isEmpty() && !snapshot.contains("_transaction_uuid"))
    snapshot["_transaction_uuid"] = transaction_uuid.toStdString();

  _import_local_snapshot(snapshot);
  _set_local_profile_cursor(profile_id, reply_event_id(reply));
  return reply;
}

SnapshotJson ProfileSyncService::delete_remote_profile(const QString& profile_id, const QString& profile_name,
                                                       const QString& transaction_uuid) {
  const QString pid = profile_id.trimmed();
  if (pid.isEmpty()) throw ValidationError(QStringLiteral("profile_id is required."));
  Json body = Json::object();
  body["profile_id"] = pid.toStdString();
  body["profile_name"] = profile_name.trimmed().toStdString();
  body["device_id"] = _get_or_create_device_id().toStdString();
  body["transaction_uuid"] = given_or_new_uuid(transaction_uuid).toStdString();
  return _request_json(QStringLiteral("POST"), DELETE_ENDPOINT(), body);
}

SnapshotJson ProfileSyncService::_export_remote_profile(const QString& profile_id) {
  Json reply = _request_json(QStringLiteral("POST"), EXPORT_ENDPOINT(), Json{{"profile_id", profile_id.toStdString()}});
  const auto snapshot = reply.find("snapshot");
  if (snapshot == reply.end() || !snapshot->is_object()) throw ProfileSyncError(invalid_snapshot_text());
  return reply;
}

SnapshotJson ProfileSyncService::_import_remote_profile(const SnapshotJson& snapshot, const QString& transaction_uuid) {
  Json body = Json::object();
  body["snapshot"] = snapshot;
  body["device_id"] = _get_or_create_device_id().toStdString();
  body["transaction_uuid"] = given_or_new_uuid(transaction_uuid).toStdString();
  return _request_json(QStringLiteral("POST"), IMPORT_ENDPOINT(), body);
}

void ProfileSyncService::_push_remote_profile_metadata(const SnapshotJson& profile_row) {
  const QString profile_id = transfer_member_text(profile_row, "id");
  if (profile_id.isEmpty()) throw ValidationError(QStringLiteral("Remote profile push requires profile id."));
  const auto field = [&](const char* key) {
    const auto it = profile_row.find(key);
    return it == profile_row.end() ? Json() : *it;
  };

  Json after = Json::object();
  after["id"] = profile_id.toStdString();
  after["name"] = transfer_member_text(profile_row, "name").toStdString();
  const Json is_active = field("is_active");
  after["is_active"] = _json_is_empty(is_active) ? 1 : _json_int(is_active);
  const Json is_deleted = field("is_deleted");
  after["is_deleted"] = is_deleted.is_null() ? 0 : _json_int(is_deleted);
  QString updated_at = _json_text(field("updated_at"));
  if (updated_at.isEmpty()) updated_at = _utc_sql_now();
  after["updated_at"] = updated_at.toStdString();

  Json payload = Json::object();
  payload["profile_id"] = profile_id.toStdString();
  payload["before"] = nullptr;
  payload["after"] = after;
  payload["meta"] = Json{{"source", "profile_sync_service.metadata_push"}, {"updated_at", updated_at.toStdString()}};

  Json body = Json::object();
  body["transaction_uuid"] = new_uuid().toStdString();
  body["device_id"] = _get_or_create_device_id().toStdString();
  body["profile_id"] = profile_id.toStdString();
  body["table_name"] = "profiles";
  body["action_type"] = "UPDATE";
  body["record_id"] = profile_id.toStdString();
  body["payload_json"] = std::move(payload);
  body["db_name"] = tenant_manager->load_account_record().text("db_name").toStdString();

  const Json reply = _request_json(QStringLiteral("POST"), PUSH_ENDPOINT(), body);
  const auto status = reply.find("status");
  const QString status_text = status == reply.end() ? QString() : _json_text(*status);
  if (status_text.toLower() != QLatin1String("ok")) throw ProfileSyncError(QString::fromStdString(json::dumps_compact(reply)));
}

}  // namespace core
