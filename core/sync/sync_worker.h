#pragma once

// The background thread that keeps one open profile in step with the cloud service: passes of
// reconciliation, push and pull, each guarded, then a pause that watches for a stop request.
// Its service calls never throw: every outcome is a reply record (see _post_json).

#include "core/database/db_adapters.h"
#include "core/http_client.h"
#include "core/records/change_capture.h"
#include "core/sync/sync_operation.h"
#include "core/sync/sync_pull_reply.h"

#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <nlohmann/json.hpp>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace core {

class ProfileSyncService;
class TenantManager;

class SyncWorker : public QThread {
  Q_OBJECT

 public:
  using Headers = http_client::Headers;
  using Json = nlohmann::ordered_json;

  // Full endpoint URLs under the cloud base URL setting, read at each call.
  static QString PUSH_ENDPOINT();
  static QString PULL_ENDPOINT();

  // `poll_interval_seconds`: null or 0 gives 10, a fraction is cut off, then at least 1.
  // `request_timeout_seconds`: null or 0 gives 8, a fraction is cut off, then at least 2.
  // A value that is not a number nor the text of a whole number raises ValidationError. Sends
  // nothing and runs no query.
  SyncWorker(BaseDBAdapter& db, const QString& profile_id, QObject* parent = nullptr,
             const QVariant& poll_interval_seconds = 10, const QVariant& request_timeout_seconds = 8);
  ~SyncWorker() override;

  BaseDBAdapter& db;
  QString profile_id;
  int poll_interval_seconds = 10;
  int request_timeout_seconds = 8;
  // The worker's own profile sync, on `db` with its own account session and a request time-out
  // of at least 8 seconds.
  std::unique_ptr<ProfileSyncService> _profile_sync_service;
  int _reconcile_interval_seconds = 60;
  double _last_reconcile_monotonic = 0.0;
  // Monotonic seconds for the reconciliation trigger; a steady clock by default, tests set it.
  std::function<double()> _monotonic_clock;

  // Platform seam of _post_json (macOS gets a browser User-Agent and a longer time-out); the
  // program's own detection by default.
  std::function<QString()> _detect_runtime_platform;

