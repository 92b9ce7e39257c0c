#pragma once

// The one road to the database. Every statement uses %s placeholders; values are bound by the
// adapter (escaped by the connector, never pasted), rows come back as column -> value maps.
//
// Value mapping, both ways:
//   null QVariant <-> NULL; QString <-> CHAR/VARCHAR/TEXT/ENUM; qint64 <-> integer columns;
//   double <-> FLOAT/DOUBLE (bound by its shortest round-trip text); core::Decimal <-> DECIMAL
//   (read exactly, scale kept); QDate <-> DATE; QDateTime <-> DATETIME/TIMESTAMP
//   ("YYYY-MM-DD HH:MM:SS"); QByteArray <-> BLOB; bool binds as 1/0 and reads back as qint64.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <type_traits>
#include <utility>

namespace core {

using Row = QVariantMap;
using Rows = QList<QVariantMap>;
using Params = QVariantList;

class Connection;

// A cursor on one connection. Map rows unless opened with dictionary=false, where each row maps
// the column's position ("0", "1", ...) to its value.
class Cursor {
 public:
  virtual ~Cursor() = default;
  // Runs one statement with its %s placeholders bound to params; throws DatabaseError (also when
  // the number of %s and of params differ). The whole result is buffered.
  virtual void execute(const QString& query, const Params& params = {}) = 0;
  virtual std::optional<Row> fetchone() = 0;
  virtual Rows fetchall() = 0;
  // Affected (matched) rows of the last statement; for a SELECT, the rows it returned.
  virtual qint64 rowcount() const = 0;
  // Column labels of the last result set in select-list order (empty for statements without rows).
  virtual QStringList column_names() const = 0;
  virtual void close() = 0;
};

// A raw connection handed out by get_connection: the caller commits on it when it writes.
class Connection {
 public:
  virtual ~Connection() = default;
  virtual std::unique_ptr<Cursor> cursor(bool dictionary = true) = 0;
  virtual void commit() = 0;
  virtual void rollback() = 0;
  virtual bool is_connected() = 0;
};

class BaseDBAdapter {
 public:
  BaseDBAdapter(QVariantMap config, QString database_name);
  virtual ~BaseDBAdapter();
  BaseDBAdapter(const BaseDBAdapter&) = delete;
  BaseDBAdapter& operator=(const BaseDBAdapter&) = delete;

  virtual void connect();
  virtual void close();
  bool is_connected() const;

  // One transaction on one pooled connection: commits when `block` returns, rolls back and
  // rethrows the same exception when it throws or when the commit fails.
  template <class F>
  auto transaction_scope(F&& block) -> std::invoke_result_t<F, Cursor&>;
  void with_connection(const std::function<void(Connection&)>& block);
  void with_cursor(const std::function<void(Cursor&)>& block, bool dictionary = true);

  qint64 execute(const QString& query, const Params& params = {});
  qint64 execute_non_query(const QString& query, const Params& params = {});
  Rows fetch_all(const QString& query, const Params& params = {});
  std::optional<Row> fetch_one(const QString& query, const Params& params = {});

  std::set<QString> get_table_columns(const QString& table_name);
  bool has_column(const QString& table_name, const QString& column_name);
  void invalidate_table_columns_cache(const QString& table_name = QString());
  qint64 delete_profile(const QString& profile_id);

  const QVariantMap& db_config() const;

 protected:
  // Opens a transaction on a pooled connection and hands its cursor to `block`.
  void run_transaction(const std::function<void(Cursor&)>& block);

  struct State;
  std::unique_ptr<State> state_;
};

template <class F>
auto BaseDBAdapter::transaction_scope(F&& block) -> std::invoke_result_t<F, Cursor&> {
  using R = std::invoke_result_t<F, Cursor&>;
  if constexpr (std::is_void_v<R>) {
    run_transaction([&](Cursor& cursor) { block(cursor); });
  } else {
    std::optional<R> result;
    run_transaction([&](Cursor& cursor) { result.emplace(block(cursor)); });
    return std::move(*result);
  }
}

// The process-wide adapter, created once (thread-safe) for the detected platform.
BaseDBAdapter& get_database_adapter();

}  // namespace core
