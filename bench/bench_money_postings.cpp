// 1,000 expenses posted one by one on a cash account that already holds 100,000 movements: each
// locks the account row, reads its balance, writes the row and its change event, and commits. The
// floor is the same lock, balance, INSERT and event statements sent raw through Connector/C in the
// same run, each expense its own transaction.

#include "bench_database.h"
#include "bench_size.h"
#include "core/ids.h"
#include "core/records/data_manager.h"
#include "modules/cash/financial_transaction_manager.h"
#include "modules/cash/postings.h"
#include "ratio_reporter.h"
#include "raw_session.h"
#include "ui/startup/app_startup.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// Fills one cash account, then posts the same batch of expenses twice, first as raw statements and
// then through the cash module, and prints the ratio of the two. Both benchmarks write to the same
// account in the shared `shop`, so the later one also sums the rows the earlier one committed.
// main() runs the steps itself, since it needs the reporter's results after the run and the shop
// has to outlive both benchmarks.
const int kMovements = bench_size(100000, 2000);
// Expenses in one iteration; the reported time is for the whole batch, so 2,000 ms for 1,000
// expenses means 2 ms each.
const int kExpenses = bench_size(1000, 50);

const QString kProfileId = QStringLiteral("b0b0b0b0-0000-4000-8000-000000000041");

struct Shop {
  benchshop::BenchDatabase database;
  QString account_id;
  std::unique_ptr<core::db::DataManager> data_manager;
  std::unique_ptr<cash::FinancialTransactionManager> manager;
};

Shop* shop = nullptr;

void seed() {
  shop = new Shop;
  core::BaseDBAdapter& db = shop->database.open(kProfileId);
  shop->account_id = core::new_uuid();
  db.execute_non_query(QStringLiteral("INSERT INTO financial_accounts (id, profile_id, name, type) VALUES (%s, %s, %s, %s)"),
                       {shop->account_id, kProfileId, QStringLiteral("Ana Kasa"), QStringLiteral("cash")});
  // A large TRY balance, so no expense of the run is refused, and three other currencies.
  const char* currencies[] = {"TRY", "USD", "EUR", "GBP"};
  // The remainder of 4 picks both type and currency, so the expenses are all in GBP and TRY only
  // gets income. At full size that is 25,000 TRY rows of at least 1,000 each, against 25,000 TRY
  // spent by both benchmarks together (2 x 1,000 x 12.5).
  benchshop::insert_rows(
      db,
      QStringLiteral("INSERT INTO financial_transactions (id, profile_id, account_id, transaction_date, "
                     "transaction_type, amount, currency, base_amount, description) VALUES "),
      QStringLiteral("(%s, %s, %s, DATE('2026-01-01') + INTERVAL %s DAY, %s, %s, %s, %s, %s)"), kMovements,
      [&](int i) {
        const double amount = 1000.0 + (i % 997);
        return core::Params{core::new_uuid(), kProfileId, shop->account_id, i % 365,
                            QString::fromLatin1(i % 4 == 3 ? "Expense" : "Income"), amount,
                            QString::fromLatin1(currencies[i % 4]), amount, QStringLiteral("Satış %1").arg(i)};
      });
  shop->data_manager = std::make_unique<core::db::DataManager>(db, QStringLiteral("Kuyumcu"));
  shop->manager = std::make_unique<cash::FinancialTransactionManager>(
      *shop->data_manager, QStringLiteral("cash_transactions_") + shop->account_id);
}

void teardown() {
  // Taken down in reverse order of building: the manager was built on the data manager, and that
  // on the open database.
  shop->manager.reset();
  shop->data_manager.reset();
  shop->database.close();
  delete shop;
  shop = nullptr;
}

void BM_Expenses(benchmark::State& state) {
  core::BaseDBAdapter& db = *shop->database.adapter;
  for (auto _ : state) {
    // Same amount, currency, day and description as the raw INSERT; a change to one side has to be
    // made on the other, or the ratio compares different work.
    for (int i = 0; i < kExpenses; ++i)
      cash::post_daily_transaction(db, kProfileId, *shop->manager,
                                   {QStringLiteral("Expense"), shop->account_id, 12.5, QStringLiteral("TRY"),
                                    QStringLiteral("Kira"), QStringLiteral("17.12.2026"),
                                    QStringLiteral("Yetersiz bakiye")});
  }
}

void BM_RawFloor(benchmark::State& state) {
  benchshop::RawSession session(testsupport::test_server(), shop->database.name);
  const QByteArray account = shop->account_id.toUtf8();
  const QByteArray profile = kProfileId.toUtf8();
  // Without this each statement would commit by itself and the FOR UPDATE lock would be gone
  // before the balance is read. After each COMMIT the next statement opens a new transaction.
  session.run("SET autocommit = 0");
  for (auto _ : state) {
    for (int i = 0; i < kExpenses; ++i) {
      const QByteArray id = core::new_uuid().toUtf8();
      session.run("SELECT id FROM financial_accounts WHERE id = '" + account + "' AND profile_id = '" + profile +
                  "' AND is_deleted = 0 FOR UPDATE");
      // Sums all of the account's movements again for each expense, so the cost grows with
      // kMovements, not just with the number of expenses.
      session.run("SELECT currency, SUM(CASE WHEN transaction_type = 'Income' THEN `amount` ELSE -`amount` END) "
                  "as net_balance FROM financial_transactions WHERE account_id = '" +
                  account + "' AND profile_id = '" + profile + "' AND is_deleted = 0 GROUP BY currency");
      session.run("INSERT INTO financial_transactions (id, profile_id, account_id, transaction_date, transaction_type, "
                  "amount, currency, base_amount, description) VALUES ('" +
                  id + "', '" + profile + "', '" + account + "', '2026-12-17', 'Expense', 12.5, 'TRY', 12.5, 'Kira')");
      // The event has a uuid of its own; record_id and the payload repeat the id of the row just
      // inserted.
      session.run("INSERT INTO local_sync_queue (transaction_uuid, table_name, action_type, record_id, payload_json, "
                  "created_at) VALUES ('" +
                  core::new_uuid().toUtf8() + "', 'financial_transactions', 'ADD', '" + id +
                  "', '{\"id\": \"" + id + "\", \"profile_id\": \"" + profile + "\", \"account_id\": \"" + account +
                  "\", \"transaction_date\": \"2026-12-17\", \"transaction_type\": \"Expense\", \"amount\": 12.5, "
                  "\"currency\": \"TRY\", \"base_amount\": 12.5, \"description\": \"Kira\"}', NOW())");
      // Ends the transaction and releases the account row's lock before the next expense takes it.
      session.run("COMMIT");
    }
  }
}

// Benchmarks run in the order they are registered, so the floor sees 100,000 movements and the
// module 101,000. A single iteration keeps that growth to 1%, as each pass leaves its rows behind.
BENCHMARK(BM_RawFloor)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Expenses)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ui::startup::settle_process_locale();  // as the program does after its application object
  // Turns off debug and info messages before seeding, so logging does not add to the timed work;
  // warnings still appear.
  QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
  benchmark::Initialize(&argc, argv);
  seed();
  benchshop::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Module time divided by raw time: 1.50 means the module takes half as long again as the bare
  // statements.
  std::printf("1,000 expenses on 100,000 movements / raw statements: %.2f\n",
              reporter.ratio("BM_Expenses", "BM_RawFloor"));
  teardown();
  testsupport::finish();
  benchmark::Shutdown();
  return 0;
}
