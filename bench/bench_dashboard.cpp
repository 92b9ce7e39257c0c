// The dashboard's synchronous collection over 10 cash accounts holding 1,000,000 transactions,
// against the two queries that give the same figures sent raw through Connector/C: the balances
// grouped per account and currency, and the newest 15 rows (served by the start-up migration's
// profile/deleted/created index). One run each; the ratios are what to watch.

#include "core/database/db_adapters.h"
#include "core/records/record.h"
#include "dashboard_shop.h"
#include "modules/cash/financial_transaction_manager.h"
#include "raw_session.h"
#include "support/test_support.h"
#include "support/window_fixture.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/window/ui_builder.h"
#include "ui/startup/app_startup.h"

#include <QApplication>
#include <QLoggingCategory>

#include <chrono>
#include <cstdio>

namespace {

// Times one dashboard collection on the main thread, then takes the work apart. Raw SQL on a
// separate session gives the floor, and later passes over the window's cash managers time the
// balances, the newest rows and the full reads one by one. The snapshot from the first step is
// kept for the render and for the printed counts. All passes share one database whose balance
// index is dropped and rebuilt between them, so their order decides what each figure means.
constexpr int kAccounts = 10;
// Comes from a helper call, so it is const where kAccounts is constexpr. A result of 100,000 makes
// 10 x 100,000 = 1,000,000 rows.
const int kRowsPerAccount = dashboardbench::rows_per_account(100000);

using dashboardbench::Clock;
using dashboardbench::seconds_since;
using dashboardbench::Shop;

}  // namespace

