// The reports' reads through the server give what the whole-table reads gave: profit and loss,
// the general report's accounts panel a page at a time and its depot holdings, over real rows.

#include "core/config.h"
#include "core/ids.h"
#include "modules/cash/financial_transaction_manager.h"
#include "modules/crm/customer_history_manager.h"
#include "modules/reports/general_report_balances.h"
#include "modules/reports/general_report_depot.h"
#include "modules/reports/general_report_pages.h"
#include "modules/reports/profit_loss_report.h"
#include "modules/reports/standard_reports.h"
#include "modules/sales/sale_manager.h"
#include "modules/stock/stock_manager.h"
#include "tests/core/scoped_env.h"
#include "tests/modules/test_profile_db.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using reports::general::AccountsPanelState;
using reports::general::BalanceMap;
using reports::general::DepotHoldings;

// Holds one profile with one cash account and the managers that both ways of reading go through,
// so a difference between two results comes from the reading and not from the data. Rows are
// inserted with plain SQL, which lets a test store dates, NULLs and padded texts exactly as it
// needs them.
class ReportReadsDb : public managertest::ProfileDb {
 protected:
  ReportReadsDb() : ProfileDb(QStringLiteral("33333333-3333-4333-8333-333333333333"), QStringLiteral("Kuyumcu")) {}
  void SetUp() override {
    ProfileDb::SetUp();
    // The id is made before the managers because it goes both into the account's row and into the
    // name that the transaction manager is built with.
    account_id = core::new_uuid();
    db().execute_non_query(
        QStringLiteral("INSERT INTO financial_accounts (id, profile_id, name, type) VALUES (%s, %s, 'Kasa', 'cash')"),
        {account_id, pid});
    sales = std::make_unique<sales::SaleManager>(*dm);
    ledger = std::make_unique<crm::CustomerHistoryManager>(*dm);
    account = std::make_unique<cash::FinancialTransactionManager>(*dm, QStringLiteral("cash_transactions_") + account_id);
    gold = std::make_unique<stock::StockManager>(*dm, QStringLiteral("Product"));
    scrap = std::make_unique<stock::StockManager>(*dm, QStringLiteral("Scrap"));
    coins = std::make_unique<stock::StockManager>(*dm, QStringLiteral("Ziynet"));
  }
  void TearDown() override {
    // The managers were built on *dm, so they go before the base tears down, in reverse order of
    // creation.
    coins.reset();
    scrap.reset();
    gold.reset();
    account.reset();
    ledger.reset();
    sales.reset();
    ProfileDb::TearDown();
  }

  // The panel over `first`..`last` folded from the whole ledger read at once, and as the report
  // reads it.
  struct PanelPair {
    // Both members have the same type, so any helper that prints a panel can be applied to either
    // side.
    AccountsPanelState whole;
    AccountsPanelState read;
  };
  // The whole side fetches the ledger from the year 1000 up to the last day and folds it in
  // memory; the read side gets the manager and does its own fetching. Both are given the same
  // start and end, so their rows, balances and totals must agree.
  PanelPair whole_and_read(const QDate& first, const QDate& last) {
    const QDateTime start(first, QTime(0, 0));
    const QDateTime end(last, QTime(0, 0));
    // The fetch runs to 23:59:59 of the last day, since `end` itself is that day's midnight and
    // would cut off the lines stamped later in the day.
    PanelPair pair{reports::general::build_accounts_panel(
                       ledger->get_all_in_period(QDateTime(QDate(1000, 1, 1), QTime(0, 0)), QDateTime(last, QTime(23, 59, 59))),
                       start, end, std::nullopt),
                   reports::general::read_accounts_panel(ledger.get(), start, end, std::nullopt)};
    return pair;
  }
  // The date is a QVariant so that a sale can be stored with none, and the total is text so that
  // it reaches the column without passing through a double. The returned id is what add_event()
  // takes as `related`.
  QString add_sale(const QVariant& date, const QString& customer, const QString& total, const QString& currency,
                   const QString& products, int deleted = 0) {
    const QString id = core::new_uuid();
    db().execute_non_query(
        QStringLiteral("INSERT INTO sales (id, profile_id, sale_date, customer_full_name, total_amount, currency, "
                       "products_json, is_deleted) VALUES (%s, %s, %s, %s, %s, %s, %s, %s)"),
        {id, pid, date, customer, total, currency, products, deleted});
    return id;
  }
  // Returns the id it was given, so the call can stand directly as the event_id argument of
  // add_money(). The event's own date is fixed at 1 March 2025, whatever the date of the money
  // linked to it.
  QString add_event(const QString& id, const QString& event_type, const QVariant& related) {
    db().execute_non_query(
        QStringLiteral("INSERT INTO customer_history_events (id, profile_id, person_full_name, event_date, event_type, "
                       "description, currency, related_id) VALUES (%s, %s, 'Ali', '2025-03-01 10:00:00', %s, '', "
                       "'TRY', %s)"),
        {id, pid, event_type, related});
    return id;
  }
  // The link runs from the money to the event through related_record_id, and from the event to the
  // sale through related_id. base_amount repeats the amount in any currency, so a 25 EUR income is
  // stored with a base of 25.
  void add_money(const QString& date, const QString& type, const QString& amount, const QString& currency,
                 const QVariant& event_id) {
    db().execute_non_query(
        QStringLiteral("INSERT INTO financial_transactions (id, profile_id, account_id, transaction_date, "
                       "transaction_type, amount, currency, base_amount, description, related_record_id, created_at) "
                       "VALUES (%s, %s, %s, %s, %s, %s, %s, %s, '', %s, NOW())"),
        {core::new_uuid(), pid, account_id, date, type, amount, currency, amount, event_id});
  }

  QString account_id;
  std::unique_ptr<sales::SaleManager> sales;
  std::unique_ptr<crm::CustomerHistoryManager> ledger;
  std::unique_ptr<cash::FinancialTransactionManager> account;
  std::unique_ptr<stock::StockManager> gold;
  std::unique_ptr<stock::StockManager> scrap;
  std::unique_ptr<stock::StockManager> coins;
};

