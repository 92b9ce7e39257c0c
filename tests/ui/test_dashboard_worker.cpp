// The dashboard worker on the real database (cards, newest rows, rates, interruption, errors), the
// window's refresh cycle around it, and the clock line.

#include "ui/dashboard/dashboard_worker.h"

#include "core/errors.h"
#include "core/json_writer.h"
#include "modules/cash/account_managers.h"
#include "modules/cash/currency_manager.h"
#include "modules/cash/financial_transaction_manager.h"
#include "support/fixed_clock.h"
#include "support/screenshot.h"
#include "support/window_fixture.h"
#include "ui/dashboard/dashboard_clock.h"
#include "ui/dashboard/dashboard_snapshot.h"
#include "ui/window/main_window.h"
#include "ui/window/ui_builder.h"
#include "support/window_settled.h"

#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QSemaphore>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

using testsupport::WindowTest;

// What one worker run emitted.
struct RunResult {
  // Empty until data_ready arrives, so a test can tell a run that emitted nothing from one that
  // emitted an empty map.
  std::optional<QVariantMap> snapshot;
  QStringList errors;
  // Stays false when the time limit in run_worker ended the loop before the thread did.
  bool finished = false;
};

// Runs the worker on its own thread and spins a local event loop until that thread ends. The two
// connections below name no receiver, so Qt calls those lambdas directly in the emitting thread;
// `result` is therefore handed back only after wait() has joined it.
RunResult run_worker(DashboardWorker* worker) {
  RunResult result;
  QObject::connect(worker, &DashboardWorker::data_ready, [&result](const QVariantMap& s) { result.snapshot = s; });
  QObject::connect(worker, &DashboardWorker::error, [&result](const QString& e) { result.errors << e; });
  QEventLoop loop;
  // With `loop` as the receiver this lambda is queued to the calling thread. A worker that ends
  // before exec() is entered is not missed, because the queued call is delivered as soon as the
  // loop runs.
  QObject::connect(worker, &QThread::finished, &loop, [&] {
    result.finished = true;
    loop.quit();
  });
  // Ends the loop after 20 seconds; `finished` is then still false, and the tests that assert it
  // fail.
  QTimer::singleShot(20000, &loop, &QEventLoop::quit);
  worker->start();
  loop.exec();
  // The lambdas hold a reference to `result`, so the thread has to be over before the function
  // returns it.
  worker->wait();
  return result;
}

// Keeps the snapshot's row order, so one comparison checks both which rows were chosen and how
// they are sorted. A missing key gives an empty list.
QStringList descriptions(const QVariantMap& snapshot) {
  QStringList out;
  for (const QVariant& t : snapshot.value("recent_transactions").toList()) out << t.toMap().value("description").toString();
  return out;
}

// Joins two sequences of 100,000 numbers: 10,000,000,000 pairs, less the 100,000 equal ones, leave
// 9,999,900,000 to add up. That keeps the statement running long enough to be stopped in the
// middle.
const QString kLongRead = QStringLiteral(
    "SELECT SUM(a.seq + b.seq) AS total FROM seq_1_to_100000 AS a, seq_1_to_100000 AS b WHERE a.seq <> b.seq");

// Whether that read runs on the server now.
bool long_read_running(core::BaseDBAdapter& db) {
  // The pattern is the opening of kLongRead and must change with it. It is anchored at the start
  // of the statement, and this query opens with SELECT COUNT, so it does not count itself.
  const auto row = db.fetch_one(
      QStringLiteral("SELECT COUNT(*) AS n FROM information_schema.PROCESSLIST WHERE INFO LIKE %s"),
      {QStringLiteral("SELECT SUM(a.seq + b.seq) AS total%")});
  // No row at all reads as "not running".
  return row && row->value(QStringLiteral("n")).toLongLong() > 0;
}

