// The income, expense, transfer and exchange pages posting through the window: what each reads,
// asks, writes and reports, and what the fields keep after a refusal.

#include "tests/ui/money/postings_fixture.h"

#include "core/errors.h"
#include "support/scoped_desktop_locale.h"
#include "support/silent_port.h"
#include "support/typed_amounts.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/money/money_widgets.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

namespace financetest {
namespace {

using Postings = PostingsTest;

// Calls the posting directly, without the button. "1500,5" has a decimal comma and is stored as
// 1500.5, while the status line writes it as 1,500.50.
TEST_F(Postings, IncomeFromTheTypedAmount) {
  open();
  const QString kasa = main_cash();
  choose(testsupport::part<MoneyWidgets>(*win).daily_income_dest_account_combo, kasa);
  testsupport::part<MoneyWidgets>(*win).daily_income_currency->setCurrentText("TRY");
  testsupport::part<MoneyWidgets>(*win).daily_income_amount->setText("1500,5");
  // Spaces alone count as no description: the row gets the standard text "Elle Gelir", and the
  // field is cleared after the posting.
  testsupport::part<MoneyWidgets>(*win).daily_income_desc->setText("   ");
  finance()._add_daily_transaction("Income");
  EXPECT_TRUE(status().endsWith(" added: 1,500.50 TRY")) << status().toStdString();
  EXPECT_EQ(status(), "Gelir added: 1,500.50 TRY");
  EXPECT_TRUE(testsupport::part<MoneyWidgets>(*win).daily_income_amount->text().isEmpty());
  EXPECT_TRUE(testsupport::part<MoneyWidgets>(*win).daily_income_desc->text().isEmpty());
  // Only the amount and the description are cleared. Currency and account stay as chosen, so the
  // next income can be entered for the same account.
  EXPECT_EQ(testsupport::part<MoneyWidgets>(*win).daily_income_currency->currentText(), "TRY");
  // The combo's data is a list of strings with the account's id at index 1. QList's value() gives
  // an empty string for a missing index, so an empty combo fails the comparison without a crash.
  EXPECT_EQ(
      testsupport::part<MoneyWidgets>(*win).daily_income_dest_account_combo->currentData().toStringList().value(1),
      kasa);
  const QVariantMap stored = row("SELECT transaction_type, amount, currency, description, transaction_date "
                                 "FROM financial_transactions WHERE account_id = %s",
                                 {kasa});
  EXPECT_EQ(stored.value("transaction_type").toString(), "Income");
  // 1500.5 has an exact binary form, so a plain equality is enough here.
  EXPECT_EQ(stored.value("amount").toDouble(), 1500.5);
  EXPECT_EQ(stored.value("description").toString(), "Elle Gelir");
  EXPECT_EQ(stored.value("transaction_date").toDate(), QDate::currentDate());
  EXPECT_TRUE(boxes().isEmpty());
}

// "Gelir Ekle" typed key by key under C and under the shop's locale: the income row holds the one
// figure the typed text reads as; a text of two readings is refused with a message naming the
// field, nothing is written and the field keeps the text.
TEST_F(Postings, IncomeBooksTheAmountAsTypedOrRefusesIt) {
  // Runs each typed text under each locale. The desktop locale must not change how a text is read:
  // both locales share one table of expected figures.
  open();
  const QString kasa = main_cash();
  QLineEdit* amount = testsupport::part<MoneyWidgets>(*win).daily_income_amount;
  for (const char* locale : testsupport::kDesktopLocales) {
    testsupport::ScopedDesktopLocale desktop(locale);
    // Asserted, because without the locale in force the round would say nothing about it.
    ASSERT_TRUE(desktop.taken()) << locale;
    for (const testsupport::TypedAmount& c : testsupport::kTypedAmounts) {
      SCOPED_TRACE(std::string(locale) + " " + c.typed);
      // Emptied for each text, so a count of 1 or 0 speaks for this text alone and the account has
      // at most one row to read back.
      db().execute_non_query("DELETE FROM financial_transactions");
      choose(testsupport::part<MoneyWidgets>(*win).daily_income_dest_account_combo, kasa);
      testsupport::part<MoneyWidgets>(*win).daily_income_currency->setCurrentText("TRY");
      // keyClicks adds to what the field holds. A refused text stays in the field, so without this
      // the next one would be typed behind it.
      amount->clear();
      // Typed as keys and not with setText, because a QLineEdit runs its validator on typed keys
      // but not on a text set by the program.
      QTest::keyClicks(amount, QString::fromLatin1(c.typed));
      ASSERT_EQ(amount->text(), QString::fromLatin1(c.typed)) << "nothing is cut as it is typed";
      // The recorded boxes pile up over the rounds, so the checks below compare with the number
      // before this posting: unchanged for a booked amount, one more for a refused one.
      const qsizetype boxes_before = boxes().size();
      finance()._add_daily_transaction("Income");
      // A text with a figure must be booked as that figure; one without must be refused. The same
      // table drives both outcomes.
      if (c.money) {
        ASSERT_EQ(count("financial_transactions"), 1);
        const QVariantMap stored = row("SELECT amount FROM financial_transactions WHERE account_id = %s", {kasa});
        EXPECT_DOUBLE_EQ(stored.value("amount").toDouble(), *c.money);
        EXPECT_EQ(boxes().size(), boxes_before);
      } else {
        EXPECT_EQ(count("financial_transactions"), 0) << "nothing is booked";
        ASSERT_EQ(boxes().size(), boxes_before + 1);
        // The field's name is taken from the window's own language table, so the check follows the
        // wording in use and does not fix it here.
        const QString field = testsupport::part<AppServices>(*win).lang[QStringLiteral("amount")];
        EXPECT_TRUE(last_box()->text.startsWith(QLatin1Char('\'') + field + QStringLiteral("' ")))
            << last_box()->text.toStdString();
        EXPECT_TRUE(last_box()->text.contains(testsupport::two_readings_of(c.typed))) << last_box()->text.toStdString();
        // The refused text stays in the field as typed, ready to be corrected.
        EXPECT_EQ(amount->text(), QString::fromLatin1(c.typed));
      }
    }
  }
}

// Four expenses that must not be booked, each for its own reason. After each one the row count is
// as before, and the amount and description are still in their fields, whereas a booked posting
// clears them.
TEST_F(Postings, ExpenseRefusalsKeepTheFields) {
  open();
  const QString kasa = main_cash();
  // The balance of 1500 TRY lies below the 2000,5 of the first row, and the message quotes both as
  // 1,500 and 2,000.50: whole figures are shown without decimals.
  add_movement(cash_manager(kasa), "Income", 1500);
  const QString gone = add_cash("Kapanan");
  // An empty account means that none is chosen, and an empty text means that the message's wording
  // is not checked, only its title, as in the "zero" row.
  struct Case {
    const char* name;
    QString account;
    const char* amount;
    const char* title;
    const char* text;
  };
  const Case cases[] = {
      {"above the balance", kasa, "2000,5", "Uyarı", "Yetersiz bakiye!\n\nMevcut: 1,500 TRY\nİstenen: 2,000.50 TRY"},
      {"account deleted meanwhile", gone, "10", "Uyarı", "Hesap bulunamadı veya bu profile ait değil."},
      {"no account", QString(), "10", "Uyarı", "Lütfen bir kaynak hesap seçin."},
      {"zero", kasa, "0", "Hata", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.account.isEmpty()) {
      testsupport::part<MoneyWidgets>(*win).daily_expense_source_account_combo->clear();
    } else {
      choose(testsupport::part<MoneyWidgets>(*win).daily_expense_source_account_combo, c.account);
    }
    // Marked as deleted only after it has been chosen, so the combo still holds an account the
    // database no longer accepts. The posting has to notice this itself.
    if (c.account == gone)
      db().execute_non_query("UPDATE financial_accounts SET is_deleted = 1 WHERE id = %s", {gone});
    testsupport::part<MoneyWidgets>(*win).daily_expense_amount->setText(c.amount);
    testsupport::part<MoneyWidgets>(*win).daily_expense_desc->setText("kira");
    const qint64 before = count("financial_transactions");
    finance()._add_daily_transaction("Expense");
    ASSERT_TRUE(last_box());
    EXPECT_EQ(last_box()->title, c.title);
    // Skips the comparison for a row without an expected wording; comparing with "" would demand
    // an empty message.
    if (*c.text) {
      EXPECT_EQ(last_box()->text, QString::fromUtf8(c.text));
    }
    EXPECT_EQ(count("financial_transactions"), before);
    EXPECT_EQ(testsupport::part<MoneyWidgets>(*win).daily_expense_amount->text(), c.amount);
    EXPECT_EQ(testsupport::part<MoneyWidgets>(*win).daily_expense_desc->text(), "kira");
  }
}

// Two transfers of 300 USD out of 900 are accepted and a third, larger by one cent than what is
// left, is refused. Both rounds rely on the accounts and the currency staying chosen after a
// transfer, since they are set only once, before the loop.
TEST_F(Postings, TransferBetweenCashAndCard) {
  open();
  const QString kasa = main_cash();
  const QString pos = add_card("Pos");
  add_movement(cash_manager(kasa), "Income", 900, "USD");
  choose(testsupport::part<MoneyWidgets>(*win).transfer_source_combo, kasa);
  choose(testsupport::part<MoneyWidgets>(*win).transfer_dest_combo, pos);
  testsupport::part<MoneyWidgets>(*win).transfer_currency_combo->setCurrentText("USD");

  struct Case {
    const char* custom;
    const char* expense_text;
    const char* income_text;
  };
  // Without a text of the user's own each leg is described from its own side: the outgoing one
  // names the destination first, the incoming one the source. A typed text is trimmed and used for
  // both legs, so "  elden  " becomes "elden" twice.
  const Case cases[] = {{"", "Pos hesabına (Ana Kasa)", "Ana Kasa hesabından (Pos)"}, {"  elden  ", "elden", "elden"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.custom);
    testsupport::part<MoneyWidgets>(*win).transfer_amount_entry->setText("300");
    testsupport::part<MoneyWidgets>(*win).transfer_desc_entry->setText(c.custom);
    finance()._execute_account_transfer();
    EXPECT_EQ(status(), "'Ana Kasa' hesabından 'Pos' hesabına transfer tamamlandı.");
    EXPECT_TRUE(testsupport::part<MoneyWidgets>(*win).transfer_amount_entry->text().isEmpty());
    EXPECT_TRUE(testsupport::part<MoneyWidgets>(*win).transfer_desc_entry->text().isEmpty());
    // The two legs of a transfer share one related_record_id, and the join pairs the outgoing row
    // of the cash account with the incoming row of the card. i.id <> e.id keeps a row from being
    // paired with itself.
    const core::Rows rows = db().fetch_all(
        "SELECT e.description AS out_text, i.description AS in_text FROM financial_transactions e "
        "JOIN financial_transactions i ON i.related_record_id = e.related_record_id AND i.id <> e.id "
        "WHERE e.account_id = %s AND e.transaction_type = 'Expense' AND i.account_id = %s "
        "AND i.transaction_type = 'Income' ORDER BY e.created_at DESC, e.id",
        {kasa, pos});
    ASSERT_FALSE(rows.isEmpty());
    QStringList pairs;
    // The second round also finds the pair of the first. Rows written close together may share a
    // created_at, so the test looks for the pair anywhere in the list and does not trust the first
    // row.
    for (const core::Row& r : rows) pairs << r.value("out_text").toString() + "|" + r.value("in_text").toString();
    EXPECT_TRUE(pairs.contains(QString::fromUtf8(c.expense_text) + "|" + QString::fromUtf8(c.income_text)))
        << pairs.join(" ; ").toStdString();
  }
  // Two transfers of 300 make 600 on the card and leave 900 - 600 = 300 in the cash account, the
  // limit used by the next step.
  EXPECT_EQ(testsupport::part<AppServices>(*win).card_managers->value(pos)->calculate_balance().value("USD"), 600);
  EXPECT_TRUE(boxes().isEmpty());

  // Over what is left: refused with the source's name and the currency, nothing written.
  testsupport::part<MoneyWidgets>(*win).transfer_amount_entry->setText("300,01");
  finance()._execute_account_transfer();
  ASSERT_TRUE(last_box());
  EXPECT_EQ(last_box()->text, "Yetersiz bakiye for 'Ana Kasa' in USD!");
  // Three rows: the opening income and one outgoing leg for each of the two transfers. The refused
  // one has added none.
  EXPECT_EQ(legs(kasa), 3);
  EXPECT_EQ(testsupport::part<MoneyWidgets>(*win).transfer_amount_entry->text(), "300,01");
}

// The amount is left empty on purpose. Only the message about the accounts may appear, which shows
// that they are compared before the amount is read.
TEST_F(Postings, TransferToTheSameAccountIsRefusedBeforeTheAmount) {
  open();
  const QString kasa = main_cash();
  choose(testsupport::part<MoneyWidgets>(*win).transfer_source_combo, kasa);
  choose(testsupport::part<MoneyWidgets>(*win).transfer_dest_combo, kasa);
  testsupport::part<MoneyWidgets>(*win).transfer_amount_entry->clear();
  finance()._execute_account_transfer();
  EXPECT_EQ(boxes_text(), QStringList{"Uyarı | Hesaplar farklı olmalı."});
  EXPECT_EQ(legs(kasa), 0);
}

// Fixture for the exchange tests: a feed under the test's control, a manager that already holds
// its rate, and two accounts, kasa for cash and pos for a card. finance() uses the manager through
// a plain pointer, so a test that installs another one must keep it alive until the pointer is
// changed again.
class Exchange : public PostingsTest {
 protected:
  void SetUp() override {
    PostingsTest::SetUp();
    feed = std::make_unique<RatesFeed>();
    // Buying and selling price are the same, so the market rate is 30 TRY for 1 USD whichever side
    // the exchange takes. The amounts in the tests below are worked out from it.
    feed->set({{"USD", RatesFeed::price("30,0000", "30,0000")}});
    // The window has to be open before finance() can be given the test's manager.
    open();
    rates = feed->manager();
    // The feed's first answer is in, as the exchange meets it once the shop has rates.
    rates->_fetch_all_rates();
    finance().currency_manager = rates.get();
    kasa = main_cash();
    pos = add_card("Pos");
  }
  // The order matters: finance() lets go of the test's manager first, then the base closes down,
  // then the manager goes, and the feed it reads from goes last. The check on win covers a SetUp
  // that stopped before there was a window.
  void TearDown() override {
    if (win) finance().currency_manager = testsupport::part<AppServices>(*win).currency_manager;
    PostingsTest::TearDown();
    rates.reset();
    feed.reset();
  }
  // Fills both sides of the exchange page and posts at once, without the button. The amounts are
  // texts as a user types them, so "40,01" is read by the page's own reader. Answers to expected
  // questions have to be set with prompts->answer before the call.
  void exchange(const QString& source, const QString& dest, const QString& sold, const QString& sold_currency,
                const QString& bought, const QString& bought_currency) {
    choose(testsupport::part<MoneyWidgets>(*win).exchange_source_account_combo, source);
    choose(testsupport::part<MoneyWidgets>(*win).exchange_dest_account_combo, dest);
    testsupport::part<MoneyWidgets>(*win).exchange_sold_amount->setText(sold);
    testsupport::part<MoneyWidgets>(*win).exchange_sold_currency->setCurrentText(sold_currency);
    testsupport::part<MoneyWidgets>(*win).exchange_bought_amount->setText(bought);
    testsupport::part<MoneyWidgets>(*win).exchange_bought_currency->setCurrentText(bought_currency);
    finance()._execute_exchange_transaction();
  }
  QStringList questions() const {
    QStringList out;
    for (const auto* call : boxes()) out << call->title;
    return out;
  }

