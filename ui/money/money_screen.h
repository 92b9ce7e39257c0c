#pragma once

// The money pages and the scheduled transactions: the pages' builders and the scheduled items'
// handlers, from the form to the due prompt at start-up. The object is a child of the window and
// works on the window's money widgets; the window's money members forward to it. The account
// upkeep and postings are the finance controller's; what the rest of the window must do it asks
// for by signal.

#include <QObject>

#include <memory>

class AppServices;
class QAbstractItemView;
class QPushButton;
class QWidget;
class WindowRequests;
struct MoneyWidgets;

namespace cash {
class FinanceManager;
}
namespace core::db {
struct ScheduledTransaction;
}

class MoneyScreen : public QObject {
  Q_OBJECT

 public:
  MoneyScreen(AppServices& app, WindowRequests& requests, MoneyWidgets& money_widgets,
              const std::unique_ptr<cash::FinanceManager>& finance_manager, QObject* parent);

  AppServices& app;
  WindowRequests& requests;
  MoneyWidgets& money_widgets;
  // The window's controller behind the pages' buttons; empty once the window has let it go.
  const std::unique_ptr<cash::FinanceManager>& finance_manager;

  // ---- the pages (ui_builder_finance.cpp); every widget a handler reads later is stored ----
  QWidget* build_cash_page();
  QWidget* build_cards_page();
  QWidget* build_scheduled_transactions_page();
  QWidget* build_income_page();
  QWidget* build_expense_page();
  QWidget* build_account_transfer_page();
  QWidget* build_currency_exchange_page();

  // ---- scheduled transactions (money_screen_scheduled.cpp) ----
  void _add_scheduled_transaction();
  void _complete_selected_scheduled_transaction();
  void _edit_scheduled_transaction();
  void _delete_scheduled_transaction();
  void update_scheduled_transactions_display();
  // ---- due items (money_screen_scheduled_due.cpp) ----
  // Start-up: every due pending item the user may post, one prompt each.
  void _check_for_due_transactions();
  void _handle_due_transaction(const core::db::ScheduledTransaction& item);
  // Posts the item and marks it completed in one transaction; reports its own outcome.
  void _complete_scheduled_transaction(const core::db::ScheduledTransaction& item);
  // An account page's edit button follows its movement selection; its delete button a tick too.
  void _update_transaction_button_states(QPushButton* edit_btn, QPushButton* delete_btn, QAbstractItemView* table);
  // The scheduled table's three buttons follow its selection; complete only for a pending item.
  void _update_scheduled_transaction_button_states();
};
