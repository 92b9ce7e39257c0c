// One page of the stock list over a real server: page counts, the cells of each stock type, the
// value label, the depot and type conditions, the boss view and a failing query.

#include <gtest/gtest.h>

#include <QLabel>

#include "core/records/data_manager.h"
#include "modules/stock/depot_manager.h"
#include "stock_status_fixture.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/stock_status/stock_status_screen.h"
#include "ui/stock_status/stock_status_widgets.h"
#include "ui/window/ui_builder.h"

namespace {

using stockstatustest::StockStatusTest;

class StockList : public StockStatusTest {};

// A page holds 50 rows. 50 rows still fit on one page, 51 need a second and 120 a third; an empty
// list counts as one page, not zero.
TEST_F(StockList, PagesAndStatusLine) {
  struct Case {
    int rows;
    int pages;
  };
  // Opened first, so the delayed refresh of the tab change is over before the rows are counted.
  bring_to_front("Product");
  for (const Case& c : {Case{0, 1}, Case{50, 1}, Case{51, 2}, Case{120, 3}}) {
    db().execute_non_query("DELETE FROM stock_items");
    add_many("Product", c.rows);
    testsupport::part<StockStatusScreen>(*win)._update_generic_stock_list("Product");
    EXPECT_EQ(stock_table("Product")->rowCount(), std::min(c.rows, 50)) << c.rows;
    EXPECT_EQ(testsupport::part<StockStatusWidgets>(*win).current_stock_page, 1);
    EXPECT_EQ(testsupport::part<StockStatusWidgets>(*win).total_stock_pages, c.pages) << c.rows;
    EXPECT_EQ(status_text(), QStringLiteral("Veriler yüklendi. Sayfa: 1/%1 (Toplam: %2)").arg(c.pages).arg(c.rows));
  }
  // Page 3 starts after the first 100 rows and shows the remaining 20.
  testsupport::part<StockStatusScreen>(*win)._update_generic_stock_list("Product", 3);
  EXPECT_EQ(stock_table("Product")->rowCount(), 20);
  EXPECT_EQ(status_text(), "Veriler yüklendi. Sayfa: 3/3 (Toplam: 120)");
}

TEST_F(StockList, EmptyListsShowZeroValue) {
  for (const QString type : {"Product", "Ziynet", "Scrap"})
    testsupport::part<StockStatusScreen>(*win)._update_generic_stock_list(type);
  // Only the product list labels its sum as a page total; coins and scrap show the bare amount.
  EXPECT_EQ(widget<QLabel>("Product", "total_stock_value_label")->text(), "Sayfa Toplamı: 0 TRY");
  EXPECT_EQ(widget<QLabel>("Ziynet", "total_stock_value_label")->text(), "0 TRY");
  EXPECT_EQ(widget<QLabel>("Scrap", "total_stock_value_label")->text(), "0 TRY");
}

TEST_F(StockList, ProductCells) {
  const auto plain = add_stock("Product", "Yüzük", 3, 0, 100, depot);
  const auto gram = add_stock("Product", "Bilezik", 2.9, 2.5, 1000, depot, "BRC-1");
  testsupport::part<StockStatusScreen>(*win)._update_generic_stock_list("Product");
  QTableWidget* table = stock_table("Product");
  ASSERT_EQ(table->rowCount(), 2);
  // Keyed by the item name, so the test does not depend on the order of the two rows.
  QMap<QString, QStringList> rows;
  QMap<QString, QString> ids;
  for (int r = 0; r < 2; ++r) {
    rows.insert(table->item(r, 0)->text(), row_texts(table, r));
    ids.insert(table->item(r, 0)->text(), table->item(r, 0)->data(Qt::UserRole).toString());
  }
  // Without grams the value is quantity times price, 3 x 100 = 300, and an absent barcode shows as
  // a dash.
  EXPECT_EQ(rows["Yüzük"], (QStringList{"Yüzük", "-", depot, "3", "0.000", "100 TRY", "300", ""}));
  // With grams the price counts per gram: 2.5 x 1000 = 2,500, and the quantity plays no part. The
  // quantity 2.9 is cut to 2, not rounded to 3.
  EXPECT_EQ(rows["Bilezik"], (QStringList{"Bilezik", "BRC-1", depot, "2", "2.500", "1,000 TRY /gr", "2,500", ""}));
  // The first cell carries the record id under its user role, which ties the row to its stock
  // item.
  EXPECT_EQ(ids["Yüzük"], plain.id);
  EXPECT_EQ(ids["Bilezik"], gram.id);
  EXPECT_EQ(widget<QLabel>("Product", "total_stock_value_label")->text(), "Sayfa Toplamı: 2,800 TRY");
}

// Coins and scrap are listed as one row per item and depot, with the price averaged by quantity.
TEST_F(StockList, CoinAndScrapGroups) {
  const auto first = add_stock("Ziynet", "Çeyrek", 2, 0, 4000, depot);
  const auto second = add_stock("Ziynet", "Çeyrek", 1, 0, 4300, depot);
  add_stock("Ziynet", "Yarım", 0, 0, 50, depot);  // zero basis
  add_stock("Scrap", "Hurda 22", 10, 0, 2000, depot);
  add_stock("Scrap", "Hurda 22", 5, 0, 2300, depot);
  bring_to_front("Ziynet");
  testsupport::part<StockStatusScreen>(*win)._update_generic_stock_list("Ziynet");
  EXPECT_EQ(status_text(), "Veriler yüklendi. Sayfa: 1/1 (Toplam: 3)");  // stock rows, not the two groups
  bring_to_front("Scrap");
  testsupport::part<StockStatusScreen>(*win)._update_generic_stock_list("Scrap");
  EXPECT_EQ(status_text(), "Veriler yüklendi. Sayfa: 1/1 (Toplam: 2)");
  QTableWidget* coins = stock_table("Ziynet");
  ASSERT_EQ(coins->rowCount(), 2);
  // With a quantity of 0 there is nothing to divide by; the average shows as 0, not as the stored
  // price of 50.
  EXPECT_EQ(row_texts(coins, 0), (QStringList{"Yarım", depot, "0", "0 TRY", "0"}));
  // (2 x 4000 + 1 x 4300) / 3 = 4,100. A plain mean of the two prices would give 4,150.
  EXPECT_EQ(row_texts(coins, 1), (QStringList{"Çeyrek", depot, "3", "4,100 TRY", "12,300"}));
  const QString group_id = coins->item(1, 0)->data(Qt::UserRole).toString();
  // A group stands for several rows but stores one id; either member may provide it.
  EXPECT_TRUE(group_id == first.id || group_id == second.id) << group_id.toStdString();
  QTableWidget* scrap = stock_table("Scrap");
  ASSERT_EQ(scrap->rowCount(), 1);
  // 10 x 2000 + 5 x 2300 = 31,500 over 15 gives 2,100. Scrap quantities show three decimals, coins
  // none.
  EXPECT_EQ(row_texts(scrap, 0), (QStringList{"Hurda 22", depot, "15.000", "2,100 TRY", "31,500"}));
  EXPECT_EQ(widget<QLabel>("Ziynet", "total_stock_value_label")->text(), "12,300 TRY");
  EXPECT_EQ(widget<QLabel>("Scrap", "total_stock_value_label")->text(), "31,500 TRY");
}

TEST_F(StockList, DepotAndTypeConditions) {
  testsupport::part<AppServices>(*win).depot_manager->add_item(core::db::Depot{.name = "Vitrin"});
  add_stock("Product", "Yüzük", 1, 0, 10, depot);
  add_stock("Product", "Kolye", 1, 0, 10, depot);
  add_stock("Product", "Yüzük", 1, 0, 10, "Vitrin");
  QComboBox* depots = widget<QComboBox>("Product", "depot_filter_combo");
  QComboBox* types = widget<QComboBox>("Product", "type_filter_combo");
  // The entries are added by hand, so the test does not rely on a refresh of the filter lists.
  depots->addItem("Vitrin", "Vitrin");
  depots->addItem("Silinmiş", "Silinmiş");  // names no depot
  types->addItem("Yüzük", "Yüzük");
  struct Case {
    const char* depot_text;  // nullptr: the entry for all
    const char* type_text;
    int rows;
  };
  // A depot name that matches no depot drops the condition and shows all 3 rows, not an empty
  // list. Both filters together narrow the list to 1.
  const Case cases[] = {{nullptr, nullptr, 3}, {"Vitrin", nullptr, 1}, {"Silinmiş", nullptr, 3},
                        {nullptr, "Yüzük", 2}, {"Vitrin", "Yüzük", 1}};
  for (const Case& c : cases) {
    depots->setCurrentIndex(c.depot_text ? depots->findText(c.depot_text) : 0);
    types->setCurrentIndex(c.type_text ? types->findText(c.type_text) : 0);
    // Called outright, because setting a combo to the index it already has sends no signal.
    testsupport::part<StockStatusScreen>(*win)._update_generic_stock_list("Product");
    EXPECT_EQ(stock_table("Product")->rowCount(), c.rows)
        << (c.depot_text ? c.depot_text : "all") << " / " << (c.type_text ? c.type_text : "all");
  }
  // A change of the filter reloads the list by itself.
  depots->setCurrentIndex(0);
  types->setCurrentIndex(0);
  EXPECT_EQ(stock_table("Product")->rowCount(), 3);
  types->setCurrentIndex(types->findText("Yüzük"));
  EXPECT_EQ(stock_table("Product")->rowCount(), 2);
}

TEST_F(StockList, FailedQueryKeepsRowsAndTellsTheUserOnlyFromAFilter) {
  add_stock("Product", "Yüzük", 1, 0, 10, depot);
  testsupport::part<StockStatusScreen>(*win)._update_generic_stock_list("Product");
  ASSERT_EQ(stock_table("Product")->rowCount(), 1);
  // Makes the next query fail on the real server. The table gets its name back at the end, as
  // other code expects to find it.
  db().execute_non_query("RENAME TABLE stock_items TO stock_items_away");
  // Called directly, the load passes its error on to the caller and opens no box; the rows already
  // shown stay.
  EXPECT_ANY_THROW(testsupport::part<StockStatusScreen>(*win)._update_generic_stock_list("Product"));
  EXPECT_EQ(stock_table("Product")->rowCount(), 1);
  EXPECT_TRUE(prompts_->calls().isEmpty());

  QComboBox* depots = widget<QComboBox>("Product", "depot_filter_combo");
  depots->addItem(depot, depot);
  // Choosing the new entry runs the load from the filter's own handler, which catches the error
  // and tells the user in exactly one box.
  depots->setCurrentIndex(depots->count() - 1);
  ASSERT_EQ(prompts_->calls().size(), 1);
  EXPECT_EQ(prompts_->calls()[0].title, "Hata");
  EXPECT_EQ(prompts_->calls()[0].icon, prompts::Icon::Critical);
  EXPECT_FALSE(prompts_->calls()[0].text.contains("stock_items"));  // no server text in the box
  EXPECT_EQ(stock_table("Product")->rowCount(), 1);
  db().execute_non_query("RENAME TABLE stock_items_away TO stock_items");
}

// In the boss view the list spans several profiles. It gains a leading branch column, and stock of
// different branches stays apart even when item and depot have the same names.
TEST_F(StockList, BossViewBranchCellsAndOrder) {
  const QString branch_id = add_profile("Akçe Şube");
  const QString branch_depot = core::db::new_record_id();
  // The branch depot gets the same name as the own one on purpose, so only the profile tells the
  // two groups apart.
  db().execute_non_query("INSERT INTO depots (id, profile_id, name) VALUES (%s, %s, %s)",
                         {branch_depot, branch_id, depot});
  add_stock("Ziynet", "Çeyrek", 2, 0, 100, depot);
  db().execute_non_query(
      "INSERT INTO stock_items (id, profile_id, item_type_name, stock_type, quantity, quantity_gr, "
      "purchase_price_base, depot_id) VALUES (%s, %s, 'Çeyrek', 'Ziynet', 1, 0, 100, %s)",
      {core::db::new_record_id(), branch_id, branch_depot});
  core::db::AggregateDataManager boss(db(), {profile_id, branch_id}, {{profile_id, "Merkez"}, {branch_id, "Akçe Şube"}});
  stock::StockManager boss_coins(boss, "Ziynet");
  stock::StockManager* own_coins = testsupport::part<AppServices>(*win).ziynet_stock_manager;
  // The window now points at a manager that lives in this test, so its own one has to be put back
  // before the test ends.
  testsupport::part<AppServices>(*win).ziynet_stock_manager = &boss_coins;
  testsupport::part<AppServices>(*win).is_boss_mode = true;
  // Built after the switch to boss mode, because the page made at startup has no branch column.
  // The new page takes over the "Ziynet" entry in the registry, which is where stock_table()
  // looks.
  QWidget* page = testsupport::part<InterfaceBuilder>(*win).create_stock_status_subtab("Ziynet");
  testsupport::part<StockStatusScreen>(*win)._update_generic_stock_list("Ziynet");
  QTableWidget* table = stock_table("Ziynet");
  ASSERT_EQ(table->rowCount(), 2);
  // Rows come by branch name, "Akçe Şube" before "Merkez", although the own stock was added first.
  EXPECT_EQ(row_texts(table, 0), (QStringList{"Akçe Şube", "Çeyrek", depot, "1", "100 TRY", "100"}));
  EXPECT_EQ(row_texts(table, 1), (QStringList{"Merkez", "Çeyrek", depot, "2", "100 TRY", "200"}));
  EXPECT_EQ(table->item(0, 0)->background().color(), QColor("#4CAF50"));
  EXPECT_EQ(table->item(0, 0)->foreground().color(), QColor(Qt::white));
  // The id sits in column 1 here: it stays with the item name, and the branch has taken column 0.
  EXPECT_FALSE(table->item(0, 1)->data(Qt::UserRole).toString().isEmpty());
  testsupport::part<AppServices>(*win).ziynet_stock_manager = own_coins;
  delete page;
}

// The refresh of all lists handles errors differently from a direct load: it neither throws nor
// opens a box.
TEST_F(StockList, RefreshFillsEveryListAndOnlyLogsAFailure) {
  add_stock("Product", "Yüzük", 1, 0, 10, depot);
  add_stock("Scrap", "Hurda", 5, 0, 10, depot);
  add_stock("Ziynet", "Çeyrek", 1, 0, 10, depot);
  testsupport::part<StockStatusScreen>(*win)._refresh_stock_status_lists();
  for (const QString type : {"Product", "Scrap", "Ziynet"}) EXPECT_EQ(stock_table(type)->rowCount(), 1);
  db().execute_non_query("RENAME TABLE stock_items TO stock_items_away");
  // Created after the first refresh, so only the lines of the failing one are counted.
  testsupport::LogLines log;
  testsupport::part<StockStatusScreen>(*win)._refresh_stock_status_lists();
  db().execute_non_query("RENAME TABLE stock_items_away TO stock_items");
  // One line per type: a failure in one list does not keep the others from being tried.
  EXPECT_EQ(log.count_containing("_update_generic_stock_list"), 3);
  EXPECT_TRUE(prompts_->calls().isEmpty());
  EXPECT_EQ(stock_table("Product")->rowCount(), 1);
}

}  // namespace
