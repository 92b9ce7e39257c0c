// The payment dialog: entry, parts, gold trade-in, the table, credit and acceptance, with rates
// from a loopback feed and messages through the scripted prompts.

#include "ui/payment/payment_dialog.h"

#include "cloud_standin/loopback_server.h"
#include "gold_entry_fixture.h"
#include "modules/cash/currency_manager.h"
#include "test_startup_modal.h"
#include "ui/gold_entry/advanced_gold_entry_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <memory>
#include <string>

namespace {

using counter::PaymentDialog;
using sales::Json;
using startuptest::ModalScript;

// 1 USD = 30 TRY, 1 EUR = 35 TRY; GBP has a price of 0, so no usable rate.
const char* kRates = R"({"USD": {"Alış": "30,00", "Satış": "30,00"}, "EUR": {"Alış": "35,00", "Satış": "35,00"},
                         "GBP": {"Alış": "0", "Satış": "0"}})";

// The validator must accept everything, because a line edit drops a key its validator rejects:
// refusing the "e" of "1e3" would leave "13", another amount that looks valid. Judging the text is
// left to the code that reads it.
TEST(PaymentValidator, AmountAndQuantityPatterns) {
  // Every key is kept as typed whatever the decimals, for the reader to judge.
  for (const char* typed : {"12,5", "12,", "12,555", "-1", ",5", "1e3", "", "12.5.1", "٣"}) {
    for (const int decimals : {2, 3}) {
      std::unique_ptr<QValidator> validator(PaymentDialog::_create_float_validator(decimals));
      QString text = QString::fromUtf8(typed);
      int pos = 0;
      EXPECT_EQ(validator->validate(text, pos), QValidator::Acceptable) << typed << " / " << decimals;
      EXPECT_EQ(text, QString::fromUtf8(typed));
    }
  }
}

// Runs the dialog against real managers, with exchange rates served from a local server. Each test
// gets its own server, cache state and accounts, and may change the served rates through
// rates_body.
class Payment : public goldtest::GoldDb {
 protected:
  void SetUp() override {
    GoldDb::SetUp();
    rates_body = std::make_shared<std::string>(kRates);
    // The handler holds its own reference to the shared string, so a test that assigns to
    // *rates_body changes the next reply without registering the route again. An empty string
    // turns replies into a 404.
    auto body = rates_body;
    rates.server().Get(".*", [body](const httplib::Request&, httplib::Response& res) {
      if (body->empty()) {
        res.status = 404;
        return;
      }
      res.set_content(*body, "application/json");
    });
    rates.start();
    // Both addresses reach the same catch-all route, so emptying the body makes the main feed and
    // the fallback fail together. They are set before the currency manager is created.
    qputenv("RIDODA_RATES_URL", QByteArray::fromStdString(rates.base_url() + "/kurlar.json"));
    qputenv("RIDODA_RATES_FALLBACK_URL", QByteArray::fromStdString(rates.base_url() + "/today.json"));
    // A cache file left by an earlier test could supply rates that this test's server never gave.
    remove_rates_cache();
    currency = std::make_unique<cash::CurrencyManager>();
    stock::DepotManager depots(*dm);
    depot_names = {QStringLiteral("Merkez"), QStringLiteral("Vitrin")};
    cash_accounts = {core::db::CashAccount{.name = QStringLiteral("Ana Kasa"), .id = QStringLiteral("k1")}};
    card_accounts = {core::db::CardAccount{.name = QStringLiteral("Ziraat"), .id = QStringLiteral("c1")}};
  }
  void TearDown() override {
    // The currency manager goes before the server it fetches from, and the base fixture goes last
    // because its members are used by everything built here.
    currency.reset();
    rates.stop();
    remove_rates_cache();
    qunsetenv("RIDODA_RATES_URL");
    qunsetenv("RIDODA_RATES_FALLBACK_URL");
    GoldDb::TearDown();
  }
  static void remove_rates_cache() { QFile::remove(core::get_app_data_directory() + QStringLiteral("/rates_cache.json")); }

  // Builds a dialog the way most tests need it: rates fetched, one cash and one card account, and
  // the first automatic fill already done. The fixture keeps the managers that the dialog points
  // to, so they outlive it.
  std::unique_ptr<PaymentDialog> dialog(double total, const QString& currency_code = QStringLiteral("TRY"),
                                        const QString& direction = QStringLiteral("in"),
                                        const QString& person = QStringLiteral("Ayşe Yılmaz"), bool trade = true,
                                        bool credit = true) {
    // The window's first fetch has answered, as the dialog meets it once the shop has rates.
    currency->_fetch_all_rates();
    auto d = std::make_unique<PaymentDialog>(total, currency_code, person, cash_accounts, card_accounts, nullptr,
                                             definitions.get(), stock_manager.get(), lang, currency.get(),
                                             depot_names, direction, trade, credit, true, host.get());
    QCoreApplication::processEvents();  // the zero-delay fill
    return d;
  }

