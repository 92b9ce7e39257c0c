// The pull: the events other installations recorded for the open profile come back oldest first
// and are applied in batches, each batch in one transaction with the pull cursor, so a failure
// holds the pull at the batch that failed and loses nothing before it. An operation lands whole:
// it counts every event of it, landed before or above the cursor. One that does not come whole in
// a few passes, or that the database refuses for its data, is set aside whole with one notice, so
// nothing holds back the events behind it, and lands whole if its rest comes. An entry of the
// reply that cannot be ordered at all, or that holds a number no double holds, is set aside at
// once, with one notice however often the service sends it again.

#include "core/sync/sync_worker.h"

#include "core/account/profile_sync_service.h"
#include "core/account/tenant_manager.h"
#include "core/config.h"
#include "core/errors.h"
#include "core/ids.h"
#include "core/json_writer.h"
#include "core/logging.h"
#include "core/records/record.h"
#include "core/records/sync_support.h"
#include "core/sync/sync_pull_reply.h"
#include "core/sync/sync_rows.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <map>
#include <set>
#include <string_view>
#include <vector>

namespace core {
namespace {

using Json = nlohmann::ordered_json;
using sync_pull::RemoteEvent;

// Events one pass applies at most: a longer reply's later events come in the next passes.
constexpr std::size_t kPassEvents = 10000;
// Events one transaction applies together with the cursor.
constexpr std::size_t kBatchEvents = 250;
// Passes an event the database refuses for its data is tried in before it is set aside.
constexpr int kRefusedEventPasses = 3;
// Passes an operation not all in may hold other changes back before it is set aside.
constexpr int kHeldOperationPasses = 3;
// Events behind a landed operation for which the installation still counts it (a later event of
// it lands with it, or a set-aside takes it back).
constexpr qint64 kRememberedEvents = 10000;

// A refusal of the event's own values (too long, not a number, no such date, a broken key), as
// against a lost connection, a lock or a deadlock, which pass and are tried again.
bool refused_for_its_data(const std::exception& error) {
  const auto* database = dynamic_cast<const DatabaseError*>(&error);
  if (!database || dynamic_cast<const ConnectionLostError*>(&error) || dynamic_cast<const PoolExhaustedError*>(&error))
    return false;
  static const std::set<unsigned int> kDataErrors{1048, 1062, 1264, 1265, 1292, 1300, 1366, 1367,
                                                  1406, 1411, 1451, 1452, 1690, 3140, 3819, 4025};
  return kDataErrors.count(database->server_errno()) > 0;
}

void write_cursor(Cursor& cursor, const QString& profile_id, qint64 event_id) {
  cursor.execute(QStringLiteral("INSERT INTO sync_profile_state (profile_id, last_pulled_event_id) VALUES (%s, %s) "
                                "ON DUPLICATE KEY UPDATE last_pulled_event_id = VALUES(last_pulled_event_id)"),
                 {profile_id, event_id});
}

QVariantMap applied_entry(const RemoteEvent& event, const QString& profile) {
  return QVariantMap{{QStringLiteral("id"), event.id},
                     {QStringLiteral("profile_id"), profile},
                     {QStringLiteral("table_name"), event.table},
                     {QStringLiteral("action_type"), event.action},
                     {QStringLiteral("record_id"), event.record_id},
                     {QStringLiteral("payload_json"), db::json_to_variant(event.payload)}};
}

QString unordered_notice(const sync_pull::UnorderedEntry& entry) {
  using Kind = sync_pull::UnorderedEntry::Kind;
  if (entry.kind == Kind::NotAnEvent)
    return QStringLiteral("DİKKAT: Merkezden gelen bir kayıt değişiklik olarak okunamadı ve atlandı: %1").arg(entry.value);
  const QString text = entry.kind == Kind::NoOrderableId
                           ? QStringLiteral("DİKKAT: Merkezden gelen bir değişikliğin olay numarası geçerli bir tam "
                                            "sayı değil; değişiklik sıraya konamadı ve atlandı (olay no: %1, %2, "
                                            "kayıt no: %3).")
                           : QStringLiteral("DİKKAT: Merkezden gelen bir değişiklikte okunamayacak kadar büyük bir "
                                            "sayı var; değişiklik atlandı (olay no: %1, %2, kayıt no: %3).");
  return text.arg(sync_pull::notice_excerpt(entry.value), sync_pull::record_kind(entry.table),
                  sync_pull::notice_excerpt(entry.record_id));
}

QString record_key(const RemoteEvent& event) { return event.table + QLatin1Char('\n') + event.record_id; }

// Events of one operation: one transaction's, which share its UUID.
bool same_operation(const RemoteEvent& a, const RemoteEvent& b) {
  return !a.transaction_uuid.isEmpty() && a.transaction_uuid == b.transaction_uuid;
}

// Whether every operation of a known size begun among `events` up to each one has all its events
// in hand: `closed[i]` for events[0..i]; `open` those still short at the end. An operation counts
// every event of it: those among `events` and those landed or kept before (`known`), and its size
// is the most any of them gave, so a first event given alone with too small a size never lands a
// part of it. Events of `skipped` (set aside) count for nothing. Events of one operation need not
// follow one another. One larger than a pass can never be in whole and counts as closed.
struct Closed {
  std::vector<bool> closed;
  std::set<QString> open;
};
Closed operations_closed(const std::vector<RemoteEvent>& events,
                         const std::map<QString, SyncWorker::PulledOperation>& known, const std::set<qint64>& skipped) {
  std::map<QString, qint64> size;
  for (const RemoteEvent& event : events)
    if (!event.transaction_uuid.isEmpty() && !skipped.count(event.id))
      size[event.transaction_uuid] = std::max(size[event.transaction_uuid], event.operation_size);
  std::map<QString, std::set<qint64>> in_hand;
  for (auto& [uuid, most] : size)
    if (const auto it = known.find(uuid); it != known.end()) {
      most = std::max(most, it->second.record.size);
      in_hand[uuid] = it->second.record.events;
    }
  Closed out;
  out.closed.resize(events.size());
  for (std::size_t i = 0; i < events.size(); ++i) {
    const RemoteEvent& event = events[i];
    if (!event.transaction_uuid.isEmpty() && !skipped.count(event.id)) {
      std::set<qint64>& ids = in_hand[event.transaction_uuid];
      ids.insert(event.id);
      const qint64 whole = size[event.transaction_uuid];
      if (whole > 1 && whole <= static_cast<qint64>(kPassEvents) && static_cast<qint64>(ids.size()) < whole)
        out.open.insert(event.transaction_uuid);
      else
        out.open.erase(event.transaction_uuid);
    }
    out.closed[i] = out.open.empty();
  }
  return out;
}

// How many of `events` come before the operation they end with, which may go on in the cloud's
// next reply; all of them when the last event is of no operation. For a cloud that gives no
// operation sizes.
std::size_t before_last_operation(const std::vector<RemoteEvent>& events) {
  if (events.empty() || events.back().transaction_uuid.isEmpty()) return events.size();
  std::size_t end = events.size();
  while (end > 0 && same_operation(events[end - 1], events.back())) --end;
  return end;
}

QString skipped_line(const Json& record) {
  return QStringLiteral("Sync pull skipped: ") + sync_pull::excerpt(QString::fromStdString(core::json::dumps_compact(record)));
}

}  // namespace

void SyncWorker::pull_from_vps() {
  if (_push_outcome_unknown) {
    // The cloud may hold a change whose queue row is still here: a pulled version landing now
    // would count that change twice. The next push settles it first.
    qCInfo(lc_config).noquote() << "Sync pull waits: a pushed change's outcome at the cloud is not known yet.";
    return;
  }
  const QString device_id = _get_or_create_sync_state().value(QStringLiteral("device_id")).toString();
  qint64 cursor_id = _get_profile_last_pulled_event_id(profile_id);
  const qint64 cursor_before = cursor_id;
  const TenantManager tenant_manager;
  const Headers headers = _auth_headers(&tenant_manager);
  if (headers.isEmpty()) {
    qCWarning(lc_config).noquote() << "Sync pull skipped: API token is missing or expired.";
    return;
  }
  const QString db_name = tenant_manager.load_account_record().text("db_name");
  QVariantList applied;
  std::set<QString> stock_rows_landed;
  bool own_profile_deleted = false;
  bool whole = false;
  // Events of this pass held back from the first operation not all in yet: the cursor stays
  // before them, the next request asks from the last of them, and they land once it is whole.
  std::vector<RemoteEvent> carried;
  std::set<QString> told_held;
  // Events of this pass set aside with their operation, and operations counted as holding others
  // back in this pass.
  std::set<qint64> skipped;
  std::set<QString> held_this_pass;
  qint64 asked_to = cursor_id;
  // One request after another from the new cursor while the cloud says more remain.
  while (!own_profile_deleted && static_cast<std::size_t>(applied.size()) < kPassEvents) {
    if (isInterruptionRequested()) return;
    const db::OrderedRow request{{QStringLiteral("profile_id"), profile_id},
                                 {QStringLiteral("device_id"), device_id},
                                 {QStringLiteral("last_pulled_event_id"), asked_to},
                                 {QStringLiteral("db_name"), db_name}};
    http_client::HttpResponse response;
    try {
      response = post_following(PULL_ENDPOINT(), request, headers);
    } catch (const std::exception& e) {
      qCWarning(lc_config).noquote() << skipped_line(network_error_record(e));
      break;
    }
    sync_pull::PullReply reply;
    if (response.status < 500)
      reply = sync_pull::read_pull_reply(std::string_view(response.body.constData(), response.body.size()), asked_to,
                                         kPassEvents - static_cast<std::size_t>(applied.size()) - carried.size());
    if (!reply.readable || !reply.ok || response.status >= 500) {
      const std::string code = response.status >= 400 ? "HTTP_" + std::to_string(response.status)
                               : reply.readable       ? std::string("NOT_OK")
                                                      : std::string("INVALID_JSON");
      qCWarning(lc_config).noquote()
          << skipped_line(Json{{"status", "error"}, {"code", code}, {"http_status", response.status}}) +
                 QLatin1Char(' ') + sync_pull::excerpt(response.body);
      break;
    }
    response.body = QByteArray();  // the kept events are all the pass needs of it
    if (const QString odd = sync_pull::wrong_kinds_line(reply); !odd.isEmpty()) qCWarning(lc_config).noquote() << odd;
    const bool received = !reply.events.empty();
    if (!carried.empty()) {
      reply.events.insert(reply.events.begin(), std::make_move_iterator(carried.begin()),
                          std::make_move_iterator(carried.end()));
      carried.clear();
    }
    // Later events of an operation set aside for good are set aside with it; one set aside whose
    // rest is in now lands whole, its kept events first.
    std::map<QString, std::set<qint64>> arrived;  // operation -> its events in this list
    for (const RemoteEvent& event : reply.events)
      if (!event.transaction_uuid.isEmpty()) arrived[event.transaction_uuid].insert(event.id);
    {
      std::set<QString> uuids;
      for (const auto& [uuid, ids] : arrived) uuids.insert(uuid);
      _load_pulled_operations(uuids);
    }
    for (const auto& [uuid, ids] : arrived) {
      const auto known = _pulled_operations.find(uuid);
      if (known == _pulled_operations.end()) continue;
      PulledOperation& op = known->second;
      if (op.record.state == sync_operation::State::Unwritable) {
        _set_aside_operation(uuid, sync_operation::State::Unwritable, reply.events, skipped);
        continue;
      }
      if (op.record.state != sync_operation::State::SetAside || op.kept.empty() || ids.count(op.kept.front().id))
        continue;
      std::set<qint64> in_hand = op.record.events;
      qint64 size = op.record.size;
      for (const RemoteEvent& event : reply.events)
        if (event.transaction_uuid == uuid) {
          in_hand.insert(event.id);
          size = std::max(size, event.operation_size);
        }
      if (static_cast<qint64>(in_hand.size()) < size) continue;
      const auto at = std::find_if(reply.events.begin(), reply.events.end(),
                                   [&](const RemoteEvent& event) { return event.transaction_uuid == uuid; });
      reply.events.insert(at, op.kept.begin(), op.kept.end());
      for (const RemoteEvent& event : op.kept)
        if (op.overtaken.count(record_key(event))) skipped.insert(event.id);
      qCInfo(lc_config).noquote() << QStringLiteral("Sync pull lands operation %1, set aside before, now that all of "
                                                    "it is in.")
                                         .arg(uuid);
    }
    // An operation lands whole. One whose size the cloud gives waits, with every event after its
    // first, until as many of its events are in as it said, over the replies of the pass. One
    // that holds other changes back in a few passes is set aside whole, and they land.
    Closed closed;
    std::size_t whole_part = reply.events.size();
    for (;;) {
      closed = operations_closed(reply.events, _pulled_operations, skipped);
      whole_part = reply.events.size();
      while (whole_part > 0 && !closed.closed[whole_part - 1]) --whole_part;
      if (closed.open.empty()) break;
      QString holder;
      bool others_behind = false;
      for (std::size_t i = whole_part; i < reply.events.size(); ++i) {
        const RemoteEvent& event = reply.events[i];
        if (skipped.count(event.id)) continue;
        if (holder.isEmpty() && closed.open.count(event.transaction_uuid)) holder = event.transaction_uuid;
        else if (!holder.isEmpty() && event.transaction_uuid != holder) others_behind = true;
      }
      if (holder.isEmpty() || !others_behind) break;
      PulledOperation& op = _pulled_operations[holder];
      if (op.record.uuid.isEmpty()) {
        op.record.uuid = holder;
        op.record.state = sync_operation::State::Held;
      }
      if (held_this_pass.insert(holder).second) ++op.held_passes;
      if (op.held_passes < kHeldOperationPasses) break;
      _set_aside_operation(holder, sync_operation::State::SetAside, reply.events, skipped);
    }
    if (whole_part < reply.events.size()) {
      carried.assign(std::make_move_iterator(reply.events.begin() + static_cast<std::ptrdiff_t>(whole_part)),
                     std::make_move_iterator(reply.events.end()));
      reply.events.resize(whole_part);
      _tell_held_operations(carried, told_held);
    } else if ((reply.more_events || reply.held_back > 0) && !reply.events.empty() &&
               reply.events.back().operation_size == 0) {
      // One the cloud gives no size for, that may go on past the reply, waits for a reply that
      // holds it all, held as a sized one is. One larger than a pass lands as it comes.
      whole_part = before_last_operation(reply.events);
      if (whole_part == 0 && reply.held_back == 0) {
        carried = std::move(reply.events);
        reply.events.clear();
        _tell_held_operations(carried, told_held);
      } else if (whole_part > 0 && whole_part < reply.events.size()) {
        reply.held_back += reply.events.size() - whole_part;
        reply.events.resize(whole_part);
      }
    }
    if (!carried.empty()) asked_to = carried.back().id;
    else if (!reply.events.empty()) asked_to = reply.events.back().id;
    if (_at_pass_point_for_tests) _at_pass_point_for_tests(PassPoint::PullReceived);
    _set_aside_unordered(reply.unordered, reply.unordered_more);
    if (reply.held_back > 0)
      qCInfo(lc_config).noquote() << QStringLiteral("Sync pull: %1 events left for the next pass.").arg(reply.held_back);

    if (!_take_back_overtaken(reply.events)) break;
    // Operations set aside, waiting for their rest: what lands on their records meanwhile stands.
    std::vector<QString> set_aside;
    for (const auto& [uuid, op] : _pulled_operations)
      if (op.record.state == sync_operation::State::SetAside) set_aside.push_back(uuid);
    // Tries of events the cursor has passed are over.
    _refused_event_passes.erase(_refused_event_passes.begin(), _refused_event_passes.upper_bound(cursor_id));
    const auto own_profile = [&](const RemoteEvent& event) {
      return event.profile.isEmpty() ? profile_id : event.profile;
    };
    const auto apply_one = [&](const RemoteEvent& event, Cursor& cursor) {
      if (skipped.count(event.id)) return;
      const db::sync_replay_mode replay(true);
      if (event.action == QLatin1String(db::SYNC_ACTION_ROLLBACK)) {
        const auto meta = event.payload.find("meta");
        const QString original = meta != event.payload.end() && meta->is_object()
                                     ? sync_rows::member_text(*meta, "original_action")
                                     : QString();
        rollback_local_transaction(event.table, original, event.record_id, event.payload, event.transaction_uuid,
                                   own_profile(event), &cursor);
      } else {
        apply_remote_event(event.table, event.action, event.record_id, event.payload, own_profile(event), cursor);
      }
    };
    // Applies [first, end) with the cursor in one transaction; on failure `failed` is the event
    // that raised (end when the cursor write did).
    const auto apply_batch = [&](std::size_t first, std::size_t end, std::size_t& failed) {
      // The records as the batch leaves them, stored with it: the operations it lands, remembered so
      // events of one that come later count with these, and those set aside whose records it
      // lands on.
      std::map<QString, PulledOperation> records;
      const auto record = [&](const QString& uuid) -> PulledOperation& {
        const auto [it, fresh] = records.try_emplace(uuid);
        if (const auto known = _pulled_operations.find(uuid); fresh && known != _pulled_operations.end())
          it->second = known->second;
        return it->second;
      };
      for (std::size_t i = first; i < end; ++i) {
        const RemoteEvent& event = reply.events[i];
        if (skipped.count(event.id)) continue;
        for (const QString& uuid : set_aside)
          if (uuid != event.transaction_uuid) record(uuid).overtaken.insert(record_key(event));
        // One larger than a pass lands in parts as it comes: nothing to count it by.
        if (event.transaction_uuid.isEmpty() || event.operation_size > static_cast<qint64>(kPassEvents)) continue;
        PulledOperation& op = record(event.transaction_uuid);
        op.record.uuid = event.transaction_uuid;
        op.record.size = std::max(op.record.size, event.operation_size);
        op.record.state = sync_operation::State::Landed;
        op.held_passes = 0;
        if (op.record.events.insert(event.id).second) op.kept.push_back(event);
      }
      db.transaction_scope([&](Cursor& cursor) {
        for (failed = first; failed < end; ++failed) apply_one(reply.events[failed], cursor);
        for (const auto& [uuid, op] : records) _store_pulled_operation(op, cursor);
        write_cursor(cursor, profile_id, reply.events[end - 1].id);
      });
      for (auto& [uuid, op] : records) _pulled_operations[uuid] = std::move(op);
      for (std::size_t i = first; i < end; ++i) {
        const RemoteEvent& event = reply.events[i];
        if (skipped.count(event.id)) continue;
        applied.append(applied_entry(event, own_profile(event)));
        if (event.table == QLatin1String("stock_items")) stock_rows_landed.insert(event.record_id);
      }
      cursor_id = reply.events[end - 1].id;
    };

    std::size_t next = 0;
    while (next < reply.events.size() && !own_profile_deleted) {
      if (isInterruptionRequested()) return;
      const RemoteEvent& event = reply.events[next];
      if (sync_pull::is_profile_event(event)) {
        const QString event_profile = own_profile(event);
        _handle_remote_profile_event(event.action, event.record_id, event.payload, event_profile,
                                     event.transaction_uuid);
        if (event.action == QLatin1String(db::SYNC_ACTION_DELETE) && event_profile == profile_id)
          own_profile_deleted = true;
        _set_profile_last_pulled_event_id(profile_id, event.id);
        cursor_id = event.id;
        applied.append(applied_entry(event, event_profile));
        ++next;
        continue;
      }
      std::size_t end = next;
      while (end < reply.events.size() && !sync_pull::is_profile_event(reply.events[end]) &&
             (end - next < kBatchEvents || !closed.closed[end - 1] || same_operation(reply.events[end - 1], reply.events[end])))
        ++end;
      std::size_t failed = end;
      std::exception_ptr refused;
      QString reason;
      try {
        apply_batch(next, end, failed);
        next = end;
        continue;
      } catch (const std::exception& error) {
        if (failed >= end || !refused_for_its_data(error)) throw;
        refused = std::current_exception();
        reason = database_failure_message(error);
      }
      const RemoteEvent& bad = reply.events[failed];
      // An event of an operation of several: in the last try the operation is set aside whole
      // (what of it landed before taken back), and the batch goes in again without it.
      const bool last_try = _refused_event_passes[bad.id] + 1 >= kRefusedEventPasses;
      const bool in_operation =
          !bad.transaction_uuid.isEmpty() &&
          (bad.operation_size > 1 || _pulled_operations.count(bad.transaction_uuid) ||
           std::count_if(reply.events.begin(), reply.events.end(), [&](const RemoteEvent& event) {
             return event.transaction_uuid == bad.transaction_uuid;
           }) > 1);
      if (last_try && in_operation) {
        _refused_event_passes.erase(bad.id);
        _set_aside_operation(bad.transaction_uuid, sync_operation::State::Unwritable, reply.events, skipped, reason);
        continue;
      }
      // The batch rolled back whole: the events before the refused one go in again on their own;
      // until it is set aside, only those of operations that end before it, so the cursor stays
      // before every operation the refused event is part of.
      std::size_t before = failed;
      if (_refused_event_passes[bad.id] + 1 < kRefusedEventPasses)
        while (before > next && (!closed.closed[before - 1] || same_operation(reply.events[before - 1], reply.events[before])))
          --before;
      if (before > next) {
        std::size_t again = before;
        apply_batch(next, before, again);
      }
      if (++_refused_event_passes[bad.id] < kRefusedEventPasses) std::rethrow_exception(refused);
      const QString notice =
          QStringLiteral("DİKKAT: Merkezden gelen bir değişiklik bu veritabanına yazılamadı ve atlandı "
                         "(olay no: %1, %2, kayıt no: %3): %4")
              .arg(QString::number(bad.id), sync_pull::record_kind(bad.table), sync_pull::notice_excerpt(bad.record_id),
                   sync_pull::notice_excerpt(reason));
      db.transaction_scope([&](Cursor& cursor) {
        // The notice and the cursor move together: the user hears of the event once.
        cursor.execute(QStringLiteral("INSERT INTO conflict_logs (message, is_read, created_at) VALUES (%s, 0, NOW())"),
                       {notice});
        write_cursor(cursor, profile_id, bad.id);
      });
      qCWarning(lc_config).noquote() << QStringLiteral("Sync pull set aside event %1 after %2 passes: %3")
                                            .arg(bad.id)
                                            .arg(kRefusedEventPasses)
                                            .arg(sync_pull::excerpt(reason));
      _refused_event_passes.erase(bad.id);
      cursor_id = bad.id;
      next = failed + 1;
    }

    if (reply.profile_missing && _profile_sync_service->has_local_profile(profile_id)) {
      try {
        if (!_profile_sync_service->has_local_tombstone(profile_id))
          _profile_sync_service->push_profile_to_vps(SnapshotJson{{"id", profile_id.toStdString()}}, new_uuid());
      } catch (const std::exception& e) {
        qCWarning(lc_config).noquote() << QStringLiteral("Remote profile missing snapshot push deferred (profile_id=%1): %2")
                                              .arg(profile_id, QString::fromUtf8(e.what()));
      }
    }
    if (!reply.more_events && reply.held_back == 0) {
      whole = carried.empty();
      break;
    }
    // Nothing new to go on from: the next pass asks again.
    if (!received || (reply.events.empty() && carried.empty())) break;
  }

  if (whole) _tell_stock_below_zero(stock_rows_landed);
  // Landed operations far behind the cursor are whole for good; an idle pass leaves them as they are.
  if (cursor_id != cursor_before) _forget_landed_operations(cursor_id, kRememberedEvents);

  if (applied.isEmpty()) return;
  try {
    emit events_applied(applied);
  } catch (...) {
    // A receiver's failure does not undo what the pass committed.
  }
}

void SyncWorker::_set_aside_operation(const QString& uuid, sync_operation::State why,
                                      const std::vector<RemoteEvent>& events, std::set<qint64>& skipped,
                                      const QString& reason) {
  PulledOperation& op = _pulled_operations[uuid];
  const bool landed = op.record.state == sync_operation::State::Landed;
  const bool told = op.record.state == sync_operation::State::SetAside ||
                    op.record.state == sync_operation::State::Unwritable;
  std::vector<RemoteEvent> kept = op.kept;
  std::set<qint64> in_hand = op.record.events;
  qint64 size = op.record.size;
  for (const RemoteEvent& event : events)
    if (event.transaction_uuid == uuid && !skipped.count(event.id)) {
      size = std::max(size, event.operation_size);
      if (in_hand.insert(event.id).second) kept.push_back(event);
    }
  std::sort(kept.begin(), kept.end(), [](const RemoteEvent& a, const RemoteEvent& b) { return a.id < b.id; });
  PulledOperation updated = op;
  updated.record.uuid = uuid;
  updated.record.size = size;
  updated.record.events = in_hand;
  updated.record.state = why;
  updated.kept = kept;
  updated.held_passes = 0;
  QString notice;
  if (!told) {
    std::vector<sync_pull::NamedRow> rows;
    for (const RemoteEvent& event : kept) rows.push_back({event.table, &event.payload});
    QString line = sync_pull::operation_line(rows, "after");
    if (line.isEmpty()) line = sync_pull::operation_line(rows, "before");
    if (line.isEmpty()) line = QStringLiteral("olay no: %1").arg(kept.empty() ? 0 : kept.front().id);
    notice =
        why == sync_operation::State::Unwritable
            ? get_language_text(QStringLiteral("sync_operation_set_aside_unwritable"),
                                QStringLiteral("DİKKAT: Merkezden gelen bir işlem bu kasaya yazılamadı ve atlandı "
                                               "(%1); işlemin hiçbir parçası bu kasaya yazılmadı. Sebep: %2"))
                  .arg(line, sync_pull::notice_excerpt(reason))
            : get_language_text(QStringLiteral("sync_operation_set_aside_incomplete"),
                                QStringLiteral("DİKKAT: Merkezden gelen bir işlem eksik geldi ve bekletiliyor (%1). İşlem "
                                               "bu kasaya yazılmadı; eksiği gelirse bütünüyle yazılacak. Diğer kasaların "
                                               "işlemleri gelmeye devam ediyor."))
                  .arg(line);
  }
  db.transaction_scope([&](Cursor& cursor) {
    // What of it landed before goes, so nothing of it stands half here.
    if (landed) {
      const db::sync_replay_mode replay(true);
      for (auto it = op.kept.rbegin(); it != op.kept.rend(); ++it)
        rollback_local_transaction(it->table, it->action, it->record_id, it->payload, uuid,
                                   it->profile.isEmpty() ? profile_id : it->profile, &cursor, std::nullopt, true);
    }
    if (!told) _insert_conflict_log(notice, &cursor);
    _store_pulled_operation(updated, cursor);
  });
  if (landed || !told)
    qCWarning(lc_config).noquote() << QStringLiteral("Sync pull set aside operation %1 (%2 of %3 events%4).")
                                          .arg(uuid)
                                          .arg(in_hand.size())
                                          .arg(size)
                                          .arg(landed ? QStringLiteral(", those landed before taken back") : QString());
  op = std::move(updated);
  for (const RemoteEvent& event : events)
    if (event.transaction_uuid == uuid) skipped.insert(event.id);
}

void SyncWorker::_tell_held_operations(const std::vector<sync_pull::RemoteEvent>& held, std::set<QString>& told) {
  std::map<QString, std::pair<qint64, qint64>> arrived;  // operation -> events in, its size
  for (const RemoteEvent& event : held)
    if (!event.transaction_uuid.isEmpty() && event.operation_size > 1) {
      auto& [count, size] = arrived[event.transaction_uuid];
      ++count;
      size = std::max(size, event.operation_size);
    }
  for (const auto& [operation, counts] : arrived) {
    if (counts.first >= counts.second || !told.insert(operation).second) continue;
    qCInfo(lc_config).noquote() << QStringLiteral("Sync pull holds back operation %1 until all of it is in: %2 of %3 "
                                                  "events so far, from event %4 on.")
                                       .arg(operation)
                                       .arg(counts.first)
                                       .arg(counts.second)
                                       .arg(held.front().id);
  }
}

void SyncWorker::_tell_stock_below_zero(const std::set<QString>& row_ids) {
  for (const QString& row_id : row_ids) {
    // A row with changes still queued is not the cloud's count yet (the cloud may cover it from
    // the depot's next rows); the position is the product's plain rows in that depot.
    const std::optional<Row> row = db.fetch_one(
        QStringLiteral("SELECT s.item_type_name AS name, d.name AS depot, "
                       "(SELECT CAST(SUM(p.quantity) AS CHAR) FROM stock_items p WHERE p.profile_id = s.profile_id "
                       "AND p.depot_id = s.depot_id AND p.item_type_name = s.item_type_name "
                       "AND COALESCE(p.stock_type, 'Product') = COALESCE(s.stock_type, 'Product') "
                       "AND COALESCE(p.unique_barcode, '') = '' AND COALESCE(p.is_deleted, 0) = 0) AS held "
                       "FROM stock_items s LEFT JOIN depots d ON d.id = s.depot_id "
                       "WHERE s.id = %s AND s.quantity < 0 AND COALESCE(s.unique_barcode, '') = '' "
                       "AND NOT EXISTS (SELECT 1 FROM local_sync_queue q WHERE q.table_name = 'stock_items' "
                       "AND q.record_id = s.id)"),
        {row_id});
    if (!row || !row->value(QStringLiteral("held")).toString().startsWith(QLatin1Char('-'))) continue;
    QString held = row->value(QStringLiteral("held")).toString();
    if (held.contains(QLatin1Char('.'))) {
      while (held.endsWith(QLatin1Char('0'))) held.chop(1);
      if (held.endsWith(QLatin1Char('.'))) held.chop(1);
    }
    held.replace(QLatin1Char('.'), QLatin1Char(','));
    const QString depot = row->value(QStringLiteral("depot")).toString();
    const QString notice =
        QStringLiteral("DİKKAT: Stok sıfırın altına düştü: %1%2 stoğu şu an %3. Kasaların satışları birlikte "
                       "stoktan fazlasını düştü; satışlar korundu. Lütfen bu stoğu sayın.")
            .arg(row->value(QStringLiteral("name")).toString(),
                 depot.isEmpty() ? QString() : QStringLiteral(" (%1 deposu)").arg(depot), held);
    db.execute_non_query(QStringLiteral("INSERT INTO conflict_logs (message, is_read, created_at) "
                                        "SELECT %s, 0, NOW() FROM DUAL "
                                        "WHERE NOT EXISTS (SELECT 1 FROM conflict_logs WHERE message = %s)"),
                         {notice, notice});
  }
}

void SyncWorker::_set_aside_unordered(const std::vector<sync_pull::UnorderedEntry>& entries, std::size_t more) {
  // The service sends such an entry again with every reply: the notices of this worker's life are
  // remembered, and the table itself is asked so a restart does not tell it twice.
  constexpr std::size_t kRemembered = 10000;
  if (_noticed_unordered.size() > kRemembered) _noticed_unordered.clear();
  for (const sync_pull::UnorderedEntry& entry : entries) {
    const QString notice = unordered_notice(entry);
    if (_noticed_unordered.count(notice)) continue;
    db.execute_non_query(QStringLiteral("INSERT INTO conflict_logs (message, is_read, created_at) "
                                        "SELECT %s, 0, NOW() FROM DUAL "
                                        "WHERE NOT EXISTS (SELECT 1 FROM conflict_logs WHERE message = %s)"),
                         {notice, notice});
    _noticed_unordered.insert(notice);
    qCWarning(lc_config).noquote() << (entry.kind == sync_pull::UnorderedEntry::Kind::UnreadableNumber
                                           ? QStringLiteral("Sync pull set aside an event with an unreadable number: ")
                                           : QStringLiteral("Sync pull set aside an entry that cannot be ordered: ")) +
                                          notice;
  }
  if (more > 0)
    qCWarning(lc_config).noquote()
        << QStringLiteral("Sync pull set aside %1 more entries that cannot be ordered, without a notice.").arg(more);
}

}  // namespace core
