#pragma once

// The generic record manager over one table: mapping between records and rows, the profile-scoped
// queries, and the three writes, each of which queues its change event on the write's cursor.
//
// BaseManagerBase holds everything that does not depend on the record type; BaseManager<R> adds
// the typed layer, e.g. `class DepotManager : public BaseManager<Depot>`. Derived managers
// override the two hooks to rename columns or build records themselves, and may override the
// queries and writes (all virtual).

#include "core/records/change_capture.h"
#include "core/records/data_manager.h"
#include "core/records/record.h"
#include "core/database/db_adapters.h"
#include "core/errors.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace core::db {

inline constexpr const char* ADD_REFUSAL = "👑 Patron Modunda (Read-Only) veri eklenemez/değiştirilemez!";
inline constexpr const char* UPDATE_REFUSAL = "👑 Patron Modunda (Read-Only) veri güncellenemez!";
inline constexpr const char* DELETE_REFUSAL = "👑 Patron Modunda (Read-Only) veri silinemez!";
inline constexpr const char* UNKNOWN_BRANCH = "Bilinmeyen Şube";

class BaseManagerBase {
 public:
  BaseManagerBase(DataManager& data_manager, const QString& data_key);
  virtual ~BaseManagerBase();
  BaseManagerBase(const BaseManagerBase&) = delete;
  BaseManagerBase& operator=(const BaseManagerBase&) = delete;

  DataManager& data_manager;
  BaseDBAdapter& db;
  const QString profile_id;
  std::optional<QString> filter_account_id;
  QString table_name;

  static QString _map_key_to_table(const QString& data_key);
  static const QStringList& date_fields();
  static const QStringList& datetime_fields();
  static const QStringList& tables_with_soft_delete();

  // Display text or ISO text -> QDate / QDateTime for the row; unparsable text passes unchanged.
  static QVariant parse_date_value(const QString& field_name, const QVariant& value);
  // Row value -> "DD.MM.YYYY" or, for the date-time fields, "DD.MM.YYYY HH:MM".
  static QString format_date(const QString& field_name, const QVariant& val);

  // Throws core::ReadOnlyError with the message in the boss view.
  void _ensure_write_allowed(const QString& aggregate_message) const;

  // Soft delete (is_deleted = 1) on the ten soft-delete tables, a real DELETE elsewhere. On a
  // soft-delete table whose column list cannot be read it never falls back to DELETE: it logs
  // and gives false, or raises on a caller's cursor.
  virtual bool delete_item(const QString& item_id, Cursor* cursor = nullptr);

  // Writes store themselves; kept for callers that still call it.
  void save() {}

 protected:
  enum class QueryKind { Page, All, ByAttribute };

  // The table's columns as the adapter reports them (empty when they cannot be read). Tests
  // override it to inject a lookup failure.
  virtual std::set<QString> _read_table_columns();
  bool _soft_delete_filter_applies(QueryKind kind);

  // The table name checked and between backticks; throws core::ValidationError when unsafe.
  QString _quoted_table() const;
  static QString _quote_identifier(const QString& name);

  std::pair<Rows, qint64> _query_page(const QVariant& page, const QVariant& page_size,
                                      const ColumnMap& filters);
  // The COUNT(*) of `sql`, counted again only after something may have written to the database.
  qint64 _count_rows(const QString& sql, const Params& params);
  // `condition` (with its %s values in `params`) narrows the rows further when given; `tail`
  // (ORDER BY, LIMIT) follows the whole condition.
  Rows _query_all(const QString& condition = QString(), const Params& params = {}, const QString& tail = QString());
  // Appends the WHERE of this manager's profile scope (every profile in the boss view) to `sql`;
  // false when the scope holds no profile.
  bool _profile_scope(QString& sql, Params& params) const;
  // With a cursor the row is read inside the caller's transaction and locked (FOR UPDATE).
  std::optional<Row> _query_by_id(const QString& item_id, Cursor* cursor);
  std::optional<Row> _query_by_attribute(const QString& attr_name, const QVariant& value);
  QString _branch_name_for(const QString& row_profile_id) const;

