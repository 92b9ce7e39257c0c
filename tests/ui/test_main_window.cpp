// The window on a fixture profile: what construction builds, its timers, its log lines, the
// container's managers and the access filters.

#include "ui/window/main_window.h"

#include "core/records/data_manager.h"
#include "core/records/settings_manager.h"
#include "core/errors.h"
#include "modules/cash/account_managers.h"
#include "modules/cash/currency_manager.h"
#include "core/ids.h"
#include "modules/cash/financial_transaction_manager.h"
#include "modules/crm/person_manager.h"
#include "core/records/records_people.h"
#include "core/records/record.h"
#include "modules/container.h"
#include "modules/services/repair_manager.h"
#include "modules/services/service_manager.h"
#include "ui/customers/crm_manager.h"
#include "modules/stock/depot_manager.h"
#include "modules/stock/stock_manager.h"
#include "support/window_fixture.h"
#include "ui/counter/transaction_worker.h"
#include "ui/dashboard/dashboard_worker.h"

#include <QApplication>
#include <QPixmap>
#include <QTabBar>
#include <QInputDialog>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>

namespace {

using testsupport::WindowTest;

// Builds the expected title with the profile name fixed to "Merkez", so it fits only windows
// opened on that profile.
QString title_for(const QString& user_name) {
  return QString::fromUtf8(testsupport::TEST_APP_TITLE) + QStringLiteral(" - [Merkez] - ") + user_name;
}

class MainWindow : public WindowTest {};

TEST_F(MainWindow, ConstructionBuildsManagersTimersAndTitle) {
  // Capturing starts before the window opens, because the lines checked below are written during
  // construction.
  testsupport::LogLines log;
  auto win = open_window();

  EXPECT_EQ(win->windowTitle(), title_for(QStringLiteral("Admin")));
  EXPECT_EQ(win->current_user.value("role").toString(), "admin");
  EXPECT_EQ(win->current_user.value("permissions").toString(), "ALL");
  EXPECT_EQ(win->display_currency, "TRY");
  EXPECT_EQ(win->current_lang_code, "TR");
  EXPECT_EQ(core::get_global_setting("language").toString(), "TR");

  struct Timer {
    QTimer* timer;
    int interval;
  };
  // The intervals are in milliseconds: one second for the clock, 30 minutes for the rates, and 15
  // seconds each for the dashboard data and the conflict check.
  for (const Timer& t : {Timer{win->datetime_timer, 1000}, Timer{win->rates_timer, 1800000},
                         Timer{win->dashboard_data_timer, 15000}, Timer{win->conflict_check_timer, 15000}}) {
    ASSERT_NE(t.timer, nullptr);
    EXPECT_EQ(t.timer->interval(), t.interval);
    EXPECT_TRUE(t.timer->isActive());
    EXPECT_FALSE(t.timer->isSingleShot());
    // With the window as parent, the timers are deleted together with it.
    EXPECT_EQ(t.timer->parent(), win.get());
  }

  // The window and the container hold the same objects.
  container::ServiceContainer& c = *win->container;
  // Compares addresses, not contents: the window points at the container's own maps, so an account
  // added to or dropped from them is seen by the window without any copying.
  EXPECT_EQ(win->cash_managers, &c.cash_managers);
  EXPECT_EQ(win->card_managers, &c.card_managers);
  EXPECT_EQ(win->data_manager, c.data_manager);
  EXPECT_EQ(win->settings_manager, c.settings_manager);
  EXPECT_EQ(win->currency_manager, c.currency_manager);
  EXPECT_EQ(win->transaction_service, c.transaction_service.get());
  EXPECT_EQ(win->tax_engine, c.tax_engine.get());
  ASSERT_NE(c.calendar_manager, nullptr);
  EXPECT_EQ(win->calendar_manager, c.calendar_manager);
  ASSERT_NE(c.service_manager, nullptr);
  EXPECT_EQ(&c.service_manager->data_manager, c.data_manager);
  ASSERT_NE(c.repair_manager, nullptr);
  EXPECT_EQ(win->repair_manager, c.repair_manager.get());
  EXPECT_EQ(c.repair_manager->table_name, "repair_records");
  // Asserted first, because the next line dereferences the optional.
  ASSERT_TRUE(win->transaction_service->current_user.has_value());
  EXPECT_EQ(*win->transaction_service->current_user, win->current_user);
  ASSERT_NE(win->crm_manager, nullptr);
  EXPECT_EQ(win->crm_manager->person_manager, win->person_manager);
  EXPECT_EQ(win->crm_manager->main_app, win.get());

  const auto cash = c.cash_account_manager->get_all();
  // A fresh profile gets one default cash account on opening, and no card account. The map is
  // keyed by account id, and the manager under a key must work on that same account.
  ASSERT_EQ(cash.size(), 1u);
  EXPECT_EQ(cash[0].name, "Ana Kasa");
  ASSERT_EQ(c.cash_managers.size(), 1);
  EXPECT_TRUE(c.cash_managers.contains(cash[0].id));
  EXPECT_EQ(*c.cash_managers.value(cash[0].id)->account_id, cash[0].id);
  EXPECT_TRUE(c.card_managers.isEmpty());

  EXPECT_EQ(log.count_containing("core.container - INFO - ServiceContainer başarıyla başlatıldı."), 1);
  EXPECT_EQ(log.count_containing("core.config - INFO - ServiceContainer entegrasyonu tamamlandı."), 1);
  EXPECT_EQ(log.count_containing("core.config - INFO - Uygulama başlatıldı. Kullanıcı: Admin, Profil: Merkez"), 1);

  // Admin window: dashboard, six categories, the assistant (the fixture's account session), settings.
  EXPECT_EQ(win->tabs->count(), 9);
  // Index 0 is the dashboard, 1 to 6 the categories, 7 the assistant and 8 the settings, which
  // makes the nine tabs.
  EXPECT_EQ(win->tabs->tabText(1), "Alışveriş");
  EXPECT_EQ(win->tabs->tabText(7), QStringLiteral("AI Asistan 🤖"));
  EXPECT_EQ(win->tabs->tabText(8), "Ayarlar");
  EXPECT_EQ(win->tabs->currentIndex(), 0);
  // Still set right after construction and cleared only once the event loop runs, so this check
  // has to come before the wait.
  EXPECT_TRUE(win->_startup_phase);
  EXPECT_TRUE(QTest::qWaitFor([&win] { return !win->_startup_phase; }, 60000));

  // The first window is closed before the second opens on the same profile. The second must find
  // the stored default account and not add another.
  win.reset();
  auto second = open_window();
  EXPECT_EQ(second->container->cash_account_manager->get_all().size(), 1u);
  EXPECT_EQ(second->container->cash_managers.size(), 1);
}

TEST_F(MainWindow, FirstRatesRefreshComesAfterOneAndAHalfSeconds) {
  // Without the exchange page, whose own refresh comes after one second.
  auto win = open_window(employee_user(QStringLiteral("Ece"), {QStringLiteral("perm_cash_view")}));
  // Taken after construction, when part of the delay may already have run, so the bound below is
  // 1450 ms and not the full 1500. The clock must be the one the fixture stamps requests with,
  // otherwise the difference means nothing.
  const long long built_ns = std::chrono::steady_clock::now().time_since_epoch() / std::chrono::nanoseconds(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return rates_requests() >= 1; }, 60000));
  EXPECT_GE(first_rates_request_ns() - built_ns, 1450LL * 1000 * 1000);
  // The feed has answered; the reply is read on a worker, which a loaded machine may not have run yet.
  static_cast<void>(QTest::qWaitFor([&] { return win->currency_manager->last_fetch_time().has_value(); }, 60000));
  ASSERT_TRUE(win->currency_manager->last_fetch_time().has_value());
}

