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

#include <atomic>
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
namespace detail {
class PooledConnection;
}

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

// Keys of the client drivers in the adapters' preference lists. This build carries only the
// pooling client (MariaDB Connector/C with the adapter's own pool); the other two are known keys
// whose probes find nothing.
inline const QString kPoolingClient = QStringLiteral("pooling-client");
inline const QString kPlainClient = QStringLiteral("plain-client");
inline const QString kQmarkClient = QStringLiteral("qmark-client");

class BaseDBAdapter {
 public:
  BaseDBAdapter(QVariantMap config, QString database_name);
  virtual ~BaseDBAdapter();
  BaseDBAdapter(const BaseDBAdapter&) = delete;
  BaseDBAdapter& operator=(const BaseDBAdapter&) = delete;

  virtual void connect();
  virtual void close();
  bool is_connected() const;
  // Readies the server for `incoming_bytes` more table data about to be written (a restore, before
  // its first row). Only the program's own server is sized by the adapter; one it did not start is
  // left as it is. True when the server's memory changed; never throws.
  virtual bool make_room_for_data(qint64 incoming_bytes);

  // One transaction on one pooled connection: commits when `block` returns, rolls back and
  // rethrows the same exception when it throws or when the commit fails.
  template <class F>
  auto transaction_scope(F&& block) -> std::invoke_result_t<F, Cursor&>;
  // A posting's transaction: a transaction_scope begun again from the start, on a new transaction
  // with nothing of the failed one kept, when the server reports a deadlock or a lock wait that
  // ran out; at most kPostingAttempts times, then that failure passes on. `block` must be able to
  // begin again: it writes only through its cursor and sets anew at its start what it keeps
  // outside. A scope of its own that committed inside a failed attempt ends the retries, since its
  // work would be written twice.
  static constexpr int kPostingAttempts = 5;
  template <class F>
  auto posting_scope(F&& block) -> std::invoke_result_t<F, Cursor&>;
  void with_connection(const std::function<void(Connection&)>& block);
  void with_cursor(const std::function<void(Cursor&)>& block, bool dictionary = true);
  // The same scopes under their other names. Neither begins nor commits a transaction: a
  // connection is reset when handed back, so what the block left uncommitted is discarded.
  void get_connection(const std::function<void(Connection&)>& block) { with_connection(block); }
  void get_cursor(const std::function<void(Cursor&)>& block, bool dictionary = true) {
    with_cursor(block, dictionary);
  }

  qint64 execute(const QString& query, const Params& params = {});
  qint64 execute_non_query(const QString& query, const Params& params = {});
  Rows fetch_all(const QString& query, const Params& params = {});
  std::optional<Row> fetch_one(const QString& query, const Params& params = {});

  std::set<QString> get_table_columns(const QString& table_name);
  bool has_column(const QString& table_name, const QString& column_name);
  void invalidate_table_columns_cache(const QString& table_name = QString());
  qint64 delete_profile(const QString& profile_id);

  // Runs on a transaction's connection right before (false) and after (true) its COMMIT is sent,
  // with the connection's server thread id; it may throw as a reply lost on the way would.
  using CommitProbe = std::function<void(bool committed, unsigned long connection_id)>;
  void set_commit_probe_for_tests(CommitProbe probe);

  // A copy: a restart of the adapter's own server may change the password meanwhile.
  QVariantMap db_config() const;
  // Entries of the given settings whose key begins with "_"; they never reach a connection.
  const QVariantMap& runtime_options() const;
  std::optional<QString> driver_name() const;
  bool has_pool() const;

  // Sets the driver from the preference list; throws RidodaError on an unknown key or when none
  // of the listed drivers is present.
  void _select_driver(const QStringList& preferred);
  // Named options of a direct (unpooled) connection for the selected driver.
  QVariantMap _driver_connect_options(bool include_database = true) const;
  QString _adapt_query(const QString& query) const;
  static QString _translate_placeholders_to_qmark(const QString& sql);

 protected:
  // Opens a transaction on a pooled connection and hands its cursor to `block`.
  void run_transaction(const std::function<void(Cursor&)>& block);
  void run_posting(const std::function<void(Cursor&)>& block);
  // Connects first when needed; throws PoolExhaustedError when all connections are in use.
  std::unique_ptr<detail::PooledConnection> take_connection();

  // Creates the database when missing (never through the pool), then the pool.
  void _initialize_backend();
  void _ensure_database_exists();
  // Runs on the first direct connection, before anything else is sent: a platform adapter that
  // started its own server confirms it reached that server.
  virtual void _verify_server(Cursor& cursor);
  void set_connected(bool connected);
  void set_db_config_value(const QString& key, const QVariant& value);
  // Guards connect and close against each other (a lazy connect may come from any thread).
  std::recursive_mutex& connect_mutex();

  struct State;
  std::unique_ptr<State> state_;
};

namespace detail {

// Runs `block` through a transaction runner that takes a void(Cursor&) step, handing back what the
// block returns.
template <class Run, class F>
auto scope_result(Run&& run, F&& block) -> std::invoke_result_t<F, Cursor&> {
  using R = std::invoke_result_t<F, Cursor&>;
  if constexpr (std::is_void_v<R>) {
    run([&](Cursor& cursor) { block(cursor); });
  } else {
    std::optional<R> result;
    run([&](Cursor& cursor) { result.emplace(block(cursor)); });
    return std::move(*result);
  }
}

}  // namespace detail

