// The window's gold batch over a real server: the dialog driven as a user would, then the rows
// of stock_items, barcode_history, customer_history_events and local_sync_queue checked.

#include "core/records/data_manager.h"
#include "core/records/settings_manager.h"
#include "modules/crm/customer_history_manager.h"
#include "modules/stock/barcode_history_manager.h"
#include "modules/stock/gold_batch_posting.h"
#include "modules/stock/product_definition_manager.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/customers/customers_widgets.h"
#include "ui/gold_batch/gold_batch_dialog.h"
#include "ui/gold_batch/modal_driver.h"
#include "ui/labels/barcode_created_dialog.h"
#include "ui/stock_status/stock_status_fixture.h"
#include "ui/stock_status/stock_status_screen.h"

#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

using stock::GoldBatchDialog;

// Runs the stock screen's manual action in a real window and checks what the posting leaves in the
// database. The action blocks while its dialogs are open, so a test first registers its steps with
// the driver, then calls the action, and reads the tables and the last prompt once it returns.
// Seeding and counting go through the same window's database, and counts taken before and after
// show whether a failed batch left anything behind.
class GoldBatchPosting : public stockstatustest::StockStatusTest {
 protected:
  void SetUp() override {
    StockStatusTest::SetUp();
    testsupport::part<AppServices>(*win).product_manager->add_item(
        core::db::ProductDefinition{.product_name = QStringLiteral("Kolye"),
                                    .karat_purity = QStringLiteral("14"),
                                    .default_purchase_price = 1250,
                                    .default_sale_price = 1400});
  }

  // The argument is everything after FROM, so it may be a bare table name or carry a WHERE.
  // COUNT(*) yields a row even for an empty table, so the result can be dereferenced.
  qint64 count(const QString& sql, const core::Params& params = {}) {
    return db().fetch_one(QStringLiteral("SELECT COUNT(*) AS n FROM ") + sql, params)->value("n").toLongLong();
  }
  // Counts of every table the posting writes.
  QList<qint64> table_counts() {
    // Tests index into this list, so the order matters: stock, history, events, movements, sync
    // queue.
    return {count("stock_items"), count("barcode_history"), count("customer_history_events"),
            count("stock_movements"), count("local_sync_queue")};
  }
  void seed_piece(const QString& barcode, double grams) {
    // A piece needs both a stock row and a bought entry in the history, since a sale removes the
    // first and marks the second as sold.
    add_stock("Product", "Kolye", 1, grams, 1000, depot, barcode);
    testsupport::part<AppServices>(*win).barcode_history_manager->register_buy(barcode, "Kolye", grams, "14", "Toptancı",
                                                                              1000, "Nakit");
  }
  // Prepares `rows` rows of Kolye and, with barcodes, types one per row with its grams.
  static void fill(GoldBatchDialog* dialog, int rows, const QStringList& barcodes = {},
                   const QStringList& grams = {}) {
    dialog->product_combo->setCurrentText("Kolye");
    dialog->qty_spin->setValue(rows);
    // The rows must be created before the loops below, which write into their items without a null
    // check.
    dialog->btn_create->click();
    // Without barcodes the loop does nothing, which suits the mode where the dialog picks or draws
    // the codes itself.
    for (int r = 0; r < barcodes.size(); ++r) dialog->table->item(r, GoldBatchDialog::BARCODE)->setText(barcodes[r]);
    for (int r = 0; r < grams.size(); ++r) dialog->table->item(r, GoldBatchDialog::GRAM)->setText(grams[r]);
  }
  // Null while no prompt was recorded, which lets a test assert on it before reading the title or
  // text.
  const testsupport::PromptCall* last_call() const {
    return prompts_->calls().isEmpty() ? nullptr : &prompts_->calls().last();
  }
  void fail_inserts_into(const QString& table) {
    // The trigger makes the server reject each insert into that table with this message, so a
    // failure can be placed in the middle of a posting. A table name cannot be a bound parameter,
    // hence the text replacement.
    db().execute_non_query(QStringLiteral("CREATE TRIGGER fail_%1 BEFORE INSERT ON %1 FOR EACH ROW "
                                          "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'yazılamadı'")
                               .arg(table));
  }

  // A step looks for its dialog every 20 ms and gives up after 500 retries, about 10 seconds, so a
  // dialog that never comes shows up as a missing count in handled() instead of an endless wait.
  batchtest::ModalDriver driver;
};

