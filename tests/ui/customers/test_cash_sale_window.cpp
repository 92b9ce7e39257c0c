// A sale or purchase settled on the spot from the customer screen, on a signed-in window with the
// real payment dialog, filled and closed by the test closer: what one transaction stores, what
// the dialog offers, and that a refusal anywhere stores nothing.

#include "quick_dialog_fixture.h"

#include "core/records/data_manager.h"
#include "core/records/records_stock.h"
#include "modules/sales/payment_parts.h"
#include "modules/stock/barcode_history_manager.h"
#include "modules/stock/stock_manager.h"
#include "support/query_lines.h"
#include "support/quick_entry_data.h"
#include "support/window_parts.h"
#include "tests/core/test_manager_helpers.h"
#include "ui/payment/payment_dialog.h"
#include "ui/context/app_services.h"
#include "ui/customers/crm_manager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QMainWindow>
#include <QStatusBar>

#include <memory>

namespace {

using sales::Json;
using testsupport::on_next_modal;

// The customer that post() names for each transaction. The expected rows and messages spell the
// same name out as literals, so a change here has to be made in them too.
const QString PERSON = QStringLiteral("Ayşe Yılmaz");

// What the payment dialog showed before the test closed it.
struct Seen {
  // Set once the modal that came up proves to be the payment dialog. If it stays false, either
  // another modal came and its caption is in `title`, or no modal was met and `title` is empty as
  // well.
  bool opened = false;
  // Empty after a normal run. Otherwise it holds the caption of a modal that was not the payment
  // dialog, or the word "refused" when the dialog would not accept the parts.
  QString title;
  double total = 0.0;
  QString currency;
  QString direction;
  // This flag and the next start as true because the tests expect false. A dialog that was never
  // looked at then fails the check instead of passing it by default.
  bool trade_offered = true;
  bool credit_offered = true;
  QStringList accounts;
};

// A test arms pay() first and calls post() second. The payment dialog opens inside post(), which
// returns once the armed closer has closed it, so what pay() handed back is filled in only after
// post(). The checks then read the database, the prompts and the status bar.
class CashSaleWindow : public quicktest::QuickDialogTest {
 protected:
  void SetUp() override {
    QuickDialogTest::SetUp();
    reopen_with_accounts();
  }

  qint64 rows(const char* table) { return managertest::count(db(), QString::fromUtf8(table)); }

  // A snapshot of row counts to compare before and after a refusal. A map difference names the
  // table that grew or shrank. A changed value in an existing row does not alter a count, so tests
  // that care about values query the rows themselves.
  QMap<QString, qint64> counts() {
    QMap<QString, qint64> out;
    for (const char* table : {"customer_history_events", "financial_transactions", "stock_items", "barcode_history",
                              "stock_movements", "debt_records", "sales", "tax_applications", "local_sync_queue"})
      out.insert(QString::fromLatin1(table), rows(table));
    return out;
  }

  QStringList lines(const QString& sql, const QStringList& columns) { return testsupport::query_lines(db(), sql, columns); }

  // Puts one bracelet into the Merkez depot and registers its purchase in the barcode history
  // under the same barcode. Both records are needed: the sale test expects the stock row to go and
  // the history row to turn to sold.
  void put_piece(const QString& barcode, double grams) {
    core::db::StockItem item{.item_type = QStringLiteral("Bilezik"), .quantity = 1.0,
                             .depot_name = QStringLiteral("Merkez")};
    item.unique_barcode = barcode;
    item.quantity_gr = grams;
    item.purchase_price_base = 1000;
    testsupport::part<AppServices>(*win).stock_manager->add_item(item);
    testsupport::part<AppServices>(*win).barcode_history_manager->register_buy(
        barcode, QStringLiteral("Bilezik"), grams, QStringLiteral("22"), QStringLiteral("Toptancı"), 1000,
        QStringLiteral("Alış"));
  }