  // The order matters: changing the currency refills the amount with the remainder, so the amount
  // is typed after it. In the other order a typed 7 would be replaced by the converted remainder
  // before the part is added.
  static void add_cash(PaymentDialog& d, const QString& amount, const QString& currency_code = QStringLiteral("TRY")) {
    d.cash_currency_combo->setCurrentText(currency_code);
    d.cash_amount_entry->setText(amount);
    d._add_payment_part();
  }
  // Switching to product mode and choosing a product both write the remainder into the price
  // field, so the price is set last to survive them.
  static void fill_product(PaymentDialog& d, const QString& name, const QString& qty, const QString& total,
                           const QString& depot = QStringLiteral("Merkez")) {
    d.payment_mode_combo->setCurrentIndex(1);
    d.product_combo->setCurrentText(name);
    d.product_depot_combo->setCurrentText(depot);
    d.product_qty_entry->setText(qty);
    d.product_price_entry->setText(total);
  }
  // Puts a ready-made part in without the entry fields and their checks, which allows amounts and
  // shapes the form would not produce. The table and totals are refreshed here because the normal
  // path that does so is bypassed.
  static void push(PaymentDialog& d, Json part) {
    d.payments.push_back(std::make_shared<Json>(std::move(part)));
    d._update_payments_table();
    d._update_totals();
  }
  // Empty when no message has been shown, so a comparison with an expected text fails instead of
  // reading past an empty list.
  QString last_text() const { return prompts.calls().isEmpty() ? QString() : prompts.calls().last().text; }
  QString last_title() const { return prompts.calls().isEmpty() ? QString() : prompts.calls().last().title; }

  cloud_standin::LoopbackServer rates;
  std::shared_ptr<std::string> rates_body;
  std::unique_ptr<cash::CurrencyManager> currency;
  QStringList depot_names;
  std::vector<core::db::CashAccount> cash_accounts;
  std::vector<core::db::CardAccount> card_accounts;
};

