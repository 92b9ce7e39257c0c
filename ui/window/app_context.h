#pragma once

// What code without widgets of its own needs of the running window: the profile and its user,
// the managers, the language table, the display currency, a parent for its dialogs and a few
// helpers. The window is its one implementation and keeps these as its own members, so
// `window->lang` and `context.lang` are the same table.

#include "core/config.h"
#include "core/constants.h"
#include "core/records/records_money.h"

#include <QIcon>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <vector>

class QWidget;

namespace core {
class TenantManager;
namespace auth {
class AuthRepository;
}
namespace db {
class DataManager;
class SettingsManager;
}  // namespace db
}  // namespace core
namespace container {
class ServiceContainer;
}
namespace documents {
class DocumentService;
}
namespace cash {
class CurrencyManager;
class CashAccountManager;
class CardAccountManager;
class FinancialTransactionManager;
class ScheduledTransactionManager;
}  // namespace cash
namespace crm {
class CustomerHistoryManager;
class DebtManager;
class PersonManager;
}  // namespace crm
namespace stock {
class BarcodeHistoryManager;
class CategoryManager;
class DepotManager;
class ProductDefinitionManager;
class StockManager;
class StockMovementManager;
}  // namespace stock
namespace sales {
class SaleManager;
class TransactionService;
}  // namespace sales
namespace tax {
class TaxApplicationManager;
class TaxDefinitionManager;
class TaxEngine;
}  // namespace tax
namespace utils {
class CalendarManager;
}
namespace repair {
class RepairManager;
}
namespace reports {
class ExcelReportGenerator;
class PdfReportGenerator;
}  // namespace reports

// The accounts of `all` that `user` may use: everything for the role "admin" (exact text), else
// those whose id is in the user's list under `allowed_key`; nothing when that list is missing or
// empty. Workers call it with their own copy of the user record.
template <class Account>
std::vector<Account> filter_accessible_accounts(std::vector<Account> all, const QVariantMap& user,
                                                const QString& allowed_key) {
  if (user.value(QStringLiteral("role")).toString() == QLatin1String("admin")) return all;
  const QStringList allowed = user.value(allowed_key).toStringList();
  std::vector<Account> out;
  if (allowed.isEmpty()) return out;
  for (auto& account : all)
    if (allowed.contains(account.id)) out.push_back(std::move(account));
  return out;
}

class AppContext {
 public:
  using TransactionManagers = QMap<QString, cash::FinancialTransactionManager*>;

  AppContext();
  ~AppContext();
  AppContext(const AppContext&) = delete;
  AppContext& operator=(const AppContext&) = delete;

  // ---- identity and session ----
  QString profile_file_path;
  QString profile_name;
  bool is_boss_mode = false;
  QVariantMap current_user;

  // ---- language, currencies, themes ----
  QString current_lang_code;
  core::SafeLangDict lang;
  QString display_currency;
  QString base_currency;
  core::OrderedMap<core::ColourMap> all_themes;
  // Up while the window opens: pages built then list no persons yet.
  bool _startup_phase = true;

  // ---- data access and managers ----
  core::TenantManager* tenant_manager = nullptr;
  core::db::DataManager* data_manager = nullptr;
  cash::CurrencyManager* currency_manager = nullptr;
  core::db::SettingsManager* settings_manager = nullptr;
  documents::DocumentService* document_service = nullptr;
  std::unique_ptr<container::ServiceContainer> container;
  core::auth::AuthRepository* auth_repo = nullptr;
  crm::PersonManager* person_manager = nullptr;
  stock::ProductDefinitionManager* product_manager = nullptr;
  stock::StockManager* stock_manager = nullptr;
  stock::ProductDefinitionManager* scrap_manager = nullptr;
  stock::StockManager* scrap_stock_manager = nullptr;
  stock::ProductDefinitionManager* ziynet_manager = nullptr;
  stock::StockManager* ziynet_stock_manager = nullptr;
  crm::DebtManager* debt_manager = nullptr;
  repair::RepairManager* repair_manager = nullptr;
  sales::SaleManager* sale_manager = nullptr;
  utils::CalendarManager* calendar_manager = nullptr;
  crm::CustomerHistoryManager* customer_history_manager = nullptr;
  stock::DepotManager* depot_manager = nullptr;
  cash::ScheduledTransactionManager* scheduled_transaction_manager = nullptr;
  stock::StockMovementManager* stock_movement_manager = nullptr;
  stock::BarcodeHistoryManager* barcode_history_manager = nullptr;
  stock::CategoryManager* category_manager = nullptr;
  tax::TaxDefinitionManager* tax_definition_manager = nullptr;
  tax::TaxApplicationManager* tax_application_manager = nullptr;
  tax::TaxEngine* tax_engine = nullptr;
  cash::CashAccountManager* cash_account_manager = nullptr;
  cash::CardAccountManager* card_account_manager = nullptr;
  // The container's own maps.
  TransactionManagers* cash_managers = nullptr;
  TransactionManagers* card_managers = nullptr;
  sales::TransactionService* transaction_service = nullptr;
  // The report writers, made with the managers.
  std::unique_ptr<reports::PdfReportGenerator> pdf_report_generator;
  std::unique_ptr<reports::ExcelReportGenerator> excel_report_generator;

  // ---- helpers ----
  // The window: the parent of every dialog and message box this code opens.
  QWidget* dialog_parent() const { return dialog_parent_; }
  // On the window's status bar, and in the log.
  void _show_status_message(const QString& message, int timeout = 3000);
  bool has_permission(const QString& perm_id) const;
  // Yes/no in the language's words; true for yes.
  bool _show_confirm_dialog(const QString& title, const QString& message);
  QIcon _get_icon(const QString& icon_name) const;
  // The stock and definition managers of a stock type ("Product" or "Altın", "Ziynet", else scrap).
  stock::StockManager* _get_stock_manager(const QString& stock_type) const;
  stock::StockManager* _get_stock_manager(core::StockType stock_type) const;
  stock::ProductDefinitionManager* _get_definition_manager(const QString& stock_type) const;
  stock::ProductDefinitionManager* _get_definition_manager(core::StockType stock_type) const;
  QStringList _get_accessible_depots();
  std::vector<core::db::CashAccount> _get_accessible_cash_accounts();
  std::vector<core::db::CardAccount> _get_accessible_card_accounts();
  // The person names a page lists when it is built: none while the window opens, whose load then
  // fills every person picker from one read (a shop has tens of thousands).
  QStringList _person_names_for_new_page();

 protected:
  void set_dialog_parent(QWidget* parent) { dialog_parent_ = parent; }

 private:
  QWidget* dialog_parent_ = nullptr;
};
