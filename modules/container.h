#pragma once

// Builds every record manager and service of one open profile. The main window builds one while it
// is constructed and copies the members onto itself; every screen reaches the managers from there.
// It lives in the business-module library because it builds module managers; it holds no widget.

#include "modules/sales/transaction_service.h"
#include "modules/stock/stock_manager.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace core {
class BaseDBAdapter;
namespace auth {
class AuthRepository;
}
namespace db {
class DataManager;
class SettingsManager;
}  // namespace db
}  // namespace core

namespace cash {
class CashAccountManager;
class CardAccountManager;
class ScheduledTransactionManager;
}  // namespace cash

namespace crm {
class CustomerHistoryManager;
class DebtManager;
class PersonManager;
}  // namespace crm

namespace stock {
class CategoryManager;
class DepotManager;
}  // namespace stock

namespace tax {
class TaxDefinitionManager;
class TaxProfileManager;
class TaxProfileItemManager;
class TaxEngine;
}  // namespace tax

namespace utils {
class CalendarManager;
}
namespace services {
class ServiceManager;
}
namespace repair {
class RepairManager;
}

namespace container {

using TransactionManagers = sales::TransactionManagers;

class ServiceContainer {
 public:
  // Objects handed in are used themselves (shared with the caller); for a missing one the container
  // builds its own. Nothing is caught: any failure leaves no container.
  explicit ServiceContainer(const QString& profile_file_path, core::db::DataManager* data_manager = nullptr,
                            core::db::SettingsManager* settings_manager = nullptr,
                            cash::CurrencyManager* currency_manager = nullptr);
  ~ServiceContainer();
  ServiceContainer(const ServiceContainer&) = delete;
  ServiceContainer& operator=(const ServiceContainer&) = delete;

  QString profile_path;
  core::db::DataManager* data_manager = nullptr;
  core::BaseDBAdapter* db = nullptr;
  core::db::SettingsManager* settings_manager = nullptr;
  cash::CurrencyManager* currency_manager = nullptr;
  QString profile_id;
  std::unique_ptr<core::auth::AuthRepository> auth_repo;
  std::unique_ptr<stock::DepotManager> depot_manager;
  std::unique_ptr<stock::CategoryManager> category_manager;
  std::unique_ptr<crm::PersonManager> person_manager;
  utils::CalendarManager* calendar_manager = nullptr;
  std::unique_ptr<services::ServiceManager> service_manager;
  std::unique_ptr<stock::ProductDefinitionManager> product_manager;
  std::unique_ptr<stock::StockManager> stock_manager;
  std::unique_ptr<stock::ProductDefinitionManager> ziynet_manager;
  std::unique_ptr<stock::StockManager> ziynet_stock_manager;
  std::unique_ptr<stock::ProductDefinitionManager> scrap_manager;
  std::unique_ptr<stock::StockManager> scrap_stock_manager;
  std::unique_ptr<stock::StockMovementManager> stock_movement_manager;
  std::unique_ptr<stock::BarcodeHistoryManager> barcode_history_manager;
  std::unique_ptr<cash::CashAccountManager> cash_account_manager;
  std::unique_ptr<cash::CardAccountManager> card_account_manager;
  std::unique_ptr<cash::ScheduledTransactionManager> scheduled_transaction_manager;
  // Account id -> the manager of that account's transactions. The window holds these very maps;
  // they are emptied and refilled in place, never replaced.
  TransactionManagers cash_managers;
  TransactionManagers card_managers;
  std::unique_ptr<crm::DebtManager> debt_manager;
  std::unique_ptr<sales::SaleManager> sale_manager;
  std::unique_ptr<repair::RepairManager> repair_manager;
  std::unique_ptr<crm::CustomerHistoryManager> customer_history_manager;
  std::unique_ptr<tax::TaxDefinitionManager> tax_definition_manager;
  std::unique_ptr<tax::TaxProfileManager> tax_profile_manager;
  std::unique_ptr<tax::TaxProfileItemManager> tax_profile_item_manager;
  std::unique_ptr<tax::TaxApplicationManager> tax_application_manager;
  std::unique_ptr<tax::TaxEngine> tax_engine;
  std::unique_ptr<sales::TransactionService> transaction_service;

  // Rebuilds both account maps from the accounts now stored (adding "Ana Kasa" again when no cash
  // account is left) and hands them to the transaction service.
  void refresh_financial_managers();

  // Brings both account maps in line with the accounts now stored, in place, as after pulled
  // changes: a manager for each account without one, none for an account that is gone. Kept
  // managers stay the same objects, and dropped ones live on with the container, since a screen or
  // a posting's copy may still hold one. Adds no account. Returns whether a map changed.
  bool sync_financial_managers();
  // Hands both account maps to the transaction service, which keeps copies of its own; after a
  // change of the maps made outside the container.
  void share_account_maps();

  // The manager of one account's transactions, kept alive by the container; `data_key` is
  // "cash_transactions_<id>" or "card_transactions_<id>". Code that adds an account puts the result
  // into the matching map itself.
  cash::FinancialTransactionManager* make_financial_manager(const QString& data_key);

  stock::StockManager::RecordList get_gold_stock();
  stock::StockManager::RecordList get_scrap_stock();
  stock::StockManager::RecordList get_jewelry_stock();

  void _init_financial_managers();
  std::unique_ptr<sales::TransactionService> _create_transaction_service();

 private:
  std::unique_ptr<core::db::DataManager> own_data_manager_;
  std::unique_ptr<core::db::SettingsManager> own_settings_manager_;
  std::unique_ptr<cash::CurrencyManager> own_currency_manager_;
  std::unique_ptr<utils::CalendarManager> own_calendar_manager_;
  // Every account manager ever made stays alive with the container: a refresh empties the maps,
  // but a transaction posting on its own thread may still hold the previous managers.
  std::vector<std::unique_ptr<cash::FinancialTransactionManager>> financial_managers_;
};

}  // namespace container
