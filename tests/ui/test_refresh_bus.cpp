// Refresh by table on a signed-in window: a counter sale and a cash income, each committed once,
// refresh exactly the screens of the shown page that show the tables they wrote, also when the
// income commits on a worker thread; an area refresh runs its screens on any page, and right after
// a commit it does not make the commit refresh again; a writer that tells its commit at once runs the
// shown screens then, and the commit is not told again.

#include "tests/ui/customers/quick_dialog_fixture.h"

#include "core/records/records_money.h"
#include "modules/cash/financial_transaction_manager.h"
#include "modules/sales/pos_cart.h"
#include "modules/sales/transaction_service.h"
#include "modules/stock/stock_manager.h"
#include "support/window_parts.h"
#include "support/window_settled.h"
#include "ui/context/app_services.h"
#include "ui/context/window_requests.h"
#include "ui/context/refresh_bus.h"
#include "ui/window/shell_widgets.h"

#include <QApplication>
#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <gtest/gtest.h>

#include <thread>

namespace {

// The equality check in the first test already catches a wrong screen; this list lets that test
// also name each screen that ran although its case does not expect it.
const QStringList kAllScreens{"dashboard",      "money_lists",        "scheduled_transactions", "account_selectors",
                              "person_lists",   "statement",          "person_selectors",       "transfer_selectors",
                              "repairs",        "service_types",      "service_jobs",           "staff",
                              "stock"};

// Records what the refresh bus announces while a test writes through the application's own
// services. Screen counts gather in `refreshed` and table lists in `sets`. Announcements may still
// be queued when a write returns, so a test drains both first, writes, and turns the event loop
// through take_refreshed() before it compares.
class RefreshByTable : public quicktest::QuickDialogTest {
 protected:
  // The window is reopened first because the stock manager and the bus are looked up in it. The
  // assertion on `cash_id` is fatal, and a fatal failure in SetUp makes GoogleTest skip the test
  // body.
  void SetUp() override {
    QuickDialogTest::SetUp();
    reopen_with_accounts();
    ASSERT_FALSE(cash_id.isEmpty());
    // Each sale takes two coins from this depot. The first test sells four times on the same
    // stock, so 8 of the 20 go and no case runs short.
    testsupport::part<AppServices>(*win).ziynet_stock_manager->add_or_update_stock(QStringLiteral("Çeyrek"), 20, 4000,
                                                                                  QStringLiteral("Vitrin"));
    // The seeding's own commits reach the bus before counting starts.
    QApplication::processEvents();
    // The main window is the context object, so the lambda runs in the window's thread even when
    // the signal comes from another one, and the connection ends with the window. That is why the
    // counters need no lock.
    QObject::connect(testsupport::part<AppServices>(*win).refresh_bus, &RefreshBus::screen_refreshed,
                     &testsupport::part<QMainWindow>(*win), [this](const QString& name) { refreshed[name] += 1; });
    // Each signal adds one entry, even if it repeats the same tables, so the size of `sets` tells
    // how many times a commit was announced.
    QObject::connect(testsupport::part<AppServices>(*win).refresh_bus, &RefreshBus::tables_changed,
                     &testsupport::part<QMainWindow>(*win), [this](const QStringList& tables) { sets << tables; });
  }

  // Two coins sold at the counter to Ayşe: 1000 in cash, the rest on her account.
  void sell_coins() {
    // Two coins at 4500 give the subtotal of 9000.
    const sales::Json line{
        {"type", "Çeyrek"},  {"quantity", 2},          {"quantity_gr", 2},       {"unit_price", 4500},
        {"currency", "TRY"}, {"subtotal", 9000},       {"depot_name", "Vitrin"}, {"is_product_mode", false},
        {"line_count", 2},   {"cost_price_base", 4000}};
    // The parts add up to the subtotal of the line: 1000 in cash and 8000 on credit make 9000.
    // Only the cash part names an account.
    const sales::Json parts = sales::Json::array(
        {sales::Json{{"method_type", "cash"}, {"account_id", cash_id.toStdString()}, {"account_name", "Çekmece"},
                     {"amount", 1000.0}, {"currency", "TRY"}, {"total_val", 1000.0}, {"amount_base", 1000.0}},
         sales::Json{{"method_type", "On Credit"}, {"amount_base", 8000.0}}});
    // One array serves as both the cart and the list of sold products, so the two cannot differ.
    const sales::Json lines = sales::Json::array({line});
    testsupport::part<AppServices>(*win).transaction_service->process_pos_transaction(
        sales::Json{{"cart", lines},
                    {"person_name", "Ayşe Yılmaz"},
                    {"stock_type", "Ziynet"},
                    {"is_sale", true},
                    {"payment_breakdown", parts},
                    {"products_sold_data", lines},
                    {"display_currency", "TRY"}});
  }

