// The money postings on the real server: balance refusals, the locked account rows, the two legs
// of a transfer and an exchange with their events, the rate warning, and two threads moving money
// crosswise between the same two accounts.

#include "modules/cash/postings.h"

#include "core/errors.h"
#include "core/ids.h"
#include "core/records/data_manager.h"
#include "modules/cash/financial_transaction_manager.h"
#include "support/test_database.h"
#include "tests/core/test_manager_helpers.h"

#include <gtest/gtest.h>

#include <QDate>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

using cash::FinancialTransactionManager;

// Fixture with two profiles, where `dm` works for the first and the second exists to own accounts
// the first must not touch. Accounts are inserted directly, opening balances go through a manager,
// and the tests then count rows and queued events around each posting.
class Postings : public testsupport::DatabaseTest {
 protected:
  // The base set-up comes first because the lines after it already use db(). The data manager is
  // given the name of the profile added just before it.
  void SetUp() override {
    DatabaseTest::SetUp();
    profile_id = managertest::add_profile(db(), core::new_uuid(), QStringLiteral("Merkez"));
    other_profile = managertest::add_profile(db(), core::new_uuid(), QStringLiteral("Şube"));
    dm = std::make_unique<core::db::DataManager>(db(), QStringLiteral("Merkez"));
  }
  // Takes things down in reverse order of building: the managers were constructed on `*dm`, and
  // `dm` on the database, so each goes before what it was built on.
  void TearDown() override {
    managers.clear();
    dm.reset();
    DatabaseTest::TearDown();
  }

  // Writes the row with plain SQL, so a test can set up accounts in states such as deleted or
  // owned by another profile. An empty `profile` means the fixture's first profile.
  QString add_account(const QString& name, const QString& type = QStringLiteral("cash"), bool deleted = false,
                      const QString& profile = QString()) {
    const QString id = core::new_uuid();
    db().execute_non_query(
        QStringLiteral("INSERT INTO financial_accounts (id, profile_id, name, type, is_deleted) VALUES (%s, %s, %s, %s, %s)"),
        {id, profile.isEmpty() ? profile_id : profile, name, type, deleted ? 1 : 0});
    return id;
  }
  // Builds a new manager on every call, even for an account that already has one. The returned
  // reference stays valid as the vector grows, because the vector moves only the pointers. The
  // push_back is unguarded, so call this from the test's main thread only.
  FinancialTransactionManager& manager(const QString& id, const QString& type = QStringLiteral("cash")) {
    managers.push_back(std::make_unique<FinancialTransactionManager>(*dm, type + QStringLiteral("_transactions_") + id));
    return *managers.back();
  }
  // Adds the opening entry through add_item rather than a posting, so even an Expense on an empty
  // account goes in, which is how a test gets a starting debt. It leaves one transaction row
  // behind, which later counts have to include.
  void seed(FinancialTransactionManager& m, const QString& type, double amount, const QString& currency) {
    core::db::FinancialTransaction t{.transaction_date = QStringLiteral("01.12.2026"), .transaction_type = type,
                                     .original_amount = amount, .currency = currency, .base_amount = amount,
                                     .description = QStringLiteral("açılış")};
    m.add_item(t);
  }
  // The last field is the heading that opens the refusal text when the balance is too small.
  cash::DailyPosting daily(const QString& type, const QString& account, double amount,
                           const QString& currency = QStringLiteral("TRY")) {
    return {type, account, amount, currency, QStringLiteral("elle"), QStringLiteral("17.12.2026"),
            QStringLiteral("Yetersiz bakiye")};
  }
  // The text is pasted after FROM, so it carries the table name and, if wanted, a WHERE clause,
  // with its values in `params`. COUNT(*) gives a row even when nothing matches, which is why the
  // result is dereferenced unchecked.
  qint64 count(const QString& sql, const core::Params& params = {}) {
    return db().fetch_one(QStringLiteral("SELECT COUNT(*) AS n FROM ") + sql, params)->value("n").toLongLong();
  }

  QString profile_id, other_profile;
  std::unique_ptr<core::db::DataManager> dm;
  // Declared after `dm`, so these are also destroyed before it if TearDown never gets to clear
  // them.
  std::vector<std::unique_ptr<FinancialTransactionManager>> managers;
};

