/*
 * Runs the cash, card, transaction and scheduled-transaction managers against a test database.
 * Rows enter either as plain SQL, which fixes exactly what the table holds, or through add_item,
 * which exercises the mapping from record fields to columns; balances, lists, pages and single
 * lookups are then compared with hand-computed results or with each other. A transaction manager
 * settles its account and column names when it is built, so tests that alter the table build a new
 * one afterwards. Records carry dates as dd.MM.yyyy, while the SQL rows use yyyy-MM-dd.
 */
#include "modules/cash/account_managers.h"
#include "modules/cash/financial_transaction_manager.h"

#include "core/records/data_manager.h"
#include "core/records/records_money.h"
#include "core/decimal.h"
#include "core/errors.h"
#include "core/ids.h"
#include "support/test_database.h"
#include "tests/core/test_manager_helpers.h"

#include <QDate>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using cash::CardAccountManager;
using cash::CashAccountManager;
using cash::FinancialTransactionManager;
using cash::ScheduledTransactionManager;
using core::db::CashAccount;
using core::db::FinancialTransaction;
using core::db::ScheduledTransaction;

namespace {

// Gives a test two profiles, a DataManager bound to the first, a cash and a card account in that
// profile, and a transaction manager for the cash account. The second profile is there to show
// that its rows stay out of the first one's results.
class CashManagersTest : public testsupport::DatabaseTest {
 protected:
  void SetUp() override {
    // The base comes first, because the inserts below need its database.
    DatabaseTest::SetUp();
    profile_id_ = add_profile(QStringLiteral("Merkez"));
    other_profile_id_ = add_profile(QStringLiteral("Şube 2"));
    dm_ = std::make_unique<core::db::DataManager>(db(), QStringLiteral("Merkez"));
    // The DataManager is given a name and has to arrive at the id just inserted; if it did not,
    // the rows written under profile_id_ would be invisible to the managers and later failures
    // would mislead.
    ASSERT_EQ(dm_->profile_id, profile_id_);
    account_id_ = add_account(profile_id_, QStringLiteral("Ana Kasa"), QStringLiteral("cash"));
    other_account_id_ = add_account(profile_id_, QStringLiteral("Banka"), QStringLiteral("card"));
    // The account is named only through this key: a prefix followed by the account id.
    manager_ = std::make_unique<FinancialTransactionManager>(*dm_, QStringLiteral("cash_transactions_") + account_id_);
  }
  void TearDown() override {
    // Released in reverse order of creation: the manager was built on *dm_, and both have to be
    // gone before the base tears down the database.
    manager_.reset();
    dm_.reset();
    DatabaseTest::TearDown();
  }

  QString add_profile(const QString& name) { return managertest::add_profile(db(), core::new_uuid(), name); }
  // `type` null writes NULL.
  QString add_account(const QString& profile, const QString& name, const QVariant& type) {
    const QString id = core::new_uuid();
    db().execute_non_query(QStringLiteral("INSERT INTO financial_accounts (id, profile_id, name, type) VALUES (%s, %s, %s, %s)"),
                           {id, profile, name, type});
    return id;
  }
  // Written as the rows stand in the table, bypassing the manager's mapping.
  QString add_raw_transaction(const QString& profile, const QString& account, const QString& date,
                              const QVariant& type, const char* amount, const QString& currency,
                              int is_deleted = 0) {
    const QString id = core::new_uuid();
    // The amount goes from text to Decimal without passing through a double, so small values such
    // as 0.0011 reach the column exactly. The base amount simply repeats it, whatever the
    // currency.
    db().execute_non_query(
        QStringLiteral("INSERT INTO financial_transactions (id, profile_id, account_id, transaction_date, "
                       "transaction_type, amount, currency, base_amount, is_deleted) "
                       "VALUES (%s, %s, %s, %s, %s, %s, %s, %s, %s)"),
        {id, profile, account, date, type, QVariant::fromValue(core::Decimal::from_string(QString::fromLatin1(amount))),
         currency, QVariant::fromValue(core::Decimal::from_string(QString::fromLatin1(amount))), is_deleted});
    return id;
  }
  // The table of an older installation: the amount, the person and the related record under their
  // former names, and no soft-delete column.
  void make_table_older() {
    // CHANGE renames a column and keeps its data, but dropping related_person_id loses the links,
    // so tests call this before they write the rows they check.
    for (const char* statement : {
             "ALTER TABLE financial_transactions CHANGE amount original_amount DECIMAL(19, 4) DEFAULT 0",
             "ALTER TABLE financial_transactions DROP COLUMN related_person_id",
             "ALTER TABLE financial_transactions ADD COLUMN person_full_name VARCHAR(150)",
             "ALTER TABLE financial_transactions CHANGE related_record_id related_id CHAR(36)",
             "ALTER TABLE financial_transactions DROP COLUMN is_deleted"})
      db().execute_non_query(QString::fromLatin1(statement));
    // The column list is cached per table; without this a manager built afterwards would still be
    // told the former names. The fixture's manager_ already holds those names and does not fit the
    // altered table.
    db().invalidate_table_columns_cache(QStringLiteral("financial_transactions"));
  }
  // Leaves account_id unset, so add_item files the record under the manager's own account. The
  // record has its id from construction, which is why callers can add a const record and then look
  // it up by t.id.
  FinancialTransaction transaction(const QString& date, const QString& type, double amount, const QString& currency) {
    FinancialTransaction t;
    t.transaction_date = date;
    t.transaction_type = type;
    t.original_amount = amount;
    t.currency = currency;
    t.base_amount = amount;
    return t;
  }

