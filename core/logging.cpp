/*
 * Formats log records and writes them to standard output and, if it could be opened, to a log
 * file. Qt messages reach write_log through the installed handler, which maps their type to a
 * level, and direct calls join them there. One LogState holds the file and the mutex that guards
 * it; setup_logging opens the file first and installs the handler after that.
 */
#include "core/logging.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <mutex>

Q_LOGGING_CATEGORY(lc_config, "core.config")

namespace core {
namespace {

struct LogState {
  std::mutex mutex;
  std::FILE* file = nullptr;
  bool installed = false;
};

LogState& state() {
  // Built on first use, so a message logged during static initialisation finds it ready.
  static LogState s;
  return s;
}

const char* level_name(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "DEBUG";
    case LogLevel::Info: return "INFO";
    case LogLevel::Warning: return "WARNING";
    case LogLevel::Error: return "ERROR";
    case LogLevel::Critical: return "CRITICAL";
  }
  return "INFO";
}

// Never creates the folder: without it the program logs to standard output only.
void open_file_locked(LogState& s) {
  // The caller must hold s.mutex already; it is not recursive, so it cannot be locked again here.
  if (s.file) {
    std::fclose(s.file);
    s.file = nullptr;
  }
  const QByteArray path = QFile::encodeName(log_file_path());
  // Append mode keeps earlier records. A null result just leaves file output off.
  s.file = std::fopen(path.constData(), "ab");
}

void emit_line(const QByteArray& line) {
  LogState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.file) {
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), s.file);
    // Flushed for each line, so the record is not lost when the program aborts right after it, as
    // Qt does after a fatal message.
    std::fflush(s.file);
  }
  std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
  std::fflush(stdout);
}

void message_handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  LogLevel level = LogLevel::Info;
  switch (type) {
    case QtDebugMsg: level = LogLevel::Debug; break;
    case QtInfoMsg: level = LogLevel::Info; break;
    case QtWarningMsg: level = LogLevel::Warning; break;
    case QtCriticalMsg: level = LogLevel::Error; break;
    case QtFatalMsg: level = LogLevel::Critical; break;
  }
  const char* name = context.category;
  // Qt gives messages without a category the name default; they appear under root.
  if (name == nullptr || qstrcmp(name, "default") == 0) name = "root";
  write_log(name, level, message);
}

}  // namespace

QString log_file_path() {
  return QDir::homePath() + QStringLiteral("/Documents/ReridarOduLogs/app.log");
}

QString format_log_line(const QDateTime& when, const QString& logger_name, LogLevel level,
                        const QString& message) {
  return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss,zzz")) + QStringLiteral(" - ") + logger_name +
         QStringLiteral(" - ") + QLatin1String(level_name(level)) + QStringLiteral(" - ") + message;
}

void write_log(const char* logger_name, LogLevel level, const QString& message) {
  if (level == LogLevel::Debug) return;
  const QString line = format_log_line(QDateTime::currentDateTime(), QString::fromUtf8(logger_name), level, message);
  emit_line(line.toUtf8() + '\n');
}

void setup_logging() {
  LogState& s = state();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.installed) return;
    s.installed = true;
    open_file_locked(s);
  }
  qInstallMessageHandler(message_handler);
}

void reopen_log_file() {
  LogState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  open_file_locked(s);
}

}  // namespace core
