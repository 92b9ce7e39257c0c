#pragma once

// The main window. Code without widgets of its own reaches it as its AppContext; the member
// functions of each screen live in that screen's folder of ui/.

#include "ui/window/app_context.h"
#include "ui/counter/counter_widgets.h"

#include "core/config.h"
#include "core/constants.h"
#include "core/records/records_money.h"
#include "core/records/records_people.h"
#include "core/errors.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAbstractItemView;
class QCalendarWidget;
class QFontComboBox;
class QBoxLayout;
class QCheckBox;
class QCloseEvent;
class QResizeEvent;
class QThread;
class QComboBox;
class QDateEdit;
class QDialog;
class QFrame;
class QGroupBox;
class QKeyEvent;
class LoadingDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRegularExpressionValidator;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTextEdit;
class QTimer;
class QVBoxLayout;

class AdminManager;
class CloseRequests;
class DashboardWorker;
class InterfaceBuilder;
class ShortcutManager;
namespace counter {
class PaymentDialog;
}
class StartupSplash;
class TransactionWorker;

namespace core {
class TenantManager;
class BaseDBAdapter;
namespace auth {
class AuthRepository;
}
namespace db {
class DataManager;
class SettingsManager;
struct ScheduledTransaction;
}  // namespace db
}  // namespace core
namespace container {
class ServiceContainer;
}
namespace documents {
class DocumentService;
}  // namespace documents
namespace cash {
class CurrencyManager;
class CashAccountManager;
class CardAccountManager;
class FinancialTransactionManager;
class ScheduledTransactionManager;
class FinanceManager;
class RatesRefresh;
}  // namespace cash
namespace crm {
class CRMManager;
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
class PosCarts;
class SaleManager;
class TransactionService;
}  // namespace sales
namespace core::db {
struct DebtRecord;
struct ProductDefinition;
}
namespace tax {
class TaxApplicationManager;
class TaxDefinitionManager;
class TaxEngine;
}  // namespace tax
namespace utils {
class CalendarManager;
class UtilityManager;
}  // namespace utils
namespace repair {
class RepairManager;
}
namespace themes {
class CustomThemeManager;
}
namespace ui::themes {
class AppThemeManager;
}
namespace devices {
struct DeviceApiContext;
struct DiscoveryNetwork;
}  // namespace devices
namespace reports {
class ExcelReportGenerator;
class PdfReportGenerator;
class ReportManager;
namespace general {
class GeneralReportPages;
}  // namespace general
}  // namespace reports

// Widget tests switch the window's runtime services off (sync worker, automatic backup, network
// probes, pop-ups on start); the program leaves them on.
void set_window_runtime_services_enabled(bool enabled);
bool window_runtime_services_enabled();

class ZivazezEdovaRaz : public QMainWindow, public AppContext, public CounterWidgets {
  Q_OBJECT

 public:
  // Nothing is caught: a failure anywhere leaves no window.
  ZivazezEdovaRaz(const QString& profile_file_path, const QString& profile_name,
                  const std::optional<QVariantMap>& user_data = std::nullopt,
                  core::db::DataManager* data_manager = nullptr, core::db::SettingsManager* settings_manager = nullptr,
                  core::TenantManager* tenant_manager = nullptr, bool is_boss_mode = false,
                  StartupSplash* startup_splash = nullptr);
  ~ZivazezEdovaRaz() override;

  // ---- controllers and the window's own services ----
  std::unique_ptr<themes::CustomThemeManager> custom_theme_manager;
  StartupSplash* _startup_splash = nullptr;
  // The reports tab's controller.
  std::unique_ptr<reports::ReportManager> report_manager;
  // The zakat calculator (a zakat::ZakatCalculator child, found with qobject_cast) and the
  // customer screens' controller.
  QObject* zakat_calculator = nullptr;
  std::unique_ptr<crm::CRMManager> crm_manager;
  // The money screens' controller (ui/money), made before the interface is built.
  std::unique_ptr<cash::FinanceManager> finance_manager;
  // The administration actions (ui/admin), a child of the window.
  AdminManager* admin_manager = nullptr;
  std::unique_ptr<utils::UtilityManager> utility_manager;
  ui::themes::AppThemeManager* theme_manager = nullptr;

  // Per stock type, the widgets of its pages; the counter pages sit under "Sale" and "Purchase",
  // each a QVariantMap of registry values and plain entries. It stays here, beside the stock
  // pages' records; the counter's carts and worker are its CounterWidgets.
  QHash<QString, QVariantMap> stock_widgets;
  std::unique_ptr<ShortcutManager> shortcut_manager;

