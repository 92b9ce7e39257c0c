// The window's side of the money screen and the finance controller: the screen is made with the
// window, the requests of both are answered by the window's button rules and movement list, and
// the window's money members hand on to the screen, so every caller of the window finds them
// where they were.

#include "ui/window/main_window.h"

#include "modules/cash/financial_transaction_manager.h"
#include "ui/money/finance_manager.h"
#include "ui/money/money_screen.h"
#include "ui/window/ui_builder.h"

void ZivazezEdovaRaz::_create_money_screen() {
  money_screen = new MoneyScreen(*this, *this, *this, finance_manager, this);
  if (!finance_manager) return;
  connect(finance_manager.get(), &cash::FinanceManager::transaction_list_requested, this,
          &ZivazezEdovaRaz::update_transaction_list_display);
}

QWidget* InterfaceBuilder::_create_cash_content() { return main_app.money_screen->build_cash_page(); }

QWidget* InterfaceBuilder::_create_cards_content() { return main_app.money_screen->build_cards_page(); }

QWidget* InterfaceBuilder::create_scheduled_transactions_subtab() {
  return main_app.money_screen->build_scheduled_transactions_page();
}

QWidget* InterfaceBuilder::create_income_subtab() { return main_app.money_screen->build_income_page(); }

QWidget* InterfaceBuilder::create_expense_subtab() { return main_app.money_screen->build_expense_page(); }

QWidget* InterfaceBuilder::create_account_transfer_subtab() {
  return main_app.money_screen->build_account_transfer_page();
}

QWidget* InterfaceBuilder::create_currency_exchange_tab() {
  return main_app.money_screen->build_currency_exchange_page();
}

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_add_scheduled_transaction() { money_screen->_add_scheduled_transaction(); }

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_complete_selected_scheduled_transaction() {
  money_screen->_complete_selected_scheduled_transaction();
}

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_edit_scheduled_transaction() { money_screen->_edit_scheduled_transaction(); }

void ZivazezEdovaRaz::_delete_scheduled_transaction() { money_screen->_delete_scheduled_transaction(); }

void ZivazezEdovaRaz::update_scheduled_transactions_display() { money_screen->update_scheduled_transactions_display(); }

void ZivazezEdovaRaz::_check_for_due_transactions() { money_screen->_check_for_due_transactions(); }

void ZivazezEdovaRaz::_handle_due_transaction(const core::db::ScheduledTransaction& item) {
  money_screen->_handle_due_transaction(item);
}

void ZivazezEdovaRaz::_complete_scheduled_transaction(const core::db::ScheduledTransaction& item) {
  money_screen->_complete_scheduled_transaction(item);
}

void ZivazezEdovaRaz::_update_transaction_button_states(QPushButton* edit_btn, QPushButton* delete_btn,
                                                        QAbstractItemView* table) {
  money_screen->_update_transaction_button_states(edit_btn, delete_btn, table);
}

void ZivazezEdovaRaz::_update_scheduled_transaction_button_states() {
  money_screen->_update_scheduled_transaction_button_states();
}