  // Declared before the manager, so that members destroyed in reverse order also let the manager
  // go first.
  std::unique_ptr<RatesFeed> feed;
  std::unique_ptr<cash::CurrencyManager> rates;
  QString kasa, pos;
};

// An exchange within one account is allowed, unlike a transfer to itself. 3300 TRY for 100 USD is
// a rate of 33, exactly 10 % above the market's 30, and no question comes: the warning begins only
// above that.
TEST_F(Exchange, OneAccountTwoCurrencies) {
  add_movement(cash_manager(kasa), "Income", 100, "USD");
  exchange(kasa, kasa, "100", "USD", "3300", "TRY");
  EXPECT_TRUE(boxes().isEmpty()) << boxes_text().join("\n").toStdString();
  EXPECT_EQ(status(), "Döviz çeviri işlemi başarıyla tamamlandı.");
  // The opening income would be a third row of this account; asking for linked rows leaves just
  // the two legs. Sorted by type, Expense comes before Income, so rows[0] is the outgoing leg.
  const core::Rows rows = db().fetch_all(
      "SELECT transaction_type, amount, currency, description, related_record_id FROM financial_transactions "
      "WHERE account_id = %s AND related_record_id IS NOT NULL ORDER BY transaction_type",
      {kasa});
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].value("description").toString(), "Çeviri Çıkışı: 100 USD -> Ana Kasa (3,300 TRY)");
  EXPECT_EQ(rows[1].value("description").toString(), "Çeviri Girişi: 3,300 TRY <- Ana Kasa (100 USD)");
  // The common id is what ties the two legs together as one exchange.
  EXPECT_EQ(rows[0].value("related_record_id"), rows[1].value("related_record_id"));
  EXPECT_TRUE(testsupport::part<MoneyWidgets>(*win).exchange_sold_amount->text().isEmpty());
  EXPECT_TRUE(testsupport::part<MoneyWidgets>(*win).exchange_bought_amount->text().isEmpty());
  // Only the amounts are cleared; the currencies stay chosen for the next exchange.
  EXPECT_EQ(testsupport::part<MoneyWidgets>(*win).exchange_sold_currency->currentText(), "USD");
}

