// The profit and loss report and the stock reports over real rows, read from the table model.

#include "support/window_fixture.h"
#include "support/window_parts.h"
#include "tests/ui/reports/report_tab_fixture.h"
#include "ui/context/app_services.h"
#include "ui/reports/reports_widgets.h"
#include "ui/window/shell_widgets.h"

#include <QApplication>
#include <QMainWindow>
#include <QTabWidget>
#include <QTimer>
#include <QVariant>
#include <gtest/gtest.h>

#include <algorithm>

namespace reporttest {
namespace {

// Position of the profit and loss report in the type list, as choose() takes it; entry 0 is a
// group heading.
constexpr int kProfitLossTab = 1;

// The helpers write rows straight into the tables, and the tests read back what the report put in
// the table model and on the cards. Rows have to be in place before choose() or _filter_report()
// runs, because the model holds only what the last run read. The helpers that return an id do so
// to let a test link rows: a money row points to a ledger event, and the event points to a sale.
class ProfitLossStockTest : public ReportTabTest {
 protected:
  // Takes a copy of the display texts row by row, so a whole table can be compared at once and a
  // later run doesn't change the copy.
  QList<QStringList> all_rows() {
    QList<QStringList> rows;
    for (int r = 0; r < model().rowCount(); ++r) rows << row_texts(r);
    return rows;
  }
  // `date` as "YYYY-MM-DD", or a null QVariant for a sale without a date.
  QString add_sale(const QVariant& date, const QString& customer, const QString& total, const QString& products) {
    // The id is made here rather than by the database, so it can be returned and used as the
    // related sale of an event.
    const QString id = core::new_uuid();
    db().execute_non_query(
        QStringLiteral("INSERT INTO sales (id, profile_id, sale_date, customer_full_name, total_amount, currency, "
                       "products_json) VALUES (%s, %s, %s, %s, %s, 'TRY', %s)"),
        {id, profile_id, date, customer, total, products});
    return id;
  }
  // Person, date and currency are fixed, as the tests vary only the event type and the sale it
  // points to. The returned id goes to add_money(), which completes the chain from money to event
  // to sale.
  QString add_event(const QString& event_type, const QVariant& related_sale) {
    const QString id = core::new_uuid();
    db().execute_non_query(
        QStringLiteral("INSERT INTO customer_history_events (id, profile_id, person_full_name, event_date, event_type, "
                       "description, currency, related_id) VALUES (%s, %s, 'Ali Kaya', '2025-03-01 10:00:00', %s, '', "
                       "'TRY', %s)"),
        {id, profile_id, event_type, related_sale});
    return id;
  }
  // `event_id` is the id of a ledger event, not of a sale; a null QVariant stands for money
  // without any event. The amount is written as both the original and the base amount, so no
  // exchange rate enters the expected sums.
  void add_money(const QString& date, const QString& type, const QString& amount, const QVariant& event_id) {
    db().execute_non_query(
        QStringLiteral("INSERT INTO financial_transactions (id, profile_id, account_id, transaction_date, "
                       "transaction_type, amount, currency, base_amount, description, related_record_id, created_at) "
                       "VALUES (%s, %s, %s, %s, %s, %s, 'TRY', %s, '', %s, NOW())"),
        {core::new_uuid(), profile_id, cash_account_id(), date, type, amount, amount, event_id});
  }

