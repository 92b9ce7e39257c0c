#pragma once

// Internal to the adapter: connections, cursors and the pool over MariaDB Connector/C.

#include "core/database/db_adapters.h"
#include "core/errors.h"

#include <mysql.h>

#include <QByteArray>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace core::detail {

struct ConnectOptions {
  QString host = QStringLiteral("127.0.0.1");
  unsigned int port = 0;
  QString user;
  QString password;
  QString database;  // empty: none selected
  QString unix_socket;
  QString charset = QStringLiteral("utf8mb4");
  QString auth_plugin;
  bool local_infile = false;
  int connect_timeout_seconds = 10;

  static ConnectOptions from_map(const QVariantMap& options);
};

DatabaseError error_from(MYSQL* mysql);

// One left-to-right scan that skips quoted text, backquoted names and comments; each %s outside
// them is handed to `on_placeholder`, which appends its replacement to the output so far.
QString scan_placeholders(const QString& sql, const std::function<void(QString& out)>& on_placeholder);
bool is_connection_error(unsigned int server_errno);

// %s outside quotes and comments becomes the bound value; counts must match.
QByteArray bind_placeholders(MYSQL* mysql, const QString& sql, const Params& params);

// One native connection. Never reconnects by itself: the connector's automatic reconnect is off so
// a connection lost inside a transaction fails that transaction.
class NativeConnection {
 public:
  explicit NativeConnection(ConnectOptions options);
  ~NativeConnection();
  NativeConnection(const NativeConnection&) = delete;
  NativeConnection& operator=(const NativeConnection&) = delete;

  void open();  // throws DatabaseError
  void close();
  void reconnect() { close(); open(); }
  // Up to `attempts` reconnects a second apart; the last error when none succeeded.
  std::optional<DatabaseError> reconnect_with_retries(int attempts = 3);
  // Runs one statement without a result; throws on failure.
  void query(const QByteArray& statement);
  // Session state back to a fresh connection's: open work discarded, options set again.
  void reset_session();
  void commit();
  void rollback();
  bool ping();
  bool in_transaction() const;
  bool dead() const { return mysql_ == nullptr || dead_; }
  void note_error(unsigned int server_errno);
  MYSQL* handle() const { return mysql_; }

 private:
  void set_session_options();

  ConnectOptions options_;
  MYSQL* mysql_ = nullptr;
  bool dead_ = false;
};

class NativeCursor : public Cursor {
 public:
  NativeCursor(NativeConnection& connection, bool dictionary)
      : connection_(connection), dictionary_(dictionary) {}
  void execute(const QString& query, const Params& params = {}) override;
  std::optional<Row> fetchone() override;
  Rows fetchall() override;
  qint64 rowcount() const override { return rowcount_; }
  QStringList column_names() const override { return columns_; }
  void close() override { closed_ = true; rows_.clear(); }

 private:
  NativeConnection& connection_;
  bool dictionary_;
  bool closed_ = false;
  Rows rows_;
  qsizetype position_ = 0;
  qint64 rowcount_ = -1;
  QStringList columns_;
};

class Pool;

// A connection taken from the pool; destroying it hands it back.
class PooledConnection : public Connection {
 public:
  PooledConnection(std::shared_ptr<Pool> pool, std::size_t slot);
  ~PooledConnection() override;
  std::unique_ptr<Cursor> cursor(bool dictionary = true) override;
  void commit() override;
  void rollback() override;
  bool is_connected() override;
  NativeConnection& native();

 private:
  std::shared_ptr<Pool> pool_;
  std::size_t slot_;
};

// A direct connection that is closed with its object (database creation, server checks).
class DirectConnection : public Connection {
 public:
  explicit DirectConnection(ConnectOptions options) : native_(std::move(options)) { native_.open(); }
  std::unique_ptr<Cursor> cursor(bool dictionary = true) override {
    return std::make_unique<NativeCursor>(native_, dictionary);
  }
  void commit() override { native_.commit(); }
  void rollback() override { native_.rollback(); }
  bool is_connected() override { return native_.ping(); }
  NativeConnection& native() { return native_; }

 private:
  NativeConnection native_;
};

class Pool : public std::enable_shared_from_this<Pool> {
 public:
  // Opens every connection now, so an unreachable server fails the creation.
  static std::shared_ptr<Pool> create(const ConnectOptions& options, int size);
  // Never waits: with every connection in use it throws PoolExhaustedError at once. A connection
  // that turns out dead is reconnected once before it is handed out.
  std::unique_ptr<PooledConnection> take();
  int size() const { return static_cast<int>(slots_.size()); }

 private:
  friend class PooledConnection;
  explicit Pool(const ConnectOptions& options, int size);
  void give_back(std::size_t slot);

  std::mutex mutex_;
  struct Slot {
    std::unique_ptr<NativeConnection> connection;
    bool in_use = false;
    bool used = false;
  };
  std::vector<Slot> slots_;
};

}  // namespace core::detail