  // Writes a single row of 250 through the manager of the cash account. If there is no manager,
  // the assertion leaves only this helper; the calling test goes on and fails later, because no
  // table set arrives.
  void cash_income() {
    cash::FinancialTransactionManager* manager = testsupport::part<AppServices>(*win).cash_managers->value(cash_id);
    ASSERT_NE(manager, nullptr);
    manager->add_item(core::db::FinancialTransaction{.transaction_date = QStringLiteral("10.03.2026"),
                                                     .transaction_type = QStringLiteral("Income"),
                                                     .original_amount = 250,
                                                     .currency = QStringLiteral("TRY"),
                                                     .base_amount = 250,
                                                     .description = QStringLiteral("kira geliri")});
  }

  // The screens refreshed since the last call, with how often.
  QMap<QString, int> take_refreshed() {
    // The loop has to turn before the counts are taken. Otherwise queued refreshes of this write
    // would be counted in the next call.
    QApplication::processEvents();
    // Hands out the counts and leaves an empty map, so each call starts from zero. `sets` is not
    // touched here; tests clear it themselves.
    return std::exchange(refreshed, {});
  }

  QMap<QString, int> refreshed;
  QList<QStringList> sets;
};

// Builds the expected map with a count of 1 for each screen. Compared with the recorded map it
// checks names and counts together: a screen that ran twice holds 2 and fails. An empty list means
// that no screen may run.
QMap<QString, int> once(const QStringList& screens) {
  QMap<QString, int> out;
  for (const QString& screen : screens) out.insert(screen, 1);
  return out;
}

TEST_F(RefreshByTable, EachCommitRefreshesOnceExactlyTheShownScreensShowingItsTables) {
  enum class Write { Sale, Income, IncomeOnAWorker };
  struct Case {
    const char* name;
    // A pointer to member lets the table name a page without a window at hand; the loop resolves
    // it against the open window.
    QPointer<QWidget> ShellWidgets::*page;
    Write write;
    QStringList screens;
  };
  // The same write gives different screens on different pages. On the customer page a sale
  // refreshes the person lists and the statement, while an income, which writes only
  // financial_transactions, refreshes the statement alone.
  const std::vector<Case> cases{
      {"sale on the dashboard", &ShellWidgets::dashboard_tab_widget, Write::Sale, {}},
      {"sale on the stock page", &ShellWidgets::stocks_tab_widget, Write::Sale, {"stock"}},
      {"sale on the customer page", &ShellWidgets::contacts_tab_widget, Write::Sale, {"person_lists", "statement"}},
      {"sale on the money page", &ShellWidgets::finance_tab_widget, Write::Sale, {"money_lists"}},
      {"income on the dashboard", &ShellWidgets::dashboard_tab_widget, Write::Income, {}},
      {"income on the money page", &ShellWidgets::finance_tab_widget, Write::Income, {"money_lists"}},
      {"income on a worker", &ShellWidgets::finance_tab_widget, Write::IncomeOnAWorker, {"money_lists"}},
      {"income on the customer page", &ShellWidgets::contacts_tab_widget, Write::Income, {"statement"}},
      {"income on the stock page", &ShellWidgets::stocks_tab_widget, Write::Income, {}},
  };
  // In alphabetical order, because the recorded names are sorted before they are joined and
  // compared.
  const QString sale_tables = QStringLiteral(
      "customer_history_events,financial_transactions,sales,stock_items,stock_movements,tax_applications");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget* page = (testsupport::part<ShellWidgets>(*win).*c.page).data();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(testsupport::show_main_page(*win, page));
    sets.clear();
    // Drops whatever the page change itself refreshed, so that only the write below is counted.
    take_refreshed();
    switch (c.write) {
      case Write::Sale:
        sell_coins();
        break;
      case Write::Income:
        cash_income();
        break;
      case Write::IncomeOnAWorker: {
        std::thread worker([this] { cash_income(); });
        // After the join the commit is complete, yet its announcement still waits for this
        // thread's event loop, so the check that nothing ran yet holds for this case too.
        worker.join();
        break;
      }
    }
    EXPECT_TRUE(sets.isEmpty());  // queued: nothing runs inside the posting
    const QMap<QString, int> seen = take_refreshed();
    // Fatal, since first() needs an entry. A sale writes six tables but must arrive as one set,
    // not as six.
    ASSERT_EQ(sets.size(), 1);
    QStringList named = sets.first();
    named.sort();
    EXPECT_EQ(named.join(u','), c.write == Write::Sale ? sale_tables : QStringLiteral("financial_transactions"));
    EXPECT_EQ(seen, once(c.screens));
    for (const QString& screen : kAllScreens) {
      if (!c.screens.contains(screen)) {
        EXPECT_FALSE(seen.contains(screen)) << screen.toStdString();
      }
    }
  }
}