  // The steps of one pass (sync_profile_events.cpp, sync_push.cpp, sync_pull.cpp).
  // Runs the catalogue reconciliation when 60 seconds have passed since the last start (or at
  // once with `force`). The start is stamped first, so a failing run also waits its turn.
  virtual void _run_profile_reconciliation_if_due(bool force = false);
  // Uploads (ADD, UPDATE) or deletes at the cloud (DELETE) the profile of one queued `profiles`
  // event; false for any other action or when the call fails (logged, the row deferred).
  bool _sync_profile_lifecycle_row(const Json& row, const Json& payload, const QString& profile_id, qint64 queue_id);
  // Sends the 200 oldest queued events and the rest of their operations, oldest first, one request
  // each with its operation's size, and settles an operation's rows together once all are answered:
  // taken, they leave the queue; refused or held from another installation, the operation is
  // taken back whole (sync_push.cpp). A passing failure keeps the rows and ends the pass.
  virtual void push_to_vps();
  // Applies the events other installations recorded after the profile's pull cursor, oldest
  // first, at most 10,000 a pass, in batches each with its cursor in one transaction in replay
  // mode, an operation (the events of one transaction) never split between batches or passes:
  // from the first event of an operation of which fewer events than its `operation_size` are in,
  // every event is held back (the cursor before it, one log line) over the pass's replies until
  // all are, and lands then;
  // an operation counts every event of it, landed before or above the cursor, and one that holds
  // other changes back in three passes is set aside whole with one notice (what of it landed
  // taken back), to land whole if its rest comes;
  // emits events_applied with the applied ones. The reply is read as it streams; only the
  // events the pass applies are kept. A failure rolls its batch back and leaves the pass (the
  // events before it in the batch are applied first); an event the database refuses for its data
  // is set aside in the third pass that meets it, with its whole operation and one conflict
  // notice, and the pull goes on. An
  // entry that cannot be ordered (no whole number in the cursor's range as id, or no object), and
  // an event that holds a number past the double range, is set aside at once with a notice, and
  // the others are applied.
  virtual void pull_from_vps();
  // One pulled event of `profiles`: imports a profile new here, upserts the row of a known one,
  // deletes a local profile (then profile_deleted). A tombstoned id is never brought back.
  void _handle_remote_profile_event(const QString& action_type, const QString& record_id, const Json& payload,
                                    const QString& event_profile_id, const QString& transaction_uuid);
  // One queued event the push sent, with the cloud's answer to it.
  struct AnsweredEvent {
    Row row;
    Json payload;
    QString profile;
    Json reply;
  };
  // Takes back an operation the cloud refused (`why` Refused as a conflict, RefusedForGood for
  // another reason) or holds from another installation already (MadeElsewhere), whole, in reverse
  // order, and settles its queue rows with one notice, in one transaction (sync_rollback.cpp).
  // False when its rows could not be settled. `overtaken`: taken back by the pull before the other
  // version of its record lands; `pulled`, that pull's events, name what stands in the notice. A
  // refusal at the push names it once the pull brings it.
  bool _take_back_operation(const std::vector<AnsweredEvent>& events, sync_operation::State why,
                            bool overtaken = false, const std::vector<sync_pull::RemoteEvent>& pulled = {});
  // Takes back, whole, each queued operation that changed a record one of the pulled `events`
  // changes or removes first, as the cloud will answer it, before they land. False when one could
  // not be settled: nothing may land on it.
  bool _take_back_overtaken(const std::vector<sync_pull::RemoteEvent>& events);
  // Stock quantities travel as what each change did (sync_stock_rebase.cpp): a pulled version of
  // a stock row is the cloud's row, and lands with every change still queued here on top, in
  // queue order: the quantity changes of `of_rows` (the row and the rows merged into it), and the
  // other columns `onto`'s own changes wrote; a queued removal of `onto` removes it.
  void _keep_pending_stock_changes(const QStringList& of_rows, const QString& onto, Cursor& cursor);
  // A pulled version of a row merged away lands with the other columns its own queued changes
  // wrote on top (stamps too: the cloud takes them as the changes arrive there), not their
  // quantities, which go to its keeper; a queued removal removes it.
  void _keep_pending_merged_row_columns(const QString& merged_row, Cursor& cursor);
  // A pulled version of a row merged away here that the cloud holds live still (the merge, this
  // installation's or another's, comes after it there): the row keeps the quantities it holds
  // here and its merge, under the version's other columns and its own queued ones. The cloud
  // hands what the row holds on to the keeper once the merge reaches it, in a change of the
  // keeper's own that every installation pulls. With this installation's merge still queued
  // (`own_merge_queued`), what reached the row counts in the keeper at once, and the queued merge
  // moves it there.
  void _land_on_merged_row(const Json& row_data, bool own_merge_queued, Cursor& cursor);
  // A pulled version of a stock row at the price it holds here once it lands, which its
  // natural-key lookup must ask for: the one its own queued changes wrote, or for a change that
  // left the price as it was (`changed_from`, its row before) the row's own here.
  Json _stock_row_at_queued_price(const Json& row_data, const Json& changed_from, Cursor& cursor);
  // A stock change of `row_id` taken back whole (an ADD or an UPDATE with its images, queued as
  // `queue_id`): the changes still queued after it carry its quantities in their images (a merge
  // of the row moved them to its keeper), and are rewritten as if it had never been made
  // (sync_stock_rebase.cpp). True when the refused booking's queue row stays, as a booking of its
  // own without its count, since later changes queued here write the row.
  bool _rebase_queue_without(const QString& row_id, qint64 queue_id, const QString& action, const Json& payload,
                             Cursor& cursor);
  // The row holding a stock row's quantities here: the row itself, or for a row merged away the end
  // of its chain of keepers (sync_stock_merge.cpp).
  QString _stock_row_holding(Cursor& cursor, const QString& row_id);
  // A pulled operation as this worker knows it (sync_pull.cpp).
  struct PulledOperation {
    sync_operation::Operation record;
    std::vector<sync_pull::RemoteEvent> kept;  // landed or set aside, in id order
    int held_passes = 0;                       // passes it held other changes back
    // Records (table and id) of its kept events that a later change landed on since it was set
    // aside: that version holds what the cloud counted, so the kept one never lands over it.
    std::set<QString> overtaken;
  };
  // Points of a pass a test may stop at, to kill the database server there: the cloud answered
  // a push and its queue row is not settled yet; a pull reply arrived and nothing of it has landed.
  enum class PassPoint { PushAnswered, PullReceived };
  std::function<void(PassPoint)> _at_pass_point_for_tests;

  // Emits profile_deleted with `payload` when it is a map; anything else emits nothing.
  void _emit_profile_deleted(const QVariant& payload);

