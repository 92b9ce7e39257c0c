/*
 * Runs statements for the adapters over a connection pool. Reads go through with_cursor and are
 * never committed; writes go through run_transaction, which commits, hands the connection back and
 * then publishes the changed tables. run_posting wraps that in retries for lock conflicts. The
 * pool comes from _initialize_backend, which a derived connect calls after _select_driver, and
 * take_connection connects on first use. QueryCancel lets another thread stop the statement that
 * runs under its scope.
 */
#include "core/database/db_adapters.h"

#include "core/database/commit_notifier.h"
#include "core/database/db_adapter_state.h"
#include "core/database/db_mysql.h"
#include "core/errors.h"
#include "core/logging.h"

#include <mysqld_error.h>


#include <algorithm>
#include <utility>

namespace core {

// Splits the settings by key: "_cloud_mode" goes to the runtime options, "host" stays a connection
// setting. The database name is inserted last and so replaces one given in the map.
BaseDBAdapter::BaseDBAdapter(QVariantMap config, QString database_name) : state_(std::make_unique<State>()) {
  QVariantMap kept;
  for (auto it = config.cbegin(); it != config.cend(); ++it) {
    if (it.key().startsWith(u'_'))
      state_->runtime_options.insert(it.key(), it.value());
    else
      kept.insert(it.key(), it.value());
  }
  kept.insert(QStringLiteral("database"), database_name);
  state_->db_config = std::move(kept);
}

BaseDBAdapter::~BaseDBAdapter() = default;

// Returns a copy made under the lock, so a caller can read it while another thread changes a
// value.
QVariantMap BaseDBAdapter::db_config() const {
  const std::lock_guard lock(state_->config_mutex);
  return state_->db_config;
}
void BaseDBAdapter::set_db_config_value(const QString& key, const QVariant& value) {
  const std::lock_guard lock(state_->config_mutex);
  state_->db_config.insert(key, value);
}
const QVariantMap& BaseDBAdapter::runtime_options() const { return state_->runtime_options; }
std::optional<QString> BaseDBAdapter::driver_name() const { return state_->driver_name; }
bool BaseDBAdapter::has_pool() const { return state_->current_pool() != nullptr; }
bool BaseDBAdapter::is_connected() const { return state_->connected.load(); }
bool BaseDBAdapter::make_room_for_data(qint64) { return false; }
void BaseDBAdapter::set_connected(bool connected) { state_->connected = connected; }
std::recursive_mutex& BaseDBAdapter::connect_mutex() { return state_->connect_mutex; }

void BaseDBAdapter::connect() {
  if (is_connected()) return;
  throw RidodaError(QStringLiteral("BaseDBAdapter.connect must be implemented"));
}

// Locks connect_mutex before pool_mutex; code that needs both must keep this order to avoid a
// deadlock.
void BaseDBAdapter::close() {
  const std::lock_guard lock(state_->connect_mutex);
  state_->connected = false;
  // Connections still in use keep their pool alive until they are handed back.
  const std::lock_guard pool_lock(state_->pool_mutex);
  state_->pool.reset();
}

// Takes the first usable entry in order of preference. Known drivers that are absent are skipped,
// while an unknown key throws even if a usable one follows it.
void BaseDBAdapter::_select_driver(const QStringList& preferred) {
  for (const QString& key : preferred) {
    if (key == kPoolingClient) {
      state_->driver_name = key;
      return;
    }
    if (key == kPlainClient || key == kQmarkClient) continue;  // not part of this build
    throw RidodaError(QStringLiteral("Bilinmeyen veritabani surucusu tercihi: ") + key);
  }
  throw RidodaError(QStringLiteral(
      "Hicbir MySQL/MariaDB surucusu bulunamadi. Lutfen birini kurun:\n"
      "  Duz istemci surucusu (plain-client): bu derlemede bulunmuyor\n"
      "  Havuzlu istemci surucusu (pooling-client): apt-get install libmariadb3\n"));
}

// Works on a copy of the configuration and removes what the chosen driver does not accept. With
// include_database false the name is left out, for connecting before the database exists.
QVariantMap BaseDBAdapter::_driver_connect_options(bool include_database) const {
  QVariantMap options = db_config();
  if (!include_database) options.remove(QStringLiteral("database"));
  for (const QString& key : options.keys())
    if (key.startsWith(u'_')) options.remove(key);
  const QString driver = state_->driver_name.value_or(QString());
  if (driver != kPoolingClient) {
    for (const char* key : {"pool_name", "pool_size", "pool_reset_session"}) options.remove(QString::fromLatin1(key));
  }
  if (driver == kPlainClient) {
    // The option is renamed only if the new name is not set already; an explicit local_infile
    // wins.
    if (options.contains(QStringLiteral("allow_local_infile")) && !options.contains(QStringLiteral("local_infile")))
      options.insert(QStringLiteral("local_infile"), options.take(QStringLiteral("allow_local_infile")).toBool());
    options.remove(QStringLiteral("auth_plugin"));
    // A missing ssl_disabled counts as true, so the ssl settings are dropped unless it is
    // explicitly false.
    const bool ssl_disabled = options.contains(QStringLiteral("ssl_disabled"))
                                  ? options.take(QStringLiteral("ssl_disabled")).toBool()
                                  : true;
    options.remove(QStringLiteral("ssl_verify_cert"));
    options.remove(QStringLiteral("ssl_verify_identity"));
    if (ssl_disabled) options.remove(QStringLiteral("ssl"));
  } else if (driver == kQmarkClient) {
    for (const char* key : {"auth_plugin", "allow_local_infile", "ssl_disabled", "ssl_verify_cert",
                            "ssl_verify_identity", "ssl"})
      options.remove(QString::fromLatin1(key));
  }
  return options;
}

QString BaseDBAdapter::_adapt_query(const QString& query) const {
  if (state_->driver_name == kQmarkClient) return _translate_placeholders_to_qmark(query);
  return query;
}

QString BaseDBAdapter::_translate_placeholders_to_qmark(const QString& sql) {
  return detail::scan_placeholders(sql, [](QString& out) { out += u'?'; });
}

// A hook that accepts any server; an adapter that must know which server answered overrides it and
// throws.
void BaseDBAdapter::_verify_server(Cursor&) {}

void BaseDBAdapter::_ensure_database_exists() {
  const QString name = db_config().value(QStringLiteral("database")).toString();
  if (name.isEmpty()) throw RidodaError(QStringLiteral("Config icinde database adi eksik!"));
  QString quoted = name;
  // Doubling a backtick keeps it inside the quoted name: a`b becomes `a``b`.
  quoted.replace(u'`', QStringLiteral("``"));
  const QString statement = QStringLiteral("CREATE DATABASE IF NOT EXISTS `") + quoted +
                            QStringLiteral("` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci");
  // Uses a direct connection without a database, because there is no pool yet and selecting a
  // missing database would fail.
  detail::DirectConnection connection(detail::ConnectOptions::from_map(_driver_connect_options(false)));
  auto cursor = connection.cursor();
  _verify_server(*cursor);
  cursor->execute(statement);
  cursor->close();
  connection.commit();
}

void BaseDBAdapter::_initialize_backend() {
  _ensure_database_exists();
  std::shared_ptr<detail::Pool> pool;
  if (state_->driver_name == kPoolingClient) {
    bool ok = false;
    const QVariantMap config = db_config();
    int size = config.value(QStringLiteral("pool_size"), 10).toInt(&ok);
    // Text that is no number, zero and negative sizes all fall back to 10.
    if (!ok || size <= 0) size = 10;
    pool = detail::Pool::create(detail::ConnectOptions::from_map(config), size);
  }
  // The new pool is built before the lock is taken, so threads asking for the current pool do not
  // wait for it.
  const std::lock_guard lock(state_->pool_mutex);
  state_->pool = std::move(pool);
}

std::unique_ptr<detail::PooledConnection> BaseDBAdapter::take_connection() {
  if (!is_connected()) connect();
  // This shared copy keeps the pool alive through take, even if another thread closes the adapter
  // now.
  auto pool = state_->current_pool();
  if (!pool) throw DatabaseError(QStringLiteral("Veritabani baglanti havuzu yok"));
  return pool->take();
}

void BaseDBAdapter::with_connection(const std::function<void(Connection&)>& block) {
  auto connection = take_connection();
  block(*connection);
  // Handing back (the destructor) discards whatever the block left uncommitted.
}

// The cursor is declared after the connection, so it is destroyed first, before the connection
// goes back to the pool.
void BaseDBAdapter::with_cursor(const std::function<void(Cursor&)>& block, bool dictionary) {
  auto connection = take_connection();
  auto cursor = connection->cursor(dictionary);
  block(*cursor);
}

namespace {
// Transactions this thread committed; a posting's attempt that saw it move wrote elsewhere too.
thread_local quint64 t_commits = 0;
}  // namespace

// Runs the whole block again after a retryable failure, up to kPostingAttempts times, so the block
// must be repeatable and must reset what it gathered in captured variables. If t_commits moved
// during the attempt, the block also committed through another transaction on this thread; a
// repeat would write that part twice, so the error is passed on.
void BaseDBAdapter::run_posting(const std::function<void(Cursor&)>& block) {
  for (int attempt = 1;; ++attempt) {
    const quint64 commits_before = t_commits;
    try {
      run_transaction(block);
      return;
    } catch (const DatabaseError& error) {
      if (!is_retryable_database_failure(error) || attempt >= kPostingAttempts || t_commits != commits_before) throw;
      // Names the attempt about to start: after the first failure the text shows 2, followed by
      // the limit.
      const QString step = QStringLiteral("(%1/%2): ").arg(attempt + 1).arg(kPostingAttempts);
      qCWarning(lc_config).noquote() << QStringLiteral("Kayit kilit cakismasi nedeniyle bastan yeniden deneniyor ") +
                                            step + QString::fromUtf8(error.what());
    }
  }
}

// Runs the block in one transaction. An exception from the block or the commit leads to a rollback
// and is thrown on, and nothing is published. The block must not commit by itself: the tables are
// announced only after the commit made here.
void BaseDBAdapter::run_transaction(const std::function<void(Cursor&)>& block) {
  std::unique_ptr<detail::PooledConnection> connection;
  QStringList committed_tables;
  try {
    connection = take_connection();
    detail::NativeConnection& native = connection->native();
    if (native.dead()) {
      // Lost after the pool's check: three tries, a second apart. Nothing has run on it yet.
      const std::optional<DatabaseError> last = native.reconnect_with_retries();
      if (last)
        throw ConnectionLostError(QStringLiteral("Veritabani baglantisi koptu ve yeniden saglanamadi. (") +
                                      last->qmessage() + u')',
                                  last->server_errno());
    }
    try {
      native.query(QByteArrayLiteral("START TRANSACTION"));
    } catch (const DatabaseError&) {
      // Ignored, as when one is already open; a dead connection fails the first statement.
    }
    QStringList changed_tables;
    {
      // The inner scope ends both objects before the commit. The ChangedTables goes first, so its
      // map entry is gone before the cursor's address can be used again; its tables are copied out
      // before that.
      auto cursor = connection->cursor(true);
      const ChangedTables changed(*cursor);
      block(*cursor);
      changed_tables = changed.tables();
    }
    const unsigned long connection_id = state_->commit_probe ? mysql_thread_id(native.handle()) : 0;
    if (state_->commit_probe) state_->commit_probe(false, connection_id);
    // Never retried: a commit whose outcome is unknown must not be sent twice.
    try {
      native.commit();
      ++t_commits;
      if (state_->commit_probe) state_->commit_probe(true, connection_id);
      committed_tables = changed_tables;
    } catch (const DatabaseError& error) {
      // A server error means the commit was refused and is passed on as it is. A connection error
      // leaves open whether the server committed, so it gets a type of its own.
      if (!detail::is_connection_error(error.server_errno())) throw;
      throw CommitOutcomeUnknownError(error.qmessage(), error.server_errno());
    }
  } catch (...) {
    if (connection) {
      // A failing rollback is ignored so that the caller sees the original error.
      try {
        connection->rollback();
      } catch (...) {
      }
    }
    throw;
  }
  // The connection goes back first, so a listener on this thread may write at once.
  connection.reset();
  CommitNotifier::instance().publish(committed_tables);
}

void BaseDBAdapter::set_commit_probe_for_tests(CommitProbe probe) { state_->commit_probe = std::move(probe); }

qint64 BaseDBAdapter::execute(const QString& query, const Params& params) {
  const QString adapted = _adapt_query(query);
  qint64 count = 0;
  run_transaction([&](Cursor& cursor) {
    cursor.execute(adapted, params);
    // A negative row count is reported as 0.
    count = std::max<qint64>(cursor.rowcount(), 0);
  });
  return count;
}

namespace {
thread_local QueryCancel* t_query_cancel = nullptr;
}

// Remembers the thread's previous cancel object and restores it at the end, so scopes can nest if
// they end in reverse order.
QueryCancel::Scope::Scope(QueryCancel& cancel) : previous_(t_query_cancel) { t_query_cancel = &cancel; }
QueryCancel::Scope::~Scope() { t_query_cancel = previous_; }

QueryCancel* QueryCancel::current() { return t_query_cancel; }

bool QueryCancel::cancelled() const {
  const std::lock_guard lock(mutex_);
  return cancelled_;
}

// May be called before, during or between statements. With no statement running only the flag is
// set, and _statement_started refuses the next one. The KILL goes out on another pooled
// connection, as the statement's own is busy.
void QueryCancel::cancel() {
  // Held while the server is asked, so the statement cannot end and its connection pass to
  // another statement in between.
  const std::lock_guard lock(mutex_);
  cancelled_ = true;
  if (connection_id_ == 0 || kill_sent_) return;
  try {
    adapter_.execute(QStringLiteral("KILL QUERY %s"), {static_cast<qulonglong>(connection_id_)});
    // Set only after the KILL went through, so a second cancel tries again after a failure but
    // does not send a KILL twice for one statement.
    kill_sent_ = true;
  } catch (const std::exception& e) {
    // The statement then ends on its own; the next one is refused all the same.
    qCWarning(lc_config).noquote() << QStringLiteral("Sorgu durdurulamadi: ") + QString::fromUtf8(e.what());
  }
}

// The check and the recording of the connection id share one lock: a cancel comes either before,
// and the statement is refused, or after, and finds an id to kill.
void QueryCancel::_statement_started(unsigned long connection_id) {
  const std::lock_guard lock(mutex_);
  if (cancelled_) throw DatabaseError(QStringLiteral("Sorgu durduruldu"), ER_QUERY_INTERRUPTED);
  connection_id_ = connection_id;
  kill_sent_ = false;
}

// Tells whether a KILL was sent for the statement that just ended, and clears the mark. The id
// goes back to 0, so a later cancel cannot hit whatever runs on that connection next.
bool QueryCancel::_statement_ended() {
  const std::lock_guard lock(mutex_);
  connection_id_ = 0;
  return std::exchange(kill_sent_, false);
}

qint64 BaseDBAdapter::execute_non_query(const QString& query, const Params& params) { return execute(query, params); }

// Runs without a commit, so a write sent through here is discarded when the connection goes back;
// use execute for writes.
Rows BaseDBAdapter::fetch_all(const QString& query, const Params& params) {
  const QString adapted = _adapt_query(query);
  Rows rows;
  with_cursor([&](Cursor& cursor) {
    cursor.execute(adapted, params);
    rows = cursor.fetchall();
  });
  return rows;
}

std::optional<Row> BaseDBAdapter::fetch_one(const QString& query, const Params& params) {
  const QString adapted = _adapt_query(query);
  std::optional<Row> row;
  with_cursor([&](Cursor& cursor) {
    cursor.execute(adapted, params);
    row = cursor.fetchone();
  });
  return row;
}

// The cache calls the first function to query the columns and the second to log a failed lookup.
std::set<QString> BaseDBAdapter::get_table_columns(const QString& table_name) {
  return state_->table_columns.get(
      table_name, [this](const QString& query, const Params& params) { return fetch_all(query, params); },
      [](const QString& table, const std::exception& error) {
        qCWarning(lc_config).noquote() << QStringLiteral("Kolon listesi alinamadi (") + table + QStringLiteral("): ") +
                                              QString::fromUtf8(error.what());
      });
}

bool BaseDBAdapter::has_column(const QString& table_name, const QString& column_name) {
  return get_table_columns(table_name).count(column_name) > 0;
}

void BaseDBAdapter::invalidate_table_columns_cache(const QString& table_name) {
  state_->table_columns.invalidate(table_name);
}

namespace {

// Accepts letters, digits and underscores with at least one character that is no underscore:
// "stock_items" passes, while "__" and a name with a backtick or space do not.
bool is_plain_table_name(const QString& name) {
  QString stripped = name;
  stripped.remove(u'_');
  if (stripped.isEmpty()) return false;
  return std::all_of(stripped.cbegin(), stripped.cend(), [](QChar c) { return c.isLetterOrNumber(); });
}

}  // namespace

// Lists the base tables that have a profile_id column in a fixed order: the four named ones, then
// the rest by UTF-8 bytes, then users. So users, stock_items and financial_accounts come back as
// financial_accounts, stock_items, users. The two profile tables are left out; delete_profile
// removes the profiles row itself.
QStringList profile_tables_in_delete_order(Cursor& cursor) {
  cursor.execute(QStringLiteral("SELECT DISTINCT c.TABLE_NAME\n"
                                "FROM INFORMATION_SCHEMA.COLUMNS c\n"
                                "JOIN INFORMATION_SCHEMA.TABLES t\n"
                                "ON t.TABLE_SCHEMA = c.TABLE_SCHEMA AND t.TABLE_NAME = c.TABLE_NAME\n"
                                "WHERE c.TABLE_SCHEMA = DATABASE()\n"
                                "AND c.COLUMN_NAME = 'profile_id'\n"
                                "AND t.TABLE_TYPE = 'BASE TABLE'"));
  QStringList listed;
  for (const Row& row : cursor.fetchall()) {
    const QString name = row.value(QStringLiteral("TABLE_NAME")).toString();
    if (name.isEmpty() || name == QLatin1String("profiles") || name == QLatin1String("deleted_profiles")) continue;
    if (!listed.contains(name)) listed.append(name);
  }
  QStringList ordered;
  const QStringList first = {QStringLiteral("financial_transactions"), QStringLiteral("financial_accounts"),
                             QStringLiteral("service_jobs"), QStringLiteral("service_definitions")};
  for (const QString& name : first)
    if (listed.contains(name)) ordered.append(name);
  QStringList rest;
  for (const QString& name : listed)
    if (!first.contains(name) && name != QLatin1String("users")) rest.append(name);
  std::sort(rest.begin(), rest.end(), [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
  ordered += rest;
  if (listed.contains(QStringLiteral("users"))) ordered.append(QStringLiteral("users"));
  return ordered;
}

// Deletes the profile's rows in every listed table and then the profile, all on the cursor of one
// scope. The result counts only the profiles row: 0 means no such profile, however many other rows
// were deleted.
qint64 BaseDBAdapter::delete_profile(const QString& profile_id) {
  if (profile_id.isEmpty()) throw ValidationError(QStringLiteral("profile_id gerekli"));
  return transaction_scope([&](Cursor& cursor) -> qint64 {
    for (const QString& name : profile_tables_in_delete_order(cursor)) {
      // A table name cannot be a bound parameter and is joined into the statement, so an
      // unexpected one stops the whole delete.
      if (!is_plain_table_name(name)) throw DatabaseError(QStringLiteral("Beklenmeyen tablo adi: ") + name);
      cursor.execute(QStringLiteral("DELETE FROM `") + name + QStringLiteral("` WHERE profile_id = %s"), {profile_id});
    }
    cursor.execute(QStringLiteral("DELETE FROM `profiles` WHERE id = %s"), {profile_id});
    return std::max<qint64>(cursor.rowcount(), 0);
  });
}

}  // namespace core
