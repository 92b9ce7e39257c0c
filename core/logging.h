#pragma once

#include <QLoggingCategory>
#include <QString>

class QDateTime;

// The shared logger of the configuration module; most modules write through it. Modules with a
// logger of their own define it with Q_LOGGING_CATEGORY in their source file.
Q_DECLARE_LOGGING_CATEGORY(lc_config)  // "core.config"

namespace core {

// Installs the one message handler: "%(asctime)s - %(name)s - %(levelname)s - %(message)s" lines to
// standard output, and to app.log when its folder exists. Safe to call more than once.
void setup_logging();

enum class LogLevel { Debug, Info, Warning, Error, Critical };

// Writes one record as the handler does (Qt has no "critical" level that does not abort, so
// CRITICAL lines go through here). Records below INFO are dropped.
void write_log(const char* logger_name, LogLevel level, const QString& message);

// One line without its line break, e.g. "2026-01-31 14:05:09,123 - core.config - INFO - text".
QString format_log_line(const QDateTime& when, const QString& logger_name, LogLevel level,
                        const QString& message);

// home/Documents/ReridarOduLogs/app.log, from HOME at the time of the call.
QString log_file_path();

// Closes app.log and tries to open it again under the current HOME: for tests, which set HOME
// and create the log folder after the handler is in place.
void reopen_log_file();

}  // namespace core
