// Collections and payments of the older accounts screen over the real server: a breakdown posted
// in one transaction (money and goods parts, pieces with their stock rows and barcode history,
// ledger lines) and the settlement of the person's open debts oldest first in calendar order;
// refusals and failures leave nothing. The single money amount against open money debts.

#include "legacy_accounts_fixture.h"

#include "modules/crm/debt_manager.h"
#include "modules/sales/payment_parts.h"
#include "modules/stock/barcode_history_manager.h"
#include "modules/stock/stock_manager.h"
#include "support/fixed_clock.h"
#include "support/shown_texts.h"
#include "support/window_parts.h"
#include "ui/payment/payment_dialog.h"
#include "ui/context/app_services.h"
#include "ui/customers/customers_widgets.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QStatusBar>

namespace {

using core::db::DebtRecord;
using legacytest::LegacyAccountsTest;
using sales::Json;
using testsupport::on_next_modal;

using legacytest::AYSE;

// Posts payments for one person and compares what the tables hold afterwards, with rows read back
// as text joined by "|". Debts are seeded with add_debt, payment parts are built by money and
// goods, and pay sends them straight to the posting method, without the dialog. The debt,
// movements and ledger helpers then show the three places a posting can reach. Refusal tests take
// counts() first and expect it unchanged.
class LegacyPayments : public LegacyAccountsTest {
 protected:
  void SetUp() override {
    LegacyAccountsTest::SetUp();
    // This day is what the tests expect as payment_date and transaction_date, so it must stay in
    // step with the "2025-06-10" in their strings.
    clock = std::make_unique<testsupport::FixedClock>(QDateTime(QDate(2025, 6, 10), QTime(14, 35, 10)));
  }
  void TearDown() override {
    // Released before the base class tears down, the reverse of the order in SetUp.
    clock.reset();
    LegacyAccountsTest::TearDown();
  }

  // Takes the date as day.month.year text. Original and base totals are the same TRY figure, so
  // the amounts in the tests need no exchange rate. The id is read from the record after add_item,
  // and debt() looks the row up by it.
  QString add_debt(const char* date, double total, const char* record_type = "Receivable",
                   const char* debt_type = "Cash", double paid = 0.0, const QString& person = AYSE) {
    DebtRecord record{.record_type = QString::fromLatin1(record_type),
                      .person_full_name = person,
                      .transaction_date = QString::fromLatin1(date),
                      .debt_type = QString::fromLatin1(debt_type),
                      .original_amount = total,
                      .currency = QStringLiteral("TRY"),
                      .total_amount_base = total};
    record.paid_amount_base = paid;
    if (QLatin1String(debt_type) == QLatin1String("Product")) record.product_type = QStringLiteral("Bilezik");
    testsupport::part<AppServices>(*win).debt_manager->add_item(record);
    return record.id;
  }
  // Gives "paid|is_paid|payment_date", so an open debt ends in an empty field, as in "70|0|". When
  // no row matches, value(0) yields an empty string and the comparison fails without a crash.
  QString debt(const QString& id) {
    return lines(QStringLiteral("SELECT * FROM debt_records WHERE id = '%1'").arg(id),
                 {"paid_amount_base", "is_paid", "payment_date"})
        .value(0);
  }
  QStringList movements() {
    return lines(QStringLiteral("SELECT * FROM financial_transactions ORDER BY created_at"),
                 {"transaction_type", "amount", "currency", "base_amount", "description", "transaction_date"});
  }
  // The link column tells how a line relates to a money movement: "-" has no related id, "hareket"
  // points at an existing transaction, and "?" would be an id that matches none. The left join
  // keeps lines without a movement in the result.
  QStringList ledger() {
    return lines(QStringLiteral("SELECT e.*, IF(e.related_id IS NULL, '-', IF(f.id IS NULL, '?', 'hareket')) AS link "
                                "FROM customer_history_events e LEFT JOIN financial_transactions f ON f.id = e.related_id "
                                "ORDER BY e.created_at, e.event_type"),
                 {"event_type", "debt_original", "credit_original", "currency", "description", "link"});
  }
  // The account name is fixed whatever the account id, which is why a card payment is also
  // expected with "(Çekmece)" in its description.
  Json money(double amount, const QString& account, const char* method = "cash") const {
    return sales::cash_part({.method_type = QString::fromLatin1(method),
                             .account_id = account,
                             .account_name = QStringLiteral("Çekmece"),
                             .amount = amount,
                             .currency = QStringLiteral("TRY"),
                             .amount_base = amount,
                             .base_amount = amount});
  }
  // The unit price is derived from the total, so 2 pieces for 4000 give 2000 each; a zero quantity
  // gives 0 instead of a division by zero.
  static Json goods(double quantity, double total, const char* direction, std::vector<stock::GoldPieceDetails> pieces = {},
                    const char* product = "Bilezik") {
    return sales::product_part({.product_name = QString::fromUtf8(product),
                                .quantity = quantity,
                                .total = total,
                                .unit_price = quantity > 0 ? total / quantity : 0,
                                .display_currency = QStringLiteral("TRY"),
                                .depot_name = QStringLiteral("Vitrin"),
                                .gold_details = std::move(pieces),
                                .stock_direction = QString::fromLatin1(direction)});
  }
  // Elements of an initializer list are const, so each part is copied into its own shared object.
  static sales::PaymentParts parts(std::initializer_list<Json> list) {
    sales::PaymentParts out;
    for (const Json& part : list) out.push_back(std::make_shared<Json>(part));
    return out;
  }
  // "Receivable" posts a collection from the person (Income, credit in the ledger), "Payable" a
  // payment to them (Expense, debit).
  void pay(const char* record_type, std::initializer_list<Json> list) {
    crm()._process_advanced_payment(QString::fromLatin1(record_type), AYSE, parts(list));
  }