// A transaction manager whose balance read can fail, block, run long or ask its thread to stop.
class ScriptedTransactions : public cash::FinancialTransactionManager {
 public:
  using FinancialTransactionManager::FinancialTransactionManager;
  // Runs on the worker's thread. The read is counted before anything can block or throw, so a test
  // that sees the counter move knows the worker is inside this call. The switches then act in the
  // order written, and with none set the real balance is returned.
  QMap<QString, double> calculate_balance(core::Cursor* cursor = nullptr) override {
    ++balance_reads;
    // Only the first read waits, so a rerun on the same manager passes straight through.
    if (block_first && balance_reads == 1) gate.acquire();
    if (long_read) db.fetch_one(kLongRead);
    // Sets the flag on the calling thread, which is the worker itself, and then goes on to return
    // a normal balance. The run can therefore end early only where the worker looks at the flag.
    if (interrupt) QThread::currentThread()->requestInterruption();
    if (fail_balance) throw core::DatabaseError(QStringLiteral("bağlantı koptu"));
    return FinancialTransactionManager::calculate_balance(cursor);
  }
  // Fails apart from the balance, so a test can break the row list while the balances still read.
  RecordList get_newest(int limit) override {
    if (fail_rows) throw core::DatabaseError(QStringLiteral("satırlar okunamadı"));
    return FinancialTransactionManager::get_newest(limit);
  }
  // Atomic because the worker's thread increments it while the test polls it.
  std::atomic<int> balance_reads{0};
  // This switch and those below are plain fields without a lock: the tests set them while no
  // worker is running, and starting the thread makes the values visible to it.
  bool block_first = false;
  // Sums for minutes on the server first, as a balance over a ten-year ledger takes seconds.
  bool long_read = false;
  bool interrupt = false;
  bool fail_balance = false;
  bool fail_rows = false;
  // Starts with no permits, so a blocked read waits until the test calls release(). A test that
  // sets block_first has to release it, or TearDown waits in vain for the worker to end.
  QSemaphore gate;
};

// Put in place of the window's account manager while a worker is made, so that the run fails on
// the account list before it has any account.
class FailingCashAccounts : public cash::CashAccountManager {
 public:
  using CashAccountManager::CashAccountManager;
  RecordList get_all() override { throw core::DatabaseError(QStringLiteral("hesaplar okunamadı")); }
};

