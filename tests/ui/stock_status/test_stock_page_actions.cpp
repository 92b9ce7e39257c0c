// The stock list's buttons over a real server: manual entry and exit of coins and scrap with
// their log row, a new price for a stock group, and deleting a row.

#include "core/records/data_manager.h"
#include "modules/stock/product_definition_manager.h"
#include "stock_status_fixture.h"
#include "support/shown_texts.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/gold_batch/gold_batch_dialog.h"
#include "ui/gold_batch/modal_driver.h"
#include "ui/gold_entry/manual_stock_dialog.h"
#include "ui/stock_status/stock_status_screen.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QStatusBar>
#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

namespace {

// Drives the stock list's handlers by calling them directly on the screen, with no clicks. What a
// handler will be asked is prepared first: expected dialogs go to `driver`, answers to message
// boxes and inputs go to `prompts_`, and a table row is picked with `select`. Only then is the
// handler called, and the test compares the database, the recorded prompts and the texts shown in
// the window. Preparing after the call would be too late, because the dialogs are met while the
// handler runs.
class StockActions : public stockstatustest::StockStatusTest {
 protected:
  // `sql` is whatever follows FROM, so it may be a bare table name or carry a WHERE clause with %s
  // places for `params`. Deleted stock rows are counted too unless the text filters on is_deleted.
  // COUNT(*) yields a row even for an empty table, so the result can be read without a check.
  qint64 count(const QString& sql, const core::Params& params = {}) {
    return db().fetch_one(QStringLiteral("SELECT COUNT(*) AS n FROM ") + sql, params)->value("n").toLongLong();
  }
  // The manual form does not open for a stock type without definitions, so tests that fill it call
  // this first.
  void define(const QString& type, const QString& name) {
    testsupport::part<AppServices>(*win)._get_definition_manager(type)->add_item(
        core::db::ProductDefinition{.product_name = name, .stock_type = type});
  }
  // Adds up the item's rows over all depots, so it does not matter whether stock lies in one row
  // or several. SUM over no rows is NULL; COALESCE turns that into 0, which makes a missing item
  // read as an empty one.
  double live_quantity(const QString& type, const QString& item) {
    const auto row = db().fetch_one(
        "SELECT COALESCE(SUM(quantity), 0) AS q FROM stock_items WHERE stock_type = %s AND item_type_name = %s "
        "AND is_deleted = 0",
        {type, item});
    return row->value("q").toDouble();
  }
  // Fills the manual form and accepts it when it opens.
  void expect_form(const QString& product, const QString& qty, const QString& price, const QString& currency,
                   const QString& description) {
    // The texts are captured by value because the callback runs after this method has returned,
    // when references to its parameters would dangle. The depot is read from the fixture through
    // `this`.
    driver.expect<stock::ManualStockDialog>([this, product, qty, price, currency, description](
                                               stock::ManualStockDialog* form) {
      form->product_combo->setCurrentText(product);
      form->depot_combo->setCurrentText(depot);
      form->qty_entry->setText(qty);
      form->price_entry->setText(price);
      form->currency_combo->setCurrentText(currency);
      form->desc_entry->setText(description);
      form->accept();
    });
  }
  // Null as long as nothing has been asked. The pointer leads into the recorder's own list, so it
  // is fetched anew after an action and not kept across one.
  const testsupport::PromptCall* last_call() const {
    return prompts_->calls().isEmpty() ? nullptr : &prompts_->calls().last();
  }
  // Selects the row of `type`'s refreshed stock list whose first cell is `item`.
  int select(const QString& type, const QString& item) {
    testsupport::part<StockStatusScreen>(*win)._update_generic_stock_list(type);
    QTableWidget* table = stock_table(type);
    for (int r = 0; r < table->rowCount(); ++r) {
      if (table->item(r, 0)->text() == item) {
        // setSelected adds to the selection and does not replace it, so the old one is cleared to
        // leave a single chosen cell.
        table->clearSelection();
        table->item(r, 0)->setSelected(true);
        return r;
      }
    }
    // ASSERT macros return without a value and do not compile in a function returning int.
    // ADD_FAILURE marks the test as failed and lets it run on with -1.
    ADD_FAILURE() << "no row " << item.toStdString();
    return -1;
  }