// 3301 TRY for 100 USD is a rate of 33.01, about 10.03 % above 30: just over the limit, and shown
// in the message as a rounded %10. The 1000 USD held keep the question about the balance out of
// the way.
TEST_F(Exchange, RateWarningTextAndAnswers) {
  add_movement(cash_manager(kasa), "Income", 1000, "USD");
  const qint64 before = count("financial_transactions");
  prompts->answer("Hayır");
  exchange(kasa, pos, "100", "USD", "3301", "TRY");
  ASSERT_EQ(boxes().size(), 1);
  EXPECT_EQ(last_box()->title, "Kur Uyarısı");
  EXPECT_EQ(last_box()->text,
            "DİKKAT: Girdiğiniz kur piyasa değerinden %10 farklı!\n\nPiyasa Kuru: 1 USD = 30.0000 TRY\n"
            "Sizin İşleminiz: 1 USD = 33.0100 TRY\n\nİşlemi onaylıyor musunuz?");
  // Answering no writes neither leg and leaves the amount in the field.
  EXPECT_EQ(count("financial_transactions"), before);
  EXPECT_EQ(testsupport::part<MoneyWidgets>(*win).exchange_sold_amount->text(), "100");

  prompts->answer("Evet");
  exchange(kasa, pos, "100", "USD", "3301", "TRY");
  // Answering yes to the same exchange writes it as it was typed: one outgoing and one incoming
  // row.
  EXPECT_EQ(count("financial_transactions"), before + 2);
}

