// The interface builder's customer pages: built by ui/customers on the window, which is both the
// context and the customer widgets.

#include "ui/window/ui_builder.h"

#include "ui/customers/customers_pages.h"
#include "ui/window/main_window.h"

#include <QTabWidget>

QWidget* InterfaceBuilder::create_accounts_tab() {
  return accounts_page::build_accounts_page(main_app, main_app, main_app);
}

// Kept: a documented entry point, no caller yet.
QString InterfaceBuilder::_format_shortcut_tooltip(const QString& shortcut) {
  return accounts_page::format_shortcut_tooltip(shortcut);
}

QList<InterfaceBuilder::AccountActionDefinition> InterfaceBuilder::_account_action_definitions() {
  return accounts_page::account_action_definitions(main_app, main_app);
}

QList<InterfaceBuilder::AccountActionShortcut> InterfaceBuilder::_account_action_shortcuts() {
  return accounts_page::account_action_shortcuts(main_app, main_app);
}

// Kept: a documented entry point, no caller yet.
void InterfaceBuilder::_register_account_action_shortcuts(QWidget* widget) {
  accounts_page::register_account_action_shortcuts(main_app, main_app, widget);
}

// Kept: a documented entry point, no caller yet.
void InterfaceBuilder::_register_account_table_focus_shortcuts(QWidget* widget) {
  accounts_page::register_account_table_focus_shortcuts(main_app, main_app, widget);
}

// Kept: a documented entry point, no caller yet.
QWidget* InterfaceBuilder::_create_account_balance_navigation_widget(const QString& button_style) {
  return accounts_page::create_account_balance_navigation_widget(main_app, main_app, main_app, button_style);
}

void InterfaceBuilder::_show_compact_account_info_dialog() {
  accounts_page::show_compact_account_info_dialog(main_app, main_app);
}

// Kept: a documented entry point, no caller yet.
void InterfaceBuilder::_store_affect_cash_setting(int state) {
  accounts_page::store_affect_cash_setting(main_app, state);
}

QWidget* InterfaceBuilder::create_contacts_manage_subtab() {
  return contacts_page::build_manage_subtab(main_app, main_app, main_app);
}

// Kept: a documented entry point, no caller yet.
QTabWidget* InterfaceBuilder::create_contacts_tab() { return contacts_page::build_contacts_tab(main_app, main_app, main_app); }