QStringList rows_of(const reports::ProfitLossReport& report) {
  QStringList rows;
  for (const reports::ProfitLossRow& row : report.rows)
    rows << QStringList{row.sale_date, row.customer_full_name, row.sale_amount.to_string(), row.currency,
                        row.cost.to_string(), row.margin_text()}
                .join(QLatin1Char('/'));
  // Sorted, so the comparison covers which rows are there and what they hold, not the order they
  // came in.
  rows.sort();
  return rows;
}

// Every period the whole read is asked for, from the first day to the last, both included.
TEST_F(ReportReadsDb, ProfitAndLossReadsWhatTheWholeTablesGave) {
  // Three sales fall inside March, two of them on its first and last day. The others lie one day
  // before it, one day after it, have no date, or are deleted.
  const QString in_period = add_sale("2025-03-01", "Ali", "1000", "TRY", R"([{"quantity": 1, "purchase_price_base": 400}])");
  add_sale("2025-03-31", "Veli", "100", "USD", R"([{"quantity": 2, "purchase_price_base": 30}])");
  add_sale("2025-03-15", "Ece", "50", "GBP", "[]");
  add_sale("2025-02-28", "Can", "700", "TRY", "[]");
  const QString after = add_sale("2025-04-01", "Ali", "500", "TRY", R"([{"quantity": 1, "purchase_price_base": 100}])");
  add_sale(QVariant(), "Tarihsiz", "900", "TRY", "[]");
  add_sale("2025-03-10", "Silinmiş", "300", "TRY", "[]", 1);

  // The link rule's cases: a point-of-sale event whatever its sale, an event of a period sale,
  // one of a sale outside, no event, an id the ledger does not hold, and an id that differs from
  // the ledger's in letter case only, which the whole read never matched.
  const QString upper = core::new_uuid().toUpper();
  // The event points at the April sale, yet its type alone keeps the 300 out of March's revenue as
  // long as the ledger is read.
  add_money("2025-03-02", "Income", "300", "TRY", add_event(core::new_uuid(), "Product Satis (POS)", after));
  add_money("2025-03-01", "Income", "1000", "TRY", add_event(core::new_uuid(), "Tahsilat", in_period));
  // The same April sale under an ordinary event type: the sale is outside March, so the 40 counts
  // there as an income of its own.
  add_money("2025-03-31", "Income", "40", "TRY", add_event(core::new_uuid(), "Tahsilat", after));
  add_money("2025-03-07", "Income", "25", "EUR", QVariant());
  add_money("2025-03-08", "Income", "15", "TRY", core::new_uuid());
  // The event is stored under the upper-case id while the money row carries it in lower case. A
  // lookup that ignores case would find the event, tie the 60 to a March sale and drop it from
  // revenue.
  add_money("2025-03-09", "Income", "60", "TRY", add_event(upper, "Tahsilat", in_period).toLower());
  add_money("2025-03-31", "Expense", "2000", "TRY", QVariant());
  add_money("2025-02-28", "Expense", "5", "USD", QVariant());
  add_money("2025-04-01", "Income", "9", "TRY", QVariant());

  struct Period {
    QDate first;
    QDate last;
  };
  // Besides March there are single days at both of its edges, spans crossing the edges, a year
  // without rows, a period whose first day is after its last, and one wide enough for every dated
  // row.
  const Period periods[] = {
      {QDate(2025, 3, 1), QDate(2025, 3, 31)},  {QDate(2025, 3, 1), QDate(2025, 3, 1)},
      {QDate(2025, 3, 31), QDate(2025, 3, 31)}, {QDate(2025, 2, 28), QDate(2025, 3, 1)},
      {QDate(2025, 3, 31), QDate(2025, 4, 1)},  {QDate(2024, 1, 1), QDate(2024, 12, 31)},
      {QDate(2025, 4, 1), QDate(2025, 3, 1)},   {QDate(2000, 1, 1), QDate(2030, 12, 31)},
  };
  // There is no source of rates behind this object, so amounts in USD, EUR and GBP cannot be
  // turned into TRY and the totals keep a part for each currency.
  const reports::DisplayRates rates(nullptr, QStringLiteral("TRY"));
  const std::vector<cash::FinancialTransactionManager*> accounts{account.get()};
  for (const Period& period : periods) {
    SCOPED_TRACE((period.first.toString(Qt::ISODate) + " - " + period.last.toString(Qt::ISODate)).toStdString());
    // The reference side takes full tables of sales and events and leaves the choice of period to
    // the builder; gather_transactions gets the period itself.
    const reports::ProfitLossReport whole = reports::build_profit_loss_report(
        sales->get_all(), reports::index_history_events(ledger->get_all()),
        reports::gather_transactions(accounts, period.first, period.last), period.first, period.last, rates);
    const reports::ProfitLossReport read =
        reports::read_profit_loss_report(*sales, ledger.get(), accounts, period.first, period.last, rates);
    EXPECT_EQ(rows_of(read), rows_of(whole));
    EXPECT_EQ(read.total_revenue.text(QStringLiteral("TRY")), whole.total_revenue.text(QStringLiteral("TRY")));
    EXPECT_EQ(read.total_cogs, whole.total_cogs);
    EXPECT_EQ(read.total_expenses.text(QStringLiteral("TRY")), whole.total_expenses.text(QStringLiteral("TRY")));
    EXPECT_EQ(read.net_profit().text(QStringLiteral("TRY")), whole.net_profit().text(QStringLiteral("TRY")));
    // The sale without a date is reported for each of these periods, even the empty and the
    // reversed one, because no period can claim or exclude it.
    EXPECT_EQ(read.undated_sales, 1);
    EXPECT_EQ(whole.undated_sales, 1);
  }
  // Each currency without a rate stays apart; the case-only id counts as an income of its own.
  const reports::ProfitLossReport march =
      reports::read_profit_loss_report(*sales, ledger.get(), accounts, QDate(2025, 3, 1), QDate(2025, 3, 31), rates);
  // The TRY part is the 1,000 sale plus the incomes 40, 15 and 60, which are tied to no sale of
  // March: 1,115. The 300 of the counter sale and the 1,000 collected for the March sale are left
  // out, as they would count the same money twice.
  EXPECT_EQ(march.total_revenue.text(QStringLiteral("TRY")), QStringLiteral("1,115 TRY | 25 EUR | 50 GBP | 100 USD"));

  // Without a ledger no income pays for a sale.
  const reports::ProfitLossReport unlinked =
      reports::read_profit_loss_report(*sales, nullptr, accounts, QDate(2025, 3, 1), QDate(2025, 3, 31), rates);
  // With no ledger the two linked incomes come back in: 1,115 + 300 + 1,000 = 2,415 TRY. The other
  // currencies do not move, since none of their incomes had a link.
  EXPECT_EQ(unlinked.total_revenue.text(QStringLiteral("TRY")), QStringLiteral("2,415 TRY | 25 EUR | 50 GBP | 100 USD"));
}