  // ---- interface ----
  std::unique_ptr<InterfaceBuilder> ui_builder;
  QBoxLayout* main_layout = nullptr;
  QWidget* sidebar_container = nullptr;
  QVBoxLayout* sidebar_layout = nullptr;
  QTabWidget* tabs = nullptr;
  // Main tab pages, each under both of its names.
  QPointer<QWidget> dashboard_tab_widget;
  QPointer<QWidget> shopping_tab_widget, trading_tab_widget;
  QPointer<QWidget> finance_tab_widget, cash_tab_widget;
  QPointer<QWidget> stocks_tab_widget;
  QPointer<QWidget> contacts_tab_widget, customers_tab_widget;
  QPointer<QWidget> services_tab_widget, repair_tab_widget;
  QPointer<QWidget> tools_tab_widget;
  QPointer<QTabWidget> settings_tabs_widget;
  QPointer<QWidget> staff_settings_tab;
  QPointer<QListWidget> profile_switch_list;
  // The settings tab's fields (ui/settings); null until that tab is built (admins only).
  QPointer<QLineEdit> document_prefix_edit;
  QPointer<QLineEdit> shop_name_edit, shop_phone_edit, company_name_edit, tax_office_edit, tax_number_edit,
      company_phone_edit, company_email_edit;
  QPointer<QTextEdit> company_address_edit;
  QPointer<QComboBox> language_combo, display_currency_combo, tab_position_combo, customer_account_view_combo;
  QPointer<QGroupBox> staff_group;
  QPointer<QWidget> user_settings_tab;
  QPointer<QLineEdit> current_username_display, current_email_display, current_phone_display;
  QPointer<QPushButton> logout_user_btn;
  QPointer<QCheckBox> use_barcode_checkbox;
  QPointer<QComboBox> printer_type_combo;
  QPointer<QPushButton> printer_scan_btn, pair_new_device_btn, device_refresh_btn;
  // The data transfer page (admins only); its target combo's presence shows the page exists.
  QPointer<QComboBox> transfer_target_profile_combo, transfer_action_combo;
  QPointer<QCheckBox> transfer_chk_customers, transfer_chk_def_product, transfer_chk_def_scrap,
      transfer_chk_def_ziynet, transfer_chk_single_customer, transfer_chk_stock, transfer_chk_services;
  QPointer<QComboBox> transfer_stock_depot_combo;
  QPointer<QGroupBox> transfer_grp_finance;
  QPointer<QComboBox> transfer_finance_source_combo, transfer_finance_currency,
      transfer_finance_target_combo;
  QPointer<QLineEdit> transfer_finance_amount;
  // The calculator's display (a QLineEdit), set by the calculator page's builder.
  QPointer<QWidget> calc_display;
  // The currency converter's fields; no page lays them out.
  QPointer<QLineEdit> amount_entry;
  QPointer<QComboBox> from_currency_combo, to_currency_combo;
  QPointer<QLabel> result_label;
  // The customer statement table, and its second name on the customer accounts screen.
  QPointer<QTableWidget> excel_table;
  QPointer<QTableWidget> acc_tab_history_table;
  // The customer accounts screen's switch: whether quick entries also move cash and stock.
  QPointer<QCheckBox> affect_cash_checkbox;
  // The older accounts screen's widgets; no screen builds them, so they stay null unless a host sets them.
  QPointer<QDateEdit> acc_tab_start_date, acc_tab_end_date;
  QPointer<QPushButton> acc_tab_filter_btn;
  QPointer<QLabel> acc_tab_name_label, acc_tab_phone_label, acc_tab_address_label;
  QPointer<QLabel> acc_tab_borclu_label, acc_tab_alacakli_label;
  QPointer<QTableWidget> acc_tab_history_table_legacy;
  QPointer<QPushButton> acc_tab_nakit_giris_btn, acc_tab_nakit_cikis_btn, acc_tab_urun_giris_btn,
      acc_tab_urun_cikis_btn;
  QPointer<QPushButton> acc_tab_edit_btn, acc_tab_delete_btn, acc_tab_print_pdf_btn, acc_tab_print_excel_btn;
  // The rest of the customer accounts screen; every build of the screen replaces them.
  QPointer<QLabel> lbl_ad_soyad, lbl_telefon, lbl_adres;
  QPointer<QLabel> lbl_borclu_val, lbl_alacakli_val;
  QPointer<QPushButton> acc_excel_edit_btn, acc_excel_delete_btn;
  QPointer<QPushButton> acc_balance_up_btn, acc_balance_down_btn;
  QPointer<QLabel> acc_balance_position_lbl;
  // The person dialog of the compact layouts; each build of the screen closes and drops it.
  QPointer<QDialog> acc_info_dialog;
  // The statement shown: its events in row order, whose they are, and the balance cutoff row
  // with its event. The syncing flag is up only while the cutoff moves the table's selection.
  std::vector<core::db::CustomerHistoryEvent> _excel_account_sorted_events;
  std::optional<QString> acc_balance_person_name;
  int acc_balance_cutoff_row = 0;
  std::optional<QString> acc_balance_cutoff_event_id;
  bool _acc_balance_syncing = false;
  // The menu bar of the "Üst 2"/"Alt 2" layouts with its label and main-tab buttons.
  QPointer<QWidget> mac_menu_bar_widget;
  QPointer<QLabel> mac_current_screen_label;
  QList<QPointer<QPushButton>> mac_menu_buttons;
  // ---- navigation and dashboard (filled by the interface builder) ----
  QString mac_btn_style;
  // The settings category page while the window holds one; the sidebar's settings button opens it.
  QPointer<QWidget> settings_category_widget;
  // The builder that draws the dashboard; the dashboard refresh renders through it.
  InterfaceBuilder* dashboard_ui_helper = nullptr;
  QPointer<QLabel> dashboard_date_label;
  QPointer<QLabel> dashboard_logo_label;

