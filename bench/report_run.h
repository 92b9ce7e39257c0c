#pragma once

// One report of the reports tab run as the user runs it: from the event loop to the first paint of
// its tables, several times, with the longest GUI stall and the memory it adds, against its own
// SELECTs captured from the server's query log and replayed raw: one after another on one
// connection, and on as many connections as the report used, all at once.

#include "bench_database.h"
#include "bench_size.h"
#include "event_loop_run.h"
#include "peak_memory.h"
#include "raw_session.h"
#include "stall_sampler.h"
#include "support/test_support.h"
#include "support/window_parts.h"
#include "ui/reports/report_manager.h"
#include "ui/reports/reports_widgets.h"
#include "ui/window/shell_widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace benchshop {

// The reports tab made current. A tab change refreshes every display 50 ms later, the shown report
// too: it runs here, or the first report measured would read twice and its floor replay both.
inline void show_reports_tab(ZivazezEdovaRaz& w) {
  testsupport::part<ShellWidgets>(w).tabs->setCurrentWidget(testsupport::part<ShellWidgets>(w).tools_tab_widget);
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 500) QApplication::processEvents(QEventLoop::AllEvents, 50);
}

// One read the report sent, with the connection it came on.
struct LoggedRead {
  qint64 connection = 0;
  QByteArray sql;
};

// The SELECTs `run` sends, in the order the server took them, from its general query log.
inline std::vector<LoggedRead> capture_reads(const std::function<void()>& run) {
  RawSession admin(testsupport::test_server(), QString());
  admin.run("SET GLOBAL log_output = 'TABLE'");
  admin.run("TRUNCATE TABLE mysql.general_log");
  admin.run("SET GLOBAL general_log = 1");
  run();
  admin.run("SET GLOBAL general_log = 0");
  const std::vector<QByteArray> logged = admin.column(
      "SELECT CONCAT(thread_id, ' ', argument) FROM mysql.general_log WHERE command_type IN ('Query', 'Execute') "
      "AND argument NOT LIKE '%general_log%'");
  admin.run("TRUNCATE TABLE mysql.general_log");
  std::vector<LoggedRead> reads;
  for (const QByteArray& line : logged) {
    const qsizetype space = line.indexOf(' ');
    const QByteArray sql = line.mid(space + 1);
    const QByteArray head = sql.trimmed().left(9).toUpper();
    if (head.startsWith("SELECT") && !head.startsWith("SELECT @@")) reads.push_back({line.left(space).toLongLong(), sql});
  }
  return reads;
}

// The reads on one connection, one after another; milliseconds, best of two.
inline double replay_serial(const QString& database, const std::vector<LoggedRead>& reads) {
  RawSession session(testsupport::test_server(), database);
  double best = 1e300;
  for (int i = 0; i < 2; ++i) {
    QElapsedTimer clock;
    clock.start();
    for (const LoggedRead& read : reads) session.run(read.sql);
    best = std::min(best, clock.nsecsElapsed() / 1e6);
  }
  return best;
}

// The reads as the report sent them: each connection's in its order on a connection of its own,
// all of them at once; milliseconds to the last one's end, best of two.
inline double replay_parallel(const QString& database, const std::vector<LoggedRead>& reads, std::size_t* connections) {
  std::map<qint64, std::vector<QByteArray>> by_connection;
  for (const LoggedRead& read : reads) by_connection[read.connection].push_back(read.sql);
  *connections = by_connection.size();
  double best = 1e300;
  for (int i = 0; i < 2; ++i) {
    std::vector<std::unique_ptr<RawSession>> sessions;
    for (std::size_t c = 0; c < by_connection.size(); ++c)
      sessions.push_back(std::make_unique<RawSession>(testsupport::test_server(), database));
    QElapsedTimer clock;
    clock.start();
    std::vector<std::thread> threads;
    std::size_t c = 0;
    for (const auto& [connection, statements] : by_connection)
      threads.emplace_back([session = sessions[c++].get(), &statements] {
        for (const QByteArray& sql : statements) session->run(sql);
      });
    for (std::thread& thread : threads) thread.join();
    best = std::min(best, clock.nsecsElapsed() / 1e6);
  }
  return best;
}

