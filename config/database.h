#pragma once

// Connection defaults of the database back end, completed for the operating system.

#include <QString>
#include <QVariantMap>

#include <optional>

namespace config {

// Settings shared with the local server set-up (environment variable over built-in default).
QString database_password();   // RIDODA_DB_PASSWORD, default "qzvx"; never logged
// Whether RIDODA_DB_PASSWORD is set. When it is not, the local server of this program (Linux)
// gets a random password of its own per installation instead of the default.
bool database_password_is_set();
int database_port();           // RIDODA_DB_PORT, default 3308 (the local server's port)
QString database_server_dir(); // RIDODA_DB_SERVER_DIR, default the data folder

// A new map on every call. On Linux the program runs its own server as on Windows.
QVariantMap get_unified_db_config(const std::optional<QString>& socket_path = std::nullopt);

// The same for a given operating-system name ("Windows", "Darwin", "Linux", ...) and processor
// machine name ("x86_64", "arm64", ...); the real call passes the running system's.
QVariantMap get_unified_db_config_for(const QString& system_name, const QString& machine_name,
                                      const std::optional<QString>& socket_path = std::nullopt);

// The operating system's own names: "Windows", "Darwin", "Linux"; "x86_64", "arm64".
QString current_system_name();
QString current_machine_name();

}  // namespace config