  // ---- run-time flags ----
  QPointer<QWidget> _loading_dialog;
  int _loading_depth = 0;
  bool _loading_owns_dialog = false;
  QPointer<DashboardWorker> _dashboard_worker;
  bool _dashboard_refresh_pending = false;
  bool _is_logging_out = false;
  bool _is_switching_profile = false;
  QPointer<QThread> _sync_worker;
  bool _sync_deferred_notice_shown = false;
  // Set while the conflict box is open, so timer ticks cannot stack a second box.
  bool _conflict_box_open = false;
  QVariant _pending_profile_switch;
  QPointer<QWidget> _profile_switch_splash;

  QTimer* datetime_timer = nullptr;
  QTimer* rates_timer = nullptr;
  // In the background: a slow rates feed must not freeze the counter.
  cash::RatesRefresh* rates_refresh = nullptr;
  void _fetch_rates_in_background();
  QTimer* dashboard_data_timer = nullptr;
  QTimer* conflict_check_timer = nullptr;

  // ---- construction, interface, permissions ----
  void _initialize_managers();
  void _create_ui();
  // The pages are built from the event loop after the constructor; the start-up load and the
  // runtime services follow.
  void _on_pages_built();
  bool pages_built() const;
  // Builds the pages still waiting, at once (a caller that needs every page now).
  void finish_building_pages();

  // ---- layout ----
  QString _normalized_tab_position() const;
  static QString normalize_tab_position(const QVariant& value);
  void _apply_tab_position();
  void _update_sidebar_buttons();
  QTabWidget* _resolve_sub_tab_widget(QWidget* widget = nullptr) const;
  void _update_current_screen_label(std::optional<int> main_idx = std::nullopt);
  virtual void _on_settings_tabs_changed(int index);

  // ---- navigation ----
  void _switch_sub_tab(int index);
  void _navigate_direct(int main_idx, std::optional<int> sub_idx, const QString& screen_name);
  void _on_tab_changed(int index);
  void go_home();
  void switch_to_tab(int index);
  void _safe_navigate_to_tab(const QString& widget_attr_name);
  void _open_stocks_subtab_by_object_name(const QString& object_name);
  void _open_stock_definitions(const QString& stock_type);
  void _open_stock_definitions(core::StockType stock_type);
  void _open_depots_tab();
  // The bulk barcode dialog over the window (Product definitions and stock); no control calls it.
  void _open_bulk_barcode_dialog();
  void _navigate_to_tab_by_name(const QString& widget_attr_name);
  static QString _normalize_stock_type(const QString& stock_type);
  static QString _normalize_stock_type(core::StockType stock_type);
  stock::StockManager* _get_stock_manager(const QString& stock_type) const;
  stock::StockManager* _get_stock_manager(core::StockType stock_type) const;
  stock::ProductDefinitionManager* _get_definition_manager(const QString& stock_type) const;
  stock::ProductDefinitionManager* _get_definition_manager(core::StockType stock_type) const;
  // The page attribute of that name; nullptr when the window has no such attribute.
  QPointer<QWidget>* _page_attribute(const QString& widget_attr_name);

  void _show_empty_combo_prompt(const QString& page_label, std::function<void()> open_callback = {});

  // ---- keys ----
  void _create_shortcuts();
  // The calculator button text of a key, when the key is in the calculator's map.
  static std::optional<QString> calculator_button_for_key(int key);

