// The worker's bookkeeping in the local database: the installation's device id, each profile's
// pull cursor, the queue rows the push is done with, and conflict notices. Each write is a
// transaction of its own and logs its failure, never raising; only a notice written in the
// caller's transaction fails with it.

#include "core/sync/sync_worker.h"

#include "core/errors.h"
#include "core/ids.h"
#include "core/json_writer.h"
#include "core/logging.h"

#include <exception>

namespace core {
namespace {

QString error_text(const std::exception& e) { return QString::fromUtf8(e.what()); }

// A row whose device_id is null or blank counts as no row, so both reads below go on to create an
// id instead of handing out an empty one.
bool has_device_id(const std::optional<Row>& row) {
  return row && !row->value(QStringLiteral("device_id")).toString().trimmed().isEmpty();
}

}  // namespace

// Reads without a lock first, so once an id is stored a call costs one SELECT and opens no
// transaction. The check is repeated under the lock because another creator may have stored its
// row between the two reads.
QVariantMap SyncWorker::_get_or_create_sync_state() {
  const auto row = db.fetch_one(QStringLiteral("SELECT last_pulled_event_id, device_id FROM sync_state LIMIT 1"));
  if (has_device_id(row)) return *row;

  // Built before the transaction so that the normal return and the catch below hand out the same
  // id.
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

// Gives 0 for a blank profile, a profile without a row and a blank value alike. Text that is no
// number throws, so a damaged cursor is not taken for that of a profile with nothing pulled.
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

// A null or blank id counts as 0 and is dropped like any id of 0 or less: " 42 " stores 42, "-1"
// stores nothing. Text such as "4x" throws before the try block, so that error does reach the
// caller. The stored cursor is replaced by the id as given, without comparing the two.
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
    // The stored cursor keeps its old value then, and the caller is not told.
    qCCritical(lc_config).noquote() << QStringLiteral("Could not update sync_profile_state (") + pid +
                                           QStringLiteral(", ") + event_id.toString() + QStringLiteral("): ") +
                                           error_text(e);
  }
}

// False means the statement threw. An id with no row in the queue still gives true, since the
// count of deleted rows is not looked at.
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

namespace {

using Json = nlohmann::ordered_json;
using sync_operation::State;

// A state as the table keeps it; only landed and set-aside operations are kept.
const char* state_text(State state) {
  switch (state) {
    case State::SetAside: return "set_aside";
    case State::Unwritable: return "unwritable";
    // Any state without a case of its own, Held and Queued too, would be written as landed, so an
    // operation still under way must not be stored through this.
    default: return "landed";
  }
}

// The reverse of state_text: any text but the two named ones, an empty one too, reads as Landed.
State state_of(const QString& text) {
  if (text == QLatin1String("set_aside")) return State::SetAside;
  if (text == QLatin1String("unwritable")) return State::Unwritable;
  return State::Landed;
}

// Operation ids one read asks for at most.
constexpr qsizetype kUuidsPerRead = 500;

}  // namespace

// Fills _pulled_operations from the table in two steps: the first call brings in the profile's
// operations that are not landed, whatever uuids it was given, and each call then reads those of
// the given uuids that memory still lacks.
void SyncWorker::_load_pulled_operations(const std::set<QString>& uuids) {
  const auto take = [this](const Rows& rows) {
    for (const Row& row : rows) {
      const QString uuid = row.value(QStringLiteral("transaction_uuid")).toString();
      // What memory holds wins over the stored row; this also skips a row that the first step
      // already took.
      if (_pulled_operations.count(uuid)) continue;
      PulledOperation op;
      op.record.uuid = uuid;
      op.record.state = state_of(row.value(QStringLiteral("state")).toString());
      op.record.size = row.value(QStringLiteral("operation_size")).toLongLong();
      // Parsing with exceptions off turns damaged text into a discarded value, which is no object:
      // the operation keeps its uuid, state and size but comes back without events.
      const Json record = Json::parse(row.value(QStringLiteral("record_json")).toString().toStdString(), nullptr, false);
      if (record.is_object()) {
        for (const Json& stored : record.value("events", Json::array())) {
          op.kept.push_back(sync_pull::read_stored_event(stored));
          // The set is rebuilt from the kept events, so whole() counts distinct ids: with size 3
          // and ids 10 and 11 the operation is not whole.
          op.record.events.insert(op.kept.back().id);
        }
        for (const Json& key : record.value("overtaken", Json::array()))
          if (key.is_string()) op.overtaken.insert(QString::fromStdString(key.get<std::string>()));
      }
      _pulled_operations.emplace(uuid, std::move(op));
    }
  };
  const QString select = QStringLiteral("SELECT transaction_uuid, state, operation_size, record_json "
                                        "FROM sync_pulled_operations WHERE profile_id = %s AND ");
  if (!_set_aside_operations_loaded) {
    take(db.fetch_all(select + QStringLiteral("state <> 'landed'"), {profile_id}));
    // Set only after the read has returned; if it throws, the next call tries again.
    _set_aside_operations_loaded = true;
  }
  QStringList wanted;
  // A uuid without a row leaves no entry behind, so a later call asks for it again.
  for (const QString& uuid : uuids)
    if (!uuid.isEmpty() && !_pulled_operations.count(uuid)) wanted << uuid;
  // 1200 uuids make three reads, of 500, 500 and 200; mid() cuts the last one short at the end of
  // the list.
  for (qsizetype from = 0; from < wanted.size(); from += kUuidsPerRead) {
    QStringList marks;
    Params values{profile_id};
    for (const QString& uuid : wanted.mid(from, kUuidsPerRead)) {
      marks << QStringLiteral("%s");
      values << uuid;
    }
    take(db.fetch_all(select + QStringLiteral("transaction_uuid IN (") + marks.join(QStringLiteral(", ")) +
                          QStringLiteral(")"),
                      values));
  }
}