TEST_F(Payment, ConversionAndAppliedAmount) {
  auto d = dialog(1000);
  struct Case {
    QVariant amount;
    const char* from;
    const char* to;
    std::optional<double> expected;
  };
  // An empty currency on either side means the display currency: 3000 with no source is 3000 TRY,
  // and 3000 / 30 = 100 USD. Codes are trimmed, so " TRY " works. A negative amount comes back
  // unconverted (-5, not -150), text that is no number counts as 0, and a zero price gives no
  // value at all, which callers must tell apart from 0.
  const Case cases[] = {
      {-5, "USD", "TRY", -5.0},          {QStringLiteral("yüz"), "USD", "TRY", 0.0}, {3000, "", "USD", 100.0},
      {10, "GBP", "TRY", std::nullopt}, {10, "USD", "USD", 10.0},                   {100, "USD", " TRY ", 3000.0},
      {QString(), "USD", "TRY", 0.0},    {QStringLiteral("100"), "USD", "", 3000.0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sales::counted_between_currencies(d->currency_manager, sales::amount_number(c.amount),
                                                QString::fromUtf8(c.from), QString::fromUtf8(c.to), d->display_currency),
              c.expected)
        << c.from << "->" << c.to;
  // A present amount_base wins even when it is 0, so the 50 beside it is ignored. total_val is the
  // fallback, also when stored as text, and a part with neither counts as 0.
  EXPECT_EQ(PaymentDialog::_get_payment_applied_amount(Json{{"amount_base", 0}, {"total_val", 50}}), 0.0);
  EXPECT_EQ(PaymentDialog::_get_payment_applied_amount(Json{{"total_val", "12.5"}}), 12.5);
  EXPECT_EQ(PaymentDialog::_get_payment_applied_amount(Json::object()), 0.0);
}

TEST_F(Payment, ConstructionRules) {
  // The direction is trimmed and lower-cased before it is compared, so " OUT " is read as "out".
  // Further down, "outgoing" and an empty string both fall back to "in".
  auto d = dialog(1000, QStringLiteral("TRY"), QStringLiteral(" OUT "));
  EXPECT_EQ(d->product_trade_direction, QStringLiteral("out"));
  EXPECT_EQ(d->payment_mode_combo->count(), 2);
  EXPECT_EQ(d->account_combo->count(), 2);
  EXPECT_EQ(d->account_combo->itemText(1), QStringLiteral("card - Ziraat"));
  // Each entry carries its kind and id as data, so a cash and a card account can be told apart
  // without parsing the visible text.
  EXPECT_EQ(d->account_combo->itemData(0).toStringList(), (QStringList{QStringLiteral("cash"), QStringLiteral("k1")}));
  EXPECT_EQ(d->main_app, host.get()) << "the parent offers settings, so it is the window";
  EXPECT_EQ(d->settings_manager, settings.get());
  EXPECT_EQ(d->cash_amount_entry->text(), QStringLiteral("1000.00")) << "remainder filled once shown";
  EXPECT_EQ(d->remaining_amount_label->text(), QStringLiteral("<b>1,000 TRY</b>"));
  EXPECT_TRUE(d->credit_checkbox->isEnabled());
  EXPECT_EQ(d->credit_checkbox->text(), QStringLiteral("Process remaining to 'Ayşe Yılmaz' as CREDIT"));
  EXPECT_TRUE(d->buttons->button(QDialogButtonBox::Ok)->isDefault());
  // Parenting ties the validator's lifetime to its field, since a line edit does not take
  // ownership of the validator set on it.
  for (QLineEdit* field : {d->cash_amount_entry, d->product_qty_entry, d->product_price_entry})
    EXPECT_EQ(field->validator()->parent(), field) << "each field owns its validator";

  EXPECT_EQ(dialog(1000, QStringLiteral("TRY"), QStringLiteral("outgoing"))->product_trade_direction,
            QStringLiteral("in"));
  EXPECT_EQ(dialog(1000, QStringLiteral("TRY"), QString())->product_trade_direction, QStringLiteral("in"));

  auto one_mode = dialog(1000, QStringLiteral("TRY"), QStringLiteral("in"), QStringLiteral("Ayşe"), false);
  EXPECT_EQ(one_mode->payment_mode_combo->count(), 1);
  // The combo has a single entry here, so a user cannot pick index 1. Calling the handler directly
  // checks that it refuses the product page itself and does not rely on the combo.
  one_mode->_on_mode_changed(1);
  EXPECT_TRUE(one_mode->product_widget->isHidden());

  auto no_credit = dialog(1000, QStringLiteral("TRY"), QStringLiteral("in"), QStringLiteral("Ayşe"), true, false);
  // An opener that gives no credit gets the box hidden and also disabled, so it cannot be ticked
  // by keyboard or code that goes through the user's path.
  EXPECT_TRUE(no_credit->credit_checkbox->isHidden());
  EXPECT_FALSE(no_credit->credit_checkbox->isEnabled());
  EXPECT_EQ(no_credit->credit_checkbox->text(), QStringLiteral("Process remaining to 'Ayşe' as CREDIT"));

  // The "N/A" placeholder, an empty name and a blank one all count as nobody. The box then stays
  // visible but disabled, and its text tells the user what is missing, unlike the hidden box
  // above.
  for (const QString& nobody : {QStringLiteral("N/A"), QString(), QStringLiteral("   ")}) {
    auto d2 = dialog(1000, QStringLiteral("TRY"), QStringLiteral("in"), nobody);
    EXPECT_FALSE(d2->credit_checkbox->isHidden());
    EXPECT_FALSE(d2->credit_checkbox->isEnabled());
    EXPECT_EQ(d2->credit_checkbox->text(), QStringLiteral("Please select a Customer/Person for credit."));
  }
}

TEST_F(Payment, AutoFillFollowsModeAndCurrency) {
  auto d = dialog(3000);
  d->cash_currency_combo->setCurrentText(QStringLiteral("USD"));
  // The remainder is converted to the chosen currency: 3000 TRY / 30 = 100.00 USD.
  EXPECT_EQ(d->cash_amount_entry->text(), QStringLiteral("100.00"));
  d->cash_amount_entry->setText(QStringLiteral("7"));
  d->cash_currency_combo->setCurrentText(QStringLiteral("GBP"));
  // The 7 typed just before makes the difference visible: a fill of 0 or an empty text for the
  // missing rate would have replaced it.
  EXPECT_EQ(d->cash_amount_entry->text(), QStringLiteral("7")) << "no rate: the field stays as it is";

  d->payment_mode_combo->setCurrentIndex(1);
  EXPECT_FALSE(d->product_widget->isHidden());
  EXPECT_TRUE(d->cash_widget->isHidden());
  EXPECT_EQ(d->product_price_entry->text(), QStringLiteral("3000.00"));
  d->product_price_entry->setText(QStringLiteral("5"));
  d->cash_currency_combo->setCurrentText(QStringLiteral("EUR"));
  EXPECT_EQ(d->product_price_entry->text(), QStringLiteral("5")) << "a currency change in product mode fills nothing";

  // Ticking credit takes the whole remainder, so there is nothing to fill and the 5 stays.
  // Unticking brings 3000 back, and the next product change writes it again.
  d->credit_checkbox->setChecked(true);
  d->product_combo->setCurrentText(QStringLiteral("Kolye"));
  EXPECT_EQ(d->product_price_entry->text(), QStringLiteral("5")) << "nothing remains: the value stays";
  d->credit_checkbox->setChecked(false);
  d->product_combo->setCurrentText(QStringLiteral("Yüzük"));
  EXPECT_EQ(d->product_price_entry->text(), QStringLiteral("3000.00"));
}

TEST_F(Payment, CashPartTable) {
  struct Case {
    const char* typed;
    const char* currency;
    const char* message;  // empty: added
    // A negative value marks a case where no part may be added; message then tells a refusal with
    // a warning from a silent one.
    double amount_base;
  };
  // The upper limit is inclusive: exactly 1000000000 is accepted and one hundredth more is
  // refused. A comma works as the decimal sign, and 100 USD count as 100 * 30 = 3000 in the
  // display currency. An empty field is ignored quietly, while a typed 0 earns a warning.
  const Case cases[] = {
      {"", "TRY", "", -1},
      {"1000000000", "TRY", "", 1e9},
      {"1000000000.01", "TRY", "Girilen tutar çok yüksek (1 Milyar+). Lütfen kontrol edin.", -1},
      {"0", "TRY", "Tutar 0'dan büyük olmalıdır.", -1},
      {"12,5", "TRY", "", 12.5},
      {"100", "USD", "", 3000},
      {"100", "GBP", "Kur bulunamadı: GBP -> TRY", -1},
  };
  for (const Case& c : cases) {
    // A new dialog for each case keeps parts from adding up, and the total of two billion leaves
    // the largest accepted part below the sum owed.
    auto d = dialog(2e9);
    const qsizetype calls_before = prompts.calls().size();
    add_cash(*d, QString::fromUtf8(c.typed), QString::fromUtf8(c.currency));
    if (c.amount_base < 0) {
      EXPECT_TRUE(d->payments.empty()) << c.typed;
      if (*c.message) {
        EXPECT_EQ(last_text(), QString::fromUtf8(c.message));
        EXPECT_EQ(last_title(), QStringLiteral("warning"));
      } else {
        EXPECT_EQ(prompts.calls().size(), calls_before) << "an empty amount shows nothing";
      }
      continue;
    }
    ASSERT_EQ(d->payments.size(), 1u) << c.typed;
    const Json& part = *d->payments[0];
    EXPECT_DOUBLE_EQ(part["amount_base"].get<double>(), c.amount_base) << c.typed;
    EXPECT_EQ(part["method_type"], "cash");
    EXPECT_EQ(part["account_name"], "cash - Ana Kasa");
  }
  auto d = dialog(1000);
  add_cash(*d, QStringLiteral("100"), QStringLiteral("USD"));
  const Json& part = *d->payments.at(0);
  // The three amount fields stay in the currency the customer paid in; the base fields below carry
  // the converted value. Mixing them up would count 100 USD as 100 TRY.
  EXPECT_EQ(part["amount"], 100.0);
  EXPECT_EQ(part["original_amount"], 100.0);
  EXPECT_EQ(part["total_val"], 100.0);
  EXPECT_EQ(part["currency"], "USD");
  // The money row's base is the display-currency value the part counts, not a euro figure.
  EXPECT_DOUBLE_EQ(part["amount_base"].get<double>(), 3000.0);
  EXPECT_DOUBLE_EQ(part["base_amount"].get<double>(), 3000.0);

  // Built directly because the helper always passes the fixture's accounts. With no account to
  // book the money to, a valid amount must still be refused.
  auto no_accounts = std::make_unique<PaymentDialog>(1000, QStringLiteral("TRY"), QStringLiteral("Ayşe"),
                                                     std::vector<core::db::CashAccount>{},
                                                     std::vector<core::db::CardAccount>{}, nullptr, definitions.get(),
                                                     stock_manager.get(), lang, currency.get());
  add_cash(*no_accounts, QStringLiteral("5"));
  EXPECT_EQ(last_text(), QStringLiteral("Lütfen bir hesap seçin."));
  EXPECT_TRUE(no_accounts->payments.empty());
}

TEST_F(Payment, WithoutAnyRatesForeignPartsAreRefused) {
  *rates_body = std::string();
  // A fresh manager replaces the one from SetUp, and the fetch made by the helper then gets the
  // 404 from both addresses.
  currency = std::make_unique<cash::CurrencyManager>();
  auto d = dialog(1000);
  add_cash(*d, QStringLiteral("10"), QStringLiteral("GBP"));
  EXPECT_EQ(last_text(), QStringLiteral("Kur bulunamadı: GBP -> TRY"));
  EXPECT_EQ(last_title(), QStringLiteral("warning"));
  EXPECT_TRUE(d->payments.empty());
  EXPECT_EQ(d->cash_amount_entry->text(), QStringLiteral("10")) << "a refused entry keeps the field";

  // Money in the display currency needs no rate, so cash sales go on without a feed: 250 TRY count
  // as 250.
  add_cash(*d, QStringLiteral("250"), QStringLiteral("TRY"));
  ASSERT_EQ(d->payments.size(), 1u);
  EXPECT_EQ((*d->payments[0])["amount_base"], 250.0);
  EXPECT_EQ((*d->payments[0])["base_amount"], 250.0);
}

TEST_F(Payment, ProductPartTable) {
  stock_manager->add_or_update_stock(QStringLiteral("Kolye"), 2, 100, QStringLiteral("Merkez"));
  auto d = dialog(1000);
  // A product may be handed over for a value of 0, whereas a cash amount of 0 is refused. The part
  // is listed but pays nothing, so the full 1000 is offered again.
  fill_product(*d, QStringLiteral("Kolye"), QStringLiteral("1"), QStringLiteral("0"));
  d->_add_payment_part();
  ASSERT_EQ(d->payments.size(), 1u);
  EXPECT_EQ((*d->payments[0])["display_detail"], "Merkez (0.00)");
  EXPECT_TRUE((*d->payments[0])["gold_details"].empty());
  EXPECT_EQ(d->_calculate_remaining(), 1000.0) << "a part worth 0 leaves the remainder";
  EXPECT_EQ(d->product_price_entry->text(), QStringLiteral("1000.00"));

  struct Case {
    const char* qty;
    const char* total;
    const char* message;
  };
  // The stock check applies here because the goods go out: 2.001 is just over the 2 pieces held in
  // the depot. The last column is the exact message, with the available quantity shown to three
  // decimals.
  const Case refused[] = {{"", "5", "Lütfen tüm alanları doldurun."},
                          {"0", "5", "Miktar 0'dan büyük olmalıdır."},
                          {"2.001", "5", "Yetersiz stok. 'Merkez' deposunda 2.000 adet var."}};
  auto out = dialog(1000, QStringLiteral("TRY"), QStringLiteral("out"));
  for (const Case& c : refused) {
    fill_product(*out, QStringLiteral("Kolye"), QString::fromUtf8(c.qty), QString::fromUtf8(c.total));
    out->_add_payment_part();
    EXPECT_EQ(last_text(), QString::fromUtf8(c.message)) << c.qty;
    EXPECT_TRUE(out->payments.empty());
  }
  // Taking exactly what is in stock is allowed. The unit price is derived from the total typed:
  // 400 / 2 = 200.
  fill_product(*out, QStringLiteral("Kolye"), QStringLiteral("2"), QStringLiteral("400"));
  out->_add_payment_part();
  ASSERT_EQ(out->payments.size(), 1u);
  EXPECT_EQ((*out->payments[0])["stock_direction"], "out");
  EXPECT_EQ((*out->payments[0])["unit_price"], 200.0);
}

TEST_F(Payment, GoldTradeOpensThePieceDialog) {
  auto d = dialog(1500);
  // Has no scripted step; it just records whether a modal dialog appeared. The fraction must be
  // refused first, since the piece dialog needs a whole number of rows.
  ModalScript none;
  fill_product(*d, QStringLiteral("Bilezik"), QStringLiteral("2.001"), QStringLiteral("1500"));
  d->_add_payment_part();
  EXPECT_EQ(last_text(), QStringLiteral("Altın takasında adet tam sayı olmalıdır."));
  EXPECT_TRUE(none.seen().isEmpty()) << "refused before any dialog";

  // Starts at -1 so that a dialog of another type, or none, cannot be mistaken for one with the
  // expected row count.
  int rows = -1;
  // The script has to be in place before the part is added: the piece dialog is modal, so the call
  // does not return until something has answered it.
  ModalScript cancel;
  cancel.then([&rows](QWidget* w) {
    if (auto* gold = dynamic_cast<stock::AdvancedGoldEntryDialog*>(w)) rows = gold->table->rowCount();
    qobject_cast<QDialog*>(w)->reject();
  });
  fill_product(*d, QStringLiteral("Bilezik"), QStringLiteral("2"), QStringLiteral("1500"));
  d->_add_payment_part();
  // One row is prepared for each piece of the typed quantity.
  EXPECT_EQ(rows, 2);
  EXPECT_TRUE(d->payments.empty());
  EXPECT_EQ(d->product_qty_entry->text(), QStringLiteral("2")) << "a cancelled piece dialog keeps the fields";
  EXPECT_EQ(d->product_price_entry->text(), QStringLiteral("1500"));

  ModalScript fill;
  fill.then([](QWidget* w) {
    auto* gold = dynamic_cast<stock::AdvancedGoldEntryDialog*>(w);
    ASSERT_NE(gold, nullptr);
    const char* grams[] = {"5.5", "7.25"};
    for (int row = 0; row < 2; ++row) {
      gold->table->item(row, stock::AdvancedGoldEntryDialog::BARCODE)->setText(QStringLiteral("TK%1").arg(row));
      gold->table->item(row, stock::AdvancedGoldEntryDialog::GROSS)->setText(QString::fromUtf8(grams[row]));
    }
    gold->verify();
  });
  // The fields are not filled again: this second attempt works because the cancelled one left them
  // as they were.
  d->_add_payment_part();
  ASSERT_EQ(d->payments.size(), 1u);
  const Json& part = *d->payments[0];
  // The detail joins the depot, the agreed value and the summed weight of the pieces: 5.5 + 7.25 =
  // 12.750.
  EXPECT_EQ(part["display_detail"], "Merkez (1500.00) | 12.750 gr");
  EXPECT_EQ(part["gold_details"].size(), 2u);
  EXPECT_EQ(part["quantity"], 2.0);
  // Column 4 holds the conversion button while a gold part can still be converted; afterwards the
  // cell shows "-", so the same row cannot be converted twice from the table.
  EXPECT_EQ(d->payments_table->cellWidget(0, 4)->objectName(), QStringLiteral("primaryButton"));
  EXPECT_EQ(d->payments_table->item(0, 2)->text(), QStringLiteral("2.000"));
  EXPECT_EQ(d->payments_table->item(0, 3)->text(), QStringLiteral("1,500.00 TRY"));

  qobject_cast<QPushButton*>(d->payments_table->cellWidget(0, 4))->click();
  // The quantity changes from pieces to weight: 12.75 * 0.916 / 0.995 is about 11.738. The two
  // pieces were entered without a milyem of their own, so the definition's value applies.
  EXPECT_NEAR((*d->payments[0])["quantity"].get<double>(), 12.75 * (0.916 / 0.995), 1e-9)
      << "pieces at the definition's purchase milyem";
  EXPECT_EQ(d->payments_table->item(0, 4)->text(), QStringLiteral("-"));
  EXPECT_EQ(d->payments_table->item(0, 0)->text(), QStringLiteral("Ürün: Has"));
}

TEST_F(Payment, HasConversionTable) {
  // Declared before the dialog that will point to them, so they are destroyed after it.
  stock::ProductDefinitionManager coins(*dm, QStringLiteral("Ziynet"));
  stock::ProductDefinitionManager scraps(*dm, QStringLiteral("Scrap"));
  coins.add_item(core::db::ProductDefinition{.product_name = QStringLiteral("Çeyrek"),
                                             .purchase_milyem = 916,
                                             .sale_milyem = 916,
                                             .default_weight_gr = 0});
  coins.add_item(core::db::ProductDefinition{.product_name = QStringLiteral("Tam"),
                                             .purchase_milyem = 916,
                                             .sale_milyem = 916,
                                             .default_weight_gr = 7.2});
  // Has the same name as an existing product definition but another milyem, so the result reveals
  // which of the two was used: 500 here against 916 there.
  scraps.add_item(core::db::ProductDefinition{.product_name = QStringLiteral("Bilezik"),
                                              .purchase_milyem = 500,
                                              .sale_milyem = 500});
  scraps.add_item(core::db::ProductDefinition{.product_name = QStringLiteral("Hurda"),
                                              .purchase_milyem = 0,
                                              .sale_milyem = 0});
  auto d = dialog(100000);
  d->ziynet_manager = &coins;
  d->scrap_manager = &scraps;
  struct Case {
    const char* name;
    double qty;
    Json pieces;
    double has;  // below 0: the part stays as it was
  };
  // Weighed pieces override the quantity: 2 + 3 + 5 = 10 g at 585, though the part says 3. Without
  // pieces the quantity itself is the weight, except for a coin, whose defined weight multiplies
  // it: 2 * 7.2 = 14.4. A coin weight of 0 or an unknown name leaves the part alone, while a
  // milyem of 0 is a valid definition and yields 0.
  const Case cases[] = {
      {"Bilezik", 3,
       Json::array({Json{{"gram", 2.0}, {"milyem", 585}}, Json{{"gram", 3.0}, {"milyem", 585}},
                    Json{{"gram", 5.0}, {"milyem", 585}}}),
       10 * (0.585 / 0.995)},
      {"Bilezik", 2, Json::array(), 2 * (0.916 / 0.995)},  // the Product definition, not the Scrap one
      {"Tam", 2, Json::array(), 14.4 * (0.916 / 0.995)},
      {"Çeyrek", 2, Json::array(), -1},
      {"Hurda", 4, Json::array(), 0.0},
      {"Bilinmeyen", 4, Json::array(), -1},
  };
  for (const Case& c : cases) {
    d->payments.clear();
    Json part = sales::product_part({.product_name = QString::fromUtf8(c.name),
                                     .quantity = c.qty,
                                     .total = 1000,
                                     .unit_price = 1000 / c.qty,
                                     .display_currency = QStringLiteral("TRY"),
                                     .depot_name = QStringLiteral("Merkez"),
                                     .gold_details = {},
                                     .stock_direction = QStringLiteral("in")});
    part["gold_details"] = c.pieces;
    // A copy goes into the dialog, so the local part keeps the values from before the conversion
    // for the comparison below.
    push(*d, part);
    const qsizetype calls_before = prompts.calls().size();
    d->_convert_payment_to_has(0);
    const Json& after = *d->payments[0];
    if (c.has < 0) {
      EXPECT_EQ(after, part) << c.name;
    } else {
      EXPECT_NEAR(after["quantity"].get<double>(), c.has, 1e-9) << c.name;
      EXPECT_EQ(after["amount"], after["quantity"]);
      EXPECT_EQ(after["account_id"], "Has");
      // The unit price is recomputed so that quantity times price still gives the agreed 1000. A
      // converted quantity of 0 cannot be divided by, so the old price stays: 1000 / 4 = 250 for
      // "Hurda".
      EXPECT_EQ(after["unit_price"].get<double>(), c.has > 0 ? 1000 / after["quantity"].get<double>() : 1000 / c.qty)
          << c.name;
    }
    // A coin without a weight is the one case that explains itself to the user; the unknown
    // product is left unchanged without a message.
    if (QString::fromUtf8(c.name) == QStringLiteral("Çeyrek")) {
      EXPECT_EQ(last_title(), QStringLiteral("Tanım Eksik"));
      EXPECT_EQ(last_text(),
                QStringLiteral("'Çeyrek' için gramaj tanımı 0. Lütfen ayarlardan ziynet gramajını tanımlayın."));
    } else {
      EXPECT_EQ(prompts.calls().size(), calls_before) << c.name;
    }
  }
  // Pins the formulas used in the table to written-out figures, so a slip in the expected
  // expressions shows up as well.
  EXPECT_NEAR(10 * (0.585 / 0.995), 5.87940, 5e-6);
  EXPECT_NEAR(14.4 * (0.916 / 0.995), 13.25668, 5e-6);
  // An index past the last row must be ignored, not used to reach into the list.
  d->_convert_payment_to_has(5);  // no such row
}

TEST_F(Payment, AcceptanceTable) {
  const QString shortfall = QStringLiteral(
      "ödenen tutar toplamla eşleşmiyor. Lütfen 'Kalanı Veresiye Ekle' kutusunu işaretleyin veya ödemeyi "
      "tamamlayın.");
  struct Case {
    double paid;
    bool credit;
    const char* message;  // empty: accepted
  };
  // Small rounding differences pass in both directions: 0.005 over or under is accepted, 0.02 over
  // is not. Credit can cover a shortfall of any size, even the whole 1000, but it never excuses an
  // overpayment, so 1000.02 is refused with the box ticked too.
  const Case cases[] = {{1000.005, false, ""},
                        {1000.02, false, "payment_exceeds_total"},
                        {999.995, false, ""},
                        {999, false, "short"},
                        {0, true, ""},
                        {999, true, ""},
                        {1000.02, true, "payment_exceeds_total"}};
  for (const Case& c : cases) {
    auto d = dialog(1000);
    // A paid value of 0 means an empty list, not a part worth 0.
    if (c.paid > 0) push(*d, Json{{"method_type", "cash"}, {"amount", c.paid}, {"amount_base", c.paid}});
    d->credit_checkbox->setChecked(c.credit);
    const qsizetype calls_before = prompts.calls().size();
    d->accept();
    // "short" stands for the long built-in sentence. The overpayment text and the title "warning"
    // appear as bare keys because the language map has no entry for them here.
    const QString expected = QString::fromUtf8(c.message) == QStringLiteral("short") ? shortfall
                                                                                     : QString::fromUtf8(c.message);
    if (expected.isEmpty()) {
      EXPECT_EQ(d->result(), QDialog::Accepted) << c.paid;
      EXPECT_EQ(prompts.calls().size(), calls_before);
    } else {
      EXPECT_NE(d->result(), QDialog::Accepted) << c.paid;
      EXPECT_EQ(last_text(), expected);
      EXPECT_EQ(last_title(), QStringLiteral("warning"));
    }
  }
  auto d = dialog(1000);
  d->credit_checkbox->setChecked(true);
  EXPECT_EQ(d->remaining_amount_label->text(), QStringLiteral("<b>0 TRY</b>"));
  // With credit ticked the remainder is 0 everywhere it is read, not just on the label.
  EXPECT_EQ(d->_calculate_remaining(), 0.0);
  const sales::PaymentParts breakdown = d->get_payment_breakdown();
  ASSERT_EQ(breakdown.size(), 1u);
  // The credit part is made when the breakdown is asked for, from what is still unpaid, and is not
  // stored among the payments; that is why unticking the box leaves the breakdown empty. Comparing
  // the dump also fixes the key order and the number's form.
  EXPECT_EQ(breakdown[0]->dump(), R"({"method_type":"On Credit","amount_base":1000.0})");
  d->credit_checkbox->setChecked(false);
  EXPECT_TRUE(d->get_payment_breakdown().empty());
}

// The shortfall warning names the credit box only where it can be ticked: hidden for an opener
// that gives no credit (the customer screen's cash sale), disabled without a person.
TEST_F(Payment, ShortfallWarningNamesTheCreditBoxOnlyWhereItCanBeTicked) {
  QFile shipped(QStringLiteral(RIDODA_SOURCE_DIR "/lang/TR.json"));
  ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
  const QJsonObject texts = QJsonDocument::fromJson(shipped.readAll()).object();
  // Loads the shipped Turkish texts before the dialogs are built, so the wording users see is
  // tested instead of the fallback; the title accordingly becomes "Uyarı" instead of "warning".
  for (auto it = texts.begin(); it != texts.end(); ++it) lang.insert(it.key(), it.value().toVariant());
  const QString tick_or_complete = QStringLiteral(
      "ödenen tutar toplamla eşleşmiyor. Lütfen 'Kalanı Veresiye Ekle' kutusunu işaretleyin veya ödemeyi "
      "tamamlayın.");
  const QString complete = QStringLiteral("Ödenen tutar toplamla eşleşmiyor. Lütfen ödemeyi tamamlayın.");
  struct Case {
    const char* what;
    bool credit;
    const char* person;
    bool box_shown;
    QString expected;
  };
  // The warning depends on whether the box can be ticked, not on whether it can be seen: in the
  // last case it is visible but disabled, and advice to tick it would lead nowhere.
  const Case cases[] = {
      {"credit offered", true, "Ayşe Yılmaz", true, tick_or_complete},
      {"no credit offered: the box hidden", false, "Ayşe Yılmaz", false, complete},
      {"credit offered without a person: the box disabled", true, "", true, complete},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto d = dialog(1000, QStringLiteral("TRY"), QStringLiteral("in"), QString::fromUtf8(c.person), true, c.credit);
    // isVisible() is false for every child of a window that is not shown, so without this the
    // check on the box would say nothing.
    d->show();
    add_cash(*d, QStringLiteral("400"));
    EXPECT_EQ(d->credit_checkbox->isVisible(), c.box_shown);
    const qsizetype calls_before = prompts.calls().size();
    // Clicks the real button so that its connection to the acceptance check is covered too. With
    // 400 of 1000 paid the attempt must give exactly one message and leave the dialog open.
    QTest::mouseClick(d->buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    ASSERT_EQ(prompts.calls().size(), calls_before + 1);
    EXPECT_EQ(last_title(), QStringLiteral("Uyarı"));
    EXPECT_EQ(last_text(), c.expected);
    EXPECT_TRUE(d->isVisible());
    EXPECT_NE(d->result(), QDialog::Accepted);
  }
}

TEST_F(Payment, TableLabelsAndRemoval) {
  auto d = dialog(1000);
  add_cash(*d, QStringLiteral("600"));
  EXPECT_EQ(d->cash_amount_entry->text(), QStringLiteral("400.00"));
  // Overwrites the suggested 400 with more than is owed. Adding the part is allowed and the
  // remainder goes negative, 1000 - 1050 = -50; the refusal comes at acceptance, so the cashier
  // can still correct the list.
  add_cash(*d, QStringLiteral("450"));
  ASSERT_EQ(d->payments_table->rowCount(), 2);
  EXPECT_EQ(d->paid_amount_label->text(), QStringLiteral("<b>1,050 TRY</b>"));
  EXPECT_EQ(d->remaining_amount_label->text(), QStringLiteral("<b>-50 TRY</b>"));
  EXPECT_EQ(d->payments_table->item(1, 2)->text(), QStringLiteral("450.00 TRY"));
  EXPECT_EQ(d->payments_table->item(1, 1)->text(), QStringLiteral("-"));
  EXPECT_EQ(d->payments_table->item(1, 4)->text(), QStringLiteral("-"));
  EXPECT_EQ(d->payments_table->cellWidget(1, 5)->objectName(), QStringLiteral("dangerButton"));
  d->accept();
  EXPECT_EQ(last_text(), QStringLiteral("payment_exceeds_total"));

  // Removes the first of two rows, which tells a removal by row from one that drops the latest
  // part. The figures follow: 1000 - 450 = 550, and that is offered in the entry field again.
  qobject_cast<QPushButton*>(d->payments_table->cellWidget(0, 5))->click();
  QCoreApplication::processEvents();
  ASSERT_EQ(d->payments.size(), 1u);
  EXPECT_EQ((*d->payments[0])["amount"], 450.0) << "the clicked row's part went";
  EXPECT_EQ(d->paid_amount_label->text(), QStringLiteral("<b>450 TRY</b>"));
  EXPECT_EQ(d->remaining_amount_label->text(), QStringLiteral("<b>550 TRY</b>"));
  EXPECT_EQ(d->cash_amount_entry->text(), QStringLiteral("550.00"));
  // Indexes past the end and below zero must leave the list untouched.
  d->_remove_payment_part(3);
  d->_remove_payment_part(-1);
  EXPECT_EQ(d->payments.size(), 1u);
  // The remaining part has moved up from row 1 to row 0. Its button must act on the new position,
  // as the old index would be out of range and remove nothing.
  qobject_cast<QPushButton*>(d->payments_table->cellWidget(0, 5))->click();
  EXPECT_EQ(d->payments_table->rowCount(), 0);
  EXPECT_EQ(d->cash_amount_entry->text(), QStringLiteral("1000.00"));
}

TEST_F(Payment, FocusGoesToOkWhenNothingRemains) {
  auto d = dialog(1000);
  d->show();
  d->activateWindow();
  // Keyboard focus is reported just for the active window, so the focus checks below would be
  // meaningless before activation.
  ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
  EXPECT_EQ(QApplication::focusWidget(), d->cash_amount_entry);
  // The field already holds the full 1000.00, so one Enter pays everything. The key must stop at
  // the field: OK is the default button, and an Enter passed on to the dialog would accept it
  // before the cashier has seen the result.
  QTest::keyClick(d->cash_amount_entry, Qt::Key_Return);
  ASSERT_EQ(d->payments.size(), 1u);
  EXPECT_TRUE(d->isVisible()) << "Enter in the field adds the part and does not press OK as well";
  EXPECT_TRUE(prompts.calls().isEmpty());
  // With nothing left to pay the focus moves to OK, so a second, separate Enter completes the
  // payment without the mouse.
  EXPECT_EQ(QApplication::focusWidget(), d->buttons->button(QDialogButtonBox::Ok));
  EXPECT_TRUE(d->cash_amount_entry->text().isEmpty());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(d->result(), QDialog::Accepted);
}

}  // namespace
