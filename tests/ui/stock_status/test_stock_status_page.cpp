// The stock status page as it is built for each stock type, with and without the boss view, its
// filters and buttons, the pieces sold on a day and the movement log.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>

#include "core/json_writer.h"
#include "stock_status_fixture.h"
#include "support/shown_texts.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/stock_status/stock_status_screen.h"
#include "ui/stock_status/stock_status_widgets.h"
#include "ui/window/ui_builder.h"
#include "support/window_settled.h"

namespace {

using stockstatustest::StockStatusTest;

// Runs the stock status page inside a real window and reads the results back from the widgets kept
// per stock type. A test first puts rows in the database, then makes the page read them through a
// direct screen call, a filter change or the first show. The movement log is a table model that
// hands out its rows in batches, so names are compared only after the remaining batches are
// fetched. Language entries, display currency and boss mode are shared window state, and a test
// sets them before it builds a page that shows them.
class StockStatusPage : public StockStatusTest {
 protected:
  // Collects the captions in column order, so one list comparison checks both the wording and the
  // position of each column.
  QStringList headers(QAbstractItemModel* model) const {
    QStringList out;
    for (int c = 0; c < model->columnCount(); ++c) out << model->headerData(c, Qt::Horizontal).toString();
    return out;
  }
  // Finds the view by type and key on each call, so no test holds a model pointer across a rebuild
  // of the page.
  QAbstractItemModel* log_model(const QString& type) const {
    return widget<QTableView>(type, "movement_table")->model();
  }
  QStringList log_products(const QString& type) const {
    QStringList out;
    // Until canFetchMore turns false, rowCount covers only the batches fetched so far. Reading the
    // names before this loop ends would miss the later rows.
    QAbstractItemModel* model = log_model(type);
    while (model->canFetchMore(QModelIndex())) model->fetchMore(QModelIndex());
    for (int r = 0; r < model->rowCount(); ++r) out << model->index(r, 1).data().toString();
    return out;
  }
  // Stores one sold barcode of type "Bilezik". The date is a text such as "05.03.2024 09:15" and
  // goes into the movements JSON alone: sell_date stays NULL, so the day and time the page shows
  // can only come from that JSON.
  void sell(const QString& barcode, const QString& date, const QString& depot_name, const QString& to,
            const QString& method) {
    nlohmann::ordered_json movements = nlohmann::ordered_json::array();
    // The nine pairs, each led by a string, become one JSON object inside the array. Depot and
    // buyer are each written under two keys, from/depot and to/target.
    movements.push_back({{"date", date.toStdString()},
                         {"from", depot_name.toStdString()},
                         {"to", to.toStdString()},
                         {"desc", "Satış/Çıkış (POS Satis)"},
                         {"user", "Sistem"},
                         {"event", "sell"},
                         {"depot", depot_name.toStdString()},
                         {"target", to.toStdString()},
                         {"method", method.toStdString()}});
    db().execute_non_query(
        "INSERT INTO barcode_history (id, profile_id, barcode, product_type, is_sold, sell_date, sell_to, "
        "sell_method, movements_json) VALUES (%s, %s, %s, 'Bilezik', 1, NULL, %s, %s, %s)",
        {core::db::new_record_id(), profile_id, barcode, to, method,
         QString::fromStdString(core::json::dumps_compact(movements))});
  }
};

using stockstatustest::kTypes;

// Builds each type once without and once with boss mode, so the column offset of the branch column
// is checked for each layout.
TEST_F(StockStatusPage, ColumnsHeadersAndKeys) {
  testsupport::part<AppServices>(*win).lang.insert("product_type", "Ürün Türü");
  testsupport::part<AppServices>(*win).lang.insert("scrap", "Hurda");
  testsupport::part<AppServices>(*win).lang.insert("quantity", "Miktar");
  testsupport::part<AppServices>(*win).lang.insert("total_value", "Toplam Değer");
  // With the short key absent, the purchase caption has to come from average_purchase. If the
  // loaded language already had the short key, the captions expected below would not prove that
  // fallback, so the test stops here.
  ASSERT_FALSE(testsupport::part<AppServices>(*win).lang.contains("average_purchase_short"));
  testsupport::part<AppServices>(*win).lang.insert("average_purchase", "Ort. Alış");
  // Set before any page is built, because the currency code becomes part of the captions and of
  // the empty total, "0.00 USD".
  testsupport::part<AppServices>(*win).display_currency = "USD";
  const QStringList common{"depot_filter_combo", "stock_table", "update_price_btn", "delete_stock_btn",
                           "movement_table", "movement_depot_filter", "movement_date_filter",
                           "movement_date_filter_enabled", "total_stock_value_label", "status_line"};
  for (const bool boss : {false, true}) {
    testsupport::part<AppServices>(*win).is_boss_mode = boss;
    for (const QString& type : kTypes) {
      // The test owns the page, so it is destroyed at the end of each round, before the next type
      // is built.
      std::unique_ptr<QWidget> page(testsupport::part<InterfaceBuilder>(*win).create_stock_status_subtab(type));
      const bool product = type == "Product";
      QStringList keys = common;
      if (product) keys << "type_filter_combo" << "sold_barcodes_table" << "sold_depot_filter";
      // The type's entry also holds the counter pages' values under "Sale" and "Purchase". Those
      // and two other keys are taken out, so the comparison covers just the keys listed above.
      QStringList got = entry(type).keys();
      got.removeAll("def_form");
      got.removeAll("tab_widget");
      got.removeAll("Sale");
      got.removeAll("Purchase");
      // Sorting both lists makes this a comparison of key sets: a missing key fails as well as an
      // unexpected one, whatever the order of entry.
      keys.sort();
      got.sort();
      EXPECT_EQ(got, keys) << type.toStdString();
      QTableWidget* table = stock_table(type);
      // For example, Product in boss mode gives 8 + 1 = 9 columns, and Scrap without it gives 5.
      EXPECT_EQ(table->columnCount(), (product ? 8 : 5) + (boss ? 1 : 0)) << type.toStdString();
      QStringList h = headers(table->model());
      // Boss mode puts the branch column in front. Taking it off here lets the indexes below hold
      // for both states.
      if (boss) {
        EXPECT_EQ(h.takeFirst(), "Branch (Profile)");
      }
      if (product) {
        EXPECT_EQ(h[0], "Ürün Türü");
        EXPECT_EQ(h[5], "Ort. Alış (USD)");
        EXPECT_EQ(h[6], "Toplam Değer (USD)");
        EXPECT_EQ(h[7], "Action");
      } else {
        // Outside the Product layout the purchase caption carries no currency; only the total
        // column names it.
        EXPECT_EQ(h[3], "Ort. Alış");
        EXPECT_EQ(h[4], "Toplam Değer (USD)");
      }
      const QStringList first_three = type == "Scrap"    ? QStringList{"Hurda", "depot", "Total Miktar"}
                                      : type == "Ziynet" ? QStringList{"ziynet", "depot", "Total Pieces"}
                                                         : QStringList{"Ürün Türü", "Barcode", "depot"};
      EXPECT_EQ(h.mid(0, 3), first_three);
      EXPECT_EQ(widget<QLabel>(type, "total_stock_value_label")->text(), "0.00 USD");
      EXPECT_EQ(headers(log_model(type)),
                (QStringList{"Date/Time", "Product", "Action", "Miktar", "Source", "Target", "User"}));
      EXPECT_EQ(log_model(type)->rowCount(), 0);
      // Only the "Product" page has the sold group.
      int groups = 0;
      for (auto* box : page->findChildren<QGroupBox*>()) groups += box->title() == "Daily Sold Barcodes";
      EXPECT_EQ(groups, product ? 1 : 0);
      EXPECT_EQ(testsupport::stock_widgets(*win)[type].contains("type_filter_combo"), product);
    }
  }
}

// A stock row, a log entry and a sale exist before the page is built, so the zero counts show that
// nothing was read, not that there was nothing to read.
TEST_F(StockStatusPage, BuildingRunsOnlyTheButtonStatesAndTheLogFillsWhenShown) {
  add_stock("Product", "Yüzük", 1, 0, 10, depot);
  add_log("2024-03-05 14:30:00", "Product", "Yüzük", depot, "");
  sell("B1", QDate::currentDate().toString("dd.MM.yyyy") + " 10:00", depot, "Ali", "Nakit");
  testsupport::shown_texts(*win).clear();
  std::unique_ptr<QWidget> page(testsupport::part<InterfaceBuilder>(*win).create_stock_status_subtab("Product"));
  EXPECT_EQ(stock_table("Product")->rowCount(), 0);
  EXPECT_EQ(widget<QTableWidget>("Product", "sold_barcodes_table")->rowCount(), 0);
  EXPECT_EQ(log_model("Product")->rowCount(), 0);
  EXPECT_TRUE(status_text().isEmpty());
  EXPECT_FALSE(widget<QPushButton>("Product", "update_price_btn")->isEnabled());
  EXPECT_FALSE(widget<QPushButton>("Product", "delete_stock_btn")->isEnabled());
  // A hidden page reads no log, also past the half second the log once waited for.
  ASSERT_TRUE(testsupport::wait_past_timers(700));
  EXPECT_EQ(log_model("Product")->rowCount(), 0);
  // The log may arrive some time after show() returns, so the test polls for one row and gives up
  // after 60 seconds.
  page->show();
  EXPECT_TRUE(QTest::qWaitFor([this] { return log_model("Product")->rowCount() == 1; }, 60000));
  // Only the first show fills; later ones leave the log to its filters.
  add_log("2024-03-06 09:00:00", "Product", "Bilezik", depot, "");
  // Two entries now fit this page. A second read would show 2 rows, so a count still at 1 means
  // this show did not reload.
  page->hide();
  page->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(log_model("Product")->rowCount(), 1);
  // Showing the page fills the log alone; the stock list and the sold table are still empty.
  EXPECT_EQ(stock_table("Product")->rowCount(), 0);
  EXPECT_EQ(widget<QTableWidget>("Product", "sold_barcodes_table")->rowCount(), 0);
  EXPECT_TRUE(prompts_->calls().isEmpty());
}

// Filling the list selects nothing, so both buttons start disabled. They must react to selecting
// and to clearing without another call to the screen.
TEST_F(StockStatusPage, ButtonsFollowTheSelection) {
  add_stock("Scrap", "Hurda", 1, 5, 10, depot);
  testsupport::part<StockStatusScreen>(*win)._update_generic_stock_list("Scrap");
  QTableWidget* table = stock_table("Scrap");
  auto* price = widget<QPushButton>("Scrap", "update_price_btn");
  auto* remove = widget<QPushButton>("Scrap", "delete_stock_btn");
  EXPECT_FALSE(price->isEnabled());
  ASSERT_EQ(table->rowCount(), 1);
  // Through the selection model: selectRow would follow whatever modifier keys an earlier test left.
  table->selectionModel()->select(table->model()->index(0, 0),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  EXPECT_TRUE(price->isEnabled());
  EXPECT_TRUE(remove->isEnabled());
  table->clearSelection();
  EXPECT_FALSE(price->isEnabled());
  EXPECT_FALSE(remove->isEnabled());
}

// With the filter off the newest entry comes first and the undated one last. With it on, an entry
// without a date matches no day and drops out.
TEST_F(StockStatusPage, DateFilterFollowsItsBoxAndReloads) {
  add_log("2024-03-05 14:30:00", "Scrap", "dün", depot, "");
  // Stamped with today's date because the first tick of the box filters by the day the date edit
  // already holds, which the test has not set.
  add_log(QDateTime(QDate::currentDate(), QTime(9, 0)).toString("yyyy-MM-dd HH:mm:ss"), "Scrap", "bugün", "", depot);
  add_log(QVariant(), "Scrap", "tarihsiz", depot, "");
  testsupport::part<StockStatusScreen>(*win)._update_stock_movement_table("Scrap");
  EXPECT_EQ(log_products("Scrap"), (QStringList{"bugün", "dün", "tarihsiz"}));
  auto* box = widget<QCheckBox>("Scrap", "movement_date_filter_enabled");
  auto* date = widget<QDateEdit>("Scrap", "movement_date_filter");
  EXPECT_FALSE(date->isEnabled());
  box->setChecked(true);
  EXPECT_TRUE(date->isEnabled());
  EXPECT_EQ(log_products("Scrap"), QStringList{"bugün"});
  // Changing the day while the box is ticked reloads the log by itself; no screen call is made
  // here.
  date->setDate(QDate(2024, 3, 5));
  EXPECT_EQ(log_products("Scrap"), QStringList{"dün"});
  // The date edit still holds 5 March 2024, but without the tick that day no longer limits the
  // log.
  box->setChecked(false);
  EXPECT_FALSE(date->isEnabled());
  EXPECT_EQ(log_products("Scrap"), (QStringList{"bugün", "dün", "tarihsiz"}));
}

TEST_F(StockStatusPage, MovementLogRowsAndDepot) {
  testsupport::part<AppServices>(*win).depot_manager->add_item(core::db::Depot{.name = "Vitrin"});
  add_log("2024-03-05 14:30:00", "Product", "giden", depot, "Vitrin", 1234.5);
  add_log("2024-03-06 09:00:00", "Product", "gelen", "Vitrin", depot, 2);
  add_log("2024-03-07 09:00:00", "Product", "başka", "Vitrin", "Kasa");
  add_log("2024-03-08 09:00:00", "Ziynet", "çeyrek", depot, "");
  testsupport::part<StockStatusScreen>(*win)._update_stock_movement_table("Product");
  QAbstractItemModel* model = log_model("Product");
  // The "Ziynet" entry is left out by type, so three of the four remain, newest first; row 2 is
  // therefore the oldest, "giden".
  ASSERT_EQ(model->rowCount(), 3);
  EXPECT_EQ(model_row(model, 2), (QStringList{"05.03.2024 14:30", "giden", "Transfer", "1,234.500", depot, "Vitrin", "Ayşe"}));
  EXPECT_EQ(model_row(model, 1)[3], "2.000");
  QComboBox* depots = widget<QComboBox>("Product", "movement_depot_filter");
  // The depot filter matches either side of a movement: "giden" has the depot as source and
  // "gelen" as target, while "başka" has it on neither and goes.
  depots->setCurrentIndex(depots->findData(depot));
  EXPECT_EQ(log_products("Product"), (QStringList{"gelen", "giden"}));
  // The server matches without case and trailing blanks; the log keeps the exact matches only.
  add_log("2024-03-09 09:00:00", "product", "küçük harf", depot, "");
  add_log("2024-03-09 10:00:00", "Product", "boşluklu depo", depot + " ", "");
  // The depot filter is still set, so this reload tests both exact comparisons: one new entry
  // differs in the case of its type, the other in a trailing blank after its depot.
  testsupport::part<StockStatusScreen>(*win)._update_stock_movement_table("Product");
  EXPECT_EQ(log_products("Product"), (QStringList{"gelen", "giden"}));
}

TEST_F(StockStatusPage, LogNeedsNoLimitAndFillsTheViewInBatches) {
  // No entry has a date, so all 1200 tie in date order, the case in which batches could most
  // easily repeat or skip rows.
  for (int i = 0; i < 1200; ++i) add_log(QVariant(), "Scrap", QStringLiteral("p%1").arg(i), depot, "");
  testsupport::part<StockStatusScreen>(*win)._update_stock_movement_table("Scrap");
  QAbstractItemModel* model = log_model("Scrap");
  EXPECT_LT(model->rowCount(), 1200);
  const QStringList all = log_products("Scrap");
  EXPECT_EQ(all.size(), 1200);
  // The size alone would miss a row read twice in place of another; 1200 distinct names rule that
  // out.
  EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), 1200);
}

