// The pull: the events other installations recorded for the open profile come back oldest first
// and are applied one at a time, each together with the pull cursor, so a failure holds the pull
// at the event that failed and loses nothing before it.

#include "core/sync/sync_worker.h"

#include "core/account/profile_sync_service.h"
#include "core/account/tenant_manager.h"
#include "core/errors.h"
#include "core/ids.h"
#include "core/json_writer.h"
#include "core/logging.h"
#include "core/records/record.h"
#include "core/records/sync_support.h"
#include "core/sync/sync_rows.h"
#include "core/text_case.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace core {
namespace {

using Json = nlohmann::ordered_json;

// Null, false, zero and empty text, lists or objects: what an event reads as "not given".
bool is_blank(const Json& value) {
  if (value.is_null()) return true;
  if (value.is_boolean()) return !value.get<bool>();
  if (value.is_number_integer()) return value.get<long long>() == 0;
  if (value.is_number_unsigned()) return value.get<unsigned long long>() == 0;
  if (value.is_number_float()) return value.get<double>() == 0.0;
  if (value.is_string() || value.is_array() || value.is_object()) return value.empty();
  return true;
}

QString field_text(const Json& event, const char* key) {
  const auto it = event.find(key);
  if (it == event.end() || is_blank(*it)) return QString();
  return sync_rows::text_of(*it);
}

// The event's number: whole numbers as they are, other numbers cut toward zero, text only when it
// holds a whole number. Anything else cannot be ordered and stops the pass before it applies.
qint64 event_id(const Json& event) {
  const auto it = event.find("id");
  if (it == event.end() || is_blank(*it)) return 0;
  const Json& value = *it;
  if (value.is_boolean()) return 1;
  if (value.is_number_integer()) return value.get<qint64>();
  if (value.is_number_unsigned()) {
    const auto n = value.get<unsigned long long>();
    if (n > static_cast<unsigned long long>(std::numeric_limits<qint64>::max()))
      throw ValidationError(QStringLiteral("Sync event id out of range: ") + QString::number(n));
    return static_cast<qint64>(n);
  }
  if (value.is_number_float()) {
    const double n = std::trunc(value.get<double>());
    if (!std::isfinite(n) || std::fabs(n) > 9.0e18)
      throw ValidationError(QStringLiteral("Sync event id out of range: ") + QString::number(value.get<double>()));
    return static_cast<qint64>(n);
  }
  if (value.is_string()) {
    bool ok = false;
    const qint64 n = QString::fromStdString(value.get<std::string>()).trimmed().toLongLong(&ok);
    if (ok) return n;
  }
  throw ValidationError(QStringLiteral("Sync event id is not a whole number: ") +
                        QString::fromStdString(core::json::dumps_compact(value)));
}

struct PulledEvent {
  qint64 id = 0;
  Json body;
};

// The reply's events in ascending id order, equal ids in reply order. An entry that is neither an
// object nor empty raises.
std::vector<PulledEvent> sorted_events(const Json& reply) {
  std::vector<PulledEvent> events;
  const auto list = reply.find("events");
  if (list == reply.end() || !list->is_array()) return events;
  events.reserve(list->size());
  for (const Json& entry : *list) {
    if (is_blank(entry)) {
      events.push_back(PulledEvent{0, Json::object()});
      continue;
    }
    if (!entry.is_object())
      throw ValidationError(QStringLiteral("Sync event is not an object: ") +
                            QString::fromStdString(core::json::dumps_compact(entry)).left(200));
    events.push_back(PulledEvent{event_id(entry), entry});
  }
  std::stable_sort(events.begin(), events.end(),
                   [](const PulledEvent& a, const PulledEvent& b) { return a.id < b.id; });
  return events;
}

}  // namespace

