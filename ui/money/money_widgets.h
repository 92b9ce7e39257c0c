#pragma once

// The money pages: accounts, movements, income and expense, transfers, exchange, rates and the
// scheduled transactions. The window inherits it: each member keeps its name on the window, and a
// page that is not built leaves its widgets null.

#include <QPointer>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;
class QWidget;

struct MoneyWidgets {
  // Views over ui/money/transaction_list_model: one account may hold 100,000 movements.
  QPointer<QTableView> cash_transaction_table, card_transaction_table;
  QPointer<QTableWidget> scheduled_transactions_table;
  QPointer<QPushButton> st_complete_btn, st_edit_btn, st_delete_btn;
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
  QPointer<QComboBox> st_person_combo;
};
