// The depots screen without a window: real managers on the test database and a stand-in for the
// window's requests. Its page lists the depots, and a committed depot refreshes the page through
// the screen's own watch on the refresh bus while the stock page is shown, and only then.

#include "core/constants.h"
#include "modules/cash/currency_manager.h"
#include "modules/stock/depot_manager.h"
#include "modules/stock/stock_manager.h"
#include "tests/modules/test_profile_db.h"
#include "ui/context/app_services.h"
#include "ui/context/window_requests.h"
#include "ui/context/refresh_bus.h"
#include "ui/depots/depots_screen.h"
#include "ui/depots/depots_widgets.h"
#include "ui/reports/reports_widgets.h"
#include "support/combo_texts.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The services a window would hand the screen, filled by the test; dialogs open over `dialog_parent`.
class StandInServices : public AppServices {
 public:
  explicit StandInServices(QWidget* dialog_parent) { set_dialog_parent(dialog_parent); }
};

// The window's requests answered without a window: no overlay, no other screens, and the stock
// page shown while `stock_page_shown` says so.
class StandInRequests : public WindowRequests {
 public:
  bool stock_page_shown = true;

  // Any page name other than the stock page's is reported as hidden, whatever the flag says.
  bool _page_shown(const QString& widget_attr_name) override {
    return stock_page_shown && widget_attr_name == QLatin1String("stocks_tab_widget");
  }
  void _show_loading(const QString&) override {}
  void _hide_loading() override {}
  void update_all_displays(bool) override {}
  void refresh_dashboard_cards() override {}
  void refresh_account_balances() override {}
  void refresh_current_account_table() override {}
  void refresh_cash_table() override {}
  void refresh_staff_table() override {}
  void refresh_definition_tables() override {}
  void reload_definition_tables() override {}
  void reload_related_combos() override {}
  void _refresh_crm_ui() override {}
  void _refresh_finance_ui() override {}
  void _refresh_repairs_ui() override {}
  void _refresh_services_ui(const QString&, const QVariant&) override {}
  void _refresh_staff_ui() override {}
  void _refresh_stock_ops_ui() override {}
  void _reload_product_definition_models(const std::optional<QString>&) override {}
  void update_product_comboboxes(bool) override {}
  // Does nothing on purpose of the tests below: a page that changes after a commit cannot have
  // been refreshed through this request, so the change must have come through the screen's own
  // watch on the bus.
  void update_depot_displays() override {}
  void _navigate_to_tab_by_name(const QString&) override {}
  // The three controllers are null here, so a test that reaches code using one of them has to
  // supply it first.
  crm::CRMManager* crm_controller() override { return nullptr; }
  utils::UtilityManager* utility_controller() override { return nullptr; }
  ShortcutManager* shortcut_controller() override { return nullptr; }
  void _emit_data_changed(const QString&, const QVariantMap&) override {}
  void dispatch_transaction_complete(const QString&, const QVariantMap&) override {}
  LoadingDialog* _find_visible_loading_dialog() override { return nullptr; }
};

// Builds the screen from the bottom up: managers on the test database, then the services that
// point at them, then the screen and its page. The fixture owns all of these, while the services
// hold plain pointers, so both the building order and the order in TearDown matter.
class DepotsScreenAlone : public managertest::ProfileDb {
 protected:
  DepotsScreenAlone() : ProfileDb(QStringLiteral("22222222-2222-4222-8222-222222222222"), QStringLiteral("Merkez")) {}

  void SetUp() override {
    ProfileDb::SetUp();
    depots = std::make_unique<stock::DepotManager>(*dm);
    gold = std::make_unique<stock::StockManager>(*dm, core::StockType::PRODUCT);
    scrap = std::make_unique<stock::StockManager>(*dm, core::StockType::SCRAP);
    coins = std::make_unique<stock::StockManager>(*dm, core::StockType::ZIYNET);
    // Both depots are stored before the refresh bus is created, so each test starts with a page
    // that already has them.
    depots->add_item(core::db::Depot{.name = QStringLiteral("Vitrin")});
    depots->add_item(core::db::Depot{.name = QStringLiteral("Kasa")});

    host = std::make_unique<QWidget>();
    services = std::make_unique<StandInServices>(host.get());
    requests = std::make_unique<StandInRequests>();
    // An admin, so the depot list is not narrowed the way it is for a staff member.
    services->current_user = {{QStringLiteral("name"), QStringLiteral("Admin")},
                              {QStringLiteral("role"), QStringLiteral("admin")}};
    services->display_currency = QStringLiteral("TRY");
    // Only a pointer is lent here; the fixture keeps ownership and has to outlive the services'
    // use of it.
    services->depot_manager = depots.get();
    services->stock_manager = gold.get();
    services->scrap_stock_manager = scrap.get();
    services->ziynet_stock_manager = coins.get();
    services->currency_manager = &currency;
    // The bus is a child of the host widget and is deleted together with it.
    services->refresh_bus = new RefreshBus(host.get());
    // The seeding's own commits reach the bus before the screen watches it.
    QApplication::processEvents();

    // The widget structs and the page registry are members of the fixture, so the tests can reach
    // the screen's widgets through them once the page is built.
    screen = std::make_unique<DepotsScreen>(*services, *requests, depots_widgets, reports_widgets, pages, nullptr);
    // With the host as context object, the connection ends when the host is destroyed. Connecting
    // before the page is built means a refresh announced during the building would be recorded
    // too.
    QObject::connect(services->refresh_bus, &RefreshBus::screen_refreshed, host.get(),
                     [this](const QString& name) { refreshed << name; });
    // build_page() returns a widget that has no window to own it, so the fixture takes it over.
    page.reset(screen->build_page());
  }

