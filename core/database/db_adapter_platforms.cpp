/*
 * Brings up the two backends: MariaDBAdapter starts and supervises an embedded server of its own,
 * while MySQLAdapter connects to a server that already runs. Both connect methods hold the connect
 * mutex, choose a driver, build the pool, mark the adapter connected and only then prepare the
 * schema. For the embedded server, start comes first, since its port and password go into the
 * configuration the pool is built from. check_server later restarts a server that has died, or
 * marks it lost for good.
 */
#include "config/database.h"
#include "core/database/db_adapter_state.h"
#include "core/database/db_adapters.h"
#include "core/database/db_embedded.h"
#include "core/database/db_mysql.h"
#include "core/database/readonly_account.h"
#include "core/errors.h"
#include "core/logging.h"

#include <QDir>

namespace core {
namespace {

const char* const kServerLost =
    "Veritabanı sunucusu durdu ve yeniden başlatılamadı; kayıt yapılamaz. Lütfen programı kapatıp yeniden açın.";

// A failure with the error it came from kept in its text.
RidodaError with_cause(const QString& message, const std::exception& cause) {
  return RidodaError(message + QStringLiteral(" (") + QString::fromUtf8(cause.what()) + u')');
}

}  // namespace

// An empty folder or a null factory is replaced by the default here, so connect can call the
// factory without a check.
MariaDBAdapter::MariaDBAdapter(QString db_name, QString program_folder, ServerFactory server_factory)
    : BaseDBAdapter(config::get_unified_db_config(), std::move(db_name)),
      preferred_drivers_{kPoolingClient, kPlainClient, kQmarkClient},
      program_folder_(std::move(program_folder)),
      server_factory_(std::move(server_factory)) {
  password_from_environment_ = config::database_password_is_set();
  if (program_folder_.isEmpty()) program_folder_ = EmbeddedDBManager::_get_runtime_base_path();
  if (!server_factory_) server_factory_ = [] { return std::make_unique<EmbeddedDBManager>(); };
}

// An exception must not leave a destructor, so a failed close is swallowed.
MariaDBAdapter::~MariaDBAdapter() {
  try {
    close();
  } catch (...) {
  }
}

// The second check of is_connected sits under the lock, so threads that arrive together start one
// server: the later ones find the work done. Once server_lost_ is set, a new connect throws at
// once instead of trying another start.
void MariaDBAdapter::connect() {
  const std::lock_guard lock(connect_mutex());
  if (is_connected()) return;
  if (server_lost_) throw DatabaseError(QString::fromUtf8(kServerLost));
  if (!embedded_started_) {
    try {
      embedded_db_server_ = server_factory_();
      qCInfo(lc_config).noquote() << QStringLiteral("[DB] Backend: %1 Gomulu MariaDB Baslatiliyor...")
                                         .arg(embedded_db_server_->platform() == QLatin1String("linux")
                                                  ? QStringLiteral("Linux")
                                                  : QStringLiteral("Windows"));
      embedded_db_server_->start();
      embedded_started_ = true;
      sign_in_as_server();
    } catch (const std::exception& error) {
      // The server pointer is still null when the factory itself threw; the message then names the
      // mariadb folder under program_folder_.
      const QString folder = embedded_db_server_ ? embedded_db_server_->mariadb_dir
                                                 : QDir(program_folder_).filePath(QStringLiteral("mariadb"));
      embedded_db_server_.reset();
      throw with_cause(QStringLiteral("Gomulu MariaDB baslatilamadi. ") + folder +
                           QStringLiteral(" klasorunu kontrol edin."),
                       error);
    }
  }
  try {
    _select_driver(preferred_drivers_);
    _initialize_backend();
  } catch (...) {
    // A server we started is not left running behind a failed start-up.
    try {
      close();
    } catch (...) {
    }
    throw;
  }
  // Must come before init_schema: work on the schema takes connections from this adapter, and
  // take_connection would call connect again while the flag is false.
  set_connected(true);
  try {
    init_schema(*this);
  } catch (...) {
    try {
      close();
    } catch (...) {
    }
    throw;
  }
  try {
    ensure_read_only_account(*this);
  } catch (const std::exception& error) {
    // Only the assistant needs the account; its queries then fail with the server's reason.
    qCWarning(lc_config).noquote() << QStringLiteral("Salt okunur veritabani hesabi hazirlanamadi: ") +
                                          QString::fromUtf8(error.what());
  }
}

// A failure in the base close is held back until the server is stopped and released, then thrown
// on. Clearing embedded_started_ lets a later connect start a fresh server.
void MariaDBAdapter::close() {
  const std::lock_guard lock(connect_mutex());
  std::exception_ptr failure;
  try {
    BaseDBAdapter::close();
  } catch (...) {
    failure = std::current_exception();
  }
  if (embedded_db_server_) embedded_db_server_->stop();
  embedded_db_server_.reset();
  embedded_started_ = false;
  if (failure) std::rethrow_exception(failure);
}

// False covers both a server that is not started and a failed attempt; callers cannot tell them
// apart and need not stop.
bool MariaDBAdapter::make_room_for_data(qint64 incoming_bytes) {
  const std::lock_guard lock(connect_mutex());
  if (!embedded_started_ || !embedded_db_server_) return false;
  try {
    return embedded_db_server_->fit_memory_to_data(incoming_bytes);
  } catch (const std::exception& error) {
    // The work goes on with the memory the server has: slower, not wrong.
    qCWarning(lc_config).noquote() << QStringLiteral("Yerel veritabani sunucusunun bellegi buyutulemedi: ") +
                                          QString::fromUtf8(error.what());
    return false;
  }
}

// Lost is tested first, so a failed restart is reported as RestartFailed once and as Lost from
// then on. A server that was never started, or an adapter that is closed, gives NotStarted and is
// not restarted here.
MariaDBAdapter::ServerCheck MariaDBAdapter::check_server() {
  const std::lock_guard lock(connect_mutex());
  if (server_lost_) return ServerCheck::Lost;
  if (!embedded_started_ || !embedded_db_server_ || !is_connected()) return ServerCheck::NotStarted;
  if (embedded_db_server_->is_running()) return ServerCheck::Running;
  qCWarning(lc_config).noquote() << QStringLiteral("Yerel veritabani sunucusu beklenmedik sekilde kapandi; ayni klasor ve "
                                                   "port ile yeniden baslatiliyor (") +
                                        embedded_db_server_->mariadb_dir + u')';
  // Work that asks for a connection meanwhile waits here (connect takes the same lock).
  BaseDBAdapter::close();
  try {
    embedded_db_server_->start();
    // The start may have replaced the server's built-in password.
    sign_in_as_server();
    // Builds a new pool and checks the data directory again. The driver choice outlives the base
    // close and the schema is on disk, so neither step of connect is repeated.
    _initialize_backend();
    set_connected(true);
    return ServerCheck::Restarted;
  } catch (const std::exception& error) {
    // Makes each later connect throw the server-lost message. The base close and stop below then
    // drop a pool or process that the failed restart may have left.
    server_lost_ = true;
    qCCritical(lc_config).noquote() << QStringLiteral("Yerel veritabani sunucusu yeniden baslatilamadi: ") +
                                           QString::fromUtf8(error.what());
    BaseDBAdapter::close();
    embedded_db_server_->stop();
    return ServerCheck::RestartFailed;
  }
}

// Must run after start and before _initialize_backend, which reads the port and password from the
// configuration. A password set through the environment is kept.
void MariaDBAdapter::sign_in_as_server() {
  // Connect where the server really listens, whatever built it, and as it was set up.
  set_db_config_value(QStringLiteral("port"), embedded_db_server_->port);
  if (!password_from_environment_) set_db_config_value(QStringLiteral("password"), embedded_db_server_->password());
}

// Called before CREATE DATABASE, so nothing is created on a foreign server.
void MariaDBAdapter::_verify_server(Cursor& cursor) {
  if (!embedded_db_server_) return;
  // Whatever answers on the port must be the server on our own data directory.
  cursor.execute(QStringLiteral("SELECT @@datadir AS datadir"));
  const auto row = cursor.fetchone();
  const QString reported =
      QDir::fromNativeSeparators(row ? row->value(QStringLiteral("datadir")).toString() : QString());
  const QString expected = embedded_db_server_->expected_datadir();
  // cleanPath drops a trailing slash, so a reported "/srv/data/" equals an expected "/srv/data". A
  // missing row gives an empty path, which fails against any real folder.
  if (QDir::cleanPath(reported) != QDir::cleanPath(expected))
    throw DatabaseError(QStringLiteral("Baglanilan sunucu bizim MariaDB sunucumuz degil (veri klasoru: ") + reported +
                        u')');
}

MySQLAdapter::MySQLAdapter(QVariantMap db_config, QString db_name)
    : BaseDBAdapter(std::move(db_config), std::move(db_name)), preferred_drivers_{kPoolingClient, kPlainClient} {}

// The connected flag is set before the schema step because _is_cloud_schema_ready and init_schema
// use this adapter's own connections. If either path throws, close clears the flag and the pool,
// so the next connect starts over.
void MySQLAdapter::connect() {
  const std::lock_guard lock(connect_mutex());
  if (is_connected()) return;
  _select_driver(preferred_drivers_);
  _initialize_backend();
  set_connected(true);
  try {
    // The constructor of the base moved keys with a leading underscore into the runtime options,
    // so the flag is read there and not in db_config.
    const bool cloud_mode = runtime_options().value(QStringLiteral("_cloud_mode"), false).toBool();
    if (cloud_mode && _is_cloud_schema_ready()) {
      qCInfo(lc_config) << "[DB] Bulut semasi tespit edildi. Hizli baslatma devrede.";
    } else {
      init_schema(*this);
    }
  } catch (...) {
    try {
      close();
    } catch (...) {
    }
    throw;
  }
}

// Counts how many of the four named tables exist in the current database: 4 means ready, 3 means
// not. An error also counts as not ready, which leads to the full init_schema rather than a failed
// connect.
bool MySQLAdapter::_is_cloud_schema_ready() {
  try {
    const auto row = fetch_one(QStringLiteral("SELECT COUNT(*) AS table_count\n"
                                              "FROM INFORMATION_SCHEMA.TABLES\n"
                                              "WHERE TABLE_SCHEMA = DATABASE()\n"
                                              "AND TABLE_NAME IN ('profiles', 'app_settings', 'users', 'stock_items')"));
    if (!row) return false;
    return row->value(QStringLiteral("table_count")).toLongLong() >= 4;
  } catch (...) {
    return false;
  }
}

}  // namespace core
