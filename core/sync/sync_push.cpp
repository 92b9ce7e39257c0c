// The push: queued change events go to the cloud service oldest first, one request each, and every
// reply settles its event before the next one is sent.

#include "core/sync/sync_worker.h"

#include "core/account/tenant_manager.h"
#include "core/json_writer.h"
#include "core/logging.h"
#include "core/records/change_capture.h"
#include "core/sync/sync_pull_reply.h"
#include "core/sync/sync_rows.h"

#include <exception>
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

// The columns a conflict reply names as the conflicting ones, when it names any.
std::optional<QStringList> conflict_columns(const Json& reply) {
  const auto it = reply.is_object() ? reply.find("conflict_columns") : reply.end();
  if (it == reply.end() || !it->is_array()) return std::nullopt;
  QStringList names;
  for (const Json& name : *it)
    if (name.is_string()) names << QString::fromStdString(name.get<std::string>());
  return names;
}

// The image pair of the columns of a rejected change that stay: they go to the cloud again as an
// UPDATE of their own, so that the other installations get them too. It carries no stamp: here the
// row keeps the stamp of the version that won (pulled already, or still to come), and so does
// every installation that takes these columns.
Json kept_change(const Json& payload, const QString& record_id, const QStringList& kept) {
  Json before{{"id", record_id.toStdString()}}, after{{"id", record_id.toStdString()}};
  for (const QString& column : kept) {
    const std::string key = column.toStdString();
    before[key] = payload.at("before").at(key);
    after[key] = payload.at("after").at(key);
  }
  return Json{{"profile_id", payload.value("profile_id", Json())},
              {"before", before},
              {"after", after},
              {"meta", Json{{"source", "conflict_kept_columns"}}}};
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
  _push_outcome_unknown = true;
  const Rows batch = push_batch(db);
  const std::map<QString, qint64> sizes = operation_sizes(batch);
  for (const Row& row : batch) {
    if (isInterruptionRequested()) return;
    const qint64 queue_id = row.value(QStringLiteral("id")).toLongLong();
    if (queue_id <= 0) continue;
    const Json payload = _parse_payload(row.value(QStringLiteral("payload_json")));
    const QString table_name = row.value(QStringLiteral("table_name")).toString();
    QString event_profile = member(payload, "profile_id");
    if (event_profile.isEmpty()) event_profile = profile_id;
    if (table_name == QLatin1String("profiles")) {
      // Profiles reach the cloud through profile sync.
      _delete_queue_row(queue_id);
      continue;
    }

    const db::OrderedRow message{{QStringLiteral("queue_id"), queue_id},
                                 {QStringLiteral("transaction_uuid"), text_or_null(row.value("transaction_uuid"))},
                                 {QStringLiteral("device_id"), device_id},
                                 {QStringLiteral("profile_id"), event_profile},
                                 {QStringLiteral("table_name"), table_name},
                                 {QStringLiteral("action_type"), text_or_null(row.value("action_type"))},
                                 {QStringLiteral("record_id"), text_or_null(row.value("record_id"))},
                                 {QStringLiteral("payload_json"), QVariant::fromValue(payload)},
                                 {QStringLiteral("db_name"), db_name},
                                 {QStringLiteral("operation_size"),
                                  sizes.contains(row.value("transaction_uuid").toString())
                                      ? sizes.at(row.value("transaction_uuid").toString())
                                      : qint64(1)}};
    const Json reply = _post_json(PUSH_ENDPOINT(), message, headers);
    if (_at_pass_point_for_tests) _at_pass_point_for_tests(PassPoint::PushAnswered);
    const QString status = member(reply, "status").toLower();
    const QString code = member(reply, "code");
    const QString id_text = QString::number(queue_id);

    bool settled = false;
    if (status == QLatin1String("ok")) {
      if (code == QLatin1String("ALREADY_APPLIED")) _note_undone_elsewhere(row);
      settled = _delete_queue_row(queue_id);
    } else if (status == QLatin1String("deferred") && code == QLatin1String("PROFILE_NOT_READY")) {
      qCWarning(lc_config).noquote() << QStringLiteral("VPS'te profil (") + event_profile +
                                            QStringLiteral(") hazır değil. Eski işlem atlanıyor.");
      settled = _delete_queue_row(queue_id);
    } else if (status == QLatin1String("conflict") && code == QLatin1String("CONFLICT_REJECTED")) {
      _settle_rejected_change(row, payload, event_profile, reply);
      settled = _delete_queue_row(queue_id);
    } else if (status == QLatin1String("error") && is_passing_failure(reply)) {
      qCWarning(lc_config).noquote() << QStringLiteral("Sync push ağ/sunucu hatası nedeniyle ertelendi (queue_id=") +
                                            id_text + QStringLiteral("): ") + reply_text(reply);
      return;
    } else if (status == QLatin1String("error")) {
      qCCritical(lc_config).noquote() << QStringLiteral("Sync push sunucu tarafından kalıcı olarak reddedildi (queue_id=") +
                                             id_text + QStringLiteral("): ") + reply_text(reply) +
                                             QStringLiteral(". Tıkanıklığı önlemek için siliniyor.");
      settled = _delete_queue_row(queue_id);
    } else {
      qCWarning(lc_config).noquote() << QStringLiteral("Sync push ertelendi (Bağlantı kopuk olabilir) (queue_id=") +
                                            id_text + QStringLiteral("): ") + reply_text(reply);
      return;
    }
    // A row the cloud took but this database could not settle keeps the outcome unknown: the
    // pass ends, and the next push sends it again (the cloud knows it) before any pull lands.
    if (!settled) return;
  }
  // Every row this pass read was sent and settled (a settle that failed on a lost commit answer
  // may have gone through after all; nothing of it is left to send).
  _push_outcome_unknown = false;
}