  QString profile_id_, other_profile_id_, account_id_, other_account_id_;
  // Declared before manager_, which is built on it: members are destroyed in reverse order, so the
  // manager goes first even if TearDown does not run.
  std::unique_ptr<core::db::DataManager> dm_;
  std::unique_ptr<FinancialTransactionManager> manager_;
};

}  // namespace

TEST_F(CashManagersTest, DetectsTheCurrentColumns) {
  EXPECT_EQ(manager_->account_id, account_id_);
  // The record calls these fields original_amount, person_full_name and related_id; on the current
  // table they live in columns with other names.
  EXPECT_EQ(manager_->_amount_col, QStringLiteral("amount"));
  EXPECT_EQ(manager_->_person_col, QStringLiteral("related_person_id"));
  EXPECT_EQ(manager_->_related_record_col, QStringLiteral("related_record_id"));
  EXPECT_TRUE(manager_->_supports_soft_delete);
}

TEST_F(CashManagersTest, BalancePerCurrencyMatchesHandSums) {
  const QString d = QStringLiteral("2026-01-10");
  // USD: 100 + 250.75 - 30.5 - 10 (unknown type) - 5 (empty type) = 305.25
  add_raw_transaction(profile_id_, account_id_, d, QStringLiteral("Income"), "100", QStringLiteral("USD"));
  add_raw_transaction(profile_id_, account_id_, d, QStringLiteral("Income"), "250.75", QStringLiteral("USD"));
  add_raw_transaction(profile_id_, account_id_, d, QStringLiteral("Expense"), "30.5", QStringLiteral("USD"));
  // A type other than Income counts as money going out, so this transfer lowers the balance by 10.
  add_raw_transaction(profile_id_, account_id_, d, QStringLiteral("Transfer"), "10", QStringLiteral("USD"));
  add_raw_transaction(profile_id_, account_id_, d, QString(), "5", QStringLiteral("USD"));
  // Not counted: soft-deleted, another account, another profile.
  add_raw_transaction(profile_id_, account_id_, d, QStringLiteral("Income"), "1000", QStringLiteral("USD"), 1);
  add_raw_transaction(profile_id_, other_account_id_, d, QStringLiteral("Income"), "77", QStringLiteral("USD"));
  const QString foreign_account = add_account(other_profile_id_, QStringLiteral("Kasa"), QStringLiteral("cash"));
  add_raw_transaction(other_profile_id_, foreign_account, d, QStringLiteral("Income"), "88", QStringLiteral("USD"));
  // EUR nets to zero and is left out; GBP is negative; CHF 0.001 is out, TRY 0.0011 is in.
  add_raw_transaction(profile_id_, account_id_, d, QStringLiteral("Income"), "200.25", QStringLiteral("EUR"));
  add_raw_transaction(profile_id_, account_id_, d, QStringLiteral("Expense"), "200.25", QStringLiteral("EUR"));
  add_raw_transaction(profile_id_, account_id_, d, QStringLiteral("Expense"), "50", QStringLiteral("GBP"));
  // A currency is listed only when its balance is more than 0.001 away from zero, in either
  // direction; exactly 0.001 still counts as nothing.
  add_raw_transaction(profile_id_, account_id_, d, QStringLiteral("Income"), "0.001", QStringLiteral("CHF"));
  add_raw_transaction(profile_id_, account_id_, d, QStringLiteral("Income"), "0.0011", QStringLiteral("TRY"));

  const QMap<QString, double> balance = manager_->calculate_balance();
  // QMap returns its keys sorted, so the expected order is alphabetical and does not depend on the
  // order of the inserts.
  EXPECT_EQ(balance.keys(), (QStringList{QStringLiteral("GBP"), QStringLiteral("TRY"), QStringLiteral("USD")}));
  EXPECT_DOUBLE_EQ(balance.value(QStringLiteral("USD")), 305.25);
  EXPECT_DOUBLE_EQ(balance.value(QStringLiteral("GBP")), -50.0);
  EXPECT_DOUBLE_EQ(balance.value(QStringLiteral("TRY")), 0.0011);

  // The card prefix leads to an account id in the same way, and only the row of that account is
  // summed.
  FinancialTransactionManager other(*dm_, QStringLiteral("card_transactions_") + other_account_id_);
  EXPECT_EQ(other.calculate_balance(), (QMap<QString, double>{{QStringLiteral("USD"), 77.0}}));
}