TEST_F(MainWindow, EmployeeWindowHasNoSettingsTabAndUserNameInTitle) {
  auto win = open_window(employee_user("Ayşe", {"perm_add_income"}));
  EXPECT_EQ(win->windowTitle(), title_for(QStringLiteral("Ayşe")));
  // Dashboard, six categories and the assistant; no settings.
  EXPECT_EQ(win->tabs->count(), 8);
  EXPECT_NE(win->tabs->tabText(7), "Ayarlar");
  EXPECT_TRUE(win->has_permission("perm_add_income"));
  EXPECT_FALSE(win->has_permission("perm_add_expense"));
  // The profile does have a cash account, as the administrator's window below shows. An employee
  // without an allowed list gets none of it.
  EXPECT_TRUE(win->_get_accessible_cash_accounts().empty());
  EXPECT_TRUE(win->_get_accessible_depots().isEmpty());
  EXPECT_EQ(win->transaction_service->current_user->value("username").toString(), "ayşe");

  auto admin = open_window(admin_user());
  EXPECT_EQ(admin->windowTitle(), title_for(QStringLiteral("Yönetici")));
  EXPECT_EQ(admin->_get_accessible_cash_accounts().size(), 1u);
}

TEST_F(MainWindow, UserWithoutNameFailsConstruction) {
  // The map has a role but no name. Construction has to end in an exception instead of a window
  // with an empty or made-up user.
  EXPECT_THROW(open_window(QVariantMap{{"role", "admin"}}), std::exception);
}

