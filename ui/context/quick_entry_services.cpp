#include "ui/context/quick_entry_services.h"

#include "modules/crm/quick_entry.h"
#include "ui/context/app_services.h"

namespace crm {
namespace {

template <class Account>
QStringList account_ids(const std::vector<Account>& accounts) {
  QStringList ids;
  for (const Account& account : accounts) ids << account.id;
  return ids;
}

}  // namespace

QuickEntryServices quick_entry_services(AppServices& app) {
  AppServices* window = &app;
  QuickEntryServices services;
  services.data_manager = app.data_manager;
  services.person_manager = app.person_manager;
  services.debt_manager = app.debt_manager;
  services.customer_history_manager = app.customer_history_manager;
  services.currency_manager = app.currency_manager;
  services.stock_manager = app.stock_manager;
  services.ziynet_stock_manager = app.ziynet_stock_manager;
  services.scrap_stock_manager = app.scrap_stock_manager;
  services.product_manager = app.product_manager;
  services.ziynet_manager = app.ziynet_manager;
  services.scrap_manager = app.scrap_manager;
  services.barcode_history_manager = app.barcode_history_manager;
  services.stock_movement_manager = app.stock_movement_manager;
  if (app.cash_managers) services.cash_managers = *app.cash_managers;
  if (app.card_managers) services.card_managers = *app.card_managers;
  services.accessible_cash_account_ids = [window] { return account_ids(window->_get_accessible_cash_accounts()); };
  services.accessible_card_account_ids = [window] { return account_ids(window->_get_accessible_card_accounts()); };
  services.tax_engine = app.tax_engine;
  services.tax_application_manager = app.tax_application_manager;
  services.lang = &app.lang;
  services.user_name = app.current_user.value(QStringLiteral("name")).toString();
  services.display_currency = app.display_currency;
  return services;
}

}  // namespace crm
