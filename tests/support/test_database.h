#pragma once

// The MariaDB server of this test process and a fixture that gives every test its own database.

#include "core/database/db_adapters.h"
#include "core/database/db_connector.h"
#include "core/database/db_embedded.h"
#include "core/database/process_runner.h"

#include <QString>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace testsupport {

struct TestServer {
  QString host;
  int port = 0;
  QString user;
  QString password;
  QString socket;
};

// Starts the one server of this process on first use (a temporary folder, a free port, through
// the program's own local-server code, from any thread); it is stopped when the tests are done.
// A killed test process takes its server with it, and the next test process removes the folder.
const TestServer& test_server();
core::EmbeddedDBManager& test_server_manager();

// Connection settings for the test server (as get_unified_db_config gives them for the program).
QVariantMap test_db_config();

// A TCP port on 127.0.0.1 that nothing listened on a moment ago, kept from every other test
// process and from outgoing connections for as long as this process runs.
int free_tcp_port();

// Call before the server starts (benchmarks do, before main): the process's server then runs
// the program's own arguments, durable, with the pool and redo log the program's rule chooses; as
// the data grows the running server grows with it (as the program's does), so what is measured
// is what a shop of that size gets. Each plan is printed to standard error.
void use_program_server();
bool program_server_in_use();

// Server arguments that trade durability for speed in throw-away servers.
QStringList fast_server_arguments();
QStringList fast_install_arguments();

// Copies the prepared system tables into `base_path`'s server folder, so a server started there
// needs no install run. False when no prepared copy could be made.
bool seed_server_folder(const QString& base_path);

// Starts programs through the real runner until `broken` is set; then every start fails, as for a
// server that cannot be started again.
class BreakableRunner : public core::ProcessRunner {
 public:
  core::ProcessResult run(const QString& program, const QStringList& arguments, const QString& folder,
                          int timeout_ms) override;
  std::unique_ptr<core::ChildProcess> spawn(const QString& program, const QStringList& arguments,
                                            const core::SpawnOptions& options) override;
  std::atomic<bool> broken{false};
};

// Server settings for a throw-away server of a test in `base`, on a free port, fast; `seeded`:
// with the prepared system tables copied in (no install run).
core::EmbeddedDBManager::Options seeded_server_options(const QString& base, bool seeded = true);

// A new database name no other test of any process uses.
QString unique_database_name();
void drop_database(const QString& name);

// Sign-in of the server's superuser over TCP, on `database` (empty: none selected).
core::detail::ConnectOptions admin_connect_options(const QString& database = QString());

// Runs one statement as the server's superuser on a connection of its own, outside any pool
// (for tests that must act from a second session, e.g. kill a connection).
void run_admin_statement(const QString& statement);

// SetUp: the process's kept database, holding what a new schema holds, its adapter connected and
// installed as the process-wide adapter. TearDown: the adapter closed, the process-wide one
// cleared. A test whose subject is the schema's creation takes a database of its own instead,
// dropped after it.
class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  virtual bool fresh_database() const { return false; }

  // The adapter SetUp connects on database `name` (default: one on the process's test server).
  virtual std::shared_ptr<core::BaseDBAdapter> make_adapter(const QString& name);

  core::BaseDBAdapter& db();
  std::shared_ptr<core::BaseDBAdapter> db_shared() { return adapter_; }
  QString database_name() const { return name_; }

 private:
  std::shared_ptr<core::BaseDBAdapter> adapter_;
  QString name_;
};

}  // namespace testsupport
