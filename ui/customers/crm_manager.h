#pragma once

// The customer controller behind the customer screens: it keeps the window's managers and
// drives the dialogs that work on the profile's persons.

#include "ui/widgets/counter_page.h"

#include <QColor>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <nlohmann/json_fwd.hpp>

#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class AppServices;
class QAbstractItemView;
class QComboBox;
class QLabel;
class QTabWidget;
class QTableWidget;
class WindowRequests;
struct CustomersWidgets;

namespace core::db {
struct CustomerHistoryEvent;
struct DebtRecord;
}

namespace core {
class Cursor;
}

namespace cash {
class FinancialTransactionManager;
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
class PersonListReadWorker;
class PersonManager;
class StatementReadWorker;

// A failure as a box shows it: a database failure in our own sentence, anything else as raised.
QString shown_failure_text(const std::exception& error);

// The widgets of other screens the controller fills or reads: their person pickers, the quick
// payment's account choice, the counter pages' records and the main tabs. Each picker is taken by
// name from the widget struct that holds it (the window passes itself for each), so this folder
// includes none of those screens' headers; a picker built or replaced later is read where it is.
struct CRMOtherScreens {
  template <class Money, class Repairs, class Reports, class Transfer>
  CRMOtherScreens(Money& money, Repairs& repairs, Reports& reports, Transfer& transfer,
                  const counter::PageRegistry& pages_in, QTabWidget* const& tabs_in)
      : st_person_combo(money.st_person_combo),
        quick_acc_account_combo(money.quick_acc_account_combo),
        repair_customer_combo(repairs.repair_customer_combo),
        repair_filter_combo(repairs.repair_filter_combo),
        report_customer_combo(reports.report_customer_combo),
        transfer_customer_select_combo(transfer.transfer_customer_select_combo),
        pages(pages_in),
        tabs(tabs_in) {}

  const QPointer<QComboBox>& st_person_combo;
  const QPointer<QComboBox>& quick_acc_account_combo;
  const QPointer<QComboBox>& repair_customer_combo;
  const QPointer<QComboBox>& repair_filter_combo;
  const QPointer<QComboBox>& report_customer_combo;
  const QPointer<QComboBox>& transfer_customer_select_combo;
  const counter::PageRegistry& pages;
  // The window's main tabs, null until it has built them.
  QTabWidget* const& tabs;
};

class CRMManager : public QObject {
  Q_OBJECT

 public:
  // Takes the window's managers as they are now and keeps them. Throws when the window lacks
  // one of them.
  CRMManager(AppServices& main_app, WindowRequests& requests, CustomersWidgets& customers_widgets,
             const CRMOtherScreens& other_screens);
  // Stops the statement's read under way and waits for it.
  ~CRMManager() override;

  AppServices* main_app = nullptr;
  WindowRequests* requests = nullptr;
  CustomersWidgets& customers_widgets;
  CRMOtherScreens other_screens;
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
  // Row `row` of `table` (the window's `acc_tab_history_table` when none is given), with the
  // balance column when the table has more than six columns.
  void _fill_acc_history_row(int row, const core::db::CustomerHistoryEvent& event,
                             const QMap<QString, double>& balance_at_event, QTableWidget* table = nullptr);
  static QString _format_excel_account_balance_amount(double value);
  static QString _format_main_product_label(const QVariant& product, const QString& mode = QString());
  QString _get_display_event_type(const core::db::CustomerHistoryEvent& event) const;
  QString _build_bedelli_desc(const core::db::CustomerHistoryEvent& event) const;
  QString _resolve_event_reverse_depot(stock::StockManager& stock_mgr, const QVariant& main_product,
                                       const QVariant& main_qty, const QVariant& preferred_depot, bool is_out);
  // The counter-values of a description, in a modal dialog over the window.
  void _open_bedel_dialog(const QString& json_desc);

