#pragma once

// The main window. Code without widgets of its own reaches it as its AppServices and, to ask it
// something, its WindowRequests (both in AppContext); each screen's handlers live on a screen
// object in that screen's folder of ui/, and the window's members of that screen hand on to it from
// main_window_<screen>_forwarding.cpp.

#include "ui/context/app_context.h"
#include "ui/admin/admin_widgets.h"
#include "ui/counter/counter_widgets.h"
#include "ui/customers/customers_widgets.h"
#include "ui/definitions/definitions_widgets.h"
#include "ui/depots/depots_widgets.h"
#include "ui/devices/devices_widgets.h"
#include "ui/money/money_widgets.h"
#include "ui/profiles/transfer_widgets.h"
#include "ui/reports/reports_widgets.h"
#include "ui/repairs/repairs_widgets.h"
#include "ui/settings/settings_widgets.h"
#include "ui/stock_status/stock_status_widgets.h"
#include "ui/taxes/taxes_widgets.h"
#include "ui/themes/themes_widgets.h"
#include "ui/tools/tools_widgets.h"
#include "ui/window/runtime_services.h"
#include "ui/window/shell_widgets.h"

#include "core/config.h"
#include "core/constants.h"
#include "core/records/records_money.h"
#include "core/records/records_people.h"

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
class QBoxLayout;
class QCloseEvent;
class QKeyEvent;
class QLabel;
class QListWidgetItem;
class QPushButton;
class QResizeEvent;
class QTabWidget;
class QTableView;
class QThread;
class QTimer;
class QVBoxLayout;

class AdminManager;
class CloseRequests;
class DashboardWorker;
class InterfaceBuilder;
class LoadingDialog;
class ShortcutManager;
class StartupSplash;

namespace counter {
class PaymentDialog;
}  // namespace counter
namespace core::db {
struct ScheduledTransaction;
struct DebtRecord;
struct ProductDefinition;
}  // namespace core::db
namespace cash {
class FinanceManager;
class RatesRefresh;
}  // namespace cash
namespace crm {
class CRMManager;
}  // namespace crm
namespace utils {
class UtilityManager;
}  // namespace utils
namespace themes {
class CustomThemeManager;
}  // namespace themes
namespace ui::themes {
class AppThemeManager;
}  // namespace ui::themes
namespace devices {
struct DeviceApiContext;
}  // namespace devices
namespace reports {
class ReportManager;
}  // namespace reports
namespace sales {
class CartLine;
}  // namespace sales

