// Taking back an operation the cloud did not keep: it refused it (one refused change refuses all of
// them), or it holds the same operation from another installation (one line taken back on two
// tills). Nothing of it may stay here, since no other installation will ever see it: its changes
// are undone in reverse order, in one transaction with the settle of its queue rows and its one
// notice, so a lost commit leaves all of it to be answered again.

#include "core/sync/sync_worker.h"

#include "core/config.h"
#include "core/decimal.h"
#include "core/errors.h"
#include "core/json_writer.h"
#include "core/logging.h"
#include "core/records/change_capture.h"
#include "core/sync/sync_pull_reply.h"
#include "core/sync/sync_rows.h"

#include <algorithm>
#include <exception>
#include <map>
#include <set>

namespace core {
namespace {

using Json = nlohmann::ordered_json;
using sync_pull::line_name;
using sync_rows::member_text;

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

// The change of the line the operation changed (the first ledger line, else the sale), as both
// installations knew it before; none when it changed none.
const SyncWorker::AnsweredEvent* line_change(const std::vector<SyncWorker::AnsweredEvent>& events) {
  for (const char* table : {"customer_history_events", "sales"})
    for (const SyncWorker::AnsweredEvent& event : events) {
      if (event.row.value(QStringLiteral("table_name")).toString() != QLatin1String(table)) continue;
      const auto before = event.payload.is_object() ? event.payload.find("before") : event.payload.end();
      if (before != event.payload.end() && sync_rows::is_filled_object(*before)) return &event;
    }
  return nullptr;
}

// The line as the operation wrote it (its first ledger line, else its sale); empty when it has none.
QString written_line(const std::vector<SyncWorker::AnsweredEvent>& events) {
  std::vector<sync_pull::NamedRow> rows;
  for (const SyncWorker::AnsweredEvent& event : events)
    rows.push_back({event.row.value(QStringLiteral("table_name")).toString(), &event.payload});
  return sync_pull::operation_line(rows, "after");
}

QString changed_line(const std::vector<SyncWorker::AnsweredEvent>& events) {
  const SyncWorker::AnsweredEvent* change = line_change(events);
  return change ? line_name(change->row.value(QStringLiteral("table_name")).toString(), change->payload.at("before"))
                : QString();
}

// "1,200 TRY": what a ledger line or a sale is worth, as the statement shows it; empty when
// the row holds no amount.
QString line_amount(const QString& table, const Json& row) {
  QStringList amounts;
  if (table == QLatin1String("customer_history_events"))
    amounts << member_text(row, "debt_original") << member_text(row, "credit_original");
  else
    amounts << member_text(row, "total_amount");
  for (const QString& text : amounts) {
    const std::optional<Decimal> amount = Decimal::parse(text);
    if (!amount || amount->is_zero()) continue;
    const QString currency = member_text(row, "currency");
    return format_number(amount->to_double(), 2) + (currency.isEmpty() ? QString() : QLatin1Char(' ') + currency);
  }
  return QString();
}

// A row image that says the row is gone: none, or one marked deleted.
bool removed(const Json* row) {
  return !row || !sync_rows::is_filled_object(*row) || member_text(*row, "is_deleted") == QLatin1String("1") ||
         member_text(*row, "is_deleted") == QLatin1String("true");
}

// The line and what this till did to it, in the shop's words. An edit of a line puts a new line
// in its place in the same operation: what it is worth is that line's.
QString own_change(const std::vector<SyncWorker::AnsweredEvent>& events, const SyncWorker::AnsweredEvent& change) {
  const QString table = change.row.value(QStringLiteral("table_name")).toString();
  const QString name = line_name(table, change.payload.at("before"));
  const auto after = change.payload.find("after");
  const Json* row = after != change.payload.end() ? &*after : nullptr;
  if (change.row.value(QStringLiteral("action_type")).toString() == QLatin1String(db::SYNC_ACTION_DELETE) || removed(row)) {
    row = nullptr;
    for (const SyncWorker::AnsweredEvent& event : events) {
      const auto added = event.payload.find("after");
      if (event.row.value(QStringLiteral("table_name")).toString() == table &&
          event.row.value(QStringLiteral("action_type")).toString() == QLatin1String(db::SYNC_ACTION_ADD) &&
          added != event.payload.end() && !removed(&*added))
        row = &*added;
    }
    if (!row) return QStringLiteral("\nBu satırın bu kasada silinmesi geri alındı: ") + name + QLatin1Char('.');
  }
  const QString amount = line_amount(table, *row);
  return QStringLiteral("\nBu satırda bu kasada yapılan değişiklik") +
         (amount.isEmpty() ? QString() : QStringLiteral(" (") + amount + QLatin1Char(')')) +
         QStringLiteral(" geri alındı: ") + name + QLatin1Char('.');
}

// What stands of the line at the cloud, from the other installation's pulled change of it (and
// the line its edit put in its place): what it holds now, or that it was deleted there. Empty when
// no change of it was pulled.
QString standing_line(const QString& table, const sync_pull::RemoteEvent* theirs,
                      const std::vector<sync_pull::RemoteEvent>& pulled) {
  if (!theirs) return QString();
  const auto after = theirs->payload.find("after");
  const Json* row = after != theirs->payload.end() ? &*after : nullptr;
  if (theirs->action == QLatin1String(db::SYNC_ACTION_DELETE) || removed(row)) {
    row = nullptr;
    for (const sync_pull::RemoteEvent& event : pulled) {
      const auto added = event.payload.find("after");
      if (!theirs->transaction_uuid.isEmpty() && event.transaction_uuid == theirs->transaction_uuid &&
          event.table == table && event.action == QLatin1String(db::SYNC_ACTION_ADD) && added != event.payload.end() &&
          !removed(&*added))
        row = &*added;
    }
    if (!row) return QStringLiteral("\nSatır başka bir kasada önce silinmişti; bu kasadan da kaldırıldı.");
  }
  const QString amount = line_amount(table, *row);
  QString name = line_name(table, *row);
  if (!amount.isEmpty()) name += (name.isEmpty() ? QString() : QStringLiteral(", ")) + amount;
  return QStringLiteral("\nSatır başka bir kasada önce değiştirilmişti; geçerli olan o hali: ") + name + QLatin1Char('.');
}

// The record a queued change wrote: its queue row's id, else its before row's.
QString changed_record(const SyncWorker::AnsweredEvent& change) {
  const QString record = change.row.value(QStringLiteral("record_id")).toString();
  return record.isEmpty() ? member_text(change.payload.value("before", Json::object()), "id") : record;
}

// The last pulled change of the record `change` wrote, if any.
const sync_pull::RemoteEvent* pulled_change_of(const SyncWorker::AnsweredEvent& change,
                                               const std::vector<sync_pull::RemoteEvent>& pulled) {
  const QString table = change.row.value(QStringLiteral("table_name")).toString();
  const QString record = changed_record(change);
  const sync_pull::RemoteEvent* found = nullptr;
  for (const sync_pull::RemoteEvent& event : pulled)
    if (event.table == table && event.record_id == record) found = &event;
  return found;
}

QString named(const QString& text, const QString& name) {
  return text + (name.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + name);
}

// What the take-back did, for the notice.
struct TakenBack {
  QStringList restored, kept;
  bool row_moved_on = false;
};

// The words of the notice that come after what stands of the line.
QString refusal_rest(const std::vector<SyncWorker::AnsweredEvent>& events, const TakenBack& done, bool named_columns) {
  QString rest;
  if (done.row_moved_on)
    rest += QStringLiteral("\nKayıt bu arada merkezdeki sürümle güncellendi; o sürüm korundu.");
  else if (events.size() == 1 && !named_columns && !done.restored.isEmpty())
    rest += QStringLiteral("\nMerkez çakışan alanları bildirmedi; değişikliğin bütün alanları geri alındı: ") +
            done.restored.join(QStringLiteral(", "));
  if (!done.kept.isEmpty())
    rest += QStringLiteral("\nÇakışmayan alanlar korundu ve yeniden gönderilecek: ") + done.kept.join(QStringLiteral(", "));
  return rest;
}

const QString kRefusedHead = QStringLiteral("DİKKAT: Çakışma tespit edildi. İşlem iptal edildi!");

// For an operation of several changes: the line and what this till did to it; what stands of it
// follows.
QString line_words(const std::vector<SyncWorker::AnsweredEvent>& events) {
  const SyncWorker::AnsweredEvent* change = line_change(events);
  if (!change)
    return QStringLiteral("\nBu işlemin kayıtlarından biri başka bir kasada önce değiştirilmişti; işlem bu kasada "
                          "bütünüyle geri alındı, merkezdeki hali geçerli.");
  return own_change(events, *change);
}

// What stands of the line, or that the cloud's version comes with the sync when no change of it
// was pulled.
QString standing_words(const QString& standing) {
  return standing.isEmpty() ? QStringLiteral("\nSatır ya da işlemin başka bir kaydı başka bir kasada önce "
                                             "değiştirilmişti; merkezdeki hali geçerli ve eşitlemeyle bu kasaya gelir.")
                            : standing;
}

QString refusal_notice(const std::vector<SyncWorker::AnsweredEvent>& events, const TakenBack& done, bool named_columns,
                       const std::vector<sync_pull::RemoteEvent>& pulled) {
  QString notice = kRefusedHead;
  if (events.size() > 1) {
    notice += line_words(events);
    if (const SyncWorker::AnsweredEvent* change = line_change(events)) {
      const QString table = change->row.value(QStringLiteral("table_name")).toString();
      notice += standing_words(standing_line(table, pulled_change_of(*change, pulled), pulled));
    }
  }
  return notice + refusal_rest(events, done, named_columns);
}

// A notice kept back until the line's other version is pulled: the cloud's refusal does not say
// what stands. The window shows only unread notices (0); this one waits as 2, its message the
// line's record and the words around what stands.
constexpr int kAwaitsLine = 2;

bool awaits_line(const std::vector<SyncWorker::AnsweredEvent>& events, bool made_elsewhere, bool overtaken) {
  if (made_elsewhere || overtaken || events.size() < 2 || !line_change(events)) return false;
  return std::any_of(events.begin(), events.end(), [](const SyncWorker::AnsweredEvent& event) {
    return member_text(event.reply, "code") == QLatin1String("CONFLICT_REJECTED");
  });
}

QString awaiting_notice(const std::vector<SyncWorker::AnsweredEvent>& events, const TakenBack& done, bool named_columns) {
  const SyncWorker::AnsweredEvent& change = *line_change(events);
  const QString record = changed_record(change);
  // The line's own words, with this till's change, are kept now: the queue rows go with the take-back.
  const Json waiting{{"table", change.row.value(QStringLiteral("table_name")).toString().toStdString()},
                     {"record_id", record.toStdString()},
                     {"before", (kRefusedHead + line_words(events)).toStdString()},
                     {"after", refusal_rest(events, done, named_columns).toStdString()}};
  return QString::fromStdString(json::dumps_compact(waiting));
}

// The cloud refused one of its changes for another reason than a conflict (a change it cannot
// store): nothing of it will ever be kept there, so nothing of it stays here.
QString refused_for_good_notice(const std::vector<SyncWorker::AnsweredEvent>& events) {
  return named(get_language_text(QStringLiteral("sync_operation_refused_for_good"),
                                 QStringLiteral("DİKKAT: Merkez bu işlemi kabul etmedi; işlem bu kasada "
                                                "bütünüyle geri alındı")),
               written_line(events));
}

QString undone_elsewhere_notice(const std::vector<SyncWorker::AnsweredEvent>& events) {
  return named(QStringLiteral("DİKKAT: Bu kayıt başka bir kasada da geri alınmıştı; geri alma bir kez sayıldı"),
               changed_line(events));
}

// The take-back failed: the cloud did not keep the operation, yet it stands here.
QString failure_notice(const std::vector<SyncWorker::AnsweredEvent>& events, bool made_elsewhere,
                       const QString& error) {
  const QString head =
      made_elsewhere
          ? named(QStringLiteral("DİKKAT: Bu kayıt başka bir kasada da geri alınmıştı; buradaki geri alma kaldırılamadı, "
                                 "kayıt bu kasada iki kez sayılmış olabilir"),
                  changed_line(events))
          : QStringLiteral("DİKKAT: Çakışma tespit edildi. Merkez işlemi reddetti, ancak bu kasada geri alınamadı!");
  return head + QStringLiteral("\nYerel geri alma hatası: ") + error;
}

// Completes the notices kept back for their line: with the line's change among `pulled`, by what
// it holds now or that it was deleted; after a reply with nothing more to pull, by the words that
// the cloud's version stands. A notice left incomplete waits for the next reply; a failure here
// never holds the pull.
void complete_awaiting_notices(BaseDBAdapter& db, const std::vector<sync_pull::RemoteEvent>& pulled) {
  try {
    const Rows waiting =
        db.fetch_all(QStringLiteral("SELECT id, message FROM conflict_logs WHERE is_read = %s ORDER BY id"), {kAwaitsLine});
    for (const Row& row : waiting) {
      const QByteArray text = row.value(QStringLiteral("message")).toString().toUtf8();
      const Json notice = Json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
      const QString table = member_text(notice, "table"), record = member_text(notice, "record_id");
      const sync_pull::RemoteEvent* theirs = nullptr;
      for (const sync_pull::RemoteEvent& event : pulled)
        if (event.table == table && event.record_id == record) theirs = &event;
      if (!theirs && !pulled.empty()) continue;
      const QString message = member_text(notice, "before") + standing_words(standing_line(table, theirs, pulled)) +
                              member_text(notice, "after");
      db.execute_non_query(QStringLiteral("UPDATE conflict_logs SET message = %s, is_read = 0 WHERE id = %s AND is_read = %s"),
                           {message, row.value(QStringLiteral("id")), kAwaitsLine});
    }
  } catch (const std::exception& e) {
    qCWarning(lc_config).noquote() << QStringLiteral("Sync notice could not be completed: ") + QString::fromUtf8(e.what());
  }
}

// Record ids one queue read asks for at most.
constexpr int kIdsPerRead = 500;

QString record_key(const QString& table, const QString& record_id) { return table + QLatin1Char('\n') + record_id; }

// Whether the cloud refuses a change made on `before` once it holds `theirs`, another
// installation's later row (null: the row removed): the rule of the cloud's push.
bool overtaken(const Json& before, const Json* theirs) {
  if (!theirs) return true;
  for (const auto& [column, value] : before.items())
    if (column != sync_rows::kStampColumn && theirs->contains(column) && theirs->at(column) != value) return true;
  return false;
}

}  // namespace

bool SyncWorker::_take_back_overtaken(const std::vector<sync_pull::RemoteEvent>& events) {
  // A pulled change or removal of a record that an operation still queued here changed too: the
  // cloud took the other installation's change first, so it will refuse this one (or holds it
  // already, for one operation made on both). Taken back now, on the rows as it left them, it
  // ends as the push would end it; landed first, the pulled version would lie under it and the
  // take-back put back a row the cloud removed.
  complete_awaiting_notices(db, events);
  std::map<QString, const sync_pull::RemoteEvent*> first_change;
  for (const sync_pull::RemoteEvent& event : events) {
    if (event.record_id.isEmpty() || event.table == QLatin1String("stock_items") || sync_pull::is_profile_event(event) ||
        (event.action != QLatin1String(db::SYNC_ACTION_UPDATE) && event.action != QLatin1String(db::SYNC_ACTION_DELETE)))
      continue;
    first_change.emplace(record_key(event.table, event.record_id), &event);
  }
  if (first_change.empty()) return true;
  QStringList ids;
  for (const auto& [key, event] : first_change) ids << event->record_id;
  ids.removeDuplicates();
  // Operation -> whether the cloud holds it from elsewhere, in queue order of their first overtaken row.
  std::map<qint64, std::pair<QString, bool>> operations;
  std::set<QString> seen;
  for (qsizetype from = 0; from < ids.size(); from += kIdsPerRead) {
    QStringList marks;
    Params values;
    for (const QString& id : ids.mid(from, kIdsPerRead)) {
      marks << QStringLiteral("%s");
      values << id;
    }
    const Rows rows = db.fetch_all(QLatin1String(sync_rows::kSelectQueuedEvents) + QStringLiteral("WHERE record_id IN (") +
                                       marks.join(QStringLiteral(", ")) +
                                       QStringLiteral(") AND action_type IN ('UPDATE', 'DELETE') ORDER BY id ASC"),
                                   values);
    for (const Row& row : rows) {
      const auto found = first_change.find(
          record_key(row.value(QStringLiteral("table_name")).toString(), row.value(QStringLiteral("record_id")).toString()));
      if (found == first_change.end()) continue;
      const sync_pull::RemoteEvent& theirs = *found->second;
      const QString uuid = row.value(QStringLiteral("transaction_uuid")).toString();
      const bool elsewhere = !uuid.isEmpty() && uuid == theirs.transaction_uuid;
      const Json payload = _parse_payload(row.value(QStringLiteral("payload_json")));
      const auto before = payload.is_object() ? payload.find("before") : payload.end();
      if (before == payload.end() || !sync_rows::is_filled_object(*before)) continue;
      const auto after = theirs.payload.find("after");
      const Json* their_row = after != theirs.payload.end() && sync_rows::is_filled_object(*after) ? &*after : nullptr;
      if (!elsewhere && !overtaken(*before, their_row)) continue;
      const QString key = uuid.isEmpty() ? QStringLiteral("#") + row.value(QStringLiteral("id")).toString() : uuid;
      if (seen.insert(key).second) operations.emplace(row.value(QStringLiteral("id")).toLongLong(), std::pair(uuid, elsewhere));
    }
  }
  for (const auto& [first_id, operation] : operations) {
    const auto& [uuid, elsewhere] = operation;
    const Rows rows =
        uuid.isEmpty()
            ? db.fetch_all(QLatin1String(sync_rows::kSelectQueuedEvents) + QStringLiteral("WHERE id = %s"), {first_id})
            : db.fetch_all(QLatin1String(sync_rows::kSelectQueuedEvents) +
                               QStringLiteral("WHERE transaction_uuid = %s ORDER BY id ASC"),
                           {uuid});
    std::vector<AnsweredEvent> taken;
    for (const Row& row : rows) {
      if (row.value(QStringLiteral("table_name")).toString() == QLatin1String("profiles")) continue;
      Json payload = _parse_payload(row.value(QStringLiteral("payload_json")));
      QString profile = sync_rows::member_text(payload, "profile_id");
      if (profile.isEmpty()) profile = profile_id;
      taken.push_back(AnsweredEvent{row, std::move(payload), profile, Json::object()});
    }
    qCInfo(lc_config).noquote() << QStringLiteral("Sync pull takes back queued operation %1 before landing: another "
                                                  "installation changed its record first.")
                                       .arg(uuid.isEmpty() ? QString::number(first_id) : uuid);
    if (!_take_back_operation(taken, elsewhere ? sync_operation::State::MadeElsewhere : sync_operation::State::Refused,
                              true, events))
      return false;
  }
  return true;
}

bool SyncWorker::_take_back_operation(const std::vector<AnsweredEvent>& events, sync_operation::State why,
                                      bool overtaken, const std::vector<sync_pull::RemoteEvent>& pulled) {
  if (events.empty()) return true;
  const bool made_elsewhere = why == sync_operation::State::MadeElsewhere;
  // The cloud's naming of the conflicting columns holds for a change alone: a change that is part
  // of an operation goes with the operation.
  const std::optional<QStringList> columns =
      events.size() == 1 && why == sync_operation::State::Refused ? conflict_columns(events.front().reply)
                                                                   : std::nullopt;
  TakenBack done;
  try {
    db.transaction_scope([&](Cursor& cursor) {
      done = {};
      for (auto it = events.rbegin(); it != events.rend(); ++it) {
        const QString table_name = it->row.value(QStringLiteral("table_name")).toString();
        const QString record_id = it->row.value(QStringLiteral("record_id")).toString();
        const RollbackOutcome outcome = rollback_local_transaction(
            table_name, it->row.value(QStringLiteral("action_type")).toString(), record_id, it->payload,
            it->row.value(QStringLiteral("transaction_uuid")).toString(), it->profile, &cursor, columns, true);
        const bool booked_again =
            table_name == QLatin1String("stock_items") &&
            _rebase_queue_without(
                record_id.isEmpty() ? sync_rows::member_text(it->payload.value("after", Json::object()), "id") : record_id,
                it->row.value(QStringLiteral("id")).toLongLong(), it->row.value(QStringLiteral("action_type")).toString(),
                it->payload, cursor);
        if (!outcome.kept.isEmpty())
          db::enqueue_sync_event(db, table_name, QString::fromLatin1(db::SYNC_ACTION_UPDATE), record_id,
                                 kept_change(it->payload, record_id, outcome.kept), &cursor);
        done.restored += outcome.restored;
        done.kept += outcome.kept;
        // A change alone taken back before the other version lands: that version is the one kept
        // (an operation's notice names the line whose other version was kept).
        done.row_moved_on = done.row_moved_on || outcome.row_moved_on || (overtaken && events.size() == 1);
        if (!booked_again)
          cursor.execute(QStringLiteral("DELETE FROM local_sync_queue WHERE id = %s"), {it->row.value(QStringLiteral("id"))});
      }
      if (why == sync_operation::State::RefusedForGood)
        _insert_conflict_log(refused_for_good_notice(events), &cursor);
      else if (awaits_line(events, made_elsewhere, overtaken))
        cursor.execute(QStringLiteral("INSERT INTO conflict_logs (message, is_read, created_at) VALUES (%s, %s, NOW())"),
                       {awaiting_notice(events, done, columns.has_value()), kAwaitsLine});
      else
        _insert_conflict_log(made_elsewhere ? undone_elsewhere_notice(events)
                                            : refusal_notice(events, done, columns.has_value(), pulled),
                             &cursor);
    });
    return true;
  } catch (const std::exception& e) {
    // Perhaps committed, perhaps not: the rows go again, and the cloud answers as it did.
    if (dynamic_cast<const ConnectionLostError*>(&e) || dynamic_cast<const PoolExhaustedError*>(&e)) {
      qCWarning(lc_config).noquote() << QStringLiteral("Sync take-back waits for the database: ") +
                                            QString::fromUtf8(e.what());
      return false;
    }
    _insert_conflict_log(failure_notice(events, made_elsewhere, QString::fromUtf8(e.what())));
  }
  // Nothing of it will ever be kept by the cloud: its rows leave the queue, and the notice says
  // what stands here.
  bool settled = true;
  for (const AnsweredEvent& event : events)
    settled = _delete_queue_row(event.row.value(QStringLiteral("id")).toLongLong()) && settled;
  return settled;
}

}  // namespace core
