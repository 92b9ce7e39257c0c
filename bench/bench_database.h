#pragma once

// What every database benchmark sets up the same way: a database of its own holding one profile
// and made the program's adapter, the main window opened over it, and the run of main().

#include "core/database/db_adapters.h"
#include "core/database/db_factory.h"
#include "support/test_database.h"
#include "support/test_support.h"
#include "ui/window/main_window.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <benchmark/benchmark.h>

#include <memory>

namespace benchshop {

struct BenchDatabase {
  QString name;
  std::shared_ptr<core::MySQLAdapter> adapter;

  core::BaseDBAdapter& open(const QString& profile_id, const QString& profile_name = QStringLiteral("Kuyumcu")) {
    name = testsupport::unique_database_name();
    adapter = std::make_shared<core::MySQLAdapter>(testsupport::test_db_config(), name);
    adapter->connect();
    core::reset_database_adapter(adapter);
    adapter->execute_non_query(QStringLiteral("INSERT INTO profiles (id, name) VALUES (%s, %s)"),
                               {profile_id, profile_name});
    return *adapter;
  }

  void close() {
    if (!adapter) return;
    core::_reset_database_adapter_for_tests();
    adapter->close();
    adapter.reset();
    testsupport::drop_database(name);
  }
};

// The window of `profile_name` over the program's adapter once its start-up load is done; runtime
// services (sync, backups) stay off so only the measured work touches the database.
inline std::unique_ptr<ZivazezEdovaRaz> open_bench_window(const QString& profile_name = QStringLiteral("Kuyumcu")) {
  set_window_runtime_services_enabled(false);
  auto window = std::make_unique<ZivazezEdovaRaz>(profile_name, profile_name);
  QElapsedTimer wait;
  wait.start();
  while (window->_startup_phase && wait.elapsed() < 10000) QCoreApplication::processEvents();
  return window;
}

// The body of main() once the application object exists: quiet logs, seed, run, tear down.
inline int run_benchmarks(int& argc, char** argv, void (*seed)() = nullptr, void (*teardown)() = nullptr) {
  QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
  benchmark::Initialize(&argc, argv);
  if (seed) seed();
  benchmark::RunSpecifiedBenchmarks();
  if (teardown) teardown();
  testsupport::finish();
  benchmark::Shutdown();
  return 0;
}

}  // namespace benchshop
