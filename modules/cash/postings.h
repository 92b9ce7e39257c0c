#pragma once

// The money postings without their pages: an income or expense, a transfer between two accounts
// and a currency exchange. Each runs in one transaction on one cursor, locks the account rows it
// writes to before it reads a balance, and raises core::ValidationError for a refusal meant for
// the user; everything else it raises is a failure. Safe to call from any thread as long as each
// thread uses its own transaction managers.

#include <QString>

#include <optional>

namespace core {
class BaseDBAdapter;
class Cursor;
}  // namespace core

namespace cash {

class FinancialTransactionManager;

// The refusal when an account row is gone, soft-deleted or belongs to another profile.
QString account_not_found_text();

// Locks the live account rows of the profile, in ascending id order so that two postings over the
// same two accounts never wait on each other crosswise. The same id twice is locked twice.
void lock_accounts(core::Cursor& cursor, const QString& profile_id, const QString& first_id,
                   const std::optional<QString>& second_id = std::nullopt);

struct DailyPosting {
  QString trans_type;  // "Income" or "Expense"
  QString account_id;
  double amount = 0.0;
  QString currency;
  QString description;
  QString transaction_date;  // "DD.MM.YYYY"
  // The language's `insufficient_balance` text, the head of an expense's refusal.
  QString insufficient_text;
};

// Writes one income or expense row; an expense above the account's balance in its currency is
// refused with the current and the asked amount. Gives the new row's id.
QString post_daily_transaction(core::BaseDBAdapter& db, const QString& profile_id,
                               FinancialTransactionManager& manager, const DailyPosting& posting);

struct TransferPosting {
  QString source_id;
  QString dest_id;
  QString source_name;
  double amount = 0.0;
  QString currency;
  QString expense_description;  // on the source's leg
  QString income_description;   // on the destination's leg
  QString transaction_date;
  QString insufficient_text;
};

// Writes the two legs of a transfer under one new related id, which it gives back; a transfer
// above the source's balance in that currency is refused.
QString post_account_transfer(core::BaseDBAdapter& db, const QString& profile_id,
                              FinancialTransactionManager& source, FinancialTransactionManager& dest,
                              const TransferPosting& posting);

struct ExchangePosting {
  QString source_id;
  QString dest_id;
  double sold_amount = 0.0;
  QString sold_currency;
  double bought_amount = 0.0;
  QString bought_currency;
  QString source_description;
  QString dest_description;
  QString transaction_date;
};

// Writes the two legs of an exchange under one new related id, which it gives back. The balance
// is the caller's question, asked before: nothing here refuses for it.
QString post_exchange(core::BaseDBAdapter& db, const QString& profile_id, FinancialTransactionManager& source,
                      FinancialTransactionManager& dest, const ExchangePosting& posting);

// The "Kur Uyarısı" text when the entered rate is more than 10 % away from the market rate;
// nothing when it is not, or when no usable market rate is known.
std::optional<QString> rate_deviation_warning(double sold_amount, const QString& sold_currency, double bought_amount,
                                              const QString& bought_currency, std::optional<double> market_rate);

}  // namespace cash
