#include "core/errors.h"

#include <QRegularExpression>
#include <QString>

namespace core {

RidodaError::RidodaError(const std::string& message) : std::runtime_error(message) {}
RidodaError::RidodaError(const QString& message) : std::runtime_error(message.toStdString()) {}
QString RidodaError::qmessage() const { return QString::fromUtf8(what()); }

DatabaseError::DatabaseError(const QString& message, unsigned int server_errno)
    : RidodaError(message), errno_(server_errno) {}

namespace {

constexpr unsigned int kLockWaitTimeout = 1205;
constexpr unsigned int kDeadlock = 1213;
const char* const kPrefix = "Veritabanı hatası: ";
const char* const kDiskFull = "Disk dolu: ";

// The server's own "no room": ER_DISK_FULL, ER_RECORD_FILE_FULL, ER_TEMP_FILE_WRITE_FAILURE,
// ER_INDEX_FILE_FULL.
bool is_full_errno(unsigned int server_errno) {
  return server_errno == 1021 || server_errno == 1114 || server_errno == 1878 || server_errno == 4139;
}

// Other server errors that carry the system's or the engine's error number (ER_ERROR_ON_WRITE,
// ER_GET_ERRNO, ER_ERROR_DURING_COMMIT, ...) as `28 "No space left on device"`: ENOSPC, EDQUOT,
// and the engines' record and index files that are full.
bool names_full_errcode(const QString& text) {
  static const QRegularExpression errcode(QStringLiteral("(?:errno: |Errcode: |error )(?:28|122|135|136) \""));
  return errcode.match(text).hasMatch();
}

}  // namespace

bool is_disk_full_failure(const std::exception& error) {
  if (dynamic_cast<const DiskFullError*>(&error)) return true;
  const auto* database = dynamic_cast<const DatabaseError*>(&error);
  if (!database || dynamic_cast<const ConnectionLostError*>(&error)) return false;
  // Raised again with its message, the failure keeps the server's number but not its words.
  const QString text = QString::fromUtf8(error.what());
  return is_full_errno(database->server_errno()) || names_full_errcode(text) ||
         text.startsWith(QString::fromUtf8(kDiskFull));
}

QString disk_full_message(const QString& not_saved) {
  return QString::fromUtf8(kDiskFull) + not_saved +
         QStringLiteral(" kaydedilemedi; yarım yazılmış bir şey kalmadı. Diskte yer açıp yeniden deneyin.");
}

bool is_database_failure(const std::exception& error) { return dynamic_cast<const DatabaseError*>(&error) != nullptr; }

bool is_retryable_database_failure(const std::exception& error) {
  const auto* database = dynamic_cast<const DatabaseError*>(&error);
  return database && (database->server_errno() == kLockWaitTimeout || database->server_errno() == kDeadlock);
}

QString database_failure_message(const std::exception& error) {
  if (is_database_failure(error) && is_disk_full_failure(error))
    return disk_full_message(QStringLiteral("değişiklikler veritabanına"));
  QString text = QString::fromUtf8(error.what());
  if (text.startsWith(QString::fromUtf8(kPrefix))) return text;
  // The connector's "1205 (HY000): " ahead of the server's words says nothing to a cashier.
  static const QRegularExpression code_prefix(QStringLiteral("^\\d+ \\([0-9A-Z]{5}\\): "));
  text.remove(code_prefix);
  text = QString::fromUtf8(kPrefix) + text;
  if (is_retryable_database_failure(error)) text += QStringLiteral(" İşlem yeniden denenebilir.");
  return text;
}

qsizetype database_failure_message_at(const QString& text) { return text.indexOf(QString::fromUtf8(kPrefix)); }

void rethrow_as_database_failure(const DatabaseError& error) {
  const QString message = database_failure_message(error);
  if (dynamic_cast<const CommitOutcomeUnknownError*>(&error)) throw CommitOutcomeUnknownError(message, error.server_errno());
  if (dynamic_cast<const PoolExhaustedError*>(&error)) throw PoolExhaustedError(message, error.server_errno());
  if (dynamic_cast<const ConnectionLostError*>(&error)) throw ConnectionLostError(message, error.server_errno());
  throw DatabaseError(message, error.server_errno());
}

}  // namespace core
