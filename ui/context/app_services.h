#pragma once

// What code without widgets of its own needs of the running window: the profile and its user,
// the managers, the language table, the display currency, a parent for its dialogs and a few
// helpers. Data and helpers only; what a screen asks the window to do is WindowRequests. The
// window is its one implementation and keeps these as its own members, so `window->lang` and
// `services.lang` are the same table.

#include "core/config.h"
#include "core/constants.h"
#include "core/errors.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QIcon;
class QLineEdit;
class QObject;
class QRegularExpressionValidator;
class QValidator;
class QTableWidget;
class QWidget;
class RefreshBus;

namespace core {
class TenantManager;
namespace auth {
class AuthRepository;
}
namespace db {
class DataManager;
class SettingsManager;
struct CardAccount;
struct CashAccount;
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

class AppServices {
 public:
  using TransactionManagers = QMap<QString, cash::FinancialTransactionManager*>;

  AppServices();
  virtual ~AppServices();
  AppServices(const AppServices&) = delete;
  AppServices& operator=(const AppServices&) = delete;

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
  // Role "admin" or the code "delete_all"; otherwise shows the "Yetki Hatası" box and gives false.
  bool _ensure_delete_permission();
  static QString _normalize_stock_type(const QString& stock_type);
  static QString _normalize_stock_type(core::StockType stock_type);

  // ---- entry rules and small helpers ----
  void _copy_text_to_clipboard(const QString& text);
  static QValidator* _create_float_validator(int precision = 2);
  static QRegularExpressionValidator* _create_date_validator();
  // The typed amount, or nothing once the user has been told what is wrong with the field.
  std::optional<double> get_float_from_entry(QLineEdit* line_edit_widget, const QString& field_name,
                                             bool allow_zero = true, std::optional<int> precision = std::nullopt);
  std::optional<QString> get_date_from_entry(QWidget* line_edit_widget, const QString& field_name,
                                             bool is_optional = false);
  static QString _get_selected_row_id(QTableWidget* table);
  // The amount a text stands for under the entry rules, or nothing when it is not a valid amount.
  static std::optional<double> parse_entry_amount(const QString& raw_text, bool allow_zero,
                                                  std::optional<int> precision);
  static bool is_valid_entry_date(const QString& text);
  static void _fill_combo_preserve_selection(QComboBox* combo, const QStringList& items);

  // The stock screens register their widgets in `stock_widgets` through registry_value, which
  // keeps a guarded pointer: a destroyed widget then reads as nullptr, never as a dangling one.
  static QVariant registry_value(QObject* widget);
  static QObject* registry_object(const QVariantMap& entry, const QString& key);
  template <class W>
  static W* registry_widget(const QVariantMap& entry, const QString& key) {
    return qobject_cast<W*>(registry_object(entry, key));
  }

  // ---- guarded calls ----
  // A call on a widget whose Qt object is gone: harmless, dropped without a log line.
  class WidgetDestroyedError : public core::RidodaError {
   public:
    using RidodaError::RidodaError;
  };
  // A manager, widget or method this window does not have (a screen not built for this user).
  class MissingMemberError : public core::RidodaError {
   public:
    using RidodaError::RidodaError;
  };
  // Calls `fn` with `args`; a destroyed widget is dropped silently, any other failure is logged
  // once under `name` and never reaches the caller.
  template <class Fn, class... Args>
  void _safe_ui_call(const QString& name, Fn&& fn, Args&&... args) {
    try {
      std::invoke(std::forward<Fn>(fn), std::forward<Args>(args)...);
    } catch (const WidgetDestroyedError&) {
    } catch (const std::exception& e) {
      _log_ui_call_failure(name, QString::fromUtf8(e.what()));
    } catch (...) {
      _log_ui_call_failure(name, QStringLiteral("unknown error"));
    }
  }
  static void _log_ui_call_failure(const QString& name, const QString& text);
  static void _safe_repaint(QWidget* widget);
  // Lets the event loop paint between the steps of a long refresh.
  static void _pulse_ui();

  // The refresh by table (ui/context/refresh_bus): committed table sets and the area refreshes
  // reach the screens that watch it.
  RefreshBus* refresh_bus = nullptr;

 protected:
  void set_dialog_parent(QWidget* parent) { dialog_parent_ = parent; }

 private:
  QWidget* dialog_parent_ = nullptr;
};