// Opens a real window, lets its own start-up work die down, and then swaps scripted managers into
// the window's maps for one cash and one card account. The maps hold plain pointers while the
// fixture owns the objects, so each entry must leave the maps before its manager is destroyed.
class DashboardWorkerTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    win = open_window();
    // The start-up load and the window's own first refresh are over before a test starts.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !win->_startup_phase && !win->_dashboard_worker; }, 60000));
    // The pages' first refresh is a 300 ms timer started before now.
    ASSERT_TRUE(testsupport::wait_past_timers(400));
    // The timer just waited out may have started another refresh, so the wait for an idle window
    // is repeated.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !win->_dashboard_worker; }, 60000));
    // From here on a periodic refresh cannot add balance reads to the ones the tests count.
    win->dashboard_data_timer->stop();
    cash_id = win->cash_account_manager->get_all().at(0).id;
    // The tests expect exactly two cards, the cash account the window already has and this one.
    win->card_account_manager->add_item(core::db::CardAccount{.name = "POS Kartı"});
    card_id = win->card_account_manager->get_all().at(0).id;
    cash = std::make_unique<ScriptedTransactions>(*win->data_manager, "cash_transactions_" + cash_id);
    card = std::make_unique<ScriptedTransactions>(*win->data_manager, "card_transactions_" + card_id);
    // Kept so TearDown can put it back. The card entry is simply removed instead.
    real_cash = win->cash_managers->value(cash_id);
    (*win->cash_managers)[cash_id] = cash.get();
    (*win->card_managers)[card_id] = card.get();
  }
  // The order matters: a running worker may still be using the scripted managers, so it must end
  // first; then the maps let go of them, and only then is the window closed. The managers
  // themselves live on until the fixture is destroyed.
  void TearDown() override {
    EXPECT_TRUE(QTest::qWaitFor([this] { return !win->_dashboard_worker; }, 60000));
    (*win->cash_managers)[cash_id] = real_cash;
    win->card_managers->remove(card_id);
    // Set only by the tests that call add_second_account.
    if (!second_id.isEmpty()) win->cash_managers->remove(second_id);
    win.reset();
    WindowTest::TearDown();
  }
  // Writes straight to the table, past the managers. All rows share one transaction_date, so only
  // `stamp` separates them in time, and with the default amount of 1.0 an account's TRY balance
  // equals its number of rows.
  void add_row(const QString& account, const QString& stamp, const QString& description, const QString& type = "Income",
               double amount = 1.0, const QString& currency = "TRY") {
    db().execute(QStringLiteral("INSERT INTO financial_transactions (id, profile_id, account_id, transaction_date, "
                                "transaction_type, amount, currency, base_amount, description, created_at) "
                                "VALUES (UUID(), %s, %s, '2024-05-01', %s, %s, %s, %s, %s, %s)"),
                 {win->data_manager->profile_id, account, type, amount, currency, amount, description, stamp});
  }
  // A second cash account with scripted reads; `read_first` is the account the worker reads first.
  void add_second_account() {
    win->cash_account_manager->add_item(core::db::CashAccount{.name = "Yedek Kasa"});
    // With two cash accounts in the list, the one that is not cash_id is the new one.
    for (const auto& account : win->cash_account_manager->get_all())
      if (account.id != cash_id) second_id = account.id;
    // A failed ASSERT leaves only this helper, which is why its callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_FALSE(second_id.isEmpty());
    second = std::make_unique<ScriptedTransactions>(*win->data_manager, "cash_transactions_" + second_id);
    (*win->cash_managers)[second_id] = second.get();
    // The list's order decides who is read first, and the new account may land on either side of
    // the old one. Tests therefore go by read_first and read_later, not by `cash` and `second`.
    const bool cash_first = win->cash_account_manager->get_all().at(0).id == cash_id;
    read_first = cash_first ? cash.get() : second.get();
    read_later = cash_first ? second.get() : cash.get();
  }
  testsupport::OwnedWindow win;
  QString cash_id, card_id, second_id;
  // Owners of the managers that the window's maps point to.
  std::unique_ptr<ScriptedTransactions> cash, card, second;
  // Points at `cash` or `second`, and stays null until add_second_account has run.
  ScriptedTransactions* read_first = nullptr;
  ScriptedTransactions* read_later = nullptr;
  // The window's own manager for cash_id, not owned here.
  cash::FinancialTransactionManager* real_cash = nullptr;
};

TEST_F(DashboardWorkerTest, CardsBalancesAndNewestFifteenAcrossTwoAccounts) {
  // 18 rows: the cash account's at even minutes, the card's at odd ones, one stamp shared.
  for (int i = 0; i < 9; ++i) add_row(cash_id, QString("2024-05-01 10:%1:00").arg(i * 2, 2, 10, QChar('0')), QString("k%1").arg(i));
  // Minutes are padded to two digits so the stamps also sort as text: c0 is 10:01 and c7 is 10:15,
  // between k0 at 10:00 and k8 at 10:16.
  for (int i = 0; i < 8; ++i) add_row(card_id, QString("2024-05-01 10:%1:00").arg(i * 2 + 1, 2, 10, QChar('0')), QString("c%1").arg(i));
  // The row with the shared stamp is also the only expense and the only one in EUR, so it checks
  // the sign and the split by currency as well.
  add_row(card_id, "2024-05-01 10:16:00", "c-same", "Expense", 250.5, "EUR");

  auto worker = std::make_unique<DashboardWorker>(win.get());
  const RunResult run = run_worker(worker.get());
  ASSERT_TRUE(run.finished);
  ASSERT_TRUE(run.snapshot) << run.errors.join("; ").toStdString();
  EXPECT_TRUE(run.errors.isEmpty());
  const QVariantList cards = run.snapshot->value("cards").toList();
  ASSERT_EQ(cards.size(), 2);
  EXPECT_EQ(cards[0].toMap().value("id"), "cash_" + cash_id);
  EXPECT_EQ(cards[0].toMap().value("subtitle"), "Nakit");
  // Nine incomes of 1.0 make 9.0.
  EXPECT_EQ(cards[0].toMap().value("balances").toMap(), (QVariantMap{{"TRY", 9.0}}));
  EXPECT_EQ(cards[1].toMap().value("id"), "card_" + card_id);
  EXPECT_EQ(cards[1].toMap().value("title"), "POS Kartı");
  EXPECT_EQ(cards[1].toMap().value("subtitle"), "Kart");
  // Eight incomes of 1.0 TRY, and the expense of 250.5 counted as negative under its own currency.
  EXPECT_EQ(cards[1].toMap().value("balances").toMap(), (QVariantMap{{"TRY", 8.0}, {"EUR", -250.5}}));
  // The 15 greatest stamps, newest first; the shared stamp keeps account order (cash first).
  EXPECT_EQ(descriptions(*run.snapshot), (QStringList{"k8", "c-same", "c7", "k7", "c6", "k6", "c5", "k5", "c4", "k4",
                                                      "c3", "k3", "c2", "k2", "c1"}));
  // Index 1 is c-same, because k8 takes index 0 for the shared stamp. Three of the 18 rows fall
  // off the end: k1, c0 and k0.
  const QVariantMap first = run.snapshot->value("recent_transactions").toList().at(1).toMap();
  EXPECT_EQ(first.value("created_at").toString(), "2024-05-01 10:16:00");
  EXPECT_EQ(first.value("transaction_type"), "Expense");
  EXPECT_DOUBLE_EQ(first.value("original_amount").toDouble(), 250.5);
  EXPECT_EQ(first.value("currency"), "EUR");
  EXPECT_EQ(run.snapshot->value("display_currency"), win->display_currency);
}