void SyncWorker::_settle_rejected_change(const Row& row, const Json& payload, const QString& event_profile,
                                         const Json& reply) {
  const QString table_name = row.value(QStringLiteral("table_name")).toString();
  const QString action = row.value(QStringLiteral("action_type")).toString();
  const QString record_id = row.value(QStringLiteral("record_id")).toString();
  const std::optional<QStringList> named = conflict_columns(reply);
  QString notice = QStringLiteral("DİKKAT: Çakışma tespit edildi. İşlem iptal edildi!");
  try {
    RollbackOutcome outcome;
    db.transaction_scope([&](Cursor& cursor) {
      outcome = rollback_local_transaction(table_name, action, record_id, payload,
                                           row.value(QStringLiteral("transaction_uuid")).toString(), event_profile,
                                           &cursor, named);
      if (!outcome.kept.isEmpty())
        db::enqueue_sync_event(db, table_name, QString::fromLatin1(db::SYNC_ACTION_UPDATE), record_id,
                               kept_change(payload, record_id, outcome.kept), &cursor);
    });
    // A stock change that kept everything it wrote stands: nothing for the shop to check.
    if (outcome.restored.isEmpty() && !outcome.row_moved_on && table_name == QLatin1String("stock_items")) return;
    if (outcome.row_moved_on)
      notice += QStringLiteral("\nKayıt bu arada merkezdeki sürümle güncellendi; o sürüm korundu.");
    else if (!named && !outcome.restored.isEmpty())
      notice += QStringLiteral("\nMerkez çakışan alanları bildirmedi; değişikliğin bütün alanları geri alındı: ") +
                outcome.restored.join(QStringLiteral(", "));
    if (!outcome.kept.isEmpty())
      notice += QStringLiteral("\nÇakışmayan alanlar korundu ve yeniden gönderilecek: ") +
                outcome.kept.join(QStringLiteral(", "));
  } catch (const std::exception& e) {
    notice += QStringLiteral("\nYerel geri alma hatası: ") + QString::fromUtf8(e.what());
  }
  _insert_conflict_log(notice);
}

}  // namespace core
