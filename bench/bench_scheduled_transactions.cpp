// Scheduled transactions: one full refill of the table over 10,000 items
// (update_scheduled_transactions_display), then the start-up due selection over 100,000 pending
// items (the pending read and the due pick), each as a ratio to the plain indexed SELECT of the
// same rows sent raw through Connector/C in the same run.

#include "bench_database.h"
#include "bench_size.h"
#include "core/database/db_adapters.h"
#include "core/ids.h"
#include "modules/cash/account_managers.h"
#include "modules/cash/scheduled_items.h"
#include "raw_session.h"
#include "support/test_support.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/money/money_screen.h"
#include "ui/money/money_widgets.h"
#include "window_bench_env.h"
#include "ui/startup/app_startup.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTableWidget>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Times a refill of the scheduled transactions table and the pick of due items, each beside a raw
// SELECT run in the same iteration. The global shop carries the state: seed() fills it with a
// window, its accounts and kListed items, both benchmarks read it, and teardown() frees it. The
// table benchmark expects exactly kListed rows, so it is registered first; the due benchmark then
// adds items to the same database until kPending are pending. Wrong row counts are reported as
// errors on the raw side and on the measured side.
const int kListed = bench_size(10000, 200);
const int kPending = bench_size(100000, 2000);
constexpr int kAccounts = 20;

struct Shop : benchshop::WindowShop {
  Shop() : WindowShop(QStringLiteral("b0b0b0b0-0000-4000-8000-000000000055")) {}
  // The table goes before the base part, which holds the window that was pointed at it.
  ~Shop() override { table.reset(); }
  std::unique_ptr<QTableWidget> table;
  QStringList accounts;
  // End of the item range inserted so far. The due benchmark compares it with kListed, so its
  // extra items go in once even when the benchmark function runs again.
  int seeded = 0;
};

Shop* shop = nullptr;

// Items `from` to `to` - 1: every fifth completed (only below kListed), every tenth undated, the
// rest due within a year either side of today.
void insert_items(int from, int to) {
  const QDate today = QDate::currentDate();
  benchshop::insert_rows(
      *shop->database.adapter,
      QStringLiteral("INSERT INTO scheduled_transactions (id, profile_id, due_date, transaction_type, amount, "
                     "currency, description, target, person_full_name, status) VALUES "),
      QStringLiteral("(%s, %s, %s, %s, %s, %s, %s, %s, %s, %s)"), to - from, [&](int k) {
        // Counting on from `from` keeps the pattern unbroken across calls: the second batch starts
        // at kListed, not at 0 again.
        const int i = from + k;
        // The offset runs from -365 to 364 days: i = 5 is due 360 days ago, i = 366 tomorrow, i =
        // 20 has no date.
        const QVariant due = i % 10 == 0 ? QVariant() : QVariant(today.addDays(i % 730 - 365));
        // A multiple of ten is also a multiple of five, so below kListed the undated items are all
        // completed. Pending items without a date come only with the second batch.
        const bool completed = i < kListed && i % 5 == 0;
        return core::Params{core::new_uuid(),
                            shop->profile_id,
                            due,
                            i % 2 ? QStringLiteral("Income") : QStringLiteral("Expense"),
                            100.0 + i % 9973,
                            QStringLiteral("TRY"),
                            QStringLiteral("Planlı ödeme %1").arg(i),
                            shop->accounts.at(i % kAccounts),
                            i % 3 ? QVariant(QStringLiteral("Müşteri %1").arg(i % 4000)) : QVariant(),
                            completed ? QStringLiteral("Completed") : QStringLiteral("Pending")};
      });
  shop->seeded = to;
}

void seed() {
  // Assigned before anything else can throw, so teardown() can free a half-filled shop.
  shop = new Shop;
  core::BaseDBAdapter& db = shop->open_database();
  // Accounts 0, 7 and 14 are marked deleted, yet items still name them as targets, since
  // insert_items spreads its targets over all twenty.
  for (int i = 0; i < kAccounts; ++i) {
    shop->accounts << core::new_uuid();
    db.execute_non_query(
        QStringLiteral("INSERT INTO financial_accounts (id, profile_id, name, type, is_deleted) VALUES (%s, %s, %s, %s, %s)"),
        {shop->accounts.last(), shop->profile_id, QStringLiteral("Hesap %1").arg(i),
         i % 2 ? QStringLiteral("card") : QStringLiteral("cash"), i % 7 == 0 ? 1 : 0});
  }
  shop->open_window();
  // The window's own start-up checks run on an empty list before the items come.
  QElapsedTimer settle;
  // The start-up checks need a running event loop, so events are pumped for 700 ms instead of
  // sleeping.
  settle.start();
  while (settle.elapsed() < 700) QApplication::processEvents();
  insert_items(0, kListed);
  shop->table = std::make_unique<QTableWidget>(0, 7);
  shop->table->resize(1024, 600);
  shop->table->show();
  // The refill writes into whatever table this pointer names. The shop keeps ownership and has
  // already shown the table, so its repaint can be part of the measured time.
  testsupport::part<MoneyWidgets>(*shop->window).scheduled_transactions_table = shop->table.get();
  QApplication::processEvents();
}