TEST_F(CashManagersTest, SoftDeletedTransactionStopsCounting) {
  manager_->add_item(transaction(QStringLiteral("10.01.2026"), QStringLiteral("Income"), 500, QStringLiteral("TRY")));
  const auto gone = transaction(QStringLiteral("11.01.2026"), QStringLiteral("Income"), 120, QStringLiteral("TRY"));
  manager_->add_item(gone);
  EXPECT_DOUBLE_EQ(manager_->calculate_balance().value(QStringLiteral("TRY")), 620.0);
  // Updates name the record's field, original_amount, although the column is called amount; the
  // manager translates it. The balance moves from 500 + 120 = 620 to 500 + 150.5 = 650.5.
  ASSERT_TRUE(manager_->update_item(gone.id, {{QStringLiteral("original_amount"), 150.5}}));
  EXPECT_DOUBLE_EQ(manager_->calculate_balance().value(QStringLiteral("TRY")), 650.5);
  ASSERT_TRUE(manager_->delete_item(gone.id));
  EXPECT_DOUBLE_EQ(manager_->calculate_balance().value(QStringLiteral("TRY")), 500.0);
  // The deleted row has to vanish from both listings too, not only from the sum.
  EXPECT_EQ(manager_->get_all().size(), 1u);
  EXPECT_EQ(manager_->get_filtered_transactions().size(), 1u);
}

TEST_F(CashManagersTest, BalanceOnACursorSeesTheOpenTransaction) {
  manager_->add_item(transaction(QStringLiteral("10.01.2026"), QStringLiteral("Income"), 100, QStringLiteral("EUR")));
  // The scope commits when the lambda returns, so the two balances inside it differ and the one
  // after it agrees with the cursor's.
  db().transaction_scope([&](core::Cursor& cursor) {
    manager_->add_item(transaction(QStringLiteral("10.01.2026"), QStringLiteral("Expense"), 40, QStringLiteral("EUR")),
                       &cursor);
    // Reading on the same cursor sees the uncommitted expense: 100 - 40 = 60.
    EXPECT_DOUBLE_EQ(manager_->calculate_balance(&cursor).value(QStringLiteral("EUR")), 60.0);
    // Outside the transaction the expense is not there yet.
    EXPECT_DOUBLE_EQ(manager_->calculate_balance().value(QStringLiteral("EUR")), 100.0);
  });
  EXPECT_DOUBLE_EQ(manager_->calculate_balance().value(QStringLiteral("EUR")), 60.0);
}

// The person a transaction names is looked up inside the write's transaction: one added earlier in
// it is found, and the row carries that person's id.
TEST_F(CashManagersTest, PersonAddedInTheSameTransactionIsLinked) {
  const QString person = core::new_uuid();
  auto named = transaction(QStringLiteral("10.01.2026"), QStringLiteral("Income"), 250, QStringLiteral("TRY"));
  named.person_full_name = QStringLiteral("Yeni Müşteri");
  db().transaction_scope([&](core::Cursor& cursor) {
    // Written on the open cursor, so a lookup outside this transaction would not find the person
    // and the link would stay NULL.
    cursor.execute(QStringLiteral("INSERT INTO persons (id, profile_id, full_name) VALUES (%s, %s, %s)"),
                   {person, profile_id_, QStringLiteral("Yeni Müşteri")});
    manager_->add_item(named, &cursor);
  });
  // Read straight from the table, because the stored id is what matters here; the record would
  // only show the name.
  const auto row = db().fetch_one(QStringLiteral("SELECT related_person_id FROM financial_transactions WHERE id = %s"),
                                  {named.id});
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->value(QStringLiteral("related_person_id")).toString(), person);
}

TEST_F(CashManagersTest, FailuresReachTheCaller) {
  // A query the server refuses must not read as an account without money.
  manager_->add_item(transaction(QStringLiteral("10.01.2026"), QStringLiteral("Income"), 100, QStringLiteral("EUR")));
  // An unknown column makes the server refuse the query while the connection itself stays usable.
  manager_->_amount_col = QStringLiteral("no_such_column");
  {
    // The capture lives in its own block and ends with it, so it covers nothing but the balance
    // call.
    managertest::LogCapture log;
    EXPECT_THROW(manager_->calculate_balance(), core::DatabaseError);
    const QString prefix = QStringLiteral("SQL Bakiye hesaplama hatası (") + account_id_ + QStringLiteral("): ");
    const QStringList lines = log.lines();
    // Exactly one line may carry the prefix: the failure is logged once and then thrown, not
    // logged again on its way up.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(prefix); }), 1)
        << lines.join(QLatin1Char('\n')).toStdString();
  }

  // A fresh manager, since manager_ still holds the broken column name and would fail for the
  // wrong reason.
  FinancialTransactionManager lister(*dm_, QStringLiteral("cash_transactions_") + account_id_);
  // Renaming the date column breaks the listing, which filters and sorts by it; the error has to
  // surface instead of an empty list.
  db().execute_non_query(QStringLiteral("ALTER TABLE financial_transactions CHANGE transaction_date tx_date DATE"));
  EXPECT_THROW(lister.get_filtered_transactions(QDate(2026, 1, 1)), core::DatabaseError);
}