// ---- the accounts panel, a page at a time ----

QStringList panel_lines(const AccountsPanelState& state) {
  // Keeps the panel's own order and puts each event's id before its balance, so a line that is
  // missing, doubled or out of place shows up. The balance is the formatted one, with its
  // rounding.
  QStringList lines;
  for (const reports::general::AccountLedgerRow& row : state.rows)
    lines << row.event_id + QLatin1Char('/') + reports::general::format_balance_summary(row.balance);
  return lines;
}

// Lines around a moment that holds more lines than one page, so pages end inside a moment and
// between moments, over several persons and two currencies.
TEST_F(ReportReadsDb, AccountsPanelPageByPageMatchesTheWholeLedger) {
  db().execute_non_query(QStringLiteral(
      "INSERT INTO customer_history_events (id, profile_id, person_full_name, event_date, event_type, description, "
      "debt_original, credit_original, currency) "
      "WITH d AS (SELECT 0 AS x UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 "
      "UNION ALL SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL SELECT 8 UNION ALL SELECT 9), "
      "n AS (SELECT a.x * 1000 + b.x * 100 + c.x * 10 + e.x + 1 + f.x * 10000 AS i FROM d a, d b, d c, d e, d f "
      "WHERE f.x < 2 AND a.x * 1000 + b.x * 100 + c.x * 10 + e.x + 1 + f.x * 10000 <= 12000) "
      "SELECT UUID(), %s, CONCAT('Kişi ', i MOD 7), "
      "CASE WHEN i <= 3000 THEN '2025-02-20 09:00:00' + INTERVAL i MINUTE "
      "WHEN i <= 9000 THEN '2025-03-10 12:00:00' "
      "ELSE '2025-03-31 23:59:59' - INTERVAL (i - 9000) MINUTE END, "
      "'Elden', 'Elden', i MOD 11, i MOD 7, IF(i MOD 3 = 0, 'USD', 'TRY') FROM n"),
                         {pid});
  struct Period {
    QDate first;
    QDate last;
  };
  // March has February's lines before it as an opening balance, 10 March holds nothing but the
  // crowded second, February starts with no earlier lines, and January comes before the whole
  // ledger and must give an empty panel on both sides.
  const Period periods[] = {
      {QDate(2025, 3, 1), QDate(2025, 3, 31)},
      {QDate(2025, 3, 10), QDate(2025, 3, 10)},
      {QDate(2025, 2, 1), QDate(2025, 2, 28)},
      {QDate(2025, 1, 1), QDate(2025, 1, 31)},
  };
  for (const Period& period : periods) {
    SCOPED_TRACE((period.first.toString(Qt::ISODate) + " - " + period.last.toString(Qt::ISODate)).toStdString());
    const auto [whole, read] = whole_and_read(period.first, period.last);
    EXPECT_EQ(read.rows.size(), whole.rows.size());
    // The ids come from UUID(), so lines of one second have a different order on each run; the
    // test relies on both sides ordering them alike, not on a fixed list.
    EXPECT_EQ(panel_lines(read), panel_lines(whole));
    EXPECT_EQ(reports::general::format_balance_summary(read.debtor_totals),
              reports::general::format_balance_summary(whole.debtor_totals));
    EXPECT_EQ(reports::general::format_balance_summary(read.creditor_totals),
              reports::general::format_balance_summary(whole.creditor_totals));
  }
}

// A page that ends on a line stamped inside the hour Istanbul's clocks skipped (29 March 2015,
// 03:00 to 04:00), which reads as no local time: the lines after it are still read.
TEST_F(ReportReadsDb, AccountsPanelGoesOnAfterAPageEndingInsideAClockGap) {
  const ScopedZone zone("Europe/Istanbul");
  // The statement ends in an unfinished table name. The calls below append the last number, which
  // gives seq_1_to_4999 and the like, the number tables of MariaDB's Sequence engine.
  const QString insert = QStringLiteral(
      "INSERT INTO customer_history_events (id, profile_id, person_full_name, event_date, event_type, description, "
      "debt_original, credit_original, currency) "
      "SELECT UUID(), %s, CONCAT('Kişi ', seq MOD 5), %s + INTERVAL seq SECOND, 'Elden', 'Elden', seq MOD 4, 0, 'TRY' "
      "FROM seq_1_to_");
  // 4999 lines, one a second from 12:00:01 to 13:23:19, so that the next line in time is number
  // 5000.
  db().execute_non_query(insert + QStringLiteral("4999"), {pid, QStringLiteral("2015-03-28 12:00:00")});
  // Adding one second gives 03:30:00, in the middle of the skipped hour. A key that passed through
  // local time could not keep this stamp, and reading on from it would lose or repeat lines.
  db().execute_non_query(insert + QStringLiteral("1"), {pid, QStringLiteral("2015-03-29 03:29:59")});
  // Ten lines after the gap. They are what would be missing if reading stopped at the line before.
  db().execute_non_query(insert + QStringLiteral("10"), {pid, QStringLiteral("2015-03-29 05:00:00")});
  const auto [whole, read] = whole_and_read(QDate(2015, 3, 1), QDate(2015, 3, 31));
  // 4999 + 1 + 10 = 5010 lines were written. Without this floor two reads that both broke off
  // early would still match.
  ASSERT_GE(whole.rows.size(), 5009u);
  EXPECT_EQ(panel_lines(read), panel_lines(whole));
  EXPECT_EQ(reports::general::format_balance_summary(read.debtor_totals),
            reports::general::format_balance_summary(whole.debtor_totals));
}

