/*
 * Wires the managers of one profile together around a single data manager, which is either handed
 * in or built here. Construction order matters: the account managers must exist before the
 * per-account transaction managers, and those before the transaction service, which receives raw
 * pointers and its own copies of both account maps. Later changes to the stored accounts reach the
 * maps by a full rebuild or by an in-place alignment, and both end by handing the maps to the
 * service again. Transaction managers are owned by a separate list, so removing one from a map
 * does not destroy it.
 */
#include "modules/container.h"

#include "core/auth/auth_repository.h"
#include "core/config.h"
#include "core/records/data_manager.h"
#include "core/records/settings_manager.h"
#include "modules/cash/account_managers.h"
#include "modules/cash/currency_manager.h"
#include "modules/cash/financial_transaction_manager.h"
#include "modules/crm/customer_history_manager.h"
#include "modules/crm/debt_manager.h"
#include "modules/crm/person_manager.h"
#include "modules/sales/sale_manager.h"
#include "modules/services/repair_manager.h"
#include "modules/services/service_manager.h"
#include "modules/stock/barcode_history_manager.h"
#include "modules/stock/category_manager.h"
#include "modules/stock/depot_manager.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/stock/stock_movement_manager.h"
#include "modules/tax/tax_engine.h"
#include "modules/tax/tax_managers.h"
#include "modules/tools/calendar_manager.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lc_container, "core.container")