TEST_F(CashManagersTest, NoAccountOrNoProfilesMeansNothingToRead) {
  // This key has no account prefix, so no account id can be taken from it. Reading then gives
  // empty results and does not throw.
  FinancialTransactionManager keyless(*dm_, QStringLiteral("kasa"));
  EXPECT_FALSE(keyless.account_id.has_value());
  EXPECT_TRUE(keyless.calculate_balance().isEmpty());
  EXPECT_TRUE(keyless.get_filtered_transactions().empty());

  // An aggregate view over no profiles has nothing to read even though the key names an existing
  // account; it too must return empty without throwing.
  core::db::AggregateDataManager boss(db(), {}, {});
  FinancialTransactionManager empty_view(boss, QStringLiteral("cash_transactions_") + account_id_);
  EXPECT_TRUE(empty_view.calculate_balance().isEmpty());
  EXPECT_TRUE(empty_view.get_filtered_transactions().empty());
}

TEST_F(CashManagersTest, BossViewAddsUpEveryListedProfile) {
  add_raw_transaction(profile_id_, account_id_, QStringLiteral("2026-01-10"), QStringLiteral("Income"), "10",
                      QStringLiteral("USD"));
  // Same account id but another profile: the view selects by account across the profiles it lists,
  // so this row counts as well and the sum is 10 + 5 = 15.
  add_raw_transaction(other_profile_id_, account_id_, QStringLiteral("2026-01-11"), QStringLiteral("Income"), "5",
                      QStringLiteral("USD"));
  core::db::AggregateDataManager boss(db(), {profile_id_, other_profile_id_},
                                      {{profile_id_, QStringLiteral("Merkez")}, {other_profile_id_, QStringLiteral("Şube 2")}});
  FinancialTransactionManager view(boss, QStringLiteral("cash_transactions_") + account_id_);
  EXPECT_DOUBLE_EQ(view.calculate_balance().value(QStringLiteral("USD")), 15.0);
  EXPECT_EQ(view.get_filtered_transactions().size(), 2u);
}

TEST_F(CashManagersTest, DateRangeIsInclusiveAndNewestFirst) {
  const QString a = add_raw_transaction(profile_id_, account_id_, QStringLiteral("2026-01-05"), QStringLiteral("Income"), "1", QStringLiteral("TRY"));
  const QString b = add_raw_transaction(profile_id_, account_id_, QStringLiteral("2026-01-10"), QStringLiteral("Income"), "2", QStringLiteral("TRY"));
  const QString c = add_raw_transaction(profile_id_, account_id_, QStringLiteral("2026-01-20"), QStringLiteral("Income"), "3", QStringLiteral("TRY"));
  // A soft-deleted row on a day inside the ranges below; it must not turn up in any of them.
  add_raw_transaction(profile_id_, account_id_, QStringLiteral("2026-01-10"), QStringLiteral("Income"), "4", QStringLiteral("TRY"), 1);
  // Same day: the later created comes first.
  db().execute_non_query(QStringLiteral("UPDATE financial_transactions SET created_at = '2026-01-10 09:00:00' WHERE id = %s"), {b});
  const QString b2 = add_raw_transaction(profile_id_, account_id_, QStringLiteral("2026-01-10"), QStringLiteral("Expense"), "5", QStringLiteral("TRY"));
  // Both rows of that day get an explicit created_at, because two inserts within the same second
  // could carry equal stamps and leave their order open.
  db().execute_non_query(QStringLiteral("UPDATE financial_transactions SET created_at = '2026-01-10 17:00:00' WHERE id = %s"), {b2});

  // Keeps the order of the list, since the order is part of what is checked.
  const auto ids = [](const std::vector<FinancialTransaction>& list) {
    QStringList out;
    for (const auto& t : list) out << t.id;
    return out;
  };
  // The 20th comes first, then the 10th at 17:00 and at 09:00, then the 5th.
  EXPECT_EQ(ids(manager_->get_filtered_transactions()), (QStringList{c, b2, b, a}));
  EXPECT_EQ(ids(manager_->get_filtered_transactions(QDate(2026, 1, 10))), (QStringList{c, b2, b}));
  // With the same day at both ends the range still holds that day's rows.
  EXPECT_EQ(ids(manager_->get_filtered_transactions(QDate(2026, 1, 10), QDate(2026, 1, 10))), (QStringList{b2, b}));
  // nullopt leaves the start open; the end date of the 9th keeps out the rows of the 10th.
  EXPECT_EQ(ids(manager_->get_filtered_transactions(std::nullopt, QDate(2026, 1, 9))), (QStringList{a}));

  const auto listed = manager_->get_filtered_transactions(QDate(2026, 1, 20));
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].transaction_date, QStringLiteral("20.01.2026"));
  EXPECT_DOUBLE_EQ(listed[0].original_amount, 3.0);
  EXPECT_EQ(listed[0].account_id, account_id_);
}