TEST_F(StockStatusPage, SoldBarcodesOfADay) {
  testsupport::part<AppServices>(*win).depot_manager->add_item(core::db::Depot{.name = "Vitrin"});
  sell("B1", "05.03.2024 09:15", depot, "Ali", "Nakit");
  sell("B2", "05.03.2024 14:30", "Vitrin", "", "");
  sell("B3", "06.03.2024 10:00", depot, "Veli", "Kart");
  auto* table = widget<QTableWidget>("Product", "sold_barcodes_table");
  QComboBox* depots = widget<QComboBox>("Product", "sold_depot_filter");
  depots->addItem("Vitrin", "Vitrin");
  testsupport::part<StockStatusWidgets>(*win).sold_barcode_date_edit->setDate(QDate(2024, 3, 5));  // reloads by itself
  // Two of the three sales fall on 5 March, the later time first. B2 was stored with empty buyer
  // and method, which show as empty cells.
  ASSERT_EQ(table->rowCount(), 2);
  EXPECT_EQ(row_texts(table, 0), (QStringList{"14:30", "B2", "Bilezik", "", ""}));
  EXPECT_EQ(row_texts(table, 1), (QStringList{"09:15", "B1", "Bilezik", "Ali", "Nakit"}));
  // Choosing a depot reloads as well: B2 was sold from "Vitrin", so only B1 is left.
  depots->setCurrentIndex(depots->findData(depot));
  ASSERT_EQ(table->rowCount(), 1);
  EXPECT_EQ(table->item(0, 1)->text(), "B1");
  // A day without sales must empty the table, not leave B1 standing, and must raise no prompt.
  testsupport::part<StockStatusWidgets>(*win).sold_barcode_date_edit->setDate(QDate(2024, 3, 7));
  EXPECT_EQ(table->rowCount(), 0);
  EXPECT_TRUE(prompts_->calls().isEmpty());
}

}  // namespace
