#pragma once

// A new receivable or payable of the older customer accounts screen, posted in one transaction:
// the checks (account with a transaction manager, its balance for a money receivable, the depot's
// stock for a goods receivable, both read under the row locks of the write), then the money or
// stock change, the debt record and the ledger line, all on the same cursor.

#include "core/errors.h"

#include <QMap>
#include <QString>
#include <QVariantMap>

namespace core {
class BaseDBAdapter;
}
namespace cash {
class CardAccountManager;
class CashAccountManager;
class CurrencyManager;
class FinancialTransactionManager;
}  // namespace cash
namespace stock {
class ProductDefinitionManager;
class StockManager;
}  // namespace stock

namespace crm {
class CustomerHistoryManager;
class DebtManager;
}  // namespace crm

namespace crm::legacy {

using TransactionManagers = QMap<QString, cash::FinancialTransactionManager*>;

struct DebtEntryServices {
  core::BaseDBAdapter& db;
  DebtManager& debts;
  CustomerHistoryManager& history;
  stock::StockManager& stock;
  stock::ProductDefinitionManager& products;
  cash::CurrencyManager* currency = nullptr;
  cash::CashAccountManager& cash_accounts;
  cash::CardAccountManager& card_accounts;
  const TransactionManagers* cash_managers = nullptr;
  const TransactionManagers* card_managers = nullptr;
};

struct DebtEntry {
  QString record_type;  // "Receivable" or "Payable"
  QString person_full_name;
  // transaction_date, description, debt_type, due_date; amount, currency, source_type, source_id,
  // affect_cash for "Cash"; product_type, quantity, depot_name, affect_stock otherwise.
  QVariantMap data;
  // The window's affect-cash switch (checked when the window has none).
  bool window_affect_cash = true;
  // The ledger line's event type, already looked up in the language table.
  QString event_type;
};

// One of the three checks refused the entry; nothing was written. Shown as a warning box.
class DebtEntryRefused : public core::RidodaError {
 public:
  DebtEntryRefused(const QString& title, const QString& text);
  QString title;
  QString text;
};

struct DebtEntryResult {
  QString debt_id;
  bool moved_money = false;
};

// Raises DebtEntryRefused for a refusal, and any other error of a write (a stock change that could
// not be made: "Stok düşümü yapılamadı: ...", an unknown depot, a database failure); the
// transaction is then rolled back whole.
DebtEntryResult post_debt_entry(const DebtEntryServices& services, const DebtEntry& entry);

}  // namespace crm::legacy
