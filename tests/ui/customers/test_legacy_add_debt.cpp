// The older screen's add-debt dialog offscreen, and the posting of its entries over the real
// server: the three checks before any write, the money or stock change, the debt record and its
// ledger line in one transaction (a failing last write leaves nothing), and the refreshes.

#include "legacy_accounts_fixture.h"

#include "core/errors.h"
#include "core/records/records_money.h"
#include "modules/cash/financial_transaction_manager.h"
#include "modules/stock/depot_manager.h"
#include "modules/stock/stock_manager.h"
#include "support/scoped_desktop_locale.h"
#include "support/shown_texts.h"
#include "support/typed_amounts.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/customers/add_debt_dialog.h"
#include "ui/customers/customers_widgets.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>

#include <memory>
#include <string>

namespace {

using crm::AddDebtDialog;
using legacytest::LegacyAccountsTest;
using testsupport::on_next_modal;

using legacytest::AYSE;

// Drives the add-debt dialog and the posting behind it in two ways: by calling
// _add_debt_record_from_data() with a hand-made map, or by opening the dialog through the window's
// action and filling it from on_next_modal(). The helpers below read each written table back as
// lines of fields joined by a bar, so one string comparison covers a whole row.
class LegacyAddDebt : public LegacyAccountsTest {
 protected:
  std::unique_ptr<AddDebtDialog> dialog(const QString& record_type, const core::SafeLangDict& lang,
                                        QWidget* parent) {
    const std::vector<core::db::CashAccount> cash = testsupport::part<AppServices>(*win).cash_account_manager->get_all();
    const std::vector<core::db::CardAccount> card = testsupport::part<AppServices>(*win).card_account_manager->get_all();
    return std::make_unique<AddDebtDialog>(record_type, AYSE, lang, QStringList{"Bilezik", "Yüzük"},
                                           QStringList{"Vitrin", "Atölye"}, cash, card, parent);
  }

  // Books an opening income into the account's own manager, so a later receivable has a balance to
  // draw on. Its description is the mark by which movements() leaves it out; with another text
  // here it would show up among the expected movements.
  void deposit(const QString& account_id, double amount, const char* currency) {
    testsupport::part<AppServices>(*win)
        .cash_managers->value(account_id)
        ->add_item(core::db::FinancialTransaction{.transaction_date = QStringLiteral("01.03.2024"),
                                                  .transaction_type = QStringLiteral("Income"),
                                                  .original_amount = amount,
                                                  .currency = QString::fromLatin1(currency),
                                                  .base_amount = amount,
                                                  .description = QStringLiteral("Açılış")});
  }

  // Builds a map with the keys get_data() returns for a money entry. The blank description
  // matters: tests rely on the default texts that the posting puts in its place.
  static QVariantMap money(double amount, const QString& account, const char* kind = "cash",
                           bool affect_cash = true) {
    return {{"transaction_date", "05.03.2024"}, {"description", ""},       {"debt_type", "Cash"},
            {"due_date", ""},                   {"amount", amount},        {"currency", "TRY"},
            {"source_type", kind},              {"source_id", account},    {"affect_cash", affect_cash}};
  }
  // The goods counterpart: a quantity and a depot name take the place of amount and account, and
  // affect_stock that of affect_cash. It carries a due date, so the change from 04.04.2024 to the
  // stored 2024-04-04 gets checked as well.
  static QVariantMap goods(const char* product, double quantity, const char* depot, bool affect_stock = true) {
    return {{"transaction_date", "05.03.2024"}, {"description", "Emanet"}, {"debt_type", "Product"},
            {"due_date", "04.04.2024"},         {"product_type", product}, {"quantity", quantity},
            {"depot_name", depot},              {"affect_stock", affect_stock}};
  }