template <class F>
auto BaseDBAdapter::transaction_scope(F&& block) -> std::invoke_result_t<F, Cursor&> {
  return detail::scope_result([this](const std::function<void(Cursor&)>& step) { run_transaction(step); },
                              std::forward<F>(block));
}

template <class F>
auto BaseDBAdapter::posting_scope(F&& block) -> std::invoke_result_t<F, Cursor&> {
  return detail::scope_result([this](const std::function<void(Cursor&)>& step) { run_posting(step); },
                              std::forward<F>(block));
}

// Lets another thread end what a thread reads. Statements the reading thread sends while a
// `Scope` of it is open are watched: `cancel()` asks the server, over another connection of
// `adapter`, to end the one running now (KILL QUERY), and every later one fails before it is
// sent. Either way the reader gets a DatabaseError. Made for a reader that is asked to stop, such
// as a worker the closing window waits for.
class QueryCancel {
 public:
  explicit QueryCancel(BaseDBAdapter& adapter) : adapter_(adapter) {}
  QueryCancel(const QueryCancel&) = delete;
  QueryCancel& operator=(const QueryCancel&) = delete;

  // Any thread; returns once the server has been asked.
  void cancel();
  bool cancelled() const;

  // Watches the statements of the thread that opens it, until it closes.
  class Scope {
   public:
    explicit Scope(QueryCancel& cancel);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    QueryCancel* previous_;
  };

  // The watch of the calling thread, or null; for the connector.
  static QueryCancel* current();
  // Called by the connector around each statement on the server connection `connection_id`:
  // the first throws once cancelled; the second says whether a cancel was sent for it.
  void _statement_started(unsigned long connection_id);
  bool _statement_ended();

 private:
  BaseDBAdapter& adapter_;
  mutable std::mutex mutex_;
  bool cancelled_ = false;
  unsigned long connection_id_ = 0;
  bool kill_sent_ = false;
};

class EmbeddedDBManager;

// Runs the program's own MariaDB server (Windows and Linux): starts it before the first
// connection, stops it on close.
class MariaDBAdapter : public BaseDBAdapter {
 public:
  using ServerFactory = std::function<std::unique_ptr<EmbeddedDBManager>()>;
  // `program_folder` only names the server folder in a failure message; `server_factory` builds
  // the server manager (default: one with the settings' port and server folder).
  explicit MariaDBAdapter(QString db_name = QStringLiteral("Velmr"), QString program_folder = QString(),
                          ServerFactory server_factory = {});
  ~MariaDBAdapter() override;

  void connect() override;
  void close() override;
  // Grows the started server by its memory rule for the data as it will be.
  bool make_room_for_data(qint64 incoming_bytes) override;

  enum class ServerCheck { NotStarted, Running, Restarted, RestartFailed, Lost };
  // Looks at the server child: one that ended while the adapter was connected is started again
  // (same folder and port) and gets a new pool. After a failed restart the adapter refuses all
  // work (Lost from then on), so nothing is written while the database is gone.
  ServerCheck check_server();
  bool server_lost() const { return server_lost_; }

  QStringList preferred_drivers() const { return preferred_drivers_; }
  bool embedded_started() const { return embedded_started_; }
  EmbeddedDBManager* embedded_db_server() const { return embedded_db_server_.get(); }

 protected:
  void _verify_server(Cursor& cursor) override;

 private:
  // Every connection made from now on goes to the started server with its current password.
  void sign_in_as_server();

  QStringList preferred_drivers_;
  QString program_folder_;
  ServerFactory server_factory_;
  std::unique_ptr<EmbeddedDBManager> embedded_db_server_;
  bool embedded_started_ = false;
  // Set when the adapter's settings came with the environment's password: that one wins over the
  // server's own.
  bool password_from_environment_ = false;
  std::atomic<bool> server_lost_{false};
};

// Connects to a server that is already running (macOS Homebrew MySQL, the test server); never
// starts or stops one.
class MySQLAdapter : public BaseDBAdapter {
 public:
  explicit MySQLAdapter(QVariantMap db_config, QString db_name = QStringLiteral("Velmr"));
  void connect() override;
  bool _is_cloud_schema_ready();
  QStringList preferred_drivers() const { return preferred_drivers_; }

 private:
  QStringList preferred_drivers_;
};

// The tables holding a profile's rows, in the order a profile deletion clears them: children
// before parents (the order is what satisfies the foreign keys), users last; never "profiles"
// nor the tombstones of "deleted_profiles".
QStringList profile_tables_in_delete_order(Cursor& cursor);

// Moves on before every statement that may change rows and after every commit or rollback, on
// any connection of this process: a value read from the database while it stayed the same is
// still current, given that only this process writes to the databases it uses.
quint64 database_write_generation();

// The process-wide adapter, created once (thread-safe) for the detected platform; the factory is
// in core/database/db_factory.h.
BaseDBAdapter& get_database_adapter();

}  // namespace core
