#pragma once

// What every database benchmark sets up the same way: a database of its own holding one profile
// and made the program's adapter, the main window opened over it, and the run of main().

#include "core/database/db_adapters.h"
#include "core/database/db_factory.h"
#include "ratio_reporter.h"
#include "support/test_database.h"
#include "support/test_support.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/window/runtime_services.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLoggingCategory>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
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

// `count` rows through `head` ("INSERT ... VALUES "), a thousand per statement; each row is
// `row_marks` with the values `values(i)` gives.
inline void insert_rows(core::BaseDBAdapter& db, const QString& head, const QString& row_marks, int count,
                        const std::function<core::Params(int)>& values) {
  for (int first = 0; first < count; first += 1000) {
    QStringList rows;
    core::Params params;
    for (int i = first; i < std::min(count, first + 1000); ++i) {
      rows << row_marks;
      params << values(i);
    }
    db.execute_non_query(head + rows.join(QStringLiteral(", ")), params);
  }
}

// Notes, on `clock`, when the watched widget first paints.
class FirstPaintProbe : public QObject {
 public:
  explicit FirstPaintProbe(const QElapsedTimer& clock) : clock_(clock) {}
  qint64 first_paint_ns = -1;
  bool painted() const { return first_paint_ns >= 0; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && first_paint_ns < 0) first_paint_ns = clock_.nsecsElapsed();
    return QObject::eventFilter(watched, event);
  }

 private:
  const QElapsedTimer& clock_;
};

// The window of `profile_name` over the program's adapter once its start-up load is done; runtime
// services (sync, backups) stay off so only the measured work touches the database.
inline testsupport::OwnedWindow open_bench_window(const QString& profile_name = QStringLiteral("Kuyumcu")) {
  set_window_runtime_services_enabled(false);
  auto window = testsupport::make_window(profile_name, profile_name);
  QElapsedTimer wait;
  wait.start();
  while (testsupport::part<AppServices>(*window)._startup_phase && wait.elapsed() < 10000)
    QCoreApplication::processEvents();
  return window;
}

// What a screen benchmark measures on: a database of its own and the window over it. A benchmark's
// shop derives from it with what else it keeps; the window goes before the database.
struct WindowShop {
  BenchDatabase database;
  testsupport::OwnedWindow window;
  QString profile_id;

  explicit WindowShop(QString id) : profile_id(std::move(id)) {}
  WindowShop(const WindowShop&) = delete;
  WindowShop& operator=(const WindowShop&) = delete;
  virtual ~WindowShop() {
    window.reset();
    database.close();
  }
  core::BaseDBAdapter& open_database() { return database.open(profile_id); }
  void open_window() { window = open_bench_window(); }
  // The depot the window's start-up made for the profile.
  core::Row first_depot() const {
    return *database.adapter->fetch_one(
        QStringLiteral("SELECT id, name FROM depots WHERE profile_id = %s AND is_deleted = 0 LIMIT 1"), {profile_id});
  }
};

// The body of main() once the application object exists: quiet logs, seed, run, tear down. With
// `report`, the run goes through a RatioReporter that `report` then prints ratios from.
inline int run_benchmarks(int& argc, char** argv, void (*seed)() = nullptr, void (*teardown)() = nullptr,
                          const std::function<void(const RatioReporter&)>& report = {}) {
  QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
  benchmark::Initialize(&argc, argv);
  if (seed) seed();
  if (report) {
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    report(reporter);
  } else {
    benchmark::RunSpecifiedBenchmarks();
  }
  if (teardown) teardown();
  testsupport::finish();
  benchmark::Shutdown();
  return 0;
}

}  // namespace benchshop