TEST_F(MainWindow, ProfileLanguageIsTrimmedAndWrittenBack) {
  {
    auto win = open_window();
    // The language is read when a window is built, so this window only stores the padded value and
    // the next one has to pick it up.
    win->settings_manager->set_setting("language", "  TR  ");
  }
  auto win = open_window();
  EXPECT_EQ(win->current_lang_code, "TR");
  EXPECT_EQ(core::get_global_setting("language").toString(), "TR");
}

TEST_F(MainWindow, BlankProfileLanguageFallsBackToGlobalSetting) {
  {
    auto win = open_window();
    win->settings_manager->set_setting("language", "   ");
  }
  // Set after the first window has closed, because opening a window writes its language to the
  // global setting and could overwrite this value.
  core::set_global_setting("language", "EN");
  auto win = open_window();
  EXPECT_EQ(win->current_lang_code, "EN");
  // The global setting outlives the window, so it is put back to the value that other tests
  // expect.
  core::set_global_setting("language", "TR");
}

TEST_F(MainWindow, HasPermissionTable) {
  auto win = open_window();
  struct Case {
    QVariantMap user;
    QString perm;
    bool expected;
  };
  const QVariantList granted{QStringLiteral("perm_add_income")};
  // The rules in these rows: the exact role "admin" passes even with an empty list, the text "ALL"
  // passes for any role shown, and otherwise the code must be in a list, compared with case.
  // "Admin" with a capital is no administrator, and a missing or non-list value grants nothing.
  const std::vector<Case> cases{
      {{{"role", "admin"}, {"permissions", QVariantList{}}}, "perm_add_income", true},
      {{{"role", "employee"}, {"permissions", "ALL"}}, "perm_anything", true},
      {{{"role", "employee"}, {"permissions", granted}}, "perm_add_income", true},
      {{{"role", "employee"}, {"permissions", granted}}, "perm_add_expense", false},
      {{{"role", "employee"}, {"permissions", granted}}, "PERM_ADD_INCOME", false},
      {{{"role", "employee"}, {"permissions", QStringList{"perm_depots"}}}, "perm_depots", true},
      // A single code as text grants nothing, not even that code.
      {{{"role", "employee"}, {"permissions", "perm_add_income"}}, "perm_add_income", false},
      {{{"role", "employee"}}, "perm_add_income", false},
      {{}, "perm_add_income", false},
      {{{"role", "Admin"}, {"permissions", QVariantList{}}}, "perm_add_income", false},
      {{{"role", "employee"}, {"permissions", 5}}, "perm_add_income", false},
  };
  for (const Case& c : cases) {
    // The permission check reads current_user on each call, so replacing the map is enough and one
    // window serves the whole table.
    win->current_user = c.user;
    EXPECT_EQ(win->has_permission(c.perm), c.expected) << c.perm.toStdString() << " "
                                                        << c.user.value("permissions").toString().toStdString();
  }
}

TEST_F(MainWindow, AccessibleAccountsFollowRoleAndAllowedLists) {
  auto win = open_window();
  container::ServiceContainer& c = *win->container;
  const QString main_cash = c.cash_account_manager->get_all().at(0).id;
  core::db::CashAccount second;
  second.name = "İkinci Kasa";
  c.cash_account_manager->add_item(second);
  core::db::CardAccount card;
  card.name = "Banka";
  c.card_account_manager->add_item(card);

  // Generic, so that it takes both cash and card accounts. It keeps the order it is given, which
  // the ordering check below relies on.
  auto ids = [](const auto& accounts) {
    QStringList out;
    for (const auto& a : accounts) out << a.id;
    return out;
  };
  // An administrator's empty allowed list is ignored: both cash accounts are returned.
  win->current_user = {{"role", "admin"}, {"name", "A"}, {"allowed_cash_accounts", QStringList{}}};
  EXPECT_EQ(win->_get_accessible_cash_accounts().size(), 2u);
  EXPECT_EQ(win->_get_accessible_card_accounts().size(), 1u);

  // "Admin" with a capital is filtered just like an employee. Of the three allowed entries one is
  // a repeat and one matches no account, so a single account is left. The absent card list gives
  // no card accounts.
  for (const QString& role : {QStringLiteral("Admin"), QStringLiteral("employee")}) {
    win->current_user = {{"role", role}, {"allowed_cash_accounts", QStringList{second.id, second.id, "missing"}}};
    EXPECT_EQ(ids(win->_get_accessible_cash_accounts()), QStringList{second.id}) << role.toStdString();
    EXPECT_TRUE(win->_get_accessible_card_accounts().empty());
  }
  win->current_user = {{"role", "employee"}, {"allowed_cash_accounts", QStringList{second.id, main_cash}}};
  // The manager's order, not the allowed list's.
  EXPECT_EQ(ids(win->_get_accessible_cash_accounts()), ids(c.cash_account_manager->get_all()));
  // An invalid value under the key counts as an empty list, not as permission for everything.
  win->current_user = {{"role", "employee"}, {"allowed_cash_accounts", QVariant()}};
  EXPECT_TRUE(win->_get_accessible_cash_accounts().empty());
  // Each kind of account has its own list, so allowing a card opens no cash account.
  win->current_user = {{"role", "employee"}, {"allowed_card_accounts", QStringList{card.id}}};
  EXPECT_TRUE(win->_get_accessible_cash_accounts().empty());
  EXPECT_EQ(ids(win->_get_accessible_card_accounts()), QStringList{card.id});
}

