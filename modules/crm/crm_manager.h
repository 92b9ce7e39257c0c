#pragma once

// The customer controller behind the customer screens. The value rules below are shared with
// the reports and every reader of ledger descriptions.

#include <QString>
#include <QVariant>

#include <optional>

class ZivazezEdovaRaz;

namespace cash {
class CardAccountManager;
class CashAccountManager;
class CurrencyManager;
}  // namespace cash
namespace stock {
class DepotManager;
class ProductDefinitionManager;
class StockManager;
}  // namespace stock

namespace crm {

class CustomerHistoryManager;
class DebtManager;
class PersonManager;

class CRMManager {
 public:
  // Takes the window's managers as they are now and keeps them. Defined with the window (ui/),
  // which this library does not see. Throws when the window lacks one of them.
  explicit CRMManager(ZivazezEdovaRaz& main_app);

  ZivazezEdovaRaz* main_app = nullptr;
  PersonManager* person_manager = nullptr;
  DebtManager* debt_manager = nullptr;
  cash::CurrencyManager* currency_manager = nullptr;
  CustomerHistoryManager* customer_history_manager = nullptr;
  stock::StockManager* stock_manager = nullptr;
  stock::ProductDefinitionManager* product_manager = nullptr;
  stock::DepotManager* depot_manager = nullptr;
  cash::CashAccountManager* cash_account_manager = nullptr;
  cash::CardAccountManager* card_account_manager = nullptr;

  // Copies the open profile's persons into another profile the user picks (see customer_copy.h);
  // everything it reports goes through message boxes over the window.
  void _transfer_customers_to_another_profile();

  // Reads a number written with "," or "." as decimal mark, the later of the two being the
  // decimal one ("1.234,56" and "1,234.56" both give 1234.56). Numbers and booleans pass as
  // reals; anything unreadable (or empty, a zero DECIMAL included) gives `default_value`.
  static double _safe_to_float(const QVariant& value, double default_value = 0.0);
  // The same rule with a null default: unreadable input gives no value.
  static std::optional<double> _safe_to_float(const QVariant& value, std::nullopt_t);

  // The value's text form; "" for a null, empty, false or zero value. Letters are not folded.
  static QString _normalize_text(const QVariant& value);
};

}  // namespace crm