TEST_F(DashboardWorkerTest, NarrowedEmployeeSeesOnlyAllowedAccounts) {
  add_row(cash_id, "2024-05-01 10:00:00", "kasa");
  // The card's row is the newer one, so it would head the list if the account filter let it
  // through.
  add_row(card_id, "2024-05-01 11:00:00", "kart");
  win->current_user = employee_user("Ayşe", {"ALL"}, {}, {cash_id}, {});
  auto worker = std::make_unique<DashboardWorker>(win.get());
  const RunResult run = run_worker(worker.get());
  ASSERT_TRUE(run.snapshot);
  const QVariantList cards = run.snapshot->value("cards").toList();
  ASSERT_EQ(cards.size(), 1);
  EXPECT_EQ(cards[0].toMap().value("id"), "cash_" + cash_id);
  EXPECT_EQ(descriptions(*run.snapshot), QStringList{"kasa"});

  // No allowed account at all: no card and no row, the rates and currency still there.
  win->current_user = employee_user("Ayşe", {"ALL"});
  auto none = std::make_unique<DashboardWorker>(win.get());
  const RunResult empty = run_worker(none.get());
  ASSERT_TRUE(empty.snapshot);
  EXPECT_TRUE(empty.snapshot->value("cards").toList().isEmpty());
  EXPECT_TRUE(empty.snapshot->value("recent_transactions").toList().isEmpty());
  EXPECT_TRUE(empty.snapshot->contains("rates"));
  EXPECT_EQ(empty.snapshot->value("display_currency"), win->display_currency);
}

// Two accounts without a usable balance that must look different: a read that throws marks its own
// card with balance_error, while an account with no manager gets a card with no balances and no
// error mark. Neither ends the run or emits error.
TEST_F(DashboardWorkerTest, FailingBalanceAndAccountWithoutManager) {
  add_row(cash_id, "2024-05-01 10:00:00", "kasa");
  add_row(card_id, "2024-05-01 11:00:00", "kart");
  cash->fail_balance = true;
  // TearDown removes the same key again, which does nothing when it is already gone.
  win->card_managers->remove(card_id);
  auto worker = std::make_unique<DashboardWorker>(win.get());
  const RunResult run = run_worker(worker.get());
  ASSERT_TRUE(run.snapshot);
  EXPECT_TRUE(run.errors.isEmpty());
  const QVariantList cards = run.snapshot->value("cards").toList();
  ASSERT_EQ(cards.size(), 2);
  EXPECT_TRUE(cards[0].toMap().value("balance_error").toBool());
  EXPECT_FALSE(cards[1].toMap().value("balance_error").toBool());
  EXPECT_TRUE(cards[1].toMap().value("balances").toMap().isEmpty());
  // The failing balance's rows still list; the account without a manager adds none.
  EXPECT_EQ(descriptions(*run.snapshot), QStringList{"kasa"});
  // Drawn, the failing card reads "—".
  win->ui_builder->render_dashboard_snapshot(*run.snapshot);
  EXPECT_EQ(win->ui_builder->dashboard_widgets.value("cash_" + cash_id)->findChild<QLabel*>("val")->text(), "—");
}