void teardown() {
  // Deleting a null pointer does nothing, so this also holds when no shop was made.
  delete shop;
  shop = nullptr;
}

// Runs the statement and returns its time in milliseconds. The row count is compared after the
// clock is read; a mismatch throws, because a ratio over a different number of rows would mean
// nothing.
double raw_ms(benchshop::RawSession& session, const QByteArray& sql, qsizetype expected) {
  QElapsedTimer raw;
  raw.start();
  const qsizetype rows = session.run(sql);
  const double ms = raw.nsecsElapsed() / 1e6;
  if (rows != expected) throw std::runtime_error("seed incomplete");
  return ms;
}

void BM_ScheduledTableDisplay(benchmark::State& state) {
  // Connected once outside the loop, so the cost of connecting is not in the floor.
  benchshop::RawSession session(testsupport::test_server(), shop->database.name);
  // Has no status filter: the table lists completed items too, so all kListed rows are expected.
  const QByteArray sql = "SELECT * FROM scheduled_transactions WHERE profile_id = '" + shop->profile_id.toUtf8() +
                         "' AND is_deleted = 0";
  double floor_ms = 0, list_ms = 0;
  int n = 0;
  for (auto _ : state) {
    ++n;
    floor_ms += raw_ms(session, sql, kListed);
    QElapsedTimer clock;
    clock.start();
    testsupport::part<MoneyScreen>(*shop->window).update_scheduled_transactions_display();
    // Events left behind by the refill are handled inside the measured time.
    QApplication::processEvents();
    const qint64 elapsed = clock.nsecsElapsed();
    if (shop->table->rowCount() != kListed) state.SkipWithError("rows missing");
    list_ms += elapsed / 1e6;
    // Manual time is given in seconds, the counters in milliseconds, hence 1e9 here and 1e6 above.
    state.SetIterationTime(elapsed / 1e9);
  }
  state.counters["raw_floor_ms"] = floor_ms / n;
  state.counters["list_ms"] = list_ms / n;
  state.counters["list_to_raw"] = floor_ms > 0 ? list_ms / floor_ms : 0.0;
}

// Worked through at full size: the first 10,000 items hold 8,000 pending, so the call below
// inserts items 10,000 to 101,999, which are 92,000 more, all pending. With sizes 200 and 2,000 it
// is 160 pending plus 1,840. The kPending check in raw_ms depends on this sum.
void BM_ScheduledDueSelection(benchmark::State& state) {
  // 8,000 of the first 10,000 are pending; the rest brings the pending items to 100,000.
  if (shop->seeded == kListed) insert_items(kListed, kListed + kPending - kListed * 4 / 5);
  benchshop::RawSession session(testsupport::test_server(), shop->database.name);
  const QByteArray sql = "SELECT * FROM scheduled_transactions WHERE status = 'Pending' AND profile_id = '" +
                         shop->profile_id.toUtf8() + "' AND is_deleted = 0";
  double floor_ms = 0, due_ms = 0, read_ms = 0;
  int n = 0;
  for (auto _ : state) {
    ++n;
    floor_ms += raw_ms(session, sql, kPending);
    QElapsedTimer clock;
    clock.start();
    const auto pending =
        testsupport::part<AppServices>(*shop->window).scheduled_transaction_manager->get_pending_transactions();
    // The clock keeps running after this reading, so due_ms covers both the read and the pick.
    read_ms += clock.nsecsElapsed() / 1e6;
    const auto due = cash::scheduled::due_positions(pending, QDate::currentDate());
    const qint64 elapsed = clock.nsecsElapsed();
    benchmark::DoNotOptimize(due.data());
    // An empty pick counts as an error as well, since about half of the dated items lie in the
    // past or on today.
    if (static_cast<int>(pending.size()) != kPending || due.empty()) state.SkipWithError("rows missing");
    due_ms += elapsed / 1e6;
    state.SetIterationTime(elapsed / 1e9);
  }
  state.counters["raw_floor_ms"] = floor_ms / n;
  state.counters["due_ms"] = due_ms / n;
  state.counters["due_to_raw"] = floor_ms > 0 ? due_ms / floor_ms : 0.0;
  // The manager's read of the pending records alone; the pick itself is the rest.
  state.counters["read_to_raw"] = floor_ms > 0 ? read_ms / floor_ms : 0.0;
}

// With manual time the reported figure comes from SetIterationTime alone, so the raw query in the
// same iteration stays out of it.
BENCHMARK(BM_ScheduledTableDisplay)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ScheduledDueSelection)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  // Qt reads environment variables while QApplication is being constructed, so this call has to
  // come first.
  set_window_bench_environment();
  QApplication app(argc, argv);
  ui::startup::settle_process_locale();  // as the program does after its application object
  return benchshop::run_benchmarks(argc, argv, seed, teardown);
}