  // Related rows read once for a whole result set rather than once per row: a derived manager
  // whose row mapping looks up another table reads what `rows` refer to here and forgets it in
  // _forget_related, which runs when the set is mapped (also after a failure).
  virtual void _load_related(const Rows& rows) { (void)rows; }
  virtual void _forget_related() {}
  // `column` of this profile's rows of `table` whose id is in `ids`, by _id_key(id), in a few IN
  // queries; ids without a row are absent.
  QHash<QString, QVariant> _values_by_id(const QString& table, const QString& column, const QSet<QString>& ids);
  // An id as the server compares it (case-blind, trailing blanks ignored).
  static QString _id_key(const QString& id);
  // The non-empty texts of `column` in `rows`.
  static QSet<QString> _ids_in(const Rows& rows, const QString& column);

  // Generic conversion of one row value to what the field of that kind takes.
  static QVariant _row_value_for_field(const QString& field_name, FieldKind kind,
                                       const QVariant& value);
  void _log_mapping_error(const QString& error, const Row& row) const;
  static void _parse_date_fields(ColumnMap& map);
  // Drops created_at/updated_at; lists and maps become JSON text, booleans 1 or 0.
  static void _finish_sql_fields(ColumnMap& map);

  // The caller's cursor of the add_item whose row is being mapped on this thread (null without
  // one), so a mapping hook's lookups run inside the write's own transaction: they see what it
  // wrote so far and take one round trip instead of a pooled session's three.
  static Cursor* _adding_on();
  class AddingOn {
   public:
    explicit AddingOn(Cursor* cursor);
    ~AddingOn();
    AddingOn(const AddingOn&) = delete;
    AddingOn& operator=(const AddingOn&) = delete;

   private:
    Cursor* outer_;
  };

  // The INSERT and its ADD event; raises after logging.
  void _insert_columns(const ColumnMap& columns, const QString& record_id, Cursor* cursor);
  // Runs `insert_sql` on `cur` and gives the row it stored, as a SELECT of it by id and this
  // manager's profile would; nothing when that SELECT would find none.
  std::optional<OrderedRow> _insert_returning_row(Cursor& cur, const QString& insert_sql, const Params& params,
                                                  const QString& record_id);
  // Runs `step` on the caller's cursor or in a scope of its own. `step` marks with `writing`
  // when the write itself begins: failures before that (lookup, mapping) reach the caller
  // unlogged; later ones are logged with `error_prefix` and give false, or raise again on a
  // caller's cursor.
  bool _write_frame(Cursor* cursor, const char* error_prefix,
                    const std::function<bool(Cursor&, bool& writing)>& step);
  // The UPDATE of a looked-up record's columns and its UPDATE event, on `cur`. `before` is the
  // row as it stands, when the caller holds it locked already; otherwise it is read here.
  bool _update_columns(Cursor& cur, const QString& item_id, ColumnMap columns,
                       const std::optional<OrderedRow>& before = std::nullopt);
  void _log_not_found(const QString& item_id) const;

 private:
  struct CachedCount {
    quint64 generation;
    qint64 count;
  };
  std::mutex counts_mutex_;
  QHash<QString, CachedCount> counts_;
};

template <class R>
class BaseManager : public BaseManagerBase {
 public:
  using Record = R;
  using RecordList = std::vector<R>;

  BaseManager(DataManager& data_manager, const QString& data_key)
      : BaseManagerBase(data_manager, data_key) {}

  // Empty after construction; the generic operations neither read nor fill it.
  RecordList data;