TEST_F(MainWindow, AccessibleDepotsFollowRoleAndScope) {
  auto win = open_window();
  stock::DepotManager& depots = *win->depot_manager;
  // Removes the depots created on opening, so that the case without any depot can be checked
  // first.
  for (const auto& d : depots.get_all()) depots.delete_item(d.id);
  win->current_user = {{"role", "admin"}, {"name", "A"}};
  // With no depot stored, an administrator is still offered the name "Merkez". An employee gets no
  // such fallback, even with an id in the allowed list.
  EXPECT_EQ(win->_get_accessible_depots(), QStringList{"Merkez"});
  win->current_user = {{"role", "employee"}, {"allowed_depots", QStringList{"x"}}};
  EXPECT_TRUE(win->_get_accessible_depots().isEmpty());

  core::db::Depot a, b, c, twin;
  a.name = "Şube";
  b.name = "depo";
  c.name = "Merkez";
  twin.name = "depo";
  // The loop adds copies of these four, so the ids used further down must already be set when a
  // depot object is created, not when it is added.
  for (const auto& d : {a, b, c, twin}) depots.add_item(d);
  win->current_user = {{"role", "admin"}, {"name", "A"}};
  // The order follows the names, M before d before Ş, and not the order of adding, which would put
  // "Şube" first. The two depots called "depo" are both listed.
  EXPECT_EQ(win->_get_accessible_depots(), (QStringList{"Merkez", "depo", "depo", "Şube"}));
  win->current_user = {{"role", "employee"}, {"allowed_depots", QStringList{b.id, a.id}}};
  // Only one "depo" remains, because the filter goes by id and the twin's id is not allowed.
  EXPECT_EQ(win->_get_accessible_depots(), (QStringList{"depo", "Şube"}));
  win->current_user = {{"role", "employee"}};
  EXPECT_TRUE(win->_get_accessible_depots().isEmpty());
  // The id of a deleted depot may stay in a user's allowed list; it must no longer yield a name.
  depots.delete_item(a.id);
  win->current_user = {{"role", "employee"}, {"allowed_depots", QStringList{a.id}}};
  EXPECT_TRUE(win->_get_accessible_depots().isEmpty());
}

TEST_F(MainWindow, ShutdownStopsTimersAndWaitsForARunningWorker) {
  auto win = open_window();
  // A worker that is still busy when shutdown asks: shutdown waits for it instead of killing it.
  class SlowWorker : public QThread {
   protected:
    void run() override {
      // Runs for up to 40 steps of 10 ms, about 400 ms, and leaves early when interruption is
      // requested. The flag is set on both ways out, so it stays false only if the thread is
      // killed.
      for (int i = 0; i < 40 && !isInterruptionRequested(); ++i) msleep(10);
      finished_work = true;
    }

   public:
    // Atomic, because the worker thread writes it and the test thread reads it.
    std::atomic<bool> finished_work{false};
  };
  SlowWorker worker;
  win->_sync_worker = &worker;
  worker.start();
  win->_shutdown_runtime_services();
  // The thread must have ended by the time shutdown returns, since destroying a QThread that is
  // still running aborts the program.
  EXPECT_FALSE(worker.isRunning());
  EXPECT_TRUE(worker.finished_work);
  for (QTimer* t : {win->datetime_timer, win->rates_timer, win->dashboard_data_timer, win->conflict_check_timer})
    EXPECT_FALSE(t->isActive());
}

