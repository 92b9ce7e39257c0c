// One dashboard worker run over 4 cash accounts holding 1,000,000 transactions, against the plain
// indexed newest-15 query of each account sent raw through Connector/C (and, for context, with the
// grouped balance query added), then the GUI thread's drawing of the snapshot, and the wait for a
// run stopped halfway through. One run each.

#include "core/database/db_adapters.h"
#include "core/records/record.h"
#include "dashboard_shop.h"
#include "modules/cash/financial_transaction_manager.h"
#include "raw_session.h"
#include "support/test_support.h"
#include "support/window_fixture.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/dashboard/dashboard_worker.h"
#include "ui/window/ui_builder.h"
#include "ui/startup/app_startup.h"

#include <QApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr int kAccounts = 4;
const int kRowsPerAccount = dashboardbench::rows_per_account(250000);

using dashboardbench::Clock;
using dashboardbench::seconds_since;
using dashboardbench::Shop;

// Waits until the window's own refresh cycle is idle, so the measured run has the machine alone.
void settle(ZivazezEdovaRaz& win) {
  testsupport::dashboard_data_timer(win)->stop();
  const auto start = Clock::now();
  while ((testsupport::dashboard_worker(win) || seconds_since(start) < 0.5) && seconds_since(start) < 120)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("HOME", testsupport::temporary_home().toUtf8());
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ui::startup::settle_process_locale();  // as the program does after its application object
  QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
  {
    Shop shop;
    shop.SetUp();
    const QStringList accounts = dashboardbench::seed_cash_accounts(shop, kAccounts, kRowsPerAccount);
    auto win = shop.open_window();
    settle(*win);
    benchshop::RawSession raw(testsupport::test_server(), shop.database_name());
    const QByteArray profile = "'" + shop.profile_id.toUtf8() + "'";

    // The worker's whole run: thread start, account lists, balances, newest rows, merge, signal.
    QVariantMap snapshot;
    auto* worker = new DashboardWorker(&testsupport::part<AppServices>(*win));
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
    for (const QString& id : accounts)
      newest_records += testsupport::part<AppServices>(*win).cash_managers->value(id)->get_newest(15).size();
    const double manager_newest_time = seconds_since(start);

    start = Clock::now();
    testsupport::part<InterfaceBuilder>(*win).render_dashboard_snapshot(snapshot);
    const double render = seconds_since(start);

    // A run stopped halfway through its balances, as closing the window soon after it opened does:
    // how long the stopping thread then waits for it.
    double stop_wait = 0;
    {
      auto stopped = std::make_unique<DashboardWorker>(&testsupport::part<AppServices>(*win));
      bool emitted = false;
      QObject::connect(stopped.get(), &DashboardWorker::data_ready, [&emitted](const QVariantMap&) { emitted = true; });
      const auto begun = Clock::now();
      stopped->start();
      while (seconds_since(begun) < run_time / 2) QThread::msleep(1);
      start = Clock::now();
      stopped->stop();
      stopped->wait();
      stop_wait = seconds_since(start);
      QCoreApplication::processEvents();
      if (emitted) std::printf("stopped worker emitted a snapshot\n");
    }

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
    std::printf("waiting for a run stopped halfway:           %9.4f s   (the run alone %.4f s)\n", stop_wait,
                run_time);
    win.reset();
    shop.TearDown();
  }
  testsupport::finish();
  return 0;
}
