#pragma once

// One report of the reports tab run as the user runs it: from the event loop to the first paint of
// its tables, with the longest GUI stall and the memory it adds, against its own SELECTs captured
// from the server's query log and replayed raw.

#include "bench_database.h"
#include "event_loop_run.h"
#include "peak_memory.h"
#include "raw_session.h"
#include "statement_log.h"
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

#include <algorithm>
#include <memory>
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

struct ReportRun {
  double run_ms = 0;
  double stall_ms = 0;
  double peak_mb = 0;
  double added_mb = 0;
  double floor_ms = 0;
  std::vector<QByteArray> reads;
  double ratio() const { return floor_ms > 0 ? run_ms / floor_ms : 0.0; }
};

// The report at `entry` of the type list over `first`..`last`, best of two runs each way.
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
  for (const QByteArray& sql : capture_statements(run))
    if (sql.trimmed().left(6).toUpper() == "SELECT") m.reads.push_back(sql);

  RawSession session(testsupport::test_server(), database);
  m.floor_ms = 1e300;
  for (int i = 0; i < 2; ++i) {
    QElapsedTimer clock;
    clock.start();
    for (const QByteArray& sql : m.reads) session.run(sql);
    m.floor_ms = std::min(m.floor_ms, clock.nsecsElapsed() / 1e6);
  }

  m.run_ms = 1e300;
  for (int i = 0; i < 2; ++i) {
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
    qint64 painted = 0;
    for (const auto& probe : probes) painted = std::max(painted, probe->first_paint_ns);
    for (std::size_t v = 0; v < views.size(); ++v) views[v]->viewport()->removeEventFilter(probes[v].get());
    m.run_ms = std::min(m.run_ms, painted / 1e6);
    m.stall_ms = std::max(m.stall_ms, loop.longest_stall_ns / 1e6);
    m.peak_mb = std::max(m.peak_mb, peak_mb());
    m.added_mb = std::max(m.added_mb, peak_mb() - base);
  }
  return m;
}

}  // namespace benchshop
