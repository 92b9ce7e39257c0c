/*
 * Moves money between accounts of two profiles by writing an expense on the source and a matching
 * income on the target. transfer_money() settles both accounts before it writes: the source must
 * have a manager in the maps passed in, while the target is looked up among the target profile's
 * accounts and gets a manager made on the spot. The two records are then added in one transaction.
 */
#include "modules/transfer/money_transfer.h"

#include "core/errors.h"
#include "core/records/data_manager.h"
#include "core/records/records_money.h"
#include "modules/cash/account_managers.h"
#include "modules/cash/financial_transaction_manager.h"
#include "core/decimal_mark.h"

#include <algorithm>
#include <cmath>

namespace transfer {

namespace {

// An entry is a pair of account kind and account id; the checks below rely on this before calling
// at(0) and at(1).
bool is_entry(const AccountEntry& entry) { return entry.size() == 2 && !entry.at(1).isEmpty(); }

}  // namespace

// Unreadable input gives a default Decimal instead of an error, so a caller has to check the
// amount itself; transfer_money() does not.
core::Decimal read_amount(const QString& typed, int places) {
  const std::optional<core::Decimal> value = core::read_typed_number(typed, places).value;
  // The amount is posted as a double: one that no double holds would go in as an infinity.
  if (!value || !std::isfinite(value->to_double())) return core::Decimal();
  return *value;
}

// A text without a point gets ".0", so "5" reads "5.0".
QString amount_text(const core::Decimal& amount) {
  QString text = amount.normalized().to_string();
  if (!text.contains(QLatin1Char('.'))) text += QStringLiteral(".0");
  return text;
}

QString entry_text(const AccountEntry& entry) {
  QStringList quoted;
  for (const QString& part : entry) quoted << QLatin1Char('\'') + part + QLatin1Char('\'');
  return QLatin1Char('(') + quoted.join(QStringLiteral(", ")) + QLatin1Char(')');
}

void transfer_money(const MoneyTransfer& transfer, const QMap<QString, cash::FinancialTransactionManager*>& cash_managers,
                    const QMap<QString, cash::FinancialTransactionManager*>& card_managers,
                    core::db::DataManager& target) {
  if (!is_entry(transfer.source)) throw core::ValidationError(QStringLiteral("Kaynak hesap seçilmedi."));
  if (!is_entry(transfer.target)) throw core::ValidationError(QStringLiteral("Hedef hesap seçilmedi."));
  // Any kind other than "cash" is looked up among the card managers, whereas the target's kind
  // must be exactly "cash" or "card".
  const auto& source_map = transfer.source.at(0) == QLatin1String("cash") ? cash_managers : card_managers;
  cash::FinancialTransactionManager* source_manager = source_map.value(transfer.source.at(1), nullptr);
  if (!source_manager)
    throw core::ValidationError(QStringLiteral("Kaynak hesap yöneticisi bulunamadı: ") + entry_text(transfer.source));

  // The target's account must be one of the target profile's accounts of the kind the entry names.
  const auto holds = [&](const auto& accounts) {
    return std::any_of(accounts.begin(), accounts.end(),
                       [&](const auto& account) { return account.id == transfer.target.at(1); });
  };
  const QString& kind = transfer.target.at(0);
  // Loads only the list of the kind named; an unknown kind counts as not held.
  const bool held = kind == QLatin1String("cash")   ? holds(cash::CashAccountManager(target).get_all())
                    : kind == QLatin1String("card") ? holds(cash::CardAccountManager(target).get_all())
                                                    : false;
  if (!held)
    throw core::ValidationError(QStringLiteral("Hedef hesap yöneticisi bulunamadı: ") + entry_text(transfer.target));
  // Built only after the check above, since the key is simply put together from the entry: kind
  // "cash" and id "7" give "cash_transactions_7".
  cash::FinancialTransactionManager target_manager(target, kind + QStringLiteral("_transactions_") + transfer.target.at(1));

  // Both records take the same figure as original and base amount; no currency conversion happens
  // here.
  const double amount = transfer.amount.to_double();
  core::db::FinancialTransaction expense{.transaction_date = transfer.transaction_date,
                                         .transaction_type = QStringLiteral("Expense"),
                                         .original_amount = amount,
                                         .currency = transfer.currency,
                                         .base_amount = amount,
                                         .description = QStringLiteral("Profil Transferi -> ") + transfer.target_profile_name};
  core::db::FinancialTransaction income{.transaction_date = transfer.transaction_date,
                                        .transaction_type = QStringLiteral("Income"),
                                        .original_amount = amount,
                                        .currency = transfer.currency,
                                        .base_amount = amount,
                                        .description = QStringLiteral("Profil Transferi <- ") + transfer.source_profile_name};
  // Money never leaves one account without reaching the other.
  source_manager->db.transaction_scope([&](core::Cursor& cursor) {
    // Both adds receive the cursor of the source manager's transaction. Leaving it out of either
    // call would take that record out of the shared scope.
    source_manager->add_item(expense, &cursor);
    target_manager.add_item(income, &cursor);
  });
}

}  // namespace transfer