TEST_F(MainWindow, OpensOnScreenWithTheSidebarLayout) {
  auto win = open_window();
  win->showMaximized();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
  // Showing a window takes several turns of the event loop, so the layout is waited for. The three
  // conditions are then checked one by one, so that a failure tells which of them did not hold.
  EXPECT_TRUE(QTest::qWaitFor(
      [&win] { return win->sidebar_container->isVisible() && win->tabs->isVisible() && !win->tabs->tabBar()->isVisible(); },
      60000));
  EXPECT_TRUE(win->sidebar_container->isVisible());
  EXPECT_TRUE(win->tabs->isVisible());
  EXPECT_FALSE(win->tabs->tabBar()->isVisible());
  const QPixmap shot = win->grab();
  EXPECT_FALSE(shot.isNull());
  // For looking at the window by eye: RIDODA_WINDOW_SCREENSHOT=<file.png>.
  const QString path = qEnvironmentVariable("RIDODA_WINDOW_SCREENSHOT");
  if (!path.isEmpty()) shot.save(path);
}

TEST_F(MainWindow, CustomerControllerNeedsEveryManagerItReads) {
  auto win = open_window();
  const crm::CRMManager& crm = *win->crm_manager;
  // The controller must hold the window's own manager objects, so these lines compare pointers.
  EXPECT_EQ(crm.debt_manager, win->debt_manager);
  EXPECT_EQ(crm.currency_manager, win->currency_manager);
  EXPECT_EQ(crm.customer_history_manager, win->customer_history_manager);
  EXPECT_EQ(crm.stock_manager, win->stock_manager);
  EXPECT_EQ(crm.product_manager, win->product_manager);
  EXPECT_EQ(crm.depot_manager, win->depot_manager);
  EXPECT_EQ(crm.cash_account_manager, win->cash_account_manager);
  EXPECT_EQ(crm.card_account_manager, win->card_account_manager);
  auto* debts = win->debt_manager;
  // Takes away one required manager to show that the controller refuses to be built without it,
  // instead of failing later on a null pointer. The pointer is saved above and restored below,
  // because the window lives on after the check.
  win->debt_manager = nullptr;
  // The window is passed repeatedly because it fills several of the constructor's parameters. The
  // extra parentheses keep the macro from splitting its argument at the commas inside the braces.
  EXPECT_THROW(
      (crm::CRMManager{*win, *win, *win, crm::CRMOtherScreens{*win, *win, *win, *win, win->stock_widgets, win->tabs}}),
      core::RidodaError);
  win->debt_manager = debts;
}

TEST_F(MainWindow, TabChangesDuringStartUpAreIgnored) {
  auto win = open_window();
  ASSERT_TRUE(win->_startup_phase);
  // The bar is shown by hand as a marker: if the tab change below ran the layout code, the bar
  // would be hidden again.
  win->tabs->tabBar()->show();
  win->tabs->setCurrentIndex(2);
  // isHidden() looks at the widget's own flag, so the check holds whether or not the window is on
  // screen.
  EXPECT_FALSE(win->tabs->tabBar()->isHidden());
  ASSERT_TRUE(QTest::qWaitFor([&win] { return !win->_startup_phase; }, 60000));
  // After start-up a change re-asserts the sidebar layout.
  win->tabs->setCurrentIndex(3);
  // Index 3 differs from the 2 set earlier; setting the same index again would not count as a
  // change.
  EXPECT_TRUE(win->tabs->tabBar()->isHidden());
}

TEST_F(MainWindow, WorkersKeepTheirOwnCopies) {
  auto win = open_window();
  DashboardWorker dashboard(win.get());
  // Read before the map is emptied two lines below, since afterwards there is no key to compare
  // with.
  const QString cash_id = win->cash_managers->firstKey();
  win->current_user.insert("role", "employee");
  win->cash_managers->clear();
  // The window's user and map were changed after the worker was made, yet its inputs keep the old
  // values. Work in another thread therefore does not depend on what the window changes meanwhile.
  EXPECT_EQ(dashboard.inputs.current_user.value("role").toString(), "admin");
  EXPECT_TRUE(dashboard.inputs.cash_managers.contains(cash_id));

  TransactionWorker tx(*win->transaction_service, sales::Json::object());
  win->transaction_service->current_user = QVariantMap{{"name", "Başkası"}};
  EXPECT_EQ(tx.service.current_user->value("name").toString(), "Admin");
  // The window's map was already empty when this worker was created, and that map is the
  // container's. The id is still found, so the service has a map of its own, which must be brought
  // up to date separately.
  EXPECT_TRUE(tx.service.managers.cash_managers->contains(cash_id));
}