  // ---- statement view and balance cutoff (crm_manager_statement_view.cpp) ----
  // Fills the screen for the person in `acc_search_combo`: the header at once; the rows newest
  // first and the balances when their read, off the window's thread, is in (`statement_filled`).
  // Another person's rows go at once, the same person's stay until then. A refill of the same
  // person without `reset_selection_to_top` keeps the cutoff on its event. A later call drops
  // the read of an earlier one.
  void _update_excel_account_view(bool reset_selection_to_top = true);
  // A fill's read is under way.
  bool statement_read_pending() const;
  void _set_excel_account_balance_cutoff_row(int row, bool sync_selection = false);
  void _refresh_excel_account_balance_from_cutoff();
  void _update_excel_account_navigation_state(std::optional<int> total_rows = std::nullopt);
  void _apply_excel_account_cutoff_visuals();
  static QColor _blend_table_colors(const QColor& primary, const QColor& secondary, double primary_ratio);
  void _sync_excel_account_cutoff_from_selection();
  void _navigate_excel_account_balance(int step);
  void _focus_account_history_table_top();
  void _acc_excel_update_buttons();
  // No rows, no cutoff; the balance labels keep their texts.
  void _clear_statement();
  void _show_statement_read(StatementReadWorker& read);
  // ---- the statement's edit, delete and exports (crm_manager_statement_actions.cpp, _export.cpp) ----
  void _acc_excel_edit_transaction();
  void _acc_excel_delete_transaction();
  void _export_account_pdf();
  void _export_account_excel();

  // ---- person list and form (crm_manager_persons.cpp) ----
  // Drops the selection and reads the list again off the window's thread; the rows shown stay
  // until the new ones are in (person_list_refilled). A later call drops the read of an earlier one.
  void update_person_list_display();
  // A refill's read is under way.
  bool person_list_read_pending() const;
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

  // ---- quick entry posting (crm_manager_quick_entry.cpp) ----
  // Posts one quick entry on the person's account in one transaction, then refreshes the views;
  // a failure is shown over the window and nothing is stored. `data` is changed in place.
  void _process_excel_data(const QString& mode, const QString& person_name, QVariantMap& data);
  void _ensure_has_scrap_definition(core::Cursor* cursor = nullptr);
  // Refresh errors are logged: they follow a commit and must not read as a failed entry.
  void _refresh_cari_views_after_transaction(bool refresh_cash = true);
  std::pair<double, double> _compute_cari_stock_totals(QVariantMap& data);
  nlohmann::ordered_json _build_tax_snapshot_for_cari(const QString& mode, const QString& person_name,
                                                      const QVariantMap& data);
  void _persist_tax_application(const QString& source_table, const QString& source_id,
                                const nlohmann::ordered_json& tax_snapshot, core::Cursor& cursor);
  static std::optional<std::pair<double, QString>> _derive_paid_cash_equivalent(const QVariant& exchange_items);
  void _process_virman_transaction(const QString& mode, const QString& person_name, const QVariantMap& data,
                                   const QString& iso_date, core::Cursor& cursor);
  void _process_exchange_transaction(const QString& mode, const QString& person_name, const QVariantMap& data,
                                     const QString& iso_date, const QString& desc, core::Cursor& cursor);
  void _apply_exchange_cash_rows(const QString& person_name, const QString& date_str, const QString& mode,
                                 const QVariant& exchange_items, core::Cursor& cursor);
  cash::FinancialTransactionManager* _get_default_financial_manager();
  void _process_exchange_movements(const QString& person_name, const QString& date_str, const QString& mode,
                                   const QVariant& exchange_items, core::Cursor& cursor);

  // ---- quick actions (crm_manager_quick_actions.cpp) ----
  // The stored name of the person in the window's `acc_search_combo` (written back into it), or
  // nothing after a warning.
  std::optional<QString> _get_current_person();
  // The six actions of the customer screen: a choice dialog, then the quick transaction window.
  void _open_cash_transactions_dialog();
  void _open_product_transactions_dialog();
  void _open_scrap_transactions_dialog();
  void _open_ziynet_transactions_dialog();
  void _excel_action_exchange();
  void _excel_action_virman();
  void _excel_action_cash_in();
  void _excel_action_cash_out();
  void _excel_action_cash_paid_in();
  void _excel_action_cash_paid_out();
  void _excel_action_prod_in();
  void _excel_action_prod_out();
  // Opens the quick transaction window in `mode` for the current person and posts its result:
  // "payment" as a cash sale, anything else as a quick entry.
  void _open_excel_dialog(const QString& mode);

  // ---- cash sale or purchase (crm_manager_cash_sale.cpp) ----
  // Prices and taxes the entry, lets the payment dialog split it, then stores it in one
  // transaction and refreshes the views. Failures are shown over the window; nothing is stored.
  void _handle_pos_payment_flow(const QString& mode, const QString& person_name, QVariantMap& data);

  // ---- person pickers (crm_manager_pickers.cpp) ----
  void update_person_comboboxes(bool force = false);