// The worker is made before the rates are replaced and run afterwards. Had it looked at the
// manager during the run, the snapshot would hold the single USD entry written below.
TEST_F(DashboardWorkerTest, RatesAreADeepCopyTakenWhenTheWorkerIsMade) {
  ASSERT_TRUE(win->currency_manager->_fetch_all_rates());
  const auto before = win->currency_manager->rates_cache();
  ASSERT_TRUE(before && !before->empty());
  auto worker = std::make_unique<DashboardWorker>(win.get());
  // The GUI thread replaces the document after the worker was made.
  QFile cache(win->currency_manager->cache_file());
  ASSERT_TRUE(cache.open(QIODevice::WriteOnly | QIODevice::Truncate));
  cache.write(R"({"USD": {"Alış": "1", "Satış": "1"}})");
  cache.close();
  win->currency_manager->_load_rates_from_disk();
  // A different pointer shows that the reload put a new document in place, so the final comparison
  // really is between old and new rates.
  ASSERT_NE(win->currency_manager->rates_cache(), before);
  const RunResult run = run_worker(worker.get());
  ASSERT_TRUE(run.snapshot);
  EXPECT_EQ(run.snapshot->value("rates").toMap(), core::json::to_variant(*before).toMap());
}

TEST_F(DashboardWorkerTest, InterruptionBeforeTheSecondAccountEmitsNothing) {
  ASSERT_NO_FATAL_FAILURE(add_second_account());
  // The first account's balance read asks the thread to stop; the second account is never read.
  read_first->interrupt = true;
  auto worker = std::make_unique<DashboardWorker>(win.get());
  const RunResult run = run_worker(worker.get());
  EXPECT_TRUE(run.finished);
  EXPECT_FALSE(run.snapshot);
  EXPECT_TRUE(run.errors.isEmpty());
  // One read on the first account and none on the other shows where the run stopped. The empty
  // error list shows it was not a failure that ended it.
  EXPECT_EQ(read_first->balance_reads.load(), 1);
  EXPECT_EQ(read_later->balance_reads.load(), 0);
}

// Stopped while the first account's balance is still being summed on the server, as when the
// window closes soon after opening a long ledger: the read ends there, the other account is never
// read and the run emits nothing. The window's shutdown stops it the same way and draws nothing.
TEST_F(DashboardWorkerTest, StopEndsTheRunningReadAndEmitsNothing) {
  ASSERT_NO_FATAL_FAILURE(add_second_account());
  read_first->long_read = true;

  auto worker = std::make_unique<DashboardWorker>(win.get());
  RunResult run;
  // Connected by hand, since run_worker would block until the end and this test has to act during
  // the run. The lambdas write from the worker's thread, so `run` is read only after wait() has
  // succeeded.
  QObject::connect(worker.get(), &DashboardWorker::data_ready, [&run](const QVariantMap& s) { run.snapshot = s; });
  QObject::connect(worker.get(), &DashboardWorker::error, [&run](const QString& e) { run.errors << e; });
  worker->start();
  // Stopping is only worth testing once the statement is really on the server; earlier, the run
  // could end without ever having a read to break off.
  ASSERT_TRUE(QTest::qWaitFor([&] { return long_read_running(db()); }, 60000));
  worker->stop();
  ASSERT_TRUE(worker->wait(30000));
  EXPECT_FALSE(run.snapshot);
  EXPECT_TRUE(run.errors.isEmpty());
  EXPECT_EQ(read_first->balance_reads.load(), 1);
  EXPECT_EQ(read_later->balance_reads.load(), 0);
  // The server lists a killed statement a moment longer.
  EXPECT_TRUE(QTest::qWaitFor([this] { return !long_read_running(db()); }, 60000));

  // The window's own run, stopped by its shutdown.
  add_row(cash_id, "2024-05-01 10:00:00", "kasa");
  // long_read is still set on read_first, so the window's own refresh gets stuck in the same
  // statement.
  win->tabs->setCurrentIndex(0);
  win->_refresh_dashboard_widgets();
  // A QPointer turns null if the window deletes the worker during shutdown, so the check below
  // accepts either a deleted or a finished one.
  QPointer<DashboardWorker> running = win->_dashboard_worker;
  ASSERT_TRUE(running);
  ASSERT_TRUE(QTest::qWaitFor([&] { return long_read_running(db()); }, 60000));
  win->_shutdown_runtime_services();
  EXPECT_TRUE(!running || running->isFinished());
  EXPECT_TRUE(QTest::qWaitFor([this] { return !long_read_running(db()); }, 60000));
  // Delivers signals still queued for the window, so a late result would be drawn before the table
  // is checked. The row added above would then show up in it.
  QCoreApplication::processEvents();
  EXPECT_EQ(win->ui_builder->dash_trans_table->rowCount(), 0);
}

