/*
 * Books money movements as transaction records: a single income or expense, a transfer between two
 * accounts, or a currency exchange. Each posting opens one transaction, locks the accounts it
 * touches and then adds its records through the same cursor. Expenses and transfers compare the
 * balance with the amount between those two steps, so the lock has to come first. The two records
 * of a transfer or exchange share a fresh id as their link. A separate check words a warning when
 * an entered rate strays from the market rate.
 */
#include "modules/cash/postings.h"

#include "core/config.h"
#include "core/database/db_adapters.h"
#include "core/errors.h"
#include "core/ids.h"
#include "core/records/records_money.h"
#include "modules/cash/financial_transaction_manager.h"

#include <algorithm>
#include <cmath>

namespace cash {

namespace {

// Leaves account_id unset: the manager that adds the record fills in its own account, so the
// choice of manager decides where the money is booked.
core::db::FinancialTransaction leg(const QString& date, const QString& type, double amount, const QString& currency,
                                   const QString& description, const std::optional<QString>& related_id) {
  core::db::FinancialTransaction t{.transaction_date = date,
                                   .transaction_type = type,
                                   .original_amount = amount,
                                   .currency = currency,
                                   // Amounts are kept as entered: the base amount is the amount.
                                   .base_amount = amount,
                                   .description = description};
  t.related_id = related_id;
  return t;
}

// calculate_balance leaves out currencies whose net is within 0.001 of zero, so a missing entry
// reads as 0.0.
double balance_in(FinancialTransactionManager& manager, core::Cursor& cursor, const QString& currency) {
  return manager.calculate_balance(&cursor).value(currency, 0.0);
}

}  // namespace

QString account_not_found_text() { return QStringLiteral("Hesap bulunamadı veya bu profile ait değil."); }

// Must run inside a transaction, since FOR UPDATE locks last only until it ends. A second posting
// on the same account waits here until the first has finished.
void lock_accounts(core::Cursor& cursor, const QString& profile_id, const QString& first_id,
                   const std::optional<QString>& second_id) {
  QStringList ids{first_id};
  if (second_id) ids << *second_id;
  // Sorting gives each caller the same lock order. Without it, a transfer from A to B and one from
  // B to A could each hold one account and wait for the other.
  std::sort(ids.begin(), ids.end());
  for (const QString& id : ids) {
    cursor.execute(QStringLiteral("SELECT id FROM financial_accounts WHERE id = %s AND profile_id = %s "
                                  "AND is_deleted = 0 FOR UPDATE"),
                   {id, profile_id});
    // An unknown id, another profile's account and a deleted account look alike here and give the
    // same message.
    if (!cursor.fetchone()) throw core::ValidationError(account_not_found_text());
  }
}

QString post_daily_transaction(core::BaseDBAdapter& db, const QString& profile_id,
                               FinancialTransactionManager& manager, const DailyPosting& posting) {
  // Any type but "Income" counts as an expense, matching how calculate_balance subtracts it.
  const bool expense = posting.trans_type != QLatin1String("Income");
  core::db::FinancialTransaction record = leg(posting.transaction_date, posting.trans_type, posting.amount,
                                              posting.currency, posting.description, std::nullopt);
  db.transaction_scope([&](core::Cursor& cursor) {
    // The lock uses posting.account_id while balance and record go through `manager`, so both must
    // stand for the same account.
    lock_accounts(cursor, profile_id, posting.account_id);
    if (expense) {
      const double current = balance_in(manager, cursor, posting.currency);
      // Spending the whole balance is allowed: 100 out of 100 passes, 100.01 does not.
      if (current < posting.amount) {
        const QString unit = QLatin1Char(' ') + posting.currency;
        throw core::ValidationError(posting.insufficient_text + QStringLiteral("!\n\nMevcut: ") +
                                    core::format_number(current) + unit + QStringLiteral("\nİstenen: ") +
                                    core::format_number(posting.amount) + unit);
      }
    }
    manager.add_item(record, &cursor);
  });
  return record.id;
}

QString post_account_transfer(core::BaseDBAdapter& db, const QString& profile_id,
                              FinancialTransactionManager& source, FinancialTransactionManager& dest,
                              const TransferPosting& posting) {
  const QString transfer_id = core::new_uuid();
  db.transaction_scope([&](core::Cursor& cursor) {
    lock_accounts(cursor, profile_id, posting.source_id, posting.dest_id);
    // Only the balance in the transfer's own currency counts; money held in other currencies does
    // not cover it.
    if (balance_in(source, cursor, posting.currency) < posting.amount)
      throw core::ValidationError(posting.insufficient_text + QStringLiteral(" for '") + posting.source_name +
                                  QStringLiteral("' in ") + posting.currency + QLatin1Char('!'));
    source.add_item(leg(posting.transaction_date, QStringLiteral("Expense"), posting.amount, posting.currency,
                        posting.expense_description, transfer_id),
                    &cursor);
    dest.add_item(leg(posting.transaction_date, QStringLiteral("Income"), posting.amount, posting.currency,
                      posting.income_description, transfer_id),
                  &cursor);
  });
  return transfer_id;
}

QString post_exchange(core::BaseDBAdapter& db, const QString& profile_id, FinancialTransactionManager& source,
                      FinancialTransactionManager& dest, const ExchangePosting& posting) {
  const QString exchange_id = core::new_uuid();
  db.transaction_scope([&](core::Cursor& cursor) {
    lock_accounts(cursor, profile_id, posting.source_id, posting.dest_id);
    // The two legs carry their own amounts and currencies. Selling 100 USD for 3200 TRY books an
    // expense of 100 USD and an income of 3200 TRY; the rate is only implied by the pair.
    source.add_item(leg(posting.transaction_date, QStringLiteral("Expense"), posting.sold_amount,
                        posting.sold_currency, posting.source_description, exchange_id),
                    &cursor);
    dest.add_item(leg(posting.transaction_date, QStringLiteral("Income"), posting.bought_amount,
                      posting.bought_currency, posting.dest_description, exchange_id),
                  &cursor);
  });
  return exchange_id;
}

std::optional<QString> rate_deviation_warning(double sold_amount, const QString& sold_currency, double bought_amount,
                                              const QString& bought_currency, std::optional<double> market_rate) {
  // Written as negated comparisons so that NaN is turned away along with zero and negative values,
  // before either is used as a divisor.
  if (!market_rate || !(*market_rate > 0.0) || !(sold_amount > 0.0)) return std::nullopt;
  // Units of the bought currency per unit sold; market_rate must be quoted the same way round.
  const double user_rate = bought_amount / sold_amount;
  const double deviation = std::abs(user_rate - *market_rate) / *market_rate;
  // With 100 sold, 3600 bought and a market rate of 32, the user rate is 36 and the deviation 4 /
  // 32 = 0.125, so a warning is due. A deviation of 0.1 or less gives none.
  if (!(deviation > 0.1)) return std::nullopt;
  const auto four = [](double rate) { return QString::number(rate, 'f', 4); };
  // The percentage is cut, not rounded: 0.125 is shown as 12.
  return QStringLiteral("DİKKAT: Girdiğiniz kur piyasa değerinden %") +
         QString::number(std::trunc(deviation * 100.0), 'f', 0) +
         QStringLiteral(" farklı!\n\nPiyasa Kuru: 1 ") + sold_currency + QStringLiteral(" = ") + four(*market_rate) +
         QLatin1Char(' ') + bought_currency + QStringLiteral("\nSizin İşleminiz: 1 ") + sold_currency +
         QStringLiteral(" = ") + four(user_rate) + QLatin1Char(' ') + bought_currency +
         QStringLiteral("\n\nİşlemi onaylıyor musunuz?");
}

}  // namespace cash