// Each row's id and balance, and both totals, with every amount to its last bit: a sum taken in
// another order would show here even where two decimals hide it.
QStringList exact_panel(const AccountsPanelState& state) {
  const auto exact = [](const BalanceMap& balances) {
    QStringList parts;
    // Seventeen significant digits tell any two different doubles apart: 0.1 + 0.2 prints as
    // 0.30000000000000004 and 0.3 as 0.29999999999999999.
    for (const auto& [key, value] : balances) parts << key + QLatin1Char('=') + QString::number(value, 'g', 17);
    return parts.join(QLatin1Char(';'));
  };
  QStringList lines;
  for (const reports::general::AccountLedgerRow& row : state.rows)
    lines << row.event_id + QLatin1Char('/') + row.moment.toString(Qt::ISODate) + QLatin1Char('/') + exact(row.balance);
  // The totals are added as lines of their own, so an empty panel still gives two lines and the
  // totals are compared in the same step as the rows.
  lines << QStringLiteral("debtors/") + exact(state.debtor_totals) << QStringLiteral("creditors/") + exact(state.creditor_totals);
  return lines;
}

// Years of lines before the period only move balances and are read by their balance columns; the
// panel is still what the whole ledger gave: clock-change days (a stamp in the skipped hour, two
// in the repeated one), one minute holding more lines than a page, currencies that are padded,
// "Karma", empty or none, gold items of structured lines, descriptions with a brace that are no
// object, padded names, and amounts whose sums depend on their order.
TEST_F(ReportReadsDb, AccountsPanelFoldsEarlierLinesAsTheWholeLedgerDid) {
  const ScopedZone zone("Europe/Istanbul");
  // The texts and amounts that may be absent are QVariants, so a NULL can be stored in the
  // description, the amounts or the currency. The ids are chosen by the caller because their sort
  // order matters below.
  const auto line = [&](const QString& id, const QString& person, const QString& date, const QVariant& description,
                        const QVariant& debt, const QVariant& credit, const QVariant& currency) {
    db().execute_non_query(
        QStringLiteral("INSERT INTO customer_history_events (id, profile_id, person_full_name, event_date, event_type, "
                       "description, debt_original, credit_original, currency) VALUES (%s, %s, %s, %s, 'Elden', %s, "
                       "%s, %s, %s)"),
        {id, pid, person, date, description, debt, credit, currency});
  };
  // One line that moves three balances at once: a gold item with grams and karat, plain money, and
  // a gold item with grams but no karat. Its own debt and credit columns are stored as 0, so a
  // read of those columns alone would miss it.
  const QString gold = QStringLiteral(
      R"({"mode": "ExchangePayable", "exchange_items": [{"type": "Has", "gram": 2.5, "karat": "22", "amount": 1.25}, )"
      R"({"type": "TRY", "amount": 100.1}, {"type": "Bilezik", "gram": 10.333, "amount": 0.3}]})");
  // The text starts with a line break and a space before the brace. It must still be taken as
  // structured: this is the one source of the Çeyrek balance asked for at the end of the test.
  const QString paid_out = QStringLiteral(
      "\n {\"mode\": \"PaidOut\", \"exchange_items\": [{\"type\": \"USD\", \"amount\": 0.7}, "
      "{\"type\": \"Çeyrek\", \"karat\": \"22\", \"amount\": 3}]}");
  // Istanbul skipped 03:00-04:00 on 29 March 2015 and repeated 03:00-04:00 on 8 November 2015.
  line(QStringLiteral("h-gap"), QStringLiteral("Ali"), QStringLiteral("2015-03-29 03:30:00"), "Elden", 10, 0, "TRY");
  // The id of this line sorts after that of the next one, though its time is 45 seconds earlier.
  // Ordering by id within the minute would swap the two, and with 0.1, 0.2 and 0.7 in play that
  // can change the last bits of the sum.
  line(QStringLiteral("h-z-first"), QStringLiteral("Ali"), QStringLiteral("2015-11-08 03:30:05"), "Elden", 0.1, 0, "TRY");
  // The space before the name here, and the one after it in the next line, test that padded names
  // are folded as the whole ledger folds them.
  line(QStringLiteral("h-a-later"), QStringLiteral(" Ali"), QStringLiteral("2015-11-08 03:30:50"), "Elden", 0, 0.2, "TRY");
  line(QStringLiteral("h-b"), QStringLiteral("Ali "), QStringLiteral("2015-11-08 03:59:59"), "Elden", 0.7, 0, "TRY");
  line(QStringLiteral("h-c"), QStringLiteral("Ali"), QStringLiteral("2015-11-08 04:10:00"), gold, 0, 0, "Karma");
  // This line and the three after it share one second and one person, so their order rests on the
  // id. They differ in the currency: padded, "Karma", NULL and empty.
  line(QStringLiteral("h-d"), QStringLiteral("Ayşe"), QStringLiteral("2016-02-01 10:00:00"), "Elden", 12.3456, 0, " EUR ");
  line(QStringLiteral("h-e"), QStringLiteral("Ayşe"), QStringLiteral("2016-02-01 10:00:00"), "Elden", 5, 0, "Karma");
  line(QStringLiteral("h-f"), QStringLiteral("Ayşe"), QStringLiteral("2016-02-01 10:00:00"), "Elden", 5, 0, QVariant());
  line(QStringLiteral("h-g"), QStringLiteral("Ayşe"), QStringLiteral("2016-02-01 10:00:00"), "Elden", 5, 0, "");
  // No description and no debt at all: both must pass through the fold as NULL, next to a credit
  // of 3.3.
  line(QStringLiteral("h-h"), QStringLiteral("Ayşe"), QStringLiteral("2016-03-01 10:00:00"), QVariant(), QVariant(), 3.3, "USD");
  line(QStringLiteral("h-i"), QStringLiteral("Ayşe"), QStringLiteral("2016-03-01 11:00:00"), paid_out, 0, 0, "Karma");
  // The brace stands inside the text here, while the next line begins with one but does not parse.
  // Both are plain lines whose debt column has to count.
  line(QStringLiteral("h-j"), QStringLiteral("Ayşe"), QStringLiteral("2016-03-01 12:00:00"), "Not {json}", 0.1, 0, "TRY");
  line(QStringLiteral("h-k"), QStringLiteral("Ayşe"), QStringLiteral("2016-03-01 13:00:00"), "{broken", 7, 0, "TRY");
  // The raw string needs the delimiter j because the text itself contains a closing bracket
  // followed by a quote, which would end an ordinary raw string. The object has a mode but no
  // items.
  line(QStringLiteral("h-l"), QStringLiteral("Ayşe"), QStringLiteral("2016-03-01 14:00:00"),
       R"j({"mode": "Product Sale (POS)"})j", 50.05, 0, "TRY");
  line(QStringLiteral("h-m"), QStringLiteral("Zeynep"), QStringLiteral("2016-03-02 09:00:00"),
       R"({"mode": "ExchangeReceivable", "exchange_items": [{"type": "TRY", "amount": 0.3}, {"type": "Has", "gram": 1, "amount": 0.1}]})",
       0, 0, "Karma");
  // More lines in two minutes than a page holds, with amounts that sum differently in another order.
  db().execute_non_query(
      QStringLiteral("INSERT INTO customer_history_events (id, profile_id, person_full_name, event_date, event_type, "
                     "description, debt_original, credit_original, currency) "
                     "SELECT UUID(), %s, CONCAT('Kişi ', seq MOD 9), '2024-06-01 10:00:00' + INTERVAL (seq MOD 120) "
                     "SECOND, 'Elden', IF(seq MOD 5 = 0, '{\"mode\": \"CashIn\", \"exchange_items\": "
                     "[{\"type\": \"TRY\", \"amount\": 0.3}]}', 'Elden'), (seq MOD 7) / 10, (seq MOD 3) / 10, "
                     "IF(seq MOD 4 = 0, 'USD', 'TRY') FROM seq_1_to_6500"),
      {pid});
  // The period's own lines.
  line(QStringLiteral("p-1"), QStringLiteral("Ali"), QStringLiteral("2025-04-01 00:00:00"), "Elden", 0.3, 0, "TRY");
  // The same gold text as in an earlier line, now inside the period and for one of the persons
  // from the crowded minutes, so a structured line is folded on top of an opening balance.
  line(QStringLiteral("p-2"), QStringLiteral("Kişi 1"), QStringLiteral("2025-04-02 10:00:00"), gold, 0, 0, "Karma");
  // Stamped on the last second of April; together with the line at midnight of 1 April it covers
  // both edges of the period.
  line(QStringLiteral("p-3"), QStringLiteral("Ayşe"), QStringLiteral("2025-04-30 23:59:59"), "Elden", 0, 1.1, "USD");

  struct Period {
    QDate first;
    QDate last;
  };
  // The periods move the border between earlier and own lines across the awkward data: after all
  // of it, on the day of the repeated hour, over the odd currencies, on the crowded day and right
  // after it. In the last one the start lies after the end.
  const Period periods[] = {
      {QDate(2025, 4, 1), QDate(2025, 4, 30)}, {QDate(2015, 11, 8), QDate(2015, 11, 8)},
      {QDate(2015, 11, 9), QDate(2016, 3, 1)}, {QDate(2024, 6, 1), QDate(2024, 6, 1)},
      {QDate(2024, 6, 2), QDate(2025, 4, 1)},  {QDate(2025, 5, 1), QDate(2025, 4, 1)},
  };
  for (const Period& period : periods) {
    SCOPED_TRACE((period.first.toString(Qt::ISODate) + " - " + period.last.toString(Qt::ISODate)).toStdString());
    const auto [whole, read] = whole_and_read(period.first, period.last);
    EXPECT_EQ(exact_panel(read), exact_panel(whole));
  }
  // The cases above did reach the panel: the gold keys and the padded currency stand apart.
  const AccountsPanelState april = reports::general::read_accounts_panel(
      ledger.get(), QDateTime(QDate(2025, 4, 1), QTime(0, 0)), QDateTime(QDate(2025, 4, 30), QTime(0, 0)), std::nullopt);
  // The rows are the three lines of April alone. The thousands of lines before them show up just
  // in the balances and totals.
  EXPECT_EQ(april.rows.size(), 3u);
  // The key is put together from the item's type, grams and karat: Has, 2.5 and "22" give "Has
  // (2.50 gr 22)", so other grams or another karat would make a separate balance.
  EXPECT_TRUE(april.creditor_totals.count(QStringLiteral("Has (2.50 gr 22)")));
  // Stored as " EUR " with spaces and found here without them.
  EXPECT_TRUE(april.debtor_totals.count(QStringLiteral("EUR")));
  // Either side is accepted, as the point is that the item was read and not which way the balance
  // went.
  EXPECT_TRUE(april.creditor_totals.count(QStringLiteral("Çeyrek (22)")) || april.debtor_totals.count(QStringLiteral("Çeyrek (22)")));
}