  // ---- entry parsing and small dialogs ----
  void _copy_text_to_clipboard(const QString& text);
  static QRegularExpressionValidator* _create_float_validator(int precision = 2);
  static QRegularExpressionValidator* _create_date_validator();
  std::optional<double> get_float_from_entry(QLineEdit* line_edit_widget, const QString& field_name,
                                             bool allow_zero = true, std::optional<int> precision = std::nullopt);
  std::optional<QString> get_date_from_entry(QWidget* line_edit_widget, const QString& field_name,
                                             bool is_optional = false);
  static QString _get_selected_row_id(QTableWidget* table);
  // The amount a text stands for under the entry rules, or nothing when it is not a valid amount.
  static std::optional<double> parse_entry_amount(const QString& raw_text, bool allow_zero,
                                                  std::optional<int> precision);
  static bool is_valid_entry_date(const QString& text);

  // ---- refresh contract and runtime services (filled by their own screens) ----
  void _emit_data_changed(const QString& key, const QVariantMap& payload = QVariantMap());
  void _on_data_changed(const QString& key, const QVariantMap& payload);
  void dispatch_transaction_complete(const QString& source = QStringLiteral("unknown"),
                                     const QVariantMap& payload = QVariantMap());
  void _on_transaction_complete(const QString& source, const QVariantMap& payload);
  bool _set_startup_splash_message(const QString& message);
  void _close_startup_splash();
  void _load_initial_data();
  void update_all_displays(bool show_loading = true);
  void refresh_dashboard_cards();
  void refresh_account_balances();
  virtual void _refresh_dashboard_if_visible();
  void _update_dashboard_datetime();
  // One dashboard worker at a time on the shown dashboard; a request while it runs becomes one
  // re-run after it ends; results of a superseded worker are dropped.
  void _refresh_dashboard_widgets();
  void _on_dashboard_data_ready(DashboardWorker* worker, const QVariantMap& snapshot);
  void _on_dashboard_worker_error(DashboardWorker* worker, const QString& text);
  void _on_dashboard_worker_finished(DashboardWorker* worker);
  // ---- agenda notes and calendar marks (ui/tools); the widgets are set by the agenda builder ----
  void _save_calendar_note();
  void _delete_calendar_note();
  // Marks the days of the month the calendar shows; the arguments are not read.
  void _update_calendar_markers(std::optional<int> year = std::nullopt, std::optional<int> month = std::nullopt);
  void _apply_font_family();
  void _apply_font_size();
  void _apply_font_color();
  void _apply_bold_style();
  QPointer<QCalendarWidget> calendar;
  QPointer<QTextEdit> notes_text;
  QPointer<QCheckBox> agenda_reminder_checkbox;
  QPointer<QFontComboBox> font_combo;
  QPointer<QComboBox> font_size_combo;
  QPointer<QPushButton> bold_btn;
  // Today's reminder note and the debts due within a week, in one box; else a status message.
  void _show_startup_reminders();
  void _check_conflict_logs();
  void _start_sync_worker();
  void _schedule_auto_backup();
  void _populate_transfer_tab_combos();
  // ---- runtime: offline notice, pulled changes, profile switching, logout ----
  void _show_sync_deferred_notice();
  void _on_sync_events_applied(const QVariantList& events);
  QStringList _get_other_profile_names();
  QList<QVariantMap> _get_available_profiles();
  void _populate_profile_switch_list();
  void _on_profile_switch_item_clicked(QListWidgetItem* item);
  void _switch_to_profile_direct(const QString& profile_id, const QString& profile_name);
  void _close_profile_switch_splash();
  void _on_profile_deleted(const QVariantMap& payload);
  void _switch_profile();
  void _logout_current_user();
  // ---- data transfer between profiles ----
  void _on_transfer_target_profile_changed();
  void _execute_data_transfer();
  void _transfer_stock_to_profile(const QString& stock_type);
  void _copy_definitions_to_profile(const QString& stock_type);
  bool _apply_staff_creation_guard(bool show_dialog = false);
  // Stops the four timers, asks every worker to stop and waits for each; never kills a thread.
  void _shutdown_runtime_services();

  // ---- refresh layer: guarded calls, loading overlay, area refreshes, fillers, button states ----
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
  // Shows the loading overlay for its lifetime; a failed show leaves nothing to hide.
  class LoadingScope {
   public:
    LoadingScope(ZivazezEdovaRaz& window, const QString& message);
    ~LoadingScope();
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;

   private:
    ZivazezEdovaRaz& window_;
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
  void _log_ui_call_failure(const QString& name, const QString& text);
  void _safe_repaint(QWidget* widget);
  void _pulse_ui();