  QStringList movements() {
    return lines(QStringLiteral("SELECT * FROM financial_transactions WHERE description <> 'Açılış' ORDER BY created_at"),
                 {"transaction_type", "amount", "currency", "base_amount", "description", "related_record_id"});
  }
  // The id has to stay the first field: last_debt_id() cuts it off the front of the line.
  QStringList debts() {
    return lines(QStringLiteral("SELECT * FROM debt_records ORDER BY created_at"),
                 {"id", "record_type", "person_full_name", "debt_category", "original_amount", "currency",
                  "total_amount_base", "product_name", "product_quantity", "description", "due_date"});
  }
  QStringList ledger() {
    return lines(QStringLiteral("SELECT *, DATE(event_date) AS day FROM customer_history_events ORDER BY created_at"),
                 {"event_type", "debt_original", "credit_original", "currency", "description", "related_id", "day"});
  }
  // Joins the depots for their names; a stock row whose depot has no record would drop out of the
  // result.
  QStringList stock() {
    return lines(QStringLiteral("SELECT s.*, d.name AS depot FROM stock_items s JOIN depots d ON d.id = s.depot_id "
                                "ORDER BY s.created_at"),
                 {"item_type_name", "quantity", "purchase_price_base", "depot"});
  }
  // Relies on debts() being ordered by creation, newest last. With no debts the index is -1, for
  // which value() gives an empty string, and so the id is empty too.
  QString last_debt_id() { return debts().value(debts().size() - 1).section('|', 0, 0); }
  QString receivable_text() {
    return testsupport::part<AppServices>(*win).lang.get(QStringLiteral("receivable"), QStringLiteral("Receivable"));
  }
  QString payable_text() {
    return testsupport::part<AppServices>(*win).lang.get(QStringLiteral("payable"), QStringLiteral("Payable"));
  }
};

// The language table is empty, so texts fall back to their keys, and titles and labels can be
// checked without depending on a translation.
TEST_F(LegacyAddDebt, DialogOpensOnMoneyWithKeysAsTexts) {
  const core::SafeLangDict no_texts;
  auto d = dialog(QStringLiteral("Receivable"), no_texts, nullptr);
  EXPECT_EQ(d->windowTitle(), "add_receivable - Ayşe Yılmaz");
  EXPECT_EQ(d->date_entry->date(), QDate::currentDate());
  EXPECT_FALSE(d->due_date_checkbox->isChecked());
  EXPECT_FALSE(d->due_date_entry->isEnabled());
  EXPECT_EQ(d->due_date_entry->date(), QDate::currentDate().addDays(30));
  EXPECT_TRUE(d->type_cash_radio->isChecked());
  // isHidden() is asked, not isVisible(): the dialog is never shown here, and a child of an
  // unshown window is not visible whatever its own state.
  EXPECT_FALSE(d->cash_widgets->isHidden());
  EXPECT_TRUE(d->product_widgets->isHidden());
  EXPECT_EQ(combo_items(d->cash_currency_combo), (QStringList{"TRY", "USD", "EUR", "GBP"}));
  EXPECT_EQ(d->cash_currency_combo->currentText(), "TRY");
  // The start-up's own cash account is listed too; cash accounts first, then cards.
  const QStringList accounts = combo_items(d->source_combo);
  ASSERT_EQ(accounts.size(), 3) << accounts.join('\n').toStdString();
  EXPECT_TRUE(accounts.contains("cash - Çekmece"));
  EXPECT_EQ(accounts.last(), "card - Ziraat POS");
  EXPECT_EQ(d->source_combo->currentIndex(), 0);
  // The item data is a pair of kind and id, from which get_data() fills source_type and source_id.
  // Index 2 is the card, after the two cash accounts.
  EXPECT_EQ(d->source_combo->itemData(2).toStringList(), (QStringList{"card", card_id}));
  EXPECT_EQ(d->amount_label->text(), "amount:");
  EXPECT_EQ(d->source_label->text(), "source_account:");
  EXPECT_EQ(d->product_depot_label->text(), "source_depot:");
  EXPECT_TRUE(d->affect_stock_checkbox->isChecked());
  EXPECT_EQ(d->minimumWidth(), 500);

  d->type_product_radio->setChecked(true);
  EXPECT_TRUE(d->cash_widgets->isHidden());
  EXPECT_FALSE(d->product_widgets->isHidden());
  EXPECT_FALSE(d->affect_stock_checkbox->isHidden());

  d->due_date_checkbox->setChecked(true);
  EXPECT_TRUE(d->due_date_entry->isEnabled());

  auto payable = dialog(QStringLiteral("Payable"), no_texts, nullptr);
  EXPECT_EQ(payable->windowTitle(), "add_payable - Ayşe Yılmaz");
  EXPECT_EQ(payable->source_label->text(), "destination_account:");
  EXPECT_EQ(payable->product_depot_label->text(), "destination_depot:");
}

TEST_F(LegacyAddDebt, DialogReadsItsEntry) {
  auto d = dialog(QStringLiteral("Receivable"), testsupport::part<AppServices>(*win).lang,
                  &testsupport::part<QMainWindow>(*win));
  d->date_entry->setDate(QDate(2025, 3, 5));
  d->description_entry->setText(QStringLiteral("  not  "));
  // Three outcomes are told apart: a usable figure; an entry with no amount (0 or blank), which
  // gives nothing and no message; and a text that reads as no figure, which gives nothing and one
  // message.
  struct AmountCase {
    const char* text;
    std::optional<double> amount;
    const char* refusal = nullptr;  // the field's own, for a text that reads as no figure
  };
  for (const AmountCase& c : std::vector<AmountCase>{
           {"12,5", 12.5}, {" 7 ", 7.0}, {"0", std::nullopt}, {"", std::nullopt},
           {"abc", std::nullopt, "bir sayı olarak okunamadı"}, {"-3", std::nullopt, "eksi sayı yazılamaz"}}) {
    d->cash_amount_entry->setText(QString::fromLatin1(c.text));
    const qsizetype before = prompts().calls().size();
    const std::optional<QVariantMap> data = d->get_data();
    ASSERT_EQ(data.has_value(), c.amount.has_value()) << c.text;
    if (data) {
      EXPECT_EQ(data->value("amount").toDouble(), *c.amount) << c.text;
    }
    ASSERT_EQ(prompts().calls().size(), before + (c.refusal ? 1 : 0)) << c.text;
    if (c.refusal) {
      EXPECT_TRUE(prompts().calls().last().text.contains(QString::fromUtf8(c.refusal)))
          << prompts().calls().last().text.toStdString();
    }
  }
  const qsizetype told = prompts().calls().size();
  d->cash_amount_entry->setText(QStringLiteral("12,5"));
  // With no account selected, get_data() goes back to the first entry and also selects it, as the
  // index check below shows.
  d->source_combo->setCurrentIndex(-1);
  d->due_date_checkbox->setChecked(true);
  d->due_date_entry->setDate(QDate(2025, 4, 4));
  const QVariantMap data = d->get_data().value();
  EXPECT_EQ(data.value("transaction_date"), "05.03.2025");
  EXPECT_EQ(data.value("due_date"), "04.04.2025");
  EXPECT_EQ(data.value("description"), "not");
  EXPECT_EQ(data.value("debt_type"), "Cash");
  EXPECT_EQ(data.value("source_type"), "cash");
  EXPECT_EQ(data.value("source_id"), d->source_combo->itemData(0).toStringList().value(1));
  EXPECT_EQ(d->source_combo->currentIndex(), 0);
  EXPECT_EQ(data.value("affect_cash"), true);
  // The window's switch, read when the entry is taken.
  auto* box = new QCheckBox(page ? page.get() : nullptr);
  // No screen is built in this test, and affect_cash was true without the switch. The dialog looks
  // at the switch again on each call: unticked gives false, and once the box is deleted the answer
  // is true again.
  testsupport::part<CustomersWidgets>(*win).affect_cash_checkbox = box;
  box->setChecked(false);
  EXPECT_EQ(d->get_data()->value("affect_cash"), false);
  EXPECT_FALSE(d->_get_main_affect_cash_value());
  delete box;
  EXPECT_TRUE(d->_get_main_affect_cash_value());
  EXPECT_EQ(prompts().calls().size(), told);
}

// Typed key by key through the window's action: a money amount and a weight, each booked as the
// one figure the text reads as, or refused with a message and nothing written.
TEST_F(LegacyAddDebt, TypedAmountsAreBookedAsReadOrRefused) {
  build_screen();
  choose(AYSE);
  // Large enough to outlast the receivables booked across the rounds: movements are not cleared
  // between cases, so the balance keeps falling, and a refusal for lack of money would look like a
  // refusal of the text.
  deposit(cash_id, 100000, "TRY");
  for (const char* locale : testsupport::kDesktopLocales) {
    testsupport::ScopedDesktopLocale desktop(locale);
    ASSERT_TRUE(desktop.taken()) << locale;
    for (const bool weight : {false, true}) {
      for (const testsupport::TypedAmount& c : testsupport::kTypedAmounts) {
        SCOPED_TRACE(std::string(locale) + (weight ? " weight " : " money ") + c.typed);
        // Empties the debts before each case, so the table can hold at most the record of that
        // case. Ledger lines and movements pile up and are not looked at.
        db().execute_non_query(QStringLiteral("DELETE FROM debt_records"));
        const qsizetype boxes_before = prompts().calls().size();
        // Held by shared pointers because the handler fills them from inside the dialog's own
        // event loop, and handler and test each keep a share.
        auto stayed_open = std::make_shared<bool>(false);
        auto label = std::make_shared<QString>();
        const auto closer = on_next_modal([this, &c, weight, stayed_open, label](QWidget* modal) {
          auto* d = dynamic_cast<AddDebtDialog*>(modal);
          ASSERT_TRUE(d);
          // A weight is typed in the quantity field of the goods page, a sum in the amount field
          // of the money page. The label is noted, without its colon, to check later that a
          // refusal names the right field.
          QLineEdit* field = weight ? d->product_quantity_entry : d->cash_amount_entry;
          *label = (weight ? d->product_quantity_label : d->amount_label)->text();
          if (label->endsWith(QLatin1Char(':'))) label->chop(1);
          (weight ? d->type_product_radio : d->type_cash_radio)->click();
          // Picks the account that got the deposit: the start-up's own cash account is in the list
          // too, and a receivable from it might fail for want of money.
          for (int i = 0; i < d->source_combo->count(); ++i)
            if (d->source_combo->itemData(i).toStringList().value(1) == cash_id) d->source_combo->setCurrentIndex(i);
          field->clear();
          // Key presses go through a field's validator, which setText() skips, so the check that
          // follows proves that typing drops nothing.
          QTest::keyClicks(field, QString::fromLatin1(c.typed));
          EXPECT_EQ(field->text(), QString::fromLatin1(c.typed)) << "nothing is cut as it is typed";
          d->buttons->button(QDialogButtonBox::Ok)->click();
          *stayed_open = d->isVisible();
          // After a refused text the dialog is still open; without this the modal loop would not
          // end and the test would hang.
          if (*stayed_open) d->reject();
        });
        // Weights are posted as a payable because goods given out would need stock, while goods
        // coming in create it.
        crm()._acc_tab_show_add_debt_dialog(weight ? QStringLiteral("Payable") : QStringLiteral("Receivable"));
        ASSERT_FALSE(closer->isEmpty()) << "the dialog opened";
        // The same text may read differently as a sum and as a weight, so each has its own
        // expected figure; no figure means the text has to be refused.
        const std::optional<double> expected = weight ? c.weight : c.money;
        const QStringList stored =
            lines(QStringLiteral("SELECT * FROM debt_records"), {weight ? "product_quantity" : "original_amount"});
        const QList<testsupport::PromptCall> shown = prompts().calls().mid(boxes_before);
        if (expected) {
          ASSERT_EQ(stored.size(), 1) << (shown.isEmpty() ? std::string() : shown.last().text.toStdString());
          EXPECT_DOUBLE_EQ(stored.first().toDouble(), *expected);
          EXPECT_FALSE(*stayed_open);
        } else {
          EXPECT_EQ(stored, QStringList{}) << "nothing is booked";
          EXPECT_TRUE(*stayed_open);
          ASSERT_EQ(shown.size(), 1);
          EXPECT_EQ(shown.first().title, QStringLiteral("Hata"));
          EXPECT_TRUE(shown.first().text.startsWith(QLatin1Char('\'') + label->trimmed() + QStringLiteral("' ")))
              << shown.first().text.toStdString() << " names the field";
          EXPECT_TRUE(shown.first().text.contains(testsupport::two_readings_of(c.typed))) << shown.first().text.toStdString();
        }
      }
    }
  }
}

// Missing choices are treated differently: a money entry without an account gives nothing
// silently, a goods entry without a depot gives nothing and a warning. Both amounts are valid, so
// the missing account or depot is the only cause.
TEST_F(LegacyAddDebt, NoAccountsAndNoDepotGiveNothing) {
  AddDebtDialog d(QStringLiteral("Payable"), AYSE, testsupport::part<AppServices>(*win).lang, {}, {}, {}, {},
                  &testsupport::part<QMainWindow>(*win));
  d.cash_amount_entry->setText(QStringLiteral("10"));
  EXPECT_FALSE(d.get_data().has_value());
  EXPECT_EQ(prompts().calls().size(), 0);
  d.type_product_radio->setChecked(true);
  d.product_quantity_entry->setText(QStringLiteral("2"));
  EXPECT_FALSE(d.get_data().has_value());
  ASSERT_EQ(prompts().calls().size(), 1);
  EXPECT_EQ(last_prompt(), testsupport::part<AppServices>(*win).lang[QStringLiteral("warning")] + " / " +
                               testsupport::part<AppServices>(*win).lang[QStringLiteral("no_depot_selected")]);
  EXPECT_EQ(prompts().calls().last().icon, prompts::Icon::Warning);
}

// The limit is inclusive and kept per currency: 500.01 TRY is refused although 1000 USD lie in the
// same account, and exactly 500 TRY goes through.
TEST_F(LegacyAddDebt, MoneyReceivableUpToTheBalance) {
  build_screen();
  deposit(cash_id, 500, "TRY");
  deposit(cash_id, 1000, "USD");
  const auto before = counts();
  crm()._add_debt_record_from_data(QStringLiteral("Receivable"), AYSE, money(500.01, cash_id));
  EXPECT_EQ(last_prompt(), "Uyarı / 'Çekmece' - Yetersiz Bakiye! Kasa işlemi yapılamadı.");
  EXPECT_EQ(counts(), before);

  crm()._add_debt_record_from_data(QStringLiteral("Receivable"), AYSE, money(500, cash_id));
  const QString id = last_debt_id();
  // Movement and ledger line both carry the debt's id. With no description given, these two get
  // default texts, while the debt's own description stays blank.
  EXPECT_EQ(movements(), (QStringList{"Expense|500|TRY|500|Ayşe Yılmaz kişisine borç verildi.|" + id}));
  EXPECT_EQ(debts(), (QStringList{id + "|Receivable|Ayşe Yılmaz|Cash|500|TRY|500||0||"}));
  EXPECT_EQ(ledger(),
            (QStringList{receivable_text() + "|500|0|TRY|Receivable kaydı oluşturuldu.|" + id + "|2024-03-05"}));
  EXPECT_EQ(testsupport::shown_texts(*win).last(), "Kayıt başarıyla eklendi: Ayşe Yılmaz");
}

// The mirror of the receivable: an income on the card account and the sum in the credit column. A
// given description is put in brackets after the movement's default text but stands alone in the
// ledger line. No screen is built, so the posting must not depend on its widgets.
TEST_F(LegacyAddDebt, MoneyPayableMovesMoneyIn) {
  QVariantMap data = money(250, card_id, "card");
  data.insert("description", "Avans");
  crm()._add_debt_record_from_data(QStringLiteral("Payable"), AYSE, data);
  const QString id = last_debt_id();
  EXPECT_EQ(movements(), (QStringList{"Income|250|TRY|250|Ayşe Yılmaz kişisinden borç alındı. (Avans)|" + id}));
  EXPECT_EQ(ledger(), (QStringList{payable_text() + "|0|250|TRY|Avans|" + id + "|2024-03-05"}));
}

// Money moves only when both switches are on, the window's and the entry's own. The account gets
// no deposit here, so the receivables of 80 also show that the balance check is skipped when no
// money moves.
TEST_F(LegacyAddDebt, MoneyWithoutMovingCash) {
  build_screen();
  auto* box = new QCheckBox(page.get());
  testsupport::part<CustomersWidgets>(*win).affect_cash_checkbox = box;
  box->setChecked(false);
  crm()._add_debt_record_from_data(QStringLiteral("Receivable"), AYSE, money(80, cash_id));
  EXPECT_EQ(movements(), QStringList{});
  EXPECT_EQ(debts().size(), 1);
  EXPECT_EQ(ledger().size(), 1);
  // The entry's own switch off: nothing moves either, even with the window's on.
  box->setChecked(true);
  crm()._add_debt_record_from_data(QStringLiteral("Receivable"), AYSE, money(80, cash_id, "cash", false));
  EXPECT_EQ(movements(), QStringList{});
  EXPECT_EQ(debts().size(), 2);
}

// An unknown account stops the whole posting, so neither a debt nor a ledger line is left without
// its movement.
TEST_F(LegacyAddDebt, AccountWithoutTransactionManagerWritesNothing) {
  const auto before = counts();
  crm()._add_debt_record_from_data(QStringLiteral("Payable"), AYSE, money(80, QStringLiteral("no-such-account")));
  EXPECT_EQ(last_prompt(), "Hata / Seçilen kasa/hesap bulunamadı.");
  EXPECT_EQ(counts(), before);
}

// Stock is checked per depot: 2.5 out of 2 in one depot is refused, and so are 2 from the other,
// which holds none.
TEST_F(LegacyAddDebt, GoodsReceivableNeedsTheStock) {
  testsupport::part<AppServices>(*win).stock_manager->add_or_update_stock(QStringLiteral("Bilezik"), 2, 100,
                                                                         QStringLiteral("Vitrin"));
  const auto before = counts();
  crm()._add_debt_record_from_data(QStringLiteral("Receivable"), AYSE, goods("Bilezik", 2.5, "Vitrin"));
  EXPECT_EQ(last_prompt(), "Uyarı / Yetersiz Stok! 'Vitrin' deposunda 2.0 var.");
  EXPECT_EQ(counts(), before);
  crm()._add_debt_record_from_data(QStringLiteral("Receivable"), AYSE, goods("Bilezik", 2, "Atölye"));
  EXPECT_EQ(last_prompt(), "Uyarı / Yetersiz Stok! 'Atölye' deposunda 0.0 var.");
  EXPECT_EQ(counts(), before);

  crm()._add_debt_record_from_data(QStringLiteral("Receivable"), AYSE, goods("Bilezik", 2, "Vitrin"));
  EXPECT_EQ(stock(), (QStringList{"Bilezik|0|100|Vitrin"}));
  const QString id = last_debt_id();
  // A goods debt is held as a quantity: its amount is 0 and its currency EUR. In the ledger line
  // both amounts are 0 and the currency field holds the product name.
  EXPECT_EQ(debts(), (QStringList{id + "|Receivable|Ayşe Yılmaz|Product|0|EUR|0|Bilezik|2|Emanet|2024-04-04"}));
  EXPECT_EQ(ledger(), (QStringList{receivable_text() + " (Ürün)|0|0|Bilezik|Emanet|" + id + "|2024-03-05"}));
  EXPECT_EQ(movements(), QStringList{});
  // Without moving stock no stock is needed.
  crm()._add_debt_record_from_data(QStringLiteral("Receivable"), AYSE, goods("Bilezik", 9, "Vitrin", false));
  EXPECT_EQ(debts().size(), 2);
  EXPECT_EQ(stock(), (QStringList{"Bilezik|0|100|Vitrin"}));
}

// The purchase price of the product definition values both the stock row and the debt: 3 at 150
// gives 450. A product without a definition is still accepted, at cost 0.
TEST_F(LegacyAddDebt, GoodsPayableAtTheDefinitionsCost) {
  testsupport::part<AppServices>(*win).product_manager->add_item(
      core::db::ProductDefinition{.product_name = QStringLiteral("Yüzük"),
                                  .default_purchase_price = 150,
                                  .purchase_currency = QStringLiteral("TRY")});
  crm()._add_debt_record_from_data(QStringLiteral("Payable"), AYSE, goods("Yüzük", 3, "Atölye"));
  crm()._add_debt_record_from_data(QStringLiteral("Payable"), AYSE, goods("Tanımsız", 2, "Atölye"));
  QStringList rows_in_stock = stock();
  rows_in_stock.sort();
  EXPECT_EQ(rows_in_stock, (QStringList{"Tanımsız|2|0|Atölye", "Yüzük|3|150|Atölye"}));
  QStringList stored;
  for (const QString& row : debts()) stored << row.section('|', 1);
  stored.sort();
  EXPECT_EQ(stored, (QStringList{"Payable|Ayşe Yılmaz|Product|0|EUR|0|Tanımsız|2|Emanet|2024-04-04",
                                 "Payable|Ayşe Yılmaz|Product|0|EUR|450|Yüzük|3|Emanet|2024-04-04"}));
}

// Called directly, the posting lets the error out to the caller instead of showing a message, and
// nothing may stay written by then.
TEST_F(LegacyAddDebt, GoodsPayableToAnUnknownDepotWritesNothing) {
  const auto before = counts();
  EXPECT_THROW(crm()._add_debt_record_from_data(QStringLiteral("Payable"), AYSE, goods("Bilezik", 1, "Yok")),
               core::ValidationError);
  EXPECT_EQ(counts(), before);
}

// With the name N/A the debt and the movement are still booked; only the ledger line is left out.
TEST_F(LegacyAddDebt, PersonNamedNAGetsNoLedgerLine) {
  crm()._add_debt_record_from_data(QStringLiteral("Payable"), QStringLiteral("N/A"), money(10, cash_id));
  EXPECT_EQ(debts().size(), 1);
  EXPECT_EQ(ledger(), QStringList{});
  EXPECT_EQ(movements().size(), 1);
}

TEST_F(LegacyAddDebt, TheDialogPostsAndRefreshesTheScreen) {
  build_screen();
  // The range takes in yesterday and today, because the dialog dates its entry today and the
  // refreshed table shows only lines inside the range.
  testsupport::part<CustomersWidgets>(*win).acc_tab_start_date->setDate(QDate::currentDate().addDays(-1));
  testsupport::part<CustomersWidgets>(*win).acc_tab_end_date->setDate(QDate::currentDate());
  choose(AYSE);
  auto seen = std::make_shared<QStringList>();
  on_next_modal([seen](QWidget* modal) {
    auto* d = dynamic_cast<AddDebtDialog*>(modal);
    if (!d) return;
    *seen = combo_items(d->source_combo);
    d->cash_amount_entry->setText(QStringLiteral("75"));
    d->buttons->button(QDialogButtonBox::Ok)->click();
  });
  crm()._acc_tab_show_add_debt_dialog(QStringLiteral("Payable"));
  EXPECT_EQ(seen->size(), 3) << seen->join('\n').toStdString();
  EXPECT_EQ(movements().size(), 1);
  const QStringList shown = rows(5);
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].startsWith(payable_text() + " | " + QDate::currentDate().toString("dd.MM.yyyy")));
  EXPECT_TRUE(shown[0].endsWith(" | Payable kaydı oluşturuldu. | TRY | 75")) << shown[0].toStdString();
  EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).acc_tab_alacakli_label->text(), "75 TRY");
}