TEST_F(MainWindow, FailingPostingReportsOnlyTheError) {
  auto win = open_window();
  // An empty request is enough to make the posting fail.
  TransactionWorker tx(*win->transaction_service, sales::Json::object());
  QStringList errors;
  int successes = 0;
  QObject::connect(&tx, &TransactionWorker::error_occurred, [&errors](const QString& e) { errors << e; });
  QObject::connect(&tx, &TransactionWorker::finished_success, [&successes](const QVariantMap&) { ++successes; });
  tx.start();
  // Waits until run() has ended, so that no further result can be produced while the counts are
  // read.
  ASSERT_TRUE(tx.wait(60000));
  // The worker's signals are queued to this thread.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !errors.isEmpty() || successes > 0; }, 60000));
  // Gives anything still pending a chance to arrive, so that a second error or a late success
  // would be counted below.
  QCoreApplication::processEvents();
  EXPECT_EQ(errors.size(), 1);
  EXPECT_EQ(successes, 0);
}

TEST(TransactionWorkerResult, MapsAndOtherResults) {
  // An object is taken over as it is, with its other fields next to the barcodes.
  const QVariantMap map = TransactionWorker::result_map(
      sales::Json::parse(R"({"generated_barcodes": ["A1"], "sale_id": "s"})"));
  EXPECT_EQ(map.value("sale_id").toString(), "s");
  EXPECT_EQ(map.value("generated_barcodes").toStringList(), QStringList{"A1"});
  // Null, an empty array and an empty string all become a map with an empty barcode list, so
  // whoever receives it can read the key without a special case.
  for (const sales::Json& empty : {sales::Json(), sales::Json::array(), sales::Json("")})
    EXPECT_EQ(TransactionWorker::result_map(empty), (QVariantMap{{"generated_barcodes", QVariantList{}}}));
  // A bare array is taken to be the barcode list itself.
  EXPECT_EQ(TransactionWorker::result_map(sales::Json::array({"B1", "B2"})).value("generated_barcodes").toStringList(),
            (QStringList{"B1", "B2"}));
}

// ---- container ----

class Container : public WindowTest {};

TEST_F(Container, CardAccountsWithoutCashGetOneDefaultCashAccount) {
  core::db::DataManager dm(QStringLiteral("Merkez"));
  {
    cash::CardAccountManager cards(dm);
    // All three cards share one name. The map must still hold three managers, so it has to be
    // keyed by id; keyed by name it would hold one.
    for (int i = 0; i < 3; ++i) {
      core::db::CardAccount card;
      card.name = QStringLiteral("Aynı");
      cards.add_item(card);
    }
  }
  container::ServiceContainer c(QStringLiteral("Merkez"), &dm);
  EXPECT_EQ(c.data_manager, &dm);
  EXPECT_EQ(c.profile_id, profile_id);
  // Card accounts do not stand in for a cash account: the default one is still added, and the
  // cards stay untouched.
  EXPECT_EQ(c.cash_account_manager->get_all().size(), 1u);
  EXPECT_EQ(c.card_account_manager->get_all().size(), 3u);
  EXPECT_EQ(c.card_managers.size(), 3);
  for (auto it = c.card_managers.cbegin(); it != c.card_managers.cend(); ++it)
    EXPECT_EQ(*it.value()->account_id, it.key());

  const sales::PosManagers& m = c.transaction_service->managers;
  EXPECT_EQ(m.stock_manager, c.stock_manager.get());
  EXPECT_EQ(m.ziynet_stock_manager, c.ziynet_stock_manager.get());
  EXPECT_EQ(m.scrap_manager, c.scrap_manager.get());
  EXPECT_EQ(m.tax_application_manager, c.tax_application_manager.get());
  EXPECT_EQ(m.sale_manager, c.sale_manager.get());
  ASSERT_TRUE(m.cash_managers && m.card_managers);
  // The account maps are compared by content, unlike the managers above, which must be the same
  // objects.
  EXPECT_EQ(*m.cash_managers, c.cash_managers);
  EXPECT_EQ(*m.card_managers, c.card_managers);
  // The container sets no user on the service. In the window tests the service's user equals the
  // window's, so it is filled in when a window is built.
  EXPECT_FALSE(c.transaction_service->current_user.has_value());
}

TEST_F(Container, BossViewGetsOneManagerPerAccountOfEveryProfile) {
  const QString other_id = add_profile("Şube");
  // Each profile's own first start makes its default records.
  open_window();
  open_window(std::nullopt, "Şube");
  core::db::AggregateDataManager boss({profile_id, other_id}, {{profile_id, "Merkez"}, {other_id, "Şube"}});
  // The combined view covers several profiles, so the container is given an empty profile name.
  container::ServiceContainer c(QString(), &boss);
  // One default cash account from each of the two profiles.
  EXPECT_EQ(c.cash_managers.size(), 2);
  EXPECT_EQ(c.cash_account_manager->get_all().size(), 2u);
}