// The amounts follow the market rate exactly, 40,01 x 30 = 1200,30, so the only question that can
// come is the one about the balance.
TEST_F(Exchange, BalanceQuestionOnlyBelowTheSoldAmount) {
  add_movement(cash_manager(kasa), "Income", 40, "USD");
  prompts->answer("Hayır");
  exchange(kasa, pos, "40,01", "USD", "1200,30", "TRY");
  ASSERT_EQ(boxes().size(), 1);
  EXPECT_EQ(last_box()->title, "Yetersiz Bakiye");
  EXPECT_EQ(last_box()->text, "'Ana Kasa' hesabında yeterli USD yok. Yine de devam edilsin mi?");
  // The one row is the opening income; the refusal has written nothing.
  EXPECT_EQ(legs(kasa), 1);

  // Yes: posted although it leaves the account short.
  prompts->answer("Evet");
  exchange(kasa, pos, "40,01", "USD", "1200,30", "TRY");
  EXPECT_EQ(legs(kasa), 2);
  EXPECT_EQ(legs(pos), 1);

  // Exactly what is held: no question.
  add_movement(cash_manager(kasa), "Income", 50.01, "USD");
  const auto asked = boxes().size();
  exchange(kasa, pos, "50", "USD", "1500", "TRY");
  EXPECT_EQ(boxes().size(), asked);
  // Two incomes and two outgoing legs. Selling the whole balance is posted without a question.
  EXPECT_EQ(legs(kasa), 4);
}