  // Counts the dialogs it has met; a test compares handled() with the number it expects to show
  // that a form did, or did not, open.
  batchtest::ModalDriver driver;
};

// The cases build on each other and must stay in this order: an exit takes from what the entry
// before it booked. Coins go 0 + 5 = 5, then 5 - 2 = 3; scrap goes 0 + 10.5 = 10.5, then 10.5 -
// 0.5 = 10.
TEST_F(StockActions, ManualEntryAndExitWithTheirLogRows) {
  define("Ziynet", "Çeyrek");
  define("Scrap", "Hurda 22");
  struct Case {
    QString type, mode, item, qty, price, currency, log;
    double left;
  };
  // `log` holds the movement's description with the price as it is rewritten there: "1250,5" is
  // read with a decimal comma and becomes "1,250.50", the whole number "2000" becomes "2,000"
  // without decimals, and an empty price becomes "0". `left` is the live quantity after the case.
  const Case cases[] = {
      {"Ziynet", "In", "Çeyrek", "5", "1250,5", "USD", "Manuel Giriş: Sayım (1,250.50 USD)", 5},
      {"Ziynet", "Out", "Çeyrek", "2", "", "EUR", "Manuel çıkış: Sayım (0 EUR)", 3},
      {"Scrap", "In", "Hurda 22", "10.5", "2000", "TRY", "Manuel Giriş: Sayım (2,000 TRY)", 10.5},
      {"Scrap", "Out", "Hurda 22", "0.5", "99", "TRY", "Manuel çıkış: Sayım (99 TRY)", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.type + " " + c.mode).toStdString());
    expect_form(c.item, c.qty, c.price, c.currency, "Sayım");
    testsupport::part<StockStatusScreen>(*win)._manual_stock_action(c.type, c.mode);
    EXPECT_DOUBLE_EQ(live_quantity(c.type, c.item), c.left);
    const bool in = c.mode == "In";
    // Each pair of stock type and operation occurs once among the cases, so exactly one row must
    // match and no ordering is needed.
    const core::Rows logs = db().fetch_all("SELECT * FROM stock_movements WHERE item_type = %s AND operation_type = %s",
                                           {c.type, in ? "Manuel Giriş" : "Manuel çıkış"});
    ASSERT_EQ(logs.size(), 1);
    const core::Row* log = &logs[0];
    EXPECT_EQ(log->value("product_name").toString(), c.item);
    EXPECT_EQ(log->value("operation_type").toString(), in ? "Manuel Giriş" : "Manuel çıkış");
    // A movement names both ends: an entry runs from "Dışarı" to the depot, and an exit runs the
    // other way.
    EXPECT_EQ(log->value("source").toString(), in ? "Dışarı" : depot);
    EXPECT_EQ(log->value("destination").toString(), in ? depot : "Dışarı");
    EXPECT_EQ(log->value("description").toString(), c.log);
    EXPECT_EQ(testsupport::shown_texts(*win).last(), "işlem Başarılı: " + c.item);
  }
  EXPECT_EQ(count("stock_movements"), 4);
  // The entry's price is the unit cost as typed, whatever its currency.
  EXPECT_EQ(count("stock_items WHERE stock_type = 'Ziynet' AND purchase_price_base = 1250.5"), 1);
  EXPECT_EQ(driver.handled(), 4);
}