  // POSTs `payload` as JSON and returns the reply record: the service's JSON object (with
  // "http_status" added when it has none), or {"status": "error", "code": ...} with "HTTP_<n>",
  // "INVALID_JSON", "INVALID_PAYLOAD" or "NETWORK_ERROR". Follows one same-origin redirect
  // (301/302/307/308) and retries a 405 once with "/" after `url`. No request starts once a stop
  // was requested; a request to the pull endpoint in flight is abandoned on a stop, a push
  // request runs to its reply. Never throws.
  Json _post_json(const QString& url, const db::OrderedRow& payload,
                  const std::optional<Headers>& headers = std::nullopt);
  // Plain JSON values: dates as ISO text, decimals with their scale. A value JSON cannot hold
  // makes it fall back, with a warning, to every value as text.
  Json _json_ready_payload(const db::OrderedRow& payload);
  // A stored or received change payload as an object: a map or JSON text of an object; anything
  // else (other JSON, invalid text, numbers, bytes) gives {}. Logs nothing.
  Json _parse_payload(const QVariant& payload_json) const;
  Json _parse_payload(const Json& payload_json) const;

  // Bookkeeping in the local database (sync_bookkeeping.cpp).
  // False when the row could not be deleted (logged, never raised).
  bool _delete_queue_row(qint64 queue_id);
  // With a cursor the notice is written on it, and a failure raises.
  void _insert_conflict_log(const QString& message, Cursor* cursor = nullptr);
  // {"last_pulled_event_id", "device_id"}; creates the row behind a row lock when none holds a
  // device id. A failed first read raises; a failed creation returns an unsaved fresh id.
  QVariantMap _get_or_create_sync_state();
  // The profile's pull cursor: 0 for a blank id or a missing row. A failed read raises, since
  // reading it as 0 would apply every event of the profile again.
  qint64 _get_profile_last_pulled_event_id(const QString& profile_id);
  // Replaces the cursor (also by a lower value); a blank id or an id <= 0 writes nothing. A
  // failed write is logged, never raised.
  void _set_profile_last_pulled_event_id(const QString& profile_id, const QVariant& event_id);
  // {"Authorization": "Bearer <token>"}, or empty without a valid API token. A new
  // TenantManager is used when none is given.
  Headers _auth_headers(const TenantManager* tenant_manager = nullptr) const;
  // The time-out of one request of _post_json, in whole seconds.
  int _post_timeout_seconds(bool macos) const;

  // Writers of one change event's rows (sync_apply.cpp, sync_stock_merge.cpp). A row image is a
  // JSON object in its member order; its values are bound as they arrived. All of them write
  // through the caller's cursor, open no transaction and let every database error pass.
  // Tables of PROFILE_SYNC_EXCLUDED_TABLES are refused with a warning (the event still counts).
  void apply_remote_event(const QString& table_name, const QString& action_type, const QString& record_id,
                          const Json& payload, const QString& profile_id, Cursor& cursor);
  // With `changed_from`, the event's before row, an existing row takes only the columns the
  // event changed, so a column another installation changed meanwhile keeps its value.
  void _upsert_row(const QString& table_name, const Json& row, const QString& profile_id, Cursor& cursor,
                   const QString& fallback_id = QString(), const QString& action_type = QString(),
                   const Json& changed_from = Json());
  // An existing row takes the columns of `update_only` when it names any, else every column.
  void _execute_upsert_sql(const QString& table_name, const Json& safe_data, Cursor& cursor,
                           const std::set<std::string>& update_only = {});
  void _update_row_by_id(const QString& table_name, const QString& row_id, const Json& row_data, Cursor& cursor,
                         bool merge_add_quantity = false);
  // Removes a row, or with `soft` marks it is_deleted = 1 where the table has that column. Rows
  // without an id column (user_permissions, user_access_scopes, agenda_notes) are found by their
  // key columns in `row_hint` and always removed.
  void _delete_row(const QString& table_name, const QString& record_id, const QString& profile_id, Cursor& cursor,
                   const Json& row_hint = Json::object(), bool soft = false);
  static bool _is_duplicate_key_error(const std::exception& exc);
  // The stock row holding the same position (profile, depot, product, price within 0.0001,
  // barcode and, when asked, stock type); live rows before soft-deleted ones, then the newest.
  std::optional<Row> _find_stock_item_by_natural_key(const Json& row_data, Cursor& cursor,
                                                     bool match_stock_type = true);
  // Lands a remote stock row in the local row of its position; quantities add up only for an
  // ADD of a new position without a barcode.
  void _upsert_stock_item_row(const Json& row_data, Cursor& cursor, const QString& action_type = QString(),
                              const Json& changed_from = Json());