// The fetch has finished but brought no USD, so there is nothing to compare with. 100 USD for 1
// TRY, far from any market rate, is posted without a question. This differs from the test below,
// where the first answer is still awaited.
TEST_F(Exchange, NoKnownRateAsksNothingAboutTheRate) {
  feed->set({{"EUR", RatesFeed::price("35,0000", "35,0000")}});
  // A new manager is needed because the one from SetUp already holds the USD rate. The assignment
  // destroys that one, so finance() must be given the new pointer before the exchange runs.
  rates = feed->manager();
  rates->_fetch_all_rates();
  finance().currency_manager = rates.get();
  add_movement(cash_manager(kasa), "Income", 100, "USD");
  exchange(kasa, pos, "100", "USD", "1", "TRY");
  EXPECT_TRUE(boxes().isEmpty()) << boxes_text().join("\n").toStdString();
  EXPECT_EQ(legs(pos), 1);
}

// With nothing held and the feed's first answer still coming, the exchange is not posted unchecked:
// the shop is told the rate is on its way and the fields stay as typed.
TEST_F(Exchange, WaitsForTheFirstRatesInsteadOfPostingUnchecked) {
  testsupport::SilentPort silent;
  ASSERT_NE(silent.port(), 0);
  // Both addresses lead to the silent port, so the second source cannot supply the rates when the
  // first gives no answer.
  qputenv("RIDODA_RATES_URL", silent.url("/kurlar.json"));
  qputenv("RIDODA_RATES_FALLBACK_URL", silent.url("/today.json"));
  // Unlike in SetUp nothing is fetched beforehand, so this manager holds no rate when the exchange
  // asks for one.
  std::unique_ptr<cash::CurrencyManager> waiting = feed->manager();
  finance().currency_manager = waiting.get();
  add_movement(cash_manager(kasa), "Income", 100, "USD");
  const qint64 before = count("financial_transactions");
  // 3000 TRY is exactly the market value and 100 USD are held, so neither the rate nor the balance
  // gives a reason to stop. The refusal is due to the missing rate alone.
  exchange(kasa, pos, "100", "USD", "3000", "TRY");
  ASSERT_EQ(boxes().size(), 1);
  EXPECT_EQ(last_box()->text,
            "Kur bulunamadı: USD -> TRY\nKurlar kaynaktan alınıyor; birkaç saniye sonra yeniden deneyin.");
  // The message promises that the rates are being fetched; here that is checked against the
  // manager itself.
  EXPECT_TRUE(waiting->fetch_under_way());
  EXPECT_EQ(count("financial_transactions"), before);
  EXPECT_EQ(testsupport::part<MoneyWidgets>(*win).exchange_sold_amount->text(), "100");
  // finance() gets the fixture's manager back before the waiting one is destroyed, so its pointer
  // never refers to a deleted object.
  finance().currency_manager = rates.get();
  // Told to stop, the fetch gives up within moments.
  waiting->abandon_fetches();
  waiting.reset();
}