  // Takes things down in the reverse order: the page and its screen first, then what they were
  // built on, then the managers, and the database last. Resetting the managers earlier would leave
  // the services with dangling pointers while the screen still exists.
  void TearDown() override {
    page.reset();
    screen.reset();
    requests.reset();
    services.reset();
    host.reset();
    coins.reset();
    scrap.reset();
    gold.reset();
    depots.reset();
    ProfileDb::TearDown();
  }

  // Reads the names back from the manager in its own order. Comparing the selector with this list
  // therefore checks the order as well as the names.
  QStringList stored_names() const {
    QStringList out;
    for (const core::db::Depot& depot : depots->get_all()) out << depot.name;
    return out;
  }

  std::unique_ptr<stock::DepotManager> depots;
  std::unique_ptr<stock::StockManager> gold, scrap, coins;
  cash::CurrencyManager currency;
  std::unique_ptr<QWidget> host;
  std::unique_ptr<StandInServices> services;
  std::unique_ptr<StandInRequests> requests;
  // Filled when the page is built. The widgets belong to the page, so they can be used until
  // TearDown resets it.
  DepotsWidgets depots_widgets;
  ReportsWidgets reports_widgets;
  counter::PageRegistry pages;
  std::unique_ptr<DepotsScreen> screen;
  std::unique_ptr<QWidget> page;
  // Collects each announced screen name, duplicates included, so comparing the whole list shows a
  // second refresh as well as a missing one.
  QStringList refreshed;
};

// The ancestor checks make sure that the combos in the struct are the ones placed on this page.
// Building it must not announce a refresh.
TEST_F(DepotsScreenAlone, ItsPageListsTheStoredDepots) {
  ASSERT_NE(page, nullptr);
  QComboBox* selector = depots_widgets.depot_selector_combo;
  QComboBox* destination = depots_widgets.depot_trans_dest_combo;
  ASSERT_NE(selector, nullptr);
  ASSERT_NE(destination, nullptr);
  EXPECT_TRUE(page->isAncestorOf(selector));
  EXPECT_TRUE(page->isAncestorOf(destination));
  EXPECT_EQ(testsupport::combo_items(selector), stored_names());
  // The destinations are compared with the services' accessible depots, the selector with the
  // stored ones.
  EXPECT_EQ(testsupport::combo_items(destination), services->_get_accessible_depots());
  EXPECT_EQ(selector->currentIndex(), 0);
  EXPECT_TRUE(depots_widgets.edit_depot_btn->isEnabled());
  EXPECT_TRUE(depots_widgets.delete_depot_btn->isEnabled());
  EXPECT_TRUE(refreshed.isEmpty());
}

// Two depots are committed, the first with the stock page hidden and the second with it shown. The
// first must leave the page alone and must not be made up for by a refresh of its own later.
TEST_F(DepotsScreenAlone, ACommittedDepotRefreshesThePageOnceWhileTheStockPageIsShown) {
  QComboBox* selector = depots_widgets.depot_selector_combo;
  ASSERT_NE(selector, nullptr);
  const QStringList before = testsupport::combo_items(selector);

  // Hidden: the commit is left to the tab change's refresh.
  requests->stock_page_shown = false;
  depots->add_item(core::db::Depot{.name = QStringLiteral("Atölye")});
  QApplication::processEvents();
  EXPECT_TRUE(refreshed.isEmpty());
  EXPECT_EQ(testsupport::combo_items(selector), before);

  // Shown: the next commit refreshes it, after the committing code has returned.
  requests->stock_page_shown = true;
  depots->add_item(core::db::Depot{.name = QStringLiteral("Depo 2")});
  // The commit has returned but the event loop has not run, so the combo still has its old
  // entries. The refresh is queued, not called from inside the commit.
  EXPECT_EQ(testsupport::combo_items(selector), before);
  QApplication::processEvents();
  // A single entry for two commits: the one made while hidden was dropped, not kept waiting.
  EXPECT_EQ(refreshed, QStringList{QStringLiteral("stock")});
  EXPECT_EQ(testsupport::combo_items(selector), stored_names());
  // Two more than before, since the one refresh reads all stored depots and so brings in "Atölye"
  // along with "Depo 2".
  EXPECT_EQ(selector->count(), before.size() + 2);
}

}  // namespace