void SyncWorker::pull_from_vps() {
  const QString device_id = _get_or_create_sync_state().value(QStringLiteral("device_id")).toString();
  qint64 cursor_id = _get_profile_last_pulled_event_id(profile_id);
  const TenantManager tenant_manager;
  const Headers headers = _auth_headers(&tenant_manager);
  if (headers.isEmpty()) {
    qCWarning(lc_config).noquote() << "Sync pull skipped: API token is missing or expired.";
    return;
  }
  const QString db_name = tenant_manager.load_account_record().text("db_name");
  const db::OrderedRow request{{QStringLiteral("profile_id"), profile_id},
                               {QStringLiteral("device_id"), device_id},
                               {QStringLiteral("last_pulled_event_id"), cursor_id},
                               {QStringLiteral("db_name"), db_name}};
  const Json reply = _post_json(PULL_ENDPOINT(), request, headers);
  if (sync_rows::member_text(reply, "status").toLower() != QLatin1String("ok")) {
    qCWarning(lc_config).noquote() << QStringLiteral("Sync pull skipped: ") +
                                          QString::fromStdString(core::json::dumps_compact(reply));
    return;
  }

  QVariantList applied;
  bool own_profile_deleted = false;
  for (const PulledEvent& pulled : sorted_events(reply)) {
    if (isInterruptionRequested()) return;
    if (pulled.id <= cursor_id) continue;
    const Json& event = pulled.body;
    const QString table = field_text(event, "table_name");
    const QString action = unicode_upper(field_text(event, "action_type")).trimmed();
    const QString record_id = field_text(event, "record_id");
    const QString transaction_uuid = field_text(event, "transaction_uuid");
    const auto raw_payload = event.find("payload_json");
    const Json payload = raw_payload == event.end() || is_blank(*raw_payload) ? Json::object()
                                                                                : _parse_payload(*raw_payload);
    QString event_profile = field_text(payload, "profile_id");
    if (event_profile.isEmpty()) event_profile = field_text(event, "profile_id");
    if (event_profile.isEmpty() && table == QLatin1String("profiles")) event_profile = record_id;
    if (event_profile.isEmpty()) event_profile = profile_id;

    if (table == QLatin1String("profiles") && action != QLatin1String(db::SYNC_ACTION_ROLLBACK)) {
      _handle_remote_profile_event(action, record_id, payload, event_profile, transaction_uuid);
      if (action == QLatin1String(db::SYNC_ACTION_DELETE) && event_profile == profile_id) own_profile_deleted = true;
      _set_profile_last_pulled_event_id(profile_id, pulled.id);
    } else {
      db.transaction_scope([&](Cursor& cursor) {
        {
          const db::sync_replay_mode replay(true);
          if (action == QLatin1String(db::SYNC_ACTION_ROLLBACK)) {
            const auto meta = payload.find("meta");
            const QString original = meta != payload.end() && meta->is_object() ? field_text(*meta, "original_action")
                                                                                : QString();
            rollback_local_transaction(table, original, record_id, payload, transaction_uuid, event_profile, &cursor);
          } else {
            apply_remote_event(table, action, record_id, payload, event_profile, cursor);
          }
        }
        cursor.execute(QStringLiteral("INSERT INTO sync_profile_state (profile_id, last_pulled_event_id) "
                                      "VALUES (%s, %s) "
                                      "ON DUPLICATE KEY UPDATE last_pulled_event_id = VALUES(last_pulled_event_id)"),
                       {profile_id, pulled.id});
      });
    }
    cursor_id = pulled.id;
    applied.append(QVariantMap{{QStringLiteral("id"), pulled.id},
                               {QStringLiteral("profile_id"), event_profile},
                               {QStringLiteral("table_name"), table},
                               {QStringLiteral("action_type"), action},
                               {QStringLiteral("record_id"), record_id},
                               {QStringLiteral("payload_json"), db::json_to_variant(payload)}});
    if (own_profile_deleted) break;
  }

  const auto missing = reply.find("profile_missing");
  if (missing != reply.end() && !is_blank(*missing) && _profile_sync_service->has_local_profile(profile_id)) {
    try {
      if (!_profile_sync_service->has_local_tombstone(profile_id))
        _profile_sync_service->push_profile_to_vps(SnapshotJson{{"id", profile_id.toStdString()}}, new_uuid());
    } catch (const std::exception& e) {
      qCWarning(lc_config).noquote() << QStringLiteral("Remote profile missing snapshot push deferred (profile_id=%1): %2")
                                            .arg(profile_id, QString::fromUtf8(e.what()));
    }
  }

  if (applied.isEmpty()) return;
  try {
    emit events_applied(applied);
  } catch (...) {
    // A receiver's failure does not undo what the pass committed.
  }
}

}  // namespace core