// Unlike a failing balance, which stays on its card, a failure in either list ends the run: no
// snapshot, and one error carrying the exception's text.
TEST_F(DashboardWorkerTest, FailedReadsEndTheRunWithAnError) {
  // Transactions that cannot be read.
  cash->fail_rows = true;
  auto worker = std::make_unique<DashboardWorker>(win.get());
  RunResult run = run_worker(worker.get());
  EXPECT_TRUE(run.finished);
  EXPECT_FALSE(run.snapshot);
  EXPECT_EQ(run.errors, QStringList{"satırlar okunamadı"});
  cash->fail_rows = false;

  // The account list that cannot be read.
  FailingCashAccounts failing(*win->data_manager);
  cash::CashAccountManager* real_accounts = win->cash_account_manager;
  // Swapped in only while the worker is made, because that is when it picks up the manager.
  // `failing` is declared before the worker and so outlives it.
  win->cash_account_manager = &failing;
  auto second = std::make_unique<DashboardWorker>(win.get());
  win->cash_account_manager = real_accounts;
  run = run_worker(second.get());
  EXPECT_FALSE(run.snapshot);
  EXPECT_EQ(run.errors, QStringList{"hesaplar okunamadı"});
}

// ---- the refresh cycle ----

TEST_F(DashboardWorkerTest, NoWorkerOnAnotherTabOrBeforeTheDashboardIsBuilt) {
  // Away from the dashboard tab a request is dropped outright: no worker starts and nothing is
  // marked as pending.
  win->tabs->setCurrentIndex(1);
  win->_refresh_dashboard_widgets();
  EXPECT_FALSE(win->_dashboard_worker);
  EXPECT_FALSE(win->_dashboard_refresh_pending);

  win->tabs->setCurrentIndex(0);
  InterfaceBuilder* helper = win->dashboard_ui_helper;
  // Stands for a dashboard that is not built yet. The pointer is put back at the end so the window
  // closes with it in place.
  win->dashboard_ui_helper = nullptr;
  win->_refresh_dashboard_widgets();
  EXPECT_FALSE(win->_dashboard_worker);
  win->dashboard_ui_helper = helper;
}