  // One barcoded piece of an entry, priced by itself. Entries with pieces pass 0 as their own
  // price, so the money comes from `line_price`: 1400 and 1600 make a total of 3000.
  static QVariantMap piece(const char* barcode, double gram, double line_price) {
    return QVariantMap{{QStringLiteral("barcode"), QString::fromLatin1(barcode)},
                       {QStringLiteral("gram"), gram},
                       {QStringLiteral("karat"), QStringLiteral("22")},
                       {QStringLiteral("line_price"), line_price},
                       {QStringLiteral("line_currency"), QStringLiteral("TRY")}};
  }

  // A stock entry as the quick window hands it over with the payment button.
  static QVariantMap entry(const char* product, double quantity, double price, const QVariantList& pieces = {},
                           const char* depot = "Merkez") {
    return testsupport::quick_stock_entry(product, quantity, price, pieces, depot, "payment");
  }

  // `counted` is what the part is worth against the dialog's total and goes into `amount_base`,
  // while `base_amount` repeats the plain amount. For 100 USD counted as 3000 the two fields hold
  // 3000 and 100, and the transaction row is expected to store 100.
  Json cash_part(const QString& method, const QString& account, double amount, const char* currency,
                 double counted) const {
    return sales::cash_part({.method_type = method,
                             .account_id = account,
                             .account_name = QStringLiteral("hesap"),
                             .amount = amount,
                             .currency = QString::fromLatin1(currency),
                             .amount_base = counted,
                             .base_amount = amount});
  }

  // Pays the next payment dialog with `parts` (cancels it for none) and records what it offered.
  std::shared_ptr<Seen> pay(const std::vector<Json>& parts) {
    // Shared between the closer and the test, because the closer fills it in after pay() has
    // already returned.
    auto seen = std::make_shared<Seen>();
    // Captured by value: `parts` is a reference to the caller's list, which is usually a temporary
    // that is gone by the time the dialog opens.
    on_next_modal([seen, parts](QWidget* modal) {
      auto* d = dynamic_cast<counter::PaymentDialog*>(modal);
      // Some other modal came up first. Its caption is kept for the failure message and it is
      // rejected, since a modal left open would keep post() from returning.
      if (!d) {
        seen->title = modal->windowTitle();
        if (auto* other = qobject_cast<QDialog*>(modal)) other->reject();
        return;
      }
      seen->opened = true;
      seen->total = d->total_amount;
      seen->currency = d->display_currency;
      seen->direction = d->product_trade_direction;
      // A combo with a single payment mode leaves nothing to choose, so a trade counts as offered
      // from two entries on.
      seen->trade_offered = d->payment_mode_combo->count() > 1;
      // isHidden() tells whether the box itself was hidden. isVisible() would also be false
      // because of a parent that is not shown, and so would say less about the offer.
      seen->credit_offered = !d->credit_checkbox->isHidden() && d->credit_checkbox->isEnabled();
      for (int i = 0; i < d->account_combo->count(); ++i) seen->accounts << d->account_combo->itemText(i);
      if (parts.empty()) {
        d->reject();
        return;
      }
      // The parts go straight into the dialog's list, past its entry fields. The table and the
      // totals are therefore refreshed by hand before accept() judges the payment.
      for (const Json& part : parts) d->payments.push_back(std::make_shared<Json>(part));
      d->_update_payments_table();
      d->_update_totals();
      d->accept();
      // accept() can decline and leave the dialog open. Noting that and rejecting ends the modal
      // loop, so the test fails on `title` instead of hanging.
      if (d->isVisible()) {
        seen->title = QStringLiteral("refused");
        d->reject();
      }
    });
    return seen;
  }

  // Runs the whole flow and blocks while the dialog is open. `data` is taken by value, so a test
  // can post the same entry twice and the second run starts from the unchanged map.
  void post(const QString& mode, QVariantMap data) {
    testsupport::part<crm::CRMManager>(*win)._handle_pos_payment_flow(mode, PERSON, data);
  }

