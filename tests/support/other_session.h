#pragma once

// A second session of a shop's database, as another till or the sync worker would hold one: it
// holds the row locks its statements take until it goes, so a test can keep a posting waiting.

#include "core/database/db_connector.h"
#include "support/test_database.h"

#include <QString>
#include <QTest>

#include <memory>

namespace testsupport {

class OtherSession {
 public:
  explicit OtherSession(const QString& database)
      : connection_(std::make_unique<core::detail::DirectConnection>(admin_connect_options(database))),
        cursor_(connection_->cursor()) {
    cursor_->execute(QStringLiteral("START TRANSACTION"));
  }
  ~OtherSession() { connection_->rollback(); }
  OtherSession(const OtherSession&) = delete;
  OtherSession& operator=(const OtherSession&) = delete;
  void run(const QString& statement) { cursor_->execute(statement); }

 private:
  std::unique_ptr<core::detail::DirectConnection> connection_;
  std::unique_ptr<core::Cursor> cursor_;
};

// A global status counter of the server ("Innodb_deadlocks", "Innodb_row_lock_current_waits").
inline qint64 server_status_value(const char* name) {
  core::detail::DirectConnection probe(admin_connect_options());
  auto cursor = probe.cursor();
  cursor->execute(QStringLiteral("SHOW GLOBAL STATUS LIKE '%1'").arg(QString::fromLatin1(name)));
  return cursor->fetchone()->value(QStringLiteral("Value")).toLongLong();
}

// Whether `sessions` sessions of the server come to wait for a row lock at once within a minute.
inline bool some_session_waits_for_a_lock(qint64 sessions = 1) {
  core::detail::DirectConnection probe(admin_connect_options());
  auto cursor = probe.cursor();
  return QTest::qWaitFor(
      [&cursor, sessions] {
        cursor->execute(QStringLiteral("SHOW GLOBAL STATUS LIKE 'Innodb_row_lock_current_waits'"));
        return cursor->fetchone()->value(QStringLiteral("Value")).toLongLong() >= sessions;
      },
      60000);
}

}  // namespace testsupport