// A shop of six years (lines of every kind: plain lines in three currencies, collections, gold
// exchanges both ways, sales at the counter, gold paid out) keeps the figures it showed when every
// earlier line was folded one by one: the same bits as the whole ledger, and these totals.
TEST_F(ReportReadsDb, AccountsPanelOfASeededShopKeepsItsFigures) {
  const ScopedZone zone("Europe/Istanbul");
  // The ids are built from the line number, eight hex digits of its CRC32 and then the number
  // padded to 27 digits, so they are the same on each run but do not sort by number. Lines are 79
  // minutes apart, with a shift of up to 599 minutes that makes neighbours change places. 40000 x
  // 79 minutes is about 2194 days, from 2019 into the first days of 2025. A customer is seq MOD 40
  // and a kind is seq MOD 8, so one customer has lines of one kind.
  db().execute_non_query(
      QStringLiteral(
          "INSERT INTO customer_history_events (id, profile_id, person_full_name, event_date, event_type, description, "
          "debt_original, credit_original, currency) "
          "SELECT CONCAT(LPAD(HEX(CRC32(seq)), 8, '0'), '-', LPAD(seq, 27, '0')), %s, CONCAT('Müşteri ', seq MOD 40), "
          "'2019-01-01 08:00:00' + INTERVAL (seq * 79) MINUTE + INTERVAL (seq * 7 MOD 600) MINUTE, 'Hareket', "
          "CASE seq MOD 8 "
          "WHEN 0 THEN 'Elden' WHEN 1 THEN 'Elden' "
          "WHEN 2 THEN CONCAT('{\"mode\": \"CashIn\", \"exchange_items\": [{\"type\": \"TRY\", \"amount\": ', "
          "seq MOD 13 + 0.25, '}]}') "
          "WHEN 3 THEN CONCAT('{\"mode\": \"ExchangePayable\", \"exchange_items\": [{\"type\": \"Has\", \"gram\": 2.5, "
          "\"karat\": \"22\", \"amount\": ', (seq MOD 5) / 8, '}, {\"type\": \"TRY\", \"amount\": ', (seq MOD 11) * 10.1, "
          "'}]}') "
          "WHEN 4 THEN '{\"mode\": \"Product Sale (POS)\"}' "
          "WHEN 5 THEN '{\"mode\": \"PaidOut\", \"exchange_items\": [{\"type\": \"Çeyrek\", \"karat\": \"22\", "
          "\"amount\": 1}]}' "
          "WHEN 6 THEN CONCAT('{\"mode\": \"ExchangeReceivable\", \"exchange_items\": [{\"type\": \"USD\", \"amount\": ', "
          "seq MOD 3 + 0.1, '}, {\"type\": \"Bilezik\", \"gram\": 10.333, \"amount\": 0.125}]}') "
          "ELSE 'Elden' END, "
          "IF(seq MOD 3 = 0, 0, (seq MOD 97) / 4), IF(seq MOD 3 = 0, (seq MOD 89) / 3, 0), "
          "CASE seq MOD 8 WHEN 1 THEN 'USD' WHEN 7 THEN 'EUR' WHEN 6 THEN 'Karma' ELSE 'TRY' END "
          "FROM seq_1_to_40000"),
      {pid});
  struct Period {
    QDate first;
    QDate last;
    const char* debtors;
    const char* creditors;
  };
  // The figures can be worked out from the insert. Each kind has 40000 / 8 = 5000 lines, so one
  // Çeyrek a line makes 5,000, and 0.125 Bilezik makes 625. The Has amounts average 0.25, which
  // makes 1,250. In June 2022 the Çeyrek count is 2,908, and 2,908 x 0.125 gives the 363.5
  // Bilezik. The totals thus hold everything up to the period's end, not just the period.
  const Period periods[] = {
      {QDate(2025, 1, 1), QDate(2025, 12, 31),
       "15,543.25 EUR | 283,528.13 TRY | 21,074.83 USD | 5,000.000 Çeyrek (22)",
       "625.000 Bilezik (10.33 gr) | 1,250.000 Has (2.50 gr 22) | 31,247 TRY"},
      {QDate(2022, 6, 1), QDate(2022, 6, 30),
       "9,041.33 EUR | 164,938.97 TRY | 12,238.30 USD | 2,908.000 Çeyrek (22)",
       "363.500 Bilezik (10.33 gr) | 727.500 Has (2.50 gr 22) | 18,176.25 TRY"},
  };
  for (const Period& period : periods) {
    SCOPED_TRACE(period.first.toString(Qt::ISODate).toStdString());
    const auto [whole, read] = whole_and_read(period.first, period.last);
    // Two empty panels would be equal too, so the rows are asked for before the comparison.
    ASSERT_FALSE(read.rows.empty());
    EXPECT_EQ(exact_panel(read), exact_panel(whole));
    // The match above shows that the two ways agree with each other; these fixed texts also catch
    // a change that moves both of them together.
    EXPECT_EQ(reports::general::format_balance_summary(read.debtor_totals), QString::fromUtf8(period.debtors));
    EXPECT_EQ(reports::general::format_balance_summary(read.creditor_totals), QString::fromUtf8(period.creditors));
  }
}

