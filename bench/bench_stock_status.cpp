// The stock status page of a shop with 100,000 stock rows and 1,000,000 movement log rows: one
// page of the stock list against the same COUNT and 50-row indexed SELECT sent raw through
// Connector/C, and one movement log fill up to the first paint of its view against the statements
// of that fill sent raw. Peak resident memory of the whole run is reported with the ratios.

#include "bench_database.h"
#include "bench_size.h"
#include "core/database/db_adapters.h"
#include "core/ids.h"
#include "raw_session.h"
#include "statement_log.h"
#include "support/test_support.h"
#include "support/window_parts.h"
#include "ui/stock_status/stock_status_screen.h"
#include "window_bench_env.h"
#include "ui/startup/app_startup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Opens the program's window on a fresh database, then fills the stock and movement tables in
// bulk. One benchmark calls the screen's list update and tracks how long the event loop was kept
// waiting; the other records the statements of a log update once, replays them raw as its floor,
// and times the same update until the view has painted. Both use the window and database held by
// the global shop, so seed has to run first.
const int kStockRows = bench_size(100000, 2000);
const int kLogRows = bench_size(1000000, 20000);

struct Shop : benchshop::WindowShop {
  using WindowShop::WindowShop;
  QString depot_id;
};

Shop* shop = nullptr;

void seed() {
  shop = new Shop(QStringLiteral("b0b0b0b0-0000-4000-8000-000000000003"));
  core::BaseDBAdapter& db = shop->open_database();
  shop->open_window();
  // Each stock row refers to this depot, so its id is fetched before the inserts begin.
  shop->depot_id = shop->first_depot().value(QStringLiteral("id")).toString();
  const char* types[] = {"Product", "Ziynet", "Scrap"};
  benchshop::insert_rows(db,
                         QStringLiteral("INSERT INTO stock_items (id, profile_id, item_type_name, stock_type, quantity, "
                                        "quantity_gr, purchase_price_base, depot_id, unique_barcode) VALUES "),
                         QStringLiteral("(%s, %s, %s, %s, 1, %s, 1000, %s, %s)"), kStockRows, [&](int i) {
                           // Types repeat every 3 rows and names every 200, so each name occurs
                           // with each type. At full size 33,334 of the rows are of type Product,
                           // the ones the list benchmark pages through.
                           return core::Params{core::new_uuid(), shop->profile_id, QStringLiteral("Ürün %1").arg(i % 200),
                                               QString::fromLatin1(types[i % 3]), (i % 5) * 0.5, shop->depot_id,
                                               QStringLiteral("B%1").arg(i)};
                         });
  // Rows lie one minute apart, so no two share a date: row 1,440 falls exactly one day after the
  // first.
  benchshop::insert_rows(db,
                         QStringLiteral("INSERT INTO stock_movements (id, profile_id, date, item_type, product_name, "
                                        "operation_type, quantity, source, destination, description, user) VALUES "),
                         QStringLiteral("(%s, %s, TIMESTAMP('2024-01-01') + INTERVAL %s MINUTE, %s, %s, "
                                        "'Transfer', 1, 'Ana Depo', 'Vitrin', '', 'Ayşe')"),
                         kLogRows, [&](int i) {
                           return core::Params{core::new_uuid(), shop->profile_id, i, QString::fromLatin1(types[i % 3]),
                                               QStringLiteral("Ürün %1").arg(i % 200)};
                         });
}

void teardown() {
  delete shop;
  shop = nullptr;
}

