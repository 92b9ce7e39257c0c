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

}  // namespace

bool is_database_failure(const std::exception& error) { return dynamic_cast<const DatabaseError*>(&error) != nullptr; }

bool is_retryable_database_failure(const std::exception& error) {
  const auto* database = dynamic_cast<const DatabaseError*>(&error);
  return database && (database->server_errno() == kLockWaitTimeout || database->server_errno() == kDeadlock);
}

QString database_failure_message(const std::exception& error) {
  QString text = QString::fromUtf8(error.what());
  if (text.startsWith(QString::fromUtf8(kPrefix))) return text;
  // The connector's "1205 (HY000): " ahead of the server's words says nothing to a cashier.
  static const QRegularExpression code_prefix(QStringLiteral("^\\d+ \\([0-9A-Z]{5}\\): "));
  text.remove(code_prefix);
  text = QString::fromUtf8(kPrefix) + text;
  if (is_retryable_database_failure(error)) text += QStringLiteral(" İşlem yeniden denenebilir.");
  return text;
}

void rethrow_as_database_failure(const DatabaseError& error) {
  const QString message = database_failure_message(error);
  if (dynamic_cast<const CommitOutcomeUnknownError*>(&error)) throw CommitOutcomeUnknownError(message, error.server_errno());
  if (dynamic_cast<const PoolExhaustedError*>(&error)) throw PoolExhaustedError(message, error.server_errno());
  if (dynamic_cast<const ConnectionLostError*>(&error)) throw ConnectionLostError(message, error.server_errno());
  throw DatabaseError(message, error.server_errno());
}

}  // namespace core