// The activity's ledger lines read a page at a time give the rows the one read of the period gave.
TEST_F(ReportReadsDb, GeneralRowsFromLedgerPagesMatchThePeriodRead) {
  // 12000 lines over 90 different minutes, from 10:00 to 11:29, so well over a hundred lines share
  // each stamp and a page of 5000 ends among equal times. A third of them have a structured
  // description, the rest a plain one.
  db().execute_non_query(
      QStringLiteral("INSERT INTO customer_history_events (id, profile_id, person_full_name, event_date, event_type, "
                     "description, debt_original, credit_original, currency) "
                     "SELECT UUID(), %s, CONCAT('Kişi ', seq MOD 9), '2025-03-01 10:00:00' + INTERVAL (seq MOD 90) "
                     "MINUTE, 'Tahsilat', IF(seq MOD 3 = 0, '{\"mode\": \"CashIn\", \"exchange_items\": "
                     "[{\"type\": \"TRY\", \"amount\": 5}]}', 'Elden'), seq MOD 7, 0, 'TRY' FROM seq_1_to_12000"),
      {pid});
  // One sale on the day that is read and one on the day after, which the period must leave out.
  add_sale("2025-03-01", "Kişi 1", "100", "TRY", "[]");
  add_sale("2025-03-02", "Alıcı", "100", "TRY", "[]");
  const QDateTime start(QDate(2025, 3, 1), QTime(0, 0));
  const QDateTime end(QDate(2025, 3, 1), QTime(0, 0));
  // `start` and `end` are the same midnight here. The reads need the day's last second as their
  // bound, or the lines from 10:00 onwards would not be found.
  const QDateTime last_second(end.date(), QTime(23, 59, 59));
  // Runs the same steps for either set of events, so the rows can differ through the events alone.
  // Sales are added before events and finish() comes last. The rows are then made by the pages
  // object, which gets the records through the two by-id callbacks.
  const auto rows_from = [&](const std::vector<core::db::CustomerHistoryEvent>& events) {
    reports::general::GeneralRowCollector collector(start, end);
    collector.add_sales(sales->get_all_in_period(start, last_second));
    collector.add_events(events);
    reports::general::GeneralRecordReader reader;
    reader.events = [&](const QStringList& ids) { return ledger->get_by_ids(ids); };
    reader.sales = [&](const QStringList& ids) { return sales->get_by_ids(ids); };
    const reports::general::GeneralReportPages pages(collector.finish(), reader, {});
    QStringList rows;
    for (const reports::general::GeneralReportRow& row : pages.rows(0, pages.size()))
      rows << QStringList{row.record_id, row.date_text, row.person_name, row.product_detail, row.payment_detail,
                          row.remaining_text}
                  .join(QLatin1Char('/'));
    return rows;
  };
  // `after` is empty for the first page and then holds the key that the page before returned.
  // 12000 lines at 5000 a page take at least three rounds, which end when a page has no next key.
  std::vector<core::db::CustomerHistoryEvent> paged;
  std::optional<crm::CustomerHistoryManager::PageKey> after;
  for (;;) {
    crm::CustomerHistoryManager::LedgerPage page = ledger->get_period_page(start, last_second, after, 5000);
    std::move(page.lines.begin(), page.lines.end(), std::back_inserter(paged));
    if (!page.next) break;
    after = std::move(page.next);
  }
  const QStringList whole = rows_from(ledger->get_all_in_period(start, last_second));
  // The number of ledger lines inserted. It shows that the reference itself is complete before the
  // paged rows are held against it.
  EXPECT_EQ(whole.size(), 12000);
  EXPECT_EQ(rows_from(paged), whole);
}