// Linux gives ru_maxrss in KiB. It is the highest value since the process started, so seeding and
// earlier benchmarks are part of it.
double peak_rss_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_StockListPage(benchmark::State& state) {
  benchshop::RawSession session(testsupport::test_server(), shop->database.name);
  const QByteArray where = "WHERE profile_id = '" + shop->profile_id.toUtf8() + "' AND is_deleted = 0 AND stock_type = 'Product'";
  double floor_ms = 0, fill_ms = 0, widest_stall_ms = 0;
  int n = 0;
  for (auto _ : state) {
    ++n;
    QElapsedTimer clock;
    clock.start();
    session.run("SELECT COUNT(*) FROM stock_items " + where);
    session.run("SELECT * FROM stock_items " + where + " LIMIT 50 OFFSET 0");
    floor_ms += clock.nsecsElapsed() / 1e6;
    // The GUI thread's longest wait between two turns of its event loop while the page fills: a
    // zero-interval timer ticks whenever the loop is free.
    QElapsedTimer since_turn;
    // Longest gap seen so far between two ticks. If the update never returns to the event loop the
    // timer does not fire at all, and the whole call counts as one gap.
    qint64 widest_turn_ns = 0;
    // Local to the iteration, so it is destroyed, and its lambda with it, before the counters the
    // lambda refers to.
    QTimer heartbeat;
    heartbeat.setInterval(0);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
      widest_turn_ns = std::max(widest_turn_ns, since_turn.nsecsElapsed());
      since_turn.restart();
    });
    heartbeat.start();
    clock.restart();
    since_turn.start();
    testsupport::part<StockStatusScreen>(*shop->window)._update_generic_stock_list(QStringLiteral("Product"));
    // Taken before the stall is worked out, so that this arithmetic stays out of the fill time.
    const qint64 ns = clock.nsecsElapsed();
    // The stretch after the last tick has to be added by hand. With ticks at 4 and 9 ms and a
    // return at 20 ms the gaps are 4, 5 and 11, and the stall is 11.
    widest_stall_ms = std::max(widest_stall_ms, std::max(widest_turn_ns, since_turn.nsecsElapsed()) / 1e6);
    fill_ms += ns / 1e6;
    state.SetIterationTime(ns / 1e9);
  }
  state.counters["raw_floor_ms"] = floor_ms / n;
  state.counters["fill_ms"] = fill_ms / n;
  state.counters["fill_to_raw"] = floor_ms > 0 ? fill_ms / floor_ms : 0.0;
  // The worst gap of all iterations, not an average like the counters above.
  state.counters["longest_gui_stall_ms"] = widest_stall_ms;
}

void BM_MovementLogFirstPaint(benchmark::State& state) {
  benchshop::RawSession session(testsupport::test_server(), shop->database.name);
  auto* view = AppServices::registry_widget<QTableView>(
      testsupport::stock_widgets(*shop->window).value(QStringLiteral("Scrap")), QStringLiteral("movement_table"));
  // Leaves before the timing loop, since nothing below works without the view.
  if (!view) {
    state.SkipWithError("no movement table");
    return;
  }
  // Without a parent the view is a window of its own and can paint whichever page is current.
  // Changing the parent also hides it, hence the show call.
  view->setParent(nullptr);
  view->resize(900, 600);
  view->show();
  QApplication::processEvents();
  // The fill reads the log's first page; the floor sends the same statements raw.
  const std::vector<QByteArray> fill_statements = benchshop::capture_statements([] {
    testsupport::part<StockStatusScreen>(*shop->window)._update_stock_movement_table(QStringLiteral("Scrap"));
  });
  double floor_ms = 0, paint_ms = 0;
  int n = 0;
  for (auto _ : state) {
    ++n;
    QElapsedTimer clock;
    clock.start();
    for (const QByteArray& sql : fill_statements) session.run(sql);
    floor_ms += clock.nsecsElapsed() / 1e6;
    // A new probe for each iteration, so an earlier paint cannot end the wait.
    benchshop::FirstPaintProbe probe(clock);
    view->viewport()->installEventFilter(&probe);
    // Restarted after the floor's statements, so the paint time begins with the update itself.
    clock.restart();
    testsupport::part<StockStatusScreen>(*shop->window)._update_stock_movement_table(QStringLiteral("Scrap"));
    // Asks for a repaint even if the update changed nothing visible; without a paint event the
    // loop below would not end.
    view->viewport()->update();
    while (!probe.painted()) QApplication::processEvents();
    const qint64 ns = clock.nsecsElapsed();
    // Taken off before the probe goes out of scope at the end of the iteration.
    view->viewport()->removeEventFilter(&probe);
    paint_ms += ns / 1e6;
    state.SetIterationTime(ns / 1e9);
  }
  state.counters["raw_floor_ms"] = floor_ms / n;
  state.counters["first_paint_ms"] = paint_ms / n;
  state.counters["first_paint_to_raw"] = floor_ms > 0 ? paint_ms / floor_ms : 0.0;
  // Reported here because this benchmark is registered last, so the peak covers the list benchmark
  // too.
  state.counters["peak_rss_mb"] = peak_rss_mb();
}

BENCHMARK(BM_StockListPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MovementLogFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  // The environment has to be ready before QApplication is built, as Qt picks its platform plugin
  // there.
  set_window_bench_environment();
  QApplication app(argc, argv);
  ui::startup::settle_process_locale();  // as the program does after its application object
  return benchshop::run_benchmarks(argc, argv, seed, teardown);
}