// Writes on the caller's cursor and catches nothing, so the record belongs to the caller's
// transaction and a failure is the caller's to handle.
void SyncWorker::_store_pulled_operation(const PulledOperation& operation, Cursor& cursor) {
  // An id longer than the column is outside text no other installation sends: not kept.
  if (operation.record.uuid.isEmpty() || operation.record.uuid.size() > 100) return;
  // The keys "events" and "overtaken" and the form stored_event gives must match what
  // _load_pulled_operations reads back.
  Json events = Json::array();
  for (const sync_pull::RemoteEvent& event : operation.kept) events.push_back(sync_pull::stored_event(event));
  Json overtaken = Json::array();
  for (const QString& key : operation.overtaken) overtaken.push_back(key.toStdString());
  const Json record{{"events", events}, {"overtaken", overtaken}};
  // An existing row of the operation has its state, size, last id and record replaced whole, not
  // merged. last_event_id is the id of the last event in kept, or 0 when there is none;
  // _forget_landed_operations goes by it, so the order of kept matters.
  cursor.execute(QStringLiteral("INSERT INTO sync_pulled_operations (profile_id, transaction_uuid, state, "
                                "operation_size, last_event_id, record_json) VALUES (%s, %s, %s, %s, %s, %s) "
                                "ON DUPLICATE KEY UPDATE state = VALUES(state), operation_size = VALUES(operation_size), "
                                "last_event_id = VALUES(last_event_id), record_json = VALUES(record_json)"),
                 {profile_id, operation.record.uuid, QString::fromLatin1(state_text(operation.record.state)),
                  operation.record.size, operation.kept.empty() ? qint64(0) : operation.kept.back().id,
                  QString::fromStdString(core::json::dumps_compact(record))});
}

// Memory and table forget by the same bound: with cursor_id 1000 and behind 200, a landed
// operation whose last event is 799 goes and one at 800 stays. Other states stay, however old.
void SyncWorker::_forget_landed_operations(qint64 cursor_id, qint64 behind) {
  // A landed operation without kept events leaves memory at once. erase returns the next iterator,
  // so the loop header must not advance it as well.
  for (auto it = _pulled_operations.begin(); it != _pulled_operations.end();)
    it = it->second.record.state == State::Landed &&
                 (it->second.kept.empty() || it->second.kept.back().id < cursor_id - behind)
             ? _pulled_operations.erase(it)
             : std::next(it);
  try {
    db.execute_non_query(QStringLiteral("DELETE FROM sync_pulled_operations WHERE profile_id = %s AND state = 'landed' "
                                        "AND last_event_id < %s"),
                         {profile_id, cursor_id - behind});
  } catch (const std::exception& e) {
    // Memory is already trimmed by now; rows left in the table can be deleted by a later call.
    qCWarning(lc_config).noquote() << QStringLiteral("Could not forget landed pulled operations: ") + error_text(e);
  }
}

// With a cursor the insert's exception goes through to the caller; a null cursor makes it a
// statement of its own, whose failure is only logged.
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
