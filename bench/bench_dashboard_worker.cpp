// One dashboard worker run over 4 cash accounts holding 1,000,000 transactions, against the plain
// indexed newest-15 query of each account sent raw through Connector/C (and, for context, with the
// grouped balance query added), then the GUI thread's drawing of the snapshot. One run each.

#include "raw_session.h"
#include "core/database/db_adapters.h"
#include "core/records/record.h"
#include "support/test_support.h"
#include "support/window_fixture.h"
#include "modules/cash/financial_transaction_manager.h"
#include "ui/window/main_window.h"
#include "ui/window/main_window_workers.h"
#include "ui/window/ui_builder.h"

#include <QApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTimer>

#include <chrono>
#include <cstdio>

namespace {

constexpr int kAccounts = 4;
// RIDODA_BENCH_ROWS_PER_ACCOUNT makes a smaller shop for a quick run.
const int kRowsPerAccount = [] {
  bool ok = false;
  const int value = qEnvironmentVariableIntValue("RIDODA_BENCH_ROWS_PER_ACCOUNT", &ok);
  return ok && value > 0 ? value : 250000;
}();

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
double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

QStringList seed(Shop& shop) {
  core::BaseDBAdapter& db = shop.db();
  const auto start = Clock::now();
  QStringList ids;
  // The accounts exist before the window opens, so it builds a manager for each.
  for (int a = 0; a < kAccounts; ++a) {
    const QString account_id = core::db::new_record_id();
    ids << account_id;
    db.execute_non_query(QStringLiteral("INSERT INTO financial_accounts (id, profile_id, name, type) VALUES (%s, %s, %s, 'cash')"),
                         {account_id, shop.profile_id, QStringLiteral("Kasa %1").arg(a + 1)});
    // One INSERT ... SELECT per account over a generated sequence; stamps interleave over the accounts.
    db.execute_non_query(
        QStringLiteral("INSERT INTO financial_transactions (id, profile_id, account_id, transaction_date, transaction_type, "
                       "amount, currency, base_amount, description, created_at) "
                       "SELECT UUID(), %s, %s, DATE('2024-01-01') + INTERVAL (seq % 365) DAY, "
                       "IF(seq % 3 = 0, 'Expense', 'Income'), (seq % 1000) + 0.25, ELT(1 + seq % 3, 'TRY', 'USD', 'EUR'), "
                       "(seq % 1000) + 0.25, CONCAT('İşlem ', seq), "
                       "TIMESTAMP('2024-01-01 00:00:00') + INTERVAL (seq * %s + %s) SECOND "
                       "FROM seq_1_to_%s"),
        {shop.profile_id, account_id, kAccounts, a, kRowsPerAccount});
  }
  std::printf("seeded %d accounts x %d transactions in %.1f s\n", kAccounts, kRowsPerAccount, seconds_since(start));
  return ids;
}

// Waits until the window's own refresh cycle is idle, so the measured run has the machine alone.
void settle(ZivazezEdovaRaz& win) {
  win.dashboard_data_timer->stop();
  const auto start = Clock::now();
  while ((win._dashboard_worker || seconds_since(start) < 0.5) && seconds_since(start) < 120)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("HOME", testsupport::temporary_home().toUtf8());
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
  {
    Shop shop;
    shop.SetUp();
    const QStringList accounts = seed(shop);
    auto win = shop.open_window();
    settle(*win);
    benchshop::RawSession raw(testsupport::test_server(), shop.database_name());
    const QByteArray profile = "'" + shop.profile_id.toUtf8() + "'";

    // The worker's whole run: thread start, account lists, balances, newest rows, merge, signal.
    QVariantMap snapshot;
    auto* worker = new DashboardWorker(win.get());
    QObject::connect(worker, &DashboardWorker::data_ready, [&snapshot](const QVariantMap& s) { snapshot = s; });
    QString error;
    QObject::connect(worker, &DashboardWorker::error, [&error](const QString& e) { error = e; });
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    auto start = Clock::now();
    worker->start();
    loop.exec();
    const double run_time = seconds_since(start);
    worker->wait();
    delete worker;
    if (!error.isEmpty()) std::printf("worker error: %s\n", error.toUtf8().constData());

    start = Clock::now();
    qsizetype newest_rows = 0;
    for (const QString& id : accounts)
      newest_rows += raw.run("SELECT * FROM financial_transactions WHERE profile_id = " + profile + " AND account_id = '" +
                             id.toUtf8() + "' AND is_deleted = 0 ORDER BY created_at DESC LIMIT 15");
    const double newest_time = seconds_since(start);

    start = Clock::now();
    for (const QString& id : accounts)
      raw.run("SELECT currency, SUM(CASE WHEN transaction_type = 'Income' THEN amount ELSE -amount END) "
              "FROM financial_transactions WHERE profile_id = " + profile + " AND account_id = '" + id.toUtf8() +
              "' AND is_deleted = 0 GROUP BY currency");
    const double balance_time = seconds_since(start);

    // The worker's share of the newest rows: each account's read through its manager.
    start = Clock::now();
    size_t newest_records = 0;
    for (const QString& id : accounts) newest_records += win->cash_managers->value(id)->get_newest(15).size();
    const double manager_newest_time = seconds_since(start);

    start = Clock::now();
    win->ui_builder->render_dashboard_snapshot(snapshot);
    const double render = seconds_since(start);

    const QVariantList recent = snapshot.value(QStringLiteral("recent_transactions")).toList();
    std::printf("cards %lld, recent %lld (raw newest rows %lld)\n",
                static_cast<long long>(snapshot.value(QStringLiteral("cards")).toList().size()),
                static_cast<long long>(recent.size()), static_cast<long long>(newest_rows));
    std::printf("worker run (off the GUI thread):             %9.4f s\n", run_time);
    std::printf("raw newest-15 per account (%d queries):       %9.4f s   ratio %.1f\n", kAccounts, newest_time,
                run_time / newest_time);
    std::printf("raw newest-15 + grouped balance per account: %9.4f s   ratio %.1f\n", newest_time + balance_time,
                run_time / (newest_time + balance_time));
    std::printf("  of which the newest reads (%zu records):    %9.4f s   ratio %.1f to the raw newest-15\n", newest_records,
                manager_newest_time, manager_newest_time / newest_time);
    std::printf("drawing the snapshot on the GUI thread:      %9.4f s\n", render);
    win.reset();
    shop.TearDown();
  }
  testsupport::finish();
  return 0;
}