// Three requests give two runs: the first is held inside its balance read while the other two only
// set the one pending flag. The read counter, 1 and then 2, is what proves the number of runs.
TEST_F(DashboardWorkerTest, RequestsWhileRunningFoldIntoOneRerun) {
  win->tabs->setCurrentIndex(0);
  add_row(cash_id, "2024-05-01 10:00:00", "kasa");
  cash->block_first = true;
  win->_refresh_dashboard_widgets();
  QPointer<DashboardWorker> first = win->_dashboard_worker;
  ASSERT_TRUE(first);
  // Waits until the first run is held at the gate, so the next two requests certainly arrive while
  // it is running.
  ASSERT_TRUE(QTest::qWaitFor([this] { return cash->balance_reads.load() > 0; }, 60000));
  win->_refresh_dashboard_widgets();
  win->_refresh_dashboard_widgets();
  EXPECT_EQ(win->_dashboard_worker.data(), first.data());
  EXPECT_TRUE(win->_dashboard_refresh_pending);

  // The first run ends: exactly one new worker starts on the next pass of the event loop.
  QList<DashboardWorker*> started;
  // Lets the first read go on. The rerun's read is number 2, which block_first does not hold.
  cash->gate.release();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        // Sampled once per poll, so a rerun that starts and ends between two polls is not caught.
        if (win->_dashboard_worker && win->_dashboard_worker.data() != first.data() &&
            !started.contains(win->_dashboard_worker.data()))
          started << win->_dashboard_worker.data();
        // All of it has to hold at once: both reads made, no worker left, the first one deleted,
        // and the row drawn.
        return cash->balance_reads.load() == 2 && !win->_dashboard_worker && !first &&
               win->ui_builder->dash_trans_table->rowCount() == 1;
      },
      60000));
  QCoreApplication::processEvents();
  EXPECT_FALSE(first);  // handed to deletion
  // At most one, not exactly one, because the polling above can miss a short run.
  EXPECT_LE(started.size(), 1);
  EXPECT_EQ(cash->balance_reads.load(), 2);
  EXPECT_FALSE(win->_dashboard_refresh_pending);
  EXPECT_EQ(win->ui_builder->dash_trans_table->rowCount(), 1);
}

// A request made during a run must not start a rerun for a tab nobody sees, yet it must not be
// lost either: the flag stays set after the first worker is gone.
TEST_F(DashboardWorkerTest, PendingRequestWaitsWhileAnotherTabIsShown) {
  win->tabs->setCurrentIndex(0);
  cash->block_first = true;
  win->_refresh_dashboard_widgets();
  QPointer<DashboardWorker> first = win->_dashboard_worker;
  ASSERT_TRUE(first);
  win->_refresh_dashboard_widgets();
  ASSERT_TRUE(win->_dashboard_refresh_pending);
  win->tabs->setCurrentIndex(1);
  cash->gate.release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !first; }, 60000));
  // A rerun would start on the next pass of the event loop.
  QCoreApplication::processEvents();
  EXPECT_FALSE(win->_dashboard_worker);
  EXPECT_TRUE(win->_dashboard_refresh_pending);
  // Only the first run has read the balance.
  EXPECT_EQ(cash->balance_reads.load(), 1);
}

TEST_F(DashboardWorkerTest, SupersededResultsAreDroppedAndDrawingErrorsLoggedOnce) {
  win->tabs->setCurrentIndex(0);
  InterfaceBuilder* b = win->ui_builder.get();
  // Empties the table, so that any row found later was drawn by the calls below.
  b->render_dashboard_snapshot(QVariantMap{{"recent_transactions", QVariantList{}}});
  ASSERT_EQ(b->dash_trans_table->rowCount(), 0);
  // Neither worker is started. They serve only as senders, one the window regards as its current
  // worker and one it does not.
  DashboardWorker current(win.get());
  DashboardWorker stale(win.get());
  win->_dashboard_worker = &current;
  const QVariantMap one_row{
      {"recent_transactions", QVariantList{QVariantMap{{"created_at", "2024-05-01 10:00:00"}, {"description", "x"}}}}};
  // Collects the log from here on, so that each message can be counted.
  testsupport::LogLines log;
  win->_on_dashboard_data_ready(&stale, one_row);
  win->_on_dashboard_worker_error(&stale, "eski hata");
  EXPECT_EQ(b->dash_trans_table->rowCount(), 0);
  // The stale worker's error leaves no trace in the log either, so only the current run can
  // report.
  EXPECT_EQ(log.count_containing("eski hata"), 0);

  win->_on_dashboard_data_ready(&current, one_row);
  EXPECT_EQ(b->dash_trans_table->rowCount(), 1);
  win->_on_dashboard_worker_error(&current, "yeni hata");
  EXPECT_EQ(log.count_containing("Dashboard background refresh error: yeni hata"), 1);
  // A card that is no map cannot be drawn: logged once, nothing else.
  win->_on_dashboard_data_ready(&current, QVariantMap{{"cards", QVariantList{42}}});
  EXPECT_EQ(log.count_containing("Dashboard UI render failed: "), 1);
  // Both workers are locals of this test, and TearDown waits for this pointer to be empty.
  win->_dashboard_worker = nullptr;
}

