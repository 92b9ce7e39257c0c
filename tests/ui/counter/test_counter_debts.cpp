// Debts settled with gold from a payment split (value, stock, paid fields and history per part, and
// what a refused or failing part leaves), the summary text of open debts and the key of a text.

#include <gtest/gtest.h>

#include <memory>

#include "counter_fixture.h"
#include "modules/cash/currency_manager.h"
#include "modules/crm/customer_history_manager.h"
#include "modules/crm/debt_manager.h"
#include "support/window_parts.h"
#include "ui/payment/payment_dialog.h"
#include "ui/window/main_window.h"

namespace {

using countertest::CounterTest;
using Json = sales::Json;
using core::db::CustomerHistoryEvent;
using core::db::DebtRecord;

// The part carries no amount, so what it adds to the paid amount has to be worked out from the
// debt and the product.
Json product_part(const QString& name, double quantity, const QString& depot) {
  return {{"method_type", "product"},
          {"product_name", name.toStdString()},
          {"quantity", quantity},
          {"depot_name", depot.toStdString()}};
}

// debt() writes a record, settle() runs parts against it, and stored(), events() and stock_of()
// read the outcome back through the managers. The record goes in by reference, so a test can
// compare the caller's copy with the stored row.
class CounterDebts : public CounterTest {
 protected:
  // Returns the same object that went through add_item, because the tests find the stored row by
  // its id. `paid` stands for earlier payments.
  DebtRecord debt(const QString& record_type, const QString& debt_type, double total, double product_quantity = 0,
                  double paid = 0) {
    DebtRecord record;
    record.record_type = record_type;
    record.person_full_name = QStringLiteral("Ali Veli");
    record.transaction_date = QStringLiteral("01.12.2026");
    record.debt_type = debt_type;
    record.original_amount = total;
    record.total_amount_base = total;
    record.paid_amount_base = paid;
    record.currency = QStringLiteral("TRY");
    if (debt_type != QLatin1String("Cash")) record.product_type = QStringLiteral("Bilezik");
    record.product_quantity = product_quantity;
    win->debt_manager->add_item(record);
    return record;
  }
  // Settles `record` with the parts through an accepted-looking payment dialog.
  void settle(DebtRecord& record, const std::vector<Json>& parts) {
    counter::PaymentDialog dialog(record.total_amount_base, "TRY", record.person_full_name, {}, {}, win->depot_manager,
                                  win->product_manager, win->stock_manager, win->lang, win->currency_manager,
                                  std::nullopt, "in", true, false, true, win.get());
    // Parts go straight into the dialog's list, each copied into its own shared object, so no
    // widget has to be filled in.
    for (const Json& part : parts) dialog.payments.push_back(std::make_shared<Json>(part));
    win->_process_cari_payment_with_product(record, dialog);
  }
  // value() throws when the id has no row, so a lost record fails the test instead of being
  // compared as a blank one.
  DebtRecord stored(const QString& id) { return win->debt_manager->find_by_id(id).value(); }
  std::vector<CustomerHistoryEvent> events(const QString& id) {
    std::vector<CustomerHistoryEvent> out;
    for (CustomerHistoryEvent& e : win->customer_history_manager->get_all())
      if (e.related_id == id) out.push_back(std::move(e));
    return out;
  }
  // Pieces and average unit cost of a product in a depot.
  std::pair<double, double> stock_of(const QString& item, const QString& depot) {
    const auto row = win->stock_manager->get_stock_by_type_and_depot(item, depot);
    // A missing row reads as zero pieces at zero cost, so an expected 0.0 holds for no row as well
    // as for an emptied one.
    return row ? std::make_pair(row->quantity, row->purchase_price_base) : std::make_pair(0.0, 0.0);
  }
  // Counts from the start of the test, so a second settlement in the same test expects a higher
  // number.
  int boxes() { return static_cast<int>(prompts().calls().size()); }
};

// Two pieces settle 2 x 1500 = 3000 on the cash receivable, 2 x 1234.5 = 2469 on the cash payable
// and 2 x (10000 / 5) = 4000 on the product receivable. A receivable brings the pieces into the
// depot, a payable takes them out.
TEST_F(CounterDebts, EachPartValuedMovedAndWritten) {
  struct Case {
    const char* name;
    const char* record_type;
    const char* debt_type;
    double total;
    double product_quantity;
    double part_quantity;
    double value;           // what the part adds to the paid amount
    double stock_after;     // pieces of Bilezik in Vitrin afterwards (5 before a payable)
    // Pieces received enter at the value they settled, 1500 or 2000 each. Pieces paid out leave
    // the average of 900 unchanged.
    double unit_cost_after;
  };
  const Case cases[] = {
      // Cash debts value the piece by its definition: purchase price on a receivable, sale price otherwise.
      {"cash receivable", "Receivable", "Cash", 10000, 0, 2, 3000, 2, 1500},
      {"cash payable", "Payable", "Cash", 10000, 0, 2, 2469, 3, 900},
      // A product debt of 5 units and 10000: each unit is worth 2000.
      {"product receivable", "Receivable", "Product", 10000, 5, 2, 4000, 2, 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool payable = QLatin1String(c.record_type) == QLatin1String("Payable");
    if (payable) add_stock("Product", "Bilezik", 5, 0, 900, "Vitrin");
    DebtRecord record = debt(c.record_type, c.debt_type, c.total, c.product_quantity);
    // The cash part is passed over without a message: the paid amount expected below does not
    // contain its 50.
    settle(record, {Json{{"method_type", "cash"}, {"amount", 50}}, product_part("Bilezik", c.part_quantity, "Vitrin")});

    EXPECT_EQ(boxes(), 0) << last_prompt_text().toStdString();
    EXPECT_DOUBLE_EQ(record.paid_amount_base, c.value);
    EXPECT_FALSE(record.is_paid);
    const DebtRecord saved = stored(record.id);
    EXPECT_DOUBLE_EQ(saved.paid_amount_base, c.value);
    EXPECT_FALSE(saved.is_paid);
    // Even on a product debt the payment is kept as money: 2 of 5 units raise the paid amount by
    // 4000 and leave paid_quantity at zero.
    EXPECT_EQ(saved.paid_quantity, 0.0);
    const auto [pieces, cost] = stock_of("Bilezik", "Vitrin");
    // The counts are absolute, so stock left by an earlier case would spoil them.
    EXPECT_DOUBLE_EQ(pieces, c.stock_after);
    EXPECT_DOUBLE_EQ(cost, c.unit_cost_after);

    const std::vector<CustomerHistoryEvent> written = events(record.id);
    // The cash part writes no event, so two parts give one. The test must stop here otherwise,
    // because front() on an empty vector is undefined.
    ASSERT_EQ(written.size(), 1u);
    const CustomerHistoryEvent& event = written.front();
    EXPECT_EQ(event.person_full_name, QStringLiteral("Ali Veli"));
    EXPECT_EQ(event.event_type, QStringLiteral("ödeme (Altınla)"));
    EXPECT_EQ(event.description, QStringLiteral("2.000 Bilezik (Vitrin)"));
    EXPECT_EQ(event.currency, QStringLiteral("TRY"));
    // The side follows the record type: the 3000 of the cash receivable stands in debt_original,
    // the 2469 of the payable in credit_original, and the other side is zero.
    EXPECT_DOUBLE_EQ(event.debt_original, payable ? 0.0 : c.value);
    EXPECT_DOUBLE_EQ(event.credit_original, payable ? c.value : 0.0);

    // Next case on clean stock.
    for (const core::db::StockItem& row : win->stock_manager->get_all()) win->stock_manager->delete_item(row.id);
  }
}

// One unit is worth 1000 / 1000 = 1. A part of 0.995 makes 999.995 and leaves 0.005, so the debt
// closes; 0.98 leaves 0.02 and it stays open.
TEST_F(CounterDebts, PaidOnceWithinOneKurusOfTheTotal) {
  struct Case {
    double part_quantity;
    bool paid;
  };
  // 999 of 1000 paid already; one unit is worth 1.
  for (const Case& c : {Case{0.995, true}, Case{0.98, false}}) {
    SCOPED_TRACE(c.part_quantity);
    DebtRecord record = debt("Receivable", "Product", 1000, 1000, 999);
    settle(record, {product_part("Bilezik", c.part_quantity, "Vitrin")});
    const DebtRecord saved = stored(record.id);
    // The stored amount stays the plain sum; closing the debt does not lift it to the total.
    EXPECT_NEAR(saved.paid_amount_base, 999 + c.part_quantity, 1e-9);
    EXPECT_EQ(saved.is_paid, c.paid);
    EXPECT_EQ(record.is_paid, c.paid);
    EXPECT_EQ(saved.payment_date.value_or(QString()),
              c.paid ? QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")) : QString());
  }
}

TEST_F(CounterDebts, RefusedPartsWarnAndTheNextGoesOn) {
  // A cash receivable: a product without definition between two settled parts.
  DebtRecord receivable = debt("Receivable", "Cash", 10000);
  // The parts around the refused one settle (1 + 2) x 1500 = 4500.
  settle(receivable, {product_part("Bilezik", 1, "Vitrin"), product_part("Çeyrek", 1, "Vitrin"),
                      product_part("Bilezik", 2, "Vitrin")});
  ASSERT_EQ(boxes(), 1);
  EXPECT_EQ(last_prompt_title(), QStringLiteral("Hata"));
  EXPECT_EQ(last_prompt_text(), QStringLiteral("Altın tanımı bulunamadı: Çeyrek")) << "a coin is no Product definition";
  EXPECT_DOUBLE_EQ(stored(receivable.id).paid_amount_base, 4500);
  EXPECT_EQ(events(receivable.id).size(), 2u);

  // A payable: a shortage between two settled parts.
  add_stock("Product", "Bilezik", 2, 0, 900, "Vitrin");
  // Each unit settles 10000 / 5 = 2000. Vitrin now holds the 3 pieces from the receivable plus the
  // 2 just added.
  DebtRecord payable = debt("Payable", "Product", 10000, 5);
  // After the first piece 4 are left, so 50 is refused, and a depot without such stock gets the
  // same shortage message. Neither stops the last part, so 2 x 2000 = 4000 is paid.
  settle(payable, {product_part("Bilezik", 1, "Vitrin"), product_part("Bilezik", 50, "Vitrin"),
                   product_part("Bilezik", 1, "Depo Yok"), product_part("Bilezik", 1, "Vitrin")});
  ASSERT_EQ(boxes(), 3);
  EXPECT_EQ(prompts().calls()[1].text, QStringLiteral("Yetersiz stok!"));
  EXPECT_EQ(prompts().calls()[2].text, QStringLiteral("Yetersiz stok!"));
  EXPECT_DOUBLE_EQ(stored(payable.id).paid_amount_base, 4000);
  EXPECT_EQ(events(payable.id).size(), 2u);
  EXPECT_DOUBLE_EQ(stock_of("Bilezik", "Vitrin").first, 3 + 2 - 2) << "three pieces in, two added, two out";
}

// The unit value is the total divided by the product quantity, so a quantity of zero leaves
// nothing to value the part with. It is refused with a warning, and no stock, debt or history is
// written.
TEST_F(CounterDebts, ProductDebtWithoutQuantitySettlesNothing) {
  DebtRecord record = debt("Receivable", "Product", 10000, 0);
  settle(record, {product_part("Bilezik", 2, "Vitrin")});
  ASSERT_EQ(boxes(), 1);
  EXPECT_EQ(prompts().calls()[0].icon, prompts::Icon::Warning);
  EXPECT_EQ(last_prompt_title(), QStringLiteral("Hata"));
  EXPECT_EQ(last_prompt_text(), QStringLiteral("Borç kaydında ürün miktarı 0; ürünle ödenemez."));
  EXPECT_EQ(stored(record.id).paid_amount_base, 0.0);
  EXPECT_TRUE(events(record.id).empty());
  EXPECT_EQ(stock_of("Bilezik", "Vitrin").first, 0.0);
}

TEST_F(CounterDebts, AFailingPartLeavesNothingAndStopsTheRest) {
  win->depot_manager->add_item(core::db::Depot{.name = QStringLiteral("Kasa")});
  testsupport::LogLines log;

  // An unknown depot on a receivable: no stock to take the product, so the debt stays.
  DebtRecord lost = debt("Receivable", "Product", 10000, 5);
  settle(lost, {product_part("Bilezik", 2, "Depo Yok"), product_part("Bilezik", 1, "Vitrin")});
  ASSERT_EQ(boxes(), 1);
  // On a payable an unknown depot is a shortage warning and the next part goes on. Here the pieces
  // would have to be put in, so it is an error that ends the settlement.
  EXPECT_EQ(prompts().calls()[0].icon, prompts::Icon::Critical);
  EXPECT_EQ(last_prompt_text(), QStringLiteral("Borç ödemesi kaydedilemedi: Depo bulunamadı: Depo Yok"));
  EXPECT_EQ(stored(lost.id).paid_amount_base, 0.0);
  EXPECT_EQ(lost.paid_amount_base, 0.0);
  EXPECT_TRUE(events(lost.id).empty());
  EXPECT_EQ(stock_of("Bilezik", "Vitrin").first, 0.0) << "the later part was not tried";

  // The history write of the second part fails: its stock and debt update roll back with it.
  db().execute_non_query(
      "CREATE TRIGGER refuse_event BEFORE INSERT ON customer_history_events FOR EACH ROW "
      "BEGIN IF NEW.description LIKE '%(Kasa)' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'olay reddedildi'; "
      "END IF; END");
  DebtRecord record = debt("Receivable", "Product", 10000, 5);
  // A description ends with the depot in brackets, so the trigger stops the Kasa part and lets the
  // Vitrin parts through.
  settle(record, {product_part("Bilezik", 1, "Vitrin"), product_part("Bilezik", 2, "Kasa"),
                  product_part("Bilezik", 1, "Vitrin")});
  // Dropped before the assertions, because a failed ASSERT leaves the test at once and the trigger
  // would stay in the database.
  db().execute_non_query("DROP TRIGGER refuse_event");
  ASSERT_EQ(boxes(), 2);
  EXPECT_EQ(last_prompt_title(), QStringLiteral("Hata"));
  EXPECT_EQ(last_prompt_text(), QStringLiteral("Borç ödemesi kaydedilemedi: Veritabanı hatası: olay reddedildi"));
  // The first part keeps its 1 x 2000: parts are committed one by one, so the second one's failure
  // does not undo it.
  EXPECT_DOUBLE_EQ(stored(record.id).paid_amount_base, 2000);
  EXPECT_DOUBLE_EQ(record.paid_amount_base, 2000);
  EXPECT_EQ(events(record.id).size(), 1u);
  EXPECT_EQ(stock_of("Bilezik", "Kasa").first, 0.0);
  EXPECT_EQ(stock_of("Bilezik", "Vitrin").first, 1.0);
  EXPECT_EQ(log.count_containing("core.config - ERROR - Borç ödemesi kaydedilemedi: "), 2);
}

// Open amounts are summed per currency and open quantities, product_quantity minus paid_quantity,
// per product; sums at or under a threshold are dropped. The records are not stored, since the
// function works on the list it is given.
TEST_F(CounterDebts, SummaryOfOpenDebts) {
  const auto cash = [](const char* currency, double total, double paid) {
    DebtRecord r;
    r.debt_type = QStringLiteral("Cash");
    r.currency = QString::fromLatin1(currency);
    r.total_amount_base = total;
    r.paid_amount_base = paid;
    return r;
  };
  const auto goods = [](const QString& type, double quantity, double paid) {
    DebtRecord r;
    r.debt_type = QStringLiteral("Product");
    r.product_type = type;
    r.product_quantity = quantity;
    r.paid_quantity = paid;
    return r;
  };
  struct Case {
    const char* name;
    std::vector<DebtRecord> records;
    const char* expected;
  };
  // In "example" 1500 - 500 gives 1,000 TRY and 3 - 1 gives 2.000 Çeyrek. In "overpaid" 100 - 150
  // + 40 = -10, so an overpaid debt eats into the others of its currency and TRY vanishes. Sums of
  // 0.01 in money and 0.001 in goods are left out, while 0.011 is kept and shown as 0.01. Whole
  // amounts print without decimals, others with two.
  const Case cases[] = {
      {"empty", {}, ""},
      {"example",
       {cash("TRY", 1500, 500), cash("USD", 200, 0), goods(QStringLiteral("Çeyrek"), 3, 1)},
       "1,000 TRY | 200 USD<br>2.000 Çeyrek"},
      {"currency order", {cash("USD", 1, 0), cash("TRY", 2, 0), cash("GBP", 3, 0), cash("EUR", 1234.5, 0)},
       "1,234.50 EUR | 3 GBP | 2 TRY | 1 USD"},
      {"threshold", {cash("TRY", 0.01, 0), cash("USD", 0.011, 0)}, "0.01 USD"},
      {"product threshold", {goods(QStringLiteral("Gram"), 0.001, 0), goods(QStringLiteral("Yarım"), 0.0011, 0)},
       "0.001 Yarım"},
      {"overpaid", {cash("TRY", 100, 150), cash("TRY", 40, 0), cash("EUR", 10, 5)}, "5 EUR"},
      {"several records add up", {cash("TRY", 100, 0), cash("TRY", 250.25, 0)}, "350.25 TRY"},
      {"empty product type", {goods(QString(), 5, 0), cash("TRY", 10, 0)}, "10 TRY"},
      {"cash only when products are settled", {cash("TRY", 10, 0), goods(QStringLiteral("Çeyrek"), 2, 2)}, "10 TRY"},
      {"products only", {cash("TRY", 10, 10), goods(QStringLiteral("Çeyrek"), 2, 0), goods(QStringLiteral("Bilezik"), 1.5, 0)},
       "1.500 Bilezik | 2.000 Çeyrek"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(win->_get_debt_summary_string(c.records), QString::fromUtf8(c.expected)) << c.name;
}

TEST_F(CounterDebts, KeyOfAShownText) {
  core::SafeLangDict lang;
  lang.insert("status_ready", QStringLiteral("Hazır"));
  // Two keys share one text. The lookup must give status_ready, although ready comes first in the
  // alphabet.
  lang.insert("ready", QStringLiteral("Hazır"));
  lang.insert("delivered", QStringLiteral("Teslim Edildi"));
  win->lang = lang;
  EXPECT_EQ(win->_get_lang_key_for_text(QStringLiteral("Hazır")), QStringLiteral("status_ready"));
  EXPECT_EQ(win->_get_lang_key_for_text(QStringLiteral("Teslim Edildi")), QStringLiteral("delivered"));
  // A text that no key shows comes back unchanged.
  EXPECT_EQ(win->_get_lang_key_for_text(QStringLiteral("bekliyor_2")), QStringLiteral("bekliyor_2"));
  EXPECT_EQ(win->_get_lang_key_for_text(QStringLiteral("hazır")), QStringLiteral("hazır")) << "exact text only";
}

}  // namespace