TEST_F(Container, BossViewWithoutAnyCashAccountCannotBeBuilt) {
  open_window();
  // Without a cash account the container wants to add a default one, but the combined view cannot
  // be written to. The failed write surfaces as the exception instead of leaving a container
  // without any cash manager.
  db().execute_non_query("DELETE FROM financial_accounts");
  core::db::AggregateDataManager boss({profile_id}, {{profile_id, "Merkez"}});
  EXPECT_THROW(container::ServiceContainer(QString(), &boss), core::ReadOnlyError);
}

TEST_F(Container, RefreshDropsRemovedAccountsForEveryHolder) {
  auto win = open_window();
  container::ServiceContainer& c = *win->container;
  core::db::CardAccount card;
  card.name = "Banka";
  c.card_account_manager->add_item(card);
  c.refresh_financial_managers();
  EXPECT_TRUE(win->card_managers->contains(card.id));
  // Checked apart from the window's map, because the service keeps its own and a refresh has to
  // reach both.
  EXPECT_TRUE(c.transaction_service->managers.card_managers->contains(card.id));

  // Deletes behind the managers' backs, so the refresh passes only if it reads the accounts from
  // the database again.
  db().execute_non_query("DELETE FROM financial_accounts WHERE id = %s", {card.id});
  c.refresh_financial_managers();
  EXPECT_FALSE(win->card_managers->contains(card.id));
  EXPECT_FALSE(c.transaction_service->managers.card_managers->contains(card.id));
  EXPECT_EQ(win->cash_managers->size(), 1);
}

// Accounts that came from elsewhere: the managers kept stay the same objects (a screen may hold
// one), a deleted account loses its manager, and no default account is ever added on the way.
TEST_F(Container, SyncingTheMapsKeepsTheirManagersAndAddsNoAccount) {
  auto win = open_window();
  container::ServiceContainer& c = *win->container;
  const QString cash_id = win->cash_managers->firstKey();
  cash::FinancialTransactionManager* kept = win->cash_managers->value(cash_id);
  // The return value tells whether the maps changed. Straight after opening they match the
  // database, so the first call returns false.
  EXPECT_FALSE(c.sync_financial_managers());

  const QString card_id = core::new_uuid();
  db().execute_non_query("INSERT INTO financial_accounts (id, profile_id, name, type) VALUES (%s, %s, 'POS', 'card')",
                         {card_id, profile_id});
  EXPECT_TRUE(c.sync_financial_managers());
  // Compares the pointers: adding a card must leave the existing cash manager in place and not
  // replace it with an equal one.
  EXPECT_EQ(win->cash_managers->value(cash_id), kept);
  ASSERT_TRUE(win->card_managers->contains(card_id));
  EXPECT_EQ(*win->card_managers->value(card_id)->account_id, card_id);
  EXPECT_TRUE(c.transaction_service->managers.card_managers->contains(card_id));

  // Marks both rows as deleted without removing them; the sync must treat such rows as gone.
  db().execute_non_query("UPDATE financial_accounts SET is_deleted = 1 WHERE id IN (%s, %s)", {cash_id, card_id});
  EXPECT_TRUE(c.sync_financial_managers());
  EXPECT_TRUE(win->cash_managers->isEmpty());
  EXPECT_TRUE(win->card_managers->isEmpty());
  EXPECT_TRUE(c.transaction_service->managers.cash_managers->isEmpty());
  // Counts in the database itself, since an empty map alone would not show whether a default
  // account had been written. Building a container adds one in this situation; syncing must not.
  EXPECT_EQ(db().fetch_one("SELECT COUNT(*) AS n FROM financial_accounts WHERE profile_id = %s AND is_deleted = 0",
                           {profile_id})
                ->value("n")
                .toInt(),
            0);
}

TEST_F(Container, JewelryStockReadsTheCoinStock) {
  auto win = open_window();
  container::ServiceContainer& c = *win->container;
  const QString depot = c.depot_manager->get_depot_names().value(0);
  // One item goes into each of the two stocks under a different name, so a getter reading the
  // wrong stock would return the wrong item. The scrap stock stays empty.
  c.ziynet_stock_manager->add_or_update_stock("Çeyrek", 2, 1000, depot);
  c.stock_manager->add_or_update_stock("Yüzük", 1, 500, depot);
  const auto coins = c.get_jewelry_stock();
  ASSERT_EQ(coins.size(), 1u);
  EXPECT_EQ(coins[0].item_type, "Çeyrek");
  ASSERT_EQ(c.get_gold_stock().size(), 1u);
  EXPECT_EQ(c.get_gold_stock()[0].item_type, "Yüzük");
  EXPECT_TRUE(c.get_scrap_stock().empty());
}