  // Reads one event without an order or a filter, so it is meant for tests that have stored
  // exactly one. With no event it gives an empty string.
  QString event_description() {
    const auto row = db().fetch_one(QStringLiteral("SELECT description FROM customer_history_events"));
    return row ? row->value(QStringLiteral("description")).toString() : QString();
  }

};

// The pieces cost 1400 and 1600, so the dialog must ask for 3000. They also differ in weight,
// which lets the history rows show how that total is divided.
TEST_F(CashSaleWindow, GoldSaleOfTwoPiecesPaidInCash) {
  put_piece(QStringLiteral("B-1"), 10.0);
  put_piece(QStringLiteral("B-2"), 12.0);
  const auto seen = pay({cash_part(QStringLiteral("cash"), cash_id, 3000, "TRY", 3000)});
  post(QStringLiteral("ProductOut"), entry("Bilezik", 2.0, 0, {piece("B-1", 10.0, 1400), piece("B-2", 12.0, 1600)}));

  ASSERT_TRUE(seen->opened) << seen->title.toStdString();
  EXPECT_EQ(seen->title, QString());
  EXPECT_EQ(seen->total, 3000.0);
  EXPECT_EQ(seen->currency, "TRY");
  // The direction is seen from the till: a sale brings money "in", and the scrap purchase further
  // down expects "out".
  EXPECT_EQ(seen->direction, "in");
  EXPECT_FALSE(seen->trade_offered);
  EXPECT_FALSE(seen->credit_offered);
  EXPECT_TRUE(prompts().calls().isEmpty()) << last_prompt().toStdString();

  // Sold pieces leave the undeleted stock, so filtering on `is_deleted` must find nothing.
  EXPECT_EQ(lines(QStringLiteral("SELECT * FROM stock_items WHERE is_deleted = 0"), {QStringLiteral("unique_barcode")}),
            QStringList());
  // The total is split evenly over the pieces: 3000 / 2 = 1500 for each, neither their own line
  // prices of 1400 and 1600 nor shares by weight.
  EXPECT_EQ(lines(QStringLiteral("SELECT * FROM barcode_history ORDER BY barcode"),
                  {QStringLiteral("barcode"), QStringLiteral("is_sold"), QStringLiteral("sell_to"),
                   QStringLiteral("sell_method"), QStringLiteral("sell_price")}),
            (QStringList{"B-1|1|Ayşe Yılmaz|Peşin Satış|1500", "B-2|1|Ayşe Yılmaz|Peşin Satış|1500"}));
  EXPECT_EQ(lines(QStringLiteral("SELECT * FROM financial_transactions"),
                  {QStringLiteral("account_id"), QStringLiteral("transaction_type"), QStringLiteral("amount"),
                   QStringLiteral("currency"), QStringLiteral("base_amount"), QStringLiteral("description"),
                   QStringLiteral("transaction_date")}),
            QStringList{cash_id + "|Income|3000|TRY|3000|Peşin İşlem: Bilezik (Ayşe Yılmaz)|2024-03-05"});
  // Debt and credit are both 0 because a sale paid on the spot leaves no balance. The currency
  // column carries the product name here and the amount column the quantity, 2, not the 3000 paid.
  EXPECT_EQ(lines(QStringLiteral("SELECT * FROM customer_history_events"),
                  {QStringLiteral("person_full_name"), QStringLiteral("event_type"), QStringLiteral("debt_original"),
                   QStringLiteral("credit_original"), QStringLiteral("currency"), QStringLiteral("transaction_amount")}),
            QStringList{"Ayşe Yılmaz|PEŞİN SATIŞ|0|0|Bilezik|2"});
  // Compared as one text, so key order, spacing and the form "2.0" for a whole quantity are all
  // part of what is expected.
  EXPECT_EQ(event_description(),
            "{\"main_desc\": \"2.0 Bilezik (Satış) - Peşin\", \"mode\": \"ProductOut\", \"main_product\": \"Bilezik\", "
            "\"main_qty\": 2.0, \"main_depot\": \"Merkez\", \"barcodes\": [\"B-1\", \"B-2\"]}");
  const auto event = db().fetch_one(QStringLiteral("SELECT event_date, related_id FROM customer_history_events"));
  EXPECT_EQ(event->value(QStringLiteral("event_date")).toDateTime().date(), QDate(2024, 3, 5));
  EXPECT_TRUE(event->value(QStringLiteral("related_id")).isNull());
  // A cash sale is recorded as a history event and a money transaction. It makes neither a sales
  // row nor a debt.
  EXPECT_EQ(rows("sales"), 0);
  EXPECT_EQ(rows("debt_records"), 0);
  // Both pieces share one movement of quantity 2, with the depot as source and the customer as
  // destination.
  EXPECT_EQ(lines(QStringLiteral("SELECT * FROM stock_movements"),
                  {QStringLiteral("item_type"), QStringLiteral("product_name"), QStringLiteral("operation_type"),
                   QStringLiteral("quantity"), QStringLiteral("source"), QStringLiteral("destination")}),
            QStringList{"Product|Bilezik|Satış|2|Merkez|Ayşe Yılmaz"});
  EXPECT_EQ(rows("tax_applications"), 0);
  EXPECT_EQ(testsupport::part<QMainWindow>(*win).statusBar()->currentMessage(),
            "Peşin işlem başarıyla kaydedildi (Tutar: 3,000).");
}

TEST_F(CashSaleWindow, ScrapPurchaseWithoutPiecesPaidByCard) {
  // 10 units at 250 make 2500, paid by one card part.
  const auto seen = pay({cash_part(QStringLiteral("card"), card_id, 2500, "TRY", 2500)});
  post(QStringLiteral("ScrapIn"), entry("22 Ayar Hurda", 10.0, 250));
  ASSERT_TRUE(seen->opened);
  EXPECT_EQ(seen->direction, "out");
  // The stock row keeps the unit price of 250, not the 2500 paid for the whole line.
  EXPECT_EQ(lines(QStringLiteral("SELECT * FROM stock_items WHERE is_deleted = 0"),
                  {QStringLiteral("item_type_name"), QStringLiteral("stock_type"), QStringLiteral("quantity"),
                   QStringLiteral("purchase_price_base")}),
            QStringList{"22 Ayar Hurda|Scrap|10|250"});
  // A purchase takes money out of the chosen account, so the transaction is an expense with a
  // positive amount.
  EXPECT_EQ(lines(QStringLiteral("SELECT * FROM financial_transactions"),
                  {QStringLiteral("account_id"), QStringLiteral("transaction_type"), QStringLiteral("amount")}),
            QStringList{card_id + "|Expense|2500"});
  EXPECT_EQ(lines(QStringLiteral("SELECT * FROM customer_history_events"),
                  {QStringLiteral("event_type"), QStringLiteral("debt_original"), QStringLiteral("credit_original")}),
            QStringList{"PEŞİN ALIŞ|0|0"});
  EXPECT_EQ(event_description(),
            "{\"main_desc\": \"10.0 22 Ayar Hurda (Alış) - Peşin\", \"mode\": \"ScrapIn\", \"main_product\": \"22 Ayar "
            "Hurda\", \"main_qty\": 10.0, \"main_depot\": \"Merkez\", \"barcodes\": []}");
  // The entry carried no pieces, so there is no barcode to register.
  EXPECT_EQ(rows("barcode_history"), 0);
  // Bought in as a purchase is logged: from the person into the depot.
  EXPECT_EQ(lines(QStringLiteral("SELECT * FROM stock_movements"),
                  {QStringLiteral("item_type"), QStringLiteral("product_name"), QStringLiteral("operation_type"),
                   QStringLiteral("quantity"), QStringLiteral("source"), QStringLiteral("destination")}),
            QStringList{"Scrap|22 Ayar Hurda|Alış|10|Ayşe Yılmaz|Merkez"});
  EXPECT_EQ(testsupport::part<QMainWindow>(*win).statusBar()->currentMessage(),
            "Peşin işlem başarıyla kaydedildi (Tutar: 2,500).");
}

TEST_F(CashSaleWindow, PartsArePostedInBreakdownOrderAsEntered) {
  // The line costs 3500. The dollars count as 3000 and the card pays 500, so the two parts cover
  // it exactly although their plain amounts add up to 600.
  const auto seen = pay({cash_part(QStringLiteral("cash"), cash_id, 100, "USD", 3000),
                         cash_part(QStringLiteral("card"), card_id, 500, "TRY", 500)});
  post(QStringLiteral("ScrapIn"), entry("22 Ayar Hurda", 1.0, 3500));
  ASSERT_TRUE(seen->opened);
  EXPECT_EQ(seen->title, QString());
  // The order of posting is read from the sync queue's ids, since a select on the transactions
  // alone promises no order. The dollar row keeps 100 as its base amount, not the 3000 it was
  // counted as.
  EXPECT_EQ(lines(QStringLiteral("SELECT f.account_id, f.currency, f.amount, f.base_amount FROM local_sync_queue q "
                                 "JOIN financial_transactions f ON f.id = q.record_id "
                                 "WHERE q.table_name = 'financial_transactions' ORDER BY q.id"),
                  {QStringLiteral("account_id"), QStringLiteral("currency"), QStringLiteral("amount"),
                   QStringLiteral("base_amount")}),
            (QStringList{cash_id + "|USD|100|100", card_id + "|TRY|500|500"}));
}

TEST_F(CashSaleWindow, WithoutRealEffectsOnlyMoneyAndTheLineAreStored) {
  put_piece(QStringLiteral("B-1"), 10.0);
  QVariantMap data = entry("Bilezik", 1.0, 0, {piece("B-1", 10.0, 2000)});
  // Switches off the effect on real stock. The piece must stay in the depot and unsold in the
  // history, while the money and the customer's line are still written.
  data.insert(QStringLiteral("affect_real"), false);
  const auto seen = pay({cash_part(QStringLiteral("cash"), cash_id, 2000, "TRY", 2000)});
  post(QStringLiteral("ProductOut"), data);
  ASSERT_TRUE(seen->opened);
  EXPECT_EQ(lines(QStringLiteral("SELECT * FROM stock_items WHERE is_deleted = 0"), {QStringLiteral("unique_barcode")}),
            QStringList{"B-1"});
  EXPECT_EQ(lines(QStringLiteral("SELECT * FROM barcode_history"), {QStringLiteral("is_sold")}), QStringList{"0"});
  EXPECT_EQ(rows("financial_transactions"), 1);
  EXPECT_EQ(rows("customer_history_events"), 1);
}

TEST_F(CashSaleWindow, ChosenTaxesSetTheTotalAndAreStoredWithTheLine) {
  // Two units at 1500 make 3000, and the 20 percent tax adds 600, which gives the 3600 expected in
  // the dialog, the snapshot and the tax row.
  QVariantMap data = entry("22 Ayar Hurda", 2.0, 1500);
  data.insert(QStringLiteral("apply_taxes"), true);
  data.insert(QStringLiteral("selected_taxes"),
              QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("kdv")},
                                       {QStringLiteral("name"), QStringLiteral("KDV")},
                                       {QStringLiteral("rate"), 20.0},
                                       {QStringLiteral("type"), QStringLiteral("percent")}}});
  const auto seen = pay({cash_part(QStringLiteral("cash"), cash_id, 3600, "TRY", 3600)});
  post(QStringLiteral("ScrapOut"), data);
  ASSERT_TRUE(seen->opened) << last_prompt().toStdString();
  EXPECT_EQ(seen->total, 3600.0);
  // Nothing to sell: the shortage refuses the sale after the dialog.
  EXPECT_EQ(last_prompt(), "Hata / İşlem kaydedilemedi: Stok düşümü yapılamadı: 22 Ayar Hurda / Merkez / 2.0");
  // The refusal comes after payment was accepted, so the tax row must be missing along with
  // everything else.
  EXPECT_EQ(rows("tax_applications"), 0);

  // Five units cover the two being sold, so the same entry now goes through. A closer serves one
  // dialog, hence the second pay().
  testsupport::part<AppServices>(*win).scrap_stock_manager->add_or_update_stock(QStringLiteral("22 Ayar Hurda"), 5, 1000,
                                                                               QStringLiteral("Merkez"));
  const auto again = pay({cash_part(QStringLiteral("cash"), cash_id, 3600, "TRY", 3600)});
  post(QStringLiteral("ScrapOut"), data);
  ASSERT_TRUE(again->opened);
  // Parsed here rather than compared as text, because just the snapshot and its grand total matter
  // to this test.
  const nlohmann::ordered_json description = nlohmann::ordered_json::parse(event_description().toStdString());
  ASSERT_TRUE(description.contains("tax_snapshot"));
  EXPECT_EQ(description["tax_snapshot"].value("grand_total", 0.0), 3600.0);
  const auto event = db().fetch_one(QStringLiteral("SELECT id FROM customer_history_events"));
  // The tax row points at the event by its id, under the source name "customer_history", which
  // differs from the name of the table the event is read from.
  EXPECT_EQ(lines(QStringLiteral("SELECT * FROM tax_applications"),
                  {QStringLiteral("source_table"), QStringLiteral("source_id"), QStringLiteral("grand_total")}),
            QStringList{"customer_history|" + event->value(QStringLiteral("id")).toString() + "|3600"});
  EXPECT_EQ(testsupport::part<QMainWindow>(*win).statusBar()->currentMessage(),
            "Peşin işlem başarıyla kaydedildi (Tutar: 3,600).");
}