struct ReportRun {
  std::vector<double> run_ms;  // each measured run, in order
  double stall_ms = 0;         // the longest of any run
  double peak_mb = 0;
  double added_mb = 0;
  double floor_ms = 0;           // serial replay
  double parallel_floor_ms = 0;  // replay on the report's connections at once
  std::size_t connections = 0;
  std::vector<LoggedRead> reads;
  double best_ms() const { return run_ms.empty() ? 0 : *std::min_element(run_ms.begin(), run_ms.end()); }
  double median_ms() const {
    if (run_ms.empty()) return 0;
    std::vector<double> sorted = run_ms;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
  }
  double ratio() const { return floor_ms > 0 ? best_ms() / floor_ms : 0.0; }
  double parallel_ratio() const { return parallel_floor_ms > 0 ? best_ms() / parallel_floor_ms : 0.0; }
};

// The report at `entry` of the type list over `first`..`last`, run RIDODA_BENCH_RUNS times (3, at
// the small size 2), and its reads replayed serially and on its connections at once. While a run
// is measured the stall sampler (bench/stall_sampler.h) watches the GUI thread.
inline ReportRun measure_report(ZivazezEdovaRaz& w, const QString& database, int entry, QDate first, QDate last,
                                const std::vector<QTableView*>& views) {
  QComboBox* list = testsupport::part<ReportsWidgets>(w).report_type_combo;
  const auto run = [&] {
    if (list->currentIndex() == entry)
      testsupport::part<reports::ReportManager>(w)._filter_report();
    else
      list->setCurrentIndex(entry);
  };
  testsupport::part<ReportsWidgets>(w).report_start_date_entry->setDate(first);
  testsupport::part<ReportsWidgets>(w).report_end_date_entry->setDate(last);
  list->setCurrentIndex(0);
  QApplication::processEvents();
  ReportRun m;
  m.reads = capture_reads(run);
  m.floor_ms = replay_serial(database, m.reads);
  m.parallel_floor_ms = replay_parallel(database, m.reads, &m.connections);

  const int runs = size_from_env("RIDODA_BENCH_RUNS", bench_size(3, 2));
  StallSampler& sampler = StallSampler::instance();
  for (int i = 0; i < runs; ++i) {
    list->setCurrentIndex(0);
    QApplication::processEvents();
    reset_peak();
    const double base = peak_mb();
    QElapsedTimer clock;
    clock.start();
    std::vector<std::unique_ptr<FirstPaintProbe>> probes;
    for (QTableView* view : views) {
      probes.push_back(std::make_unique<FirstPaintProbe>(clock));
      view->viewport()->installEventFilter(probes.back().get());
    }
    QTimer beat;
    beat.setInterval(0);
    QObject::connect(&beat, &QTimer::timeout, [&sampler] { sampler.beat(); });
    beat.start();
    sampler.arm(true);
    const LoopRun loop = run_from_event_loop(
        [&] {
          clock.restart();
          run();
          // Paints while the report read are of the tables before it.
          for (auto& probe : probes) probe->first_paint_ns = -1;
          for (QTableView* view : views) view->viewport()->update();
        },
        [&](qint64, qint64) {
          return std::all_of(probes.begin(), probes.end(), [](const auto& probe) { return probe->painted(); });
        });
    sampler.arm(false);
    qint64 painted = 0;
    for (const auto& probe : probes) painted = std::max(painted, probe->first_paint_ns);
    for (std::size_t v = 0; v < views.size(); ++v) views[v]->viewport()->removeEventFilter(probes[v].get());
    m.run_ms.push_back(painted / 1e6);
    m.stall_ms = std::max(m.stall_ms, loop.longest_stall_ns / 1e6);
    m.peak_mb = std::max(m.peak_mb, peak_mb());
    m.added_mb = std::max(m.added_mb, peak_mb() - base);
  }
  return m;
}

}  // namespace benchshop
