// The push: queued change events go to the cloud service oldest first, one request each, and the
// replies to an operation's events settle its rows together: kept by the cloud, they leave the
// queue; refused, or held already from another installation, the operation is taken back whole.

#include "core/sync/sync_worker.h"

#include "core/account/tenant_manager.h"
#include "core/json_writer.h"
#include "core/logging.h"
#include "core/sync/sync_pull_reply.h"
#include "core/sync/sync_rows.h"

#include <map>
#include <set>
#include <vector>

namespace core {
namespace {

using Json = nlohmann::ordered_json;

constexpr int kPushBatch = 200;

QString member(const Json& reply, const char* key) { return sync_rows::member_text(reply, key); }

// The reply as a log line shows it: its text may be a whole page from outside.
QString reply_text(const Json& reply) {
  return sync_pull::excerpt(QString::fromStdString(core::json::dumps_compact(reply)));
}

// Failures that say nothing about the event itself: no network, a server or proxy error, a body
// that is no answer of the service (a captive portal page, a proxy's error page), or an expired
// or throttled session. The event goes again, in order, in a later pass.
bool is_passing_failure(const Json& reply) {
  const QString code = member(reply, "code");
  if (code == QLatin1String("NETWORK_ERROR") || code.startsWith(QLatin1String("HTTP_")) ||
      code == QLatin1String("INVALID_JSON") || code == QLatin1String("INVALID_PAYLOAD"))
    return true;
  static const QList<qint64> kSessionStatuses{401, 403, 408, 429};
  const auto status = reply.is_object() ? reply.find("http_status") : reply.end();
  return status != reply.end() && status->is_number_integer() && kSessionStatuses.contains(status->get<qint64>());
}

// The 200 oldest queued events and every other queued event of their operations (transactions),
// oldest first: an operation leaves whole, so once a push has settled its rows the cloud holds it
// whole.
Rows push_batch(BaseDBAdapter& db) {
  const QString select = QLatin1String(sync_rows::kSelectQueuedEvents);
  Rows rows = db.fetch_all(select + QStringLiteral("ORDER BY id ASC LIMIT %1").arg(kPushBatch));
  if (rows.empty()) return rows;
  QStringList marks;
  Params values{rows.back().value(QStringLiteral("id"))};
  std::set<QString> operations;
  for (const Row& row : rows) {
    const QString uuid = row.value(QStringLiteral("transaction_uuid")).toString();
    if (uuid.isEmpty() || !operations.insert(uuid).second) continue;
    marks << QStringLiteral("%s");
    values << uuid;
  }
  if (marks.isEmpty()) return rows;
  return db.fetch_all(select + QStringLiteral("WHERE id <= %s OR transaction_uuid IN (") +
                          marks.join(QStringLiteral(", ")) + QStringLiteral(") ORDER BY id ASC"),
                      values);
}

// How many events each operation of the batch has; the cloud keeps an operation's events out of
// every pull until it holds that many. Rows of `profiles` never go (profile sync carries them).
std::map<QString, qint64> operation_sizes(const Rows& rows) {
  std::map<QString, qint64> sizes;
  for (const Row& row : rows) {
    const QString uuid = row.value(QStringLiteral("transaction_uuid")).toString();
    if (!uuid.isEmpty() && row.value(QStringLiteral("table_name")).toString() != QLatin1String("profiles") &&
        row.value(QStringLiteral("id")).toLongLong() > 0)
      ++sizes[uuid];
  }
  return sizes;
}

// The stored value as the message carries it: text, or null where the column holds null.
QVariant text_or_null(const QVariant& value) { return value.isNull() ? QVariant() : QVariant(value.toString()); }

// The events' queue rows that are there still, oldest first.
Rows still_queued(BaseDBAdapter& db, const std::vector<SyncWorker::AnsweredEvent>& events) {
  QStringList marks;
  Params ids;
  for (const SyncWorker::AnsweredEvent& event : events) {
    marks << QStringLiteral("%s");
    ids << event.row.value(QStringLiteral("id"));
  }
  if (marks.isEmpty()) return {};
  return db.fetch_all(QLatin1String(sync_rows::kSelectQueuedEvents) + QStringLiteral("WHERE id IN (") +
                          marks.join(QStringLiteral(", ")) + QStringLiteral(") ORDER BY id ASC"),
                      ids);
}

// An operation as its answers so far leave it: Sent while every answer took its event; Refused,
// RefusedForGood or MadeElsewhere once one answer says so (a later "ok" changes nothing).
struct Answers {
  sync_operation::Operation record;
  std::vector<SyncWorker::AnsweredEvent> events;

