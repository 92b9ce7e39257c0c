// The depots page of a shop whose chosen depot holds 100,000 stock rows while another holds
// 100,000 more: one content view fill up to the first paint of its table, against a raw indexed
// SELECT of the depot's rows sent through Connector/C, and the transfer box's product list against
// its DISTINCT sent raw. Peak resident memory of the whole run is reported with the ratio.

#include "bench_database.h"
#include "bench_size.h"
#include "core/config.h"
#include "core/database/db_adapters.h"
#include "core/ids.h"
#include "modules/stock/depot_transfer.h"
#include "modules/stock/stock_manager.h"
#include "raw_session.h"
#include "statement_log.h"
#include "support/test_support.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/context/window_requests.h"
#include "ui/depots/depot_content_model.h"
#include "ui/depots/depots_screen.h"
#include "ui/depots/depots_widgets.h"
#include "ui/widgets/busy_dialog.h"
#include "window_bench_env.h"
#include "ui/startup/app_startup.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// RIDODA_BENCH_STOCK sets the rows of both depots together (1,000,000 for a ten-year shop).
int rows_per_depot() {
  // `ok` stays false when the variable is unset or not a number, and then the default sizes apply.
  // A total below 2 is refused because half of it would be 0; an odd total loses one row, so 5001
  // gives 2500 per depot.
  bool ok = false;
  const int total = qEnvironmentVariableIntValue("RIDODA_BENCH_STOCK", &ok);
  return ok && total > 1 ? total / 2 : bench_size(100000, 2000);
}

// Computed before main() runs, so the variable has to be in the environment when the process
// starts.
const int kRowsPerDepot = rows_per_depot();

struct Shop : benchshop::WindowShop {
  using WindowShop::WindowShop;
  QString depot_id;
};

// Set by seed() and released by teardown(). The benchmarks dereference it unchecked, so they may
// run only between the two.
Shop* shop = nullptr;

void seed() {
  shop = new Shop(QStringLiteral("b0b0b0b0-0000-4000-8000-000000000032"));
  core::BaseDBAdapter& db = shop->open_database();
  shop->open_window();
  shop->depot_id = shop->first_depot().value(QStringLiteral("id")).toString();
  const QString other_id = core::new_uuid();
  db.execute_non_query(QStringLiteral("INSERT INTO depots (id, profile_id, name) VALUES (%s, %s, 'Vitrin')"),
                       {other_id, shop->profile_id});
  const char* types[] = {"Product", "Ziynet", "Scrap"};
  // The parity of i picks the depot, so each gets exactly kRowsPerDepot rows. Row 7 is "Ürün 7",
  // Ziynet, 1.0 gr, in the other depot, with barcode B7. The chosen depot's Product rows are those
  // with i divisible by 6, among which i % 200 takes 100 values, so the transfer list stays short
  // however many rows there are.
  benchshop::insert_rows(db,
                         QStringLiteral("INSERT INTO stock_items (id, profile_id, item_type_name, stock_type, quantity, "
                                        "quantity_gr, purchase_price_base, depot_id, unique_barcode) VALUES "),
                         QStringLiteral("(%s, %s, %s, %s, 1, %s, 1000, %s, %s)"), 2 * kRowsPerDepot, [&](int i) {
                           return core::Params{core::new_uuid(), shop->profile_id, QStringLiteral("Ürün %1").arg(i % 200),
                                               QString::fromLatin1(types[i % 3]), (i % 5) * 0.5,
                                               i % 2 ? other_id : shop->depot_id, QStringLiteral("B%1").arg(i)};
                         });
  // The second depot went in by plain SQL, so the window's depot displays are refreshed before the
  // selector is searched for the chosen depot's id.
  testsupport::part<WindowRequests>(*shop->window).update_depot_displays();
  QComboBox* selector = testsupport::part<DepotsWidgets>(*shop->window).depot_selector_combo;
  selector->setCurrentIndex(selector->findData(shop->depot_id));
}

void teardown() {
  delete shop;
  shop = nullptr;
}