  void _show_loading(const QString& message = QStringLiteral("Veriler okunuyor..."));
  void _hide_loading();
  [[nodiscard]] LoadingScope _loading_scope(const QString& message = QStringLiteral("Veriler okunuyor..."));
  LoadingDialog* _find_visible_loading_dialog();
  void _run_startup_checks();

  void refresh_current_account_table();
  void refresh_cash_table();
  void refresh_staff_table();
  void refresh_definition_tables();
  void reload_definition_tables();
  void reload_related_combos();
  void _refresh_crm_ui();
  void _refresh_finance_ui();
  void _refresh_repairs_ui();
  void _refresh_services_ui(const QString& key, const QVariant& payload);
  void _refresh_staff_ui();
  void _refresh_stock_ops_ui();
  void _reload_product_definition_models(const std::optional<QString>& stock_type = std::nullopt);
  void rebuild_shopping_category_tab();
  void rebuild_customer_category_tab();

  void update_product_comboboxes(bool force = false);
  void _fill_combo_preserve_selection(QComboBox* combo, const QStringList& items);

  // The movements of the account's manager, newest first, into the view's movement model (made
  // on the view when it has none); the model holds every row at once and paints them lazily.
  void update_transaction_list_display(QTableView* table, cash::FinancialTransactionManager* manager);

  void _update_transaction_button_states(QPushButton* edit_btn, QPushButton* delete_btn, QAbstractItemView* table);
  void _update_stock_button_states(const QString& stock_type);
  void _update_product_def_button_states(const QString& stock_type);
  void _update_repair_button_states();
  void _update_scheduled_transaction_button_states();

  // The stock screens register their widgets in `stock_widgets` through registry_value, which
  // keeps a guarded pointer: a destroyed widget then reads as nullptr, never as a dangling one.
  static QVariant registry_value(QObject* widget);
  static QObject* registry_object(const QVariantMap& entry, const QString& key);
  template <class W>
  static W* registry_widget(const QVariantMap& entry, const QString& key) {
    return qobject_cast<W*>(registry_object(entry, key));
  }

  // Tables, lists and selectors the refreshes read; each screen sets its own when it builds it.
  QPointer<QComboBox> acc_search_combo;
  QPointer<QTableWidget> person_table;
  // Views over ui/money/transaction_list_model: one account may hold 100,000 movements.
  QPointer<QTableView> cash_transaction_table, card_transaction_table;
  QPointer<QTableWidget> scheduled_transactions_table;
  QPointer<QPushButton> st_complete_btn, st_edit_btn, st_delete_btn;
  QPointer<QTableWidget> repair_table;
  QPointer<QPushButton> repair_change_status_btn, repair_deliver_collect_btn, repair_delete_btn;
  QPointer<QListWidget> emp_list;
  // A view over a lazy model: a depot may hold 100,000 rows (ui/depots/depot_content_model).
  QPointer<QTableView> depot_content_table;
  // ---- end of the refresh layer ----