TEST_F(LegacyAddDebt, NoPersonChosen) {
  build_screen();
  crm()._acc_tab_show_add_debt_dialog(QStringLiteral("Receivable"));
  EXPECT_EQ(last_prompt(), "Uyarı / Lütfen bir kişi seçin.");
}

TEST_F(LegacyAddDebt, OnlyTheUsersAccountsAndDepotsAreOffered) {
  QString workshop;
  // The employee is granted depots and accounts by id, so the depot's id is looked up by name
  // before the window is opened again for that user.
  for (const auto& depot : testsupport::part<AppServices>(*win).depot_manager->get_all())
    if (depot.name == QStringLiteral("Atölye")) workshop = depot.id;
  open(employee_user(QStringLiteral("Ali"), {}, {workshop}, {cash_id}, {}));
  build_screen();
  choose(AYSE);
  auto seen = std::make_shared<QStringList>();
  on_next_modal([seen](QWidget* modal) {
    auto* d = dynamic_cast<AddDebtDialog*>(modal);
    if (!d) return;
    *seen = combo_items(d->source_combo) + combo_items(d->product_depot_combo);
    d->reject();
  });
  crm()._acc_tab_show_add_debt_dialog(QStringLiteral("Receivable"));
  EXPECT_EQ(*seen,
            (QStringList{testsupport::part<AppServices>(*win).lang[QStringLiteral("cash")] + " - Çekmece", "Atölye"}));
}