int main(int argc, char** argv) {
  qputenv("HOME", testsupport::temporary_home().toUtf8());
  // Qt reads this while the application object is constructed, so it has to be set before that;
  // the run then needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ui::startup::settle_process_locale();  // as the program does after its application object
  // Keeps debug and info messages from adding to the measured times; warnings still come through.
  QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
  {
    Shop shop;
    shop.SetUp();
    // Seeded before the window opens, so its start-up already finds the accounts and their rows.
    dashboardbench::seed_cash_accounts(shop, kAccounts, kRowsPerAccount);
    auto win = shop.open_window();
    benchshop::RawSession raw(testsupport::test_server(), shop.database_name());
    // The raw queries are joined as text rather than bound, so the id carries its own SQL quotes.
    const QByteArray profile = "'" + shop.profile_id.toUtf8() + "'";

    auto start = Clock::now();
    const QVariantMap snapshot = testsupport::part<InterfaceBuilder>(*win).collect_dashboard_snapshot();
    const double collection = seconds_since(start);

    start = Clock::now();
    // Income adds and every other type subtracts: 100 of income and 30 of expense give 70. The
    // value kept is the number of result rows, one per account and currency pair.
    const qsizetype grouped = raw.run(
        "SELECT account_id, currency, SUM(CASE WHEN transaction_type = 'Income' THEN amount ELSE -amount END) "
        "FROM financial_transactions WHERE profile_id = " + profile + " AND is_deleted = 0 GROUP BY account_id, currency");
    const double grouped_time = seconds_since(start);

    start = Clock::now();
    // Kept in a variable because the stamp lookup below wraps the same query as a subquery. That
    // lookup runs after newest_time is taken, so it is not counted, and it needs at least one
    // matching row.
    const QByteArray newest_sql = "SELECT * FROM financial_transactions WHERE profile_id = " + profile +
                                  " AND is_deleted = 0 ORDER BY created_at DESC LIMIT 15";
    const qsizetype newest = raw.run(newest_sql);
    const double newest_time = seconds_since(start);
    const QByteArray newest_stamp = raw.column("SELECT created_at FROM (" + newest_sql + ") AS n LIMIT 1").front();

    // Where the collection's time goes: the balances alone (first without their covering index),
    // then the full reads alone.
    shop.db().execute_non_query(QStringLiteral("DROP INDEX idx_transactions_balance ON financial_transactions"));
    // The clock starts after the DROP INDEX, which leaves the schema change out of the balance
    // time.
    start = Clock::now();
    for (cash::FinancialTransactionManager* manager : *testsupport::part<AppServices>(*win).cash_managers)
      manager->calculate_balance();
    const double balances_time = seconds_since(start);
    start = Clock::now();
    // Sums what the managers return, at most 15 each, so 10 accounts give up to 150 records.
    size_t newest_read = 0;
    for (cash::FinancialTransactionManager* manager : *testsupport::part<AppServices>(*win).cash_managers)
      newest_read += manager->get_newest(15).size();
    const double newest_reads_time = seconds_since(start);
    start = Clock::now();
    size_t rows_read = 0;
    for (cash::FinancialTransactionManager* manager : *testsupport::part<AppServices>(*win).cash_managers)
      rows_read += manager->get_all().size();
    const double get_all_time = seconds_since(start);
    // The program's covering index back: the balance reads the index alone.
    shop.db().execute_non_query(QStringLiteral(
        "CREATE INDEX idx_transactions_balance ON financial_transactions "
        "(profile_id, account_id, is_deleted, currency, transaction_type, amount)"));
    // Restarted after the CREATE INDEX, since building the index over all rows would otherwise
    // swamp the balance reads.
    start = Clock::now();
    for (cash::FinancialTransactionManager* manager : *testsupport::part<AppServices>(*win).cash_managers)
      manager->calculate_balance();
    const double covered_balances_time = seconds_since(start);

    // Draws the snapshot collected at the start, so no collection time is mixed into this figure.
    start = Clock::now();
    testsupport::part<InterfaceBuilder>(*win).render_dashboard_snapshot(snapshot);
    const double render = seconds_since(start);

    const QVariantList cards = snapshot.value(QStringLiteral("cards")).toList();
    const QVariantList recent = snapshot.value(QStringLiteral("recent_transactions")).toList();
    std::printf("cards %lld, recent %lld (raw: %lld balance rows, %lld newest)\n", static_cast<long long>(cards.size()),
                static_cast<long long>(recent.size()), static_cast<long long>(grouped), static_cast<long long>(newest));
    // first() needs a non-empty list. Equal stamps on both sides show that the collection and the
    // raw query agree on the newest row.
    if (!recent.isEmpty())
      std::printf("newest stamp: collection %s, raw %s\n",
                  recent.first().toMap().value(QStringLiteral("created_at")).toString().toUtf8().constData(),
                  newest_stamp.constData());
    std::printf("collection (update_dashboard_data without drawing): %9.3f s\n", collection);
    // Ratios divide the collection by the raw time: 2.0 s against 0.5 s prints 4.0, and lower is
    // better.
    std::printf("raw grouped balance query:                        %9.3f s   ratio %.1f\n", grouped_time,
                collection / grouped_time);
    std::printf("raw newest-15 query:                              %9.3f s   ratio %.1f\n", newest_time,
                collection / newest_time);
    std::printf("both raw queries:                                 %9.3f s   ratio %.1f\n", grouped_time + newest_time,
                collection / (grouped_time + newest_time));
    // These parts were timed in passes of their own after the collection, so they need not add up
    // to its time.
    std::printf("  of which the 10 balance queries, no covering index: %9.3f s\n", balances_time);
    std::printf("  of which the 10 newest reads (%zu records):      %9.3f s\n", newest_read, newest_reads_time);
    std::printf("the 10 full reads, for comparison (%zu records): %9.3f s\n", rows_read, get_all_time);
    std::printf("the 10 balance queries with their covering index: %9.3f s\n", covered_balances_time);
    std::printf("render of the snapshot:                           %9.3f s\n", render);
    // The window goes before TearDown(), while the shop it was opened from is still set up.
    win.reset();
    shop.TearDown();
  }
  testsupport::finish();
  return 0;
}
