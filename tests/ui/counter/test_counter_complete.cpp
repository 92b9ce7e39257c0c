// Completing a counter cart end to end: the party, the barcode check of a product sale, the
// payment dialog, the posting on the transaction worker and what the window does with its outcome.

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <memory>

#include "core/database/db_adapters.h"
#include "core/database/db_connector.h"
#include "core/records/records_money.h"
#include "core/records/records_people.h"
#include "counter_fixture.h"
#include "counter_modals.h"
#include "modules/cash/account_managers.h"
#include "modules/container.h"
#include "modules/crm/person_manager.h"
#include "modules/reports/profit_loss_report.h"
#include "modules/reports/report_money.h"
#include "modules/sales/sale_manager.h"
#include "modules/sales/pos_completion.h"
#include "modules/sales/transaction_service.h"
#include "modules/stock/barcode_history_manager.h"
#include "modules/stock/depot_manager.h"
#include "modules/tax/tax_managers.h"
#include "support/other_session.h"
#include "support/screenshot.h"
#include "support/test_database.h"
#include "support/window_parts.h"
#include "ui/widgets/counter_page.h"
#include "ui/context/app_services.h"
#include "ui/counter/counter_screen.h"
#include "ui/counter/counter_widgets.h"
#include "ui/payment/payment_dialog.h"
#include "ui/gold_entry/barcode_sale_selection_dialog.h"
#include "ui/labels/barcode_created_dialog.h"
#include "ui/counter/transaction_worker.h"
#include "ui/window/shell_widgets.h"
#include "ui/window/ui_builder.h"

namespace {

using countertest::coin_line;
using countertest::CounterTest;
using countertest::edited;
using countertest::fill_gold_dialog;
using countertest::ModalDriver;
using countertest::paying;
using Json = sales::Json;

using countertest::kVitrin;

// counts() reads these tables before and after a completion that must be refused or fail. Equal
// numbers show that no row was added or removed; an update that keeps the number of rows would not
// show here, so tests that care about values read them with rows().
const QStringList kPostingTables = {"stock_items",   "barcode_history", "stock_movements",  "financial_transactions",
                                    "customer_history_events", "sales", "tax_applications", "local_sync_queue",
                                    "persons"};

// Drives a completion through the real window and reads the outcome back from the database by SQL.
// A test fills a cart, sets the answers in `modals`, calls complete(), which returns while the
// posting may still run, and then waits with posted() before it looks at rows, cart or status. One
// known person is added for the party lookups; the fixtures further down build on this one.
class CounterComplete : public CounterTest {
 protected:
  void SetUp() override {
    CounterTest::SetUp();
    testsupport::part<AppServices>(*win).person_manager->add_item(
        core::db::Person{.full_name = QStringLiteral("Ayşe Kaya")});
  }

  void complete(const QString& type, const QString& dir) {
    testsupport::part<CounterScreen>(*win)._complete_transaction(type, dir);
  }
  // Waits for the posting to be reported and its worker released.
  bool posted() {
    // qWaitFor runs the event loop, which the window needs to receive the worker's outcome. The
    // condition also holds at once when no worker was ever started, so a true result alone does
    // not prove a posting; tests check the dialogs seen, the rows or the cart as well.
    return QTest::qWaitFor([this] { return !testsupport::part<CounterWidgets>(*win)._tx_worker; }, 60000);
  }
  // The text goes into the edit field as if typed, without choosing an entry of the list, so the
  // completion has to find the person from the text.
  void set_party(const QString& type, const QString& dir, const QString& text) {
    widget<QComboBox>(type, dir, "person_combo")->setEditText(text);
  }
  // "col=value" of each selected column (by name), one line per row in the query's order.
  std::string rows(const QString& sql) {
    // A query without result gives an empty string, which is how the tests state that a table
    // holds no matching row. Where more than one differing row can come back, the query needs its
    // own ORDER BY to be comparable.
    QStringList out;
    for (const core::Row& row : db().fetch_all(sql)) {
      QStringList cells;
      for (auto it = row.constBegin(); it != row.constEnd(); ++it) cells << it.key() + "=" + it.value().toString();
      out << cells.join(QStringLiteral(" | "));
    }
    return out.join(QLatin1Char('\n')).toStdString();
  }
  // COALESCE turns the NULL of an empty queue into 0, so the result can serve directly as the
  // exclusive lower bound of queued_since(). Read it after the test's own set-up, or the set-up's
  // events are listed too.
  qint64 last_queued() {
    return db().fetch_one("SELECT COALESCE(MAX(id), 0) AS n FROM local_sync_queue")->value("n").toLongLong();
  }
  // "table action" of each change event queued after `after`, in order.
  std::string queued_since(qint64 after) {
    QStringList out;
    for (const core::Row& row : db().fetch_all(
             QStringLiteral("SELECT table_name, action_type FROM local_sync_queue WHERE id > %s ORDER BY id"), {after}))
      out << row.value("table_name").toString() + " " + row.value("action_type").toString();
    return out.join(QStringLiteral(", ")).toStdString();
  }
  QMap<QString, qint64> counts() {
    QMap<QString, qint64> out;
    for (const QString& table : kPostingTables)
      out.insert(table, db().fetch_one("SELECT COUNT(*) AS n FROM " + table)->value("n").toLongLong());
    return out;
  }
  // Puts a product line into the cart without the form and its stock checks. The subtotal is grams
  // times unit price and ignores the quantity: 5 g at 1000 is 5000 for one piece or three. With an
  // empty barcode the key is left out altogether, which is the state in which a sale has to ask
  // for a piece.
  void add_piece_line(const QString& barcode, double grams, double unit, long long quantity = 1) {
    sales::Json line = sales::Json::object();
    line["type"] = "Bilezik";
    line["quantity"] = quantity;
    line["quantity_gr"] = grams;
    if (!barcode.isEmpty()) line["unique_barcode"] = Json::array({barcode.toStdString()});
    line["unit_price"] = unit;
    line["currency"] = "TRY";
    line["subtotal"] = grams * unit;
    line["depot_name"] = kVitrin.toStdString();
    line["is_product_mode"] = true;
    line["karat"] = "22";
    cart("Product", "Sale").emplace_back(line);
  }