TEST_F(CashManagersTest, RecordsRoundTripThroughTheRenamedColumns) {
  const QString person = core::new_uuid();
  db().execute_non_query(QStringLiteral("INSERT INTO persons (id, profile_id, full_name) VALUES (%s, %s, %s)"),
                         {person, profile_id_, QStringLiteral("Ayşe Yılmaz")});

  // The amount uses four decimals, so any rounding on the way to the table and back would show.
  auto named = transaction(QStringLiteral("15.01.2026"), QStringLiteral("Income"), 1234.5678, QStringLiteral("USD"));
  named.person_full_name = QStringLiteral("Ayşe Yılmaz");
  named.related_id = QStringLiteral("sale-1");
  named.description = QStringLiteral("Satış tahsilatı");
  manager_->add_item(named);

  // Nobody has this name. The write goes through all the same, and the person link is stored as
  // NULL.
  auto unknown = transaction(QStringLiteral("15.01.2026"), QStringLiteral("Expense"), 1, QStringLiteral("USD"));
  unknown.person_full_name = QStringLiteral("Kimse Değil");
  manager_->add_item(unknown);

  // An account set on the record wins over the manager's own.
  auto elsewhere = transaction(QStringLiteral("15.01.2026"), QStringLiteral("Income"), 2, QStringLiteral("USD"));
  elsewhere.account_id = other_account_id_;
  manager_->add_item(elsewhere);

  // Reads the columns by their real names, so that a mistake made alike in writing and reading
  // cannot cancel itself out.
  const auto row = db().fetch_one(QStringLiteral("SELECT * FROM financial_transactions WHERE id = %s"), {named.id});
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->value(QStringLiteral("related_person_id")).toString(), person);
  EXPECT_EQ(row->value(QStringLiteral("related_record_id")).toString(), QStringLiteral("sale-1"));
  EXPECT_EQ(row->value(QStringLiteral("account_id")).toString(), account_id_);
  // The stored amount is compared as an exact decimal, not through a double.
  EXPECT_EQ(row->value(QStringLiteral("amount")).value<core::Decimal>(), core::Decimal::from_string(QStringLiteral("1234.5678")));
  EXPECT_EQ(row->value(QStringLiteral("transaction_date")).toDate(), QDate(2026, 1, 15));

  const auto unknown_row = db().fetch_one(QStringLiteral("SELECT related_person_id FROM financial_transactions WHERE id = %s"), {unknown.id});
  EXPECT_TRUE(unknown_row->value(QStringLiteral("related_person_id")).isNull());
  const auto elsewhere_row = db().fetch_one(QStringLiteral("SELECT account_id FROM financial_transactions WHERE id = %s"), {elsewhere.id});
  EXPECT_EQ(elsewhere_row->value(QStringLiteral("account_id")).toString(), other_account_id_);

  // Now the same row through the mapping: the name comes back by way of the person's id, the date
  // in the record's own format.
  const auto back = manager_->find_by_id(named.id);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->person_full_name, QStringLiteral("Ayşe Yılmaz"));
  EXPECT_EQ(back->related_id, QStringLiteral("sale-1"));
  EXPECT_DOUBLE_EQ(back->original_amount, 1234.5678);
  EXPECT_EQ(back->transaction_date, QStringLiteral("15.01.2026"));
  EXPECT_EQ(back->description, QStringLiteral("Satış tahsilatı"));
  EXPECT_EQ(back->created_at.size(), 19);  // "YYYY-MM-DD HH:MM:SS"

  // A person deleted since still gives the name; one removed from the table gives none.
  db().execute_non_query(QStringLiteral("UPDATE persons SET is_deleted = 1 WHERE id = %s"), {person});
  // The name is looked up at reading time and includes soft-deleted people, so old transactions
  // keep showing whom they were with.
  EXPECT_EQ(manager_->find_by_id(named.id)->person_full_name, QStringLiteral("Ayşe Yılmaz"));
  db().execute_non_query(QStringLiteral("DELETE FROM persons WHERE id = %s"), {person});
  // The transaction itself is still found; only its name is absent.
  EXPECT_FALSE(manager_->find_by_id(named.id)->person_full_name.has_value());
}