TEST_F(RefreshByTable, AnAreaRefreshAfterACommitReadsItSoTheCommitIsNotToldAgain) {
  // Empties the counts left from opening the window. `sets` is not cleared here, so the later
  // check for one entry relies on SetUp having drained the seeding's commits.
  take_refreshed();
  cash_income();
  // The writer's own refresh runs first, before the loop turns.
  testsupport::part<WindowRequests>(*win).refresh_account_balances();
  // Read directly, without take_refreshed(), to show that the screens ran inside the call.
  EXPECT_EQ(refreshed, once({"dashboard", "money_lists", "statement"}));
  // The loop turns here and the commit's own announcement arrives. The counts must stay at 1; a
  // second round of refreshes would make them 2.
  EXPECT_EQ(take_refreshed(), once({"dashboard", "money_lists", "statement"}));
  EXPECT_EQ(sets.size(), 1);

  // An area refresh with nothing committed still runs its screens.
  testsupport::part<WindowRequests>(*win)._refresh_repairs_ui();
  // The previous take emptied the map, so only the screen of this area may appear.
  EXPECT_EQ(take_refreshed(), once({"repairs"}));
}

TEST_F(RefreshByTable, AWriterTellingItsCommitRunsTheShownScreensAtOnceAndTheCommitIsNotToldAgain) {
  struct Case {
    const char* name;
    QPointer<QWidget> ShellWidgets::*page;
    QStringList screens;
  };
  const std::vector<Case> cases{
      {"on the money page", &ShellWidgets::finance_tab_widget, {"money_lists"}},
      {"on the customer page", &ShellWidgets::contacts_tab_widget, {"statement"}},
      {"on the dashboard", &ShellWidgets::dashboard_tab_widget, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(testsupport::show_main_page(*win, (testsupport::part<ShellWidgets>(*win).*c.page).data()));
    take_refreshed();
    // Cleared after the loop has turned, because draining it could still add an entry.
    sets.clear();
    cash_income();
    testsupport::part<AppServices>(*win).refresh_bus->tell_committed({QStringLiteral("financial_transactions")});
    // The loop has not turned since the commit, so these counts can only come from
    // tell_committed(). On the dashboard no shown screen uses the table and the map stays empty.
    EXPECT_EQ(refreshed, once(c.screens));
    EXPECT_EQ(take_refreshed(), once(c.screens));
    // One entry for the told commit; its queued announcement must not add a second.
    EXPECT_EQ(sets.size(), 1);
  }
}

}  // namespace