  // Holds the scripted answers and a record of the dialogs that opened. Answers must be set before
  // complete(), since the dialogs run inside it. The records pile up over several completions, so
  // tests with more than one round clear the lists they compare.
  ModalDriver modals;
};

TEST_F(CounterComplete, ProductSaleOfTwoPiecesPaidInCash) {
  add_stock("Product", "Bilezik", 1, 5.5, 1800, kVitrin, "B1");
  add_stock("Product", "Bilezik", 1, 6, 1900, kVitrin, "B2");
  // The stock rows and the history cards are set up separately. The sale has to find both by
  // barcode: it deletes the stock row and updates the card.
  testsupport::part<AppServices>(*win).barcode_history_manager->register_buy("B1", "Bilezik", 5.5, "22", "Toptancı",
                                                                            1800, "Alis Fisi");
  testsupport::part<AppServices>(*win).barcode_history_manager->register_buy("B2", "Bilezik", 6, "22", "Toptancı", 1900,
                                                                            "Alis Fisi");
  fill("Product", "Sale", "Bilezik", kVitrin, "2", "2000");
  // No weights are given, so the lines take those of the stock rows: 5.5 g and 6 g. At 2000 a gram
  // that is 11000 and 12000, the 23000 the payment dialog must ask for.
  fill_gold_dialog({"B1", "B2"}, {});
  testsupport::part<CounterScreen>(*win)._add_to_cart("Product", "Sale");
  sales::Cart& lines = cart("Product", "Sale");
  ASSERT_EQ(lines.size(), 2u) << last_prompt_text().toStdString();
  // The address is compared after the posting, because the cart has to be emptied in place: a
  // reference such as `lines` would dangle if a new cart object took its place.
  const sales::Cart* const cart_address = &lines;
  // Lower case and a doubled space must still find the stored person, and the stored spelling is
  // what the dialog and the rows below carry.
  set_party("Product", "Sale", "ayşe  kaya");
  modals.pay = [](counter::PaymentDialog& d) {
    testsupport::save_screenshot(&d, QStringLiteral("counter_completion_payment.png"));
    paying("cash - Ana Kasa", "23000")(d);
  };
  // Taken after the stock, the cards and the cart are set up, so the list at the end holds the
  // events of the completion alone.
  const qint64 queue_before = last_queued();
  complete("Product", "Sale");
  ASSERT_TRUE(posted());
  ASSERT_EQ(modals.seen, QStringList{"PaymentDialog"}) << "a sale never opens the barcode list";
  EXPECT_EQ(modals.payment_parties, QStringList{"Ayşe Kaya"});
  EXPECT_EQ(modals.payment_directions, QStringList{"in"});
  EXPECT_EQ(modals.payment_totals, QList<double>{23000.0});
  EXPECT_TRUE(prompts().calls().isEmpty()) << last_prompt_text().toStdString();
  EXPECT_EQ(&cart("Product", "Sale"), cart_address);
  EXPECT_TRUE(cart("Product", "Sale").empty());
  EXPECT_EQ(status_text(), QStringLiteral("İşlem tamamlandı: Bilezik, Bilezik..."));
  testsupport::part<ShellWidgets>(*win).tabs->setCurrentWidget(
      testsupport::part<ShellWidgets>(*win).shopping_tab_widget);
  testsupport::save_screenshot(&testsupport::part<QMainWindow>(*win), QStringLiteral("counter_completion_done.png"));

  // Both pieces leave the depot and their cards; the money, the ledger line with the detail rows,
  // the sale and its tax record are written once each, and every write is queued for the cloud.
  EXPECT_EQ(rows("SELECT unique_barcode FROM stock_items WHERE is_deleted = 0"), "");
  EXPECT_EQ(rows("SELECT barcode, is_sold, sell_to, sell_price, sell_method FROM barcode_history ORDER BY barcode"),
            "barcode=B1 | is_sold=1 | sell_method=POS Satis | sell_price=2000.0000 | sell_to=Ayşe Kaya\n"
            "barcode=B2 | is_sold=1 | sell_method=POS Satis | sell_price=2000.0000 | sell_to=Ayşe Kaya");
  EXPECT_EQ(rows("SELECT item_type, product_name, operation_type, quantity, source, destination FROM stock_movements"),
            "destination=Ayşe Kaya | item_type=Product | operation_type=Satis | product_name=Bilezik | quantity=1.0000 | "
            "source=Vitrin\n"
            "destination=Ayşe Kaya | item_type=Product | operation_type=Satis | product_name=Bilezik | quantity=1.0000 | "
            "source=Vitrin");
  EXPECT_EQ(rows("SELECT transaction_type, amount, currency, description FROM financial_transactions"),
            "amount=23000.0000 | currency=TRY | description=Bilezik, Bilezik (Satis) - Ayşe Kaya | transaction_type=Income");
  // The sale is paid in full, so the customer's event is written with zero on both sides instead
  // of being left out.
  EXPECT_EQ(rows("SELECT person_full_name, event_type, debt_original, credit_original, currency "
                 "FROM customer_history_events"),
            "credit_original=0.0000 | currency=TRY | debt_original=0.0000 | event_type=Product Satis (POS) | "
            "person_full_name=Ayşe Kaya");
  // The text is compared as stored, so key order and spacing count as well as values. Note the two
  // measures: main_qty counts pieces, 2.0, while miktar of a detail row is the weight, 5.5 or 6.0,
  // since that is what the unit price is multiplied by.
  EXPECT_EQ(rows("SELECT description FROM customer_history_events"),
            "description="
            R"j({"main_desc": "Bilezik, Bilezik (Satis) - Ayşe Kaya", "mode": "ProductSale (POS)", )j"
            R"j("main_product": "Bilezik, Bilezik", "main_qty": 2.0, "main_depot": "Vitrin", "details_json": [)j"
            R"j({"urun": "Bilezik", "miktar": 5.5, "birim_fiyat": 2000.0, "para_birimi": "TRY", "net": 11000.0, )j"
            R"j("toplam": 11000.0, "barkod": "B1", "gram": 5.5, "saflik": "22"}, )j"
            R"j({"urun": "Bilezik", "miktar": 6.0, "birim_fiyat": 2000.0, "para_birimi": "TRY", "net": 12000.0, )j"
            R"j("toplam": 12000.0, "barkod": "B2", "gram": 6.0, "saflik": "22"}], )j"
            R"j("exchange_items": [{"amount": 23000.0, "type": "TRY", "method": "cash", "currency": "TRY", )j"
            R"j("total_val": 23000.0, "amount_base": 23000.0}], )j"
            R"j("tax_snapshot": {"currency": "TRY", "subtotal": 23000.0, "tax_total": 0.0, "grand_total": 23000.0, )j"
            R"j("tax_profile_id": "", "apply_taxes": false}})j");
  EXPECT_EQ(rows("SELECT customer_full_name, total_amount, currency, payment_method_summary, "
                 "JSON_LENGTH(products_json) AS pieces FROM sales"),
            "currency=TRY | customer_full_name=Ayşe Kaya | payment_method_summary=cash - Ana Kasa | pieces=2 | "
            "total_amount=23000.0000");
  EXPECT_EQ(rows("SELECT source_table, subtotal, tax_total, grand_total, currency FROM tax_applications"),
            "currency=TRY | grand_total=23000.0000 | source_table=sales | subtotal=23000.0000 | tax_total=0.0000");
  // The order is part of the check: the customer event and the money come first, then stock row,
  // card and movement for one piece after the other, and last the sale with its tax record.
  EXPECT_EQ(queued_since(queue_before),
            "customer_history_events ADD, financial_transactions ADD, stock_items DELETE, barcode_history UPDATE, "
            "stock_movements ADD, stock_items DELETE, barcode_history UPDATE, stock_movements ADD, sales ADD, "
            "tax_applications ADD");
}

// Ten grams at 2000 make 20000. The card pays 15000, and the remaining 5000 must appear as credit
// on the customer's event, while the money ledger shows just the 15000 that really left.
TEST_F(CounterComplete, ScrapPurchaseByCardWithTheRestOnCredit) {
  testsupport::part<AppServices>(*win).card_account_manager->add_item(
      core::db::CardAccount{.name = QStringLiteral("Ziraat")});
  // The account is added after the window has opened, so the financial managers are refreshed
  // before the payment dialog has to offer it as "card - Ziraat".
  testsupport::part<AppServices>(*win).container->refresh_financial_managers();
  fill("Scrap", "Purchase", "22 Ayar Hurda", kVitrin, "10", "2000");
  testsupport::part<CounterScreen>(*win)._add_to_cart("Scrap", "Purchase");
  ASSERT_EQ(cart("Scrap", "Purchase").size(), 1u) << last_prompt_text().toStdString();
  // The party is typed in the form "name - phone"; the part before the separator is what has to be
  // recognised as the person.
  set_party("Scrap", "Purchase", "Ayşe Kaya - 0532 111 22 33");
  modals.pay = paying("card - Ziraat", "15000", true);
  const qint64 queue_before = last_queued();
  complete("Scrap", "Purchase");
  ASSERT_TRUE(posted());
  EXPECT_EQ(modals.seen, QStringList{"PaymentDialog"}) << "no barcodes were made";
  EXPECT_EQ(modals.payment_parties, QStringList{"Ayşe Kaya"});
  EXPECT_EQ(modals.payment_directions, QStringList{"out"});
  EXPECT_TRUE(prompts().calls().isEmpty()) << last_prompt_text().toStdString();
  EXPECT_TRUE(cart("Scrap", "Purchase").empty());
  EXPECT_EQ(status_text(), QStringLiteral("İşlem tamamlandı: 22 Ayar Hurda..."));

  // The grams enter the depot as one plain row; the card pays 15,000 and the shop owes the rest.
  EXPECT_EQ(rows("SELECT item_type_name, stock_type, quantity, quantity_gr, purchase_price_base, unique_barcode "
                 "FROM stock_items"),
            "item_type_name=22 Ayar Hurda | purchase_price_base=2000.0000 | quantity=10.0000 | quantity_gr=0.0000 | "
            "stock_type=Scrap | unique_barcode=");
  EXPECT_EQ(rows("SELECT barcode FROM barcode_history"), "");
  EXPECT_EQ(rows("SELECT item_type, product_name, operation_type, quantity, source, destination FROM stock_movements"),
            "destination=Vitrin | item_type=Scrap | operation_type=Alis | product_name=22 Ayar Hurda | quantity=10.0000 | "
            "source=Ayşe Kaya");
  EXPECT_EQ(rows("SELECT transaction_type, amount, currency, description FROM financial_transactions"),
            "amount=15000.0000 | currency=TRY | description=22 Ayar Hurda (Alis) - Ayşe Kaya | transaction_type=Expense");
  EXPECT_EQ(rows("SELECT person_full_name, event_type, debt_original, credit_original, currency "
                 "FROM customer_history_events"),
            "credit_original=5000.0000 | currency=TRY | debt_original=0.0000 | event_type=Scrap Alis (POS) | "
            "person_full_name=Ayşe Kaya");
  EXPECT_EQ(rows("SELECT JSON_EXTRACT(description, '$.details_json') AS details FROM customer_history_events"),
            R"j(details=[{"urun": "22 Ayar Hurda", "miktar": 10.0, "birim_fiyat": 2000.0, "para_birimi": "TRY", )j"
            R"j("net": 20000.0, "toplam": 20000.0, "gram": 10.0}])j");
  // A purchase leaves no sale, and without a sale there is no tax record either.
  EXPECT_EQ(rows("SELECT id FROM sales"), "");
  EXPECT_EQ(rows("SELECT id FROM tax_applications"), "");
  EXPECT_EQ(queued_since(queue_before),
            "customer_history_events ADD, financial_transactions ADD, stock_items ADD, stock_movements ADD");
}

// Fixes the order in which the window handles a success: empty the cart, show the new barcodes,
// then set the status. The callback runs while the barcode list is open and notes the state at
// that moment. The two pieces weigh 11 g together, so 22000 pays them in full.
TEST_F(CounterComplete, ProductPurchaseListsItsBarcodesOnceTheCartIsEmpty) {
  fill("Product", "Purchase", "Bilezik", kVitrin, "2", "2000");
  fill_gold_dialog({"P1", "P2"}, {"5", "6"});
  testsupport::part<CounterScreen>(*win)._add_to_cart("Product", "Purchase");
  ASSERT_EQ(cart("Product", "Purchase").size(), 2u) << last_prompt_text().toStdString();
  // An optional tells a callback that never ran from one that ran and found an empty cart; a plain
  // 0 would look the same in both cases.
  std::optional<std::size_t> cart_size_then;
  QString status_then;
  modals.on_barcodes_created = [&] {
    cart_size_then = cart("Product", "Purchase").size();
    status_then = status_text();
  };
  modals.pay = paying("cash - Ana Kasa", "22000");
  complete("Product", "Purchase");
  ASSERT_TRUE(posted());
  EXPECT_EQ(modals.seen, (QStringList{"PaymentDialog", "BarcodeCreatedDialog"}));
  EXPECT_EQ(modals.created_barcodes, (QStringList{"P1", "P2"}));
  ASSERT_TRUE(cart_size_then);
  EXPECT_EQ(*cart_size_then, 0u) << "the cart is emptied before the list opens";
  EXPECT_NE(status_then, QStringLiteral("İşlem tamamlandı: Bilezik, Bilezik...")) << "the status follows the list";
  EXPECT_EQ(status_text(), QStringLiteral("İşlem tamamlandı: Bilezik, Bilezik..."));
  EXPECT_EQ(rows("SELECT unique_barcode, quantity_gr FROM stock_items ORDER BY unique_barcode"),
            "quantity_gr=5.0000 | unique_barcode=P1\nquantity_gr=6.0000 | unique_barcode=P2");
}

// Takes one cart line through the outcomes of the barcode check. The letters in the case names
// group them: d accepts typed codes, e refuses them, f and g find too little stock, h asks in the
// dialog and i refuses the dialog's answer. The payment dialog gets no answer in this test, so
// even an accepted line is not posted.
TEST_F(CounterComplete, BarcodeCheckOfAProductSale) {
  testsupport::part<AppServices>(*win).depot_manager->add_item(core::db::Depot{.name = QStringLiteral("Arka")});
  add_stock("Product", "Bilezik", 1, 5, 1000, kVitrin, "B1");
  add_stock("Product", "Bilezik", 1, 6, 1000, kVitrin, "B2");
  // Z0 has quantity 0 and the next row has no barcode, so the second depot holds stock rows of the
  // product but no piece that can be sold by barcode. That is what the second f case relies on.
  add_stock("Product", "Bilezik", 0, 7, 1000, "Arka", "Z0");
  add_stock("Product", "Bilezik", 1, 8, 1000, "Arka");
  // None means that the selection dialog must not open at all. Cancel lets it open and leaves it
  // without a choice, First ticks its first row, and NoneTicked accepts it with nothing ticked.
  enum class Pick { None, First, Cancel, NoneTicked };
  struct Case {
    const char* name;
    QString type;
    QString depot;
    QStringList entered;
    long long quantity;
    Pick pick;
    QString warning;  // empty: the payment dialog opens
    QStringList barcodes_after;
  };
  const Case cases[] = {
      {"d: the typed piece is on hand", "Bilezik", kVitrin, {"B1"}, 1, Pick::None, "", {"B1"}},
      {"d: an unknown extra is dropped", "Bilezik", kVitrin, {" B2 ", "XX"}, 1, Pick::None, "", {"B2"}},
      {"e: an unknown typed barcode", "Bilezik", kVitrin, {"B1", "XX"}, 2, Pick::None,
       "Girdiğiniz barkod stokta bulunamadı!", {"B1", "XX"}},
      {"e: on hand in another depot", "Bilezik", "Arka", {"B1"}, 1, Pick::None, "Girdiğiniz barkod stokta bulunamadı!",
       {"B1"}},
      {"f: no piece of the product", "Kolye", kVitrin, {}, 1, Pick::None, "Bu ürün stokta yok!", {}},
      {"f: pieces without barcode or sold", "Bilezik", "Arka", {}, 1, Pick::None, "Bu ürün stokta yok!", {}},
      {"g: fewer pieces than asked", "Bilezik", kVitrin, {}, 3, Pick::None, "Yetersiz barkodlu stok! İstenen: 3, Mevcut: 2",
       {}},
      {"h: picked in the dialog", "Bilezik", kVitrin, {}, 1, Pick::First, "", {"<picked>"}},
      {"h: the dialog cancelled", "Bilezik", kVitrin, {}, 1, Pick::Cancel, "", {}},
      {"i: the dialog gave another count", "Bilezik", kVitrin, {}, 2, Pick::NoneTicked,
       "Seçilen barkod adedi ürün adedi ile eşleşmiyor.", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sales::Cart& lines = cart("Product", "Sale");
    // The window keeps one cart for the tab, so what the previous case left, including a barcode
    // written by the check, has to go first.
    lines.clear();
    add_piece_line(QString(), 5, 1000, c.quantity);
    Json patch{{"type", c.type.toStdString()}, {"depot_name", c.depot.toStdString()}};
    if (!c.entered.isEmpty()) {
      Json entered = Json::array();
      for (const QString& code : c.entered) entered.push_back(code.toStdString());
      patch["unique_barcode"] = entered;
    }
    lines[0] = edited(lines[0], patch);
    modals.seen.clear();
    QString picked;
    // Set anew in each round, because it captures that round's case and `picked` by reference.
    modals.select = [&c, &picked](stock::BarcodeSaleSelectionDialog& d) {
      if (c.pick == Pick::First) {
        // Column 0 holds the tick box and column 1 the barcode. The code is noted before
        // verify_selection(), which ends the dialog.
        static_cast<QCheckBox*>(d.table->cellWidget(0, 0))->setChecked(true);
        picked = d.table->item(0, 1)->text();
        d.verify_selection();
      } else if (c.pick == Pick::NoneTicked) {
        // The direct call goes round verify_selection(), so the dialog returns an accepted but
        // empty choice. The line asks for 2 pieces, 0 come back, and the completion's own
        // comparison of the two numbers has to stop it.
        d.QDialog::accept();
      }
    };
    const qsizetype prompts_before = prompts().calls().size();
    complete("Product", "Sale");
    const bool asked = c.pick != Pick::None;
    // Payment follows when there is neither a warning nor a cancelled dialog. Cancelling is the
    // one case that stops without a prompt.
    const bool pays = c.warning.isEmpty() && c.pick != Pick::Cancel;
    QStringList expected_modals;
    if (asked) expected_modals << "BarcodeSaleSelectionDialog";
    if (pays) expected_modals << "PaymentDialog";
    EXPECT_EQ(modals.seen, expected_modals);
    if (c.warning.isEmpty()) {
      EXPECT_EQ(prompts().calls().size(), prompts_before);
    } else {
      ASSERT_EQ(prompts().calls().size(), prompts_before + 1);
      EXPECT_EQ(prompts().calls().last().title, QStringLiteral("Hata"));
      EXPECT_EQ(prompts().calls().last().text, c.warning);
      EXPECT_EQ(prompts().calls().last().icon, prompts::Icon::Warning);
    }
    QStringList expected_barcodes = c.barcodes_after;
    // The order of the rows in the dialog is not fixed by this test, so the placeholder is
    // replaced by the code that was really ticked.
    if (expected_barcodes == QStringList{"<picked>"}) expected_barcodes = QStringList{picked};
    if (c.barcodes_after.isEmpty()) {
      // A line that got no piece must not have the member at all; an empty list would be a
      // different state from one that was not asked yet.
      EXPECT_FALSE(lines[0].has(sales::CartLine::Member::unique_barcode));
    } else {
      EXPECT_EQ(lines[0].entered_barcodes(), expected_barcodes);
    }
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_FALSE(testsupport::part<CounterWidgets>(*win)._tx_worker);
  }
  EXPECT_EQ(db().fetch_one("SELECT COUNT(*) AS n FROM sales")->value("n").toInt(), 0);
}

// A picked barcode is written to its line at once, not after the whole cart has been checked. It
// therefore survives when the next line's dialog is cancelled, and a second attempt starts from
// there.
TEST_F(CounterComplete, ASecondAttemptDoesNotAskAgainForAPickedLine) {
  add_stock("Product", "Bilezik", 1, 5, 1000, kVitrin, "B1");
  add_stock("Product", "Bilezik", 1, 6, 1000, kVitrin, "B2");
  add_piece_line(QString(), 5, 1000);
  add_piece_line(QString(), 6, 1000);
  int dialogs = 0;
  QString picked;
  modals.select = [&](stock::BarcodeSaleSelectionDialog& d) {
    // The counter runs on over both attempts: call 1 picks a piece, call 2 is the second line's
    // cancelled dialog, and call 3 belongs to the second attempt and is cancelled as well.
    if (++dialogs > 1) return;  // the second line's dialog is cancelled
    static_cast<QCheckBox*>(d.table->cellWidget(0, 0))->setChecked(true);
    picked = d.table->item(0, 1)->text();
    d.verify_selection();
  };
  complete("Product", "Sale");
  EXPECT_EQ(modals.seen, (QStringList{"BarcodeSaleSelectionDialog", "BarcodeSaleSelectionDialog"}));
  // This is a reference to the window's cart, so the checks after the second attempt see its
  // current lines.
  const sales::Cart& lines = cart("Product", "Sale");
  EXPECT_EQ(lines[0].entered_barcodes(), QStringList{picked});
  EXPECT_FALSE(lines[1].has(sales::CartLine::Member::unique_barcode));
  EXPECT_TRUE(prompts().calls().isEmpty()) << "a cancelled pick stops without a word";

  modals.seen.clear();
  complete("Product", "Sale");
  EXPECT_EQ(modals.seen, QStringList{"BarcodeSaleSelectionDialog"}) << "only the second line is asked for";
  EXPECT_EQ(lines[0].entered_barcodes(), QStringList{picked});
}

// The cases build on each other and must keep their order. Answer 1 declines to add the unknown
// person and ends the completion, so the same name is asked for again; answer 0 adds the person
// and goes on to the payment. The lower-case spelling after that finds the new person without a
// question. A first name alone is no match and is asked about too.
TEST_F(CounterComplete, PartyOfTheCompletion) {
  struct Case {
    const char* typed;
    QVariant answer;       // to the add question; null: none is expected
    QString party;         // the payment dialog's party; empty: it does not open
  };
  const Case cases[] = {
      {"", {}, "N/A"},
      {"   ", {}, "N/A"},
      {"N/A", {}, "N/A"},
      {"Yeni Müşteri", 1, ""},
      {"Yeni Müşteri", 0, "Yeni Müşteri"},
      {"  yeni müşteri ", {}, "Yeni Müşteri"},
      {"ayşe  kaya", {}, "Ayşe Kaya"},
      {"Ayşe Kaya - 0532 111 22 33", {}, "Ayşe Kaya"},
      {"Ayşe", 1, ""},
  };
  cart("Ziynet", "Sale").push_back(coin_line("Çeyrek", 1, 1000, "TRY"));
  testsupport::part<CounterScreen>(*win)._update_cart_display("Ziynet", "Sale");
  // No round pays, so the cart must come out of every one of them exactly as it went in.
  const Json cart_before = sales::cart_json(cart("Ziynet", "Sale"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    set_party("Ziynet", "Sale", QString::fromUtf8(c.typed));
    modals.seen.clear();
    modals.payment_parties.clear();
    const qsizetype prompts_before = prompts().calls().size();
    // The answer has to be waiting before complete(), as the question is asked inside that call.
    if (!c.answer.isNull()) prompts().answer(c.answer);
    complete("Ziynet", "Sale");
    if (c.answer.isNull()) {
      EXPECT_EQ(prompts().calls().size(), prompts_before);
    } else {
      ASSERT_EQ(prompts().calls().size(), prompts_before + 1);
      EXPECT_EQ(prompts().calls().last().text,
                QStringLiteral("Kişi '") + QString::fromUtf8(c.typed).trimmed() + QStringLiteral("' bulunamadı. Eklensin mi?"));
      EXPECT_EQ(prompts().calls().last().title, testsupport::part<AppServices>(*win).lang[QStringLiteral("info")]);
    }
    EXPECT_EQ(modals.payment_parties, c.party.isEmpty() ? QStringList() : QStringList{c.party});
    EXPECT_EQ(sales::cart_json(cart("Ziynet", "Sale")), cart_before);
  }
  // The name was typed in three cases, and just one person may come of it.
  EXPECT_EQ(rows("SELECT full_name FROM persons WHERE full_name <> 'Ayşe Kaya' ORDER BY full_name"),
            "full_name=Yeni Müşteri");
}

TEST_F(CounterComplete, ChosenTaxesTheEngineCannotComputeStopTheCompletion) {
  cart("Ziynet", "Sale").push_back(coin_line("Çeyrek", 1, 1000, "TRY"));
  widget<QCheckBox>("Ziynet", "Sale", "apply_taxes_checkbox")->setChecked(true);
  // The choice is written straight into the page's record, past the tax dialog. Its rate is the
  // text "1,5" with a decimal comma, which the tax calculation must refuse rather than count as no
  // tax.
  counter::set_page_value(
      testsupport::stock_widgets(*win), "Ziynet", "Sale", "selected_taxes",
      QVariantList{QVariantMap{{"id", "t2"}, {"name", "Harç"}, {"rate", "1,5"}, {"type", "percent"}}});
  // Together with the empty list of dialogs this shows that the tax is worked out before money is
  // asked for and before a row is written.
  const QMap<QString, qint64> before = counts();
  complete("Ziynet", "Sale");
  EXPECT_TRUE(modals.seen.isEmpty());
  ASSERT_EQ(prompts().calls().size(), 1);
  EXPECT_EQ(prompts().calls()[0].icon, prompts::Icon::Critical);
  EXPECT_EQ(prompts().calls()[0].title, QStringLiteral("Hata"));
  EXPECT_EQ(prompts().calls()[0].text, QStringLiteral("Vergi hesaplanamadı; işlem kaydedilmedi."));
  EXPECT_EQ(counts(), before);
  EXPECT_EQ(cart("Ziynet", "Sale").size(), 1u);
}

// The tax choice belongs to the tab and not to the cart: the posting empties the cart but leaves
// the box, the label and the chosen taxes. With 20 percent on 1000 the first sale pays 1200.
TEST_F(CounterComplete, ChosenTaxesStayOnTheTabForTheNextCart) {
  add_stock("Ziynet", "Çeyrek", 5, 5, 900, kVitrin);
  testsupport::part<AppServices>(*win).tax_definition_manager->add_item(
      core::db::TaxDefinition{.name = "KDV", .rate = 20, .type = "percent"});
  // Registered before the click, since click() opens the tax dialog and comes back after it has
  // closed. If the list were empty, the dialog would be accepted with nothing ticked, and the
  // checks below on the box and on the size of the choice would tell.
  testsupport::on_next_modal([](QWidget* modal) {
    auto* list = modal->findChild<QListWidget*>();
    if (list && list->count() > 0) list->item(0)->setCheckState(Qt::Checked);
    modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  auto* box = widget<QCheckBox>("Ziynet", "Sale", "apply_taxes_checkbox");
  box->click();
  ASSERT_TRUE(box->isChecked());
  const QString label = widget<QLabel>("Ziynet", "Sale", "tax_info_label")->text();
  const QVariantList choice = record("Ziynet", "Sale").value("selected_taxes").toList();
  ASSERT_EQ(choice.size(), 1);

  cart("Ziynet", "Sale").push_back(coin_line("Çeyrek", 1, 1000, "TRY"));
  modals.pay = paying("cash - Ana Kasa", "1200");
  complete("Ziynet", "Sale");
  ASSERT_TRUE(posted());
  EXPECT_EQ(modals.payment_totals, QList<double>{1200.0});
  EXPECT_EQ(rows("SELECT subtotal, tax_total, grand_total FROM tax_applications"),
            "grand_total=1200.0000 | subtotal=1000.0000 | tax_total=200.0000");
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(widget<QLabel>("Ziynet", "Sale", "tax_info_label")->text(), label);
  EXPECT_EQ(record("Ziynet", "Sale").value("selected_taxes").toList(), choice);

  // The next cart has 2 coins at 500, again 1000, so the kept choice must give 200 tax and 1200 in
  // total without another visit to the dialog.
  sales::Cart& next = cart("Ziynet", "Sale");
  next.push_back(coin_line("Çeyrek", 2, 500, "TRY"));
  const Json snapshot =
      testsupport::part<CounterScreen>(*win)._build_pos_tax_snapshot("Ziynet", "Sale", &next, record("Ziynet", "Sale"));
  EXPECT_EQ(snapshot["tax_total"].get<double>(), 200.0);
  EXPECT_EQ(snapshot["grand_total"].get<double>(), 1200.0);
}

TEST_F(CounterComplete, OnePostingAtATime) {
  add_stock("Ziynet", "Çeyrek", 5, 5, 900, kVitrin);
  cart("Ziynet", "Sale").push_back(coin_line("Çeyrek", 1, 1000, "TRY"));
  cart("Scrap", "Sale").push_back(coin_line("22 Ayar Hurda", 1, 10, "TRY"));
  modals.pay = paying("cash - Ana Kasa", "1000");
  {
    // The second session locks the stock row that the sale has to reduce, which holds the worker
    // in the middle of its posting for as long as this block lasts. The lock goes with `other` at
    // the closing brace; posted() has to come after that, or it would wait for a worker that
    // cannot finish.
    testsupport::OtherSession other(database_name());
    other.run(QStringLiteral("SELECT id FROM stock_items WHERE item_type_name = 'Çeyrek' FOR UPDATE"));
    complete("Ziynet", "Sale");
    ASSERT_TRUE(testsupport::part<CounterWidgets>(*win)._tx_worker);
    // A session waiting for a lock shows that the posting has truly reached the database, so the
    // second completion below meets a running one and not one that has yet to start.
    ASSERT_TRUE(testsupport::some_session_waits_for_a_lock());
    ASSERT_TRUE(testsupport::part<CounterWidgets>(*win)._tx_worker &&
                testsupport::part<CounterWidgets>(*win)._tx_worker->isRunning());
    // The other cart belongs to another tab, yet it is refused as well: the limit is one worker
    // for the window. The list of dialogs still holds the first payment alone, so the refusal
    // comes before money is asked for.
    complete("Scrap", "Sale");
    ASSERT_EQ(prompts().calls().size(), 1);
    EXPECT_EQ(prompts().calls()[0].icon, prompts::Icon::Information);
    EXPECT_EQ(prompts().calls()[0].title, QStringLiteral("Bilgi"));
    EXPECT_EQ(prompts().calls()[0].text, QStringLiteral("Devam eden bir işlem var. Lütfen bitmesini bekleyin."));
    EXPECT_EQ(modals.seen, QStringList{"PaymentDialog"});
  }
  ASSERT_TRUE(posted());
  EXPECT_TRUE(cart("Ziynet", "Sale").empty());
  EXPECT_EQ(cart("Scrap", "Sale").size(), 1u);
  // One of 5 coins was sold, so 4 remain; the refused completion took nothing.
  EXPECT_EQ(rows("SELECT quantity FROM stock_items WHERE item_type_name = 'Çeyrek'"), "quantity=4.0000");
}

TEST_F(CounterComplete, AFailedPostingChangesNothing) {
  testsupport::part<AppServices>(*win).depot_manager->add_item(core::db::Depot{.name = QStringLiteral("Arka")});
  // The line enters the cart while its depot still exists, so adding it succeeds and the failure
  // is left to the posting.
  fill("Scrap", "Purchase", "22 Ayar Hurda", "Arka", "10", "2000");
  testsupport::part<CounterScreen>(*win)._add_to_cart("Scrap", "Purchase");
  ASSERT_EQ(cart("Scrap", "Purchase").size(), 1u);
  QMap<QString, qint64> before;
  Json cart_before;
  // Deleting the depot inside the payment dialog puts the change after the checks that precede the
  // payment and before the worker writes. The counts are taken after the deletion, because that
  // may queue a change event of its own which the comparison must not blame on the posting.
  modals.pay = [&](counter::PaymentDialog& d) {
    // The depot goes while the cashier takes the money.
    const QString depot_id =
        testsupport::part<AppServices>(*win).depot_manager->get_id_by_name("Arka").value_or(QString());
    ASSERT_TRUE(testsupport::part<AppServices>(*win).depot_manager->delete_item(depot_id));
    before = counts();
    cart_before = sales::cart_json(cart("Scrap", "Purchase"));
    paying("cash - Ana Kasa", "20000")(d);
  };
  // Starts collecting before the completion, so the worker's line cannot be missed.
  testsupport::LogLines log;
  complete("Scrap", "Purchase");
  ASSERT_TRUE(posted());
  ASSERT_EQ(prompts().calls().size(), 1);
  const testsupport::PromptCall& box = prompts().calls()[0];
  EXPECT_EQ(box.icon, prompts::Icon::Critical);
  EXPECT_EQ(box.title, QStringLiteral("Hata"));
  EXPECT_TRUE(box.text.startsWith(QStringLiteral("İşlem kaydedilemedi:\n"))) << box.text.toStdString();
  // Everything after the first line break is the error itself. The same text has to stand in the
  // log, and just once.
  const QString error = box.text.section(QLatin1Char('\n'), 1);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(log.count_containing("Transaction worker error: " + error), 1);
  EXPECT_EQ(counts(), before);
  EXPECT_EQ(sales::cart_json(cart("Scrap", "Purchase")), cart_before);
  EXPECT_FALSE(testsupport::part<CounterWidgets>(*win)._tx_worker);
}

TEST_F(CounterComplete, AFailingStepShowsTheErrorBoxAndKeepsTheCart) {
  add_piece_line("B1", 5, 1000);
  const Json cart_before = sales::cart_json(cart("Product", "Sale"));
  QPushButton* complete_button = nullptr;
  // Several pages have a button of this name. The climb stops at the nearest ancestor that carries
  // the page's stock type, and the two properties then tell whether it is the page for product
  // sales.
  for (QPushButton* button :
       testsupport::part<QMainWindow>(*win).findChildren<QPushButton*>(QStringLiteral("primaryButton"))) {
    QWidget* page = button->parentWidget();
    while (page && !page->property("pos_stock_type").isValid()) page = page->parentWidget();
    if (page && page->property("pos_stock_type").toString() == "Product" &&
        page->property("pos_transaction_type").toString() == "Sale")
      complete_button = button;
  }
  ASSERT_TRUE(complete_button);
  // With the table renamed, the barcode check's read of the stock fails. The real button is
  // clicked instead of calling complete(), so the error passes through the button's own handling.
  // The table gets its name back before the first assertion, so a failed check cannot leave the
  // database without it.
  db().execute_non_query("RENAME TABLE stock_items TO stock_items_away");
  complete_button->click();
  db().execute_non_query("RENAME TABLE stock_items_away TO stock_items");
  ASSERT_EQ(prompts().calls().size(), 1);
  EXPECT_EQ(prompts().calls()[0].title, QStringLiteral("Hata"));
  EXPECT_EQ(prompts().calls()[0].text, QStringLiteral("Kayıtlar okunamadı."));
  EXPECT_EQ(sales::cart_json(cart("Product", "Sale")), cart_before);
  EXPECT_TRUE(modals.seen.isEmpty());
}

// A cart whose rates feed has no usable USD price.
class CounterCompleteWithoutUsd : public CounterComplete {
 protected:
  // Starts from the fixture's usual rates and overwrites USD with zero for buying and selling, so
  // the currency is present in the feed but no price can be worked out from it.
  nlohmann::ordered_json rates_document() const override {
    nlohmann::ordered_json doc = countertest::counter_rates_document();
    doc["USD"] = {{"Alış", "0"}, {"Satış", "0"}};
    return doc;
  }
};

TEST_F(CounterCompleteWithoutUsd, ALineLeftInAnotherCurrencyStopsTheCompletion) {
  // A piece priced in the dialog keeps the dialog's currency until a normalisation converts it.
  testsupport::part<AppServices>(*win).settings_manager->set_setting(QStringLiteral("use_has_calculation"), true);
  // The page is built after the setting is switched on, so that it is made with that setting in
  // force. It is not placed in the window's tabs, so the test owns it and it goes before the
  // window does.
  std::unique_ptr<QWidget> page(testsupport::part<InterfaceBuilder>(*win).create_pos_style_tab("Product", "Purchase"));
  fill("Product", "Purchase", "Bilezik", kVitrin, "2", "0");
  widget<QLineEdit>("Product", "Purchase", "live_rate_entry")->setText("2400");
  fill_gold_dialog({"P1", "P2"}, {"5", "6"}, 1);
  testsupport::part<CounterScreen>(*win)._add_to_cart("Product", "Purchase");
  ASSERT_EQ(cart("Product", "Purchase").size(), 2u) << last_prompt_text().toStdString();
  // A precondition: with the line already in TRY there would be nothing to convert, and the
  // missing rate would not matter.
  ASSERT_EQ(cart("Product", "Purchase")[1].json().at("currency"), "USD");
  // Adding to the cart may have prompted already, so the check below counts from here.
  const qsizetype prompts_before = prompts().calls().size();
  const QMap<QString, qint64> before = counts();
  complete("Product", "Purchase");
  EXPECT_TRUE(modals.seen.isEmpty()) << "no payment dialog";
  ASSERT_EQ(prompts().calls().size(), prompts_before + 1);
  EXPECT_EQ(prompts().calls().last().icon, prompts::Icon::Critical);
  EXPECT_EQ(prompts().calls().last().title, QStringLiteral("Hata"));
  EXPECT_EQ(prompts().calls().last().text, QStringLiteral("Kur bulunamadı: USD -> TRY"));
  EXPECT_EQ(counts(), before);
}

// The worker alone, on the window's service.
class CounterWorker : public CounterComplete {
 protected:
  // Lists instead of single values, so that a result reported twice, or a success together with an
  // error, can be seen.
  struct Outcome {
    QList<QVariantMap> successes;
    QStringList errors;
  };
  Outcome run(const Json& context) {
    Outcome out;
    TransactionWorker worker(*testsupport::part<AppServices>(*win).transaction_service, context);
    QObject::connect(&worker, &TransactionWorker::finished_success, [&out](const QVariantMap& m) { out.successes << m; });
    QObject::connect(&worker, &TransactionWorker::error_occurred, [&out](const QString& e) { out.errors << e; });
    worker.start();
    // The thread must have finished before `worker` goes out of scope, because destroying a
    // QThread that still runs ends the program.
    EXPECT_TRUE(worker.wait(30000));
    // The worker's signals are queued to this thread.
    EXPECT_TRUE(QTest::qWaitFor([&out] { return !out.successes.isEmpty() || !out.errors.isEmpty(); }, 60000));
    QCoreApplication::processEvents();
    return out;
  }
  // Builds by hand what the window would pass to the worker, with no cart tab or dialog involved.
  // The cash part is fixed at 1000, so the lines handed in should come to 1000 for a fully paid
  // sale. The same lines serve as the cart and as the products of the sale.
  Json context(const QString& stock_type, const sales::Cart& lines) {
    Json breakdown =
        Json::array({Json{{"method_type", "cash"},
                          {"account_id", testsupport::part<AppServices>(*win).cash_managers->firstKey().toStdString()},
                          {"account_name", "Ana Kasa"},
                          {"amount", 1000.0},
                          {"currency", "TRY"},
                          {"total_val", 1000.0},
                          {"amount_base", 1000.0}}});
    const Json cart_lines = sales::cart_json(lines);
    return Json{{"cart", cart_lines},
                {"person_name", "Ayşe Kaya"},
                {"stock_type", stock_type.toStdString()},
                {"is_sale", true},
                {"payment_breakdown", breakdown},
                {"products_sold_data", cart_lines},
                {"display_currency", "TRY"}};
  }
};

TEST_F(CounterWorker, TheServiceResultArrivesUnchanged) {
  add_stock("Ziynet", "Çeyrek", 5, 5, 900, kVitrin);
  const Outcome out = run(context("Ziynet", {coin_line("Çeyrek", 1, 1000, "TRY")}));
  EXPECT_TRUE(out.errors.isEmpty()) << out.errors.join(" ").toStdString();
  ASSERT_EQ(out.successes.size(), 1);
  const QVariantMap& result = out.successes[0];
  // A QVariantMap returns its keys sorted, so this compares the exact set of keys, with none
  // extra. The two ids are then checked against the rows written.
  EXPECT_EQ(result.keys(), (QStringList{"generated_barcodes", "sale_id", "tax_application_id"}));
  EXPECT_EQ(result.value("generated_barcodes").toList(), QVariantList());
  EXPECT_EQ(result.value("sale_id").toString(), db().fetch_one("SELECT id FROM sales")->value("id").toString());
  EXPECT_EQ(result.value("tax_application_id").toString(),
            db().fetch_one("SELECT id FROM tax_applications")->value("id").toString());
}

TEST_F(CounterWorker, AServiceErrorArrivesAsItsTextOnly) {
  // No stock is added here, so the service has nothing to take the coin from. Its message names
  // product, depot and quantity, and the worker must pass on that text without a prefix.
  const Outcome out = run(context("Ziynet", {coin_line("Çeyrek", 1, 1000, "TRY")}));
  EXPECT_TRUE(out.successes.isEmpty());
  EXPECT_EQ(out.errors, QStringList{"Stok düşümü yapılamadı: Çeyrek / Vitrin / 1.0"});
}

TEST_F(CounterComplete, DetailRowsOfTheLines) {
  // The scrap line has an empty currency and the last line has none; both have to fall back to
  // this one.
  testsupport::part<AppServices>(*win).display_currency = QStringLiteral("TRY");
  // A piece counts by weight: 5.25 x 2000.005 is 10500.02625, rounded to 10500.03. Of its two
  // barcodes the first is shown, and the karat loses its blanks.
  Json piece = Json{{"type", "Bilezik"},      {"quantity", 1},        {"quantity_gr", 5.25},
                    {"unique_barcode", Json::array({"B1", "B9"})},   {"unit_price", 2000.005},
                    {"currency", "TRY"},      {"is_product_mode", true}, {"karat", " 22 "}};
  // The unit price is a text here and must still be read as a number: 2.5 x 1999.5 is 4998.75.
  // Without barcode and karat the row has no such keys.
  Json scrap = Json{{"type", "22 Ayar Hurda"}, {"quantity", 2.5}, {"quantity_gr", 2.5}, {"unit_price", "1999.5"},
                    {"currency", ""},          {"is_product_mode", true}};
  // Outside product mode the quantity counts: 3 x 1000 is 3000. The row shows no barcode although
  // the line has one, and zero grams and an empty karat are left out as well.
  Json coin = Json{{"type", "Çeyrek"}, {"quantity", 3},          {"quantity_gr", 0},
                   {"unit_price", 1000}, {"currency", "EUR"},     {"is_product_mode", false},
                   {"unique_barcode", "C1"}, {"karat", ""}};
  Json bare = Json::object();
  // A missing cart gives an empty list and not an error.
  EXPECT_EQ(testsupport::part<CounterScreen>(*win)._serialize_cart_details(nullptr), Json::array());
  const sales::Cart lines = sales::cart_from_json(Json::array({piece, scrap, coin, bare}));
  const Json details = testsupport::part<CounterScreen>(*win)._serialize_cart_details(&lines);
  const char* expected[] = {
      R"({"urun":"Bilezik","miktar":5.25,"birim_fiyat":2000.005,"para_birimi":"TRY","net":10500.03,"toplam":10500.03,"barkod":"B1","gram":5.25,"saflik":"22"})",
      R"({"urun":"22 Ayar Hurda","miktar":2.5,"birim_fiyat":1999.5,"para_birimi":"TRY","net":4998.75,"toplam":4998.75,"gram":2.5})",
      R"({"urun":"Çeyrek","miktar":3.0,"birim_fiyat":1000.0,"para_birimi":"EUR","net":3000.0,"toplam":3000.0})",
      R"({"urun":"","miktar":0.0,"birim_fiyat":0.0,"para_birimi":"TRY","net":0.0,"toplam":0.0})",
  };
  ASSERT_EQ(details.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(details[i], Json::parse(expected[i])) << i;
  // The sum adds the rounded line totals to 18498.78. The EUR line goes in as its bare 3000, so
  // this function does not convert.
  EXPECT_DOUBLE_EQ(sales::line_sum_total(lines), 10500.03 + 4998.75 + 3000.0);
}

TEST(CounterCompletionStatus, CutsTheNamesAtThirtyCharacters) {
  const auto line = [](const char* name) { return sales::CartLine(Json{{"type", name}}); };
  struct Case {
    sales::Cart lines;
    QString status;
  };
  // The limit applies to the joined names: "Çeyrek Altın, Yarım Altın, " is 27 characters, so
  // three more fit and the text ends in "Tam". The dots follow even when nothing was cut. A line
  // without a type keeps its place before the comma, and an empty cart leaves the dots alone.
  const Case cases[] = {
      {{line("Bilezik")}, "İşlem tamamlandı: Bilezik..."},
      {{line("Çeyrek Altın"), line("Yarım Altın"), line("Tam Altın")},
       "İşlem tamamlandı: Çeyrek Altın, Yarım Altın, Tam..."},
      {{sales::CartLine(), line("Künye")}, "İşlem tamamlandı: , Künye..."},
      {{}, "İşlem tamamlandı: ..."},
  };
  for (const Case& c : cases) EXPECT_EQ(sales::completion_status(c.lines), c.status);
}

}  // namespace

// Coins sold at the counter cost the coins taken, first in first out, each at its own row's price:
// a row below zero (two tills sold the last coins) holds none to take and lends the sale no price.
TEST_F(CounterComplete, ASaleCostsTheRowsItTakesFrom) {
  struct Case {
    const char* name;
    double older;  // the older row's quantity, at 5050 a coin
    int sold;
    double cost;
    QStringList rows_after;  // "quantity|price", oldest first
  };
  // In the first case both coins come from the newer row: 2 x 4800 is 9600, 5 falls to 3, and the
  // row at -3 is not touched. In the second the older row gives its 3 coins at 5050 and the newer
  // one the fourth at 4800, together 19950.
  const Case cases[] = {
      {"a row below zero", -3, 2, 9600, {"-3|5050", "3|4800"}},
      {"none below zero", 3, 4, 3 * 5050 + 4800, {"0|5050", "4|4800"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case must see its own rows alone: the stock is listed whole and exactly one sale is
    // expected below. The cart needs no clearing, as a successful completion has emptied it.
    for (const char* table : {"stock_items", "sales", "customer_history_events", "financial_transactions"})
      db().execute_non_query(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
    add_stock("Ziynet", "Çeyrek", 1, 0, 5050, kVitrin);
    // The statement has no WHERE, so it has to run while the table holds a single row, before the
    // second add_stock. The early date makes this row the first in line.
    db().execute_non_query(QStringLiteral("UPDATE stock_items SET quantity = %s, created_at = '2024-01-01 10:00:00'"),
                           {c.older});
    add_stock("Ziynet", "Çeyrek", 5, 0, 4800, kVitrin);
    fill("Ziynet", "Sale", "Çeyrek", kVitrin, QString::number(c.sold), "5500");
    testsupport::part<CounterScreen>(*win)._add_to_cart("Ziynet", "Sale");
    ASSERT_EQ(cart("Ziynet", "Sale").size(), 1u) << last_prompt_text().toStdString();
    set_party("Ziynet", "Sale", "Ayşe Kaya");
    // The price is paid in full, 2 x 5500 or 4 x 5500, so no credit or debt is left open.
    modals.pay = paying("cash - Ana Kasa", QString::number(c.sold * 5500));
    complete("Ziynet", "Sale");
    ASSERT_TRUE(posted());
    EXPECT_TRUE(prompts().calls().isEmpty()) << last_prompt_text().toStdString();
    EXPECT_EQ(status_text(), QStringLiteral("İşlem tamamlandı: Çeyrek..."));

    QStringList held;
    // A row that was emptied is still listed with quantity 0 instead of being marked as deleted,
    // as the second case expects.
    for (const core::Row& row : db().fetch_all(QStringLiteral(
             "SELECT quantity, purchase_price_base FROM stock_items WHERE is_deleted = 0 ORDER BY created_at, id")))
      held << QString::number(row.value("quantity").toDouble()) + "|" +
                  QString::number(row.value("purchase_price_base").toDouble());
    EXPECT_EQ(held, c.rows_after);
    // The sale's cost and the profit report's.
    const std::vector<core::db::Sale> sold = testsupport::part<AppServices>(*win).sale_manager->get_all();
    ASSERT_EQ(sold.size(), 1u);
    ASSERT_TRUE(sold[0].products_sold.is_array() && sold[0].products_sold.size() == 1);
    // The sale stores the cost of one coin, averaged over the rows used: 9600 / 2 is 4800, and
    // 19950 / 4 is 4987.5.
    EXPECT_DOUBLE_EQ(sold[0].products_sold[0].value("cost_price_base", 0.0), c.cost / c.sold);
    // The wide date range takes in the sale whatever day the test runs. The report has to come
    // back from the cost per coin to the full amount, 9600 or 19950, in its row and in its total.
    const reports::ProfitLossReport report = reports::build_profit_loss_report(
        sold, {}, {}, QDate(2000, 1, 1), QDate(2100, 1, 1), reports::DisplayRates(nullptr, QStringLiteral("TRY")));
    ASSERT_EQ(report.rows.size(), 1u);
    EXPECT_EQ(report.rows[0].cost, core::Decimal::from_double(c.cost));
    EXPECT_EQ(report.total_cogs, core::Decimal::from_double(c.cost));
  }
}
