#pragma once

// Builds the main window's pages: the dashboard, the category pages with the sub-tabs the user may
// open, the sidebar and the thin menu bar. It keeps no business state; everything is read through
// the window, and every widget a handler needs later is handed back to the window or kept here
// under its own name (the dashboard's, from DashboardPage).

#include <QList>
#include <QMap>
#include <QMenu>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include "ui/context/page_builder.h"
#include "ui/customers/customers_pages.h"
#include "ui/dashboard/dashboard_page.h"

#include <functional>
#include <memory>

class PageBuildQueue;
class QComboBox;
class QEvent;
class QFrame;
class QMouseEvent;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QWidget;
class ZivazezEdovaRaz;

// Opens a menu bar button's menu as soon as the pointer enters the button.
class HoverFilter : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// A menu bar menu that hands over to the neighbouring button's menu when the pointer moves onto
// that button while this one is open.
class MacStyleMenu : public QMenu {
  Q_OBJECT

 public:
  using ButtonsProvider = std::function<QList<QPushButton*>()>;
  MacStyleMenu(const QString& title, QPushButton* parent_btn, ButtonsProvider get_all_buttons_cb);

  QPointer<QPushButton> parent_btn;
  ButtonsProvider get_all_buttons_cb;

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
};

class InterfaceBuilder final : public PageBuilder, public DashboardPage {
 public:
  // (position in the main tab widget, label)
  using MainTabsConfig = QList<QPair<int, QString>>;

  explicit InterfaceBuilder(ZivazezEdovaRaz& app);
  ~InterfaceBuilder();

  ZivazezEdovaRaz& main_app;

  // ---- building while the window opens ----
  // Pages given to `build_page` are built from the event loop while this queue has steps left;
  // without one (a category rebuilt later) they are built at once.
  std::unique_ptr<PageBuildQueue> page_queue;
  // Builds a page of `category` (or a step of it) now or, while the window opens, later.
  void build_page(QObject* category, std::function<void()> build) override;

  // ---- main tabs ----
  MainTabsConfig get_main_tabs_config();
  QWidget* create_ai_tab();

  // ---- sidebar and menu bar ----
  QScrollArea* create_sidebar_widget(const MainTabsConfig& buttons_config);
  QFrame* create_mac_style_menubar();

  // ---- categories ----
  QWidget* build_shopping_category();
  QWidget* build_finance_category();
  QWidget* build_stock_category();
  QWidget* build_customer_category();
  QWidget* build_services_category();
  QWidget* build_tools_category();
  QWidget* build_settings_category();

  // ---- stock definitions pages (ui/definitions) ----
  QWidget* create_product_definitions_subtab(const QString& stock_type) override;
  QWidget* create_category_manage_tab();
  // ---- stock status page (ui/stock_status) ----
  QWidget* create_stock_status_subtab(const QString& stock_type) override;
  // ---- depots page (ui/depots) ----
  QWidget* create_depots_tab();
  // ---- money pages (ui/money/ui_builder_finance.cpp) ----
  QWidget* _create_cash_content();
  QWidget* _create_cards_content();
  QWidget* create_scheduled_transactions_subtab();
  QWidget* create_income_subtab();
  QWidget* create_expense_subtab();
  QWidget* create_account_transfer_subtab();
  QWidget* create_currency_exchange_tab();
  // The settings category's taxes page; its caller decides who may open it.
  QWidget* create_taxes_tab() override;
  // The data transfer page (ui/settings); nullptr and no window attribute for a user whose role
  // is not "admin".
  QWidget* create_data_transfer_tab() override;
  // ---- settings tab: backup rows, quota bars, has-rate switch (ui/settings) ----
  // The settings category page: ten sub-tabs and one save button; every field lands on the window.
  QWidget* create_settings_tab();
  // Handlers bound to one backup file; the settings screen answers them when they run.
  std::function<void()> _make_download(const QString& fp);
  std::function<void()> _make_restore(const QString& fp);
  void _download(const QString& fp);
  void _restore(const QString& fp);
  // Caption, "{used} / {limit} used" and an 8 px bar going green, orange, red as the quota fills.
  QWidget* _make_quota_widget(const QString& label_text, int used, int limit);
  // Stores the switch at once; a failed write puts the box back and keeps the stored value.
  void _on_has_calc_toggled(bool checked);
  // ---- reports (ui/reports/ui_builder_reports.cpp) ----
  QWidget* create_report_tab();
  // A summary card: "-" over "0.00", the figure in the theme's primary colour (else "#000000").
  QFrame* create_summary_card() override;
  // ---- tools: the calculator (ui/tools/ui_builder_calculator.cpp) ----
  QWidget* create_calculator_tab();
  // ---- tools: the agenda and the search pages (ui/tools/ui_builder_agenda.cpp, ui_builder_search.cpp) ----
  QWidget* create_agenda_tab();
  QWidget* create_search_tab();
  // ---- services: repair tracking (ui/repairs/ui_builder_repairs.cpp) ----
  QWidget* create_repair_tab();
  // ---- customers: the accounts screen (ui/customers/ui_builder_accounts.cpp) ----
  // The page in the layout the profile's `customer_account_view` names; the statement, the
  // person steps and the quick actions reach its widgets through the window.
  QWidget* create_accounts_tab();
  // ---- its quick actions, balance strip and person dialog (ui/customers/account_actions.cpp) ----
  using AccountActionDefinition = accounts_page::AccountActionDefinition;
  using AccountActionShortcut = accounts_page::AccountActionShortcut;
  // The six quick actions in button order, texts looked up now.
  QList<AccountActionDefinition> _account_action_definitions();
  QList<AccountActionShortcut> _account_action_shortcuts();
  static QString _format_shortcut_tooltip(const QString& shortcut);
  // Alt+1 ... Alt+6 and Alt+T, live while the focus is inside `widget`; nothing without a
  // shortcut manager.
  void _register_account_action_shortcuts(QWidget* widget);
  void _register_account_table_focus_shortcuts(QWidget* widget);
  // "▲", the "n / N" label and "▼", published on the window.
  QWidget* _create_account_balance_navigation_widget(const QString& button_style = QString());
  // The person's name, phone and address in one modeless dialog, reused until the next build.
  void _show_compact_account_info_dialog();
  void _store_affect_cash_setting(int state);
  // ---- customers: person management (ui/customers/contacts_manage_subtab.cpp) ----
  QWidget* create_contacts_manage_subtab();
  // The sub-tab alone in a tab widget of its own; no screen uses it.
  QTabWidget* create_contacts_tab();

  // ---- counter pages (ui/counter) ----
  // One counter page of a stock type and direction; registers its record in the window's
  // stock_widgets once every widget exists. Nothing is caught.
  QWidget* create_pos_style_tab(const QString& stock_type, const QString& transaction_type) override;
  // True when an item's text is not blank; the edit text does not count.
  static bool _combo_has_real_items(const QComboBox* combo);
  // A press on the combo box while it has no real item runs `on_empty` instead of opening it.
  void _install_empty_combo_guard(QComboBox* combo, std::function<void()> on_empty);
  // The one-time set-up prompt of a built counter page; nothing calls it.
  void _maybe_prompt_empty_pos_setup(QWidget* widget);

  // ---- dashboard (ui/dashboard); the page's widgets and drawing are its DashboardPage ----
  QWidget* create_dashboard_tab();

 private:
  // The window's theme record named by the profile's theme_name (empty when unknown).
  QMap<QString, QString> current_theme_colours(bool fall_back_to_first) const override;
  QWidget* sub_tab_page(const QString& object_name);
};
