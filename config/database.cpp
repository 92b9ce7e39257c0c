/*
 * Builds the map of database connection settings from fixed defaults, then adds what differs by
 * operating system. get_unified_db_config passes the running system's names to
 * get_unified_db_config_for, which does the work for whatever names it is given. Environment
 * variables are read afresh on each call, so a change shows in the next map but not in one already
 * returned.
 */
#include "config/database.h"

#include "core/config.h"

#include <QDir>
#include <QLoggingCategory>
#include <QSysInfo>

Q_LOGGING_CATEGORY(lc_config_database, "config.database")

namespace config {

QString database_password() {
  if (database_password_is_set()) return qEnvironmentVariable("RIDODA_DB_PASSWORD");
  return QStringLiteral("qzvx");
}

bool database_password_is_set() { return qEnvironmentVariableIsSet("RIDODA_DB_PASSWORD"); }

int database_port() {
  bool ok = false;
  const int port = qEnvironmentVariableIntValue("RIDODA_DB_PORT", &ok);
  // Text that is no number clears ok, and a number outside 1 to 65535 is refused too, so "abc" and
  // "70000" both give 3308.
  return ok && port > 0 && port < 65536 ? port : 3308;
}

QString database_server_dir() {
  // Trimming comes first, so a value of blanks counts as unset.
  const QString dir = qEnvironmentVariable("RIDODA_DB_SERVER_DIR").trimmed();
  return dir.isEmpty() ? core::get_app_data_directory() : QDir::cleanPath(dir);
}

QString current_system_name() {
  const QString kernel = QSysInfo::kernelType();
  if (kernel == QLatin1String("winnt")) return QStringLiteral("Windows");
  if (kernel == QLatin1String("darwin")) return QStringLiteral("Darwin");
  if (kernel == QLatin1String("linux")) return QStringLiteral("Linux");
  // Other kernels keep Qt's own name, such as "freebsd", and reach the last branch of
  // get_unified_db_config_for.
  return kernel;
}

QString current_machine_name() {
  return QSysInfo::currentCpuArchitecture();
}

QVariantMap get_unified_db_config(const std::optional<QString>& socket_path) {
  return get_unified_db_config_for(current_system_name(), current_machine_name(), socket_path);
}

QVariantMap get_unified_db_config_for(const QString& system_name, const QString& machine_name,
                                      const std::optional<QString>& socket_path) {
  QVariantMap config{
      {QStringLiteral("host"), QStringLiteral("127.0.0.1")},
      {QStringLiteral("user"), QStringLiteral("root")},
      {QStringLiteral("password"), database_password()},
      {QStringLiteral("database"), QStringLiteral("Velmr")},
      {QStringLiteral("autocommit"), false},
      {QStringLiteral("charset"), QStringLiteral("utf8mb4")},
      {QStringLiteral("pool_name"), QStringLiteral("ridoda_pool")},
      {QStringLiteral("pool_size"), 10},
      {QStringLiteral("pool_reset_session"), true},
      // Nothing loads client files into the server; leaving it on only widens what a hostile
      // server could ask of the client.
      {QStringLiteral("allow_local_infile"), false},
  };
  const QString machine = machine_name.toLower();
  if (system_name == QLatin1String("Windows") || system_name == QLatin1String("Linux")) {
    config.insert(QStringLiteral("port"), database_port());
    config.insert(QStringLiteral("auth_plugin"), QStringLiteral("mysql_native_password"));
    if (system_name == QLatin1String("Windows"))
      qCDebug(lc_config_database) << "Veritabani yapilandirmasi Windows (Port 3308) icin ayarlandi.";
    else
      qCDebug(lc_config_database).noquote()
          << QStringLiteral("Veritabani yapilandirmasi Linux (Port %1) icin ayarlandi.").arg(database_port());
  } else if (system_name == QLatin1String("Darwin")) {
    // The port is fixed here; RIDODA_DB_PORT has no effect on Darwin.
    config.insert(QStringLiteral("port"), 3306);
    // insert replaces an existing key, so on this processor a password from RIDODA_DB_PASSWORD is
    // dropped as well.
    if (machine == QLatin1String("x86_64")) config.insert(QStringLiteral("password"), QString());
    // An absent and an empty path are treated alike: the map gets no unix_socket key and keeps
    // host and port.
    if (socket_path && !socket_path->isEmpty()) {
      config.insert(QStringLiteral("unix_socket"), *socket_path);
      qCDebug(lc_config_database).noquote()
          << QStringLiteral("Veritabani yapilandirmasi macOS icin ayarlandi. Soket: ") + *socket_path;
    } else {
      qCWarning(lc_config_database) << "macOS ortaminda soket yolu (unix_socket) belirtilmedi!";
    }
  } else {
    // This map has neither a port nor an auth_plugin key.
    qCWarning(lc_config_database).noquote()
        << QStringLiteral("Desteklenmeyen isletim sistemi: ") + system_name +
               QStringLiteral(". Varsayilan ayarlar kullaniliyor.");
  }
  return config;
}

}  // namespace config