  std::unique_ptr<testsupport::FixedClock> clock;
};

TEST_F(LegacyPayments, CollectionSettlesOldestFirst) {
  const QString older = add_debt("15.03.2024", 30);
  const QString newer = add_debt("02.11.2024", 100);
  // The 100 first closes the older debt with 30; the remaining 70 go to the newer one, which stays
  // open and gets no payment date.
  pay("Receivable", {money(100, cash_id)});
  EXPECT_EQ(movements(), (QStringList{"Income|100|TRY|100|Ayşe Yılmaz - Tahsilat (Çekmece)|2025-06-10"}));
  EXPECT_EQ(ledger(), (QStringList{"Tahsilat|0|100|TRY|Ayşe Yılmaz - Tahsilat (Çekmece)|hareket"}));
  EXPECT_EQ(debt(older), "30|1|2025-06-10");
  EXPECT_EQ(debt(newer), "70|0|");
  EXPECT_EQ(testsupport::shown_texts(*win).last(),
            "İşlem (Nakit/Ürün) başarıyla cariye işlendi ve bakiyeler güncellendi.");
}

TEST_F(LegacyPayments, CalendarOrderAcrossYears) {
  const QString november = add_debt("02.11.2024", 50);
  const QString march = add_debt("15.03.2024", 50);
  const QString december = add_debt("20.12.2023", 50);
  // The dates are chosen so that sorting them as text would give 02.11.2024, 15.03.2024,
  // 20.12.2023, the exact reverse of the calendar, and the debts are inserted in that reverse
  // order too. By calendar, 60 closes December with 50 and leaves 10 for March and nothing for
  // November.
  pay("Receivable", {money(60, cash_id)});
  EXPECT_EQ(debt(december), "50|1|2025-06-10");
  EXPECT_EQ(debt(march), "10|0|");
  EXPECT_EQ(debt(november), "0|0|");
}

TEST_F(LegacyPayments, PaidWithinACentAndTheStopBelowAThousandth) {
  const QString almost = add_debt("01.01.2024", 100);
  const QString short_of = add_debt("01.01.2024", 100, "Receivable", "Cash", 0, QStringLiteral("Zeynep Kaya"));
  // Leaves 0.005 open, less than a cent, so the debt counts as paid, yet the paid amount is stored
  // as 99.995 and not rounded up to 100.
  pay("Receivable", {money(99.995, cash_id)});
  EXPECT_EQ(debt(almost), "99.995|1|2025-06-10");
  // Here 0.02 stays open, more than a cent, so the debt remains unpaid. It belongs to another
  // person, which kept the first payment away from it.
  crm()._process_advanced_payment(QStringLiteral("Receivable"), QStringLiteral("Zeynep Kaya"),
                                  parts({money(99.98, cash_id)}));
  EXPECT_EQ(debt(short_of), "99.98|0|");

  const QString first = add_debt("01.02.2024", 10);
  const QString second = add_debt("02.02.2024", 10);
  // The sync queue gives away a write to the second debt even if its amounts came out unchanged.
  const qint64 events = count("local_sync_queue");
  // The first debt takes 10 and 0.0005 is left over, too little to carry on to the next debt.
  pay("Receivable", {money(10.0005, cash_id)});
  EXPECT_EQ(debt(first), "10|1|2025-06-10");
  EXPECT_EQ(debt(second), "0|0|");
  // The transaction, its line and one debt update; the second debt is not written.
  EXPECT_EQ(count("local_sync_queue") - events, 3);
}

TEST_F(LegacyPayments, CreditPartBothDebtTypesAndSurplus) {
  const QString goods_debt = add_debt("01.01.2024", 50, "Receivable", "Product");
  const QString money_debt = add_debt("02.01.2024", 100);
  const QString payable = add_debt("01.01.2024", 100, "Payable");
  auto breakdown = parts({money(80, cash_id)});
  // The credit part brings no money: it makes no movement and settles nothing. Only the 80 are
  // spread, 50 to the goods debt and 30 to the later money debt; had the 500 counted, both would
  // be closed.
  breakdown.push_back(std::make_shared<Json>(Json{{"method_type", "On Credit"}, {"amount_base", 500}}));
  crm()._process_advanced_payment(QStringLiteral("Receivable"), AYSE, breakdown);
  EXPECT_EQ(debt(goods_debt), "50|1|2025-06-10");
  EXPECT_EQ(debt(money_debt), "30|0|");
  // Shares its date with the oldest receivable but has the other direction, so a collection leaves
  // it alone.
  EXPECT_EQ(debt(payable), "0|0|");
  EXPECT_EQ(movements().size(), 1);

  // The payment exceeds the only payable by 200. The debt stops at its own 100, while the movement
  // carries the full 300.
  pay("Payable", {money(300, card_id, "card")});
  EXPECT_EQ(debt(payable), "100|1|2025-06-10");
  EXPECT_TRUE(movements().contains("Expense|300|TRY|300|Ayşe Yılmaz - Ödeme (Çekmece)|2025-06-10"));
}

TEST_F(LegacyPayments, GoldPiecesTakenIn) {
  // The blanks around the second barcode are there on purpose: stock and history are both expected
  // to hold it trimmed.
  pay("Receivable", {goods(2, 4000, "in",
                           {{.barcode = "SYS-1", .gram = 5.0, .karat = "22", .line_price = 1500},
                            {.barcode = " SYS-2 ", .gram = 7.5, .karat = "14", .line_price = 2500}})});
  // Each piece becomes a stock row of its own with quantity 1 and its own weight, not one row with
  // quantity 2.
  EXPECT_EQ(lines(QStringLiteral("SELECT * FROM stock_items ORDER BY unique_barcode"),
                  {"item_type_name", "quantity", "quantity_gr", "unique_barcode"}),
            (QStringList{"Bilezik|1|5|SYS-1", "Bilezik|1|7.5|SYS-2"}));
  EXPECT_EQ(lines(QStringLiteral("SELECT * FROM barcode_history ORDER BY barcode"), {"barcode", "buy_from"}),
            (QStringList{"SYS-1|Ayşe Yılmaz", "SYS-2|Ayşe Yılmaz"}));
  // The weights add up, 5 + 7.5 = 12.500 gr. The link is "-" because goods alone create no money
  // movement.
  EXPECT_EQ(ledger(), (QStringList{"Tahsilat (Ürünle)|0|4000|TRY|2.0 Bilezik (Vitrin) karşılığı işlem. 12.500 gr.|-"}));
}

TEST_F(LegacyPayments, PieceWithoutWeightIsRefusedBeforeAnyWrite) {
  add_debt("01.01.2024", 100);
  const auto before = counts();
  // The cash part and the first piece are valid and come first, so unchanged counts show that the
  // weights are checked ahead of the writes. The message also lacks the "İşlem sırasında hata
  // oluştu" prefix that failures during posting carry.
  pay("Receivable", {money(50, cash_id), goods(2, 4000, "in",
                                               {{.barcode = "SYS-1", .gram = 5.0, .karat = "22"}, {.barcode = "SYS-3", .gram = 0, .karat = "22"}})});
  EXPECT_EQ(counts(), before);
  EXPECT_EQ(last_prompt(), "Hata / Altın detayları eksik. İşlem iptal edildi.");
}

TEST_F(LegacyPayments, PiecesHandedOutByBarcode) {
  // Each piece needs both a stock row and a purchase in the barcode history, since handing it out
  // removes the first and marks the second as sold.
  for (const char* code : {"SYS-7", "SYS-8"}) {
    core::db::StockItem piece{.item_type = QStringLiteral("Bilezik"), .quantity = 1, .depot_name = QStringLiteral("Vitrin")};
    piece.unique_barcode = QString::fromLatin1(code);
    piece.quantity_gr = 4;
    testsupport::part<AppServices>(*win).stock_manager->add_item(piece);
    testsupport::part<AppServices>(*win).barcode_history_manager->register_buy(
        QString::fromLatin1(code), QStringLiteral("Bilezik"), 4, QStringLiteral("22"), QStringLiteral("Toptancı"), 1000,
        QStringLiteral("Alış"));
  }
  const QString payable = add_debt("01.01.2024", 3000, "Payable");
  pay("Payable", {goods(2, 3000, "out",
                        {{.barcode = "SYS-7", .gram = 4, .karat = "22", .line_price = 1400},
                         {.barcode = "SYS-8", .gram = 4, .karat = "22", .line_price = 1600}})});
  // The rows are deleted, not kept with quantity 0.
  EXPECT_EQ(count("stock_items"), 0);
  // Each piece is sold at its own line price, 1400 and 1600, and not at the average of 1500.
  EXPECT_EQ(lines(QStringLiteral("SELECT * FROM barcode_history ORDER BY barcode"),
                  {"barcode", "is_sold", "sell_to", "sell_price"}),
            (QStringList{"SYS-7|1|Ayşe Yılmaz|1400", "SYS-8|1|Ayşe Yılmaz|1600"}));
  EXPECT_EQ(ledger(), (QStringList{"Ödeme (Ürünle)|3000|0|TRY|2.0 Bilezik (Vitrin) karşılığı işlem. 8.000 gr.|-"}));
  EXPECT_EQ(debt(payable), "3000|1|2025-06-10");
}

TEST_F(LegacyPayments, StockThatIsNotThereFailsTheWholePosting) {
  testsupport::part<AppServices>(*win).stock_manager->add_or_update_stock(QStringLiteral("Bilezik"), 1, 100,
                                                                         QStringLiteral("Vitrin"));
  add_debt("01.01.2024", 100, "Payable");
  const auto before = counts();
  // The goods carry no barcodes, so stock is taken by product and depot, the two names that appear
  // in the message with the quantity. The cash part is valid by itself and still must not survive
  // the stock failure.
  pay("Payable", {money(50, cash_id), goods(5, 500, "out")});
  EXPECT_EQ(counts(), before);
  EXPECT_EQ(last_prompt(), "Hata / İşlem sırasında hata oluştu: Stok düşümü yapılamadı: Bilezik / Vitrin / 5.0");
}

TEST_F(LegacyPayments, AccountWithoutTransactionManagerFailsBeforeWriting) {
  add_debt("01.01.2024", 100);
  const auto before = counts();
  // The first account exists and only the second is unknown, so a posting that looked up accounts
  // one by one while writing would leave the first movement behind.
  pay("Receivable", {money(50, cash_id), money(50, QStringLiteral("gone"))});
  EXPECT_EQ(counts(), before);
  EXPECT_EQ(last_prompt(), "Hata / Seçilen kasa/hesap bulunamadı.");
}

TEST_F(LegacyPayments, AffectCashOffStillSettles) {
  // The screen comes first because the checkbox needs its page as a parent, which then owns it.
  build_screen();
  auto* box = new QCheckBox(page.get());
  testsupport::part<CustomersWidgets>(*win).affect_cash_checkbox = box;
  box->setChecked(false);
  const QString id = add_debt("01.01.2024", 100);
  // With the box unchecked, neither a movement nor a ledger line is written, and the unknown
  // account is no obstacle. Both parts still count towards the debt: 40 + 10 = 50.
  pay("Receivable", {money(40, cash_id), money(10, QStringLiteral("gone"))});
  EXPECT_EQ(movements(), QStringList{});
  EXPECT_EQ(ledger(), QStringList{});
  EXPECT_EQ(debt(id), "50|0|");
}

TEST_F(LegacyPayments, AFailureInTheMiddleLeavesNothing) {
  add_debt("01.01.2024", 100);
  // The trigger makes the database refuse the history row of the incoming piece. That part stands
  // between two cash parts, so the failure falls amid otherwise valid work, and nothing may remain
  // of either side.
  db().execute_non_query(QStringLiteral("CREATE TRIGGER refuse_piece BEFORE INSERT ON barcode_history FOR EACH ROW "
                                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'"));
  const auto before = counts();
  pay("Receivable", {money(50, cash_id), goods(1, 50, "in", {{.barcode = "SYS-9", .gram = 3, .karat = "22"}}), money(20, cash_id)});
  EXPECT_EQ(counts(), before);
  EXPECT_TRUE(last_prompt().startsWith("Hata / İşlem sırasında hata oluştu: Veritabanı hatası")) << last_prompt().toStdString();
}

TEST_F(LegacyPayments, ButtonEntryAsksTheTotalThenTheDialog) {
  build_screen();
  crm()._acc_tab_tahsilat_yap();
  // Without a person the entry stops at the warning, before any amount is asked for.
  EXPECT_EQ(last_prompt(), "Uyarı / Lütfen bir kişi seçin.");
  choose(AYSE);
  struct TotalCase {
    QVariant typed;
    const char* prompt;
  };
  // A cancelled or empty input ends silently, whereas blanks count as something typed and are
  // refused. "1.250" could mean 1.25 or 1250, so it is turned down with an explanation instead of
  // being guessed.
  for (const TotalCase& c : std::vector<TotalCase>{{QVariant(), ""}, {"", ""}, {"  ", "Geçersiz tutar."},
                                                   {"0", "Geçersiz tutar."}, {"-10", "Geçersiz tutar."},
                                                   {"abc", "Geçersiz tutar."},
                                                   {"1.250", "'İşlem Tutarı' alanına yazılan \"1.250\" iki türlü okunabilir: "
                                                             "1,25 ya da 1250. Binlik ayırıcı koymadan yazınız, örneğin 2500 "
                                                             "ya da 2500,5."}}) {
    const int calls = static_cast<int>(prompts().calls().size());
    prompts().answer(c.typed);
    crm()._acc_tab_odeme_yap();
    // One prompt is the question for the amount; a refusal adds a second. The calls pile up across
    // the cases, hence the difference from the count taken before.
    const int expected = *c.prompt ? 2 : 1;
    ASSERT_EQ(static_cast<int>(prompts().calls().size()) - calls, expected) << c.typed.toString().toStdString();
    if (*c.prompt) {
      EXPECT_EQ(prompts().calls().last().text, QString::fromUtf8(c.prompt));
    }
  }

  // Stretches the view past the fixed clock's day, so that the line posted on 10 June 2025 falls
  // inside it and can be counted at the end.
  testsupport::part<CustomersWidgets>(*win).acc_tab_end_date->setDate(QDate(2025, 12, 31));
  const QString id = add_debt("01.01.2024", 300);
  auto seen = std::make_shared<QStringList>();
  // Registered before the entry is called, because that call does not return until the payment
  // dialog is closed. The list is shared with the callback, which fills it while the dialog is
  // open.
  on_next_modal([seen](QWidget* modal) {
    auto* d = dynamic_cast<counter::PaymentDialog*>(modal);
    if (!d) return;
    *seen << QString::number(d->total_amount) << d->product_trade_direction << d->person_name;
    d->cash_amount_entry->setText(QStringLiteral("250.5"));
    // The typed amount has to become a part before Ok is pressed, as the parts are what gets
    // posted.
    d->_add_payment_part();
    d->buttons->button(QDialogButtonBox::Ok)->click();
    // If Ok did not close the dialog, rejecting it lets the test go on and fail on the checks
    // below instead of hanging.
    if (d->isVisible()) d->reject();
  });
  // The amount is accepted with surrounding blanks and a decimal comma; the dialog then opens with
  // 250.5 as its total.
  prompts().answer(QStringLiteral(" 250,5 "));
  crm()._acc_tab_tahsilat_yap();
  EXPECT_EQ(*seen, (QStringList{"250.5", "in", AYSE}));
  EXPECT_EQ(debt(id), "250.5|0|");
  EXPECT_EQ(rows(1).size(), 1);
}

// Covers the payment of a single amount, which takes no breakdown and reports success as a bool.
// It reuses the seeding and reading helpers of the base fixture; an empty account in generic
// stands for the cash account.
class LegacyGenericPayment : public LegacyPayments {
 protected:
  bool generic(double amount, const QString& account = QString(), const char* record_type = "Receivable") {
    return crm()._process_generic_payment(QString::fromLatin1(record_type), AYSE, amount, QStringLiteral("TRY"),
                                          QString(), {QStringLiteral("cash"), account.isEmpty() ? cash_id : account});
  }
};

TEST_F(LegacyGenericPayment, Refusals) {
  EXPECT_FALSE(generic(10, QStringLiteral("gone")));
  EXPECT_EQ(last_prompt(), "Hata / Hesap yöneticisi bulunamadı.");
  // A goods debt alone does not count as something this payment can close, so the answer is
  // "nothing found" although the person has an open debt.
  add_debt("01.01.2024", 100, "Receivable", "Product");
  const auto before = counts();
  EXPECT_FALSE(generic(10));
  EXPECT_EQ(last_prompt(), "Uyarı / " + testsupport::part<AppServices>(*win).lang.get("no_receivable_found",
                                                                                     "Kapatılacak kayıt bulunamadı."));
  add_debt("01.01.2024", 60);
  add_debt("02.01.2024", 40);
  const auto with_debts = counts();
  // The money debts come to 60 + 40 = 100, and 100.02 goes over by more than a cent. The next test
  // posts 100.01, which is still accepted.
  EXPECT_FALSE(generic(100.02));
  EXPECT_EQ(last_prompt(), "Uyarı / " + testsupport::part<AppServices>(*win).lang.get("collection_exceeds_receivable",
                                                                                     "Tutar toplam borcu aşıyor."));
  EXPECT_EQ(counts(), with_debts);
  // Shows that counts() does notice added debts, so the equality above has something to say.
  EXPECT_NE(before, with_debts);
}

TEST_F(LegacyGenericPayment, PostsAndSettlesMoneyDebtsOnly) {
  const QString goods_debt = add_debt("01.01.2023", 100, "Receivable", "Product");
  const QString first = add_debt("01.01.2024", 60);
  const QString second = add_debt("02.01.2024", 40);
  // The goods debt is the oldest and would be served first if it took part. Instead 60 and 40
  // close the two money debts; the cent left over goes to no debt, but the movement and the ledger
  // line both carry the full 100.01.
  EXPECT_TRUE(generic(100.01));
  EXPECT_EQ(debt(first), "60|1|2025-06-10");
  EXPECT_EQ(debt(second), "40|1|2025-06-10");
  EXPECT_EQ(debt(goods_debt), "0|0|");
  EXPECT_EQ(movements(),
            (QStringList{"Income|100.01|TRY|100.01|Ayşe Yılmaz - " +
                         testsupport::part<AppServices>(*win).lang.get("receivable", "Receivable") + "|2025-06-10"}));
  // The event type is the translated text with its name placeholder cut out, so the expectation
  // follows the language in use. The description column stays empty.
  QString event_type = testsupport::part<AppServices>(*win).lang[QStringLiteral("payment_for_debt_desc")];
  event_type.replace("{person_name}", "");
  EXPECT_EQ(ledger(), (QStringList{event_type.trimmed() + "|0|100.01|TRY||hareket"}));
  EXPECT_EQ(testsupport::shown_texts(*win).last(), "İşlem başarıyla kaydedildi.");
}

TEST_F(LegacyGenericPayment, AFailingWriteRollsEverythingBack) {
  add_debt("01.01.2024", 60);
  add_debt("02.01.2024", 40);
  // The refusal hits the settlement, since only updates of debts are blocked and the two inserts
  // above are already done. The payment must not stay posted while its debts are still open.
  db().execute_non_query(QStringLiteral("CREATE TRIGGER refuse_debt BEFORE UPDATE ON debt_records FOR EACH ROW "
                                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'"));
  const auto before = counts();
  EXPECT_FALSE(generic(70));
  EXPECT_EQ(counts(), before);
  EXPECT_TRUE(last_prompt().startsWith("Hata / İşlem sırasında hata oluştu: Veritabanı hatası")) << last_prompt().toStdString();
}

}  // namespace