  // One page and the number of all matching rows. `page`/`page_size` accept numbers or number
  // text; anything unusable gives 1 and 50. Rows are ordered by id so pages never overlap.
  virtual std::pair<RecordList, qint64> get_page(const QVariant& page = 1,
                                                 const QVariant& page_size = 50,
                                                 const ColumnMap& filters = ColumnMap());
  virtual RecordList get_all();
  // The records among `ids` (as the server compares ids), in no set order, under the same scope
  // and deleted-row rule as get_all; meant for a screen's block of ids, read in one statement.
  RecordList get_by_ids(const QStringList& ids);
  virtual std::optional<R> find_by_id(const QString& item_id, Cursor* cursor = nullptr);
  virtual std::optional<R> find_by_attribute(const QString& attr_name, const QVariant& value);

  virtual void add_item(const R& item, Cursor* cursor = nullptr);
  // `new_data`: field name -> new value; id and profile_id never change, unknown names are ignored.
  virtual bool update_item(const QString& item_id, const ColumnMap& new_data, Cursor* cursor = nullptr);
  // update_item of the row `locked`, which the caller read whole (SELECT *, in column order) and
  // locked on `cur` and has not changed since: it is the record written and the change's before.
  bool update_locked_row(const OrderedRow& locked, const ColumnMap& new_data, Cursor& cur);

  // Virtual like every member a derived manager may specialise: queries and writes call the
  // derived version.
  virtual ColumnMap _map_dataclass_to_sql_fields(const R& item);
  virtual std::optional<R> _map_sql_to_dataclass(const Row& row);

  // Hook of record -> row: may change `current_sql_data` in place or return a replacement; an
  // empty or absent result keeps the working map.
  virtual std::optional<ColumnMap> _custom_map_to_sql(const R& item, ColumnMap& current_sql_data) {
    (void)item;
    return current_sql_data;
  }
  // Hook of row -> record, called first with the raw row; a record returned is the result.
  virtual std::optional<R> _custom_map_from_sql(const Row& row) {
    (void)row;
    return std::nullopt;
  }

 protected:
  RecordList _records_from_rows(const Rows& rows);

 private:
  // `new_data` on the looked-up `record` and the UPDATE with its event; false when there is none.
  bool _update_record(Cursor& cur, const QString& item_id, std::optional<R> record, const ColumnMap& new_data,
                      bool& writing, const std::optional<OrderedRow>& before);
};

// ---- typed layer ----

template <class R>
std::optional<R> BaseManager<R>::_map_sql_to_dataclass(const Row& row) {
  if (row.isEmpty()) return std::nullopt;
  if (auto custom = _custom_map_from_sql(row)) return custom;
  try {
    QVariantMap values;
    for (const auto& f : fields<R>()) {
      const QString name = QString::fromLatin1(f.name);
      const auto it = row.constFind(name);
      if (it == row.constEnd()) continue;
      values.insert(name, _row_value_for_field(name, f.kind, it.value()));
    }
    for (const char* raw : {"id", "profile_id"}) {
      const QString key = QString::fromLatin1(raw);
      if (row.contains(key) && has_field<R>(key)) values.insert(key, row.value(key));
    }
    return from_map<R>(values);
  } catch (const std::exception& e) {
    _log_mapping_error(QString::fromUtf8(e.what()), row);
    return std::nullopt;
  }
}

template <class R>
ColumnMap BaseManager<R>::_map_dataclass_to_sql_fields(const R& item) {
  ColumnMap map;
  for (const auto& [name, value] : to_pairs(item)) map.insert(name, value);
  map.insert(QStringLiteral("profile_id"), profile_id);
  _parse_date_fields(map);
  std::optional<ColumnMap> replaced = _custom_map_to_sql(item, map);
  if (replaced && !replaced->isEmpty()) map = std::move(*replaced);
  _finish_sql_fields(map);
  return map;
}

template <class R>
typename BaseManager<R>::RecordList BaseManager<R>::_records_from_rows(const Rows& rows) {
  RecordList out;
  out.reserve(static_cast<size_t>(rows.size()));
  _load_related(rows);
  struct Forget {
    BaseManager* manager;
    ~Forget() { manager->_forget_related(); }
  } forget{this};
  for (const Row& row : rows) {
    std::optional<R> record = _map_sql_to_dataclass(row);
    if (!record) continue;
    if constexpr (requires { record->_branch_name; }) {
      if (data_manager.is_aggregate) record->_branch_name = _branch_name_for(record->profile_id);
    }
    out.push_back(std::move(*record));
  }
  return out;
}