// Two ways for a chosen account to become unusable, told apart by the box: deleted in the database
// gives a warning, while an account without a manager in memory gives an error.
TEST_F(Exchange, DeletedAccountAndGoneManager) {
  add_movement(cash_manager(kasa), "Income", 100, "USD");
  // The fields are filled here and not by exchange(), because the deletion has to fall between the
  // choice of the account and the posting.
  choose(testsupport::part<MoneyWidgets>(*win).exchange_source_account_combo, kasa);
  choose(testsupport::part<MoneyWidgets>(*win).exchange_dest_account_combo, pos);
  testsupport::part<MoneyWidgets>(*win).exchange_sold_amount->setText("10");
  testsupport::part<MoneyWidgets>(*win).exchange_sold_currency->setCurrentText("USD");
  testsupport::part<MoneyWidgets>(*win).exchange_bought_amount->setText("300");
  testsupport::part<MoneyWidgets>(*win).exchange_bought_currency->setCurrentText("TRY");
  // Deleted elsewhere after the combo was filled.
  db().execute_non_query("UPDATE financial_accounts SET is_deleted = 1 WHERE id = %s", {pos});
  finance()._execute_exchange_transaction();
  ASSERT_TRUE(last_box());
  EXPECT_EQ(last_box()->title, "Uyarı");
  EXPECT_EQ(last_box()->text, "Hesap bulunamadı veya bu profile ait değil.");
  EXPECT_EQ(legs(kasa), 1);
  EXPECT_EQ(testsupport::part<MoneyWidgets>(*win).exchange_sold_amount->text(), "10");

  db().execute_non_query("UPDATE financial_accounts SET is_deleted = 0 WHERE id = %s", {pos});
  // Only the account is chosen again. The amounts are still in their fields from the refused
  // attempt, which is why the second posting needs no new text.
  choose(testsupport::part<MoneyWidgets>(*win).exchange_dest_account_combo, pos);
  // The account is valid again in the database, so the posting gets past that check and fails only
  // when it looks up the manager.
  testsupport::part<AppServices>(*win).card_managers->remove(pos);
  finance()._execute_exchange_transaction();
  EXPECT_EQ(last_box()->title, "Hata");
  EXPECT_EQ(last_box()->text, "Hesap bilgileri alınamadı.");
}