TEST_F(GoldBatchPosting, PurchaseStoresTheDefinitionPrice) {
  QStringList shown;
  QList<qint64> counts_when_shown;
  // Both steps are registered before the action because it does not return until the dialogs are
  // closed. They poll side by side, but each acts only on a modal widget of its own type, so the
  // second waits until the label list opens.
  driver.expect<GoldBatchDialog>([&](GoldBatchDialog* dialog) {
    EXPECT_EQ(dialog->mode, "Purchase");
    fill(dialog, 3, {"P1", "P2", "P3"}, {"4", "5,5", "2.25"});
    // This typed price must not reach the stock: all three pieces are expected at the definition's
    // 1250 below, this one included.
    dialog->table->item(1, GoldBatchDialog::PRICE)->setText("999");
    dialog->btn_save->click();
  });
  driver.expect<labels::BarcodeCreatedDialog>([&](labels::BarcodeCreatedDialog* dialog) {
    shown = dialog->barcode_data;
    // Counted while the label list is still open, so that the order of writing and showing can be
    // checked afterwards.
    counts_when_shown = table_counts();
    // The list has to be closed here, or the action below would never return.
    dialog->reject();
  });
  testsupport::part<StockStatusScreen>(*win)._manual_stock_action("Product", "In");
  EXPECT_EQ(driver.handled(), 2);
  EXPECT_EQ(shown, (QStringList{"P1", "P2", "P3"}));
  // The commit came before the label list.
  EXPECT_EQ(counts_when_shown.mid(0, 3), (QList<qint64>{3, 3, 1}));

  const core::Rows stock = db().fetch_all(
      "SELECT unique_barcode, quantity, quantity_gr, purchase_price_base, stock_type, item_type_name FROM stock_items "
      "ORDER BY unique_barcode");
  ASSERT_EQ(stock.size(), 3);
  // Compared as text to pin the four decimals of the column; the comma in 5,5 has become 5.5000.
  const QStringList grams{"4.0000", "5.5000", "2.2500"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(stock[i].value("unique_barcode").toString(), QStringLiteral("P%1").arg(i + 1));
    EXPECT_EQ(stock[i].value("quantity").toDouble(), 1);
    EXPECT_EQ(stock[i].value("quantity_gr").toString(), grams[i]);
    EXPECT_EQ(stock[i].value("purchase_price_base").toDouble(), 1250);
    EXPECT_EQ(stock[i].value("stock_type").toString(), "Product");
    EXPECT_EQ(stock[i].value("item_type_name").toString(), "Kolye");
  }
  EXPECT_EQ(count("barcode_history WHERE buy_from = 'Manuel Giriş' AND buy_method = 'Hızlı Barkodlu Alış' "
                  "AND buy_price = 1250 AND karat = '14' AND product_type = 'Kolye'"),
            3);
  const auto event = db().fetch_one("SELECT * FROM customer_history_events");
  ASSERT_TRUE(event);
  // No customer was chosen in the window, so the event goes to the cash customer.
  EXPECT_EQ(event->value("person_full_name").toString(), "Peşin Müşteri");
  EXPECT_EQ(event->value("event_type").toString(), "Altın Alış (Barkodlu)");
  EXPECT_EQ(event->value("currency").toString(), "Altın");
  // The amount of a gold event is the number of pieces, neither the 11.75 gram nor the money.
  EXPECT_EQ(event->value("transaction_amount").toDouble(), 3);
  EXPECT_EQ(event->value("debt_original").toDouble(), 0);
  // The total is 4 + 5.5 + 2.25 = 11.75, while each piece keeps at least one decimal, so 4 is
  // written as 4.0 and 2.25 stays as it is.
  EXPECT_EQ(event->value("description").toString(),
            "Hızlı Altın Alış (3 Adet, 11.75gr) - Depo: " + depot + "\nDetay: P1 (4.0gr), P2 (5.5gr), P3 (2.25gr)");
  // The queue gets one entry per piece but a single one for the event, matching the three stock
  // rows and one event above.
  EXPECT_EQ(count("local_sync_queue WHERE table_name = 'stock_items' AND action_type = 'ADD'"), 3);
  EXPECT_EQ(count("local_sync_queue WHERE table_name = 'customer_history_events'"), 1);
  EXPECT_EQ(count("stock_movements"), 0);
  ASSERT_TRUE(last_call());
  EXPECT_EQ(last_call()->title, "Başarılı");
  EXPECT_EQ(last_call()->text, "3 adet ürün '" + depot + "' deposuna işlendi.");
}

