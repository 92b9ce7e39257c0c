#pragma once

// The floor of a restore: the server's own client loading a dump of the same rows, multi-row
// INSERTs as the server's dump tool writes them by default, into a database of the program's
// schema on the same server, or on a new installation of its own.

#include "support/test_database.h"

#include "core/database/db_adapters.h"
#include "core/database/db_embedded.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace benchshop {

// The dump and client programs on a server (the test server unless told), with its password in
// their environment only.
class ServerClients {
 public:
  ServerClients() : server_(testsupport::test_server()) {}
  explicit ServerClients(testsupport::TestServer server) : server_(std::move(server)) {}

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

  testsupport::TestServer server_;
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

// A new installation: the program's own server on an empty data folder of its own, installed and
// started as the program does it (its arguments, its memory rule, its own password), and the
// program's adapter over it with the schema made. Closing the adapter stops the server; the
// folder goes with the object.
struct NewInstallation {
  QTemporaryDir folder{QStringLiteral("/tmp/ridoda-ls-XXXXXX")};
  std::shared_ptr<core::MariaDBAdapter> adapter;

  NewInstallation() {
    if (!folder.isValid()) throw std::runtime_error("no folder for a new installation");
    core::EmbeddedDBManager::Options options;
    options.base_path = folder.path();
    options.port = testsupport::free_tcp_port();
    options.platform = QStringLiteral("linux");
    options.ready_timeout_seconds = 120;
    adapter = std::make_shared<core::MariaDBAdapter>(QStringLiteral("Velmr"), QString(),
                                                     [options] { return std::make_unique<core::EmbeddedDBManager>(options); });
    adapter->connect();
  }
  ~NewInstallation() { adapter->close(); }
  NewInstallation(const NewInstallation&) = delete;
  NewInstallation& operator=(const NewInstallation&) = delete;

  core::EmbeddedDBManager& server() const { return *adapter->embedded_db_server(); }
  QString database() const { return QStringLiteral("Velmr"); }
  testsupport::TestServer sign_in() const {
    return {QStringLiteral("127.0.0.1"), server().port, server().user(), server().password(), server().socket_path()};
  }
  // The pool the server has now, as it reports it.
  qint64 pool_bytes() const {
    const auto row = adapter->fetch_one(QStringLiteral("SELECT @@GLOBAL.innodb_buffer_pool_size AS pool"));
    return row ? row->value(QStringLiteral("pool")).toLongLong() : 0;
  }
};

}  // namespace benchshop
