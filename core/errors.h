#pragma once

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

// Every pooled connection is in use; taking one never waits.
class PoolExhaustedError : public DatabaseError {
 public:
  using DatabaseError::DatabaseError;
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