// Two ways to fail, both with 2 coins in stock. First an exit of 3 is more than the depot holds
// and is refused with a box. Then the log insert itself fails, and the stock change that belongs
// to it must not stay behind either.
TEST_F(StockActions, RefusedExitAndFailingLogChangeNothing) {
  define("Ziynet", "Çeyrek");
  add_stock("Ziynet", "Çeyrek", 2, 0, 4000, depot);
  expect_form("Çeyrek", "3", "0", "TRY", "");
  testsupport::part<StockStatusScreen>(*win)._manual_stock_action("Ziynet", "Out");
  EXPECT_DOUBLE_EQ(live_quantity("Ziynet", "Çeyrek"), 2);
  EXPECT_EQ(count("stock_movements"), 0);
  ASSERT_TRUE(last_call());
  EXPECT_EQ(last_call()->title, "Yetersiz Stok");
  EXPECT_EQ(last_call()->text, "'" + depot + "' deposunda yeterli 'Çeyrek' yok.");

  // SQLSTATE 45000 is the state for errors raised by the user, so every insert into the log now
  // fails on the server. Reads still work, which the counts below rely on.
  db().execute_non_query("CREATE TRIGGER fail_log BEFORE INSERT ON stock_movements FOR EACH ROW "
                         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'log yazılamadı'");
  for (const QString mode : {"In", "Out"}) {
    expect_form("Çeyrek", "1", "10", "TRY", "");
    testsupport::part<StockStatusScreen>(*win)._manual_stock_action("Ziynet", mode);
    // A stock change kept without its log row would show here as 3 after the entry or 1 after the
    // exit.
    EXPECT_DOUBLE_EQ(live_quantity("Ziynet", "Çeyrek"), 2) << mode.toStdString();
    // Counted without a filter on is_deleted, so a row added by the entry would be noticed even if
    // it had been marked deleted afterwards.
    EXPECT_EQ(count("stock_items WHERE stock_type = 'Ziynet'"), 1);
    EXPECT_EQ(last_call()->icon, prompts::Icon::Critical);
    EXPECT_EQ(last_call()->title, "Hata");
    // The server's words go only to the log.
    EXPECT_EQ(last_call()->text.toStdString(), "Kayıt yazılamadı.");
  }
  EXPECT_EQ(count("stock_movements"), 0);
}

TEST_F(StockActions, ManualFormNeedsDefinitionsDepotsAndQuantity) {
  // The old window is destroyed before the next one is built. Assigning the new one directly would
  // construct it while the old one still existed.
  win.reset();
  win = open_window(employee_user("Ali", {}));
  // A new window is still in its startup phase, which ends while the event loop runs. The minute
  // is a ceiling, not a fixed delay.
  ASSERT_TRUE(QTest::qWaitFor([this] { return !testsupport::part<AppServices>(*win)._startup_phase; }, 60000));
  // This user lacks both definitions and depots, yet only the definitions are complained about:
  // they are checked first. Once one exists, the same call gets as far as the depots.
  testsupport::part<StockStatusScreen>(*win)._manual_stock_action("Ziynet", "In");
  EXPECT_EQ(last_call()->title, "Uyarı");
  EXPECT_EQ(last_call()->text, "önce ürün tanımlamalısınız.");
  define("Ziynet", "Çeyrek");
  testsupport::part<StockStatusScreen>(*win)._manual_stock_action("Ziynet", "In");
  EXPECT_EQ(last_call()->text, "Erişim izniniz olan depo bulunamadı.");
  EXPECT_EQ(driver.handled(), 0);

  win.reset();
  win = open_window();
  ASSERT_TRUE(QTest::qWaitFor([this] { return !testsupport::part<AppServices>(*win)._startup_phase; }, 60000));
  // The two warnings above are already on record, so silence is measured against this count and
  // not against zero.
  const int calls = static_cast<int>(prompts_->calls().size());
  // A quantity of 0 does get through to an opened form, hence one handled dialog, but it ends
  // without a box and without a row.
  expect_form("Çeyrek", "0", "0", "TRY", "");
  testsupport::part<StockStatusScreen>(*win)._manual_stock_action("Ziynet", "In");
  EXPECT_EQ(driver.handled(), 1);
  EXPECT_EQ(prompts_->calls().size(), calls);
  EXPECT_EQ(count("stock_items"), 0);
  EXPECT_EQ(count("stock_movements"), 0);
}

TEST_F(StockActions, ProductButtonsOpenTheGoldBatch) {
  QStringList modes;
  for (const QString mode : {"In", "Out"}) {
    // Capturing by reference works here because the dialog opens and closes within the call below,
    // while `modes` is still alive. Rejecting it keeps the test to the choice of dialog and mode:
    // In gives Purchase, Out gives Sale.
    driver.expect<stock::GoldBatchDialog>([&](stock::GoldBatchDialog* dialog) {
      modes << dialog->mode;
      dialog->reject();
    });
    testsupport::part<StockStatusScreen>(*win)._manual_stock_action("Product", mode);
  }
  EXPECT_EQ(modes, (QStringList{"Purchase", "Sale"}));
  EXPECT_EQ(driver.handled(), 2);
  EXPECT_TRUE(prompts_->calls().isEmpty());
  EXPECT_EQ(count("stock_items"), 0);
}

// Repricing coins of one kind in one depot folds their rows into a single one: 2 + 3 + 5 = 10
// pieces and 3.5 + 5.25 + 8.75 = 17.5 in quantity_gr. The "Yarım" row shares the depot but not the
// kind, and must keep its own price.
TEST_F(StockActions, CoinGroupMergesIntoOneRow) {
  const auto a = add_stock("Ziynet", "Çeyrek", 2, 3.5, 4000, depot);
  const auto b = add_stock("Ziynet", "Çeyrek", 3, 5.25, 4100, depot);
  const auto c = add_stock("Ziynet", "Çeyrek", 5, 8.75, 4200, depot);
  add_stock("Ziynet", "Yarım", 1, 3.5, 8000, depot);
  // Taken after the stock is set up, so that the events of the repricing can be told from whatever
  // the setup queued.
  const qint64 queued = count("local_sync_queue");
  select("Ziynet", "Çeyrek");
  prompts_->answer("12,5");
  testsupport::part<StockStatusScreen>(*win)._update_stock_item_price("Ziynet");
  ASSERT_EQ(prompts_->calls().size(), 1);
  EXPECT_EQ(prompts_->calls()[0].kind, testsupport::PromptCall::Kind::TextInput);

  const core::Rows live = db().fetch_all(
      "SELECT * FROM stock_items WHERE item_type_name = 'Çeyrek' AND is_deleted = 0");
  ASSERT_EQ(live.size(), 1);
  EXPECT_EQ(live[0].value("quantity").toDouble(), 10);
  EXPECT_EQ(live[0].value("quantity_gr").toDouble(), 17.5);
  EXPECT_EQ(live[0].value("purchase_price_base").toString(), "12.5000");
  // The test does not presume which of the three rows survives; the checks below take its id from
  // the result.
  const QString keeper = live[0].value("id").toString();
  // Rows that were merged away keep the price they had; the new one goes to the keeper alone.
  const QMap<QString, double> old_prices{{a.id, 4000}, {b.id, 4100}, {c.id, 4200}};
  const core::Rows merged = db().fetch_all(
      "SELECT * FROM stock_items WHERE item_type_name = 'Çeyrek' AND is_deleted = 1");
  ASSERT_EQ(merged.size(), 2);
  for (const core::Row& row : merged) {
    const QString id = row.value("id").toString();
    EXPECT_EQ(row.value("quantity").toDouble(), 0);
    EXPECT_EQ(row.value("quantity_gr").toDouble(), 0);
    EXPECT_EQ(row.value("unique_barcode").toString(), "__MERGED__" + id + "__INTO__" + keeper);
    EXPECT_EQ(row.value("purchase_price_base").toDouble(), old_prices.value(id));
  }
  EXPECT_EQ(count("stock_items WHERE item_type_name = 'Yarım' AND purchase_price_base = 8000"), 1);

  // OFFSET skips the events counted before the repricing. MySQL accepts OFFSET only together with
  // LIMIT, and 100 is far above the three events expected.
  const core::Rows events = db().fetch_all(
      "SELECT record_id, action_type, payload_json FROM local_sync_queue ORDER BY id LIMIT 100 OFFSET %s", {queued});
  // One event per row of the group: those merged away are queued as updates as well, not as
  // deletions.
  ASSERT_EQ(events.size(), 3);
  for (const core::Row& event : events) {
    EXPECT_EQ(event.value("action_type").toString(), "UPDATE");
    const auto payload = nlohmann::json::parse(event.value("payload_json").toString().toStdString());
    EXPECT_EQ(payload["meta"]["source"], "ZivazezEdovaRaz._update_stock_item_price");
    EXPECT_EQ(payload["before"]["id"], event.value("record_id").toString().toStdString());
    EXPECT_TRUE(payload["after"].is_object());
    if (event.value("record_id").toString() == keeper) {
      // Comparing the dumped text also pins the type: a JSON false or the string "0" would dump
      // differently.
      EXPECT_EQ(payload["after"]["is_deleted"].dump(), "0");
    }
  }
  // The test language file lacks the key: the key itself shows.
  EXPECT_EQ(testsupport::shown_texts(*win).last(), "stock_price_updated");
}

// Coins repriced to the price their newer row has (the latest purchase): the older row, the
// keeper, takes it once the newer one has left the position, with no box. A failure of the server
// shows in plain words; its own text goes only to the log.
TEST_F(StockActions, RepricingToTheNewerRowsPriceAndAFailureInPlainWords) {
  // Rows are added through the manager with ids set by hand, so the checks can name the keeper and
  // the merged row outright.
  const auto coins = [&](const char* id, double qty, double price) {
    core::db::StockItem row{.item_type = QStringLiteral("Çeyrek"), .quantity = qty, .depot_name = depot};
    row.id = QString::fromLatin1(id);
    row.purchase_price_base = price;
    testsupport::part<AppServices>(*win)._get_stock_manager("Ziynet")->add_item(row);
  };
  coins("10000000-0000-4000-8000-000000000001", 2, 4400);
  coins("f0000000-0000-4000-8000-000000000002", 60, 4500);
  select("Ziynet", "Çeyrek");
  prompts_->answer("4500");
  testsupport::part<StockStatusScreen>(*win)._update_stock_item_price("Ziynet");
  // The one call is the price input itself; an error box would have made it two. The keeper then
  // holds 2 + 60 = 62 coins.
  EXPECT_EQ(prompts_->calls().size(), 1);
  EXPECT_EQ(count("stock_items WHERE id = '10000000-0000-4000-8000-000000000001' AND quantity = 62 "
                  "AND purchase_price_base = 4500 AND is_deleted = 0"),
            1);
  EXPECT_EQ(count("stock_items WHERE id = 'f0000000-0000-4000-8000-000000000002' AND quantity = 0 AND is_deleted = 1 "
                  "AND unique_barcode = '__MERGED__f0000000-0000-4000-8000-000000000002__INTO__"
                  "10000000-0000-4000-8000-000000000001'"),
            1);
  EXPECT_EQ(testsupport::shown_texts(*win).last(), "stock_price_updated");

  db().execute_non_query("CREATE TRIGGER stop_price BEFORE UPDATE ON stock_items FOR EACH ROW "
                         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'engel'");
  select("Ziynet", "Çeyrek");
  prompts_->answer("4600");
  testsupport::part<StockStatusScreen>(*win)._update_stock_item_price("Ziynet");
  db().execute_non_query("DROP TRIGGER stop_price");
  // One input from the first repricing, then the second input and its failure box.
  ASSERT_EQ(prompts_->calls().size(), 3);
  EXPECT_EQ(prompts_->calls().last().icon, prompts::Icon::Critical);
  EXPECT_EQ(prompts_->calls().last().text.toStdString(), "Fiyat güncellenemedi: Kayıt yazılamadı.");
  EXPECT_EQ(count("stock_items WHERE purchase_price_base = 4600"), 0);
}

// Barcoded pieces are repriced together but stay separate rows, unlike coins, since each keeps its
// own barcode.
TEST_F(StockActions, PriceUpdateOfBarcodedGroupAndFallback) {
  add_stock("Product", "Bilezik", 1, 5, 1250, depot, "B1");
  add_stock("Product", "Bilezik", 1, 6, 1300, depot, "B2");
  const int row = select("Product", "Bilezik");
  ASSERT_GE(row, 0);
  prompts_->answer("1500");
  testsupport::part<StockStatusScreen>(*win)._update_stock_item_price("Product");
  // The group has two prices and the test leaves open which row supplies the proposal; either way
  // it is written with two decimals.
  EXPECT_TRUE(prompts_->calls()[0].proposed == "1250.00" || prompts_->calls()[0].proposed == "1300.00");
  EXPECT_EQ(count("stock_items WHERE purchase_price_base = 1500 AND is_deleted = 0 AND unique_barcode IN ('B1', 'B2')"),
            2);

  // A depot name that names no depot: only the selected row, through the record manager.
  select("Product", "Bilezik");
  // Column 2 shows the depot. It is changed after `select`, because the reload in there would put
  // the real name back.
  stock_table("Product")->item(stock_table("Product")->selectedItems().first()->row(), 2)->setText("Yok Depo");
  prompts_->answer("0");
  testsupport::part<StockStatusScreen>(*win)._update_stock_item_price("Product");
  const QString chosen = stock_table("Product")->item(stock_table("Product")->selectedItems().first()->row(), 0)
                             ->data(Qt::UserRole)
                             .toString();
  EXPECT_EQ(count("stock_items WHERE id = %s AND purchase_price_base = 0", {chosen}), 1);
  // The other bracelet still has 1500, which shows that the fallback did not touch the whole
  // group. The 0 booked above also shows that zero is an accepted price.
  EXPECT_EQ(count("stock_items WHERE purchase_price_base = 1500"), 1);
}

// A refused price names the prompt's own label and is offered again as it was typed: a corrected
// text is booked, a cancelled one writes nothing.
TEST_F(StockActions, PriceInputRefusalsWriteNothing) {
  add_stock("Ziynet", "Çeyrek", 2, 0, 4000, depot);
  auto& lang = testsupport::part<AppServices>(*win).lang;
  // The prompt is built from these entries, with {item} and {currency} filled in, so setting them
  // here fixes the texts compared below. The refusals quote the same label without its closing
  // colon.
  lang.insert("update_stock_price", "Fiyat Güncelle");
  lang.insert("new_unit_price_prompt", "{item} için yeni birim fiyat ({currency}):");
  testsupport::part<AppServices>(*win).display_currency = "TRY";
  const QString field = QStringLiteral("'Çeyrek için yeni birim fiyat (TRY)' alanına ");
  struct Case {
    QVariant answer;
    QString text;  // of the box; none for an answer that asks nothing
  };
  // "5.000" is refused because the point may mark thousands or decimals. In "1.234,567" the comma
  // can only be the decimal sign, so it is refused for having three decimals. The empty text and
  // the invalid QVariant end the action without a box.
  const Case cases[] = {
      {"5.000", field + "yazılan \"5.000\" iki türlü okunabilir: 5 ya da 5000. Binlik ayırıcı koymadan yazınız, "
                        "örneğin 2500 ya da 2500,5."},
      {"abc", field + "yazılan \"abc\" bir sayı olarak okunamadı. Örneğin 2500 ya da 2500,5 biçiminde yazınız."},
      {"-5", field + "eksi sayı yazılamaz: \"-5\". Örneğin 2500 ya da 2500,5 biçiminde yazınız."},
      {"1.234,567", "'Çeyrek için yeni birim fiyat (TRY)' alanı en çok 2 ondalık basamak alır: \"1.234,567\". Örneğin "
                    "2500 ya da 2500,5 biçiminde yazınız."},
      {"", {}},
      {QVariant(), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer.toString().toStdString());
    // Calls pile up over the cases; this is the index of the current case's first prompt.
    const int before = static_cast<int>(prompts_->calls().size());
    select("Ziynet", "Çeyrek");
    // One answer is queued per case, so the box and the repeated prompt of a refused text find
    // none left, and the repeated prompt counts as cancelled.
    prompts_->answer(c.answer);
    testsupport::part<StockStatusScreen>(*win)._update_stock_item_price("Ziynet");
    EXPECT_EQ(prompts_->calls()[before].proposed, "4000.00");
    EXPECT_EQ(prompts_->calls()[before].text, "Çeyrek için yeni birim fiyat (TRY):");
    if (c.text.isEmpty()) {
      EXPECT_EQ(prompts_->calls().size(), before + 1);
    } else {
      // The box, then the prompt again with the refused text, cancelled here.
      ASSERT_EQ(prompts_->calls().size(), before + 3);
      EXPECT_EQ(prompts_->calls()[before + 1].icon, prompts::Icon::Critical);
      EXPECT_EQ(prompts_->calls()[before + 1].title, "Hata");
      EXPECT_EQ(prompts_->calls()[before + 1].text, c.text);
      EXPECT_EQ(prompts_->calls()[before + 2].kind, testsupport::PromptCall::Kind::TextInput);
      EXPECT_EQ(prompts_->calls()[before + 2].proposed, c.answer.toString());
    }
    EXPECT_EQ(count("stock_items WHERE purchase_price_base = 4000"), 1);
  }
  EXPECT_EQ(count("local_sync_queue WHERE action_type = 'UPDATE'"), 0);

  // No row id in the first column (the boss view's branch column): nothing at all.
  select("Ziynet", "Çeyrek");
  // Without the id there is no telling which stock row is meant, so the handler stops before it
  // asks for a price.
  stock_table("Ziynet")->item(stock_table("Ziynet")->selectedItems().first()->row(), 0)->setData(Qt::UserRole, QVariant());
  const int before = static_cast<int>(prompts_->calls().size());
  testsupport::part<StockStatusScreen>(*win)._update_stock_item_price("Ziynet");
  EXPECT_EQ(prompts_->calls().size(), before);

  stock_table("Ziynet")->clearSelection();
  testsupport::part<StockStatusScreen>(*win)._update_stock_item_price("Ziynet");
  EXPECT_EQ(prompts_->calls().last().title, "Uyarı");
  EXPECT_EQ(prompts_->calls().last().text, "no_selection");

  // Corrected in the prompt that kept it: the figure meant is booked.
  select("Ziynet", "Çeyrek");
  // Answers are used up in the order of the prompts, the message box included. Leaving out the one
  // for the box would hand "5000" to the box instead of the second input.
  prompts_->answer("5.000");
  prompts_->answer(0);  // the box's button
  prompts_->answer("5000");
  testsupport::part<StockStatusScreen>(*win)._update_stock_item_price("Ziynet");
  EXPECT_EQ(prompts_->calls().last().kind, testsupport::PromptCall::Kind::TextInput);
  EXPECT_EQ(prompts_->calls().last().proposed, "5.000");
  // The figure booked is 5000, not the 5 that the first text could also have meant.
  EXPECT_EQ(count("stock_items WHERE purchase_price_base = 5000 AND is_deleted = 0"), 1);
}

TEST_F(StockActions, DeletionPermissionsInOrder) {
  struct Case {
    QStringList permissions;
    QString text;
  };
  // delete_all is checked before delete_stock, so a user with delete_stock alone gets the same
  // text as one with nothing, and the second text appears once delete_all is held. No row is
  // selected at this point, which shows that permissions are checked ahead of the selection.
  for (const Case& c : {Case{{}, "Bu kaydı silmeye yetkiniz yok.\n(Yönetici onayı gerekir)"},
                        Case{{"delete_stock"}, "Bu kaydı silmeye yetkiniz yok.\n(Yönetici onayı gerekir)"},
                        Case{{"delete_all"}, "Bu işlemi (Stok Silme) yapmaya yetkiniz yok.\nSadece Yöneticiler silebilir."}}) {
    // The user is swapped in the running window; the handler looks at current_user when it is
    // called, so no reopening is needed.
    testsupport::part<AppServices>(*win).current_user = employee_user("Ali", c.permissions);
    testsupport::part<StockStatusScreen>(*win)._delete_stock_item("Scrap");
    ASSERT_TRUE(last_call());
    EXPECT_EQ(last_call()->icon, prompts::Icon::Critical);
    EXPECT_EQ(last_call()->title, "Yetki Hatası");
    EXPECT_EQ(last_call()->text, c.text);
  }
  // Both codes pass; no selection then ends it quietly.
  testsupport::part<AppServices>(*win).current_user = employee_user("Ali", {"delete_all", "delete_stock"});
  const int calls = static_cast<int>(prompts_->calls().size());
  testsupport::part<StockStatusScreen>(*win)._delete_stock_item("Scrap");
  EXPECT_EQ(prompts_->calls().size(), calls);
}

// A barcoded row is turned away with a warning and no question. Scrap is asked about first, and
// then a single stock row goes, even when the list shows several as one line.
TEST_F(StockActions, DeletionRefusesBarcodedRowsAndDeletesOneGroupRow) {
  add_stock("Product", "Bilezik", 1, 5, 1250, depot, "B1");
  select("Product", "Bilezik");
  testsupport::part<StockStatusScreen>(*win)._delete_stock_item("Product");
  ASSERT_EQ(prompts_->calls().size(), 1);
  EXPECT_EQ(last_call()->title, "Uyarı");
  EXPECT_EQ(last_call()->text,
            "Barkodlu stok grupları buradan silinemez.\nLütfen 'Manuel çıkış' veya 'Satış' işlemi yapın.");
  EXPECT_EQ(count("stock_items WHERE is_deleted = 0"), 1);

  add_stock("Scrap", "Hurda 22", 10, 0, 2000, depot);
  add_stock("Scrap", "Hurda 22", 5, 0, 2300, depot);
  const int row = select("Scrap", "Hurda 22");
  // The first cell carries the id of one stock row of the group. It is read before the deletion,
  // after which the line may stand for the other row.
  const QString id = stock_table("Scrap")->item(row, 0)->data(Qt::UserRole).toString();
  prompts_->answer("Evet");
  testsupport::part<StockStatusScreen>(*win)._delete_stock_item("Scrap");
  EXPECT_EQ(prompts_->calls()[1].text, "'Hurda 22' - confirm_delete_prompt");
  // Deleting marks the row and leaves it in the table; the second scrap row of the same group
  // stays live.
  EXPECT_EQ(count("stock_items WHERE id = %s AND is_deleted = 1", {id}), 1);
  EXPECT_EQ(count("stock_items WHERE stock_type = 'Scrap' AND is_deleted = 0"), 1);
  EXPECT_EQ(testsupport::shown_texts(*win).last(), "Stock item 'Hurda 22' deleted.");

  // The row went meanwhile: still asked, then the failure box.
  select("Scrap", "Hurda 22");
  // Removed behind the list's back, after `select` has loaded it, so the line on screen points to
  // a row that no longer exists.
  db().execute_non_query("DELETE FROM stock_items WHERE stock_type = 'Scrap'");
  prompts_->answer("Evet");
  testsupport::part<StockStatusScreen>(*win)._delete_stock_item("Scrap");
  EXPECT_EQ(last_call()->icon, prompts::Icon::Critical);
  EXPECT_EQ(last_call()->text, "Failed to delete Hurda 22 from stock.");
}

}  // namespace