// Every field of every line a page at a time, as the whole period's record read gives them: a
// page ending on a stamp of the skipped hour, NULL and padded optional texts, numbers of every
// column, and pages of one line each.
TEST_F(ReportReadsDb, LedgerPagesHoldTheRecordsThePeriodReadGives) {
  const ScopedZone zone("Europe/Istanbul");
  // The stamps are 20 minutes apart from 02:59, so three of the seven (03:19, 03:39 and 03:59) lie
  // in the skipped hour. Five or six lines share each stamp. The currency goes round TRY, padded
  // USD, NULL and Karma, and related_id is NULL on even lines. The fixed created_at keeps that
  // field the same throughout.
  db().execute_non_query(
      QStringLiteral("INSERT INTO customer_history_events (id, profile_id, person_full_name, event_date, event_type, "
                     "description, debt_original, credit_original, currency, related_id, transaction_amount, "
                     "created_at) "
                     "SELECT CONCAT('line-', LPAD(seq, 3, '0')), %s, CONCAT(' Kişi ', seq MOD 4), "
                     "'2015-03-29 02:59:00' + INTERVAL (seq MOD 7) * 20 MINUTE, IF(seq MOD 5 = 0, 'Virman', 'Tahsilat'), "
                     "IF(seq MOD 3 = 0, '{\"mode\": \"CashIn\"}', 'Elden'), seq * 1.25, seq MOD 3, "
                     "ELT(1 + seq MOD 4, 'TRY', ' USD ', NULL, 'Karma'), IF(seq MOD 2 = 0, NULL, CONCAT('s-', seq)), "
                     "seq / 8, '2025-01-02T03:04:05' FROM seq_1_to_40"),
      {pid});
  const QDateTime start(QDate(2015, 3, 29), QTime(0, 0));
  const QDateTime last_second(QDate(2015, 3, 29), QTime(23, 59, 59));
  // The fields come from to_pairs(), so the comparison takes in whatever that function lists for
  // the record and needs no list of names here.
  const auto fields_of = [](const std::vector<core::db::CustomerHistoryEvent>& lines) {
    QStringList out;
    for (const core::db::CustomerHistoryEvent& line : lines) {
      QStringList values;
      // A NULL is written out as a mark of its own; toString() would give an empty text for it and
      // hide a NULL that turned into an empty string.
      for (const auto& [name, value] : core::db::to_pairs(line))
        values << name + QLatin1Char('=') + (value.isNull() ? QStringLiteral("<null>") : value.toString());
      out << values.join(QLatin1Char('|'));
    }
    // The order of the lines is dropped on purpose: this test compares the contents, and the id
    // and date among the fields still identify each line.
    out.sort();
    return out;
  };
  const QStringList whole = fields_of(ledger->get_all_in_period(start, last_second));
  // 40 lines were inserted; the floor keeps the comparison from passing on a nearly empty read.
  ASSERT_GE(whole.size(), 30);
  const std::string whole_text = whole.join(QLatin1Char('\n')).toStdString();
  // With a limit of 1 each line ends a page, so the key is taken from the stamps in the gap and
  // from inside groups of equal stamps. A limit of 7 cuts the 40 lines into five full pages and
  // one of 5, and 5000 takes them in one page.
  for (const int limit : {1, 7, 5000}) {
    std::vector<core::db::CustomerHistoryEvent> paged;
    std::optional<crm::CustomerHistoryManager::PageKey> after;
    for (;;) {
      crm::CustomerHistoryManager::LedgerPage page = ledger->get_period_page(start, last_second, after, limit);
      std::move(page.lines.begin(), page.lines.end(), std::back_inserter(paged));
      if (!page.next) break;
      after = std::move(page.next);
    }
    EXPECT_EQ(fields_of(paged).join(QLatin1Char('\n')).toStdString(), whole_text) << limit;
  }
}