TEST_F(CashManagersTest, ListsNameTheirPeopleAsSingleLookupsDoInAFewStatements) {
  // A person of this profile (also referred to in upper case), one of another profile, one whose
  // name is NULL and an id without a row: each listing must agree with find_by_id row for row.
  const QString ayse = core::new_uuid(), stranger = core::new_uuid(), nameless = core::new_uuid();
  db().execute_non_query(QStringLiteral("INSERT INTO persons (id, profile_id, full_name) VALUES (%s, %s, %s), "
                                        "(%s, %s, %s), (%s, %s, NULL)"),
                         {ayse, profile_id_, QStringLiteral("Ayşe Yılmaz"), stranger, other_profile_id_,
                          QStringLiteral("Başka Şube"), nameless, profile_id_});
  // Six references are dealt out in turn over 60 rows, ten rows for each. The empty one at the end
  // is stored as NULL.
  const QStringList refs{ayse, ayse.toUpper(), stranger, nameless, core::new_uuid(), QString()};
  for (int i = 0; i < 60; ++i) {
    const QString id = add_raw_transaction(profile_id_, account_id_, QStringLiteral("2026-01-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                                           QStringLiteral("Income"), "1.00", QStringLiteral("TRY"));
    const QString ref = refs.at(i % refs.size());
    // Written by SQL, because the manager would derive the link from a name and could not produce
    // an upper-case, foreign or dangling id.
    db().execute_non_query(QStringLiteral("UPDATE financial_transactions SET related_person_id = %s WHERE id = %s"),
                           {ref.isEmpty() ? QVariant() : QVariant(ref), id});
  }
  const auto statements = [&] {
    // This counter covers the whole server, so SELECTs of other clients during the test would be
    // counted as well.
    return db().fetch_one(QStringLiteral("SHOW GLOBAL STATUS LIKE 'Com_select'"))->value(QStringLiteral("Value")).toLongLong();
  };
  // Nothing but get_all may run between the two readings, or its statements would be charged to
  // the listing.
  const qint64 before = statements();
  const auto all = manager_->get_all();
  const qint64 used = statements() - before - 1;
  ASSERT_EQ(all.size(), 60U);
  // One name lookup per row would take about 60 statements, so a limit of 3 holds only if the
  // names are fetched together.
  EXPECT_LE(used, 3);
  // Page 2 of 25 holds 25 of the rows, while the total still counts all 60.
  const auto [page, total] = manager_->get_page(2, 25);
  EXPECT_EQ(total, 60);
  const auto ranged = manager_->get_filtered_transactions();
  // Pointers let the loop go over the three lists without copying them.
  for (const auto* list : {&all, &page, &ranged}) {
    int named = 0;
    for (const FinancialTransaction& t : *list) {
      const auto single = manager_->find_by_id(t.id);
      ASSERT_TRUE(single);
      // Both sides are optionals, so two missing names are equal and a name on one side only is a
      // mismatch.
      EXPECT_EQ(t.person_full_name, single->person_full_name);
      if (t.person_full_name) {
        // The only name that may appear: the person of the other profile must stay unnamed, just
        // like the NULL name and the id without a row.
        EXPECT_EQ(*t.person_full_name, QStringLiteral("Ayşe Yılmaz"));
        ++named;
      }
    }
    // Ten rows with the plain id and ten with the upper-case one make 20 names. How many of them
    // land on the page depends on the sort order, so the page is left out.
    if (list != &page) {
      EXPECT_EQ(named, 20);
    }
  }
}

TEST_F(CashManagersTest, AccountKindsAreToldApartByType) {
  // The type is compared without regard to case, and an empty or NULL type counts as cash. A
  // leading blank is not trimmed, so " cash" belongs to neither kind, and the same goes for
  // "wallet".
  const QString upper = add_account(profile_id_, QStringLiteral("Büyük"), QStringLiteral("Cash"));
  // QString("") is empty but not null, unlike the null variant on the next line.
  const QString empty = add_account(profile_id_, QStringLiteral("Boş"), QString(""));
  const QString null_type = add_account(profile_id_, QStringLiteral("Null"), QVariant());
  const QString card_upper = add_account(profile_id_, QStringLiteral("KART"), QStringLiteral("CARD"));
  add_account(profile_id_, QStringLiteral("Boşluklu"), QStringLiteral(" cash"));
  add_account(profile_id_, QStringLiteral("Diğer"), QStringLiteral("wallet"));
  add_account(other_profile_id_, QStringLiteral("Yabancı"), QStringLiteral("cash"));

  CashAccountManager cash_accounts(*dm_);
  CardAccountManager card_accounts(*dm_);
  // Sorted here because the ids are random, so only the set of records can be compared.
  const auto ids = [](const auto& records) {
    QStringList out;
    for (const auto& r : records) out << r.id;
    out.sort();
    return out;
  };
  QStringList expected_cash{account_id_, upper, empty, null_type};
  expected_cash.sort();
  QStringList expected_card{other_account_id_, card_upper};
  expected_card.sort();
  EXPECT_EQ(ids(cash_accounts.get_all()), expected_cash);
  EXPECT_EQ(ids(card_accounts.get_all()), expected_card);

  // Single lookups apply the same split as the lists: a cash account is not found through the card
  // manager, even by its exact id.
  EXPECT_TRUE(cash_accounts.find_by_id(upper).has_value());
  EXPECT_FALSE(card_accounts.find_by_id(upper).has_value());
  EXPECT_TRUE(card_accounts.find_by_attribute(QStringLiteral("name"), QStringLiteral("Banka")).has_value());
  EXPECT_FALSE(cash_accounts.find_by_attribute(QStringLiteral("name"), QStringLiteral("Banka")).has_value());
  const auto [page, total] = cash_accounts.get_page(1, 50);
  EXPECT_EQ(ids(page), expected_cash);
  // Eight accounts of this profile, of all types, against four on the page; the account of the
  // other profile is not counted.
  EXPECT_EQ(total, 8);  // the count is of every row of the table in the profile

  // Written through the managers, each kind keeps its type.
  CashAccount drawer;
  // Only the name is set here; the stored row must carry the type "cash" all the same, or the
  // account would depend on the rule for empty types.
  drawer.name = QStringLiteral("Çekmece");
  cash_accounts.add_item(drawer);
  EXPECT_EQ(db().fetch_one(QStringLiteral("SELECT type FROM financial_accounts WHERE id = %s"), {drawer.id})
                ->value(QStringLiteral("type")).toString(),
            QStringLiteral("cash"));
  EXPECT_TRUE(cash_accounts.find_by_id(drawer.id).has_value());
}

TEST_F(CashManagersTest, PendingScheduledTransactions) {
  ScheduledTransactionManager scheduled(*dm_);
  // Builds otherwise equal items, so that status and description are all that tells them apart.
  const auto item = [&](const QString& status, const QString& description) {
    ScheduledTransaction t;
    t.due_date = QStringLiteral("01.02.2026");
    t.transaction_type = QStringLiteral("Expense");
    t.amount = 250;
    t.currency = QStringLiteral("TRY");
    t.description = description;
    t.target = account_id_;
    t.status = status;
    return t;
  };
  const auto pending = item(QStringLiteral("Pending"), QStringLiteral("Kira"));
  scheduled.add_item(pending);
  // Two decoys next to the pending one: this one is completed, the next is pending but
  // soft-deleted. The third, inserted by SQL, is pending in another profile.
  scheduled.add_item(item(QStringLiteral("Completed"), QStringLiteral("Ödendi")));
  const auto removed = item(QStringLiteral("Pending"), QStringLiteral("Silinen"));
  scheduled.add_item(removed);
  ASSERT_TRUE(scheduled.delete_item(removed.id));
  db().execute_non_query(
      QStringLiteral("INSERT INTO scheduled_transactions (id, profile_id, due_date, status) VALUES (%s, %s, '2026-02-01', 'Pending')"),
      {core::new_uuid(), other_profile_id_});

  // Of the four rows only "Kira" passes the three conditions: pending, not deleted, of this
  // profile.
  const auto list = scheduled.get_pending_transactions();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].id, pending.id);
  EXPECT_EQ(list[0].due_date, QStringLiteral("01.02.2026"));
  EXPECT_DOUBLE_EQ(list[0].amount, 250.0);
  EXPECT_EQ(list[0].target, account_id_);
}

