#pragma once

// The customer controller behind the customer screens: it keeps the window's managers and
// drives the dialogs that work on the profile's persons.

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <span>
#include <utility>

class QTableWidget;
class ZivazezEdovaRaz;

namespace core::db {
struct CustomerHistoryEvent;
}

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

  // ---- statement rows and texts (crm_manager_statement.cpp) ----
  // Row `i` of the window's `excel_table`, which already has the row.
  void _fill_excel_table_row(int i, const core::db::CustomerHistoryEvent& e);
  // Row `row` of `table` (the window's `acc_tab_history_table` when none is given), with the
  // balance column when the table has more than six columns.
  void _fill_acc_history_row(int row, const core::db::CustomerHistoryEvent& event,
                             const QMap<QString, double>& balance_at_event, QTableWidget* table = nullptr);
  static std::pair<QStringList, QStringList> _calculate_excel_account_balance_lines(
      std::span<const core::db::CustomerHistoryEvent> events);
  static QString _format_excel_account_balance_amount(double value);
  static QString _format_main_product_label(const QVariant& product, const QString& mode = QString());
  QString _get_display_event_type(const core::db::CustomerHistoryEvent& event) const;
  QString _build_bedelli_desc(const core::db::CustomerHistoryEvent& event) const;
  QString _resolve_event_reverse_depot(stock::StockManager& stock_mgr, const QVariant& main_product,
                                       const QVariant& main_qty, const QVariant& preferred_depot, bool is_out);
  // The counter-values of a description, in a modal dialog over the window.
  void _open_bedel_dialog(const QString& json_desc);

  // ---- person list and form (crm_manager_persons.cpp) ----
  void update_person_list_display();
  void _filter_person_list(const QString& text);
  void _person_selected();
  void _update_person_button_states();
  void _add_update_person(bool update = false);
  void _delete_person();
  void _clear_person_form();
  void _select_previous_person();
  void _select_next_person();
  // The older accounts screen's refresh; that screen is not built in this version.
  void _update_new_accounts_tab_view();

  // ---- person pickers (crm_manager_pickers.cpp) ----
  void update_person_comboboxes(bool force = false);
};

}  // namespace crm