  // Adds the depot only; it grants no user the right to see it. The stock test sets that through
  // allowed_depots.
  QString add_depot(const QString& name) {
    const QString id = core::new_uuid();
    db().execute_non_query(QStringLiteral("INSERT INTO depots (id, profile_id, name) VALUES (%s, %s, %s)"),
                           {id, profile_id, name});
    return id;
  }
  // `quantity` counts pieces and `grams` is the weight. With grams left at "0" the row is valued
  // by quantity, otherwise by grams. Each row gets its own barcode from a fresh uuid, so equal
  // items never share one.
  void add_stock(const QString& depot_id, const QString& stock_type, const QString& item, const QString& quantity,
                 const QString& price, int deleted = 0, const QString& grams = QStringLiteral("0")) {
    db().execute_non_query(
        QStringLiteral("INSERT INTO stock_items (id, profile_id, depot_id, stock_type, item_type_name, quantity, "
                       "quantity_gr, purchase_price_base, unique_barcode, is_deleted) "
                       "VALUES (%s, %s, %s, %s, %s, %s, %s, %s, %s, %s)"),
        {core::new_uuid(), profile_id, depot_id, stock_type, item, quantity, grams, price, core::new_uuid(), deleted});
  }
};

// The sales of March 2025 and around it, the ledger events their payments hang on, and the
// account movements of the period.
TEST_F(ProfitLossStockTest, ProfitAndLossCountsEachSaleOnceAndEveryExpense) {
  open();
  testsupport::part<AppServices>(*win).display_currency = QStringLiteral("TRY");
  // The template has to be in place before the run, which puts the formatted expense sum where
  // {expenses} stands.
  testsupport::part<AppServices>(*win).lang.insert(QStringLiteral("net_profit_expenses"),
                                                  QStringLiteral("NET PROFIT (Expenses: {expenses})"));
  // Both cost keys are given, and cost_price_base is zero. The expected row shows cost 0 and
  // margin %100.0, so a cost price that is present wins even when it is zero; purchase_price_base
  // counts only where that key is missing, as in the next sale.
  const QString in_period = add_sale("2025-03-05", "Ali Kaya", "1000",
                                     R"([{"quantity": 1, "cost_price_base": 0, "purchase_price_base": 500}])");
  // Dated on the last day of the period, which belongs to it. The cost is 2 * 60 = 120 against a
  // total of 100, so both profit and margin are negative.
  add_sale("2025-03-31", "Veli Can", "100", R"([{"quantity": 2, "purchase_price_base": 60}])");
  // A zero total would make the margin a division by zero; the report has to show %0.0 instead.
  add_sale("2025-03-10", "Ece Ak", "0", "[]");
  // One day after the period ends, so it gives no row, but its id is needed for the linked income
  // of 300 below.
  const QString after = add_sale("2025-04-01", "Ali Kaya", "500", R"([{"quantity": 1, "purchase_price_base": 100}])");
  const QString before = add_sale("2025-02-15", "Ali Kaya", "700", "[]");
  // Without a date the sale can't be placed in any period. It gives no row and adds nothing to the
  // sums, but it must leave one log line.
  add_sale(QVariant(), "Tarihsiz", "900", "[]");

  // One income per case of the link rule.
  add_money("2025-03-02", "Income", "300", add_event("Product Satis (POS)", after));  // linked, sale outside
  // The sale itself already brings this 1,000 into the turnover, so counting the payment too would
  // double it.
  add_money("2025-03-05", "Income", "1000", add_event("Tahsilat", in_period));       // linked to a period sale
  // Differs from the 300 above only in event type and sale: a "Tahsilat" for a sale outside the
  // period is income of this period, while the "Product Satis (POS)" money stays out even though
  // its sale is outside.
  add_money("2025-03-06", "Income", "40", add_event("Tahsilat", before));            // sale outside: counts
  add_money("2025-03-07", "Income", "25", QVariant());                                // no event: counts
  add_money("2025-03-08", "Income", "15", core::new_uuid());                          // not in the ledger: counts
  // Falls on the last day, so the one-day period further down must find it as well.
  add_money("2025-03-31", "Expense", "2000", QVariant());
  add_money("2025-04-01", "Income", "9", QVariant());
  // Setting the dates runs nothing by itself; choose() below makes the first run with them.
  set_period(QDate(2025, 3, 1), QDate(2025, 3, 31));

  // Has to exist before the run, since the line about the undated sale is written during it.
  testsupport::LogLines log;
  choose(kProfitLossTab);
  EXPECT_EQ(headers(), (QStringList{"Tarih", "Müşteri", "Satış Tutarı", "Maliyet", "Brüt Kâr", "Marj %"}));
  QList<QStringList> rows = all_rows();
  // The dates are compared as text with the day first. That matches calendar order here only
  // because all three rows lie in the same month.
  std::sort(rows.begin(), rows.end());  // the manager's order is the table's
  const QList<QStringList> expected = {
      {"05.03.2025", "Ali Kaya", "1,000 TRY", "0", "1,000", "%100.0"},
      {"10.03.2025", "Ece Ak", "0 TRY", "0", "0", "%0.0"},
      {"31.03.2025", "Veli Can", "100 TRY", "120", "-20", "%-20.0"},
  };
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(log.count_containing(QStringLiteral("tarihi okunamayan 1 satış rapora alınmadı")), 1);
  EXPECT_EQ(card_value(testsupport::part<ReportsWidgets>(*win).card1),
            QStringLiteral("1,180 TRY"));  // 1,100 of sales + 40 + 25 + 15
  EXPECT_EQ(card_colour(testsupport::part<ReportsWidgets>(*win).card1), QStringLiteral("#1976D2"));
  // Gross profit is the turnover less the cost of goods: 1,180 - 120 = 1,060.
  EXPECT_EQ(card_value(testsupport::part<ReportsWidgets>(*win).card2), QStringLiteral("1,060 TRY"));
  EXPECT_EQ(card_colour(testsupport::part<ReportsWidgets>(*win).card2), QStringLiteral("#388E3C"));
  EXPECT_EQ(card_title(testsupport::part<ReportsWidgets>(*win).card3), QStringLiteral("NET PROFIT (Expenses: 2,000)"));
  // Net profit is gross profit less expenses: 1,060 - 2,000 = -940. Being below zero, it turns the
  // card red.
  EXPECT_EQ(card_value(testsupport::part<ReportsWidgets>(*win).card3), QStringLiteral("-940 TRY"));
  EXPECT_EQ(card_colour(testsupport::part<ReportsWidgets>(*win).card3), QStringLiteral("#D32F2F"));

  // Without a ledger no income is recognised as paying for a sale.
  crm::CustomerHistoryManager* ledger = testsupport::part<AppServices>(*win).customer_history_manager;
  // The manager is taken away for a single run and put back straight after it, so the later runs
  // recognise linked income again.
  testsupport::part<AppServices>(*win).customer_history_manager = nullptr;
  manager()._filter_report();
  testsupport::part<AppServices>(*win).customer_history_manager = ledger;
  // All income of the period now counts on top of the sales: 1,100 + 300 + 1,000 + 40 + 25 + 15 =
  // 2,480.
  EXPECT_EQ(card_value(testsupport::part<ReportsWidgets>(*win).card1), QStringLiteral("2,480 TRY"));

  // The last day alone: a negative gross profit keeps card 2 green.
  set_period(QDate(2025, 3, 31), QDate(2025, 3, 31));
  manager()._filter_report();
  EXPECT_EQ(all_rows(), (QList<QStringList>{{"31.03.2025", "Veli Can", "100 TRY", "120", "-20", "%-20.0"}}));
  EXPECT_EQ(card_value(testsupport::part<ReportsWidgets>(*win).card2), QStringLiteral("-20 TRY"));
  EXPECT_EQ(card_colour(testsupport::part<ReportsWidgets>(*win).card2), QStringLiteral("#388E3C"));
  // The expense of the same day comes off the gross profit: -20 - 2,000 = -2,020.
  EXPECT_EQ(card_value(testsupport::part<ReportsWidgets>(*win).card3), QStringLiteral("-2,020 TRY"));

  // An empty period: zero cards, the net one green.
  set_period(QDate(2024, 1, 1), QDate(2024, 1, 31));
  manager()._filter_report();
  EXPECT_EQ(model().rowCount(), 0);
  EXPECT_EQ(card_value(testsupport::part<ReportsWidgets>(*win).card1), QStringLiteral("0 TRY"));
  EXPECT_EQ(card_title(testsupport::part<ReportsWidgets>(*win).card3), QStringLiteral("NET PROFIT (Expenses: 0)"));
  // A net profit of exactly zero counts as not negative, hence green.
  EXPECT_EQ(card_colour(testsupport::part<ReportsWidgets>(*win).card3), QStringLiteral("#388E3C"));
}

// The stock is chosen so that each row left out has one reason of its own: a depot the user may
// not see, a deleted item, or another stock type. The rest of the test repeats the report under a
// nested run, a depot choice and a user without depots.
TEST_F(ProfitLossStockTest, StockReportListsTheVisibleDepotsSortedByDefaultLowerCase) {
  open();
  testsupport::part<AppServices>(*win).display_currency = QStringLiteral("TRY");
  testsupport::part<AppServices>(*win).lang.insert(QStringLiteral("all_authorized_depots"),
                                                  QStringLiteral("Tüm Depolar"));
  testsupport::part<AppServices>(*win).lang.insert(QStringLiteral("variety_count"), QStringLiteral("Çeşit"));
  const QString vitrin = add_depot(QStringLiteral("Vitrin"));
  const QString atolye = add_depot(QStringLiteral("Atölye"));
  const QString kasa = add_depot(QStringLiteral("Kasa"));
  add_stock(vitrin, "Product", "Zincir", "2.5", "999.9");
  add_stock(vitrin, "Product", "İnce Bilezik", "1", "1000");
  add_stock(atolye, "Product", "Ilık Yüzük", "3", "10");
  add_stock(vitrin, "Product", "ılgın Küpe", "1", "5");
  add_stock(vitrin, "Product", "bilezik", "1", "7");
  // Its value is 4.5 * 8 = 36, not 2 * 8 = 16, while the quantity column still shows 2.000 pieces.
  // In lower case its name equals "bilezik" above, so the two rows stand together.
  add_stock(atolye, "Product", "BILEZIK", "2", "8", 0, "4.5");  // weighed: valued by its grams
  add_stock(kasa, "Product", "Kasa Altını", "9", "9");
  add_stock(vitrin, "Product", "Silinmiş", "1", "1", 1);
  add_stock(vitrin, "Scrap", "Hurda", "12", "100");
  // A depot without stock adds no row.
  add_depot(QStringLiteral("Boş"));

  // A staff member who may see Vitrin and Atölye only.
  QStringList allowed{vitrin, atolye};
  // Set after the window is open: the report looks at the current user when it runs, so the rights
  // apply from the next run on.
  testsupport::part<AppServices>(*win).current_user = {{"role", "employee"}, {"allowed_depots", allowed}};
  choose(kProductStock);
  const QList<QStringList> expected = {
      {"BILEZIK", "Atölye", "2.000", "8", "36"},
      {"bilezik", "Vitrin", "1.000", "7", "7"},
      {"Ilık Yüzük", "Atölye", "3.000", "10", "30"},
      {"İnce Bilezik", "Vitrin", "1.000", "1,000", "1,000"},
      {"Zincir", "Vitrin", "2.500", "999.90", "2,499.75"},
      {"ılgın Küpe", "Vitrin", "1.000", "5", "5"},
  };
  EXPECT_EQ(all_rows(), expected);
  EXPECT_EQ(headers().size(), 5);
  EXPECT_EQ(card_title(testsupport::part<ReportsWidgets>(*win).card1), QStringLiteral("Tüm Depolar - Çeşit"));
  EXPECT_EQ(card_value(testsupport::part<ReportsWidgets>(*win).card1), QStringLiteral("6"));
  // Sum of the piece counts, with the weighed item counted as 2: 2 + 1 + 3 + 1 + 2.5 + 1 = 10.5.
  EXPECT_EQ(card_value(testsupport::part<ReportsWidgets>(*win).card2), QStringLiteral("10.500"));
  // Sum of the value column: 36 + 7 + 30 + 1,000 + 2,499.75 + 5 = 3,577.75.
  EXPECT_EQ(card_value(testsupport::part<ReportsWidgets>(*win).card3), QStringLiteral("3,577.75 TRY"));
  EXPECT_EQ(card_colour(testsupport::part<ReportsWidgets>(*win).card3), QStringLiteral("#D4AF37"));

  // The window keeps painting while the rows are read, so a queued event may start another run
  // meanwhile: this run's headers, rows and cards then replace that run's table whole.
  bool nested = false;
  // A zero timer fires as soon as events are processed. Nothing here processes them before
  // _filter_report(), so the scrap run starts inside the product run.
  QTimer::singleShot(0, [this, &nested] {
    nested = true;
    choose(kScrapStock);
  });
  manager()._filter_report();
  // Without this check the test would pass even if the report processed no events and the nested
  // run never happened.
  EXPECT_TRUE(nested);
  EXPECT_EQ(all_rows(), expected);
  EXPECT_EQ(headers().size(), 5);
  EXPECT_EQ(card_title(testsupport::part<ReportsWidgets>(*win).card1), QStringLiteral("Tüm Depolar - Çeşit"));
  EXPECT_EQ(card_value(testsupport::part<ReportsWidgets>(*win).card1), QStringLiteral("6"));
  EXPECT_EQ(card_value(testsupport::part<ReportsWidgets>(*win).card3), QStringLiteral("3,577.75 TRY"));
  // The nested call left the scrap entry current in the list, so the product report has to be
  // chosen again.
  choose(kProductStock);
  EXPECT_EQ(all_rows(), expected);

  // A depot chosen while the tab is off screen counts for nothing.
  testsupport::part<ReportsWidgets>(*win).report_depot_combo->setCurrentText(QStringLiteral("Vitrin"));
  EXPECT_EQ(model().rowCount(), 6);
  EXPECT_EQ(card_title(testsupport::part<ReportsWidgets>(*win).card1), QStringLiteral("Tüm Depolar - Çeşit"));

  // On screen the choice narrows the list; a depot the user may not see lists nothing.
  testsupport::part<QMainWindow>(*win).show();
  testsupport::part<ShellWidgets>(*win).tabs->setCurrentWidget(testsupport::part<ShellWidgets>(*win).tools_tab_widget);
  manager()._filter_report();
  ASSERT_TRUE(testsupport::part<ReportsWidgets>(*win).report_depot_combo->isVisible());
  // Vitrin has six stock rows, less the deleted one and the scrap, which leaves four.
  EXPECT_EQ(model().rowCount(), 4);
  EXPECT_EQ(card_title(testsupport::part<ReportsWidgets>(*win).card1), QStringLiteral("Vitrin - Çeşit"));
  // No _filter_report() follows: with the list on screen, changing the depot runs the report by
  // itself.
  testsupport::part<ReportsWidgets>(*win).report_depot_combo->setCurrentText(QStringLiteral("Kasa"));
  EXPECT_EQ(model().rowCount(), 0);
  EXPECT_EQ(card_title(testsupport::part<ReportsWidgets>(*win).card1), QStringLiteral("Kasa - Çeşit"));
  EXPECT_EQ(card_value(testsupport::part<ReportsWidgets>(*win).card2), QStringLiteral("0.000"));
  EXPECT_EQ(card_value(testsupport::part<ReportsWidgets>(*win).card3), QStringLiteral("0 TRY"));

  // The scrap report lists only scrap.
  testsupport::part<ReportsWidgets>(*win).report_depot_combo->setCurrentIndex(0);
  choose(kScrapStock);
  EXPECT_EQ(all_rows(), (QList<QStringList>{{"Hurda", "Vitrin", "12.000", "100", "1,200"}}));

  // A user without depots sees nothing.
  testsupport::part<AppServices>(*win).current_user = {{"role", "employee"}, {"allowed_depots", QStringList()}};
  choose(kProductStock);
  EXPECT_EQ(model().rowCount(), 0);
  EXPECT_EQ(card_value(testsupport::part<ReportsWidgets>(*win).card1), QStringLiteral("0"));
}

// The product stock report on the smallest screen. With RIDODA_SCREENSHOT_DIR set (under a virtual
// X screen) it is saved there as a picture.
TEST_F(ProfitLossStockTest, ProductStockReportFitsTheSmallestScreen) {
  open();
  testsupport::part<AppServices>(*win).display_currency = QStringLiteral("TRY");
  const QString vitrin = add_depot(QStringLiteral("Vitrin"));
  const QString merkez = add_depot(QStringLiteral("Kasa Arkası"));
  const char* items[] = {"22 Ayar Bilezik", "Çeyrek Altın", "14 Ayar Kolye", "Gram Altın", "İnce Zincir", "Yüzük"};
  // Gives 24 different names, "22 Ayar Bilezik 1" to "Yüzük 4", alternating between the two
  // depots. The highest price is 1250.5 + 23 * 310.25 = 8386.25, which still fits the six
  // significant digits QString::number() keeps by default.
  for (int i = 0; i < 24; ++i)
    add_stock(i % 2 ? vitrin : merkez, "Product", QString::fromUtf8(items[i % 6]) + QStringLiteral(" %1").arg(i / 6 + 1),
              QString::number(1 + i % 5), QString::number(1250.5 + i * 310.25));
  testsupport::part<QMainWindow>(*win).resize(1024, 740);
  testsupport::part<QMainWindow>(*win).show();
  testsupport::part<ShellWidgets>(*win).tabs->setCurrentWidget(testsupport::part<ShellWidgets>(*win).tools_tab_widget);
  choose(kProductStock);
  // Lets the pending layout and paint events run, so the sizes and the picture below show the
  // finished report.
  QApplication::processEvents();
  // Takes the larger of the layout's need and any explicit minimum, for width and height
  // separately. A window that needs more than 1024 by 740 would not shrink to the screen.
  const QSize minimum = testsupport::part<QMainWindow>(*win).minimumSizeHint().expandedTo(
      testsupport::part<QMainWindow>(*win).minimumSize());
  EXPECT_LE(minimum.width(), 1024);
  EXPECT_LE(minimum.height(), 740);
  EXPECT_EQ(model().rowCount(), 24);
  const QString folder = qEnvironmentVariable("RIDODA_SCREENSHOT_DIR");
  if (!folder.isEmpty()) {
    // save() picks the format from the file suffix and returns false when it can't write, so a
    // folder that doesn't exist fails the test.
    EXPECT_TRUE(
        testsupport::part<QMainWindow>(*win).grab().save(folder + QStringLiteral("/reports_product_stock.png")));
  }
}

}  // namespace
}  // namespace reporttest
