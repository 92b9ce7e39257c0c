#pragma once

#include <QtGlobal>

#include <stdexcept>
#include <string>

class QString;

namespace core {

// Root of every failure the program raises on purpose; caught at the boundary of a user action or
// a worker, logged, and shown with a Turkish title.
class RidodaError : public std::runtime_error {
 public:
  explicit RidodaError(const std::string& message);
  explicit RidodaError(const QString& message);
  QString qmessage() const;
};

// Anything the database or its driver refused, or a connection that could not be had.
class DatabaseError : public RidodaError {
 public:
  using RidodaError::RidodaError;
  DatabaseError(const QString& message, unsigned int server_errno);
  unsigned int server_errno() const { return errno_; }

 private:
  unsigned int errno_ = 0;
};

// A pooled connection died and could not be brought back.
class ConnectionLostError : public DatabaseError {
 public:
  using DatabaseError::DatabaseError;
};

// The connection was lost while its COMMIT was on the way: the server may or may not have stored
// the transaction. Whoever knows a row the transaction wrote can look it up to find out.
class CommitOutcomeUnknownError : public ConnectionLostError {
 public:
  using ConnectionLostError::ConnectionLostError;
};

// Every pooled connection is in use; taking one never waits.
class PoolExhaustedError : public DatabaseError {
 public:
  using DatabaseError::DatabaseError;
};

// What the user is told about a database failure: "Veritabanı hatası: " and the server's own
// message; a deadlock or a lock wait that ran out adds that the action can be tried again. A full
// disk or table is told as disk_full_message instead, never in the server's words. A message that
// already has that form is kept. Never a shortage or other business text.
bool is_database_failure(const std::exception& error);
bool is_retryable_database_failure(const std::exception& error);
QString database_failure_message(const std::exception& error);
// Where a message of database_failure_message's form begins inside `text`; -1 when none does.
qsizetype database_failure_message_at(const QString& text);
// A write that found no room: the server's full disk or table, or a file write's ENOSPC or quota.
bool is_disk_full_failure(const std::exception& error);
// "Disk dolu: <not_saved> kaydedilemedi; ..." with the assurance that nothing was half-written.
QString disk_full_message(const QString& not_saved);
// The same failure with that message (kind and server error number kept).
[[noreturn]] void rethrow_as_database_failure(const DatabaseError& error);

// A file write that found no room; the message is disk_full_message's.
class DiskFullError : public RidodaError {
 public:
  using RidodaError::RidodaError;
};

// Input that a rule refused; the message is meant for the user.
class ValidationError : public RidodaError {
 public:
  using RidodaError::RidodaError;
};

// A write the read-only boss view refuses.
class ReadOnlyError : public RidodaError {
 public:
  using RidodaError::RidodaError;
};

}  // namespace core
