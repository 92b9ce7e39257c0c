#pragma once

// Money sent from an account of the open profile to an account of another profile: an expense at
// the source and an income at the target, written together or not at all.

#include "core/decimal.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace core::db {
class DataManager;
}
namespace cash {
class FinancialTransactionManager;
}

namespace transfer {

// The amount typed on the page, read by the typed-number rule for `places` decimals; anything
// else, empty or of two readings ("2.500" as money) included, counts as 0, and so does a number
// past the range of a double.
core::Decimal read_amount(const QString& typed, int places = 2);

// The amount as the result line writes it: no trailing zeros, at least one digit after the point
// ("1500" -> "1500.0", "250.750" -> "250.75").
QString amount_text(const core::Decimal& amount);

// An account choice of the page: (kind "cash" or "card", account id).
using AccountEntry = QStringList;

// "('card', 'id')", as the failure texts name an entry.
QString entry_text(const AccountEntry& entry);

struct MoneyTransfer {
  AccountEntry source;
  AccountEntry target;
  core::Decimal amount;
  QString currency;
  QString transaction_date;  // "DD.MM.YYYY"
  QString source_profile_name;
  QString target_profile_name;
};

// Writes the pair in one transaction: "Expense" with "Profil Transferi -> <target>" on the source
// account, "Income" with "Profil Transferi <- <source>" on the target account, the base amount
// being the amount. The source account's manager comes from `cash_managers`/`card_managers`, the
// target's from the target profile's own accounts. Raises before writing when either side has no
// account manager; a failed write leaves neither row.
void transfer_money(const MoneyTransfer& transfer, const QMap<QString, cash::FinancialTransactionManager*>& cash_managers,
                    const QMap<QString, cash::FinancialTransactionManager*>& card_managers,
                    core::db::DataManager& target);

}  // namespace transfer