class ZivazezEdovaRaz : public QMainWindow,
                        public AppContext,
                        public AdminWidgets,
                        public CounterWidgets,
                        public CustomersWidgets,
                        public DefinitionsWidgets,
                        public DepotsWidgets,
                        public DevicesWidgets,
                        public MoneyWidgets,
                        public ReportsWidgets,
                        public RepairsWidgets,
                        public SettingsWidgets,
                        public StockStatusWidgets,
                        public TaxesWidgets,
                        public ThemesWidgets,
                        public ToolsWidgets,
                        public TransferWidgets,
                        public ShellWidgets {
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
  crm::CRMManager* crm_controller() override { return crm_manager.get(); }
  utils::UtilityManager* utility_controller() override { return utility_manager.get(); }
  ShortcutManager* shortcut_controller() override { return shortcut_manager.get(); }

  // ---- interface ----
  std::unique_ptr<InterfaceBuilder> ui_builder;
  // The builder that holds the dashboard's page once it is built; the dashboard screen renders
  // through it.
  InterfaceBuilder* dashboard_ui_helper = nullptr;

  // ---- run-time flags ----
  QPointer<QWidget> _loading_dialog;
  int _loading_depth = 0;
  bool _loading_owns_dialog = false;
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
  void _navigate_to_tab_by_name(const QString& widget_attr_name) override;
  bool _page_shown(const QString& widget_attr_name) override;
  // The page attribute of that name; nullptr when the window has no such attribute.
  QPointer<QWidget>* _page_attribute(const QString& widget_attr_name);

  void _show_empty_combo_prompt(const QString& page_label, std::function<void()> open_callback = {});

  // ---- keys ----
  void _create_shortcuts();
  // The calculator button text of a key, when the key is in the calculator's map.
  static std::optional<QString> calculator_button_for_key(int key);

  // ---- refresh contract and runtime services (filled by their own screens) ----
  void _emit_data_changed(const QString& key, const QVariantMap& payload = QVariantMap()) override;
  void _on_data_changed(const QString& key, const QVariantMap& payload);
  void dispatch_transaction_complete(const QString& source = QStringLiteral("unknown"),
                                     const QVariantMap& payload = QVariantMap()) override;
  void _on_transaction_complete(const QString& source, const QVariantMap& payload);
  bool _set_startup_splash_message(const QString& message);
  void _close_startup_splash();
  void _load_initial_data();
  void update_all_displays(bool show_loading = true) override;
  void refresh_dashboard_cards() override;
  void refresh_account_balances() override;
  // ---- dashboard (ui/dashboard) ----
  virtual void _refresh_dashboard_if_visible();
  // Whether the dashboard is the main tab shown now.
  bool _dashboard_shown() const;
  void _update_dashboard_datetime();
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

  // ---- refresh layer: loading overlay, area refreshes, fillers, button states ----
  void _show_loading(const QString& message = QStringLiteral("Veriler okunuyor...")) override;
  void _hide_loading() override;
  LoadingDialog* _find_visible_loading_dialog() override;
  void _run_startup_checks();

  void refresh_current_account_table() override;
  void refresh_cash_table() override;
  void refresh_staff_table() override;
  void refresh_definition_tables() override;
  void reload_definition_tables() override;
  void reload_related_combos() override;
  void _refresh_crm_ui() override;
  void _refresh_finance_ui() override;
  void _refresh_repairs_ui() override;
  void _refresh_services_ui(const QString& key, const QVariant& payload) override;
  void _refresh_staff_ui() override;
  void _refresh_stock_ops_ui() override;
  void _reload_product_definition_models(const std::optional<QString>& stock_type = std::nullopt) override;
  void rebuild_shopping_category_tab();
  void rebuild_customer_category_tab();

  void update_product_comboboxes(bool force = false) override;

  // The movements of the account's manager, newest first, into the view's movement model (made
  // on the view when it has none); the model holds every row at once and paints them lazily.
  void update_transaction_list_display(QTableView* table, cash::FinancialTransactionManager* manager);

  void _update_transaction_button_states(QPushButton* edit_btn, QPushButton* delete_btn, QAbstractItemView* table);
  void _update_stock_button_states(const QString& stock_type);
  void _update_product_def_button_states(const QString& stock_type);
  void _update_repair_button_states();
  void _update_scheduled_transaction_button_states();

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
  void update_depot_displays() override;
  void _update_depot_manage_buttons();
  void _add_depot();
  void _edit_depot();
  void _delete_depot();
  void update_depot_content_display();
  void _update_depot_transfer_products_list();
  void _execute_general_depot_transfer();
  // ---- screens ----
  // Each screen's handlers and page builders live on a screen object (ui/<screen>/<screen>_screen.h),
  // a child of the window made with it from the context and its widget structs. The window's
  // members of that screen hand on to it in one line each, in
  // ui/window/main_window_<screen>_forwarding.cpp, which also makes it and answers its signals.
  // The themes screen is made first: the profile's themes are read through it; the dashboard
  // screen right after the refresh bus.
  class DashboardScreen* dashboard_screen = nullptr;
  class CounterScreen* counter_screen = nullptr;
  class GoldBatchScreen* gold_batch_screen = nullptr;
  class LabelsScreen* labels_screen = nullptr;
  class StockBundleScreen* stock_bundle_screen = nullptr;
  class ThemesScreen* themes_screen = nullptr;
  class MoneyScreen* money_screen = nullptr;
  class TaxesScreen* taxes_screen = nullptr;
  class DepotsScreen* depots_screen = nullptr;
  class DefinitionsScreen* definitions_screen = nullptr;
  class StockStatusScreen* stock_status_screen = nullptr;
  class RepairsScreen* repairs_screen = nullptr;
  class ServicesScreen* services_screen = nullptr;
  class ToolsScreen* tools_screen = nullptr;
  class TransferScreen* transfer_screen = nullptr;
  class SettingsScreen* settings_screen = nullptr;
  class AdminScreen* admin_screen = nullptr;
  class DevicesScreen* devices_screen = nullptr;
  void _create_dashboard_screen();
  void _create_counter_screen();
  void _create_gold_batch_screen();
  void _create_labels_screen();
  void _create_stock_bundle_screen();
  void _create_themes_screen();
  void _create_money_screen();
  void _create_taxes_screen();
  void _create_depots_screen();
  void _create_definitions_screen();
  void _create_stock_status_screen();
  void _create_repairs_screen();
  void _create_services_screen();
  void _create_tools_screen();
  void _create_transfer_screen();
  void _create_settings_screen();
  void _create_admin_screen();
  void _create_devices_screen();
  // ---- counter pages (ui/counter) ----
  // A cart is a list of lines (modules/sales/cart_line.h); nullptr counts as empty.
  QString _get_cart_currency(const std::vector<sales::CartLine>* cart) const;
  double _convert_amount_between_currencies(double amount, const QString& from_currency, const QString& to_currency);
  QString _normalize_cart_to_display_currency(std::vector<sales::CartLine>* cart);
  double _get_default_purchase_price_base(const std::optional<core::db::ProductDefinition>& product_def) const;
  double _resolve_pos_line_cost_base(stock::StockManager* stock_manager,
                                     const std::optional<core::db::ProductDefinition>& product_def,
                                     const QString& product_name, const QString& depot_name,
                                     const QString& barcode = QString());
  nlohmann::ordered_json _build_pos_tax_snapshot(const QString& stock_type, const QString& transaction_type,
                                                 std::vector<sales::CartLine>* cart, const QVariantMap& widgets);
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
                                      const std::vector<sales::CartLine>& products_sold_data);
  void _on_transaction_worker_error(const QString& error_msg);
  void _on_transaction_worker_finished();
  // The detail rows that travel with a posting, one per line.
  nlohmann::ordered_json _serialize_cart_details(const std::vector<sales::CartLine>* cart) const;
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
  // ---- profile name, shop logo and staff (ui/admin) ----
  void _change_profile_name();
  void _update_app_logo();
  void _refresh_employee_list();
  void _open_profile_security_settings();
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
  // ---- gold batch (ui/gold_batch) ----
  void _open_gold_batch_dialog(const QString& mode);
  // ---- repair records (ui/repairs); the widgets are set by the repair tab's builder ----
  void _add_repair_record();
  void _clear_repair_form();
  void _repair_record_selected();
  void _update_repair_status();
  void _delete_repair_record();
  void update_repair_list_display();
  void _deliver_and_collect_repair();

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