// The exchange reads the balance before its transaction: a failed read is an error, not a 0.
class UnreadableBalance : public cash::FinancialTransactionManager {
 public:
  using FinancialTransactionManager::FinancialTransactionManager;
  // Throws whatever cursor it is given, so a read inside a transaction fails just like one
  // outside.
  QMap<QString, double> calculate_balance(core::Cursor*) override {
    throw core::DatabaseError(QStringLiteral("Lost connection to server during query"), 2013);
  }
};

// The card is the source here, since the balance that is read is that of the account that gives
// the money.
TEST_F(Exchange, UnreadableBalanceWritesNothing) {
  UnreadableBalance broken(*testsupport::part<AppServices>(*win).data_manager, "card_transactions_" + pos);
  cash::FinancialTransactionManager* real = testsupport::part<AppServices>(*win).card_managers->value(pos);
  // The map holds plain pointers and this object lives on the stack, so it may stay there only for
  // the one call below.
  testsupport::part<AppServices>(*win).card_managers->insert(pos, &broken);
  exchange(pos, kasa, "10", "USD", "300", "TRY");
  // Put back before the first ASSERT: a failed one returns from the test at once and would leave
  // the map pointing at a destroyed object.
  testsupport::part<AppServices>(*win).card_managers->insert(pos, real);
  // One box, and it is the error. A failed read taken as 0 would have asked about the balance
  // instead, and a yes could have posted the exchange.
  ASSERT_EQ(boxes().size(), 1);
  EXPECT_EQ(last_box()->title, "Hata");
  EXPECT_TRUE(last_box()->text.startsWith("Döviz çeviri işlemi kaydedilemedi: Veritabanı hatası: "))
      << last_box()->text.toStdString();
  // Neither account has a row, so the exchange stopped before writing either leg, and the typed
  // amount is kept for another try.
  EXPECT_EQ(legs(pos), 0);
  EXPECT_EQ(legs(kasa), 0);
  EXPECT_EQ(testsupport::part<MoneyWidgets>(*win).exchange_sold_amount->text(), "10");
}

}  // namespace
}  // namespace financetest
