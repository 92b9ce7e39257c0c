#pragma once

// A signed-in shop with cash accounts full of transactions, for the dashboard benchmarks.

#include "core/database/db_adapters.h"
#include "core/records/record.h"
#include "support/window_fixture.h"

#include <QStringList>
#include <QtGlobal>

#include <chrono>
#include <cstdio>

namespace dashboardbench {

class Shop : public testsupport::WindowTest {
 public:
  void TestBody() override {}
  using WindowTest::SetUp;
  using WindowTest::TearDown;
  using WindowTest::open_window;
  using DatabaseTest::db;
  using DatabaseTest::database_name;
  using WindowTest::profile_id;
};

using Clock = std::chrono::steady_clock;
inline double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// RIDODA_BENCH_ROWS_PER_ACCOUNT makes a smaller shop for a quick run.
inline int rows_per_account(int fallback) {
  bool ok = false;
  const int value = qEnvironmentVariableIntValue("RIDODA_BENCH_ROWS_PER_ACCOUNT", &ok);
  return ok && value > 0 ? value : fallback;
}

// Call before the window opens, so it builds a manager for each account and adds no default one.
// Returns the account ids in creation order.
inline QStringList seed_cash_accounts(Shop& shop, int accounts, int rows) {
  core::BaseDBAdapter& db = shop.db();
  const auto start = Clock::now();
  QStringList ids;
  for (int a = 0; a < accounts; ++a) {
    const QString account_id = core::db::new_record_id();
    ids << account_id;
    db.execute_non_query(QStringLiteral("INSERT INTO financial_accounts (id, profile_id, name, type) VALUES (%s, %s, %s, 'cash')"),
                         {account_id, shop.profile_id, QStringLiteral("Kasa %1").arg(a + 1)});
    // One INSERT ... SELECT per account over a generated sequence; stamps interleave over the
    // accounts, so the newest rows are spread over all of them.
    db.execute_non_query(
        QStringLiteral("INSERT INTO financial_transactions (id, profile_id, account_id, transaction_date, transaction_type, "
                       "amount, currency, base_amount, description, created_at) "
                       "SELECT UUID(), %s, %s, DATE('2024-01-01') + INTERVAL (seq % 365) DAY, "
                       "IF(seq % 3 = 0, 'Expense', 'Income'), (seq % 1000) + 0.25, ELT(1 + seq % 3, 'TRY', 'USD', 'EUR'), "
                       "(seq % 1000) + 0.25, CONCAT('İşlem ', seq), "
                       "TIMESTAMP('2024-01-01 00:00:00') + INTERVAL (seq * %s + %s) SECOND "
                       "FROM seq_1_to_%s"),
        {shop.profile_id, account_id, accounts, a, rows});
  }
  std::printf("seeded %d accounts x %d transactions in %.1f s\n", accounts, rows, seconds_since(start));
  return ids;
}

}  // namespace dashboardbench
