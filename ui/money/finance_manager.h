#pragma once

// "Finansal işlemlerin mantığını yöneten kontrolcü sınıf." "UI ve Veritabanı arasında köprü kurar."
// The controller behind the money pages: account upkeep, the account choices of every money
// screen, each account's movement list with its balances, and the edit and delete of a movement.
// It owns nothing; it works on the context and the money pages' widgets it is given, on the GUI
// thread, and asks the window by signal for the rest. Each user action catches at its own
// boundary: nothing it raises reaches Qt.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class QComboBox;
class QPushButton;
class QTableView;
class QWidget;
class AppServices;
class WindowRequests;
struct MoneyWidgets;

namespace core {
class Cursor;
}
namespace core::db {
class DataManager;
}

namespace cash {

class CardAccountManager;
class CashAccountManager;
class CurrencyManager;
class FinancialTransactionManager;

class FinanceManager : public QObject {
  Q_OBJECT

 public:
  FinanceManager(AppServices& main_app, WindowRequests& requests, MoneyWidgets& money_widgets);

  AppServices& main_app;
  WindowRequests& requests;
  MoneyWidgets& money_widgets;
  CashAccountManager* cash_account_manager = nullptr;
  CardAccountManager* card_account_manager = nullptr;
  CurrencyManager* currency_manager = nullptr;
  core::db::DataManager* data_manager = nullptr;

  // ---- account upkeep (finance_manager_accounts.cpp) ----
  void _add_cash_account();
  void _edit_cash_account();
  // The last cash account of the profile stays.
  void _delete_cash_account();
  void _update_cash_account_button_states();
  // ---- movement lists (finance_manager_lists.cpp) ----
  // "Seçili nakit kasa için tabloyu ve özeti günceller (SQL tabanlı)."
  void update_cash_transaction_display();
  void _edit_cash_transaction();
  void _delete_cash_transaction();

  void _add_card_account();
  void _edit_card_account();
  void _delete_card_account();
  void _update_card_account_button_states();
  // "Seçili kart hesabı için tabloyu ve özeti günceller (SQL tabanlı)."
  void update_card_transaction_display();
  void _edit_card_transaction();
  void _delete_card_transaction();

  // ---- account choices (finance_manager_combos.cpp) ----
  // "Tüm hesap seçim kutularını (Combobox) yetki kontrolüyle günceller." The two selectors carry
  // the bare account id, the eight account combos ("cash" | "card", account id) as a QStringList.
  void update_all_account_combos();

  // ---- postings (finance_manager_postings.cpp) ----
  // `trans_type` is "Income" or "Expense".
  void _add_daily_transaction(const QString& trans_type);
  void _execute_account_transfer();
  void _execute_exchange_transaction();
  // ---- the rates table (finance_manager_rates.cpp) ----
  // Shows "updating" and starts the fetch; the table fills when it answers.
  void _update_exchange_rates_display();
  void _show_exchange_rates(bool fetched);
  // ---- an exchange entered on a customer's account (finance_manager_crm_exchange.cpp) ----
  // Writes on the caller's cursor and takes no lock of its own.
  void _execute_exchange_transaction_from_crm(const QVariantMap& data, core::Cursor* cursor = nullptr);

  // ---- edit and delete of a movement (finance_manager_edit.cpp) ----
  // "Herhangi bir finansal işlemi (Nakit/Kart) düzenler." `table_attr_name` names the window's
  // "cash_transaction_table" or "card_transaction_table".
  void _edit_transaction(FinancialTransactionManager* manager, const QString& table_attr_name);
  // "Herhangi bir finansal işlemi siler."
  void _delete_transaction(FinancialTransactionManager* manager, const QString& table_attr_name);

  // The window's movement table of that attribute name; nullptr for any other name.
  QTableView* transaction_table(const QString& table_attr_name) const;
  // The account data an account combo carries for one account.
  static QStringList account_data(const QString& account_type, const QString& account_id);

 signals:
  // The picked account's movements into `table`, by the window's movement list.
  void transaction_list_requested(QTableView* table, FinancialTransactionManager* manager);
};

}  // namespace cash