  // ---- product definitions and categories (ui/definitions) ----
  void _update_generic_product_definition_list(const QString& stock_type);
  void _product_definition_selected(const QString& stock_type);
  void _clear_product_form(const QString& stock_type);
  void _add_product_definition(const QString& stock_type);
  void _update_product_definition(const QString& stock_type);
  void _delete_product_definition(const QString& stock_type);
  void _add_category();
  void _refresh_category_list();
  void _delete_category();
  // Role "admin" or the code "delete_all"; otherwise shows the "Yetki Hatası" box and gives false.
  bool _ensure_delete_permission();
  QPointer<QLineEdit> cat_name_entry;
  QPointer<QListWidget> category_list_widget;
  // ---- stock status pages (ui/stock_status) ----
  // One page of 50 stock rows of the type with the page's filters as query conditions.
  void _update_generic_stock_list(const QString& stock_type, int page = 1);
  void _update_sold_barcodes_table();
  void _update_stock_movement_table(const QString& stock_type);
  // The three stock lists from their first page, then the sold pieces; a failure is only logged.
  void _refresh_stock_status_lists();
  void _update_stock_item_price(const QString& stock_type);
  void _delete_stock_item(const QString& stock_type);
  void _manual_stock_action(const QString& stock_type, const QString& mode);
  // ---- depots page (ui/depots) ----
  // Refills every depot choice of the window; a destroyed widget ends its own block silently, any
  // other failure reaches the caller.
  void update_depot_displays();
  void _update_depot_manage_buttons();
  void _add_depot();
  void _edit_depot();
  void _delete_depot();
  void update_depot_content_display();
  void _update_depot_transfer_products_list();
  void _execute_general_depot_transfer();
  QPointer<QComboBox> depot_selector_combo;
  QPointer<QPushButton> edit_depot_btn, delete_depot_btn;
  QPointer<QLabel> depot_total_value_label;
  QPointer<QComboBox> depot_trans_dest_combo, depot_trans_type_combo, depot_trans_product_combo;
  QPointer<QLineEdit> depot_trans_qty_entry;
  // ---- counter pages (ui/counter) ----
  // The counter's handlers live on its screen (ui/counter/counter_screen), a child of the window
  // made with it; these members hand on to it (ui/window/main_window_counter_forwarding.cpp).
  class CounterScreen* counter_screen = nullptr;
  void _create_counter_screen();
  // A cart is a list of JSON line objects (modules/sales/pos_cart.h); nullptr counts as empty.
  QString _get_cart_currency(const std::vector<nlohmann::ordered_json>* cart) const;
  double _convert_amount_between_currencies(double amount, const QString& from_currency, const QString& to_currency);
  QString _normalize_cart_to_display_currency(std::vector<nlohmann::ordered_json>* cart);
  double _get_default_purchase_price_base(const std::optional<core::db::ProductDefinition>& product_def) const;
  double _resolve_pos_line_cost_base(stock::StockManager* stock_manager,
                                     const std::optional<core::db::ProductDefinition>& product_def,
                                     const QString& product_name, const QString& depot_name,
                                     const QString& barcode = QString());
  nlohmann::ordered_json _build_pos_tax_snapshot(const QString& stock_type, const QString& transaction_type,
                                                 std::vector<nlohmann::ordered_json>* cart, const QVariantMap& widgets);
  void _pos_product_selected(const QString& stock_type, const QString& transaction_type,
                             const QString& text = QString());
  void _pos_update_prices(const QString& stock_type, const QString& transaction_type, const QString& source);
  // No control calls it.
  void _toggle_workmanship(const QString& stock_type, const QString& transaction_type, bool checked);
  double fiyat_hesapla(const QString& stock_type, const QString& transaction_type);
  void _update_cart_display(const QString& stock_type, const QString& transaction_type);
  void _remove_from_cart(const QString& pos_key);
  void _add_to_cart(const QString& stock_type, const QString& transaction_type);
  // Completing a counter page: the checks and dialogs on the GUI thread, then the posting on a
  // TransactionWorker held in _tx_worker; one posting at a time.
  void _complete_transaction(const QString& stock_type, const QString& transaction_type);
  void _on_transaction_worker_success(const QVariantMap& result, const QString& stock_type,
                                      const QString& transaction_type,
                                      const std::vector<nlohmann::ordered_json>& products_sold_data);
  void _on_transaction_worker_error(const QString& error_msg);
  void _on_transaction_worker_finished();
  // The detail rows that travel with a posting, one per line.
  nlohmann::ordered_json _serialize_cart_details(const std::vector<nlohmann::ordered_json>* cart) const;
  // The print button: A4 invoice or receipt through the document service, or the thermal receipt.
  void _print_pos_invoice(const QString& stock_type, const QString& transaction_type);
  void _print_pos_invoice_legacy(const QString& stock_type, const QString& transaction_type);
  // Settles `debt_record` with the product parts of an accepted payment split; no control calls it.
  void _process_cari_payment_with_product(core::db::DebtRecord& debt_record,
                                          const counter::PaymentDialog& payment_dialog);
  // Open cash per currency and products per type as one rich text; no control calls it.
  QString _get_debt_summary_string(const std::vector<core::db::DebtRecord>& records) const;
  // The first key, in language file order, whose text is `text`; else `text` itself.
  QString _get_lang_key_for_text(const QString& text) const;
  // The four debt actions: no control is bound to them yet; each hands the selected row of
  // receivables_table / payables_table to the customer manager.
  void _collect_payment();
  void _make_payment();
  void _receive_product_payment();
  void _return_product_payment();
  // ---- taxes page and the counter's tax choice (ui/taxes) ----
  // Each catches at its own boundary: a failure shows the "Hata" box and leaves the page as it was.
  void _refresh_taxes_ui();
  void _add_tax_definition();
  void _edit_tax_definition();
  void _delete_tax_definition();
  // The clicked slot of a counter page's apply-tax box.
  void _on_tax_checkbox_clicked(const QString& stock_type, const QString& transaction_type);
  // ---- money pages (ui/money); set by their builders ----
  QPointer<QComboBox> cash_account_selector_combo, card_account_selector_combo;
  QPointer<QPushButton> edit_cash_account_btn, delete_cash_account_btn, edit_card_account_btn, delete_card_account_btn;
  QPointer<QPushButton> cash_edit_btn, cash_delete_btn, card_edit_btn, card_delete_btn;
  QPointer<QWidget> cash_summary_widget, card_summary_widget;
  // The account choices of the money screens; each carries ("cash" | "card", account id).
  QPointer<QComboBox> daily_income_dest_account_combo, daily_expense_source_account_combo, st_target_account_combo,
      exchange_source_account_combo, exchange_dest_account_combo, transfer_source_combo, transfer_dest_combo,
      quick_acc_account_combo;
  // The income, expense, transfer and exchange pages' fields; null where the page is not built
  // (boss view, or no right).
  QPointer<QLineEdit> daily_income_amount, daily_income_desc, daily_expense_amount, daily_expense_desc;
  QPointer<QComboBox> daily_income_currency, daily_expense_currency;
  QPointer<QLineEdit> transfer_amount_entry, transfer_desc_entry;
  QPointer<QComboBox> transfer_currency_combo;
  QPointer<QLineEdit> exchange_sold_amount, exchange_bought_amount;
  QPointer<QComboBox> exchange_sold_currency, exchange_bought_currency;
  QPointer<QLabel> rates_last_updated_label;
  QPointer<QTableWidget> rates_table;
  // The scheduled transactions form.
  QPointer<QDateEdit> st_due_date;
  QPointer<QComboBox> st_type_combo, st_currency_combo;
  QPointer<QLineEdit> st_amount_entry, st_description_entry;
  // ---- profile name, shop logo and staff (ui/admin) ----
  void _change_profile_name();
  void _update_app_logo();
  void _refresh_employee_list();
  void _open_profile_security_settings();
  // The settings tab's widgets these read; null until that tab is built. `staff_list` is
  // `emp_list` under the name the staff guard uses.
  QPointer<QListWidget> staff_list;
  QPointer<QPushButton> add_staff_btn, edit_staff_btn, del_staff_btn;
  QPointer<QWidget> security_settings_tab;
  QPointer<QLineEdit> password_edit, profile_name_display;
  QPointer<QLabel> logo_preview_label;
  QPointer<QCheckBox> use_has_calc_checkbox;
  // ---- scheduled transactions (ui/money) ----
  void _add_scheduled_transaction();
  void _complete_selected_scheduled_transaction();
  void _edit_scheduled_transaction();
  void _delete_scheduled_transaction();
  void update_scheduled_transactions_display();
  // Start-up: every due pending item the user may post, one prompt each.
  void _check_for_due_transactions();
  void _handle_due_transaction(const core::db::ScheduledTransaction& item);
  // Posts the item and marks it completed in one transaction; reports its own outcome.
  void _complete_scheduled_transaction(const core::db::ScheduledTransaction& item);
  // Set by the taxes page's builder: definitions (3 columns, one whole row selected) and ledger (7).
  QPointer<QTableWidget> tax_definitions_table;
  QPointer<QTableWidget> tax_ledger_table;
  // ---- gold batch (ui/gold_batch) ----
  void _open_gold_batch_dialog(const QString& mode);
  int current_stock_page = 1;
  int total_stock_pages = 1;
  QPointer<QDateEdit> sold_barcode_date_edit;
  // ---- persons: the management sub-tab and the pickers of the screens that have one ----
  QPointer<QLineEdit> contact_full_name_entry, contact_phone_entry, contact_search_entry;
  QPointer<QTextEdit> contact_address_text_edit, contact_notes_text_edit;
  QPointer<QPushButton> update_person_btn, delete_person_btn;
  QPointer<QComboBox> repair_customer_combo, report_customer_combo, st_person_combo, acc_tab_person_combo,
      repair_filter_combo, quick_acc_person_combo, transfer_customer_select_combo;