  void answered(sync_operation::State state) {
    if (record.state == sync_operation::State::Queued || record.state == sync_operation::State::Sent)
      record.state = state;
  }
  bool takes_back() const {
    return record.state == sync_operation::State::Refused || record.state == sync_operation::State::RefusedForGood ||
           record.state == sync_operation::State::MadeElsewhere;
  }
};

}  // namespace

void SyncWorker::push_to_vps() {
  const QString device_id = _get_or_create_sync_state().value(QStringLiteral("device_id")).toString();
  const TenantManager tenant_manager;
  const Headers headers = _auth_headers(&tenant_manager);
  if (headers.isEmpty()) {
    qCWarning(lc_config).noquote() << "Sync push skipped: API token is missing or expired.";
    return;
  }
  const QString db_name = tenant_manager.load_account_record().text("db_name");
  // Until every row read below is sent and settled, the cloud may hold one of them (sent by this
  // pass, or by an earlier one whose settle was lost) while it is still queued here.
  const bool outcome_unknown_before = _push_outcome_unknown;
  _push_outcome_unknown = true;
  Rows batch = push_batch(db);
  const std::map<QString, qint64> sizes = operation_sizes(batch);
  // The cloud takes or refuses an operation whole, and may refuse it at its last event: its rows
  // are settled together once every one of them is answered. An operation cut short keeps all its
  // rows queued, and the next push sends them again (the cloud answers as it did).
  std::map<QString, Answers> open;
  const auto settle = [this](const Answers& answers) {
    if (answers.takes_back()) return _take_back_operation(answers.events, answers.record.state);
    // Taken: its rows leave the queue one by one. One a lost commit left goes again, and the cloud
    // answers "ok" to what it holds.
    for (const AnsweredEvent& event : answers.events)
      if (!_delete_queue_row(event.row.value(QStringLiteral("id")).toLongLong())) return false;
    return true;
  };
  // A take-back rewrites the stock changes queued after it (sync_stock_rebase.cpp): from then on
  // each row goes as the queue holds it now.
  bool taken_back = false;
  std::set<QString> deferred_profiles;
  for (qsizetype next = 0; next < batch.size(); ++next) {
    if (isInterruptionRequested()) return;
    const Row listed = batch[next];
    const qint64 queue_id = listed.value(QStringLiteral("id")).toLongLong();
    if (queue_id <= 0) continue;
    std::optional<Row> reread;
    if (taken_back) {
      reread = db.fetch_one(QLatin1String(sync_rows::kSelectQueuedEvents) + QStringLiteral("WHERE id = %s"), {queue_id});
      if (!reread) continue;
    }
    const Row& row = reread ? *reread : listed;
    const Json payload = _parse_payload(row.value(QStringLiteral("payload_json")));
    const QString table_name = row.value(QStringLiteral("table_name")).toString();
    QString event_profile = member(payload, "profile_id");
    if (event_profile.isEmpty()) event_profile = profile_id;
    if (deferred_profiles.contains(event_profile)) continue;
    if (table_name == QLatin1String("profiles")) {
      // Profiles reach the cloud through profile sync.
      _delete_queue_row(queue_id);
      continue;
    }

    const QString uuid = row.value(QStringLiteral("transaction_uuid")).toString();
    const qint64 size = sizes.contains(uuid) ? sizes.at(uuid) : qint64(1);
    const db::OrderedRow message{{QStringLiteral("queue_id"), queue_id},
                                 {QStringLiteral("transaction_uuid"), text_or_null(row.value("transaction_uuid"))},
                                 {QStringLiteral("device_id"), device_id},
                                 {QStringLiteral("profile_id"), event_profile},
                                 {QStringLiteral("table_name"), table_name},
                                 {QStringLiteral("action_type"), text_or_null(row.value("action_type"))},
                                 {QStringLiteral("record_id"), text_or_null(row.value("record_id"))},
                                 {QStringLiteral("payload_json"), QVariant::fromValue(payload)},
                                 {QStringLiteral("db_name"), db_name},
                                 {QStringLiteral("operation_size"), size}};
    const Json reply = _post_json(PUSH_ENDPOINT(), message, headers);
    if (_at_pass_point_for_tests) _at_pass_point_for_tests(PassPoint::PushAnswered);
    const QString status = member(reply, "status").toLower();
    const QString code = member(reply, "code");
    const QString id_text = QString::number(queue_id);

    const QString key = uuid.isEmpty() ? QStringLiteral("#") + id_text : uuid;
    Answers& operation = open[key];
    operation.record.uuid = uuid;
    operation.record.size = size;
    using State = sync_operation::State;
    if (status == QLatin1String("ok")) {
      operation.answered(code == QLatin1String("ALREADY_APPLIED") ? State::MadeElsewhere : State::Sent);
    } else if (status == QLatin1String("deferred") && code == QLatin1String("PROFILE_NOT_READY")) {
      // The cloud holds none of this change yet and the rest of its operation apart: the
      // operation stays queued whole and goes again in a later pass, and so, to keep their order,
      // does every later change of that profile; other profiles' changes go on.
      qCWarning(lc_config).noquote() << QStringLiteral("VPS'te profil (") + event_profile +
                                            QStringLiteral(") hazır değil. İşlem kuyrukta bekliyor (queue_id=") +
                                            id_text + QStringLiteral(").");
      operation.answered(State::Deferred);
      deferred_profiles.insert(event_profile);
      continue;
    } else if (status == QLatin1String("conflict") && code == QLatin1String("CONFLICT_REJECTED")) {
      operation.answered(State::Refused);
    } else if (status == QLatin1String("error") && is_passing_failure(reply)) {
      qCWarning(lc_config).noquote() << QStringLiteral("Sync push ağ/sunucu hatası nedeniyle ertelendi (queue_id=") +
                                            id_text + QStringLiteral("): ") + reply_text(reply);
      return;
    } else if (status == QLatin1String("error")) {
      // Refused for good: the cloud will never keep this change, so none of its operation stays.
      qCCritical(lc_config).noquote() << QStringLiteral("Sync push sunucu tarafından kalıcı olarak reddedildi (queue_id=") +
                                             id_text + QStringLiteral("): ") + reply_text(reply) +
                                             QStringLiteral(". İşlem bütünüyle geri alınıyor.");
      operation.answered(State::RefusedForGood);
    } else {
      qCWarning(lc_config).noquote() << QStringLiteral("Sync push ertelendi (Bağlantı kopuk olabilir) (queue_id=") +
                                            id_text + QStringLiteral("): ") + reply_text(reply);
      return;
    }
    operation.events.push_back(AnsweredEvent{row, payload, event_profile, reply});
    operation.record.events.insert(queue_id);
    if (!operation.record.whole()) continue;
    const Answers answered = std::move(operation);
    open.erase(key);
    const bool takes_back = answered.takes_back();
    taken_back = taken_back || takes_back;
    // A row the cloud took but this database could not settle keeps the outcome unknown: the
    // pass ends, and the next push sends it again (the cloud knows it) before any pull lands.
    if (!settle(answered)) return;
    // A refused booking that stays queued as one of its own goes next, before the changes queued
    // after it.
    if (takes_back) {
      const Rows again = still_queued(db, answered.events);
      for (qsizetype i = 0; i < again.size(); ++i) batch.insert(next + 1 + i, again[i]);
    }
  }
  // Every row this pass read was sent and settled (a settle that failed on a lost commit answer
  // may have gone through after all; nothing of it is left to send), or is kept queued after a
  // deferral, answered or never sent: the outcome of those is as known as before the pass.
  _push_outcome_unknown = !deferred_profiles.empty() && outcome_unknown_before;
}

}  // namespace core