// ---- depot holdings ----

QStringList holding_lines(const DepotHoldings& holdings) {
  // Not sorted, so the order of the holdings is compared as well. The value is the decimal's own
  // text, with as many places as the calculation left.
  QStringList lines;
  for (const reports::general::DepotHolding& holding : holdings.rows)
    lines << QStringList{holding.type, holding.name, holding.detail, holding.quantity_text, holding.value.to_string()}
                 .join(QLatin1Char('/'));
  return lines;
}

// Fills depots with items of the three stock types, then asks for one depot name at a time. The
// reference side loads the three stock lists in full and picks the depot's rows in memory, while
// the other gets the managers and fetches for itself; both must give the same rows and total.
TEST_F(ReportReadsDb, DepotHoldingsReadOnlyTheDepotsRows) {
  const auto add_depot = [this](const QString& name, int deleted) {
    const QString id = core::new_uuid();
    db().execute_non_query(QStringLiteral("INSERT INTO depots (id, profile_id, name, is_deleted) VALUES (%s, %s, %s, %s)"),
                           {id, pid, name, deleted});
    return id;
  };
  const QString merkez = add_depot(QStringLiteral("Ana Depo"), 0);
  // Stored with spaces around the name and asked for below without them.
  const QString vitrin = add_depot(QStringLiteral(" Vitrin "), 0);
  const QString gone = add_depot(QStringLiteral("Eski"), 1);
  // The depot is a QVariant so that an item can also be stored without one. Quantity, grams and
  // price are given as text and reach the decimal columns unrounded.
  const auto add_stock = [this](const QVariant& depot, const QString& type, const QString& name, const QString& quantity,
                                const QString& grams, const QString& price, const QString& barcode, int deleted) {
    db().execute_non_query(
        QStringLiteral("INSERT INTO stock_items (id, profile_id, depot_id, stock_type, item_type_name, quantity, "
                       "quantity_gr, purchase_price_base, unique_barcode, is_deleted) "
                       "VALUES (%s, %s, %s, %s, %s, %s, %s, %s, %s, %s)"),
        {core::new_uuid(), pid, depot, type, name, quantity, grams, price, barcode, deleted});
  };
  add_stock(merkez, "Product", " Bilezik ", "1", "5.25", "3000", "B1", 0);
  add_stock(merkez, "Product", "Yüzük", "0", "2", "3000", "B2", 0);   // sold: left out
  add_stock(merkez, "Product", "Kolye", "1", "4", "3000", "B3", 1);   // deleted: left out
  add_stock(merkez, "Scrap", "Hurda 22", "12.3456", "0", "2500", "", 0);
  add_stock(merkez, "Ziynet", "Çeyrek", "3", "0", "4100", "", 0);
  add_stock(vitrin, "Product", "Künye", "1", "0", "900", " B4 ", 0);
  // This item and the next are given no depot id. The next two point at the deleted depot and at
  // an id that no depot has. Such items have no usable depot name of their own, so the names asked
  // for below have to show where they are listed.
  add_stock(QVariant(), "Product", "Zincir", "2", "0", "100", "", 0);
  add_stock(QString(), "Ziynet", "Yarım", "1", "0", "8200", "", 0);
  add_stock(gone, "Scrap", "Hurda 14", "3", "0", "1500", "", 0);
  add_stock(core::new_uuid(), "Product", "Küpe", "1", "1.5", "2800", "B5", 0);

  // The names cover a plain depot, a padded one, the default name and "Unknown" for items without
  // a usable depot, the deleted depot, and a name that belongs to none.
  for (const QString& depot : {QStringLiteral("Ana Depo"), QStringLiteral("Vitrin"), core::get_default_depot_name(),
                               QStringLiteral("Unknown"), QStringLiteral("Eski"), QStringLiteral("Yok")}) {
    SCOPED_TRACE(depot.toStdString());
    const DepotHoldings whole =
        reports::general::collect_depot_holdings(gold->get_all(), scrap->get_all(), coins->get_all(), depot);
    const DepotHoldings read = reports::general::read_depot_holdings(gold.get(), scrap.get(), coins.get(), depot);
    EXPECT_EQ(holding_lines(read), holding_lines(whole));
    EXPECT_EQ(read.total, whole.total);
  }
  // The values follow from the rows: 5.25 g x 3000 = 15750.00, 12.3456 g x 2500 = 30864.0000 and 3
  // pieces x 4100 = 12300. The scrap's quantity is shown rounded to 12.346, but its value comes
  // from the unrounded 12.3456; the rounded one would give 30865.
  EXPECT_EQ(holding_lines(reports::general::read_depot_holdings(gold.get(), scrap.get(), coins.get(), "Ana Depo"))
                .join(QStringLiteral(" | "))
                .toStdString(),
            "Altın/Bilezik/B1/1 Adet/15750.00 | Hurda/Hurda 22/(Yığın)/12.346 gr/30864.0000 | Ziynet/Çeyrek/(Adet)/3 Adet/12300");
  // A null manager counts as a stock type without items, so three of them give no rows.
  EXPECT_TRUE(reports::general::read_depot_holdings(nullptr, nullptr, nullptr, "Ana Depo").rows.empty());
}

}  // namespace