  // ---- repair records (ui/repairs); the widgets are set by the repair tab's builder ----
  void _add_repair_record();
  void _clear_repair_form();
  void _repair_record_selected();
  void _update_repair_status();
  void _delete_repair_record();
  void update_repair_list_display();
  void _deliver_and_collect_repair();
  QPointer<QLineEdit> repair_product_description_entry, repair_estimated_fee_entry;
  QPointer<QTextEdit> repair_complaint_entry;
  QPointer<QComboBox> repair_fee_currency_combo, repair_status_combo;

  // ---- search hits (main_window_navigation.cpp) ----
  QPointer<QTableView> search_results_table;
  QPointer<QLineEdit> search_input;
  QPointer<QWidget> accounts_tab_widget;
  QPointer<QTableWidget> receivables_table, payables_table;
  // The debt tables' person filter and open-balance labels, and the quick payment's other fields;
  // no screen lays them out, so they stay null until one (or a test) sets them.
  QPointer<QComboBox> accounts_person_combo;
  QPointer<QLabel> receivables_summary_label, payables_summary_label;
  QPointer<QLineEdit> quick_acc_payment_amount, quick_acc_payment_desc;
  QPointer<QComboBox> quick_acc_payment_currency;
  void _add_search_result(const QString& result_type, const QString& name, const QString& details,
                          const QVariantMap& data);
  void navigate_to_item(const QVariantMap& data);
  // A table's filler calls this once its last batch is in: the row a navigation selected, which
  // the tab change's refill dropped, is selected again unless the user chose another meanwhile.
  void _table_refilled(QAbstractItemView* table);