TEST_F(CashSaleWindow, FailingTaxEngineRefusesBeforeThePaymentDialog) {
  QVariantMap data = entry("22 Ayar Hurda", 2.0, 1500);
  data.insert(QStringLiteral("apply_taxes"), true);
  // A bare string where the test above passes a map with id, name, rate and type. The tax
  // calculation cannot use it, and the whole entry is refused rather than stored without tax.
  data.insert(QStringLiteral("selected_taxes"), QVariantList{QStringLiteral("KDV")});
  const auto before = counts();
  // Returning shows that no payment dialog waited for an answer.
  post(QStringLiteral("ScrapIn"), data);
  EXPECT_EQ(last_prompt(), "Hata / İşlem kaydedilemedi: Vergi hesaplanamadı; işlem kaydedilmedi.");
  EXPECT_EQ(counts(), before);
}

// "Birim Fiyat" left to its placeholder and no live rate: the line would give its goods away, so
// it is refused before any payment dialog, naming the field.
TEST_F(CashSaleWindow, ALineOfNoPriceIsRefusedBeforeThePaymentDialog) {
  // The piece and three coins are in stock, so a shortage cannot be what refuses the two sales
  // below.
  put_piece(QStringLiteral("B-1"), 10.0);
  testsupport::part<AppServices>(*win).ziynet_stock_manager->add_or_update_stock(QStringLiteral("Çeyrek"), 3, 4000,
                                                                                QStringLiteral("Merkez"));
  struct Case {
    const char* name;
    const char* mode;
    QVariantMap data;
  };
  const Case cases[] = {
      {"coin", "ZiynetOut", entry("Çeyrek", 1.0, 0)},
      {"piece", "ProductOut", entry("Bilezik", 1.0, 0, {piece("B-1", 10.0, 0)})},
      {"coins bought", "ZiynetIn", entry("Çeyrek", 2.0, 0)},
  };
  // Taken after the stock was set up, so any difference comes from the refused entries.
  const auto before = counts();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Armed although no dialog is expected. Should one open after all, it is closed and `opened`
    // reports it, and the run does not stall.
    const auto seen = pay({cash_part(QStringLiteral("cash"), cash_id, 0, "TRY", 0)});
    post(QString::fromLatin1(c.mode), c.data);
    EXPECT_FALSE(seen->opened);
    EXPECT_EQ(last_prompt(), "Hata / İşlem kaydedilemedi: Satırın tutarı 0: 'Birim Fiyat' alanına fiyat yazın ya da "
                             "güncel has kurunu girin.");
    EXPECT_EQ(counts(), before);
  }
}