TEST_F(GoldBatchPosting, SaleWithAndWithoutTheBarcodeSystem) {
  for (const bool barcodes : {true, false}) {
    SCOPED_TRACE(barcodes);
    // The second pass must not find the first one's history and event. The sync queue is left
    // alone, which matters for its count below.
    db().execute_non_query("DELETE FROM stock_items");
    db().execute_non_query("DELETE FROM barcode_history");
    db().execute_non_query("DELETE FROM customer_history_events");
    testsupport::part<AppServices>(*win).settings_manager->set_setting("use_barcode_system", barcodes);
    seed_piece("S1", 4);
    seed_piece("S2", 5.5);
    // Takes the place of the window's customer search box, so that the sale is booked to the name
    // typed in it. It is editable because a fixed list would ignore a name it does not hold.
    auto combo = std::make_unique<QComboBox>();
    combo->setEditable(true);
    combo->setCurrentText("Ayşe Yılmaz");
    testsupport::part<CustomersWidgets>(*win).acc_search_combo = combo.get();
    driver.expect<GoldBatchDialog>([&](GoldBatchDialog* dialog) {
      EXPECT_EQ(dialog->mode, "Sale");
      if (barcodes)
        fill(dialog, 2, {"S1", "S2"});
      else
        fill(dialog, 2);
      // With barcodes the codes were typed; without them the dialog has picked the same two pieces
      // itself, so both passes must end in the same rows.
      dialog->btn_save->click();
    });
    testsupport::part<StockStatusScreen>(*win)._manual_stock_action("Product", "Out");
    EXPECT_EQ(count("stock_items"), 0);
    // The stock rows are deleted but the history stays, marked as sold. The sale price is stored
    // as 0 although the definition has 1400.
    EXPECT_EQ(count("barcode_history WHERE is_sold = 1 AND sell_to = 'Manuel çıkış' AND sell_price = 0 "
                    "AND sell_method = 'Hızlı Barkodlu çıkış'"),
              2);
    // The queue keeps the entries of both passes: two deletions after the first, four after the
    // second.
    EXPECT_EQ(count("local_sync_queue WHERE table_name = 'stock_items' AND action_type = 'DELETE'"), barcodes ? 2 : 4);
    const auto event = db().fetch_one("SELECT * FROM customer_history_events");
    ASSERT_TRUE(event);
    EXPECT_EQ(event->value("person_full_name").toString(), "Ayşe Yılmaz");
    EXPECT_EQ(event->value("event_type").toString(), "Altın Satış (Barkodlu)");
    EXPECT_TRUE(event->value("description").toString().startsWith("Hızlı Altın Satış (2 Adet, 9.50gr) - Depo: "));
    EXPECT_EQ(last_call()->title, "Başarılı");
    // The window holds a plain pointer, and the combo is destroyed at the end of this pass, so the
    // pointer is cleared first.
    testsupport::part<CustomersWidgets>(*win).acc_search_combo = nullptr;
  }
}

TEST_F(GoldBatchPosting, PieceGoneBeforeConfirmingWritesNothing) {
  seed_piece("S1", 4);
  seed_piece("S2", 5);
  const QList<qint64> before = table_counts();
  driver.expect<GoldBatchDialog>([&](GoldBatchDialog* dialog) {
    fill(dialog, 2, {"S1", "S2"});
    // The piece vanishes after its row was checked, so the dialog still accepts the batch and the
    // posting itself has to notice.
    db().execute_non_query("DELETE FROM stock_items WHERE unique_barcode = 'S2'");
    dialog->btn_save->click();
  });
  testsupport::part<StockStatusScreen>(*win)._manual_stock_action("Product", "Out");
  // The one missing stock row is the test's own deletion. S1 is still there, so its part of the
  // sale was not kept on its own.
  EXPECT_EQ(table_counts(), (QList<qint64>{before[0] - 1, before[1], before[2], before[3], before[4]}));
  EXPECT_EQ(count("barcode_history WHERE is_sold = 1"), 0);
  ASSERT_TRUE(last_call());
  EXPECT_EQ(last_call()->icon, prompts::Icon::Critical);
  EXPECT_EQ(last_call()->title, "Hata");
}