TEST_F(CashManagersTest, OlderColumnNamesAreFollowed) {
  // Has to come before the manager is built, since the column names are settled at that point.
  make_table_older();

  FinancialTransactionManager old(*dm_, QStringLiteral("cash_transactions_") + account_id_);
  EXPECT_EQ(old._amount_col, QStringLiteral("original_amount"));
  EXPECT_EQ(old._person_col, QStringLiteral("person_full_name"));
  EXPECT_EQ(old._related_record_col, QStringLiteral("related_id"));
  EXPECT_FALSE(old._supports_soft_delete);

  auto t = transaction(QStringLiteral("03.02.2026"), QStringLiteral("Income"), 42.5, QStringLiteral("EUR"));
  // This table stores the name itself, so no person has to exist for it. The surrounding blanks
  // are trimmed before writing.
  t.person_full_name = QStringLiteral("  Mehmet Öz ");
  t.related_id = QStringLiteral("rec-9");
  old.add_item(t);
  old.add_item(transaction(QStringLiteral("04.02.2026"), QStringLiteral("Expense"), 2.5, QStringLiteral("EUR")));

  const auto row = db().fetch_one(QStringLiteral("SELECT * FROM financial_transactions WHERE id = %s"), {t.id});
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->value(QStringLiteral("person_full_name")).toString(), QStringLiteral("Mehmet Öz"));
  EXPECT_EQ(row->value(QStringLiteral("related_id")).toString(), QStringLiteral("rec-9"));
  EXPECT_EQ(row->value(QStringLiteral("original_amount")).value<core::Decimal>(), core::Decimal::from_string(QStringLiteral("42.5")));

  // 42.5 - 2.5 = 40, summed over original_amount and without a soft-delete condition, as the table
  // has no such column.
  EXPECT_DOUBLE_EQ(old.calculate_balance().value(QStringLiteral("EUR")), 40.0);
  const auto listed = old.get_filtered_transactions();
  ASSERT_EQ(listed.size(), 2u);
  // Newest first puts the record of 3 February second, after the one of 4 February.
  EXPECT_EQ(listed[1].person_full_name, QStringLiteral("Mehmet Öz"));
  EXPECT_EQ(listed[1].related_id, QStringLiteral("rec-9"));
  EXPECT_DOUBLE_EQ(listed[1].original_amount, 42.5);
}