TEST_F(CashSaleWindow, CancelledPaymentStoresNothing) {
  // A known message is put on the status bar first. Finding it unchanged at the end shows that
  // cancelling announces nothing.
  testsupport::part<QMainWindow>(*win).statusBar()->showMessage(QStringLiteral("önceki"));
  const auto before = counts();
  // No parts means the closer cancels the dialog.
  const auto seen = pay({});
  post(QStringLiteral("ScrapIn"), entry("22 Ayar Hurda", 10.0, 250));
  ASSERT_TRUE(seen->opened);
  EXPECT_EQ(counts(), before);
  EXPECT_TRUE(prompts().calls().isEmpty());
  EXPECT_EQ(testsupport::part<QMainWindow>(*win).statusBar()->currentMessage(), "önceki");
}

TEST_F(CashSaleWindow, RefusalsRollEverythingBack) {
  put_piece(QStringLiteral("B-1"), 10.0);
  // Three units are the hinge of two cases. The shortage case asks for 5 and must fail on stock,
  // and the unknown account case asks for 1, which stock covers, so its failure is down to the
  // account.
  testsupport::part<AppServices>(*win).scrap_stock_manager->add_or_update_stock(QStringLiteral("22 Ayar Hurda"), 3, 1000,
                                                                               QStringLiteral("Merkez"));
  struct Case {
    const char* name;
    const char* mode;
    QVariantMap data;
    QString account;
    double total;
    // Null where just the start of the message is checked, as for scrap going into an unknown
    // depot.
    const char* error;
  };
  // Each case pays exactly 500, either 5 at 100 or 1 at 500, so the dialog accepts the payment and
  // the refusal has to come from the posting. The second case asks for B-1 in Vitrin while the
  // piece lies in Merkez.
  const Case cases[] = {
      {"shortage", "ScrapOut", entry("22 Ayar Hurda", 5.0, 100), cash_id, 500,
       "Stok düşümü yapılamadı: 22 Ayar Hurda / Merkez / 5.0"},
      {"piece elsewhere", "ProductOut", entry("Bilezik", 1.0, 0, {piece("B-1", 10.0, 500)}, "Vitrin"), cash_id, 500,
       "Barkodlu stok düşümü yapılamadı: B-1 / Vitrin"},
      {"unknown depot", "ScrapIn", entry("22 Ayar Hurda", 5.0, 100, {}, "Kasa Arkası"), cash_id, 500, nullptr},
      {"unknown piece depot", "ProductIn", entry("Bilezik", 1.0, 0, {piece("N-1", 4.0, 500)}, "Kasa Arkası"),
       cash_id, 500, "Depo bulunamadı: Kasa Arkası"},
      {"unknown account", "ScrapOut", entry("22 Ayar Hurda", 1.0, 500), QStringLiteral("yok"), 500,
       "Seçilen kasa/banka hesabı bulunamadı."},
  };
  // One snapshot serves all the cases, so a row left behind by one of them also fails those that
  // follow.
  const auto before = counts();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto seen = pay({cash_part(QStringLiteral("cash"), c.account, c.total, "TRY", c.total)});
    post(QString::fromLatin1(c.mode), c.data);
    // The dialog must have opened and accepted, otherwise the unchanged counts would prove nothing
    // about rolling back.
    ASSERT_TRUE(seen->opened);
    EXPECT_EQ(seen->title, QString());
    ASSERT_FALSE(prompts().calls().isEmpty());
    EXPECT_EQ(prompts().calls().last().title, "Hata");
    if (c.error) EXPECT_EQ(prompts().calls().last().text, "İşlem kaydedilemedi: " + QString::fromUtf8(c.error));
    else EXPECT_TRUE(prompts().calls().last().text.startsWith("İşlem kaydedilemedi: "));
    EXPECT_EQ(counts(), before);
  }
}

}  // namespace
