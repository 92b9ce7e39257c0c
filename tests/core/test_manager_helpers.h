/*
 * Gives tests short ways to fill and read a database and to catch log output. The database
 * functions work on the adapter passed in and keep no state, while LogCapture takes over Qt's
 * process-wide message handler for its lifetime.
 */
#pragma once

// Small helpers of the record manager and change capture tests.

#include "core/database/db_adapters.h"

#include <QDateTime>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>

namespace managertest {

inline QString add_profile(core::BaseDBAdapter& db, const QString& id, const QString& name, bool deleted = false) {
  db.execute_non_query(QStringLiteral("INSERT INTO profiles (id, name, is_deleted) VALUES (%s, %s, %s)"),
                       {id, name, deleted ? 1 : 0});
  return id;
}

// Events of the outbox in send order.
inline core::Rows events(core::BaseDBAdapter& db) {
  return db.fetch_all(QStringLiteral(
      "SELECT id, transaction_uuid, table_name, action_type, record_id, payload_json, created_at "
      "FROM local_sync_queue ORDER BY id"));
}

// The table name is put into the statement itself because a placeholder stands for a value, not an
// identifier. Gives -1 when no row comes back, which no real count equals.
inline qint64 count(core::BaseDBAdapter& db, const QString& table) {
  auto row = db.fetch_one(QStringLiteral("SELECT COUNT(*) AS n FROM `") + table + QLatin1Char('`'));
  return row ? row->value(QStringLiteral("n")).toLongLong() : -1;
}

// The payload form of a DATETIME read back from a row.
inline QString iso(const QVariant& v) { return v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")); }

// Collects the log lines written while it lives.
class LogCapture {
 public:
  // The pointer is set before the handler goes in, so the first message already finds its capture.
  // There is one slot for the whole process, so only one capture may live at a time.
  LogCapture() {
    active() = this;
    previous_ = qInstallMessageHandler(&LogCapture::handler);
  }
  ~LogCapture() {
    qInstallMessageHandler(previous_);
    active() = nullptr;
  }
  QStringList lines() const {
    QMutexLocker lock(&mutex_);
    return lines_;
  }
  // Counts lines, not occurrences: a line holding the text twice adds one.
  int count_containing(const QString& text) const {
    int n = 0;
    for (const QString& line : lines()) n += line.contains(text) ? 1 : 0;
    return n;
  }

 private:
  static LogCapture*& active() {
    static LogCapture* current = nullptr;
    return current;
  }
  // Qt takes a plain function pointer, so this is static and finds the object through active().
  // Messages are kept without their level and are not passed on to the previous handler.
  static void handler(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (LogCapture* self = active()) {
      QMutexLocker lock(&self->mutex_);
      self->lines_ << message;
    }
  }
  QtMessageHandler previous_ = nullptr;
  mutable QMutex mutex_;
  QStringList lines_;
};

}  // namespace managertest