// ---- copying customers to another profile ----

class CustomerCopyDialog : public WindowTest {};

TEST_F(CustomerCopyDialog, SingleProfileWarnsWithoutAsking) {
  auto win = open_window();
  // Armed before the call, because the call does not return until its box is closed. The text
  // arrives through the shared pointer.
  auto seen = testsupport::answer_next_message_box();
  win->crm_manager->_transfer_customers_to_another_profile();
  EXPECT_EQ(*seen, "Aktarım yapılacak başka bir profil bulunamadı.");
}

TEST_F(CustomerCopyDialog, CancelInThePickerChangesNothing) {
  // Without a second profile the picker would not open and the warning from the previous test
  // would come instead.
  add_profile("Şube");
  auto win = open_window();
  auto seen = testsupport::on_next_modal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
  win->crm_manager->_transfer_customers_to_another_profile();
  EXPECT_EQ(*seen, "Profil Seç");
  // No modal widget may be left, which also rules out a summary box after the cancelled choice.
  EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 60000));
}

TEST_F(CustomerCopyDialog, CopiesAndShowsTheSummary) {
  add_profile("Şube");
  auto win = open_window();
  core::db::Person p;
  p.full_name = "Ali Veli";
  win->person_manager->add_item(p);
  QStringList offered;
  std::shared_ptr<QString> summary;
  // The lambda fills these variables by reference while the transfer call below is running, so
  // they are declared outside it.
  testsupport::on_next_modal([&offered, &summary](QWidget* modal) {
    auto* dialog = qobject_cast<QInputDialog*>(modal);
    offered = dialog->comboBoxItems();
    // The summary box comes after the picker.
    summary = testsupport::answer_next_message_box();
    dialog->accept();
  });
  win->crm_manager->_transfer_customers_to_another_profile();
  // The profile being copied from is not offered as a target.
  EXPECT_EQ(offered, QStringList{"Şube"});
  ASSERT_TRUE(summary);
  // The target profile is new and holds no customers, so the one person is added and none is
  // skipped.
  EXPECT_EQ(*summary, "İşlem Tamamlandı.\n\nHedef Profil: Şube\nEklenen Müşteri: 1\nAtlanan (Zaten Var): 0");
}

TEST_F(CustomerCopyDialog, ProfileWithoutPersonsWarnsAfterThePick) {
  add_profile("Depo");
  auto win = open_window();
  std::shared_ptr<QString> warning;
  QStringList offered;
  testsupport::on_next_modal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QInputDialog*>(modal);
    offered = dialog->comboBoxItems();
    warning = testsupport::answer_next_message_box();
    dialog->accept();
  });
  win->crm_manager->_transfer_customers_to_another_profile();
  EXPECT_TRUE(QTest::qWaitFor([&warning] { return warning && !warning->isEmpty(); }, 60000));
  // The picker did open and offered the target, so an empty source profile is noticed only after
  // the choice.
  EXPECT_EQ(offered, QStringList{"Depo"});
  ASSERT_TRUE(warning);
  EXPECT_EQ(*warning, "Bu profilde kopyalanacak müşteri yok.");
}

TEST_F(CustomerCopyDialog, TargetThatCannotBeOpenedShowsTheError) {
  // The profile is active but marked as deleted: it still appears in the picker, while opening it
  // fails.
  db().execute_non_query("INSERT INTO profiles (id, name, is_active, is_deleted) VALUES (%s, %s, 1, 1)",
                         {core::db::new_record_id(), QStringLiteral("Silinmiş")});
  auto win = open_window();
  testsupport::LogLines log;
  std::shared_ptr<QString> error;
  testsupport::on_next_modal([&](QWidget* modal) {
    // Armed before accept(), because the error box opens while the transfer is still running.
    error = testsupport::answer_next_message_box();
    qobject_cast<QDialog*>(modal)->accept();
  });
  win->crm_manager->_transfer_customers_to_another_profile();
  EXPECT_TRUE(QTest::qWaitFor([&error] { return error && !error->isEmpty(); }, 60000));
  ASSERT_TRUE(error);
  EXPECT_EQ(*error, "İşlem sırasında hata oluştu: Profile not found: Silinmiş");
  // The same reason goes to the log once, so the failure can be traced after the box is closed.
  EXPECT_EQ(log.count_containing("modules.crm - ERROR - Müşteri aktarım hatası: Profile not found: Silinmiş"), 1);
}

}  // namespace