namespace container {

using core::StockType;

ServiceContainer::ServiceContainer(const QString& profile_file_path, core::db::DataManager* data_manager_in,
                                   core::db::SettingsManager* settings_manager_in,
                                   cash::CurrencyManager* currency_manager_in)
    : profile_path(profile_file_path) {
  // The raw pointer is what the rest of the class uses; the owning member is filled only when the
  // container built the object, so one that was handed in is never deleted here.
  if (data_manager_in) {
    data_manager = data_manager_in;
  } else {
    own_data_manager_ = std::make_unique<core::db::DataManager>(profile_file_path);
    data_manager = own_data_manager_.get();
  }
  // Points into the data manager, so it is valid only as long as that object lives.
  db = &data_manager->db;

  if (settings_manager_in) {
    settings_manager = settings_manager_in;
  } else {
    // Needs the data manager, so this step cannot move above the choice made for it.
    own_settings_manager_ = std::make_unique<core::db::SettingsManager>(*data_manager);
    settings_manager = own_settings_manager_.get();
  }
  if (currency_manager_in) {
    currency_manager = currency_manager_in;
  } else {
    own_currency_manager_ = std::make_unique<cash::CurrencyManager>();
    currency_manager = own_currency_manager_.get();
  }
  profile_id = data_manager->profile_id;

  // The order fixes the order of the constructors' own writes: default administrator, default
  // depot, default categories.
  auth_repo = std::make_unique<core::auth::AuthRepository>(*db, profile_id);
  core::db::DataManager& dm = *data_manager;
  depot_manager = std::make_unique<stock::DepotManager>(dm);
  category_manager = std::make_unique<stock::CategoryManager>(dm);
  person_manager = std::make_unique<crm::PersonManager>(dm);
  // Owned through the private member, while the public one is a plain pointer that can be copied
  // freely.
  own_calendar_manager_ = std::make_unique<utils::CalendarManager>(dm);
  calendar_manager = own_calendar_manager_.get();
  service_manager = std::make_unique<services::ServiceManager>(dm);
  // Definitions and stock come in pairs of the same two classes; the StockType passed in is what
  // separates products, ziynet and scrap.
  product_manager = std::make_unique<stock::ProductDefinitionManager>(dm, StockType::PRODUCT);
  stock_manager = std::make_unique<stock::StockManager>(dm, StockType::PRODUCT);
  ziynet_manager = std::make_unique<stock::ProductDefinitionManager>(dm, StockType::ZIYNET);
  ziynet_stock_manager = std::make_unique<stock::StockManager>(dm, StockType::ZIYNET);
  scrap_manager = std::make_unique<stock::ProductDefinitionManager>(dm, StockType::SCRAP);
  scrap_stock_manager = std::make_unique<stock::StockManager>(dm, StockType::SCRAP);
  stock_movement_manager = std::make_unique<stock::StockMovementManager>(dm);
  barcode_history_manager = std::make_unique<stock::BarcodeHistoryManager>(dm);
  cash_account_manager = std::make_unique<cash::CashAccountManager>(dm);
  card_account_manager = std::make_unique<cash::CardAccountManager>(dm);
  scheduled_transaction_manager = std::make_unique<cash::ScheduledTransactionManager>(dm);

  cash_managers.clear();
  card_managers.clear();
  // Reads the stored accounts through the cash and card account managers, so it has to follow
  // their creation.
  _init_financial_managers();

  debt_manager = std::make_unique<crm::DebtManager>(dm);
  sale_manager = std::make_unique<sales::SaleManager>(dm);
  repair_manager = std::make_unique<repair::RepairManager>(dm);
  customer_history_manager = std::make_unique<crm::CustomerHistoryManager>(dm);
  tax_definition_manager = std::make_unique<tax::TaxDefinitionManager>(dm);
  tax_profile_manager = std::make_unique<tax::TaxProfileManager>(dm);
  tax_profile_item_manager = std::make_unique<tax::TaxProfileItemManager>(dm);
  tax_application_manager = std::make_unique<tax::TaxApplicationManager>(dm);
  tax_engine = std::make_unique<tax::TaxEngine>(dm);

  // Comes after every manager it takes a pointer from and after the maps are filled; built
  // earlier, the service would hold null pointers and empty maps.
  transaction_service = _create_transaction_service();

  qCInfo(lc_container).noquote() << "ServiceContainer başarıyla başlatıldı.";
}

// Defined here and not in the header, because destroying the unique_ptr members needs the complete
// manager types, which the header only declares.
ServiceContainer::~ServiceContainer() = default;

// The returned pointer stays valid when the list grows: the vector moves its unique_ptrs, not the
// managers they own.
cash::FinancialTransactionManager* ServiceContainer::make_financial_manager(const QString& data_key) {
  financial_managers_.push_back(std::make_unique<cash::FinancialTransactionManager>(*data_manager, data_key));
  return financial_managers_.back().get();
}

void ServiceContainer::_init_financial_managers() {
  // Only the cash side gets a default account; a profile without card accounts simply has an empty
  // card map.
  if (cash_account_manager->get_all().empty()) {
    core::db::CashAccount account;
    account.name = core::get_default_cash_account_name();
    cash_account_manager->add_item(account);
  }
  // The accounts are read again, so one just added above gets its manager too. An account with id
  // 7 is keyed "cash_transactions_7".
  for (const auto& account : cash_account_manager->get_all())
    cash_managers.insert(account.id, make_financial_manager(QStringLiteral("cash_transactions_") + account.id));
  for (const auto& account : card_account_manager->get_all())
    card_managers.insert(account.id, make_financial_manager(QStringLiteral("card_transactions_") + account.id));
}

std::unique_ptr<sales::TransactionService> ServiceContainer::_create_transaction_service() {
  sales::PosManagers managers;
  managers.stock_manager = stock_manager.get();
  managers.product_manager = product_manager.get();
  managers.ziynet_stock_manager = ziynet_stock_manager.get();
  managers.ziynet_manager = ziynet_manager.get();
  managers.scrap_stock_manager = scrap_stock_manager.get();
  managers.scrap_manager = scrap_manager.get();
  managers.customer_history_manager = customer_history_manager.get();
  // These are copies of the maps, so later inserts or removals in the container do not show up in
  // the service until share_account_maps runs.
  managers.cash_managers = cash_managers;
  managers.card_managers = card_managers;
  managers.barcode_history_manager = barcode_history_manager.get();
  managers.stock_movement_manager = stock_movement_manager.get();
  managers.sale_manager = sale_manager.get();
  managers.tax_application_manager = tax_application_manager.get();
  return std::make_unique<sales::TransactionService>(*data_manager, managers, currency_manager, std::nullopt);
}

// Every account gets a new manager, even an unchanged one, so pointers taken from the maps earlier
// no longer match their entries. Use sync_financial_managers where the existing objects must stay.
void ServiceContainer::refresh_financial_managers() {
  cash_managers.clear();
  card_managers.clear();
  _init_financial_managers();
  share_account_maps();
}

void ServiceContainer::share_account_maps() {
  // The service is created near the end of the constructor; before that there is nothing to
  // update, and it will take the maps when it is built.
  if (!transaction_service) return;
  transaction_service->managers.cash_managers = cash_managers;
  transaction_service->managers.card_managers = card_managers;
}

bool ServiceContainer::sync_financial_managers() {
  // With managers for accounts 1 and 2 and stored accounts 2 and 3, this drops 1, keeps the object
  // of 2, makes one for 3 and returns true.
  const auto align = [this](TransactionManagers& map, const QStringList& stored, const QString& prefix) {
    bool changed = false;
    for (auto it = map.begin(); it != map.end();) {
      if (stored.contains(it.key())) {
        ++it;
      } else {
        // erase gives back the next entry, so the iterator is advanced by hand only in the branch
        // that keeps an entry.
        it = map.erase(it);
        changed = true;
      }
    }
    for (const QString& id : stored) {
      if (map.contains(id)) continue;
      map.insert(id, make_financial_manager(prefix + id));
      changed = true;
    }
    return changed;
  };
  QStringList cash_ids, card_ids;
  for (const auto& account : cash_account_manager->get_all()) cash_ids << account.id;
  for (const auto& account : card_account_manager->get_all()) card_ids << account.id;
  // Each map is aligned in its own statement. Joined with || in one condition, a change in the
  // cash map would skip the card map.
  const bool cash_changed = align(cash_managers, cash_ids, QStringLiteral("cash_transactions_"));
  const bool card_changed = align(card_managers, card_ids, QStringLiteral("card_transactions_"));
  // With nothing changed the service keeps the copies it has.
  if (!cash_changed && !card_changed) return false;
  share_account_maps();
  return true;
}

// Reads the manager built for StockType::PRODUCT; the ZIYNET stock is what get_jewelry_stock
// returns.
stock::StockManager::RecordList ServiceContainer::get_gold_stock() { return stock_manager->get_all(); }
stock::StockManager::RecordList ServiceContainer::get_scrap_stock() { return scrap_stock_manager->get_all(); }
stock::StockManager::RecordList ServiceContainer::get_jewelry_stock() { return ziynet_stock_manager->get_all(); }

}  // namespace container
