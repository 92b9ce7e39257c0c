#pragma once

// The customer screens' pages as the interface builder hands them out: the accounts page in the
// layout the profile names, with its quick actions, keys, balance strip and person dialog, and the
// person management sub-tab. They are built on the context and the customer widgets; every handler
// finds the customer controller the window holds when it runs.

#include <QList>
#include <QString>

#include <functional>

class AppServices;
class QTabWidget;
class QWidget;
class WindowRequests;
struct CustomersWidgets;

namespace accounts_page {

// Drops the person dialog of an earlier build, then builds the layout the profile names.
QWidget* build_accounts_page(AppServices& app, WindowRequests& requests, CustomersWidgets& widgets);

struct AccountActionDefinition {
  QString button_label;
  QString menu_label;
  std::function<void()> callback;
  QString icon_name;
  QString shortcut;
  QString description;
};
struct AccountActionShortcut {
  std::function<void()> callback;
  QString shortcut;
  QString description;
};

// The six quick actions in button order, texts looked up now.
QList<AccountActionDefinition> account_action_definitions(AppServices& app, WindowRequests& requests);
QList<AccountActionShortcut> account_action_shortcuts(AppServices& app, WindowRequests& requests);
// A quick action button's tooltip: its key as it is written.
QString format_shortcut_tooltip(const QString& shortcut);
// Alt+1 ... Alt+6 and Alt+T, live while the focus is inside `widget`; nothing without a shortcut
// manager.
void register_account_action_shortcuts(AppServices& app, WindowRequests& requests, QWidget* widget);
void register_account_table_focus_shortcuts(AppServices& app, WindowRequests& requests, QWidget* widget);
// "▲", the "n / N" label and "▼", published in `widgets`.
QWidget* create_account_balance_navigation_widget(AppServices& app, WindowRequests& requests, CustomersWidgets& widgets,
                                                  const QString& button_style = QString());
// The person's name, phone and address in one modeless dialog, reused until the next build.
void show_compact_account_info_dialog(AppServices& app, CustomersWidgets& widgets);
// Stores the affect-cash switch; a failed write is logged and shown.
void store_affect_cash_setting(AppServices& app, int state);

}  // namespace accounts_page

namespace contacts_page {

// The person form with its four buttons, the search box and the person list.
QWidget* build_manage_subtab(AppServices& app, WindowRequests& requests, CustomersWidgets& widgets);
// The sub-tab alone in a tab widget of its own.
QTabWidget* build_contacts_tab(AppServices& app, WindowRequests& requests, CustomersWidgets& widgets);

}  // namespace contacts_page