// ---- the clock ----

TEST_F(DashboardWorkerTest, ClockLineAndItsFallback) {
  // A leap day with a one-digit hour, minute and second, so month and day names and the zero
  // padding are all checked in one line.
  testsupport::FixedClock clock(QDateTime(QDate(2024, 2, 29), QTime(9, 5, 7)));
  win->_update_dashboard_datetime();
  ASSERT_TRUE(win->dashboard_date_label);
  EXPECT_EQ(win->dashboard_date_label->text(), "29 Şubat 2024 Perşembe - 09:05:07");
  EXPECT_EQ(win->dashboard_date_label->textFormat(), Qt::PlainText);
  // A one-digit day this time, which shows that the day is padded too.
  clock.set(QDateTime(QDate(2024, 12, 1), QTime(23, 0, 0)));
  win->_update_dashboard_datetime();
  EXPECT_EQ(win->dashboard_date_label->text(), "01 Aralık 2024 Pazar - 23:00:00");

  // The replacement throws, which pushes the clock to its fallback of digits only. The call
  // returns the earlier format so it can be put back.
  const DashboardClockFormat previous = install_dashboard_clock_format(
      [](const QDateTime&) -> QString { throw core::RidodaError(QStringLiteral("yerel ayar yok")); });
  win->_update_dashboard_datetime();
  // Put back before the check, so a failure there cannot leave the throwing format in place for
  // later tests.
  install_dashboard_clock_format(previous);
  EXPECT_EQ(win->dashboard_date_label->text(), "01.12.2024 23:00:00");

  // Without the label the clock does nothing.
  QLabel* label = win->dashboard_date_label;
  // Taken away only for this one call, which must get by without the label, and then put back.
  win->dashboard_date_label = nullptr;
  win->_update_dashboard_datetime();
  win->dashboard_date_label = label;
}

TEST_F(DashboardWorkerTest, DashboardScreenshot) {
  // Odd numbers go to the card account and even ones to cash. Numbers 0 and 3 are expenses, and
  // number 4 is an income of 1250 x 5 = 6250 USD, so the picture shows both signs and two
  // currencies.
  for (int i = 0; i < 6; ++i)
    add_row(i % 2 ? card_id : cash_id, QString("2024-05-01 1%1:15:00").arg(i), QString("Bilezik satışı %1").arg(i + 1),
            i % 3 ? "Income" : "Expense", 1250.0 * (i + 1), i == 4 ? "USD" : "TRY");
  ASSERT_TRUE(win->currency_manager->_fetch_all_rates());
  // Fixes the date line, so the picture does not change with the day it is taken. The time lies
  // after the last row's 15:15.
  testsupport::FixedClock clock(QDateTime(QDate(2024, 5, 1), QTime(16, 30, 0)));
  win->_update_dashboard_datetime();
  win->tabs->setCurrentIndex(0);
  win->resize(1024, 740);
  win->show();
  win->_refresh_dashboard_widgets();
  EXPECT_TRUE(QTest::qWaitFor(
      [this] {
        // The worker being gone is not enough by itself, as that is also true before a refresh
        // starts; the rows show that its result has been drawn.
        return !win->_dashboard_worker && win->ui_builder->dash_trans_table->rowCount() == 6 &&
               win->ui_builder->dash_rates_table->rowCount() > 0;
      },
      60000));
  // Checked again one by one, so that after a timeout the output names the figure that is missing.
  EXPECT_EQ(win->ui_builder->dash_trans_table->rowCount(), 6);
  EXPECT_EQ(win->ui_builder->dashboard_widgets.size(), 2);
  EXPECT_GT(win->ui_builder->dash_rates_table->rowCount(), 0);
  testsupport::save_screenshot(win.get(), "dashboard.png");
}

}  // namespace