TEST_F(LegacyAddDebt, AFailingLastWriteLeavesNothing) {
  build_screen();
  choose(AYSE);
  // The trigger makes the server refuse the ledger insert, after the debt and the movement are
  // already written in the same transaction. A payable is used, so no balance check can stop the
  // posting earlier.
  db().execute_non_query(QStringLiteral(
      "CREATE TRIGGER refuse_line BEFORE INSERT ON customer_history_events FOR EACH ROW "
      "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'"));
  const auto before = counts();
  on_next_modal([](QWidget* modal) {
    auto* d = dynamic_cast<AddDebtDialog*>(modal);
    if (!d) return;
    d->cash_amount_entry->setText(QStringLiteral("40"));
    d->buttons->button(QDialogButtonBox::Ok)->click();
  });
  crm()._acc_tab_show_add_debt_dialog(QStringLiteral("Payable"));
  EXPECT_EQ(counts(), before);
  ASSERT_FALSE(prompts().calls().isEmpty());
  EXPECT_EQ(prompts().calls().last().title, "Hata");
  EXPECT_TRUE(prompts().calls().last().text.startsWith("İşlem başarısız: Veritabanı hatası")) << last_prompt().toStdString();
  EXPECT_EQ(prompts().calls().last().icon, prompts::Icon::Critical);
}

}  // namespace
