#pragma once

// The customer controller behind the customer screens: it keeps the window's managers and
// drives the dialogs that work on the profile's persons.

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
  // Takes the window's managers as they are now and keeps them. Throws when the window lacks
  // one of them.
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
};

}  // namespace crm