  // ---- themes (ui/themes): applying, the profile's mirror of the custom themes, the picker ----
  void apply_theme();
  QString _generate_stylesheet_from_theme();
  core::OrderedMap<core::ColourMap> _decode_custom_themes_setting();
  void _save_custom_themes_setting();
  void _load_profile_custom_themes();
  void _reload_theme_state_from_settings();
  // all_themes from the built-ins overlaid by the custom theme store.
  void _rebuild_all_themes();
  void _populate_theme_combo();
  void _on_theme_selected(int index);
  void _show_create_theme_dialog();
  void _edit_selected_theme();
  void _delete_selected_theme();
  void _update_theme_buttons_state();
  // The theme row of the settings tab (set by its builder).
  QPointer<QComboBox> theme_combo;
  QPointer<QPushButton> edit_theme_btn, delete_theme_btn;

  // ---- reports tab (set by its builder) ----
  QPointer<QComboBox> report_type_combo;
  QPointer<QDateEdit> report_start_date_entry, report_end_date_entry;
  // The standard reports' table: a view over reports::ReportTableModel, which can hold 100,000 rows.
  QPointer<QTableView> report_transactions_table;
  // The general report's three tables are views over reports::ReportTableModel as well.
  QPointer<QTableView> general_report_transactions_table;
  QPointer<QFrame> card1, card2, card3;
  // report_depot_combo is refilled by update_depot_displays: the show-all entry, then the
  // accessible depot names.
  QPointer<QComboBox> report_depot_combo, general_report_depot_combo, general_report_customer_combo;
  QPointer<QWidget> report_date_filter_widget, report_summary_widget, report_standard_results_widget,
      general_report_dashboard_widget;
  QPointer<QGroupBox> report_results_group;
  QPointer<QTableView> general_report_depot_table, general_report_accounts_table;
  QPointer<QLabel> general_report_depot_total_value_label, general_report_borclu_label, general_report_alacakli_label;
  // The rows of the latest general report run; row i of its table shows element i.
  std::shared_ptr<const reports::general::GeneralReportPages> _general_report_rows;

  // ---- linked devices, phone pairing and label printer discovery (ui/devices) ----
  // Raises devices::DeviceApiError when the account has no usable API token.
  devices::DeviceApiContext _device_api_context();
  // The user's own refresh of the settings page's device list (ui/devices/linked_device_list).
  void _refresh_device_management_view();
  void _on_device_list_selection_changed(int row);
  void _delete_selected_linked_device();
  void _open_device_pairing_dialog();
  // The linked devices dialog; no control calls it.
  void _open_device_management_dialog();
  void _open_thermal_printer_discovery_dialog();
  // Set by the settings tab.
  QPointer<QListWidget> device_list_widget;
  QPointer<QPushButton> device_delete_btn;
  QPointer<QLineEdit> printer_name_entry;
  // What the printer scan asks of the network; null: the label printer driver's own look-ups.
  std::shared_ptr<devices::DiscoveryNetwork> printer_discovery_network;

 signals:
  void data_changed(const QString& key, const QVariantMap& payload);
  void transaction_complete(const QString& source, const QVariantMap& payload);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  std::unique_ptr<core::TenantManager> own_tenant_manager_;
  std::unique_ptr<core::db::DataManager> own_data_manager_;
  std::unique_ptr<cash::CurrencyManager> own_currency_manager_;
  std::unique_ptr<core::db::SettingsManager> own_settings_manager_;
  std::unique_ptr<documents::DocumentService> own_document_service_;
  bool runtime_services_stopped_ = false;
  // A close that comes while the window is busy waits for the end of the work.
  CloseRequests* close_requests_ = nullptr;
  // The row a navigation selected just before its tab change's refresh.
  QPointer<QAbstractItemView> navigation_table_;
  QString navigation_id_;
  QPointer<QObject> navigation_watch_;
  void _forget_navigation_target();
};