template <class R>
std::pair<typename BaseManager<R>::RecordList, qint64> BaseManager<R>::get_page(
    const QVariant& page, const QVariant& page_size, const ColumnMap& filters) {
  auto [rows, total] = _query_page(page, page_size, filters);
  return {_records_from_rows(rows), total};
}

template <class R>
typename BaseManager<R>::RecordList BaseManager<R>::get_all() {
  return _records_from_rows(_query_all());
}

template <class R>
typename BaseManager<R>::RecordList BaseManager<R>::get_by_ids(const QStringList& ids) {
  if (ids.isEmpty()) return {};
  QStringList marks;
  Params params;
  for (const QString& id : ids) {
    marks << QStringLiteral("%s");
    params << id;
  }
  return _records_from_rows(_query_all(QStringLiteral("id IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'), params));
}

template <class R>
std::optional<R> BaseManager<R>::find_by_id(const QString& item_id, Cursor* cursor) {
  std::optional<Row> row = _query_by_id(item_id, cursor);
  if (!row) return std::nullopt;
  return _map_sql_to_dataclass(*row);
}

template <class R>
std::optional<R> BaseManager<R>::find_by_attribute(const QString& attr_name, const QVariant& value) {
  std::optional<Row> row = _query_by_attribute(attr_name, value);
  if (!row) return std::nullopt;
  return _map_sql_to_dataclass(*row);
}

template <class R>
void BaseManager<R>::add_item(const R& item, Cursor* cursor) {
  _ensure_write_allowed(QString::fromUtf8(ADD_REFUSAL));
  ColumnMap columns;
  {
    const AddingOn mapping(cursor);
    columns = _map_dataclass_to_sql_fields(item);
  }
  QString record_id = columns.value(QStringLiteral("id")).toString();
  if (record_id.isEmpty()) {
    if constexpr (requires { item.id; }) record_id = item.id;
  }
  _insert_columns(columns, record_id, cursor);
}

template <class R>
bool BaseManager<R>::update_item(const QString& item_id, const ColumnMap& new_data, Cursor* cursor) {
  _ensure_write_allowed(QString::fromUtf8(UPDATE_REFUSAL));
  return _write_frame(cursor, "Update Item Error in ", [&](Cursor& cur, bool& writing) -> bool {
    // The current row is read locked on the write's own cursor, so a concurrent writer's change
    // cannot be overwritten with stale values between lookup and UPDATE.
    return _update_record(cur, item_id, find_by_id(item_id, &cur), new_data, writing, std::nullopt);
  });
}

template <class R>
bool BaseManager<R>::update_locked_row(const OrderedRow& locked, const ColumnMap& new_data, Cursor& cur) {
  _ensure_write_allowed(QString::fromUtf8(UPDATE_REFUSAL));
  const QString item_id = locked.value(QStringLiteral("id")).toString();
  return _write_frame(&cur, "Update Item Error in ", [&](Cursor& on, bool& writing) -> bool {
    std::optional<R> record = item_id.isEmpty() ? std::nullopt : _map_sql_to_dataclass(locked.to_map());
    return _update_record(on, item_id, std::move(record), new_data, writing, locked);
  });
}

template <class R>
bool BaseManager<R>::_update_record(Cursor& cur, const QString& item_id, std::optional<R> record,
                                    const ColumnMap& new_data, bool& writing, const std::optional<OrderedRow>& before) {
  if (!record) {
    _log_not_found(item_id);
    return false;
  }
  for (const QString& name : new_data.keys()) {
    if (const FieldInfo<R>* f = find_field<R>(name)) set_field(*record, *f, new_data.value(name));
  }
  ColumnMap columns = _map_dataclass_to_sql_fields(*record);
  writing = true;
  return _update_columns(cur, item_id, std::move(columns), before);
}

}  // namespace core::db