TEST_F(CashManagersTest, PeriodReadsMapEachRowAsTheRowMapDoes) {
  // The period reads map the connector's cells straight into records: each must equal what the
  // row map gives, on today's table and on an older one; the totals read must give the same type,
  // amount, currency and link in the same order.
  const QString person = core::new_uuid();
  db().execute_non_query(QStringLiteral("INSERT INTO persons (id, profile_id, full_name) VALUES (%s, %s, %s)"),
                         {person, profile_id_, QStringLiteral("Ayşe Yılmaz")});
  // Writes three rows of different make: one with its optional fields filled, one with a tiny
  // amount and no extras, and one with an unlisted type, a negative amount and null texts. It
  // takes the manager as a parameter so that both table layouts get the same data.
  const auto fill = [&](FinancialTransactionManager& manager) {
    auto named = transaction(QStringLiteral("15.01.2026"), QStringLiteral("Income"), 1234.5678, QStringLiteral("USD"));
    named.person_full_name = QStringLiteral("Ayşe Yılmaz");
    named.related_id = QStringLiteral("line-1");
    named.description = QStringLiteral("Satış tahsilatı");
    manager.add_item(named);
    manager.add_item(transaction(QStringLiteral("28.03.2026"), QStringLiteral("Expense"), 0.0001, QStringLiteral("TRY")));
    auto odd = transaction(QStringLiteral("29.03.2026"), QStringLiteral("Transfer"), -7, QString());
    odd.description = QString();
    manager.add_item(odd);
    // A clock stamp in Istanbul's last clock change and a NULL one.
    db().execute_non_query(QStringLiteral("UPDATE financial_transactions SET created_at = '2016-09-07 00:30:00', "
                                          "updated_at = NULL WHERE id = %s"),
                           {odd.id});
  };
  // Takes the list by value, so the sorting leaves the caller's order alone; that order is needed
  // again for the amounts.
  const auto by_id = [](std::vector<FinancialTransaction> list) {
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    return list;
  };
  // Holds the period listing against get_all, which goes through the row map, and then the period
  // amounts against the listing.
  const auto check = [&](FinancialTransactionManager& manager) {
    const auto listed = manager.get_filtered_transactions(QDate(2026, 1, 1), QDate(2026, 12, 31));
    const auto whole = by_id(manager.get_all());
    const auto cells = by_id(listed);
    // These are ASSERTs because the loop indexes both lists; they also show that the range covers
    // the three rows.
    ASSERT_EQ(cells.size(), 3u);
    ASSERT_EQ(whole.size(), cells.size());
    // Compares the records as lists of pairs, so a failure prints the fields that differ.
    for (std::size_t i = 0; i < whole.size(); ++i) EXPECT_EQ(core::db::to_pairs(cells[i]), core::db::to_pairs(whole[i]));
    const auto amounts = manager.get_period_amounts(QDate(2026, 1, 1), QDate(2026, 12, 31));
    // The comparison uses the unsorted listing, because the amounts must come in the same order
    // and not merely hold the same rows.
    ASSERT_EQ(amounts.size(), listed.size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
      EXPECT_EQ(amounts[i].transaction_type, listed[i].transaction_type);
      // Exact equality is right here: both doubles come from the same stored value, so any
      // difference means the two mappings diverge.
      EXPECT_EQ(amounts[i].original_amount, listed[i].original_amount);
      EXPECT_EQ(amounts[i].currency, listed[i].currency);
      EXPECT_EQ(amounts[i].related_id, listed[i].related_id);
    }
  };
  fill(*manager_);
  check(*manager_);

  // The first round's rows have to go, or the second check would find six instead of three. The
  // person stays.
  db().execute_non_query(QStringLiteral("DELETE FROM financial_transactions"));
  make_table_older();
  // Built after the change so that it picks up the former column names; manager_ must not be used
  // from here on.
  FinancialTransactionManager old(*dm_, QStringLiteral("cash_transactions_") + account_id_);
  fill(old);
  check(old);
}
