#pragma once

// The schema of the local database (33 tables), its start-up migrations, and the self-contained
// pooled repository.

#include "core/database/db_adapters.h"
#include "core/database/table_column_cache.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace core {

namespace detail {
class Pool;
}

// Creates what is missing of the schema and runs every start-up migration; called by connect.
// Throws DatabaseError when the first transaction cannot be had, or when a table is still
// missing afterwards (the message names the missing tables).
void init_schema(BaseDBAdapter& adapter);

// The 32 CREATE statements run in one list, in order, as (table, statement) pairs.
const std::vector<std::pair<QString, QString>>& schema_table_statements();
// The agenda_notes statement, run on its own after the list.
const QString& agenda_notes_statement();
// All 33 table names.
const QStringList& schema_table_names();

struct ColumnMigration {
  const char* table;
  const char* column;
  const char* definition;
};
const std::vector<ColumnMigration>& schema_column_migrations();
const QStringList& stock_unique_index_columns();

// Indexes beyond the base schema that the lookups of a large shop need; each is added at start-up
// when missing. None changes what a query returns.
struct IndexMigration {
  const char* table;
  const char* name;
  const char* columns;
};
const std::vector<IndexMigration>& schema_lookup_indexes();
// Indexes that an index of schema_lookup_indexes() replaced; each is dropped at start-up.
const std::vector<IndexMigration>& schema_superseded_indexes();
// The tables whose rows carry the entry order column (core/records/change_capture.h): lines of
// one stamp are listed in the order they were written.
const QStringList& schema_entry_order_tables();

// Works over any database object with the adapter's operations: transaction_scope,
// with_connection, execute_non_query, fetch_one, fetch_all and invalidate_table_columns_cache
// (BaseDBAdapter and DatabaseRepository).
template <class Db>
class SchemaManager {
 public:
  explicit SchemaManager(Db& db_repository) : db(db_repository) {}

  void init_schema();
  // Adds the column when missing; never throws (an existing column fails harmlessly).
  void _ensure_column_exists(const QString& table_name, const QString& column_name,
                             const QString& definition);
  // Makes idx_unique_stock hold the six wanted columns in order; never throws.
  void _ensure_stock_items_unique_index();
  // customer_history_events.currency carries product names too: at least VARCHAR(150).
  void _ensure_history_currency_width();
  // stock_movements.source and .destination hold person and depot names: at least VARCHAR(150).
  void _ensure_stock_movement_name_width();
  // Indexes for the large listings (stock pages of one type); none changes what a query returns.
  void _ensure_listing_indexes();
  // Adds each of schema_lookup_indexes() that is missing; never throws.
  void _ensure_lookup_indexes();
  // On each of schema_entry_order_tables(), the entry order counter column, filled for the rows
  // already there; never throws.
  void _ensure_entry_order();
  // Drops each of schema_superseded_indexes() still there; never throws.
  void _drop_superseded_indexes();
  // Throws DatabaseError naming every table of the schema that does not exist.
  void _verify_tables();

  Db& db;
};

// A repository over its own pool of ten connections with built-in settings (127.0.0.1:3308, the
// default user and database password). Offers the adapter's operations. The constructor creates
// the database when missing, the pool and the schema; when any of that fails it logs the warning
// and throws DatabaseError, so no caller holds a repository that silently has no pool or schema.
class DatabaseRepository {
 public:
  // `overrides` replaces entries of the built-in settings (tests point it at their own server).
  explicit DatabaseRepository(QString db_name = QStringLiteral("Velmr"), QVariantMap overrides = {});
  ~DatabaseRepository();
  DatabaseRepository(const DatabaseRepository&) = delete;
  DatabaseRepository& operator=(const DatabaseRepository&) = delete;

  void _initialize_pool();

  template <class F>
  auto transaction_scope(F&& block) -> std::invoke_result_t<F, Cursor&>;
  void get_connection(const std::function<void(Connection&)>& block);
  void with_connection(const std::function<void(Connection&)>& block) { get_connection(block); }
  void get_cursor(const std::function<void(Cursor&)>& block, bool dictionary = true);

  qint64 execute_non_query(const QString& query, const Params& params = {});
  Rows fetch_all(const QString& query, const Params& params = {});
  std::optional<Row> fetch_one(const QString& query, const Params& params = {});

  void invalidate_table_columns_cache(const QString& table_name = QString());
  std::set<QString> get_table_columns(const QString& table_name);
  bool has_column(const QString& table_name, const QString& column_name);
  // Deletes every row of the profile and then its profiles row, in one transaction; the count
  // of profiles rows removed (0 or 1). Throws ValidationError for an empty id or a bad table name.
  qint64 delete_profile(const QString& profile_id);

  const QVariantMap& db_config() const { return db_config_; }
  bool has_pool() const { return pool_ != nullptr; }

 private:
  void run_transaction(const std::function<void(Cursor&)>& block);

  QVariantMap db_config_;
  std::shared_ptr<detail::Pool> pool_;
  TableColumnCache table_columns_;
};

template <class F>
auto DatabaseRepository::transaction_scope(F&& block) -> std::invoke_result_t<F, Cursor&> {
  return detail::scope_result([this](const std::function<void(Cursor&)>& step) { run_transaction(step); },
                              std::forward<F>(block));
}

extern template class SchemaManager<BaseDBAdapter>;
extern template class SchemaManager<DatabaseRepository>;

}  // namespace core
