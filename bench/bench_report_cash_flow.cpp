// The cash flow report over 100,000 transactions in four accounts: one run of the reports tab's
// dispatcher up to a filled table model, and up to the first paint of the table, each against the
// same indexed SELECT of the four accounts' rows of the period sent raw through Connector/C.

#include "bench_database.h"
#include "bench_size.h"
#include "core/database/db_adapters.h"
#include "core/ids.h"
#include "raw_session.h"
#include "support/test_support.h"
#include "support/window_parts.h"
#include "ui/reports/report_manager.h"
#include "ui/reports/report_table_model.h"
#include "ui/reports/reports_widgets.h"
#include "window_bench_env.h"
#include "ui/startup/app_startup.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

const int kTransactions = bench_size(100000, 2000);

struct Shop : benchshop::WindowShop {
  using WindowShop::WindowShop;
  // Kept in the order of the accounts array in seed(): rows are dealt out by index into this list,
  // and run_report sends one raw SELECT for each id.
  QStringList account_ids;
};

Shop* shop = nullptr;

// Accounts go in first because the transactions carry their ids, and the window opens only once
// all the rows are there.
void seed() {
  shop = new Shop(QStringLiteral("b0b0b0b0-0000-4000-8000-000000000057"));
  core::BaseDBAdapter& db = shop->open_database();
  const char* accounts[][2] = {{"Ana Kasa", "cash"}, {"Döviz Kasası", "cash"}, {"POS 1", "card"}, {"POS 2", "card"}};
  for (const auto& account : accounts) {
    const QString id = core::new_uuid();
    db.execute_non_query(QStringLiteral("INSERT INTO financial_accounts (id, profile_id, name, type) VALUES (%s, %s, %s, %s)"),
                         {id, shop->profile_id, QString::fromUtf8(account[0]), QString::fromLatin1(account[1])});
    shop->account_ids << id;
  }
  const char* currencies[] = {"TRY", "USD", "EUR", "GBP"};
  benchshop::insert_rows(
      db,
      QStringLiteral("INSERT INTO financial_transactions (id, profile_id, account_id, transaction_date, transaction_type, "
                     "amount, currency, base_amount, description, created_at) VALUES "),
      QStringLiteral("(%s, %s, %s, DATE('2024-01-01') + INTERVAL %s DAY, %s, %s, %s, %s, %s, "
                     "TIMESTAMP('2024-01-01 09:00:00') + INTERVAL %s MINUTE)"),
      kTransactions, [&currencies](int i) {
        // Amounts run from 10 to 1255 and repeat every 997 rows: i = 1000 gives 10 + 3 * 1.25 =
        // 13.75.
        const double amount = 10 + (i % 997) * 1.25;
        // i % 4 picks both the account and the currency, so each account holds a single currency.
        // 2024 has 366 days, so i % 366 stays between January 1 and December 31 and no row falls
        // outside the reported period. The last value counts minutes for created_at, which differs
        // for every row and so leaves no ties in the order of raw_period_select.
        return core::Params{core::new_uuid(), shop->profile_id, shop->account_ids[i % 4], i % 366,
                            i % 3 ? QStringLiteral("Income") : QStringLiteral("Expense"), amount,
                            QString::fromLatin1(currencies[i % 4]), amount, QStringLiteral("Satış fişi %1").arg(i), i};
      });
  shop->open_window();
  ZivazezEdovaRaz& w = *shop->window;
  // Both dates are set before the report type, since choosing the type already runs the report.
  testsupport::part<ReportsWidgets>(w).report_start_date_entry->setDate(QDate(2024, 1, 1));
  testsupport::part<ReportsWidgets>(w).report_end_date_entry->setDate(QDate(2024, 12, 31));
  testsupport::part<ReportsWidgets>(w).report_type_combo->setCurrentIndex(
      2);  // cash flow: also the first, unmeasured run
}

void teardown() {
  delete shop;
  shop = nullptr;
}

// The dates here have to match those seed() sets in the window, or the row counts compared in
// run_report differ.
QByteArray raw_period_select(const QString& account_id) {
  return "SELECT * FROM financial_transactions WHERE account_id = '" + account_id.toUtf8() + "' AND profile_id = '" +
         shop->profile_id.toUtf8() +
         "' AND is_deleted = 0 AND transaction_date >= '2024-01-01' AND transaction_date <= '2024-12-31' "
         "ORDER BY transaction_date DESC, created_at DESC";
}

// One dispatcher run, to the filled model (`paint` false) or to the table's first paint.
void run_report(benchmark::State& state, bool paint) {
  benchshop::RawSession session(testsupport::test_server(), shop->database.name);
  ZivazezEdovaRaz& w = *shop->window;
  QTableView* view = testsupport::part<ReportsWidgets>(w).report_transactions_table;
  if (paint) {
    // Without a parent the table is a top-level window and can be shown on its own. Doing this
    // before the loop keeps the cost of showing it out of the measured time.
    view->setParent(nullptr);
    view->resize(1000, 600);
    view->show();
    QApplication::processEvents();
  }
  double floor_ms = 0, run_ms = 0;
  qsizetype raw_rows = 0;
  int n = 0;
  for (auto _ : state) {
    ++n;
    QElapsedTimer clock;
    clock.start();
    // Starts from zero in each iteration, so it ends as the count of one run, while the times add
    // up over all of them.
    raw_rows = 0;
    for (const QString& id : shop->account_ids) raw_rows += session.run(raw_period_select(id));
    floor_ms += clock.nsecsElapsed() / 1e6;

    benchshop::FirstPaintProbe probe(clock);
    if (paint) view->viewport()->installEventFilter(&probe);
    clock.restart();
    testsupport::part<reports::ReportManager>(w)._filter_report();
    if (paint) {
      // update() only queues a paint, so the loop has to dispatch events until the probe has seen
      // one.
      view->viewport()->update();
      while (!probe.painted()) QApplication::processEvents();
      view->viewport()->removeEventFilter(&probe);
    }
    // Read once, so the counter (milliseconds) and the iteration time (seconds) cover the same
    // span.
    const qint64 ns = clock.nsecsElapsed();
    run_ms += ns / 1e6;
    state.SetIterationTime(ns / 1e9);
  }
  // The ratio means something only if both sides fetched the same rows, so a mismatch marks the
  // benchmark as failed.
  if (testsupport::part<reports::ReportManager>(w)._report_table_model().rowCount() != raw_rows)
    state.SkipWithError("row counts differ");
  state.counters["rows"] = static_cast<double>(raw_rows);
  state.counters["raw_floor_ms"] = floor_ms / n;
  state.counters[paint ? "first_paint_ms" : "filled_model_ms"] = run_ms / n;
  state.counters[paint ? "first_paint_to_raw" : "filled_model_to_raw"] = floor_ms > 0 ? run_ms / floor_ms : 0.0;
}

void BM_CashFlowFilledModel(benchmark::State& state) { run_report(state, false); }
void BM_CashFlowFirstPaint(benchmark::State& state) { run_report(state, true); }

// Manual time reports only what SetIterationTime gets, which leaves out the raw SELECTs run in the
// same iteration.
BENCHMARK(BM_CashFlowFilledModel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CashFlowFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  // Comes before QApplication, whose constructor reads the environment to choose its platform
  // plugin.
  set_window_bench_environment();
  QApplication app(argc, argv);
  ui::startup::settle_process_locale();  // as the program does after its application object
  return benchshop::run_benchmarks(argc, argv, seed, teardown);
}
