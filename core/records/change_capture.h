#pragma once

// Change capture: every write of a profile's row queues one event in local_sync_queue through the
// writer's own cursor, so the row and its event commit or roll back together.

#include "core/records/sync_support.h"
#include "core/database/db_adapters.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <map>
#include <optional>
#include <utility>

namespace core::db {

// Column -> value in a fixed order: a row in its table's column order for change payloads, or a
// column map in record field order for an INSERT. Inserting an existing key keeps its position.
class OrderedRow {
 public:
  OrderedRow() = default;
  OrderedRow(std::initializer_list<std::pair<QString, QVariant>> entries);
  // Keys in `column_order` first, in that order; keys of `row` not named there follow sorted.
  static OrderedRow from_row(const Row& row, const QStringList& column_order = {});

  bool contains(const QString& key) const { return values_.contains(key); }
  QVariant value(const QString& key, const QVariant& fallback = QVariant()) const;
  void insert(const QString& key, const QVariant& value);
  bool remove(const QString& key);
  void clear();

  const QStringList& keys() const { return keys_; }
  QVariantList values() const;
  qsizetype size() const { return keys_.size(); }
  bool isEmpty() const { return keys_.isEmpty(); }
  Row to_map() const { return values_; }

  bool operator==(const OrderedRow& other) const;

 private:
  QStringList keys_;
  QVariantMap values_;
};

using ColumnMap = OrderedRow;

inline constexpr const char* SYNC_QUEUE_TABLE = "local_sync_queue";

// Writes one event row. Returns the transaction UUID it was queued under, or nothing when replay
// mode is on, the table name is no safe identifier or the action is none of the four. A payload
// that cannot be encoded or a failing INSERT raises to the writer. Without a cursor the event is
// a transaction of its own.
std::optional<QString> enqueue_sync_event(BaseDBAdapter& db, const QString& table_name,
                                          const QString& action_type, const QString& record_id,
                                          const std::optional<nlohmann::ordered_json>& payload,
                                          Cursor* cursor = nullptr,
                                          const QString& transaction_uuid = QString());

// Makes the writer's open transaction on `cursor` the undo of `record_id`: its events carry an
// operation id every installation derives alike, so the cloud counts that undo once, whichever
// till took it back first. Gives the id.
QString name_undo_operation(Cursor& cursor, const QString& profile_id, const QString& record_id);

// Payload {"profile_id", "before", "after", "meta"} of one changed row; rows keep their order.
// `profile_id` nullopt is written as JSON null; an empty meta as {}.
std::optional<QString> queue_row_sync_event(BaseDBAdapter& db, const QString& table_name,
                                            const std::optional<QString>& profile_id,
                                            const QString& action_type, const QString& record_id,
                                            const std::optional<OrderedRow>& before_row,
                                            const std::optional<OrderedRow>& after_row,
                                            Cursor* cursor = nullptr,
                                            const QString& transaction_uuid = QString(),
                                            const OrderedRow& meta = OrderedRow());

// Deletes the row `record_id` of `table_name` in the profile on `cursor` and queues its DELETE
// event, the deleted row as its before; false when there was no such row.
bool delete_row_with_event(BaseDBAdapter& db, const QString& table_name, const QString& profile_id,
                           const QString& record_id, Cursor& cursor, const OrderedRow& meta = OrderedRow());

// The payload document exactly as it is stored (compact JSON, non-ASCII kept).
QString encode_sync_payload(const nlohmann::ordered_json& payload);
nlohmann::ordered_json row_to_json(const OrderedRow& row);

// The row with that id (and, with a non-empty profile id, of that profile) in column order.
std::optional<OrderedRow> fetch_row_snapshot_by_id(BaseDBAdapter& db, const QString& table_name,
                                                   const QString& record_id,
                                                   const QString& profile_id = QString(),
                                                   Cursor* cursor = nullptr);

// Rows of one profile by id, keyed by id text; a profile id of nullopt matches nothing.
std::map<QString, OrderedRow> fetch_rows_by_ids(BaseDBAdapter& db, const QString& table_name,
                                                const std::optional<QString>& profile_id,
                                                const QStringList& record_ids,
                                                Cursor* cursor = nullptr);

// Writes one app_settings row on `cur` (inserted, or updated in place) and queues its ADD or
// UPDATE event with the row before and after, in the cursor's transaction; `source` names the
// writer in the event's meta.
void upsert_app_setting(BaseDBAdapter& db, Cursor& cur, const QString& profile_id, const QString& key,
                        const QString& value, const QString& setting_type, const QString& transaction_uuid,
                        const QString& source);

// Deterministic 36-character record id of rows without an id column (settings, agenda notes,
// permission and scope rows): SHA-1 of "owner:key", both trimmed and lower-cased.
QString setting_record_id(const QString& profile_id, const QString& setting_key);

}  // namespace core::db