double peak_rss_mb() {
  // Linux reports ru_maxrss in KiB, so 204800 becomes 200.0. It is a high-water mark that never
  // falls, so seeding counts in it too.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_DepotContentFirstPaint(benchmark::State& state) {
  benchshop::RawSession session(testsupport::test_server(), shop->database.name);
  QTableView* view = testsupport::part<DepotsWidgets>(*shop->window).depot_content_table;
  if (!view) {
    state.SkipWithError("no depot content table");
    return;
  }
  // Without a parent the table is a window of its own, painted at a fixed size whichever page the
  // shop's window shows. Changing the parent hides a widget, hence the show() below.
  view->setParent(nullptr);
  view->resize(900, 600);
  view->show();
  // Handles the events of the first showing here, so that they don't count in the first iteration.
  QApplication::processEvents();
  double floor_ms = 0, paint_ms = 0;
  int n = 0;
  for (auto _ : state) {
    ++n;
    QElapsedTimer clock;
    clock.start();
    session.run("SELECT * FROM stock_items WHERE profile_id = '" + shop->profile_id.toUtf8() +
                "' AND depot_id = '" + shop->depot_id.toUtf8() + "' AND is_deleted = 0 AND quantity > 0");
    floor_ms += clock.nsecsElapsed() / 1e6;
    benchshop::FirstPaintProbe probe(clock);
    view->viewport()->installEventFilter(&probe);
    // Drops the raw query's time from the clock the probe was given, so the fill is measured from
    // zero.
    clock.restart();
    testsupport::part<DepotsScreen>(*shop->window).update_depot_content_display();
    // Asks for a paint even if the fill caused none; otherwise the wait below might never end. The
    // paint itself comes later, from the event loop.
    view->viewport()->update();
    while (!probe.painted()) QApplication::processEvents();
    const qint64 ns = clock.nsecsElapsed();
    view->viewport()->removeEventFilter(&probe);
    paint_ms += ns / 1e6;
    // Manual time is in seconds: 25,000,000 ns is reported as 0.025, and the raw query in the same
    // loop stays out of it.
    state.SetIterationTime(ns / 1e9);
  }
  if (auto* model = qobject_cast<DepotContentModel*>(view->model())) state.counters["rows"] = model->entry_count();
  if (qEnvironmentVariableIsSet("RIDODA_BENCH_EXPLAIN")) {
    // The plans of the fill's reads, as the server chooses them for the statements it was sent.
    const std::vector<QByteArray> statements = benchshop::capture_statements([] {
      testsupport::part<DepotsScreen>(*shop->window).update_depot_content_display();
      QApplication::processEvents();
    });
    double replay_ms = 0;
    for (const QByteArray& sql : statements) {
      // Keeps only reads that touch the stock table; the keyword is matched in any case, the table
      // name only in lower case.
      if (!sql.trimmed().toUpper().startsWith("SELECT") || !sql.contains("stock_items")) continue;
      QElapsedTimer replay;
      replay.start();
      session.run(sql);
      // Taken before the EXPLAIN below, so only the statement itself is timed.
      replay_ms += replay.nsecsElapsed() / 1e6;
      std::printf("%s\n", sql.constData());
      for (const QByteArray& line : session.column("EXPLAIN FORMAT=JSON " + sql)) std::printf("  %s\n", line.constData());
    }
    std::printf("the fill's stock reads replayed raw: %.1f ms\n", replay_ms);
  }
  state.counters["raw_floor_ms"] = floor_ms / n;
  state.counters["first_paint_ms"] = paint_ms / n;
  // Both sums cover the same iterations, so n cancels out: 120 ms raw and 300 ms painted give 2.5.
  state.counters["first_paint_to_raw"] = floor_ms > 0 ? paint_ms / floor_ms : 0.0;
  state.counters["peak_rss_mb"] = peak_rss_mb();
}

BENCHMARK(BM_DepotContentFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The transfer box's product list of the chosen depot, read as the window reads it (on a worker
// while the window paints) into a combo up to its first paint, against the same DISTINCT raw.
void BM_DepotTransferProductsFirstPaint(benchmark::State& state) {
  benchshop::RawSession session(testsupport::test_server(), shop->database.name);
  stock::StockManager& stock = *testsupport::part<AppServices>(*shop->window).stock_manager;
  const QString depot = testsupport::part<DepotsWidgets>(*shop->window).depot_selector_combo->currentText();
  QByteArray depots = "depot_id = '" + shop->depot_id.toUtf8() + "'";
  // Rows without a depot count towards the default one. The parentheses around this condition in
  // the query keep the OR from letting in other profiles' or deleted rows.
  if (depot == core::get_default_depot_name()) depots += " OR depot_id IS NULL OR depot_id = ''";
  // The cast makes DISTINCT compare bytes, so names that the column's collation would treat as
  // equal stay separate.
  const QByteArray raw = "SELECT DISTINCT CAST(item_type_name AS BINARY) AS name FROM stock_items WHERE profile_id = '" +
                         shop->profile_id.toUtf8() +
                         "' AND stock_type = 'Product' AND is_deleted = 0 AND quantity > 0 AND (" + depots + ")";
  QComboBox combo;
  combo.resize(300, 30);
  combo.show();
  QApplication::processEvents();
  double floor_ms = 0, paint_ms = 0;
  int n = 0;
  for (auto _ : state) {
    ++n;
    QElapsedTimer clock;
    clock.start();
    session.run(raw);
    floor_ms += clock.nsecsElapsed() / 1e6;
    benchshop::FirstPaintProbe probe(clock);
    combo.installEventFilter(&probe);
    clock.restart();
    QStringList names;
    // The lambda writes to `names` by reference and the list is used on the next lines, so this
    // call must not return before the read has ended.
    run_while_painting([&names, &stock, &depot] { names = stock::depot_transfer_products(stock, depot); });
    combo.clear();
    combo.addItems(names);
    // The combo can be painted during the read, still showing the previous iteration's names.
    // Resetting the probe after the new names are in makes only a later paint count.
    probe.first_paint_ns = -1;
    combo.update();
    while (!probe.painted()) QApplication::processEvents();
    const qint64 ns = clock.nsecsElapsed();
    combo.removeEventFilter(&probe);
    paint_ms += ns / 1e6;
    state.SetIterationTime(ns / 1e9);
  }
  state.counters["products"] = combo.count();
  // Rows of both depots, although the query matches only the chosen depot's Product rows, about a
  // sixth of them.
  state.counters["stock_rows"] = 2.0 * kRowsPerDepot;
  state.counters["raw_floor_ms"] = floor_ms / n;
  state.counters["first_paint_ms"] = paint_ms / n;
  state.counters["first_paint_to_raw"] = floor_ms > 0 ? paint_ms / floor_ms : 0.0;
}

BENCHMARK(BM_DepotTransferProductsFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  // Comes before the QApplication because Qt reads environment settings, such as the platform
  // plugin, while constructing it.
  set_window_bench_environment();
  QApplication app(argc, argv);
  ui::startup::settle_process_locale();  // as the program does after its application object
  // seed and teardown are passed as callbacks, so the window is created and destroyed while `app`
  // exists.
  return benchshop::run_benchmarks(argc, argv, seed, teardown);
}