  // ---- receivables, payables and their settlement in money (crm_manager_debts.cpp) ----
  // Both debt tables and their summary labels from the store, narrowed to the filter's person.
  void update_accounts_tab_display();
  // Newest first, in batches; each row's first cell keeps the record's id.
  void _populate_debt_table(QTableWidget* table, const std::vector<core::db::DebtRecord>& records);
  void _update_account_summary_label(QLabel* label, const QString& title,
                                     const std::vector<core::db::DebtRecord>& records);
  // The selected row of the receivables ("Receivable") or payables table, settled by its kind:
  // a money debt in money; a product debt in money worth an entered amount, or physically.
  void _handle_debt_payment(const QString& record_type);
  // Closes the selected product debt in full by moving the product itself into or out of a depot,
  // in one transaction with the debt and the ledger line.
  void _handle_product_payment(const QString& record_type);
  // Settles the open balance of a money debt through the payment dialog, in one transaction.
  void _open_payment_dialog_for_cash_debt(const core::db::DebtRecord& debt_record);
  // Named arguments of the posting below (designated initialisers).
  struct DebtBreakdownPosting {
    const core::db::DebtRecord& debt_record;
    const std::vector<std::shared_ptr<nlohmann::ordered_json>>& payment_breakdown;
    const QString& default_currency;
    const QString& description;
    core::Cursor& cursor;
  };
  // Writes each cash or card part on the caller's cursor only; throws on a refused breakdown.
  // Returns (total applied, whether a money movement was written).
  std::pair<double, bool> _post_cash_card_breakdown_for_debt(const DebtBreakdownPosting& args);
  // Closes a whole product debt with money worth `amount` in the display currency.
  void _open_payment_dialog_for_cash_equivalent(const core::db::DebtRecord& debt_record, double amount);
  // Spreads the quick payment fields' amount over the person's open money debts of `record_type`.
  void _handle_quick_payment(const QString& record_type);

  // ---- the older accounts screen (crm_manager_legacy_accounts*.cpp); no screen builds it ----
  void _acc_tab_update_manage_buttons();
  void _acc_tab_set_buttons_enabled(bool enabled);
  void _acc_tab_clear_view();
  // The per-event balance rule; nothing calls it (the refresh runs its own pass).
  static void _process_event_balance(const core::db::CustomerHistoryEvent& event,
                                     QMap<QString, double>& running_balances);
  void _display_summary_labels(const QString& person_name, const QMap<QString, double>& balances);
  void _acc_tab_show_add_debt_dialog(const QString& record_type);
  // One transaction: the checks, then the money or stock change, the debt record and its ledger line.
  void _add_debt_record_from_data(const QString& record_type, const QString& person_full_name,
                                  const QVariantMap& data);
  void _acc_tab_tahsilat_yap();
  void _acc_tab_odeme_yap();
  void _acc_tab_handle_generic_payment(const QString& record_type);
  // One transaction for the parts, stock, barcode history, ledger lines and the settlement.
  void _process_advanced_payment(const QString& record_type, const QString& person_name,
                                 const std::vector<std::shared_ptr<nlohmann::ordered_json>>& breakdown);
  // True once committed; false when refused or rolled back. `account_data` is (kind, account id).
  bool _process_generic_payment(const QString& record_type, const QString& person_name, double amount,
                                const QString& currency, const QString& description,
                                const std::pair<QString, QString>& account_data);
  void _acc_tab_edit_record();
  void _acc_tab_delete_record();
  void _acc_tab_print_pdf();
  void _acc_tab_print_excel();
  void _connect_accounts_tab_actions();

 signals:
  // The statement shows what the last `_update_excel_account_view` asked for (or, when its read
  // failed, no rows).
  void statement_filled();
  // The person list shows what the last `update_person_list_display` read (or, when its read
  // failed, no rows).
  void person_list_refilled(QAbstractItemView* table);
  // The person pickers have been refilled from `names`: pickers made by other screens on their own
  // (a services page's tabs) take the same list.
  void person_names_read(const QStringList& names);

 private:
  // The read the statement waits for; null when it shows what was last asked for.
  QPointer<StatementReadWorker> statement_read_;
  // The read the person list waits for; null when it shows what was last asked for.
  QPointer<PersonListReadWorker> person_list_read_;
  // The selected person whose row the search took out of the list: selected again when the
  // search shows the row, until the user picks another row or a read of the list leaves them out.
  QString person_kept_by_search_;
  void _show_person_list_read(PersonListReadWorker& read);
};

}  // namespace crm