  // What an undo did: the columns put back, the columns of the change that stay (the cloud named
  // other columns as conflicting, and the row still holds the change's values in them), and
  // whether the row had moved on (it no longer holds the change's values, so it was left as is).
  struct RollbackOutcome {
    QStringList restored;
    QStringList kept;
    bool row_moved_on = false;
  };
  // Undoes one change event from its before/after rows, in replay mode, on `cursor` or in a
  // transaction of its own. An UPDATE, DELETE or ROLLBACK whose rows show the columns it wrote is
  // undone only in those columns (only in `conflict_columns` among them, when given) and only while
  // the row still holds the written values; other image pairs put the before row back whole. A
  // failure is logged ("Rollback failed (tx_uuid=...") and raised. With `whole_operation` the cloud
  // holds nothing of the change: a stock row's quantities are taken back too (by what the change
  // did, from the row holding them now: a merged-away row's keeper), and an added row is removed for
  // good (a stock row only while nothing else is counted on it and it was not merged away).
  RollbackOutcome rollback_local_transaction(const QString& table_name, const QString& action_type,
                                             const QString& record_id, const Json& payload,
                                             const QString& transaction_uuid = QString(),
                                             const QString& profile_id = QString(), Cursor* cursor = nullptr,
                                             const std::optional<QStringList>& conflict_columns = std::nullopt,
                                             bool whole_operation = false);

 signals:
  void events_applied(const QVariantList& events);
  void profile_deleted(const QVariantMap& payload);

 protected:
  void run() override;

 private:
  // Tries of an event the local database refused for its data, by event id; set aside at the
  // bound (sync_pull.cpp).
  std::map<qint64, int> _refused_event_passes;
  // The pulled operations this worker knows, by transaction UUID: those landed in the last
  // 10,000 events (so events of one that come later count with them, and a set-aside takes them
  // back), those held, and those set aside (kept to land whole once their rest comes).
  std::map<QString, PulledOperation> _pulled_operations;
  // The records kept in the database (sync_bookkeeping.cpp): those of `uuids` not in memory yet
  // are read in, and at a worker's first pass every one not landed (set aside) is.
  void _load_pulled_operations(const std::set<QString>& uuids);
  bool _set_aside_operations_loaded = false;
  // Stores one record on the caller's cursor; a failure raises.
  void _store_pulled_operation(const PulledOperation& operation, Cursor& cursor);
  // Drops the landed records whose last event lies `behind` events or more below the cursor.
  void _forget_landed_operations(qint64 cursor_id, qint64 behind);
  // Sets the operation of `uuid` aside whole: its events among `events` join `skipped` and its
  // kept ones, what of it landed before is taken back, and one notice is written, with the
  // database refusal's `reason` when it is set aside for good (Unwritable), in one transaction.
  void _set_aside_operation(const QString& uuid, sync_operation::State why,
                            const std::vector<sync_pull::RemoteEvent>& events, std::set<qint64>& skipped,
                            const QString& reason = QString());
  // Writes one conflict notice for each reply entry set aside unapplied, unless one with the same
  // text was written before; raises when the notice cannot be stored.
  void _set_aside_unordered(const std::vector<sync_pull::UnorderedEntry>& entries, std::size_t more);
  std::set<QString> _noticed_unordered;
  // Set from the start of a push until every row it read is sent and settled: the cloud may hold
  // one of them while it is still queued here, so no pull lands until a push has settled them (the
  // cloud answers "ok" to a change it holds already). The run loop pushes before it pulls, so a
  // row a lost run of the program sent goes again before the first pull of the next.
  bool _push_outcome_unknown = false;
  // One log line for each operation of `held` not all in yet that `told` does not hold yet.
  void _tell_held_operations(const std::vector<sync_pull::RemoteEvent>& held, std::set<QString>& told);
  // One notice for each stock row a whole pull left below zero, naming the position and its count.
  void _tell_stock_below_zero(const std::set<QString>& row_ids);

  // The final response of one POST after the redirect and trailing-slash rules of _post_json;
  // raises on a network failure.
  http_client::HttpResponse post_following(const QString& url, const db::OrderedRow& payload,
                                           const std::optional<Headers>& headers);
  http_client::HttpResponse send_post(const QUrl& url, const QByteArray& body, const Headers& headers,
                                      int timeout_seconds, bool abandon_on_stop);
};

// The pauses of the worker a main window starts: the poll interval between passes and the time
// between catalogue reconciliations. End-to-end tests shorten them; the program keeps 10 and 60.
struct WindowSyncTiming {
  int poll_seconds = 10;
  int reconcile_seconds = 60;
};
WindowSyncTiming window_sync_timing();
// The reply record of a request that got no answer: "NETWORK_ERROR" with the failure's text.
nlohmann::ordered_json network_error_record(const std::exception& error);
void set_window_sync_timing(const WindowSyncTiming& timing);

}  // namespace core