TEST_F(GoldBatchPosting, RepeatedBarcodeWritesNothing) {
  seed_piece("S1", 4);
  const QList<qint64> before = table_counts();
  // Posted directly, because the dialog refuses a barcode that another row already holds. S1 is in
  // stock once, so the second line cannot be served.
  stock::GoldBatchData data{.items = {{"S1", 4, "14", 0, "Kolye"}, {"S1", 4, "14", 0, "Kolye"}},
                            .total_gram = 8,
                            .total_qty = 2,
                            .action = "Sale",
                            .depot = depot};
  EXPECT_THROW(stock::post_gold_batch("Sale", data, "Peşin Müşteri",
                                      {*testsupport::part<AppServices>(*win).stock_manager,
                                       *testsupport::part<AppServices>(*win).product_manager,
                                       *testsupport::part<AppServices>(*win).barcode_history_manager,
                                       *testsupport::part<AppServices>(*win).customer_history_manager}),
               core::ValidationError);
  // The first line was valid by itself, but it must not be written either: a batch is posted whole
  // or not at all.
  EXPECT_EQ(table_counts(), before);
}

TEST_F(GoldBatchPosting, FailingEventLeavesEveryTableAsItWas) {
  seed_piece("S1", 4);
  // Only the event insert fails, so stock and history writes of the same batch have to be undone
  // with it.
  fail_inserts_into("customer_history_events");
  for (const QString mode : {"In", "Out"}) {
    SCOPED_TRACE(mode.toStdString());
    const QList<qint64> before = table_counts();
    driver.expect<GoldBatchDialog>([&](GoldBatchDialog* dialog) {
      // A purchase needs an unused code and a gram; a sale takes the seeded S1, whose gram comes
      // from stock.
      fill(dialog, 1, {mode == "In" ? "NEW1" : "S1"}, mode == "In" ? QStringList{"3"} : QStringList{});
      dialog->btn_save->click();
    });
    testsupport::part<StockStatusScreen>(*win)._manual_stock_action("Product", mode);
    EXPECT_EQ(table_counts(), before);
    EXPECT_EQ(count("barcode_history WHERE is_sold = 1"), 0);
    ASSERT_TRUE(last_call());
    EXPECT_EQ(last_call()->title, "Hata");
    // The text set in the trigger reaches the user's prompt, which proves that this failure
    // stopped the posting and not some earlier check.
    EXPECT_TRUE(last_call()->text.contains("yazılamadı")) << last_call()->text.toStdString();
  }
  EXPECT_EQ(driver.handled(), 2);  // no label list after the failed purchase
}

TEST_F(GoldBatchPosting, NoAccessibleDepotShowsNoDialog) {
  // The first window is closed before the employee's window opens, so the two never exist
  // together.
  win.reset();
  win = open_window(employee_user("Ali", {"delete_all"}));
  // The action is tried only once the new window has finished starting up; the wait is limited to
  // a minute.
  ASSERT_TRUE(QTest::qWaitFor([this] { return !testsupport::part<AppServices>(*win)._startup_phase; }, 60000));
  testsupport::part<StockStatusScreen>(*win)._manual_stock_action("Product", "In");
  ASSERT_TRUE(last_call());
  EXPECT_EQ(last_call()->icon, prompts::Icon::Warning);
  EXPECT_EQ(last_call()->title, "Hata");
  EXPECT_EQ(last_call()->text, "Erişim izniniz olan hiçbir depo bulunamadı.");
  EXPECT_EQ(driver.handled(), 0);
}

TEST_F(GoldBatchPosting, DescriptionOfTwoPieces) {
  stock::GoldBatchData data{.items = {{"A", 4, "", 0, "Kolye"}, {"B", 5.5, "", 0, "Kolye"}},
                            .total_gram = 9.5,
                            .total_qty = 2,
                            .action = "Sale",
                            .depot = "Vitrin"};
  // The total has two decimals, 9.5 becoming 9.50, while the pieces have at least one, 4 becoming
  // 4.0. The pieces follow on a line of their own.
  EXPECT_EQ(stock::gold_batch_description("Sale", data),
            "Hızlı Altın Satış (2 Adet, 9.50gr) - Depo: Vitrin\nDetay: A (4.0gr), B (5.5gr)");
}

}  // namespace