TEST_F(Postings, ExpenseAgainstTheBalance) {
  struct Case {
    const char* name;
    const char* type;
    double held;  // TRY income seeded; negative: an expense seeded
    double amount;
    const char* currency;
    const char* refusal;  // empty: posted
    // TRY balance expected after the attempt; for a refusal it equals the seeded amount.
    double left;
  };
  // The limit is inclusive: 1500 out of 1500 posts and leaves 0, while 1500.01 is refused. Refusal
  // texts group thousands and show decimals only when there are some, so 1500 reads 1,500 and
  // 2000.5 reads 2,000.50. A currency the account never held counts as 0. Income isn't held back
  // by a debt: -300 plus 50 leaves -250.
  const Case cases[] = {
      {"equal passes", "Expense", 1500, 1500, "TRY", "", 0},
      {"one cent more", "Expense", 1500, 1500.01, "TRY",
       "Yetersiz bakiye!\n\nMevcut: 1,500 TRY\nİstenen: 1,500.01 TRY", 1500},
      {"half more", "Expense", 1500, 2000.5, "TRY", "Yetersiz bakiye!\n\nMevcut: 1,500 TRY\nİstenen: 2,000.50 TRY", 1500},
      {"never held", "Expense", 1500, 10, "USD", "Yetersiz bakiye!\n\nMevcut: 0 USD\nİstenen: 10 USD", 1500},
      {"income on a debt", "Income", -300, 50, "TRY", "", -250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString id = add_account(QString::fromLatin1(c.name));
    FinancialTransactionManager& m = manager(id);
    // The sign of `held` picks the entry type and the amount itself is stored positive: -300
    // becomes an Expense of 300.
    seed(m, c.held < 0 ? QStringLiteral("Expense") : QStringLiteral("Income"), std::abs(c.held), QStringLiteral("TRY"));
    // Counted after seeding, so the comparison below covers the posting alone.
    const qint64 events = count("local_sync_queue");
    const auto post = [&] {
      return cash::post_daily_transaction(db(), profile_id, m,
                                          daily(QString::fromLatin1(c.type), id, c.amount, QString::fromLatin1(c.currency)));
    };
    if (*c.refusal) {
      try {
        post();
        ADD_FAILURE() << "posted";
      } catch (const core::ValidationError& refusal) {
        EXPECT_EQ(refusal.qmessage(), QString::fromUtf8(c.refusal));
      }
      EXPECT_EQ(count("local_sync_queue"), events);
      // The one row is the seeded entry.
      EXPECT_EQ(count("financial_transactions WHERE account_id = %s", {id}), 1);
    } else {
      const QString row_id = post();
      EXPECT_EQ(count("local_sync_queue WHERE record_id = %s AND action_type = 'ADD'", {row_id}), 1);
      const auto row = db().fetch_one(QStringLiteral("SELECT * FROM financial_transactions WHERE id = %s"), {row_id});
      ASSERT_TRUE(row);
      EXPECT_EQ(row->value("transaction_type").toString(), QString::fromLatin1(c.type));
      EXPECT_EQ(row->value("profile_id").toString(), profile_id);
      // A daily posting stands alone; only the paired legs of a transfer or an exchange share a
      // related id.
      EXPECT_TRUE(row->value("related_record_id").isNull());
    }
    // The 0.0 default matters for the first case: a currency spent down to nothing drops out of
    // the balance map instead of staying there as 0.
    EXPECT_DOUBLE_EQ(m.calculate_balance().value(QStringLiteral("TRY"), 0.0), c.left);
  }
}

// A deleted account and another profile's account must get the same refusal from all three kinds
// of posting.
TEST_F(Postings, MoneyNeverLandsOnAGoneAccount) {
  const QString deleted = add_account(QStringLiteral("Silinmiş"), QStringLiteral("cash"), true);
  const QString foreign = add_account(QStringLiteral("Şube Kasası"), QStringLiteral("cash"), false, other_profile);
  const QString live = add_account(QStringLiteral("Kasa"));
  // Funds the source, so the transfers of 10 below can't be refused for lack of money instead of
  // for the gone account.
  seed(manager(live), QStringLiteral("Income"), 1000, QStringLiteral("TRY"));
  const qint64 rows = count("financial_transactions");
  const qint64 events = count("local_sync_queue");
  // Only a ValidationError with this exact text passes; any other exception leaves the lambda and
  // fails the test.
  const auto refused = [&](const std::function<void()>& posting) {
    try {
      posting();
      ADD_FAILURE() << "posted";
    } catch (const core::ValidationError& refusal) {
      EXPECT_EQ(refusal.qmessage(), QStringLiteral("Hesap bulunamadı veya bu profile ait değil."));
    }
  };
  for (const QString& gone : {deleted, foreign}) {
    FinancialTransactionManager& m = manager(gone);
    refused([&] { cash::post_daily_transaction(db(), profile_id, m, daily(QStringLiteral("Income"), gone, 10)); });
    // Here the gone account is the receiving side and the source is in order, so checking the
    // source alone would not be enough.
    refused([&] {
      cash::post_account_transfer(db(), profile_id, manager(live), m,
                                  {live, gone, "Kasa", 10, "TRY", "a", "b", "17.12.2026", "Yetersiz bakiye"});
    });
    refused([&] {
      cash::post_exchange(db(), profile_id, manager(live), m,
                          {live, gone, 10, "TRY", 1, "USD", "a", "b", "17.12.2026"});
    });
  }
  // After six refused postings nothing may remain, not even the outgoing leg on the live account.
  EXPECT_EQ(count("financial_transactions"), rows);
  EXPECT_EQ(count("local_sync_queue"), events);
}

// A balance that cannot be read is a failure, never a balance of 0.
class UnreadableBalance : public FinancialTransactionManager {
 public:
  using FinancialTransactionManager::FinancialTransactionManager;
  // Fails on every call, so a posting that asks this manager for its balance meets a lost
  // connection at that point.
  QMap<QString, double> calculate_balance(core::Cursor*) override {
    throw core::DatabaseError(QStringLiteral("Lost connection to server during query"), 2013);
  }
};

TEST_F(Postings, UnreadableBalanceFailsInsteadOfRefusing) {
  const QString id = add_account(QStringLiteral("Kasa"));
  const QString other = add_account(QStringLiteral("Banka"), QStringLiteral("card"));
  // Lives on the stack instead of in `managers`; it is gone when the test body ends, before
  // TearDown releases `dm`.
  UnreadableBalance broken(*dm, QStringLiteral("cash_transactions_") + id);
  // Expense is used because it depends on the balance. Treating the failed read as 0 would give a
  // ValidationError about too little money, and EXPECT_THROW would reject that.
  EXPECT_THROW(cash::post_daily_transaction(db(), profile_id, broken, daily(QStringLiteral("Expense"), id, 1)),
               core::DatabaseError);
  EXPECT_THROW(cash::post_account_transfer(db(), profile_id, broken, manager(other, "card"),
                                           {id, other, "Kasa", 1, "TRY", "a", "b", "17.12.2026", "Yetersiz bakiye"}),
               core::DatabaseError);
  EXPECT_EQ(count("financial_transactions"), 0);
}

TEST_F(Postings, TransferWritesTwoLinkedLegs) {
  const QString cash_id = add_account(QStringLiteral("Kasa"));
  const QString card_id = add_account(QStringLiteral("Banka"), QStringLiteral("card"));
  FinancialTransactionManager& source = manager(cash_id);
  FinancialTransactionManager& dest = manager(card_id, QStringLiteral("card"));
  seed(source, QStringLiteral("Income"), 500, QStringLiteral("EUR"));

  // Moves the whole 500 EUR, so the source ends exactly at zero. The returned id is the value both
  // legs carry in related_record_id.
  const QString related = cash::post_account_transfer(
      db(), profile_id, source, dest,
      {cash_id, card_id, "Kasa", 500, "EUR", "giden", "gelen", "17.12.2026", "Yetersiz bakiye"});
  // Sorting by type fixes the order for the checks below: Expense comes before Income, so legs[0]
  // is the outgoing side.
  const core::Rows legs = db().fetch_all(
      QStringLiteral("SELECT id, account_id, transaction_type, amount, currency, description, transaction_date "
                     "FROM financial_transactions WHERE related_record_id = %s ORDER BY transaction_type"),
      {related});
  // An ASSERT, because the lines below index both legs.
  ASSERT_EQ(legs.size(), 2);
  EXPECT_EQ(legs[0].value("transaction_type").toString(), "Expense");
  EXPECT_EQ(legs[0].value("account_id").toString(), cash_id);
  EXPECT_EQ(legs[0].value("description").toString(), "giden");
  EXPECT_EQ(legs[1].value("transaction_type").toString(), "Income");
  EXPECT_EQ(legs[1].value("account_id").toString(), card_id);
  EXPECT_EQ(legs[1].value("description").toString(), "gelen");
  for (const core::Row& leg : legs) {
    EXPECT_EQ(leg.value("amount").toDouble(), 500);
    EXPECT_EQ(leg.value("currency").toString(), "EUR");
    EXPECT_EQ(leg.value("transaction_date").toDate(), QDate(2026, 12, 17));
    EXPECT_EQ(count("local_sync_queue WHERE record_id = %s AND action_type = 'ADD'", {leg.value("id")}), 1);
  }
  // Empty rather than EUR 0: the source held only EUR, and a currency that nets to zero isn't
  // listed.
  EXPECT_TRUE(source.calculate_balance().isEmpty());
  EXPECT_EQ(dest.calculate_balance().value("EUR"), 500);

  // With nothing left, even 0.01 is refused. The transfer wording differs from the daily one: it
  // joins the given heading, the source's name and the currency.
  try {
    cash::post_account_transfer(db(), profile_id, source, dest,
                                {cash_id, card_id, "Kasa", 0.01, "EUR", "", "", "17.12.2026", "Yetersiz bakiye"});
    ADD_FAILURE() << "posted";
  } catch (const core::ValidationError& refusal) {
    EXPECT_EQ(refusal.qmessage(), "Yetersiz bakiye for 'Kasa' in EUR!");
  }
  // The seeded entry and the two legs of the first transfer.
  EXPECT_EQ(count("financial_transactions"), 3);
}

TEST_F(Postings, ExchangeInsideOneAccountAndAFailingSecondLeg) {
  const QString id = add_account(QStringLiteral("Kasa"));
  FinancialTransactionManager& m = manager(id);
  // No balance is asked here: the caller asked before.
  const QString related =
      cash::post_exchange(db(), profile_id, m, m, {id, id, 100, "USD", 3300, "TRY", "çıkış", "giriş", "17.12.2026"});
  // Both legs sit on the same account, since the same manager is passed as source and destination.
  EXPECT_EQ(count("financial_transactions WHERE related_record_id = %s AND account_id = %s", {related, id}), 2);
  const QMap<QString, double> balance = m.calculate_balance();
  // The account never held USD, so the sale takes it to -100 instead of being refused.
  EXPECT_EQ(balance.value("USD"), -100);
  EXPECT_EQ(balance.value("TRY"), 3300);

  // These counts already include the two legs and the events of the exchange above.
  const qint64 rows = count("financial_transactions");
  const qint64 events = count("local_sync_queue");
  // A description longer than its TEXT column: the server refuses the second leg.
  const QString too_long(70000, QLatin1Char('x'));
  // The long text belongs to the incoming leg, so the outgoing 5 EUR leg is acceptable by itself.
  // Unchanged counts afterwards show that the legs and their events are kept or dropped together.
  EXPECT_THROW(cash::post_exchange(db(), profile_id, m, m, {id, id, 5, "EUR", 180, "TRY", "çıkış", too_long, "17.12.2026"}),
               core::DatabaseError);
  EXPECT_EQ(count("financial_transactions"), rows);
  EXPECT_EQ(count("local_sync_queue"), events);
}

TEST_F(Postings, RateWarning) {
  struct Case {
    double sold;
    const char* sold_currency;
    double bought;
    const char* bought_currency;
    std::optional<double> market;
    const char* warning;  // empty: silent
  };
  // The implied rate is bought divided by sold, and a gap of exactly 10% in either direction stays
  // silent: 3300/100 = 33 and 2700/100 = 27 against 30. 33.01 is 10.03% off and warns. The
  // percentage is cut, not rounded: 1.129 against 1 is 12.9% and prints as %12. Without a market
  // rate, or with a rate of 0, there is nothing to compare, so even 0.01 TRY per USD passes.
  const Case cases[] = {
      {100, "USD", 3300, "TRY", 30.0, ""},
      {100, "USD", 2700, "TRY", 30.0, ""},
      {100, "USD", 3301, "TRY", 30.0,
       "DİKKAT: Girdiğiniz kur piyasa değerinden %10 farklı!\n\nPiyasa Kuru: 1 USD = 30.0000 TRY\n"
       "Sizin İşleminiz: 1 USD = 33.0100 TRY\n\nİşlemi onaylıyor musunuz?"},
      {1000, "TRY", 1129, "TRY", 1.0,
       "DİKKAT: Girdiğiniz kur piyasa değerinden %12 farklı!\n\nPiyasa Kuru: 1 TRY = 1.0000 TRY\n"
       "Sizin İşleminiz: 1 TRY = 1.1290 TRY\n\nİşlemi onaylıyor musunuz?"},
      {100, "USD", 1, "TRY", std::nullopt, ""},
      {100, "USD", 1, "TRY", 0.0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bought);
    const auto warning = cash::rate_deviation_warning(c.sold, QString::fromLatin1(c.sold_currency), c.bought,
                                                      QString::fromLatin1(c.bought_currency), c.market);
    if (*c.warning)
      EXPECT_EQ(warning.value_or(QString()), QString::fromUtf8(c.warning));
    else
      EXPECT_FALSE(warning.has_value()) << warning->toStdString();
  }
}

// Two threads move 1 TRY at a time in opposite directions, so their postings can want the same two
// accounts in opposite orders. A deadlock reported as an error would count as a failure. Each
// account starts with 1000 and sends at most 200, so no transfer can fail for lack of money.
TEST_F(Postings, CrosswiseTransfersFromTwoThreads) {
  const QString a = add_account(QStringLiteral("A"));
  const QString b = add_account(QStringLiteral("B"));
  seed(manager(a), QStringLiteral("Income"), 1000, QStringLiteral("TRY"));
  seed(manager(b), QStringLiteral("Income"), 1000, QStringLiteral("TRY"));
  std::atomic<int> failures{0};
  // Each thread its own managers: only the database is shared.
  const auto run = [&](FinancialTransactionManager* from, FinancialTransactionManager* to, QString from_id,
                       QString to_id) {
    for (int i = 0; i < 200; ++i) {
      // An exception leaving a thread's function would end the whole program, so it is counted
      // here and checked after the joins.
      try {
        cash::post_account_transfer(db(), profile_id, *from, *to,
                                    {from_id, to_id, from_id, 1, "TRY", "t", "t", "17.12.2026", "Yetersiz bakiye"});
      } catch (const std::exception&) {
        ++failures;
      }
    }
  };
  // All four are created before the threads start, because manager() changes a shared vector
  // without a lock.
  FinancialTransactionManager& a1 = manager(a);
  FinancialTransactionManager& b1 = manager(b);
  FinancialTransactionManager& a2 = manager(a);
  FinancialTransactionManager& b2 = manager(b);
  std::thread forth(run, &a1, &b1, a, b);
  std::thread back(run, &b2, &a2, b, a);
  forth.join();
  back.join();
  EXPECT_EQ(failures.load(), 0);
  // Two threads, 200 transfers each, two legs per transfer: 800. The seeded entries carry no
  // related id and stay out of the count.
  EXPECT_EQ(count("financial_transactions WHERE related_record_id IS NOT NULL"), 800);
  // Each account sent 200 and received 200, so both are back at 1000; a lost or doubled leg would
  // show here.
  EXPECT_EQ(manager(a).calculate_balance().value("TRY"), 1000);
  EXPECT_EQ(manager(b).calculate_balance().value("TRY"), 1000);
}

}  // namespace
