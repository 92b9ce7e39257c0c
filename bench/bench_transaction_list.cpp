// The cash movement list of an account with 100,000 movements: how long until its model holds
// every row, how long until the first rows are painted, and the peak memory of the process. The
// floor is the same indexed SELECT sent raw through Connector/C in the same run.

#include "bench_database.h"
#include "bench_size.h"
#include "core/config.h"
#include "core/database/db_adapters.h"
#include "core/ids.h"
#include "core/records/data_manager.h"
#include "modules/cash/financial_transaction_manager.h"
#include "raw_session.h"
#include "support/test_support.h"
#include "ui/window/main_window.h"
#include "window_bench_env.h"
#include "ui/startup/app_startup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <memory>

#include <sys/resource.h>

namespace {

// The seed inserts whole batches of 1000, so this must be a multiple of 1000. With 2500 it would
// write 3000 rows and the row count check in the benchmark would fail.
const int kTransactions = bench_size(100000, 2000);

struct Shop : benchshop::WindowShop {
  using WindowShop::WindowShop;
  // Null until seed() has opened the window. The benchmark dereferences it unchecked, so seed()
  // has to run first.
  cash::FinancialTransactionManager* manager = nullptr;
};

// Created by seed() and deleted by teardown(), so the window goes while the QApplication in main
// still exists, not during static destruction.
Shop* shop = nullptr;

void seed() {
  shop = new Shop(QStringLiteral("b0b0b0b0-0000-4000-8000-000000000002"));
  core::BaseDBAdapter& db = shop->open_database();

  // The window's own start-up load runs first, outside the measurement.
  shop->open_window();
  // The rows go to this manager's account, and the benchmark reads and displays the same manager,
  // so the raw SELECT and the model cover the same rows.
  shop->manager = shop->window->cash_managers->first();
  const QString account_id = *shop->manager->account_id;

  // A year of days, several entries a day, both directions, four currencies.
  const char* currencies[] = {"TRY", "USD", "EUR", "GBP"};
  // One INSERT carries 1000 rows of ten placeholders each, 10,000 parameters in all.
  for (int first = 0; first < kTransactions; first += 1000) {
    QStringList values;
    core::Params params;
    for (int i = first; i < first + 1000; ++i) {
      values << QStringLiteral("(%s, %s, %s, DATE('2026-01-01') + INTERVAL %s DAY, %s, %s, %s, %s, %s, "
                               "TIMESTAMP('2026-01-01 08:00:00') + INTERVAL %s SECOND)");
      // The values must follow the order of the placeholders above. For i = 1000: day offset 270,
      // Income, 13.0 TRY, created at 08:16:40.
      params << core::new_uuid() << shop->profile_id << account_id << (i % 365)
             << QString::fromLatin1(i % 3 == 0 ? "Expense" : "Income") << 10.0 + (i % 997) << QString::fromLatin1(currencies[i % 4])
             << 10.0 + (i % 997) << QStringLiteral("Satış %1").arg(i) << i;
    }
    db.execute_non_query(QStringLiteral("INSERT INTO financial_transactions (id, profile_id, account_id, "
                                        "transaction_date, transaction_type, amount, currency, base_amount, "
                                        "description, created_at) VALUES ") +
                             values.join(QStringLiteral(", ")),
                         params);
  }
}

void teardown() {
  delete shop;
  shop = nullptr;
}

void BM_TransactionListFill(benchmark::State& state) {
  benchshop::RawSession session(testsupport::test_server(), shop->database.name);
  double floor_ms = 0, read_ms = 0, fill_ms = 0, first_paint_ms = 0;
  int n = 0;
  for (auto _ : state) {
    ++n;
    QElapsedTimer raw;
    raw.start();
    // Only the number of returned values is used later, but SELECT * still makes the server send
    // complete rows.
    const std::vector<QByteArray> ids =
        session.column("SELECT * FROM financial_transactions WHERE profile_id = '" + shop->profile_id.toUtf8() +
                       "' AND account_id = '" + shop->manager->account_id->toUtf8() + "'");
    floor_ms += raw.nsecsElapsed() / 1e6;
    if (static_cast<int>(ids.size()) != kTransactions) state.SkipWithError("seed incomplete");
    // The manager's read alone: the part of the fill that is not the model.
    raw.restart();
    const auto records = shop->manager->get_all();
    benchmark::DoNotOptimize(records);
    read_ms += raw.nsecsElapsed() / 1e6;

    // The empty table is shown and its pending events are handled before the probe goes in, so its
    // own first paint is not taken for that of the rows.
    QTableView table;
    table.resize(900, 600);
    table.show();
    QApplication::processEvents();

    QElapsedTimer clock;
    benchshop::FirstPaintProbe probe(clock);
    // An item view paints its cells on the viewport, so a filter on the table itself would miss
    // those paint events.
    table.viewport()->installEventFilter(&probe);

    clock.start();
    shop->window->update_transaction_list_display(&table, shop->manager);
    // Read as soon as the call returns. The loop below then runs events until the probe has a
    // paint time, which is counted from the same start.
    const qint64 filled = clock.nsecsElapsed();
    while (probe.first_paint_ns < 0) QApplication::processEvents();
    auto* model = table.model();
    if (!model || model->rowCount() == 0 || model->index(0, 1).data(Qt::UserRole).toString().isEmpty())
      state.SkipWithError("model not filled");

    fill_ms += filled / 1e6;
    first_paint_ms += probe.first_paint_ns / 1e6;
    // The reported time is the first paint alone, in seconds as manual timing expects. The raw
    // SELECT and get_all() above stay out of it.
    state.SetIterationTime(probe.first_paint_ns / 1e9);
    table.viewport()->removeEventFilter(&probe);
  }
  // On Linux ru_maxrss is in kilobytes, so 204800 becomes 200 MB. It is the peak of the whole
  // process, seeding included.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["raw_floor_ms"] = floor_ms / n;
  state.counters["get_all_ms"] = read_ms / n;
  // A read of 300 ms over a floor of 150 ms gives 2.0. A zero floor gives 0 instead of a division
  // by zero.
  state.counters["get_all_to_raw"] = floor_ms > 0 ? read_ms / floor_ms : 0.0;
  state.counters["model_filled_ms"] = fill_ms / n;
  state.counters["first_paint_ms"] = first_paint_ms / n;
  state.counters["model_filled_to_select"] = floor_ms > 0 ? fill_ms / floor_ms : 0.0;
  state.counters["first_paint_to_select"] = floor_ms > 0 ? first_paint_ms / floor_ms : 0.0;
  state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

BENCHMARK(BM_TransactionListFill)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // Comes before the QApplication because Qt reads environment settings, such as the platform
  // plugin, while constructing it.
  set_window_bench_environment();
  QApplication app(argc, argv);
  ui::startup::settle_process_locale();  // as the program does after its application object
  return benchshop::run_benchmarks(argc, argv, seed, teardown);
}
