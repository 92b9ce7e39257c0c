#pragma once

// The floor of a restore: the server's own client loading a dump of the same rows, multi-row
// INSERTs as the server's dump tool writes them by default, into a database of the program's
// schema on the same server.

#include "support/test_database.h"

#include "core/database/db_adapters.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <stdexcept>
#include <string>

namespace benchshop {

// The dump and client programs on the test server, with its password in their environment only.
class ServerClients {
 public:
  ServerClients() : server_(testsupport::test_server()) {}

  // The rows of `profile_id` from `database`: its profiles row, then `tables` (each has a
  // profile_id column), without CREATE statements, written to `path`.
  void dump_profile(const QString& database, const QString& profile_id, const QStringList& tables,
                    const QString& path) const {
    QFile::remove(path);
    run(QStringLiteral("mariadb-dump"),
        {QStringLiteral("--no-create-info"), QStringLiteral("--skip-triggers"),
         QStringLiteral("--where=id='%1'").arg(profile_id), database, QStringLiteral("profiles")},
        {}, path, true);
    run(QStringLiteral("mariadb-dump"),
        QStringList{QStringLiteral("--no-create-info"), QStringLiteral("--skip-triggers"),
                    QStringLiteral("--where=profile_id='%1'").arg(profile_id), database} +
            tables,
        {}, path, true);
  }

  // Milliseconds the client takes to load `path` into `database`.
  double load(const QString& database, const QString& path) const {
    QElapsedTimer timer;
    timer.start();
    run(QStringLiteral("mariadb"), {database}, path, {}, false);
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
  }

 private:
  void run(const QString& program, const QStringList& arguments, const QString& input, const QString& output,
           bool append) const {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MYSQL_PWD"), server_.password);
    process.setProcessEnvironment(environment);
    if (!input.isEmpty()) process.setStandardInputFile(input);
    if (!output.isEmpty()) process.setStandardOutputFile(output, append ? QIODevice::Append : QIODevice::Truncate);
    const QStringList connection = {QStringLiteral("--no-defaults"), QStringLiteral("--protocol=TCP"),
                                    QStringLiteral("--host=%1").arg(server_.host),
                                    QStringLiteral("--port=%1").arg(server_.port),
                                    QStringLiteral("--user=%1").arg(server_.user),
                                    QStringLiteral("--default-character-set=utf8mb4")};
    process.start(program, connection + arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
      throw std::runtime_error(program.toStdString() + ": " + process.readAllStandardError().toStdString());
  }

  const testsupport::TestServer& server_;
};

// A database of the program's schema on the test server, dropped with the object.
struct EmptyDatabase {
  QString name = testsupport::unique_database_name();
  EmptyDatabase() {
    core::MySQLAdapter adapter(testsupport::test_db_config(), name);
    adapter.connect();
    adapter.close();
  }
  ~EmptyDatabase() { testsupport::drop_database(name); }
  EmptyDatabase(const EmptyDatabase&) = delete;
  EmptyDatabase& operator=(const EmptyDatabase&) = delete;
};

}  // namespace benchshop
